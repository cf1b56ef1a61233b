#include "platform/net/PopClient.h"

#include "platform/BvnError.h"
#include "platform/OnPool.h"
#include "platform/net/CurlSession.h"
#include "platform/net/NetUrl.h"

#include <curl/curl.h>


PopClient::PopClient(QObject *parent) : PopClient(NetProxy(), parent) {}

PopClient::PopClient(const NetProxy &proxy, QObject *parent) : MailSessionClient(ProtocolMasker::Pop3, proxy, 110, parent) {}

PopClient::~PopClient() = default;

QString PopClient::stateText() const
{
    switch (m_state) {
    case Connecting: return QStringLiteral("Connecting...");
    case Connected: return QStringLiteral("Connected.");
    case Disconnecting: return QStringLiteral("Disconnecting...");
    default: return QStringLiteral("Not connected.");
    }
}

CURL *PopClient::prepare(const QString &path)
{
    CURL *c = m_session->prepare(m_proxy, false, m_timeout);
    const QStringList segments = path.isEmpty() ? QStringList() : QStringList{path};
    curl_easy_setopt(c, CURLOPT_URL, NetUrl::make(QStringLiteral("pop3"), m_server, m_port > 0 ? m_port : 110, segments).constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    m_session->setOpportunisticTls();
    curl_easy_setopt(c, CURLOPT_USERNAME, m_userName.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    return c;
}

NetFailure PopClient::failureOf(int curlCode) const
{
    if (curlCode == CURLE_LOGIN_DENIED)
        return {NetErr::InvalidPassword, NetError::text(NetErr::InvalidPassword)};
    if (curlCode == CURLE_WEIRD_SERVER_REPLY) {
        const QString reply = replyWithCode(QStringLiteral("-ERR"));
        return {NetErr::Pop3ProtocolError, reply.isEmpty() ? NetError::text(NetErr::Pop3ProtocolError) : reply};
    }
    return NetError::fromCurl(curlCode, m_session->osErrno(), m_session->errorDetail());
}

namespace {

int percentOf(qint64 received, qint64 total)
{
    return total > 0 ? int(std::min<qint64>(100, received * 100 / total)) : 0;
}

}

void PopClient::onLineSent(const QString &line)
{
    // The capabilities are those of the last CAPA (after STLS the server lists them again).
    m_readingCapabilities = line.compare(QLatin1String("CAPA"), Qt::CaseInsensitive) == 0;
    if (m_readingCapabilities)
        m_pipelining = false;
}

void PopClient::onLineReceived(const QString &line)
{
    if (m_readingCapabilities && line.trimmed().compare(QLatin1String("PIPELINING"), Qt::CaseInsensitive) == 0)
        m_pipelining = true;
}

bool PopClient::connectToServer()
{
    const QString source = QStringLiteral("PopClient_Connect");
    ensureIdle(source);
    clearError();
    m_sizes.clear();
    m_numbers.clear();
    m_deleted.clear();
    forgetConnection();
    m_pipelining = false;
    m_readingCapabilities = false;
    if (!NetUrl::isHostName(m_server))
        raise({NetErr::HostNotFound, NetError::text(NetErr::HostNotFound)}, source);
    if (state() == Connected)
        m_session->dropConnections();
    setState(Connecting);
    // curl connects and logs in, then leaves the connection to this client.
    prepare(QString());
    m_session->setConnectOnly();
    const int rc = runBlocking(source);
    m_readingCapabilities = false;
    if (rc == CURLE_LOGIN_DENIED) {
        setError(failureOf(rc));
        m_session->dropConnections();
        setState(Disconnected);
        return false;
    }
    if (rc != CURLE_OK) {
        m_session->dropConnections();
        setState(Disconnected);
        raise(failureOf(rc), source);
    }
    // While the client speaks over the connection, the session reads as busy: a handler of a
    // signal raised meanwhile gets the busy error from another call.
    CurlSession::Hold hold(m_session);
    QString refusal;
    int step = command("NOOP", &refusal);
    if (step == CURLE_OK && m_listOnLogin)
        step = readList();
    if (step != CURLE_OK)
        fail(step, m_lastReply, source);
    setState(m_session->connectionAlive() ? Connected : Disconnected);
    return m_state == Connected;
}

int PopClient::command(const QByteArray &line, QString *refusal)
{
    const int rc = m_session->sendRaw(line + "\r\n");
    return rc != CURLE_OK ? rc : readStatus(refusal);
}

int PopClient::readStatus(QString *refusal)
{
    QByteArray line;
    const int rc = m_session->readLine(line, true);
    if (rc != CURLE_OK)
        return rc;
    if (line.startsWith("+OK"))
        return CURLE_OK;
    if (refusal)
        *refusal = line.isEmpty() ? QString() : m_lastReply; // as logged, masked
    return CURLE_WEIRD_SERVER_REPLY;
}

int PopClient::readList()
{
    QString refusal;
    int rc = command("LIST", &refusal);
    QByteArray line;
    while (rc == CURLE_OK) {
        rc = m_session->readLine(line, false);
        if (rc != CURLE_OK || line == ".")
            break;
        const QList<QByteArray> fields = line.trimmed().split(' ');
        bool okNumber = false, okSize = false;
        if (fields.size() < 2)
            continue;
        const int number = fields[0].toInt(&okNumber);
        const qint64 size = fields[1].toLongLong(&okSize);
        if (okNumber && okSize) {
            m_numbers << number;
            m_sizes << size;
        }
    }
    return rc;
}

int PopClient::readBody(QByteArray &into, int index)
{
    // Progress goes out whenever the lines that have come are used up, before waiting.
    const qint64 total = index >= 0 ? messageSize(index) : 0;
    qint64 reported = -1;
    const auto alive = m_session->aliveToken();
    QByteArray line;
    for (;;) {
        if (index >= 0 && into.size() != reported && !m_session->hasLine()) {
            reported = into.size();
            Q_EMIT progress(index, percentOf(reported, total), reported, total);
            if (!*alive)
                return CURLE_ABORTED_BY_CALLBACK;
        }
        const int rc = m_session->readLine(line, false);
        if (rc != CURLE_OK)
            return rc;
        if (line.startsWith('.')) {
            if (line.size() == 1)
                return CURLE_OK;
            into.append(line.constData() + 1, line.size() - 1); // dot-stuffed
        } else {
            into.append(line);
        }
        into.append("\r\n", 2);
    }
}

int PopClient::readNextAnswer(Answer &answer, int progressIndex)
{
    const int position = m_pending.takeFirst();
    QString refusal;
    const int rc = readStatus(&refusal);
    if (rc == CURLE_WEIRD_SERVER_REPLY) {
        answer.refused = true;
        answer.refusal = refusal;
        return CURLE_OK;
    }
    if (rc != CURLE_OK)
        return rc;
    return readBody(answer.data, position == progressIndex ? position : -1);
}

int PopClient::readPending()
{
    while (!m_pending.isEmpty()) {
        const int position = m_pending.first();
        Answer answer;
        const int rc = readNextAnswer(answer, -1);
        if (rc != CURLE_OK)
            return rc;
        keepAhead(position, std::move(answer));
    }
    return CURLE_OK;
}

void PopClient::keepAhead(int position, Answer answer)
{
    if (!answer.refused && m_parseAhead) {
        // GMime parses messages of its own on any thread; the caller takes the result when it
        // asks for the message.
        answer.parsed = onPool<MailMessage>([data = answer.data] { return MailMessage::parse(data); }).share();
    }
    m_ahead.insert(position, std::move(answer));
}

void PopClient::fail(int rc, const QString &refusal, const QString &source)
{
    if (rc == CURLE_ABORTED_BY_CALLBACK && !*m_session->aliveToken())
        throw BvnError(NetErr::Interrupted, NetError::text(NetErr::Interrupted), source);
    NetFailure failure = failureOf(rc);
    if (rc == CURLE_WEIRD_SERVER_REPLY) {
        failure = {NetErr::Pop3ProtocolError, refusal.isEmpty() ? NetError::text(NetErr::Pop3ProtocolError) : refusal};
        const auto alive = m_session->aliveToken();
        goodbye();
        if (!*alive)
            throw BvnError(failure.number, failure.text, source);
        m_deleted.clear();
    }
    m_session->dropConnections();
    forgetConnection();
    setState(Disconnected);
    raise(failure, source);
}

void PopClient::forgetConnection()
{
    m_lastAsked = -1;
    m_pending.clear();
    m_ahead.clear();
    m_broken = 0;
}

int PopClient::numberOf(int index, const QString &source) const
{
    if (index < 0 || (!m_numbers.isEmpty() && index >= m_numbers.size()) || (m_numbers.isEmpty() && m_listOnLogin))
        throw BvnError(NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument), source);
    return m_numbers.isEmpty() ? index + 1 : m_numbers[index];
}

MailMessage PopClient::retrieve(int index)
{
    Answer answer = take(index, QStringLiteral("PopClient_Retrieve"));
    // Nothing is kept: a walk over a large mailbox holds one message at a time.
    return answer.parsed.valid() ? answer.parsed.get() : MailMessage::parse(answer.data);
}

QByteArray PopClient::retrieveRaw(int index)
{
    return take(index, QStringLiteral("PopClient_Retrieve")).data;
}

PopClient::Answer PopClient::take(int index, const QString &source)
{
    ensureIdle(source);
    clearError();
    const bool ahead = m_ahead.contains(index);
    const bool underWay = m_pending.contains(index);
    // A message read ahead is handed out also after the connection broke; one whose command
    // went out is read also when the server has hung up since (its answer may have come).
    if (m_broken != CURLE_OK && !ahead)
        fail(m_broken, QString(), source);
    if (!ahead && !underWay && state() != Connected)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, source);
    numberOf(index, source);
    CurlSession::Hold hold(m_session);
    const auto alive = m_session->aliveToken();
    QByteArray commands;
    const auto add = [&](int position) {
        commands += "RETR " + QByteArray::number(numberOf(position, source)) + "\r\n";
        m_pending << position;
        m_lastAsked = qMax(m_lastAsked, position);
    };
    int rc = CURLE_OK;
    if (!ahead && !underWay) {
        // Asked out of order: the answers under way come first, then this one's.
        rc = readPending();
        if (rc != CURLE_OK)
            fail(rc, QString(), source);
        add(index);
    }
    // While half the commands sent are still unanswered the next ones go out, so the server
    // always has work; none go to a server that has hung up.
    if (m_pipelining && m_listOnLogin && m_broken == CURLE_OK && m_pending.size() <= Window / 2
        && m_lastAsked + 1 < m_numbers.size() && m_session->connectionAlive()) {
        for (int next = m_lastAsked + 1; m_pending.size() < Window && next < m_numbers.size(); ++next) {
            if (!m_deleted.contains(next) && !m_ahead.contains(next))
                add(next);
        }
    }
    if (!commands.isEmpty()) {
        rc = m_session->sendRaw(commands);
        if (rc != CURLE_OK)
            fail(rc, QString(), source);
    }
    Answer answer;
    if (ahead) {
        answer = m_ahead.take(index);
    } else {
        for (;;) {
            const int position = m_pending.first();
            Answer next;
            rc = readNextAnswer(next, index);
            if (rc != CURLE_OK)
                fail(rc, QString(), source);
            if (position == index) {
                answer = std::move(next);
                break;
            }
            keepAhead(position, std::move(next));
        }
    }
    // The next answers, already under way, are read (and parsed) meanwhile. A failure there
    // belongs to the messages it cut: it is raised when one of them is asked for.
    while (m_broken == CURLE_OK && !m_pending.isEmpty() && m_ahead.size() < ReadAhead) {
        const int position = m_pending.first();
        Answer next;
        const int rc = readNextAnswer(next, -1);
        if (rc == CURLE_ABORTED_BY_CALLBACK)
            fail(rc, QString(), source); // cancelled: ends this call too
        if (rc != CURLE_OK) {
            m_broken = rc;
            m_pending.clear();
            break;
        }
        keepAhead(position, std::move(next));
    }
    if (answer.refused)
        fail(CURLE_WEIRD_SERVER_REPLY, answer.refusal, source);
    const qint64 total = messageSize(index);
    // The whole message has come.
    Q_EMIT progress(index, 100, answer.data.size(), total);
    if (!*alive)
        throw BvnError(NetErr::Interrupted, NetError::text(NetErr::Interrupted), source);
    return answer;
}

void PopClient::deleteMessage(int index)
{
    const QString source = QStringLiteral("PopClient_Delete");
    ensureIdle(source);
    clearError();
    if (m_broken != CURLE_OK)
        fail(m_broken, QString(), source);
    if (state() != Connected)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, source);
    const int number = numberOf(index, source);
    if (m_deleted.contains(index))
        return; // marked already; the server would refuse a second DELE
    CurlSession::Hold hold(m_session);
    // The answers under way come before this one's.
    int rc = readPending();
    if (rc != CURLE_OK)
        fail(rc, QString(), source);
    m_ahead.remove(index);
    QString refusal;
    rc = command("DELE " + QByteArray::number(number), &refusal);
    if (rc != CURLE_OK)
        fail(rc, refusal, source);
    m_deleted.insert(index);
}

int PopClient::goodbye()
{
    if (!m_session->hasRawConnection())
        return CURLE_OK;
    if (m_broken != CURLE_OK)
        return m_broken;
    CurlSession::Hold hold(m_session);
    // QUIT applies the deletions; the answers still under way come before its own.
    int rc = m_session->sendRaw("QUIT\r\n");
    if (rc == CURLE_OK)
        rc = readPending();
    if (rc == CURLE_OK)
        rc = readStatus(nullptr);
    return rc;
}

void PopClient::afterGoodbye()
{
    m_deleted.clear();
    forgetConnection();
}
