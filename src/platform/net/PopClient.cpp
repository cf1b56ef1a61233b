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
    if (NetError::isTlsHandshakeFailure(curlCode))
        return NetError::tlsHandshakeFailure(QStringLiteral("mail server"), m_server, m_port > 0 ? m_port : 110,
                                             m_session->errorDetail());
    if (curlCode == CURLE_LOGIN_DENIED)
        return {NetErr::InvalidPassword, NetError::text(NetErr::InvalidPassword)};
    if (curlCode == CURLE_FILESIZE_EXCEEDED)
        return {NetErr::MessageTooLarge, m_overrun};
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
    if (m_readingCapabilities) {
        m_pipelining = false;
        m_top = false;
    }
}

void PopClient::onLineReceived(const QString &line)
{
    if (!m_readingCapabilities)
        return;
    const QString capability = line.trimmed();
    if (capability.compare(QLatin1String("PIPELINING"), Qt::CaseInsensitive) == 0)
        m_pipelining = true;
    if (capability.compare(QLatin1String("TOP"), Qt::CaseInsensitive) == 0)
        m_top = true;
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
    m_top = false;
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
    qint64 listed = 0;
    while (rc == CURLE_OK) {
        rc = m_session->readLine(line, false);
        if (rc != CURLE_OK || line == ".")
            break;
        // A list that goes on past the size of a message is no server's list.
        listed += line.size() + 2;
        if (listed > m_limits.messageSize) {
            m_overrun = QStringLiteral("The server's list of messages went on past %1.").arg(ReadLimits::sizeText(m_limits.messageSize));
            return CURLE_FILESIZE_EXCEEDED;
        }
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

int PopClient::readBody(QByteArray &into, int index, qint64 maxBytes)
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
        // A line is read only as far as the message may go: one that never ends costs no more.
        const int rc = m_session->readLine(line, false, qMax<qint64>(0, maxBytes - into.size()) + 1);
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
        if (into.size() > maxBytes + 2)
            return CURLE_FILESIZE_EXCEEDED;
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
    // Room for the size the list gives (within the limit), so that a large message is not
    // held twice over while its buffer grows.
    answer.data.reserve(qMin(messageSize(position), m_limits.messageSize) + 2);
    const int body = readBody(answer.data, position == progressIndex ? position : -1, m_limits.messageSize);
    if (body == CURLE_FILESIZE_EXCEEDED)
        m_overrun = m_limits.cameTooLarge(m_numbers.value(position, position + 1));
    return body;
}

int PopClient::readPending()
{
    while (!m_pending.isEmpty()) {
        // Asked for by the list's sizes within the read-ahead bytes: a server that sends far
        // more is not read on.
        if (aheadBytes() > m_limits.readAhead + m_limits.messageSize) {
            m_overrun = m_limits.cameTooLarge(m_numbers.value(m_pending.first(), m_pending.first() + 1));
            return CURLE_FILESIZE_EXCEEDED;
        }
        const int position = m_pending.first();
        Answer answer;
        const int rc = readNextAnswer(answer, -1);
        if (rc != CURLE_OK)
            return rc;
        keepAhead(position, std::move(answer));
    }
    return CURLE_OK;
}

qint64 PopClient::aheadBytes() const
{
    qint64 bytes = 0;
    for (const Answer &a : m_ahead)
        bytes += a.data.size();
    return bytes;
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
    m_refused = -1;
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
    const int number = numberOf(index, source);
    // Never asked for: the session goes on with the others.
    if (!mayFetch(messageSize(index)))
        raise({NetErr::MessageTooLarge, m_limits.toldTooLarge(number, messageSize(index))}, source);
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
    // always has work; none go to a server that has hung up. What is asked for holds the
    // read-ahead bytes at most, by the list's sizes, and no message past the size limit.
    qint64 asked = 0;
    for (const int position : std::as_const(m_pending))
        asked += messageSize(position);
    if (m_pipelining && m_listOnLogin && m_broken == CURLE_OK && m_pending.size() <= Window / 2
        && m_lastAsked + 1 < m_numbers.size() && m_session->connectionAlive()) {
        for (int next = m_lastAsked + 1; m_pending.size() < Window && next < m_numbers.size(); ++next) {
            if (m_deleted.contains(next) || m_ahead.contains(next) || !mayFetch(messageSize(next)))
                continue;
            if (!m_pending.isEmpty() && asked + messageSize(next) > m_limits.readAhead)
                break;
            asked += messageSize(next);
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
    // The next answers, already under way, are read (and parsed) meanwhile, within the
    // read-ahead bytes. A failure there belongs to the messages it cut: it is raised when one
    // of them is asked for.
    while (m_broken == CURLE_OK && !m_pending.isEmpty() && m_ahead.size() < ReadAhead
           && aheadBytes() + messageSize(m_pending.first()) <= m_limits.readAhead) {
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
    // The server answered for that message alone: the session goes on, and the next messages
    // can be asked for.
    if (answer.refused) {
        m_refused = index;
        raise({NetErr::Pop3ProtocolError, answer.refusal.isEmpty() ? NetError::text(NetErr::Pop3ProtocolError) : answer.refusal},
              source);
    }
    const qint64 total = messageSize(index);
    // The whole message has come.
    Q_EMIT progress(index, 100, answer.data.size(), total);
    if (!*alive)
        throw BvnError(NetErr::Interrupted, NetError::text(NetErr::Interrupted), source);
    return answer;
}

int PopClient::commandNumber(int index, const QString &source)
{
    ensureIdle(source);
    clearError();
    if (m_broken != CURLE_OK)
        fail(m_broken, QString(), source);
    if (state() != Connected)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, source);
    return numberOf(index, source);
}

MailMessage PopClient::retrieveHeaders(int index)
{
    const QString source = QStringLiteral("PopClient_RetrieveHeaders");
    const int number = commandNumber(index, source);
    if (!m_top)
        return MailMessage();
    CurlSession::Hold hold(m_session);
    // The answers under way come before this one's.
    int rc = readPending();
    if (rc != CURLE_OK)
        fail(rc, QString(), source);
    QString refusal;
    rc = command("TOP " + QByteArray::number(number) + " 0", &refusal);
    QByteArray headers;
    if (rc == CURLE_OK) {
        rc = readBody(headers, -1, CurlSession::MaxLine);
        if (rc == CURLE_FILESIZE_EXCEEDED)
            m_overrun = QStringLiteral("The headers of message %1 on the server went on past %2.")
                            .arg(number)
                            .arg(ReadLimits::sizeText(CurlSession::MaxLine));
    }
    if (rc != CURLE_OK)
        fail(rc, refusal, source);
    return MailMessage::parse(headers);
}

void PopClient::deleteMessage(int index)
{
    const QString source = QStringLiteral("PopClient_Delete");
    const int number = commandNumber(index, source);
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
