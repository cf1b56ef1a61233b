#include "platform/net/SmtpClient.h"

#include "platform/BvnError.h"
#include "platform/net/CurlSession.h"
#include "platform/net/NetUrl.h"
#include "platform/net/SmtpAddress.h"

#include <QSysInfo>

#include <curl/curl.h>

SmtpClient::SmtpClient(QObject *parent) : SmtpClient(NetProxy(), parent) {}

SmtpClient::SmtpClient(const NetProxy &proxy, QObject *parent)
    : MailSessionClient(ProtocolMasker::Smtp, proxy, 25, parent)
{
}

SmtpClient::~SmtpClient() = default;

CURL *SmtpClient::prepare(const Login &login)
{
    CURL *c = m_session->prepare(m_proxy, false, m_timeout);
    // The path of the address is the name the client greets the server with. Asked once:
    // a mailing prepares a transfer for every message.
    static const QString helo = [] {
        const QString name = QSysInfo::machineHostName();
        return NetUrl::isHostName(name) ? name : QStringLiteral("localhost");
    }();
    curl_easy_setopt(c, CURLOPT_URL, NetUrl::make(QStringLiteral("smtp"), login.server, login.port, helo).constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(m_requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!m_requireTls)
        m_session->setOpportunisticTls();
    if (login.authenticate) {
        curl_easy_setopt(c, CURLOPT_USERNAME, login.user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, login.password.toUtf8().constData());
    }
    return c;
}

NetFailure SmtpClient::failureOf(int curlCode) const
{
    if (NetError::isTlsHandshakeFailure(curlCode))
        return NetError::tlsHandshakeFailure(QStringLiteral("mail server"), m_connection.server, m_connection.port,
                                             m_session->errorDetail());
    if (NetError::isCertificateRefused(curlCode))
        return NetError::certificateRefusedFailure(QStringLiteral("mail server"), m_connection.server,
                                                   m_connection.port, m_session->errorDetail());
    const long code = m_session->responseCode();
    if (code >= 400 && code < 600 && curlCode != CURLE_OPERATION_TIMEDOUT)
        return {int(NetErr::ReplyBase + code), replyWithCode(code)};
    if (curlCode == CURLE_LOGIN_DENIED)
        return {NetErr::InvalidPassword, NetError::text(NetErr::InvalidPassword)};
    return NetError::fromCurl(curlCode, m_session->osErrno(), m_session->errorDetail());
}

void SmtpClient::finish(int curlCode, const QString &source)
{
    setState(m_session->connectionAlive() ? Connected : Disconnected);
    if (curlCode != CURLE_OK)
        raise(failureOf(curlCode), source);
}

void SmtpClient::connectToServer()
{
    const QString source = QStringLiteral("SmtpClient_Connect");
    ensureIdle(source);
    clearError();
    if (!NetUrl::isHostName(m_server))
        raise({NetErr::HostNotFound, NetError::text(NetErr::HostNotFound)}, source);
    Login login;
    login.server = m_server;
    login.port = m_port > 0 ? m_port : 25;
    login.authenticate = m_authentication != 0 && m_authenticationMode != 0 && !m_userName.isEmpty();
    login.user = m_userName;
    login.password = m_password;
    m_connection = login;
    setState(Connecting);
    // A NOOP after the greeting (and the login) leaves the connection open for the sends.
    CURL *c = prepare(login);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    finish(runBlocking(source), source);
}

void SmtpClient::onLineSent(const QString &line)
{
    // curl greets every connection it makes with EHLO: what the server offers is read anew.
    m_inEhlo = line.startsWith(QLatin1String("EHLO "), Qt::CaseInsensitive);
    if (m_inEhlo)
        m_smtpUtf8 = false;
}

void SmtpClient::onLineReceived(const QString &line)
{
    if (!m_inEhlo || line.size() < 4 || !line.startsWith(QLatin1String("250")))
        return;
    if (line.mid(4).trimmed().compare(QLatin1String("SMTPUTF8"), Qt::CaseInsensitive) == 0)
        m_smtpUtf8 = true;
    if (line.at(3) == QLatin1Char(' '))
        m_inEhlo = false;
}

CURL *SmtpClient::prepareGoodbye()
{
    // The same settings find the open connection.
    return prepare(m_connection);
}

void SmtpClient::sendMail(const QString &from, const QString &to, const QString &subject, const QString &body,
                          const QString &attachmentPath)
{
    const QString source = QStringLiteral("SmtpClient_SendMail");
    ensureIdle(source);
    clearError();
    if (attachmentPath.isEmpty())
        sendMessage(MimeMessage::plainForm(from, to, subject, body));
    else
        sendMessage(MimeMessage::attachmentForm(from, to, subject, body, attachmentPath));
}

void SmtpClient::sendMessage(const MimeMessage &message)
{
    const QString source = QStringLiteral("SmtpClient_SendMessage");
    ensureIdle(source);
    clearError();
    if (state() != Connected)
        raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, source);
    // The envelope comes from these two: a line break in them is refused, not mended.
    if (!NetUrl::isOneLine(message.sender) || !NetUrl::isOneLine(message.recipient))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    const QString sender = message.envelopeSender();
    const QStringList recipients = message.envelopeRecipients();
    if (recipients.isEmpty() || !NetUrl::isOneLine(sender))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    for (const QString &r : recipients) {
        if (!NetUrl::isOneLine(r))
            raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    }
    // The envelope in the form this server takes (curl adds SMTPUTF8 to MAIL FROM where an
    // address outside ASCII is left); one it cannot take fails here, with the reason.
    auto envelope = [&](const QString &address, const QString &whose) {
        SmtpAddress::Envelope e = SmtpAddress::forServer(address, m_smtpUtf8);
        if (!e.fault.isEmpty())
            raise({NetErr::InvalidArgument, SmtpAddress::refusalText(whose, e.fault)}, source);
        return e.address;
    };
    const QByteArray envelopeFrom = sender.isEmpty() ? QByteArray() : envelope(sender, QStringLiteral("The sender's address"));
    QList<QByteArray> envelopeTo;
    for (const QString &r : recipients)
        envelopeTo << envelope(r, QStringLiteral("The address"));

    m_contentWent = false;
    const QByteArray data = message.toBytes();
    qsizetype offset = 0;
    CURL *c = prepare(m_connection);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, QByteArray('<' + envelopeFrom + '>').constData());
    curl_slist *rcpt = nullptr;
    for (const QByteArray &r : std::as_const(envelopeTo))
        rcpt = curl_slist_append(rcpt, QByteArray('<' + r + '>').constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    m_session->setReadSource([this, &data, &offset](char *buffer, size_t size) {
        const size_t n = std::min(size, size_t(data.size() - offset));
        memcpy(buffer, data.constData() + offset, n);
        offset += qsizetype(n);
        // curl has the whole content: it sends it and the end of data without asking again.
        if (offset == data.size())
            m_contentWent = true;
        return n;
    });
    const auto alive = m_session->aliveToken();
    const int rc = m_session->run();
    curl_slist_free_all(rcpt);
    if (!*alive)
        throw BvnError(NetErr::Interrupted, NetError::text(NetErr::Interrupted), source);
    m_session->setReadSource({});
    finish(rc, source);
}
