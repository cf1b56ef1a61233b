#include "platform/net/PopClient.h"

#include "platform/BvnError.h"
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

bool PopClient::connectToServer()
{
    const QString source = QStringLiteral("PopClient_Connect");
    ensureIdle(source);
    clearError();
    m_sizes.clear();
    m_numbers.clear();
    m_fetched.clear();
    m_deleted.clear();
    if (!NetUrl::isHostName(m_server))
        raise({NetErr::HostNotFound, NetError::text(NetErr::HostNotFound)}, source);
    if (state() == Connected)
        m_session->dropConnections();
    setState(Connecting);
    // NOOP after the login: a one-line answer that leaves the session open.
    CURL *c = prepare(QString());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    const int rc = runBlocking(source);
    if (rc == CURLE_LOGIN_DENIED) {
        setError(failureOf(rc));
        m_session->dropConnections();
        setState(Disconnected);
        return false;
    }
    if (rc != CURLE_OK) {
        setState(Disconnected);
        raise(failureOf(rc), source);
    }
    if (m_listOnLogin) {
        try {
            readList(source);
        } catch (const BvnError &) {
            setState(m_session->connectionAlive() ? Connected : Disconnected);
            throw;
        }
    }
    setState(m_session->connectionAlive() ? Connected : Disconnected);
    return m_state == Connected;
}

void PopClient::readList(const QString &source)
{
    QByteArray listing;
    prepare(QString());
    m_session->setWriteSink([&listing](const char *data, size_t size) {
        listing.append(data, qsizetype(size));
        return true;
    });
    const int rc = runBlocking(source);
    if (rc != CURLE_OK)
        raise(failureOf(rc), source);
    for (const QByteArray &line : listing.split('\n')) {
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
}

int PopClient::numberOf(int index, const QString &source) const
{
    if (index < 0 || (!m_numbers.isEmpty() && index >= m_numbers.size()) || (m_numbers.isEmpty() && m_listOnLogin))
        throw BvnError(NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument), source);
    return m_numbers.isEmpty() ? index + 1 : m_numbers[index];
}

MailMessage PopClient::retrieve(int index)
{
    const QString source = QStringLiteral("PopClient_Retrieve");
    ensureIdle(source);
    clearError();
    if (state() != Connected)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, source);
    const int number = numberOf(index, source);
    const qint64 total = messageSize(index);
    QByteArray data;
    prepare(QString::number(number));
    m_session->setWriteSink([&data](const char *bytes, size_t size) {
        data.append(bytes, qsizetype(size));
        return true;
    });
    const QMetaObject::Connection progressLink = connect(
        m_session, &CurlSession::transferProgress, this, [this, index, total](qint64 received, qint64, qint64, qint64) {
            const int percent = total > 0 ? int(std::min<qint64>(100, received * 100 / total)) : 0;
            Q_EMIT progress(index, percent, received, total);
        });
    const auto alive = m_session->aliveToken();
    const int rc = m_session->run();
    if (!*alive)
        throw BvnError(NetErr::Interrupted, NetError::text(NetErr::Interrupted), source);
    disconnect(progressLink);
    if (rc != CURLE_OK) {
        state();
        raise(failureOf(rc), source);
    }
    // curl may end the transfer without a last report; the whole message has come.
    Q_EMIT progress(index, 100, data.size(), total);
    const MailMessage message = MailMessage::parse(data);
    m_fetched.insert(index, message);
    return message;
}

void PopClient::deleteMessage(int index)
{
    const QString source = QStringLiteral("PopClient_Delete");
    ensureIdle(source);
    clearError();
    if (state() != Connected)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, source);
    const int number = numberOf(index, source);
    if (m_deleted.contains(index))
        return; // marked already; the server would refuse a second DELE
    CURL *c = prepare(QString::number(number));
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELE");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    const int rc = runBlocking(source);
    if (rc != CURLE_OK) {
        state();
        raise(failureOf(rc), source);
    }
    m_deleted.insert(index);
}

CURL *PopClient::prepareGoodbye()
{
    // The QUIT that closes this connection applies the deletions.
    return prepare(QString());
}

void PopClient::afterGoodbye()
{
    m_deleted.clear();
}

void PopClient::cancel()
{
    m_session->abort();
}
