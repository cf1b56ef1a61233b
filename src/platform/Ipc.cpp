/*
 * Carries short messages between the programs' windows over local sockets. Endpoint::listen claims
 * a caption with a lock file, opens a socket at a path derived from the caption and writes the
 * caption to a file beside it. listWindows starts from those files, probes the sockets and gives
 * the live ones handles, which postMessage and postText turn back into paths. On the receiving
 * side, readMessages moves complete frames into one queue and dispatchMessages empties it into
 * signals. Handlers may run the event loop, so both dispatching and the release of sockets are
 * guarded against re-entry.
 */
#include "platform/Ipc.h"

#include <utility>

#include "platform/Folders.h"
#include "platform/WriteFailure.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

// A message on the wire: a mark, then id, wParam and lParam, each 32 bits, little-endian. A
// text message has its own mark, and in place of lParam the length of the UTF-8 text that
// follows.
constexpr quint32 kMark = 0x4D4E5642;     // "BVNM"
constexpr quint32 kTextMark = 0x544E5642; // "BVNT"
constexpr int kFrameSize = 16;
// Holds on both sides: postText cuts a text to this size, and readMessages drops a connection that
// announces more.
constexpr int kMaxTextBytes = 64 * 1024;
constexpr int kConnectTimeoutMs = 1000;
// listWindows probes one socket after another, so this wait can add up over endpoints that do not
// answer.
constexpr int kProbeTimeoutMs = 300;
constexpr const char *kCaptionSuffix = ".caption";
constexpr const char *kLockSuffix = ".lock";

// Handles stand for socket paths within this process.
QHash<QString, qint32> &handleByPath()
{
    static QHash<QString, qint32> map;
    return map;
}

QHash<qint32, QString> &pathByHandle()
{
    static QHash<qint32, QString> map;
    return map;
}

// Handles count up from 1, and entries stay in both maps, so a caption whose program ends and
// starts again keeps its handle here.
qint32 handleFor(const QString &path)
{
    auto it = handleByPath().constFind(path);
    if (it != handleByPath().constEnd())
        return *it;
    static qint32 next = 1;
    const qint32 handle = next++;
    handleByPath().insert(path, handle);
    pathByHandle().insert(handle, path);
    return handle;
}

QString userPrefix()
{
    // The dash ends the number: without it, the file filter of user 100 would also match the files
    // of user 1000.
    return QString::number(::getuid()) + '-';
}

// The socket's name: the user's id and a digest of the caption, letter case ignored, so
// that any caption fits the socket path's length limit.
QString socketPathFor(const QString &caption)
{
    // "Main" and "MAIN" give the same digest, hence the same lock and socket, so only one of them
    // can listen at a time.
    const QByteArray digest =
        QCryptographicHash::hash(caption.toLower().toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return Ipc::socketFolder() + userPrefix() + QString::fromLatin1(digest);
}

bool isAlive(const QString &path, QLocalSocket::LocalSocketError *error = nullptr)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(kProbeTimeoutMs)) {
        socket.abort();
        return true;
    }
    if (error)
        *error = socket.error();
    return false;
}

// Removes what a program that ended without closing its endpoint left behind, when nobody
// holds the endpoint's lock.
void removeIfStale(const QString &path)
{
    QLockFile lock(path + QLatin1String(kLockSuffix));
    lock.setStaleLockTime(0);
    // A program inside Endpoint::listen holds this lock before its socket accepts connections, so
    // a refused probe alone does not prove that the files were left behind.
    if (!lock.tryLock(0))
        return;
    QLocalServer::removeServer(path);
    QFile::remove(path + QLatin1String(kCaptionSuffix));
    lock.unlock();
}

// Offsets are 0 for the mark, 4 for the id, 8 for wParam and 12 for lParam or the text length. An
// id of 0x7F01 is sent as the bytes 01 7F 00 00.
QByteArray frame(qint32 id, qint32 wParam, qint32 lParam, quint32 mark = kMark)
{
    QByteArray out(kFrameSize, '\0');
    char *d = out.data();
    qToLittleEndian<quint32>(mark, d);
    qToLittleEndian<qint32>(id, d + 4);
    qToLittleEndian<qint32>(wParam, d + 8);
    qToLittleEndian<qint32>(lParam, d + 12);
    return out;
}

bool peerIsThisUser(QLocalSocket *socket)
{
    struct ucred cred = {};
    socklen_t len = sizeof(cred);
    // The kernel supplies the peer's user id, not the peer itself. A failed query counts as
    // another user.
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

}

namespace Ipc {

QString socketFolder()
{
    const QString home = QString::fromLocal8Bit(qgetenv("BREVANT_HOME"));
    QString folder;
    if (!home.isEmpty()) {
        folder = home + QStringLiteral("/ipc");
    } else {
        QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // The temporary folder is shared between users, so the fallback carries the user's id, as
        // in /tmp/runtime-1000/Brevant.
        if (runtime.isEmpty())
            runtime = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(::getuid());
        folder = runtime + QStringLiteral("/Brevant");
    }
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Folders::withSlash(folder);
}

Endpoint::Endpoint(QObject *parent)
    : QObject(parent)
{
}

Endpoint::~Endpoint()
{
    close();
}

bool Endpoint::listen(const QString &caption)
{
    // The old caption is given up first, so a call that fails leaves the endpoint not listening
    // even if it was before.
    close();
    m_error.clear();
    m_anotherListens = false;
    const QString path = socketPathFor(caption);

    // The lock makes "is one running" and "start listening" one step, between programs
    // starting at the same moment too. A lock file that cannot be written is nobody's.
    auto lock = std::make_unique<QLockFile>(path + QLatin1String(kLockSuffix));
    // With 0 the age of a lock does not count, so a program that has run for days keeps its
    // caption; the lock of a process that has died can still be taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        m_anotherListens = lock->error() == QLockFile::LockFailedError;
        m_error = m_anotherListens ? QStringLiteral("A window with the caption \"%1\" is already running").arg(caption)
                                   : WriteFailure::text(lock->fileName(), WriteFailure::causeOf(*lock));
        return false;
    }
    QLocalServer::removeServer(path); // left by a program that ended without closing

    // The members are set only after every step has succeeded. On an earlier return the local lock
    // is destroyed, which frees the caption again.
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        m_error = server->errorString();
        delete server;
        return false;
    }
    const QString captionFile = path + QLatin1String(kCaptionSuffix);
    // Written once the socket listens, because listWindows starts from these files and takes a
    // refused connection as a sign of leftovers. A result other than zero is the cause of the
    // failure.
    if (const int failed = WriteFailure::replaceFile(captionFile, caption.toUtf8())) {
        m_error = WriteFailure::text(captionFile, failed);
        server->close();
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &Endpoint::acceptConnections);
    m_server = server;
    m_caption = caption;
    m_path = path;
    m_handle = handleFor(path);
    m_lock = std::move(lock);
    return true;
}

void Endpoint::close()
{
    if (!m_server)
        return;
    QFile::remove(m_path + QLatin1String(kCaptionSuffix));
    m_server->close();
    delete m_server;
    m_server = nullptr;
    // Released after the socket is gone, so that a program taking the caption next cannot have its
    // new socket removed by this close.
    m_lock.reset();
    // Undelivered messages are dropped, which also ends the loop in dispatchMessages when a
    // handler closes the endpoint.
    m_queue.clear();
    m_caption.clear();
    m_path.clear();
    m_handle = 0;
}

bool Endpoint::isListening() const
{
    return m_server && m_server->isListening();
}

void Endpoint::setWindow(QWidget *window)
{
    m_window = window;
}

void Endpoint::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            ++m_socketDepth;
            readMessages(socket);
            --m_socketDepth;
            releaseClosed();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            ++m_socketDepth;
            // The sender disconnects right after writing, so the last frames may still be in the
            // buffer when this signal comes.
            readMessages(socket);
            --m_socketDepth;
            m_closed.append(socket);
            releaseClosed();
        });
        // Bytes that arrived before readyRead was connected may bring no further signal, so they
        // are read here.
        ++m_socketDepth;
        readMessages(socket);
        --m_socketDepth;
        releaseClosed();
    }
}

void Endpoint::releaseClosed()
{
    // If a handler for one socket runs events and another socket closes meanwhile, the depth is
    // still 1 and the closed one stays in m_closed until the outer handler returns.
    if (m_socketDepth > 0)
        return;
    // The list is emptied before the walk. An entry is null when its socket has already been
    // deleted, for instance along with the server.
    const QList<QPointer<QLocalSocket>> closed = std::exchange(m_closed, {});
    for (const QPointer<QLocalSocket> &socket : closed)
        if (socket)
            socket->deleteLater();
}

void Endpoint::readMessages(QLocalSocket *socket)
{
    while (socket->bytesAvailable() >= kFrameSize) {
        // Peeking leaves the header in the buffer, so an incomplete text message is parsed again
        // from its mark when more arrives. A text of 10 bytes needs 26 in all; with 20 there, it
        // waits.
        const QByteArray f = socket->peek(kFrameSize);
        const char *d = f.constData();
        const quint32 mark = qFromLittleEndian<quint32>(d);
        const qint32 id = qFromLittleEndian<qint32>(d + 4);
        const qint32 wParam = qFromLittleEndian<qint32>(d + 8);
        const qint32 last = qFromLittleEndian<qint32>(d + 12);
        if (mark == kMark) {
            socket->skip(kFrameSize);
            m_queue.append({id, wParam, last, QString(), false});
        } else if (mark == kTextMark && last >= 0 && last <= kMaxTextBytes) {
            // The text comes whole or waits for the rest of its bytes.
            if (socket->bytesAvailable() < kFrameSize + last)
                break;
            socket->skip(kFrameSize);
            m_queue.append({id, wParam, 0, QString::fromUtf8(socket->read(last)), true});
        } else {
            // Not one of ours: nothing more from this connection is trusted.
            socket->abort();
            // Messages queued before the bad frame are still delivered.
            break;
        }
    }
    dispatchMessages();
}

void Endpoint::dispatchMessages()
{
    // Handlers may let events run, and so bring more messages or even end this endpoint:
    // messages that arrive meanwhile wait their turn here, and no socket is touched.
    if (m_dispatching)
        return;
    m_dispatching = true;
    QPointer<Endpoint> self(this);
    while (self && !m_queue.isEmpty()) {
        // Taken off before the handler runs, so a message is delivered once even if the handler
        // lets events in, and later arrivals queue up behind it.
        const Message m = m_queue.takeFirst();
        if (m.isText)
            Q_EMIT textReceived(m.id, m.wParam, m.text);
        else if (m.id == BringForwardMessage)
            bringForward();
        else
            Q_EMIT messageReceived(m.id, m.wParam, m.lParam);
    }
    if (self)
        m_dispatching = false;
}

void Endpoint::bringForward()
{
    if (QWidget *w = m_window) {
        // Restored from minimised or maximised, shown when hidden, then raised with the
        // focus a few times while events run, since window managers may refuse the first.
        if (w->isMinimized() || w->isMaximized() || !w->isVisible())
            w->showNormal();
        // m_window is tested on each round because processEvents may run code that deletes the
        // window, which would leave w dangling.
        for (int i = 0; i < 4 && m_window; ++i) {
            w->raise();
            w->activateWindow();
            QCoreApplication::processEvents();
        }
    }
    // Sent without a window set as well, so a program can react in its own way.
    Q_EMIT bringForwardRequested();
}

QList<WindowInfo> listWindows()
{
    QList<WindowInfo> out;
    const QDir dir(socketFolder());
    // Sorted by time, newest first. The caption file is written when an endpoint starts, so this
    // is the order of starting.
    const QFileInfoList sidecars = dir.entryInfoList({userPrefix() + '*' + QLatin1String(kCaptionSuffix)},
                                                     QDir::Files, QDir::Time);
    for (const QFileInfo &info : sidecars) {
        const QString path = info.filePath().chopped(int(qstrlen(kCaptionSuffix)));
        QLocalSocket::LocalSocketError error = QLocalSocket::UnknownSocketError;
        if (!isAlive(path, &error)) {
            // Only these two errors suggest that nobody listens. After a timeout the program may
            // just be busy, so its files stay and it is merely left out of this list.
            if (error == QLocalSocket::ConnectionRefusedError || error == QLocalSocket::ServerNotFoundError)
                removeIfStale(path);
            continue;
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        out.append({QString::fromUtf8(file.readAll()), handleFor(path)});
    }
    return out;
}

// The newest match wins. The default exclude of 0 rules out nothing, as handles start at 1, and
// the result -1 belongs to no path, so posting to it returns false.
qint32 findWindow(const QString &text, qint32 exclude)
{
    for (const WindowInfo &w : listWindows())
        if (w.handle != exclude && w.caption.contains(text, Qt::CaseInsensitive))
            return w.handle;
    return -1;
}

namespace {

// Opens a connection for each message and reads nothing back: true means that the bytes were
// written, not that a handler has seen them.
bool send(qint32 handle, const QByteArray &bytes)
{
    const QString path = pathByHandle().value(handle);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(bytes);
    // The timeout applies to each wait, not to the whole message. A wait that fails ends the loop
    // with bytes left over, and the result is then false.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kConnectTimeoutMs)) {
    }
    const bool written = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return written;
}

}

bool postMessage(qint32 handle, qint32 id, qint32 wParam, qint32 lParam)
{
    return send(handle, frame(id, wParam, lParam));
}

bool postText(qint32 handle, qint32 id, qint32 wParam, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > kMaxTextBytes) {
        // Cut at a character's start, so the text stays valid UTF-8.
        qsizetype end = kMaxTextBytes;
        // If a two-byte character starts at 65535, the byte at 65536 is its second half; end steps
        // back to 65535 and the whole character is dropped.
        while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80)
            --end;
        bytes.truncate(end);
    }
    // The length is taken after the cut and counts bytes, not characters: "é" counts as 2.
    return send(handle, frame(id, wParam, qint32(bytes.size()), kTextMark) + bytes);
}

bool startProgram(const QString &program, const QStringList &arguments, qint64 *pid)
{
    QString path = program;
    if (!path.contains('/'))
        path = Folders::programFolder() + path;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    // The program starts in the program folder, so a relative path is made absolute first, against
    // the current folder.
    return QProcess::startDetached(info.absoluteFilePath(), arguments, Folders::programFolder(), pid);
}

}
