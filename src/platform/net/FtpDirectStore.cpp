#include "platform/net/FtpDirectStore.h"

#include "platform/net/LineBuffer.h"

#include <QPointer>
#include <QSocketNotifier>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server that sends more than this without a line end is not speaking FTP.
constexpr qsizetype MaxReplyLine = 64 * 1024;
constexpr qint64 ChunkSize = 64 * 1024;
constexpr int BriefWaitMs = 1;

int replyCode(const QByteArray &line)
{
    if (line.size() < 3)
        return -1;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const char c = line.at(i);
        if (c < '0' || c > '9')
            return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}

// The port of an EPSV answer: "229 Entering Extended Passive Mode (|||port|)", any character
// standing in for "|".
int epsvPort(const QByteArray &line)
{
    const qsizetype open = line.indexOf('(');
    if (open < 0 || open + 4 >= line.size())
        return -1;
    const char d = line.at(open + 1);
    if (line.at(open + 2) != d || line.at(open + 3) != d)
        return -1;
    int port = 0;
    qsizetype i = open + 4;
    for (; i < line.size() && line.at(i) >= '0' && line.at(i) <= '9' && port <= 65535; ++i)
        port = port * 10 + (line.at(i) - '0');
    if (i == open + 4 || i >= line.size() || line.at(i) != d || port < 1 || port > 65535)
        return -1;
    return port;
}

// The port of a PASV answer: the last two of the first six numbers "h1,h2,h3,h4,p1,p2" after
// the code. The address in it is not used: the data connection goes to the server the control
// connection reached (a server behind a router often names an address nobody can reach).
int pasvPort(const QByteArray &line)
{
    const QByteArray text = line.mid(4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) < '0' || text.at(i) > '9' || (i > 0 && text.at(i - 1) >= '0' && text.at(i - 1) <= '9'))
            continue;
        unsigned h[4], p[2];
        if (std::sscanf(text.constData() + i, "%u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) == 6) {
            if (h[0] > 255 || h[1] > 255 || h[2] > 255 || h[3] > 255 || p[0] > 255 || p[1] > 255)
                return -1;
            const int port = int(p[0] * 256 + p[1]);
            return port > 0 ? port : -1;
        }
    }
    return -1;
}

}

FtpDirectStore::FtpDirectStore(int controlSocket, QObject *parent) : QObject(parent), m_control(controlSocket)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A dropped data connection without a word from the server stays what it was.
        if (m_step == Cut)
            fail(CURLE_SEND_ERROR, 0, m_cutErrno);
        else
            fail(CURLE_OPERATION_TIMEDOUT);
    });
}

FtpDirectStore::~FtpDirectStore()
{
    cancel();
}

void FtpDirectStore::store(int file, qint64 size, const QByteArray &remoteName, bool sendType, bool useEpsv)
{
    m_file = file;
    m_size = size;
    m_read = 0;
    m_remoteName = remoteName;
    m_sendType = sendType;
    m_chunk.clear();
    m_chunkPos = 0;
    m_sent = 0;
    m_inStore = true;
    if (!m_controlRead) {
        // Watched from now on, between the stores too: enabling and disabling a socket's watch
        // costs the event loop a turn each time.
        m_controlRead = new QSocketNotifier(qintptr(m_control), QSocketNotifier::Read, this);
        connect(m_controlRead, &QSocketNotifier::activated, this, &FtpDirectStore::readReplies);
    }
    if (m_hungUp) {
        m_step = AskingEpsv;
        fail(CURLE_RECV_ERROR);
    } else if (useEpsv && !m_epsvRefused) {
        m_step = AskingEpsv;
        command("EPSV");
    } else {
        m_step = AskingPasv;
        command("PASV");
    }
    m_inStore = false;
}

void FtpDirectStore::cancel()
{
    if (m_step == Idle)
        return;
    m_step = Idle;
    m_timer.stop();
    m_out.clear();
    if (m_controlWrite)
        m_controlWrite->setEnabled(false);
    closeData();
}

void FtpDirectStore::retire()
{
    cancel();
    m_retired = true;
    if (m_controlRead)
        m_controlRead->setEnabled(false);
    deleteLater();
}

void FtpDirectStore::armTimer()
{
    if (m_timeoutSeconds > 0)
        m_timer.start(m_timeoutSeconds * 1000);
}

void FtpDirectStore::command(const QByteArray &line)
{
    m_out += line + "\r\n";
    armTimer();
    const QPointer<FtpDirectStore> self(this);
    const Step step = m_step;
    Q_EMIT lineSent(line);
    if (!self || m_step != step)
        return;
    writeCommands();
}

void FtpDirectStore::writeCommands()
{
    while (!m_out.isEmpty()) {
        const ssize_t n = ::send(m_control, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!m_controlWrite) {
                    m_controlWrite = new QSocketNotifier(qintptr(m_control), QSocketNotifier::Write, this);
                    connect(m_controlWrite, &QSocketNotifier::activated, this, &FtpDirectStore::writeCommands);
                }
                m_controlWrite->setEnabled(true);
                return;
            }
            fail(CURLE_SEND_ERROR, 0, errno);
            return;
        }
        m_out.remove(0, qsizetype(n));
    }
    if (m_controlWrite)
        m_controlWrite->setEnabled(false);
}

void FtpDirectStore::readReplies()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(m_control, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            m_in.append(buffer, qsizetype(n));
            if (size_t(n) < sizeof buffer)
                break;
            continue;
        }
        if (n == 0) {
            m_hungUp = true;
            // An end of the stream stays readable: it would wake the event loop without pause.
            m_controlRead->setEnabled(false);
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_hungUp = true;
            m_controlRead->setEnabled(false);
            fail(CURLE_RECV_ERROR, 0, errno);
            return;
        }
        break;
    }
    const QPointer<FtpDirectStore> self(this);
    QByteArray line;
    // Each line is taken off before it is handled: a handler may wait for the next answer and
    // read it.
    while (LineBuffer::takeLine(m_in, line)) {
        if (line.isEmpty())
            continue;
        Q_EMIT lineReceived(line);
        if (!self || m_retired)
            return;
        // A reply ends with a line of its code and a blank; "ddd-" lines come before it.
        const int code = replyCode(line);
        if (code >= 0 && (line.size() == 3 || line.at(3) == ' ')) {
            onReply(code, line);
            if (!self || m_retired)
                return;
        }
    }
    if (m_hungUp && m_step == Idle)
        Q_EMIT idleEnded();
    else if (m_in.size() > MaxReplyLine)
        fail(CURLE_FTP_WEIRD_SERVER_REPLY);
    else if (m_hungUp)
        fail(m_step == Cut ? CURLE_SEND_ERROR : CURLE_RECV_ERROR, 0, m_step == Cut ? m_cutErrno : 0);
}

void FtpDirectStore::awaitReply()
{
    // A near server answers within a fraction of a millisecond: waiting a moment here spares
    // the event loop a turn for each answer. Never for a store's first answer, so that the
    // event loop runs at least once a file and a run of stores does not pile up on the stack.
    pollfd p{m_control, POLLIN, 0};
    if (::poll(&p, 1, BriefWaitMs) > 0)
        readReplies();
}

void FtpDirectStore::onReply(int code, const QByteArray &line)
{
    // The server ends the connection (most often its idle time-out, which met the command): no
    // answer to what was asked, nor a refusal of EPSV.
    if (code == 421 && m_step != Idle) {
        fail(CURLE_RECV_ERROR, code);
        return;
    }
    switch (m_step) {
    case AskingEpsv:
        if (code == 229) {
            const int port = epsvPort(line);
            if (port < 0)
                fail(CURLE_FTP_WEIRD_PASV_REPLY, code);
            else
                openDataConnection(port);
            return;
        }
        // Refused: the classic request, as curl asks, and only that from now on.
        m_epsvRefused = true;
        m_step = AskingPasv;
        command("PASV");
        return;
    case AskingPasv: {
        const int port = code == 227 ? pasvPort(line) : -1;
        if (port < 0)
            fail(CURLE_FTP_WEIRD_PASV_REPLY, code);
        else
            openDataConnection(port);
        return;
    }
    case SettingType:
        if (code / 100 != 2) {
            fail(CURLE_FTP_COULDNT_SET_TYPE, code);
            return;
        }
        m_step = Storing;
        command("STOR " + m_remoteName);
        if (m_step == Storing)
            awaitReply();
        return;
    case Storing:
        if (code / 100 == 1) {
            m_step = Sending;
            armTimer();
            sendData();
            return;
        }
        fail(code >= 400 ? CURLE_UPLOAD_FAILED : CURLE_FTP_WEIRD_SERVER_REPLY, code);
        return;
    case Closing:
        if (code / 100 == 2)
            end(CURLE_OK, code, 0);
        else if (code / 100 != 1)
            fail(CURLE_PARTIAL_FILE, code);
        return;
    case Cut:
        // The reason the server gives for dropping the data connection, else the drop itself.
        if (code / 100 == 1)
            return;
        if (code >= 400)
            fail(CURLE_UPLOAD_FAILED, code);
        else
            fail(CURLE_SEND_ERROR, 0, m_cutErrno);
        return;
    case Connecting:
    case Sending:
        // Nothing is asked while the data connection opens or the file goes: the server ends
        // the transfer early (a full disk, a refusal).
        if (code / 100 != 1)
            fail(code >= 400 ? CURLE_UPLOAD_FAILED : CURLE_FTP_WEIRD_SERVER_REPLY, code);
        return;
    case Idle:
        return;
    }
}

void FtpDirectStore::openDataConnection(int port)
{
    if (m_peerLength == 0) {
        m_peerLength = sizeof m_peer;
        if (::getpeername(m_control, reinterpret_cast<sockaddr *>(&m_peer), &m_peerLength) != 0) {
            m_peerLength = 0;
            fail(CURLE_COULDNT_CONNECT, 0, errno);
            return;
        }
    }
    sockaddr_storage address = m_peer;
    const socklen_t length = m_peerLength;
    if (address.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in *>(&address)->sin_port = htons(quint16(port));
    } else if (address.ss_family == AF_INET6) {
        reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port = htons(quint16(port));
    } else {
        fail(CURLE_COULDNT_CONNECT);
        return;
    }
    m_data = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_data < 0) {
        fail(CURLE_COULDNT_CONNECT, 0, errno);
        return;
    }
    const int on = 1;
    ::setsockopt(m_data, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_step = Connecting;
    armTimer();
    if (::connect(m_data, reinterpret_cast<sockaddr *>(&address), length) != 0 && errno != EINPROGRESS) {
        fail(CURLE_COULDNT_CONNECT, 0, errno);
        return;
    }
    // A near server has usually taken the connection already.
    pollfd p{m_data, POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0)
        dataConnected();
    else
        watchData(true);
}

void FtpDirectStore::dataConnected()
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_data, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0) {
        fail(CURLE_COULDNT_CONNECT, 0, error);
        return;
    }
    // The file waits until the server has answered STOR. The type is set where curl sets it,
    // once the data connection stands.
    watchData(false);
    const Step step = m_sendType ? SettingType : Storing;
    m_step = step;
    command(step == SettingType ? QByteArray("TYPE I") : "STOR " + m_remoteName);
    if (m_step == step)
        awaitReply();
}

void FtpDirectStore::onDataWritable()
{
    if (m_step == Connecting)
        dataConnected();
    else if (m_step == Sending)
        sendData();
}

void FtpDirectStore::watchData(bool on)
{
    if (!m_dataWrite) {
        if (!on)
            return;
        m_dataWrite = new QSocketNotifier(qintptr(m_data), QSocketNotifier::Write, this);
        connect(m_dataWrite, &QSocketNotifier::activated, this, &FtpDirectStore::onDataWritable);
        return;
    }
    if (m_dataWrite->isEnabled() != on)
        m_dataWrite->setEnabled(on);
}

void FtpDirectStore::sendData()
{
    const qint64 before = m_sent;
    bool ended = false;
    for (;;) {
        if (m_chunkPos >= m_chunk.size()) {
            if (m_read >= m_size) {
                ended = true;
                break;
            }
            m_chunk.resize(qsizetype(std::min(ChunkSize, m_size - m_read)));
            const ssize_t n = ::pread(m_file, m_chunk.data(), size_t(m_chunk.size()), off_t(m_read));
            if (n <= 0) {
                // A file that went or shrank on the way.
                fail(CURLE_READ_ERROR, 0, n < 0 ? errno : 0);
                return;
            }
            m_chunk.resize(qsizetype(n));
            m_chunkPos = 0;
            m_read += n;
        }
        const ssize_t n = ::send(m_data, m_chunk.constData() + m_chunkPos, size_t(m_chunk.size() - m_chunkPos),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                watchData(true);
                break;
            }
            if (errno == ECONNRESET || errno == EPIPE) {
                // The server dropped the data connection: it says why on the control connection,
                // usually a moment after.
                m_cutErrno = errno;
                closeData();
                m_step = Cut;
                armTimer();
                awaitReply();
                return;
            }
            fail(CURLE_SEND_ERROR, 0, errno);
            return;
        }
        m_chunkPos += qsizetype(n);
        m_sent += n;
    }
    if (ended) {
        // The end of the file is the end of the data connection; the server answers it.
        closeData();
        m_step = Closing;
    }
    if (m_sent != before || ended) {
        armTimer();
        const QPointer<FtpDirectStore> self(this);
        Q_EMIT progress(m_sent);
        if (!self)
            return;
    }
    if (ended && m_step == Closing && !m_retired)
        awaitReply();
}

void FtpDirectStore::closeData()
{
    if (m_dataWrite) {
        m_dataWrite->setEnabled(false);
        m_dataWrite->deleteLater(); // it may be the one whose signal is being delivered
        m_dataWrite = nullptr;
    }
    if (m_data >= 0) {
        ::close(m_data);
        m_data = -1;
    }
}

void FtpDirectStore::fail(int curlCode, long replyCode, long osErrno)
{
    end(curlCode, replyCode, osErrno);
}

void FtpDirectStore::end(int curlCode, long replyCode, long osErrno)
{
    if (m_step == Idle)
        return;
    cancel();
    if (m_inStore) {
        QMetaObject::invokeMethod(
            this,
            [this, curlCode, replyCode, osErrno] {
                if (!m_retired)
                    Q_EMIT finished(curlCode, replyCode, osErrno);
            },
            Qt::QueuedConnection);
        return;
    }
    Q_EMIT finished(curlCode, replyCode, osErrno);
}
