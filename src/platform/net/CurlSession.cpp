#include "platform/net/CurlSession.h"

#include "platform/net/TlsCheck.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString &authorities()
{
    static QString file;
    return file;
}

int &heartbeatMs()
{
    static int ms = 100;
    return ms;
}

// Marks the one-shot watches of sockets that are still connecting (see openSocketCallback).
constexpr const char *kConnectWatch = "bvnConnectWatch";
// Whether the watch of a dropped data connection was on when it was held (see mayLookAtTransfer).
constexpr const char *kHeldWatch = "bvnHeldWatch";

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets curl look at every transfer and every socket of the multi handle. Deprecated in favour
// of the socket actions, and still the one call that wakes a transfer no socket speaks for.
void lookAtEverything(CURLM *multi, int *running)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    curl_multi_socket_all(multi, running);
#pragma GCC diagnostic pop
}

}

CurlSession::CurlSession(QObject *parent) : QObject(parent), m_alive(std::make_shared<bool>(true))
{
    initCurlOnce();
    m_multi = curl_multi_init();
    m_easy = curl_easy_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlSession::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlSession::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { socketAction(CURL_SOCKET_TIMEOUT, 0); });
    // curl 7.88 does not always report the socket of a data connection that is still
    // connecting (FTP), so nothing would wake it until its time-out. While a transfer
    // runs, curl gets to look at all of it now and then.
    m_heartbeat.setInterval(heartbeatMs());
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { socketAction(AllSockets, 0); });
    m_replyWait.setSingleShot(true);
    connect(&m_replyWait, &QTimer::timeout, this, [this] { endWaitForReply(); });
}

CurlSession::~CurlSession()
{
    *m_alive = false;
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
    m_destroying = true;
    m_timer.stop();
    m_heartbeat.stop();
    stopWatchingDrops();
    // Released without a goodbye: shutting the sockets first makes curl's own farewell
    // fail at once instead of waiting for a server that may not answer.
    for (int fd : std::as_const(m_openSockets))
        ::shutdown(fd, SHUT_RDWR);
    if (m_running || m_attached)
        curl_multi_remove_handle(m_multi, m_easy);
    curl_multi_cleanup(m_multi);
    curl_easy_cleanup(m_easy);
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        delete it->read;
        delete it->write;
    }
}

void CurlSession::setTrustedAuthorities(const QString &pemFile)
{
    authorities() = pemFile;
}

QString CurlSession::trustedAuthorities()
{
    return authorities();
}

void CurlSession::setHeartbeatInterval(int ms)
{
    heartbeatMs() = ms;
}

CURL *CurlSession::prepare(const NetProxy &proxy, bool webRequest, int timeoutSeconds)
{
    detach();
    m_connectOnly = false;
    m_endOnDroppedData = false;
    stopWatchingDrops();
    m_timeoutSeconds = timeoutSeconds;
    m_opportunisticTls = false;
    curl_easy_reset(m_easy);
    m_errorBuffer[0] = '\0';
    m_writeSink = {};
    m_readSource = {};
    m_partialIn.clear();
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(m_easy, CURLOPT_DEBUGFUNCTION, &CurlSession::debugCallback);
    curl_easy_setopt(m_easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &CurlSession::progressCallback);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlSession::writeCallback);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &CurlSession::readCallback);
    curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETFUNCTION, &CurlSession::openSocketCallback);
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlSession::closeSocketCallback);
    curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETDATA, this);
    // The connection stays for as long as the caller keeps it, not curl's two minutes:
    // a batch pause of the sender is longer than that.
    curl_easy_setopt(m_easy, CURLOPT_MAXAGE_CONN, 24L * 3600L);
    if (timeoutSeconds > 0) {
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds));
        curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timeoutSeconds));
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, long(timeoutSeconds));
    }
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!authorities().isEmpty())
        curl_easy_setopt(m_easy, CURLOPT_CAINFO, QFile::encodeName(authorities()).constData());
    proxy.applyTo(m_easy, webRequest);
    return m_easy;
}

void CurlSession::setOpportunisticTls()
{
    m_opportunisticTls = true;
    // Every transfer of a client sets this alike: curl keeps a connection for the next transfer
    // only when its TLS settings are the same.
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 0L);
}

void CurlSession::checkOpportunisticTls(CURL *easy)
{
    // The first command after the handshake: the connection's TLS is complete. For FTP this is
    // the command connection's; its data connections hold the same server's certificate.
    const curl_tlssessioninfo *info = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || !info || !info->internals
        || info->internals == m_checkedTls)
        return;
    m_checkedTls = info->internals;
    QString why;
    if (info->backend == CURLSSLBACKEND_OPENSSL) {
        const char *address = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &address);
        QByteArray host;
        if (CURLU *url = curl_url()) {
            char *part = nullptr;
            if (address && curl_url_set(url, CURLUPART_URL, address, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK
                && curl_url_get(url, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
                host = part;
                curl_free(part);
            }
            curl_url_cleanup(url);
        }
        if (host.startsWith('[') && host.endsWith(']'))
            host = host.mid(1, host.size() - 2);
        // The authorities curl itself would check against: ours, or its own built-in bundle,
        // and its built-in folder beside either.
        const char *builtInFile = nullptr;
        const char *builtInPath = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CAINFO, &builtInFile);
        curl_easy_getinfo(easy, CURLINFO_CAPATH, &builtInPath);
        const QByteArray caFile = authorities().isEmpty() ? QByteArray(builtInFile) : QFile::encodeName(authorities());
        why = TlsCheck::whyUnverified(static_cast<SSL *>(info->internals), host, caFile, QByteArray(builtInPath));
    } else {
        why = QStringLiteral("this TLS library's connections cannot be checked");
    }
    if (!why.isEmpty())
        m_lines.append({false, TlsCheck::unverifiedLine(why).toUtf8(), true});
}

void CurlSession::setWriteSink(std::function<bool(const char *, size_t)> sink)
{
    m_writeSink = std::move(sink);
}

void CurlSession::setReadSource(std::function<size_t(char *, size_t)> source)
{
    m_readSource = std::move(source);
}

void CurlSession::defer(std::function<void()> fn)
{
    m_deferred.append(std::move(fn));
}

void CurlSession::setEndOnDroppedData()
{
    m_endOnDroppedData = true;
}

int CurlSession::droppedDataSocket() const
{
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it) {
        const int fd = it.key();
        if (fd == m_controlSocket)
            continue;
        // A server that takes an upload never writes on its data connection: an end of it, or
        // an error, is the server having closed it.
        pollfd p{fd, short(POLLRDHUP), 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
            return fd;
    }
    return -1;
}

bool CurlSession::controlHasWords() const
{
    if (m_controlSocket < 0)
        return false;
    pollfd p{m_controlSocket, short(POLLIN), 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

bool CurlSession::mayLookAtTransfer()
{
    if (m_drop == Drop::Waiting)
        return false;
    if (!m_running || !m_endOnDroppedData || m_drop != Drop::None || m_controlSocket < 0)
        return true;
    const int fd = droppedDataSocket();
    if (fd < 0)
        return true;
    if (controlHasWords()) {
        replaceDroppedConnection(fd);
        return true;
    }
    // The server drops the connection first and then says why: curl gets to look at the
    // transfer again once it has, or when it has not within the time-out (the drop then fails
    // the store as it would have). The dropped socket stays readable meanwhile: unwatched.
    m_drop = Drop::Waiting;
    m_droppedSocket = fd;
    for (QSocketNotifier *n : {m_watches[fd].read, m_watches[fd].write}) {
        if (n) {
            n->setProperty(kHeldWatch, n->isEnabled());
            n->setEnabled(false);
        }
    }
    m_replyWatch = new QSocketNotifier(qintptr(m_controlSocket), QSocketNotifier::Read, this);
    connect(m_replyWatch, &QSocketNotifier::activated, this, [this] { endWaitForReply(); });
    m_replyWait.start(std::max(m_timeoutSeconds, 1) * 1000);
    return false;
}

void CurlSession::endWaitForReply()
{
    if (m_drop != Drop::Waiting)
        return;
    stopReplyWait();
    const auto it = m_watches.find(m_droppedSocket);
    if (it != m_watches.end()) {
        for (QSocketNotifier *n : {it->read, it->write}) {
            if (n)
                n->setEnabled(n->property(kHeldWatch).toBool());
        }
    }
    if (controlHasWords())
        replaceDroppedConnection(m_droppedSocket);
    else
        m_drop = Drop::Unanswered;
    socketAction(AllSockets, 0);
}

void CurlSession::stopReplyWait()
{
    m_replyWait.stop();
    if (m_replyWatch) {
        m_replyWatch->setEnabled(false);
        m_replyWatch->deleteLater(); // it may be the one whose signal is being delivered
        m_replyWatch = nullptr;
    }
}

void CurlSession::replaceDroppedConnection(int fd)
{
    // curl may still hold part of the file for that connection, and sends it before it asks
    // for more: a connection that takes it quietly stands in for the dropped one under the
    // same descriptor, and the source then says the file has ended. curl then reads the
    // server's reply (waiting for it in one call, as it does after every store).
    m_drop = Drop::Unanswered;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    if (::dup3(pair[0], fd, O_CLOEXEC) < 0) {
        ::close(pair[0]);
        ::close(pair[1]);
        return;
    }
    ::close(pair[0]);
    ::shutdown(pair[1], SHUT_WR); // whatever curl would still read there has ended
    m_dropSink = pair[1];
    m_drop = Drop::Replaced;
}

void CurlSession::stopWatchingDrops()
{
    m_drop = Drop::None;
    stopReplyWait();
    if (m_dropSink >= 0)
        ::close(m_dropSink);
    m_dropSink = -1;
}

void CurlSession::start(std::function<void(int)> onDone)
{
    m_onDone = std::move(onDone);
    m_running = true;
    m_finished = false;
    m_result = CURLE_OK;
    m_responseCode = 0;
    m_osErrno = 0;
    m_errorDetail.clear();
    m_peerRecordVersion = 0;
    stopWatchingDrops();
    m_progressDirty = false;
    std::fill(std::begin(m_progress), std::end(m_progress), 0);
    const CURLMcode rc = curl_multi_add_handle(m_multi, m_easy);
    if (rc == CURLM_OK)
        m_heartbeat.start();
    if (rc != CURLM_OK) {
        m_running = false;
        m_finished = true;
        m_result = CURLE_FAILED_INIT;
        m_errorDetail = QString::fromUtf8(curl_multi_strerror(rc));
        QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
    }
}

int CurlSession::run()
{
    const std::shared_ptr<bool> alive = m_alive;
    QEventLoop loop;
    bool finished = false;
    int result = CURLE_OK;
    start([&](int rc) {
        result = rc;
        finished = true;
        loop.quit();
    });
    if (!finished) {
        m_waits.append(&loop);
        loop.exec();
        if (!*alive)
            return CURLE_ABORTED_BY_CALLBACK;
        m_waits.removeOne(&loop);
    }
    return result;
}

void CurlSession::abort()
{
    if (m_attached) {
        m_rawAborted = true;
        for (QEventLoop *loop : std::as_const(m_waits))
            loop->quit();
    }
    if (!m_running)
        return;
    curl_multi_remove_handle(m_multi, m_easy);
    m_heartbeat.stop();
    stopWatchingDrops();
    m_running = false;
    m_finished = true;
    m_result = CURLE_ABORTED_BY_CALLBACK;
    m_lastSocket = -1;
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

bool CurlSession::connectionAlive()
{
    if (m_running)
        return true;
    if (m_lastSocket < 0 || !m_openSockets.contains(m_lastSocket))
        return false;
    // A server that hangs up often says why first (SMTP 421, IMAP BYE): the hang-up
    // shows even while those words wait unread.
    pollfd p{m_lastSocket, short(POLLRDHUP), 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

int CurlSession::idleSocket()
{
    if (m_running || m_finished || m_attached || m_held || !connectionAlive())
        return -1;
    return m_lastSocket;
}

void CurlSession::dropConnections()
{
    if (m_running)
        abort();
    for (int fd : std::as_const(m_openSockets))
        ::shutdown(fd, SHUT_RDWR);
    detach();
    // A fresh cache: curl finds the old connections dead and closes them with the old one.
    curl_multi_cleanup(m_multi);
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlSession::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlSession::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.stop();
    m_lastSocket = -1;
    m_checkedTls = nullptr;
}

int CurlSession::socketCallback(CURL *, curl_socket_t fd, int what, void *userp, void *)
{
    auto *self = static_cast<CurlSession *>(userp);
    if (self->m_destroying)
        return 0;
    if (what == CURL_POLL_REMOVE)
        self->unwatch(fd);
    else
        self->watch(fd, what);
    return 0;
}

int CurlSession::timerCallback(CURLM *, long timeoutMs, void *userp)
{
    auto *self = static_cast<CurlSession *>(userp);
    if (self->m_destroying)
        return 0;
    if (timeoutMs < 0)
        self->m_timer.stop();
    else
        self->m_timer.start(int(timeoutMs));
    return 0;
}

void CurlSession::watch(int fd, int what)
{
    Watch &w = m_watches[fd];
    const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (wantRead && !w.read) {
        w.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(w.read, &QSocketNotifier::activated, this, [this, fd] { socketAction(fd, CURL_CSELECT_IN); });
    }
    if (w.read)
        w.read->setEnabled(wantRead);
    if (wantWrite && !w.write) {
        w.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(w.write, &QSocketNotifier::activated, this, [this, fd] { socketAction(fd, CURL_CSELECT_OUT); });
    }
    if (w.write)
        w.write->setEnabled(wantWrite);
}

void CurlSession::unwatch(int fd)
{
    auto it = m_watches.find(fd);
    if (it == m_watches.end())
        return;
    // The notifier may be the one whose signal is being delivered.
    for (QSocketNotifier *n : {it->read, it->write}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    m_watches.erase(it);
}

void CurlSession::socketAction(int fd, int events)
{
    int running = 0;
    if (!mayLookAtTransfer())
        return;
    if (fd == AllSockets) {
        if (!m_running)
            return;
        lookAtEverything(m_multi, &running);
    } else {
        curl_multi_socket_action(m_multi, curl_socket_t(fd), events, &running);
    }
    collectFinished();
    if (m_running && !waitsOnSocket()) {
        // curl 7.88 can read the server's answer in the same call that sent the command (an
        // FTP server quick with its 229) and then leave the transfer waiting on nothing: the
        // data connection is not even opened until something makes curl look again. A
        // transfer that curl left without a socket to watch gets that look at once.
        lookAtEverything(m_multi, &running);
        collectFinished();
    }
    flush();
}

bool CurlSession::waitsOnSocket() const
{
    for (const Watch &w : m_watches)
        if ((w.read && w.read->isEnabled()) || (w.write && w.write->isEnabled()))
            return true;
    return false;
}

void CurlSession::collectFinished()
{
    CURLMsg *msg = nullptr;
    int left = 0;
    while ((msg = curl_multi_info_read(m_multi, &left))) {
        if (msg->msg != CURLMSG_DONE || msg->easy_handle != m_easy || !m_running)
            continue;
        m_result = msg->data.result;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &m_responseCode);
        curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &m_osErrno);
        curl_socket_t active = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(m_easy, CURLINFO_ACTIVESOCKET, &active) != CURLE_OK)
            active = CURL_SOCKET_BAD;
        m_lastSocket = active == CURL_SOCKET_BAD ? -1 : int(active);
        if (m_result != CURLE_OK)
            m_errorDetail = QString::fromUtf8(m_errorBuffer).trimmed();
        // curl finds a connection left to the caller only through a handle that stays
        // with the multi handle; taking it off closes the connection.
        if (m_connectOnly && m_result == CURLE_OK) {
            m_attached = true;
            m_rawAborted = false;
            m_rawIn.clear();
            m_rawPos = 0;
        } else {
            curl_multi_remove_handle(m_multi, m_easy);
        }
        m_heartbeat.stop();
        m_running = false;
        m_finished = true;
        stopWatchingDrops();
    }
}

void CurlSession::flush()
{
    QPointer<CurlSession> self(this);
    while (!m_lines.isEmpty()) {
        const PendingLine l = m_lines.takeFirst();
        if (l.note)
            Q_EMIT noteRaised(QString::fromUtf8(l.line));
        else if (l.outgoing)
            Q_EMIT lineSent(l.line);
        else
            Q_EMIT lineReceived(l.line);
        if (!self)
            return;
    }
    if (m_progressDirty) {
        m_progressDirty = false;
        Q_EMIT transferProgress(m_progress[0], m_progress[1], m_progress[2], m_progress[3]);
        if (!self)
            return;
    }
    while (!m_deferred.isEmpty()) {
        const std::function<void()> fn = m_deferred.takeFirst();
        fn();
        if (!self)
            return;
    }
    if (m_finished) {
        m_finished = false;
        std::function<void(int)> done = std::move(m_onDone);
        m_onDone = {};
        if (done)
            done(m_result);
    }
}

void CurlSession::collectLines(bool outgoing, const char *data, size_t size)
{
    QByteArray chunk(data, qsizetype(size));
    if (!outgoing) {
        chunk.prepend(m_partialIn);
        m_partialIn.clear();
    }
    qsizetype start = 0;
    while (start < chunk.size()) {
        const qsizetype nl = chunk.indexOf('\n', start);
        if (nl < 0) {
            if (outgoing)
                m_lines.append({true, chunk.mid(start)});
            else
                m_partialIn = chunk.mid(start);
            break;
        }
        QByteArray line = chunk.mid(start, nl - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            m_lines.append({outgoing, line});
        start = nl + 1;
    }
}

int CurlSession::debugCallback(CURL *easy, curl_infotype type, char *data, size_t size, void *userp)
{
    auto *self = static_cast<CurlSession *>(userp);
    if (type == CURLINFO_HEADER_OUT && self->m_opportunisticTls)
        self->checkOpportunisticTls(easy);
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT)
        self->collectLines(type == CURLINFO_HEADER_OUT, data, size);
    // The header of a record the server sent: its type (21 an alert, 22 a handshake) and version.
    if (type == CURLINFO_SSL_DATA_IN && size == 5 && (data[0] == 21 || data[0] == 22))
        self->m_peerRecordVersion = (int(static_cast<unsigned char>(data[1])) << 8) | int(static_cast<unsigned char>(data[2]));
    return 0;
}

int CurlSession::progressCallback(void *userp, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto *self = static_cast<CurlSession *>(userp);
    const qint64 now[4] = {dlNow, dlTotal, ulNow, ulTotal};
    if (!std::equal(std::begin(now), std::end(now), std::begin(self->m_progress))) {
        std::copy(std::begin(now), std::end(now), std::begin(self->m_progress));
        self->m_progressDirty = true;
    }
    return 0;
}

size_t CurlSession::writeCallback(char *data, size_t size, size_t count, void *userp)
{
    auto *self = static_cast<CurlSession *>(userp);
    const size_t n = size * count;
    if (self->m_writeSink && !self->m_writeSink(data, n))
        return 0;
    return n;
}

size_t CurlSession::readCallback(char *buffer, size_t size, size_t count, void *userp)
{
    auto *self = static_cast<CurlSession *>(userp);
    if (!self->m_readSource || self->m_drop == Drop::Replaced)
        return 0;
    return self->m_readSource(buffer, size * count);
}

curl_socket_t CurlSession::openSocketCallback(void *userp, curlsocktype, struct curl_sockaddr *address)
{
    auto *self = static_cast<CurlSession *>(userp);
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0)
        return CURL_SOCKET_BAD;
    const bool second = !self->m_openSockets.isEmpty();
    self->m_openSockets.insert(fd);
    if (!second) {
        self->m_controlSocket = fd;
        self->m_checkedTls = nullptr;
        return fd; // a first connection curl watches itself
    }
    // curl 7.88 does not always ask to hear when the data connection of an FTP transfer has
    // connected, so nothing woke it before the heartbeat: a wait of up to its interval for
    // every file. Once the new socket is writable, curl looks at the whole transfer once.
    auto *connected = new QSocketNotifier(fd, QSocketNotifier::Write, self);
    connected->setProperty(kConnectWatch, true);
    QObject::connect(connected, &QSocketNotifier::activated, self, [self, connected] {
        if (!connected->property(kConnectWatch).toBool())
            return;
        connected->setProperty(kConnectWatch, false);
        connected->setEnabled(false);
        connected->deleteLater();
        self->socketAction(AllSockets, 0);
    });
    return fd;
}

int CurlSession::closeSocketCallback(void *userp, curl_socket_t fd)
{
    auto *self = static_cast<CurlSession *>(userp);
    for (QSocketNotifier *n : self->findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly)) {
        if (n->property(kConnectWatch).toBool() && n->socket() == qintptr(fd)) {
            n->setProperty(kConnectWatch, false);
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    self->m_openSockets.remove(int(fd));
    if (self->m_lastSocket == int(fd))
        self->m_lastSocket = -1;
    if (self->m_controlSocket == int(fd)) {
        self->m_controlSocket = -1;
        self->m_checkedTls = nullptr;
    }
    return ::close(fd);
}

void CurlSession::setConnectOnly()
{
    curl_easy_setopt(m_easy, CURLOPT_CONNECT_ONLY, 1L);
    m_connectOnly = true;
}

void CurlSession::detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    m_rawIn.clear();
    m_rawPos = 0;
    curl_multi_remove_handle(m_multi, m_easy);
    m_lastSocket = -1;
}

int CurlSession::waitForSocket(bool forWriting)
{
    if (m_rawAborted)
        return CURLE_ABORTED_BY_CALLBACK;
    if (m_lastSocket < 0)
        return CURLE_RECV_ERROR;
    pollfd p{m_lastSocket, short(forWriting ? POLLOUT : POLLIN), 0};
    if (::poll(&p, 1, 0) > 0)
        return CURLE_OK;
    const std::shared_ptr<bool> alive = m_alive;
    QEventLoop loop;
    bool timedOut = false;
    QSocketNotifier notifier(qintptr(m_lastSocket), forWriting ? QSocketNotifier::Write : QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    if (m_timeoutSeconds > 0)
        limit.start(m_timeoutSeconds * 1000);
    m_waits.append(&loop);
    loop.exec();
    if (!*alive)
        return CURLE_ABORTED_BY_CALLBACK;
    m_waits.removeOne(&loop);
    m_sinceEvents.start();
    if (m_rawAborted)
        return CURLE_ABORTED_BY_CALLBACK;
    return timedOut ? CURLE_OPERATION_TIMEDOUT : CURLE_OK;
}

int CurlSession::sendRaw(const QByteArray &data)
{
    if (m_rawAborted)
        return CURLE_ABORTED_BY_CALLBACK;
    if (!m_attached)
        return CURLE_SEND_ERROR;
    const std::shared_ptr<bool> alive = m_alive;
    qsizetype sent = 0;
    while (sent < data.size()) {
        size_t n = 0;
        const CURLcode rc = curl_easy_send(m_easy, data.constData() + sent, size_t(data.size() - sent), &n);
        if (rc == CURLE_AGAIN) {
            const int waited = waitForSocket(true);
            if (waited != CURLE_OK)
                return waited;
            continue;
        }
        if (rc != CURLE_OK)
            return rc;
        sent += qsizetype(n);
    }
    collectLines(true, data.constData(), size_t(data.size()));
    QPointer<CurlSession> self(this);
    while (!m_lines.isEmpty()) {
        Q_EMIT lineSent(m_lines.takeFirst().line);
        if (!self)
            return CURLE_ABORTED_BY_CALLBACK;
    }
    return CURLE_OK;
}

int CurlSession::fillRaw()
{
    if (!m_attached)
        return CURLE_RECV_ERROR;
    if (m_rawPos > 0 && m_rawPos >= m_rawIn.size() / 2) {
        m_rawIn.remove(0, m_rawPos);
        m_rawPos = 0;
    }
    // Answers that keep arriving faster than they are read never make the reader wait, and
    // so would hold the event loop for the whole of a long fetch: it gets its turn now and then.
    if (!m_sinceEvents.isValid() || m_sinceEvents.hasExpired(EventsEveryMs)) {
        const bool first = !m_sinceEvents.isValid();
        m_sinceEvents.start();
        if (!first) {
            const std::shared_ptr<bool> alive = m_alive;
            QCoreApplication::processEvents();
            if (!*alive || m_rawAborted)
                return CURLE_ABORTED_BY_CALLBACK;
            if (!m_attached)
                return CURLE_RECV_ERROR;
        }
    }
    constexpr qsizetype Chunk = 256 * 1024;
    for (;;) {
        const qsizetype had = m_rawIn.size();
        m_rawIn.resize(had + Chunk);
        size_t n = 0;
        const CURLcode rc = curl_easy_recv(m_easy, m_rawIn.data() + had, size_t(Chunk), &n);
        m_rawIn.resize(had + qsizetype(rc == CURLE_OK ? n : 0));
        if (rc == CURLE_OK)
            return n > 0 ? int(CURLE_OK) : int(CURLE_RECV_ERROR); // nothing read: the server hung up
        if (rc != CURLE_AGAIN)
            return rc;
        const int waited = waitForSocket(false);
        if (waited != CURLE_OK)
            return waited;
    }
}

int CurlSession::readLine(QByteArray &line, bool log, qsizetype maxLength)
{
    // Aborted also while the answers wait read already: the caller stops at once.
    if (m_rawAborted)
        return CURLE_ABORTED_BY_CALLBACK;
    // How far past the line's start the buffer has been searched for its end already: a long
    // line that comes in many pieces is searched once, not again from its start at each piece.
    qsizetype searched = 0;
    for (;;) {
        const qsizetype nl = m_rawIn.indexOf('\n', m_rawPos + searched);
        searched = m_rawIn.size() - m_rawPos;
        // The line end itself (CR LF) does not count.
        if ((nl < 0 ? m_rawIn.size() : nl) - m_rawPos > maxLength + 1)
            return CURLE_FILESIZE_EXCEEDED;
        if (nl >= 0) {
            qsizetype end = nl;
            if (end > m_rawPos && m_rawIn.at(end - 1) == '\r')
                --end;
            line = m_rawIn.mid(m_rawPos, end - m_rawPos);
            m_rawPos = nl + 1;
            if (log && !line.isEmpty()) {
                const std::shared_ptr<bool> alive = m_alive;
                Q_EMIT lineReceived(line);
                if (!*alive)
                    return CURLE_ABORTED_BY_CALLBACK;
            }
            return CURLE_OK;
        }
        const int rc = fillRaw();
        if (rc != CURLE_OK)
            return rc;
    }
}

int CurlSession::readBytes(qsizetype count, QByteArray &into)
{
    if (m_rawAborted)
        return CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        const qsizetype here = qMin(count, m_rawIn.size() - m_rawPos);
        into.append(m_rawIn.constData() + m_rawPos, here);
        m_rawPos += here;
        count -= here;
        if (count == 0)
            return CURLE_OK;
        const int rc = fillRaw();
        if (rc != CURLE_OK)
            return rc;
    }
}
