#include "platform/net/ImapClient.h"

#include "platform/BvnError.h"
#include "platform/net/CurlSession.h"
#include "platform/net/NetUrl.h"

#include <QRegularExpression>

#include <curl/curl.h>

namespace {

// A mailbox name as an IMAP quoted string.
QByteArray quoted(const QString &name)
{
    QByteArray q = name.toUtf8();
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

// The numbers the IMAP client reports in place of the shared ones. Those marked for the
// connection only apply while connecting: a time-out in the middle of a fetch is a time-out,
// while one before any greeting means no IMAP server answered.
struct ImapNumber {
    int shared;
    int imap;
    bool connectingOnly;
};
constexpr ImapNumber kImapNumbers[] = {
    {NetErr::HostNotFound, NetErr::ImapHostNotFound, false},
    {NetErr::InvalidPassword, NetErr::ImapLoginRefused, false},
    {NetErr::ConnectionRefused, NetErr::ImapCannotConnect, true},
    {NetErr::TimedOut, NetErr::ImapCannotConnect, true},
    {NetErr::NetworkUnreachable, NetErr::ImapCannotConnect, true},
    {NetErr::HostUnreachable, NetErr::ImapCannotConnect, true},
};

NetFailure imapNumbered(NetFailure failure, bool connecting)
{
    for (const ImapNumber &n : kImapNumbers) {
        if (n.shared == failure.number && (connecting || !n.connectingOnly)) {
            failure.number = n.imap;
            break;
        }
    }
    return failure;
}

// The text of a server's refusal: what follows the tag and NO or BAD, so a description
// such as "[AUTHENTICATIONFAILED] Authentication failed." keeps the server's own words.
const QRegularExpression &refusalLine()
{
    static const QRegularExpression refusal(QStringLiteral("^\\S+ (?:NO|BAD)\\b ?(.*)$"));
    return refusal;
}

// Sets the running operation for the length of one call.
class ActionScope
{
public:
    ActionScope(int &action, int value) : m_action(action) { m_action = value; }
    ~ActionScope() { m_action = ImapClient::Idle; }

private:
    int &m_action;
};

}

ImapClient::ImapClient(QObject *parent) : ImapClient(NetProxy(), parent) {}

ImapClient::ImapClient(const NetProxy &proxy, QObject *parent) : NetClient(ProtocolMasker::Imap, proxy, parent) {}

ImapClient::~ImapClient() = default;

CURL *ImapClient::prepare(const QString &mailbox, const QByteArray &params)
{
    CURL *c = m_session->prepare(m_proxy, false, m_timeout);
    QByteArray url = NetUrl::make(QStringLiteral("imap"), m_server, m_port > 0 ? m_port : 143,
                                  mailbox.isEmpty() ? QStringList() : QStringList{mailbox});
    url += params;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_USERNAME, m_user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    return c;
}

NetFailure ImapClient::failureOf(int curlCode, bool loggingIn) const
{
    // The server's last refusal, in its own words; empty when it refused nothing.
    const auto refusal = [this] {
        const QStringList lines = replies();
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            const QRegularExpressionMatch m = refusalLine().match(*it);
            if (m.hasMatch())
                return m.captured(1).trimmed().isEmpty() ? *it : m.captured(1).trimmed();
        }
        return QString();
    };
    if (curlCode == CURLE_LOGIN_DENIED && loggingIn) {
        const QString why = refusal();
        return imapNumbered({NetErr::InvalidPassword, why.isEmpty() ? NetError::text(NetErr::InvalidPassword) : why},
                            true);
    }
    // A greeting that is no IMAP greeting: something else (a POP3 server, say) listens there.
    if (curlCode == CURLE_WEIRD_SERVER_REPLY && loggingIn && replies().size() <= 1)
        return {NetErr::ImapCannotConnect, lastReply().isEmpty() ? NetError::text(NetErr::InternalError) : lastReply()};
    // curl reports a refused SELECT as a refused login; either way the server said NO.
    if (curlCode == CURLE_LOGIN_DENIED || curlCode == CURLE_QUOTE_ERROR || curlCode == CURLE_REMOTE_FILE_NOT_FOUND
        || curlCode == CURLE_WEIRD_SERVER_REPLY) {
        const QString why = refusal();
        if (!why.isEmpty())
            return {NetErr::InternalError, why};
        return {NetErr::InternalError, lastReply().isEmpty() ? NetError::text(NetErr::InternalError) : lastReply()};
    }
    return imapNumbered(NetError::fromCurl(curlCode, m_session->osErrno(), m_session->errorDetail()), loggingIn);
}

QByteArray ImapClient::runForBody(const QString &source, bool loggingIn)
{
    QByteArray body;
    m_session->setWriteSink([&body](const char *data, size_t size) {
        body.append(data, qsizetype(size));
        return true;
    });
    const int rc = runBlocking(source);
    m_connected = m_session->connectionAlive();
    if (rc != CURLE_OK)
        raise(failureOf(rc, loggingIn), source);
    return body;
}

bool ImapClient::isConnected()
{
    if (m_connected && !m_session->connectionAlive())
        m_connected = false;
    return m_connected;
}

void ImapClient::ensureConnected(const QString &source)
{
    ensureIdle(source);
    clearError();
    if (!isConnected())
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, source);
}

void ImapClient::connectToServer()
{
    const QString source = QStringLiteral("ImapClient_Connect");
    ensureIdle(source);
    clearError();
    if (!NetUrl::isHostName(m_server))
        raise(imapNumbered({NetErr::HostNotFound, NetError::text(NetErr::HostNotFound)}, true), source);
    if (isConnected())
        m_session->dropConnections();
    m_messageCount = 0;
    m_fetchedSet.clear();
    m_message = MailMessage();
    ActionScope scope(m_action, Connecting);
    CURL *c = prepare(QString());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    runForBody(source, true);
}

void ImapClient::disconnectFromServer()
{
    if (m_session->isBusy() || !isConnected()) {
        m_session->dropConnections();
        m_connected = false;
        return;
    }
    clearError();
    ActionScope scope(m_action, Disconnecting);
    // Closing the connection after this NOOP sends LOGOUT.
    CURL *c = prepare(QString());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    const auto alive = m_session->aliveToken();
    const int rc = m_session->run();
    if (!*alive)
        return;
    if (rc != CURLE_OK)
        setError(failureOf(rc, false));
    m_session->dropConnections();
    m_connected = false;
}

void ImapClient::setAction(int action)
{
    if (action == Idle && m_session->isBusy())
        m_session->abort();
}

QStringList ImapClient::listMailboxes()
{
    const QString source = QStringLiteral("ImapClient_ListMailboxes");
    ensureConnected(source);
    ActionScope scope(m_action, Listing);
    CURL *c = prepare(QString());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "LIST \"\" \"*\"");
    const QByteArray body = runForBody(source);

    static const QRegularExpression listLine(
        QStringLiteral(R"(^\* LIST \(([^)]*)\) (NIL|"(?:[^"\\]|\\.)*") (.+)$)"), QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    QList<QStringList> found;
    for (const QByteArray &raw : body.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const QRegularExpressionMatch m = listLine.match(line);
        if (!m.hasMatch())
            continue;
        QString separator = m.captured(2);
        if (separator.compare(QLatin1String("NIL"), Qt::CaseInsensitive) == 0)
            separator.clear();
        else
            separator = separator.mid(1, separator.size() - 2).remove(QLatin1Char('\\'));
        names << m.captured(3);
        found << QStringList{m.captured(3), separator, m.captured(1)};
    }
    for (const QStringList &f : std::as_const(found))
        Q_EMIT mailboxList(f[0], f[1], f[2]);
    return names;
}

void ImapClient::selectMailbox()
{
    const QString source = QStringLiteral("ImapClient_SelectMailbox");
    ensureConnected(source);
    if (m_mailbox.isEmpty() || !NetUrl::isOneLine(m_mailbox))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    ActionScope scope(m_action, Selecting);
    m_messageCount = 0;
    m_fetchedSet.clear();
    // EXAMINE opens the mailbox read-only: fetching a message then leaves its flags alone.
    CURL *c = prepare(m_mailbox);
    const QByteArray command = "EXAMINE " + quoted(m_mailbox);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command.constData());
    const QByteArray body = runForBody(source);
    static const QRegularExpression exists(QStringLiteral(R"(^\* (\d+) EXISTS)"), QRegularExpression::CaseInsensitiveOption);
    for (const QByteArray &raw : body.split('\n')) {
        const QRegularExpressionMatch m = exists.match(QString::fromUtf8(raw).trimmed());
        if (m.hasMatch())
            m_messageCount = m.captured(1).toInt();
    }
}

void ImapClient::ensureFetched(const QString &source)
{
    ensureConnected(source);
    bool ok = false;
    const int number = m_messageSet.trimmed().toInt(&ok);
    if (!ok || number < 1 || m_mailbox.isEmpty())
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    if (m_fetchedSet == m_messageSet && !m_message.isEmpty())
        return;
    ActionScope scope(m_action, Fetching);
    prepare(m_mailbox, ";MAILINDEX=" + QByteArray::number(number));
    const QByteArray raw = runForBody(source);
    m_message = MailMessage::parse(raw);
    m_fetchedSet = m_messageSet;
}

void ImapClient::fetchMessageInfo()
{
    ensureFetched(QStringLiteral("ImapClient_FetchMessageInfo"));
}

void ImapClient::fetchMessageHeaders()
{
    ensureFetched(QStringLiteral("ImapClient_FetchMessageHeaders"));
}

void ImapClient::fetchMessagePart()
{
    ensureFetched(QStringLiteral("ImapClient_FetchMessagePart"));
    m_messageText = m_message.partText(m_partId.trimmed());
}

void ImapClient::fetchMessageText()
{
    ensureFetched(QStringLiteral("ImapClient_FetchMessageText"));
    m_messageText = m_message.bodyText();
}
