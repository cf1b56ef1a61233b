#include "platform/net/FtpClient.h"

#include "platform/BvnError.h"
#include "platform/net/CurlSession.h"
#include "platform/net/FtpDirectStore.h"
#include "platform/net/FtpTlsServers.h"
#include "platform/net/LineBuffer.h"
#include "platform/net/NetUrl.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QUrl>

#include <curl/curl.h>

#include <poll.h>
#include <sys/socket.h>

namespace {

// The state each command the client sends puts the connection in.
int stateOfCommand(const QString &line)
{
    static const QHash<QString, int> states = {
        {QStringLiteral("USER"), FtpClient::UserSent},       {QStringLiteral("PASS"), FtpClient::PasswordSent},
        {QStringLiteral("ACCT"), FtpClient::AccountSent},    {QStringLiteral("QUIT"), FtpClient::Disconnecting},
        {QStringLiteral("MKD"), FtpClient::MakingFolder},    {QStringLiteral("CWD"), FtpClient::ChangingFolder},
        {QStringLiteral("CDUP"), FtpClient::ChangingFolder}, {QStringLiteral("DELE"), FtpClient::DeletingFile},
        {QStringLiteral("RMD"), FtpClient::DeletingFolder},  {QStringLiteral("PWD"), FtpClient::ReadingFolderName},
        {QStringLiteral("PASV"), FtpClient::Negotiating},    {QStringLiteral("EPSV"), FtpClient::Negotiating},
        {QStringLiteral("PORT"), FtpClient::Negotiating},    {QStringLiteral("EPRT"), FtpClient::Negotiating},
        {QStringLiteral("LIST"), FtpClient::Listing},        {QStringLiteral("NLST"), FtpClient::Listing},
        {QStringLiteral("RETR"), FtpClient::Getting},        {QStringLiteral("STOR"), FtpClient::Storing},
        {QStringLiteral("APPE"), FtpClient::Storing},        {QStringLiteral("RNFR"), FtpClient::RenameFrom},
        {QStringLiteral("RNTO"), FtpClient::RenameTo},       {QStringLiteral("ABOR"), FtpClient::Aborting},
        {QStringLiteral("TYPE"), FtpClient::SettingType},
    };
    return states.value(line.section(QLatin1Char(' '), 0, 0).toUpper(), -1);
}

QString source(const char *procedure)
{
    return QStringLiteral("FtpClient_") + QLatin1String(procedure);
}

// The code of a reply's last line ("534 ..."); 0 for any other line.
int finalReplyCode(const QString &line)
{
    if (line.size() < 4 || line.at(3) != QLatin1Char(' '))
        return 0;
    bool ok = false;
    const int code = line.left(3).toInt(&ok);
    return ok ? code : 0;
}

// Whether the command opens a data connection once the server has taken it.
bool isDataCommand(const QString &line)
{
    static const QStringList words = {QStringLiteral("STOR"), QStringLiteral("APPE"), QStringLiteral("LIST"),
                                      QStringLiteral("NLST"), QStringLiteral("RETR")};
    return words.contains(line.section(QLatin1Char(' '), 0, 0).toUpper());
}

// Whether OpenSSL's reason for a failed handshake is that the two sides have no TLS version in
// common: the server's alert, or the version it chose. (Its "wrong version number" is as well what
// it says of words in the clear; the version of the server's records tells the two apart.)
bool isVersionMismatch(const QString &detail)
{
    for (const char *reason : {"protocol version", "unsupported protocol", "no protocols available", "version too low"})
        if (detail.contains(QLatin1String(reason), Qt::CaseInsensitive))
            return true;
    return false;
}

}

FtpClient::FtpClient(QObject *parent) : FtpClient(NetProxy(), parent) {}

FtpClient::FtpClient(const NetProxy &proxy, QObject *parent) : NetClient(ProtocolMasker::Ftp, proxy, parent) {}

FtpClient::~FtpClient()
{
    curl_slist_free_all(m_commands);
}

bool FtpClient::isReady() const
{
    return !m_session->isBusy() && !m_pendingDone && (m_state == Connected || (m_state == NotConnected && m_loggedOn));
}

QString FtpClient::currentFolder() const
{
    return m_folder.join(QLatin1Char('/'));
}

void FtpClient::setState(int state)
{
    if (m_state == state)
        return;
    const int old = m_state;
    m_state = state;
    Q_EMIT stateChanged(state, old);
}

void FtpClient::onLineSent(const QString &line)
{
    // curl asks for a data connection anew (PASV after EPSV) when the one of the command it sent
    // last failed; the server's answer to that command is then taken for the answer to PASV. (It
    // asks so too when the server has closed the connection without answering the command: then
    // no answer comes.)
    const QString word = line.section(QLatin1Char(' '), 0, 0).toUpper();
    m_dataAskedAgain = (word == QLatin1String("PASV") || word == QLatin1String("EPSV")) && m_dataCommandUnanswered;
    m_dataCommandUnanswered = isDataCommand(line);
    m_lastSent = line;
    if (!m_opCommand.isEmpty() && word == m_opCommand)
        m_opSent = true;
    const int s = stateOfCommand(line);
    if (s >= 0)
        setState(s);
    if (s == SettingType && line.size() > 5) {
        const char type = line.at(5).toUpper().toLatin1();
        m_serverType = type;
        if (!m_directRunning)
            m_curlType = type;
    }
}

void FtpClient::onLineReceived(const QString &line)
{
    if (m_dataAskedAgain)
        m_dataConnectionFailed = true;
    m_dataAskedAgain = false;
    m_dataCommandUnanswered = false;
    if (m_state == Connecting && line.startsWith(QLatin1String("234"))) {
        m_tlsAccepted = true; // AUTH TLS or AUTH SSL taken
        FtpTlsServers::add(serverKey());
    }
    const int code = finalReplyCode(line);
    if (code == 421 && m_session->isBusy()) {
        // The server ends the connection (an idle time-out that met the operation's first
        // command, say). An operation it has not begun is made again over a new log-on, at once
        // rather than after curl's wait for an answer that cannot come.
        m_serverEnded = true;
        if (mayBeMadeAgain() && !m_directRunning)
            m_session->abort();
    } else if (m_opSent && code > 0) {
        m_opAnswered = true;
    }
    if (m_lastSent == QLatin1String("PROT P") && finalReplyCode(line) >= 400)
        m_protectedDataRefused = true;
    // A server that will not have files in the clear refuses PROT C (534); curl goes on regardless.
    // A code that only says the command is unknown is no refusal of clear data.
    if (m_lastSent == QLatin1String("PROT C")) {
        const int code = finalReplyCode(line);
        if (code >= 400 && code != 500 && code != 502)
            m_clearDataRefusal = code;
    }
    // The server's answer to PASV/EPSV, or its acceptance of PORT/EPRT.
    if (m_state == Negotiating && (line.startsWith(QLatin1String("227")) || line.startsWith(QLatin1String("229"))
                                   || line.startsWith(QLatin1String("200"))))
        setState(Negotiated);
    else if (m_state == Storing && line.startsWith(QLatin1String("150")))
        setState(SendingData);
    else if ((m_state == Listing || m_state == Getting) && line.startsWith(QLatin1String("150")))
        setState(ReadingData);
    // The server has said to send the file (150, 125): from now on, a data connection it drops
    // is a store it ended, whose reason it gives.
    if ((m_state == Storing || m_state == SendingData) && !m_directRunning && line.startsWith(QLatin1Char('1')))
        m_session->setEndOnDroppedData();
}

CURL *FtpClient::prepare(const QString &file, const QList<QByteArray> &commands, DataConnection data)
{
    // curl is always sent to the log-on folder, where its first transfer went: on the kept
    // connection it then finds each transfer in the folder of the one before and sends no CWD
    // of its own, so the server stays where the client's own commands put it. A connection
    // that curl has to open afresh starts in the log-on folder and is walked back first.
    stopWatchingIdleConnection();
    retireDirect(); // curl talks on the connection now
    m_dataConnectionFailed = false;
    m_dataCommandUnanswered = false;
    m_dataAskedAgain = false;
    QList<QByteArray> before;
    bool fresh = !connectionUsable();
    m_onKeptConnection = !fresh;
    // Under TLS 1.3 a session is resumed once: curl offers the one it holds again on the next data
    // connection, and a server that wants the session resumed refuses that one with 425, keeping an
    // empty file (Debian 12's 7.88 does so; see below). curl takes up the server's new session only
    // from a data connection it reads from, a listing; a store never reads. Where TLS 1.3 is all the
    // server takes, a protected data connection after a store goes over a new log-on.
    if (!fresh && data != NoData && m_sessionSpent && m_tlsAccepted && m_connection.anyTlsVersion
        && m_connection.useSsl != long(CURLUSESSL_CONTROL))
        fresh = true;
    if (fresh) {
        // Also a connection that curl would find alive: one whose server has said something unasked
        // before it closed ("421 Idle timeout"), which curl would take for the answer to its command.
        m_session->dropConnections();
        before = walkFromLogOn(m_folder);
        m_sessionSpent = false;
        // The server has taken AUTH on this log-on, or on one of the program's before: a refusal
        // now is not its last word on TLS.
        if (m_tlsAccepted || FtpTlsServers::contains(serverKey()))
            requireTls();
        if (m_loggedOn)
            setState(Connecting); // the log-on is made again
    }
    if (data != NoData)
        m_sessionSpent = data == DataOut;
    before += commands;
    CURL *c = m_session->prepare(m_proxy, false, m_timeout);
    const Login &l = m_connection;
    QByteArray url = NetUrl::make(QStringLiteral("ftp"), l.server, l.port);
    if (!file.isEmpty())
        url += QUrl::toPercentEncoding(file);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c, CURLOPT_USE_SSL, l.useSsl);
    m_session->setOpportunisticTls();
    // Many servers take a protected data connection only when it resumes the TLS session of the
    // control connection. Under TLS 1.3 a session resumes once, and libcurl takes up the new one
    // the server gives only on a data connection it reads from: after a store it offers the spent
    // one again (Debian 12's 7.88 does so, and no later release is known to do better), and the
    // next file of the log-on is refused with 425 and left empty. Under TLS 1.2 each data
    // connection resumes it. So the FTP client's TLS goes no higher than 1.2, for every transfer
    // of a log-on alike, since curl keeps a connection only for transfers of the same TLS
    // settings; only a server that refuses TLS 1.2 is logged on to with TLS 1.3 (and a new log-on
    // for a data connection after a store).
    curl_easy_setopt(c, CURLOPT_SSLVERSION,
                     l.anyTlsVersion ? long(CURL_SSLVERSION_DEFAULT)
                                     : long(CURL_SSLVERSION_DEFAULT) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_USERNAME, l.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, l.password.toUtf8().constData());
    if (!l.account.isEmpty())
        curl_easy_setopt(c, CURLOPT_FTP_ACCOUNT, l.account.toUtf8().constData());
    if (!l.passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    curl_slist_free_all(m_commands);
    m_commands = nullptr;
    for (const QByteArray &command : std::as_const(before))
        m_commands = curl_slist_append(m_commands, command.constData());
    if (m_commands)
        curl_easy_setopt(c, CURLOPT_QUOTE, m_commands);
    return c;
}

bool FtpClient::connectionUsable()
{
    const int socket = m_session->idleSocket();
    if (socket < 0)
        return false;
    // A server speaks unasked on an idle connection only to end it.
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

void FtpClient::watchIdleConnection()
{
    stopWatchingIdleConnection();
    // A store of the client's own watches the connection itself (see FtpDirectStore::idleEnded).
    if (m_direct || m_state != Connected)
        return;
    const int socket = m_session->idleSocket();
    if (socket < 0)
        return;
    m_idleWatch = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
    connect(m_idleWatch, &QSocketNotifier::activated, this, &FtpClient::idleConnectionEnded);
}

void FtpClient::stopWatchingIdleConnection()
{
    if (!m_idleWatch)
        return;
    m_idleWatch->setEnabled(false);
    m_idleWatch->deleteLater(); // it may be the one whose signal is being delivered
    m_idleWatch = nullptr;
}

void FtpClient::idleConnectionEnded()
{
    // The server has ended the connection while nothing ran: after its idle time-out, most say
    // so first ("421 Idle timeout"). The log-on stands; the next operation makes it again.
    const int socket = m_idleWatch ? int(m_idleWatch->socket()) : -1; // open until the drop below
    stopWatchingIdleConnection();
    if (m_state != Connected || m_session->isBusy() || m_pendingDone)
        return;
    const QPointer<FtpClient> self(this);
    if (socket >= 0 && !m_tlsAccepted) {
        // In the clear its last words can be read, for the conversation's log.
        QByteArray said;
        char buffer[4096];
        ssize_t n = 0;
        while (said.size() < 64 * 1024 && (n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            said.append(buffer, qsizetype(n));
        QList<QByteArray> lines;
        QByteArray line;
        while (LineBuffer::takeLine(said, line))
            lines << line;
        if (!said.isEmpty())
            lines << said;
        for (const QByteArray &l : std::as_const(lines)) {
            if (l.isEmpty())
                continue;
            takeLineReceived(l);
            if (!self)
                return;
        }
    }
    retireDirect();
    m_session->dropConnections();
    setState(NotConnected);
}

NetFailure FtpClient::tlsVersionFailure() const
{
    const QString detail = m_session->errorDetail();
    // A server that answers in TLS 1.1 or older speaks no newer one, whatever its alert says.
    const int version = m_session->peerTlsRecordVersion();
    if (!isVersionMismatch(detail) && !(version > 0 && version < 0x0303))
        return NetError::tlsHandshakeFailure(QStringLiteral("web server"), m_connection.server, m_connection.port, detail);
    return {NetErr::InternalError,
            QStringLiteral("The web server %1 (port %2) asks for a version of TLS older than TLS 1.2 for its encrypted "
                           "connection, and this program offers TLS 1.2 and TLS 1.3 alone, as the older versions are no "
                           "longer safe. The server's operator can turn on TLS 1.2 or TLS 1.3 for it.")
                .arg(m_connection.server)
                .arg(m_connection.port),
            true};
}

NetFailure FtpClient::tlsRefusedFailure() const
{
    const QString reply = lastReply().trimmed();
    return {NetErr::InternalError,
            QStringLiteral("The web server %1 (port %2) has offered this program a protected (TLS) connection before, "
                           "and this time refused it%3: the protected log-on could not be made. The user name and "
                           "password were not sent, as they never go in the clear to a server that has offered TLS. "
                           "Something between this computer and the server may be interfering with the connection; try "
                           "again later, or ask the server's operator.")
                .arg(m_connection.server)
                .arg(m_connection.port)
                .arg(reply.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(reply)),
            true};
}

QString FtpClient::serverKey() const
{
    return FtpTlsServers::key(m_connection.server, m_connection.port);
}

void FtpClient::requireTls()
{
    if (m_connection.useSsl != long(CURLUSESSL_TRY))
        return;
    // Files go protected where curl can protect them and the server has not refused it.
    m_connection.useSsl = m_connection.passive && !m_protectedDataRefused ? long(CURLUSESSL_ALL) : long(CURLUSESSL_CONTROL);
}

NetFailure FtpClient::clearDataRefusedFailure(long code) const
{
    return {int(NetErr::ReplyBase + code),
            QStringLiteral("The web server %1 (port %2) requires protected data connections: it will not take files "
                           "in the clear (\"%3\"). In active mode the server opens the data connections, and this "
                           "program cannot protect those. No file was sent. Use passive mode for this site: in its Web "
                           "Site Settings, click Settings..., finish the wizard and click OK; its files then go protected.")
                .arg(m_connection.server)
                .arg(m_connection.port)
                .arg(replyWithCode(code))};
}

NetFailure FtpClient::dataHandshakeFailure(int operation) const
{
    // The server has said to go ahead, and nothing went: the data connection was never made.
    const QString why = QStringLiteral("the protected (TLS) data connection for it could not be made, as its TLS "
                                       "handshake failed.");
    const QString after = QStringLiteral(" Try again; if this goes on, ask the server's operator.");
    if (operation == OpStore)
        return {NetErr::InternalError,
                QStringLiteral("The file \"%1\" was not sent to the web server %2 (port %3): %4 Nothing of it was sent; "
                               "the server may keep an empty file under its name.%5")
                    .arg(m_storeName, m_connection.server)
                    .arg(m_connection.port)
                    .arg(why, after),
                true};
    return {NetErr::InternalError,
            QStringLiteral("The folder's list could not be read from the web server %1 (port %2): %3%4")
                .arg(m_connection.server)
                .arg(m_connection.port)
                .arg(why, after),
            true};
}

bool FtpClient::filesRefusedInTheClear(int operation) const
{
    // A server that took PROT C and then refuses the file in the clear (vsftpd 522, pure-ftpd
    // 521): curl cannot protect the data connections that the server opens.
    const long code = m_session->responseCode();
    return operation == OpStore && m_tlsAccepted && m_connection.useSsl == long(CURLUSESSL_CONTROL)
           && (code == 521 || code == 522);
}

NetFailure FtpClient::transferFailure(int operation, int curlCode) const
{
    if (curlCode == CURLE_OK)
        return {};
    if (curlCode == CURLE_ABORTED_BY_CALLBACK && m_serverEnded)
        return {int(NetErr::ReplyBase + 421), replyWithCode(421)};
    if (filesRefusedInTheClear(operation))
        return clearDataRefusedFailure(m_session->responseCode());
    // A protected data connection that failed after its command: curl tells of its second try
    // ("Bad PASV/EPSV response: 150"), or of the handshake.
    const bool dataProtected = m_tlsAccepted && m_connection.useSsl != long(CURLUSESSL_CONTROL) && !m_protectedDataRefused;
    if (dataProtected && (m_dataConnectionFailed || (curlCode == CURLE_SSL_CONNECT_ERROR && isDataCommand(m_lastSent))))
        return dataHandshakeFailure(operation);
    return failureOf(curlCode);
}

QList<QByteArray> FtpClient::walkFromLogOn(const QStringList &folder)
{
    QList<QByteArray> commands;
    for (qsizetype i = 0; i < folder.size(); ++i) {
        if (i == 0 && folder.at(i).isEmpty())
            commands << "CWD /";
        else if (folder.at(i) == QLatin1String(".."))
            commands << "CDUP";
        else
            commands << "CWD " + folder.at(i).toUtf8();
    }
    return commands;
}

NetFailure FtpClient::failureOf(int curlCode) const
{
    return failureOf(curlCode, m_session->responseCode(), m_session->osErrno(), m_session->errorDetail());
}

NetFailure FtpClient::failureOf(int curlCode, long code, long osErrno, const QString &detail) const
{
    if (curlCode == CURLE_USE_SSL_FAILED)
        return tlsRefusedFailure();
    if (curlCode == CURLE_SSL_CONNECT_ERROR && m_tlsAccepted)
        return tlsVersionFailure();
    if (code >= 400 && code < 600 && curlCode != CURLE_OPERATION_TIMEDOUT)
        return {int(NetErr::ReplyBase + code), replyWithCode(code)};
    // curl takes every 421 for a time-out, whenever it comes; the server's own words say what
    // it was ("421 Too many connections" at a log-on).
    if (code == 421 && curlCode == CURLE_OPERATION_TIMEDOUT && lastReply().startsWith(QLatin1String("421")))
        return {int(NetErr::ReplyBase + 421), replyWithCode(421)};
    if (curlCode == CURLE_LOGIN_DENIED)
        return {int(NetErr::ReplyBase + 530), replyWithCode(530)};
    return NetError::fromCurl(curlCode, osErrno, detail);
}

void FtpClient::begin(int state, const QString &src)
{
    ensureIdle(src);
    if (m_pendingDone)
        throw BvnError(NetErr::Busy, NetError::text(NetErr::Busy), src);
    stopWatchingIdleConnection();
    clearError();
    setState(state);
}

void FtpClient::finish(int operation, int curlCode, const std::function<void()> &onSuccess)
{
    m_upload.reset();
    if (m_abandoned) {
        // Ended by a disconnect: that disconnect's Done is the one the caller gets.
        m_abandoned = false;
        m_partialLine.clear();
        return;
    }
    if (!m_partialLine.isEmpty()) {
        const QString last = QString::fromUtf8(m_partialLine);
        m_partialLine.clear();
        Q_EMIT dirItem(last);
    }
    // After a transfer that failed the server may stand elsewhere than the client believes (a
    // walk back on a new connection refused midway).
    m_walked = curlCode == CURLE_OK;
    const NetFailure failure = transferFailure(operation, curlCode);
    if (failure.failed() && madeAgain(failure))
        return;
    // After a data connection that failed, curl has taken the server's answer to the command for
    // the answer to the next one: what the server says next on that connection answers nothing.
    if (failure.failed() && m_dataConnectionFailed)
        m_session->dropConnections();
    // No file can go to a server that refuses them in the clear, in this mode: the log-on ends,
    // as one does that meets the refusal of PROT C.
    if (failure.failed() && filesRefusedInTheClear(operation)) {
        m_loggedOn = false;
        m_session->dropConnections();
    }
    complete(operation, failure, onSuccess);
}

void FtpClient::complete(int operation, const NetFailure &failure, const std::function<void()> &onSuccess)
{
    const bool alive = m_session->connectionAlive();
    if (!failure.failed()) {
        if (onSuccess)
            onSuccess();
        if (operation == OpConnect)
            m_loggedOn = true;
        else if (operation == OpDisconnect)
            m_loggedOn = false;
        setState(operation == OpDisconnect || !alive ? NotConnected : Connected);
        watchIdleConnection();
        Q_EMIT done(operation, 0, QString());
        return;
    }
    setError(failure);
    // A failed log-on leaves none standing; a failed operation leaves the log-on, which the next
    // one makes again when the connection went with the failure.
    if (operation == OpDisconnect || operation == OpConnect) {
        m_loggedOn = false;
        m_session->dropConnections();
    } else if (!alive) {
        m_session->dropConnections();
    }
    setState(operation != OpDisconnect && operation != OpConnect && alive ? Connected : NotConnected);
    watchIdleConnection();
    Q_EMIT done(operation, failure.number, failure.text);
}

void FtpClient::beginOperation(const QByteArray &command, std::function<void()> again)
{
    m_opCommand = QString::fromUtf8(command.left(command.indexOf(' '))).toUpper();
    m_again = std::move(again);
    m_madeAgain = false;
    m_opSent = m_opAnswered = m_serverEnded = false;
}

bool FtpClient::mayBeMadeAgain() const
{
    // Only an operation that began on the connection of one before, where a server's idle
    // time-out can meet it, and that the server has not begun: it never answered the operation's
    // own command (it did not take the file, list or change anything). A new folder whose command
    // went without an answer may have been made: that one is told, not made twice.
    return m_again && !m_madeAgain && m_onKeptConnection && !m_opAnswered
           && !(m_opSent && !m_serverEnded && m_opCommand == QLatin1String("MKD"));
}

bool FtpClient::madeAgain(const NetFailure &failure)
{
    // The server ended the connection just as the operation began: it said so (421), or the
    // connection closed under the operation's first commands. Said at once when nothing runs
    // (see idleConnectionEnded); here the end met the operation on its way.
    const bool ended = m_serverEnded || failure.number == NetErr::Disconnected || failure.number == NetErr::ConnectionReset
                       || failure.number == NetErr::NotConnected;
    if (!ended || !mayBeMadeAgain() || !m_loggedOn)
        return false;
    m_madeAgain = true;
    m_opSent = m_opAnswered = m_serverEnded = false;
    retireDirect();
    m_session->dropConnections();
    // Over a new log-on, walked back to the current folder (see prepare()), with the same TLS.
    const std::function<void()> again = m_again;
    again();
    return true;
}

void FtpClient::doneLater(int operation)
{
    // Done always comes from the event loop, never from inside the call that started it.
    m_pendingDone = true;
    const int generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, operation, generation] {
            if (generation != m_generation)
                return; // a disconnect came in between
            m_pendingDone = false;
            setState(connectionUsable() ? Connected : NotConnected);
            watchIdleConnection();
            Q_EMIT done(operation, 0, QString());
        },
        Qt::QueuedConnection);
}

void FtpClient::connectToServer()
{
    const QString src = source("Connect");
    ensureIdle(src);
    if (!NetUrl::isOneLine(m_userName) || !NetUrl::isOneLine(m_password) || !NetUrl::isOneLine(m_account))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, src);
    stopWatchingIdleConnection();
    retireDirect();
    m_session->dropConnections();
    m_loggedOn = false;
    m_again = {};
    // The host text may carry the port ("host:port"), where the settings have no box for one.
    QString host = m_server.trimmed();
    int port = m_port > 0 ? m_port : 21;
    if (const qsizetype colon = host.indexOf(QLatin1Char(':')); colon > 0 && colon == host.lastIndexOf(QLatin1Char(':'))) {
        bool ok = false;
        const int given = host.mid(colon + 1).toInt(&ok);
        if (ok && given > 0 && given < 65536) {
            host = host.left(colon);
            port = given;
        }
    }
    begin(Connecting, src);
    m_folder.clear();
    // Named as tried also when it cannot be a host: the caller's message names it.
    m_connection = {host, port, m_userName, m_password, m_account, m_passive, long(CURLUSESSL_TRY)};
    if (!NetUrl::isHostName(host)) {
        // A text that cannot name a host is not found, as a name no server knows; the caller
        // hears of it the same way, through Done.
        m_pendingDone = true;
        const int generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation != m_generation)
                    return;
                m_pendingDone = false;
                const NetFailure failure{NetErr::HostNotFound, NetError::text(NetErr::HostNotFound)};
                setError(failure);
                setState(NotConnected);
                Q_EMIT done(OpConnect, failure.number, failure.text);
            },
            Qt::QueuedConnection);
        return;
    }
    m_tlsAccepted = false;
    m_protectedDataRefused = false;
    // Known to take TLS, from a log-on of this client's or of any other in the program.
    if (FtpTlsServers::contains(serverKey()))
        requireTls();
    m_serverType = m_curlType = 0;
    m_epsvRefused = false;
    m_sessionSpent = false;
    startConnect();
}

void FtpClient::startConnect()
{
    m_clearDataRefusal = 0;
    CURL *c = prepare();
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    m_session->start([this](int rc) {
        if (rc == CURLE_SSL_CONNECT_ERROR && m_tlsAccepted && !m_connection.anyTlsVersion) {
            // The handshake failed while the client offered TLS 1.2 at most: a server that takes
            // TLS 1.3 alone refuses that. The log-on is made again with TLS 1.3 offered as well,
            // and with TLS required: a handshake is what someone on the way can break, to have the
            // next log-on refuse AUTH and go on in the clear.
            m_connection.anyTlsVersion = true;
            requireTls();
            m_tlsAccepted = false;
            m_session->dropConnections();
            startConnect();
            return;
        }
        if (rc == CURLE_USE_SSL_FAILED && m_tlsAccepted && m_protectedDataRefused
            && m_connection.useSsl == CURLUSESSL_ALL) {
            // The server took AUTH again and will not protect files: they go in the clear, as on a
            // first log-on to it, while the log-on itself stays protected.
            m_connection.useSsl = CURLUSESSL_CONTROL;
            m_tlsAccepted = false;
            m_session->dropConnections();
            startConnect();
            return;
        }
        if (rc == CURLE_OK && m_tlsAccepted && !m_connection.passive && m_connection.useSsl == CURLUSESSL_TRY) {
            // TLS is used when the server offers it. In active mode only the commands can be
            // protected: curl cannot protect a data connection that the server opens (it would
            // send the file in the clear after asking for protection, and the server refuses
            // it). So the log-on is made again asking for clear data; it stays private.
            m_connection.useSsl = CURLUSESSL_CONTROL;
            m_session->dropConnections();
            startConnect();
            return;
        }
        if (rc == CURLE_OK && m_clearDataRefusal != 0 && !m_connection.passive) {
            // The server will not take files in the clear, and curl cannot protect the data
            // connections the server opens (it sends in the clear after asking for protection,
            // and the server keeps an empty file in place of the page): no store may start.
            m_walked = false;
            complete(OpConnect, clearDataRefusedFailure(m_clearDataRefusal), {});
            return;
        }
        if (rc == CURLE_SSL_CONNECT_ERROR && m_tlsAccepted) {
            m_walked = false;
            complete(OpConnect, tlsVersionFailure(), {});
            return;
        }
        finish(OpConnect, rc, {});
    });
}

QStringList FtpClient::resolve(const QString &path) const
{
    QStringList folder = m_folder;
    QString p = path;
    if (p.startsWith(QLatin1Char('/'))) {
        folder = QStringList{QString()};
        p = p.mid(1);
    }
    for (const QString &name : p.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..") && !folder.isEmpty() && !folder.last().isEmpty()
            && folder.last() != QLatin1String(".."))
            folder.removeLast();
        else
            folder << name;
    }
    return folder;
}

void FtpClient::changeTo(int operation, const QStringList &folder, const QByteArray &command)
{
    const QString src = source(operation == OpParentFolder ? "ChangeToParent" : "ChangeFolder");
    if (m_state == NotConnected && !m_loggedOn)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, src);
    begin(ChangingFolder, src);
    if (folder == m_folder) {
        doneLater(operation);
        return;
    }
    // The server's answer says whether the folder exists.
    runCommand(operation, command, [this, folder] { m_folder = folder; });
}

void FtpClient::runCommand(int operation, const QByteArray &command, const std::function<void()> &onSuccess)
{
    beginOperation(command, [this, operation, command, onSuccess] { sendCommand(operation, command, onSuccess); });
    sendCommand(operation, command, onSuccess);
}

void FtpClient::sendCommand(int operation, const QByteArray &command, const std::function<void()> &onSuccess)
{
    // One command of the client's own, sent in the current folder (after a walk back to it on a
    // new connection) before a transfer of nothing: there curl measures the wait for its answer
    // from the command itself, also on a connection left idle longer than the time-out. Marked
    // to let curl go on after a refusal, which would otherwise cost the connection: the server's
    // answer is the last one of the transfer.
    CURL *c = prepare(QString(), {'*' + command});
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    m_session->start([this, operation, onSuccess](int rc) {
        if (rc == CURLE_OK && m_session->responseCode() >= 400)
            rc = CURLE_QUOTE_ERROR;
        finish(operation, rc, onSuccess);
    });
}

void FtpClient::changeFolder(const QString &path)
{
    if (!NetUrl::isOneLine(path))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source("ChangeFolder"));
    changeTo(OpChangeFolder, resolve(path), "CWD " + path.toUtf8());
}

void FtpClient::changeToParent()
{
    changeTo(OpParentFolder, resolve(QStringLiteral("..")), "CDUP");
}

void FtpClient::list()
{
    const QString src = source("List");
    if (m_state == NotConnected && !m_loggedOn)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, src);
    begin(Listing, src);
    beginOperation("LIST", [this] { listNow(); });
    listNow();
}

void FtpClient::listNow()
{
    m_partialLine.clear();
    // curl sends TYPE A only when it believes the server in binary mode, which a store of the
    // client's own may have set behind its back.
    QList<QByteArray> commands;
    if (m_curlType == 'A' && m_serverType == 'I')
        commands << "TYPE A";
    prepare(QString(), commands, DataIn);
    m_session->setWriteSink([this](const char *data, size_t size) {
        m_partialLine.append(data, qsizetype(size));
        QByteArray line;
        while (LineBuffer::takeLine(m_partialLine, line)) {
            const QString text = QString::fromUtf8(line);
            m_session->defer([this, text] { Q_EMIT dirItem(text); });
        }
        return true;
    });
    m_session->start([this](int rc) { finish(OpList, rc, {}); });
}

void FtpClient::makeFolder(const QString &name)
{
    const QString src = source("MakeFolder");
    if (name.isEmpty() || !NetUrl::isOneLine(name))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, src);
    if (m_state == NotConnected && !m_loggedOn)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, src);
    begin(MakingFolder, src);
    // Not after the transfer (curl's post-transfer commands): curl measures the wait for those
    // from the last command before, and after an idle spell longer than the time-out fails at
    // once without sending the command.
    runCommand(OpMakeFolder, "MKD " + name.toUtf8(), {});
}

void FtpClient::store(const QString &localPath, const QString &remoteName)
{
    const QString src = source("Store");
    if (remoteName.isEmpty() || !NetUrl::isOneLine(remoteName) || remoteName.contains(QLatin1Char('/')))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, src);
    if (m_state == NotConnected && !m_loggedOn)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, src);
    ensureIdle(src);
    auto file = std::make_unique<QFile>(localPath);
    if (!file->open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: ") + localPath, src);
    begin(Storing, src);
    beginOperation("STOR", [this, localPath, remoteName] {
        auto again = std::make_unique<QFile>(localPath);
        if (!again->open(QIODevice::ReadOnly)) {
            complete(OpStore, {BvnErr::FileNotFound, QStringLiteral("File not found: ") + localPath}, {});
            return;
        }
        storeNow(std::move(again), remoteName);
    });
    storeNow(std::move(file), remoteName);
}

void FtpClient::storeNow(std::unique_ptr<QFile> file, const QString &remoteName)
{
    m_upload = std::move(file);
    m_storeName = remoteName;
    if (const int socket = directSocket(); socket >= 0) {
        m_onKeptConnection = true;
        storeDirectly(socket, remoteName);
        return;
    }
    CURL *c = prepare(remoteName, {}, DataOut);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_upload->size()));
    QFile *upload = m_upload.get();
    m_session->setReadSource([upload](char *buffer, size_t size) -> size_t {
        const qint64 n = upload->read(buffer, qint64(size));
        return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
    });
    const QMetaObject::Connection link = connect(m_session, &CurlSession::transferProgress, this,
                                                 [this](qint64, qint64, qint64 uploaded, qint64) { Q_EMIT progress(uploaded); });
    const qint64 size = m_upload->size();
    m_session->start([this, link, size](int rc) {
        disconnect(link);
        // curl may end the transfer without a last report; the whole file has gone.
        finish(OpStore, rc, [this, size] { Q_EMIT progress(size); });
    });
}

int FtpClient::directSocket()
{
    // Not inside TLS, which curl holds, nor through a proxy, nor with the data connection
    // coming from the server; and only with the server in the folder the client believes.
    if (!m_connection.passive || m_proxy.isSet() || m_tlsAccepted || !m_walked || !connectionUsable())
        return -1;
    return m_session->idleSocket();
}

void FtpClient::storeDirectly(int socket, const QString &remoteName)
{
    if (m_direct && m_direct->controlSocket() != socket)
        retireDirect();
    if (!m_direct) {
        m_direct = new FtpDirectStore(socket, this);
        connect(m_direct, &FtpDirectStore::lineSent, this, &FtpClient::takeLineSent);
        connect(m_direct, &FtpDirectStore::lineReceived, this, &FtpClient::takeLineReceived);
        connect(m_direct, &FtpDirectStore::progress, this, &FtpClient::progress);
        connect(m_direct, &FtpDirectStore::finished, this, &FtpClient::directStoreFinished);
        connect(m_direct, &FtpDirectStore::idleEnded, this, &FtpClient::idleConnectionEnded);
    }
    m_direct->setTimeout(m_timeout);
    m_session->setHeld(true);
    m_directRunning = true;
    m_uploadSize = m_upload->size();
    m_direct->store(int(m_upload->handle()), m_uploadSize, remoteName.toUtf8(), m_serverType != 'I', !m_epsvRefused);
}

void FtpClient::retireDirect()
{
    if (m_direct) {
        m_direct->retire();
        m_direct = nullptr;
    }
}

void FtpClient::directStoreFinished(int curlCode, long replyCode, long osErrno)
{
    m_directRunning = false;
    m_session->setHeld(false);
    if (m_direct->epsvRefused())
        m_epsvRefused = true;
    const qint64 size = m_uploadSize;
    m_upload.reset();
    NetFailure failure;
    if (curlCode != CURLE_OK) {
        failure = failureOf(curlCode, replyCode, osErrno, QString());
        // Without the server's refusal to end it, the conversation stopped at no known point
        // (a time-out, a broken connection), or the server has ended it (421): the connection
        // goes, as curl lets it go.
        if (replyCode < 400 || replyCode >= 600 || replyCode == 421 || curlCode == CURLE_OPERATION_TIMEDOUT) {
            retireDirect();
            m_session->dropConnections();
        }
        if (madeAgain(failure))
            return;
    }
    complete(OpStore, failure, [this, size] { Q_EMIT progress(size); });
}

void FtpClient::disconnectFromServer()
{
    const QString src = source("Disconnect");
    stopWatchingIdleConnection();
    retireDirect();
    m_loggedOn = false;
    m_again = {};
    if (m_directRunning) {
        // A store of the client's own ends here, and the connection with it, without a QUIT.
        m_directRunning = false;
        m_session->setHeld(false);
        m_upload.reset();
        m_session->dropConnections();
    }
    if (m_session->isBusy() || m_pendingDone) {
        // A disconnect ends whatever runs; the connection goes without a QUIT.
        m_abandoned = m_session->isBusy();
        ++m_generation;
        m_pendingDone = false;
        m_session->dropConnections();
    }
    // Nobody to say goodbye to: also a server that has ended the connection with words still unread.
    if (m_state == NotConnected || !connectionUsable()) {
        m_session->dropConnections();
        setState(Disconnecting);
        m_pendingDone = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pendingDone = false;
                setState(NotConnected);
                Q_EMIT done(OpDisconnect, 0, QString());
            },
            Qt::QueuedConnection);
        return;
    }
    begin(Disconnecting, src);
    // Closing the connection after this walk says QUIT. curl waits for the goodbye holding the
    // thread, so that wait is kept short: a server that never answers it cannot freeze the window.
    // A NOOP first: curl measures its wait for a reply from the last command it sent, and on a
    // connection left idle longer than the time-out a goodbye without one would fail at once.
    CURL *c = prepare(QString(), {"NOOP"});
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 1L);
    m_session->start([this](int rc) {
        m_session->dropConnections();
        finish(OpDisconnect, rc, {});
    });
}
