#include "sender/MailLinks.h"

#include "platform/BvnError.h"
#include "platform/net/MimeMessage.h"
#include "shared/settings/ErrorTrap.h"
#include "platform/net/NetError.h"
#include "platform/net/NetProxy.h"
#include "platform/net/PopClient.h"
#include "platform/net/SmtpPipeline.h"
#include "platform/net/SmtpClient.h"
#include "shared/settings/modBrevant_Network.h"


int SmtpLink::submit(const OutgoingMail &mail)
{
    SendOutcome outcome;
    try {
        send(mail);
        outcome.accepted = true;
    } catch (const std::exception &e) {
        outcome.errorNumber = lastErrorNumber();
        outcome.errorText = lastErrorText();
        const ErrorTrap::Described d = ErrorTrap::describe(e);
        outcome.raisedNumber = d.number;
        outcome.raisedDescription = d.description;
        // A failure of the connection rather than a word of the server's: what became of the
        // message depends on whether its content had gone.
        if (NetError::isConnectionFailure(outcome.errorNumber)) {
            outcome.uncertain = lastContentWent();
            outcome.notSent = !outcome.uncertain;
        }
    }
    m_outcomes.insert(++m_lastTicket, outcome);
    return m_lastTicket;
}

SendOutcome SmtpLink::waitFor(int ticket)
{
    if (!m_outcomes.contains(ticket)) {
        SendOutcome unknown;
        unknown.raisedNumber = BvnErr::InvalidProcedureCall;
        unknown.raisedDescription = QStringLiteral("Invalid procedure call");
        return unknown;
    }
    return m_outcomes.take(ticket);
}

namespace {

class SmtpClientLink : public SmtpLink
{
public:
    explicit SmtpClientLink(std::unique_ptr<SmtpClient> client) : m_owned(std::move(client)), m_client(*m_owned)
    {
        connect(&m_client, &SmtpClient::protocolLine, this, &SmtpLink::protocolLine);
    }

    void setProxy(int kind, const QString &host, const QString &login, const QString &password, int port) override
    {
        m_client.setProxy(modBrevant::ProxyOf(kind, host, port, login, password));
    }
    void setAuthentication(bool on, const QString &login, const QString &password, int kind) override
    {
        m_client.setAuthentication(on ? 1 : 0);
        if (on) {
            m_client.setAuthenticationMode(kind);
            m_client.setUserName(login);
            m_client.setPassword(password);
        }
    }
    void setServer(const QString &host, int port) override
    {
        m_client.setServer(host);
        m_client.setPort(port);
    }
    void connectToServer() override { m_client.connectToServer(); }
    void disconnectFromServer() override { m_client.disconnectFromServer(); }
    void abort() override { m_client.cancel(); }
    int state() const override { return m_client.state(); }
    void send(const OutgoingMail &mail) override
    {
        switch (mail.form) {
        case OutgoingMail::Plain:
            m_client.sendMail(mail.from, mail.to, mail.subject, mail.text);
            break;
        case OutgoingMail::WithAttachment:
            m_client.sendMessage(MimeMessage::attachmentForm(mail.from, mail.to, mail.subject, mail.text, mail.attached));
            break;
        case OutgoingMail::Alternative:
            m_client.sendMessage(MimeMessage::alternativeForm(mail.from, mail.to, mail.subject, mail.text, mail.html));
            break;
        }
    }
    long lastErrorNumber() const override { return m_client.lastError(); }
    // A refusal gives the server's reply, never the goodbye that followed it.
    QString lastErrorText() const override { return m_client.lastErrorText(); }

protected:
    bool lastContentWent() const override { return m_client.lastContentWent(); }

private:
    std::unique_ptr<SmtpClient> m_owned;
    SmtpClient &m_client;
};

// The send run's link: the pipelining client, which takes the run's prepared messages and lets
// the run make the next one while the server answers; through a SOCKS4 or SSL proxy, which
// that client cannot use, the libcurl client instead, message by message.
class PipelineLink : public SmtpLink
{
public:
    explicit PipelineLink(const NetProxy &stored) : m_proxy(stored)
    {
        connect(&m_pipe, &SmtpPipeline::protocolLine, this, &SmtpLink::protocolLine);
        // The run renews the connection after any refusal: a message it handed on before the
        // refusal was known must not go out on the old connection, but on the new one in its
        // turn.
        m_pipe.setHoldAfterRefusal(true);
    }

    void setProxy(int kind, const QString &host, const QString &login, const QString &password, int port) override
    {
        m_proxy = modBrevant::ProxyOf(kind, host, port, login, password);
    }
    void setAuthentication(bool on, const QString &login, const QString &password, int kind) override
    {
        m_auth = on;
        m_login = login;
        m_password = password;
        m_authKind = kind;
    }
    void setServer(const QString &host, int port) override
    {
        m_host = host;
        m_port = port;
    }
    void connectToServer() override
    {
        if (usesCurl()) {
            if (!m_curl)
                m_curl = std::make_unique<SmtpClientLink>(std::make_unique<SmtpClient>());
            connect(m_curl.get(), &SmtpLink::protocolLine, this, &SmtpLink::protocolLine, Qt::UniqueConnection);
            m_curl->setProxy(m_proxy.kind, m_proxy.host, m_proxy.user, m_proxy.password, m_proxy.port);
            m_curl->setAuthentication(m_auth, m_login, m_password, m_authKind);
            m_curl->setServer(m_host, m_port);
            m_curl->connectToServer();
            return;
        }
        m_pipe.setProxy(m_proxy.kind, m_proxy.host, m_proxy.user, m_proxy.password, m_proxy.port);
        m_pipe.setAuthentication(m_auth, m_login, m_password, m_authKind);
        m_pipe.setServer(m_host, m_port);
        m_pipe.open();
    }
    void disconnectFromServer() override
    {
        if (m_curl)
            m_curl->disconnectFromServer();
        if (m_pipe.isOpen())
            m_pipe.quit();
    }
    void abort() override
    {
        if (m_curl)
            m_curl->abort();
        m_pipe.abort();
    }
    int state() const override
    {
        if (usesCurl())
            return m_curl ? m_curl->state() : Closed;
        return m_pipe.isOpen() ? Connected : Closed;
    }
    void send(const OutgoingMail &mail) override
    {
        if (usesCurl()) {
            m_curl->send(mail);
            return;
        }
        const SendOutcome o = waitFor(submit(mail));
        if (!o.accepted)
            throw BvnError(o.errorNumber ? o.errorNumber : o.raisedNumber,
                           o.errorNumber ? o.errorText : o.raisedDescription);
    }
    int submit(const OutgoingMail &mail) override
    {
        if (usesCurl())
            return SmtpLink::submit(mail);
        SendOutcome refused;
        if (mail.wire.isEmpty()) {
            refused.raisedNumber = BvnErr::InvalidProcedureCall;
            refused.raisedDescription = QStringLiteral("Invalid procedure call");
        } else {
            try {
                return m_pipe.submit(mail.envelopeFrom, {mail.envelopeTo}, QByteArrayList{mail.wire} + mail.wireAfter);
            } catch (const std::exception &) {
                // Nothing open, or an address this server cannot take.
                refused.errorNumber = m_pipe.lastErrorNumber();
                refused.errorText = m_pipe.lastErrorText();
            }
        }
        // A refused message keeps its outcome under a ticket of its own, below 0, which the
        // pipeline never gives: the run may hand on the next message before it takes this one's.
        m_refused.insert(--m_lastRefused, refused);
        return m_lastRefused;
    }
    SendOutcome waitFor(int ticket) override
    {
        if (usesCurl())
            return SmtpLink::waitFor(ticket);
        if (ticket < 0 && m_refused.contains(ticket))
            return m_refused.take(ticket);
        if (ticket < 0)
            return SmtpLink::waitFor(ticket); // unknown: the base tells so
        const SmtpPipeline::Result r = m_pipe.waitFor(ticket);
        SendOutcome o;
        o.accepted = r.ok;
        o.errorNumber = r.errorNumber;
        o.errorText = r.errorText;
        o.notSent = !r.ok && r.notSent;
        o.uncertain = !r.ok && r.mayHaveArrived;
        return o;
    }
    bool wantsWire() const override { return !usesCurl(); }
    bool tellsEndOfData() const override { return !usesCurl(); }
    void setBeforeEndOfData(std::function<bool(int ticket)> hook) override { m_pipe.setBeforeEndOfData(std::move(hook)); }
    long lastErrorNumber() const override { return usesCurl() && m_curl ? m_curl->lastErrorNumber() : m_pipe.lastErrorNumber(); }
    QString lastErrorText() const override { return usesCurl() && m_curl ? m_curl->lastErrorText() : m_pipe.lastErrorText(); }

private:
    bool usesCurl() const { return m_proxy.isSet() && !SmtpPipeline::supportsProxyKind(m_proxy.kind); }

    SmtpPipeline m_pipe;
    std::unique_ptr<SmtpClientLink> m_curl;
    NetProxy m_proxy;
    bool m_auth = false;
    QString m_login, m_password;
    int m_authKind = 1;
    QString m_host;
    int m_port = 25;
    QHash<int, SendOutcome> m_refused; // by ticket, until taken
    int m_lastRefused = 0;
};

class PopClientLink : public PopLink
{
public:
    explicit PopClientLink(std::unique_ptr<PopClient> client) : m_owned(std::move(client)), m_client(*m_owned)
    {
        connect(&m_client, &PopClient::protocolLine, this, &PopLink::protocolLine);
    }

    void setMode(bool mode) override { m_client.setListOnLogin(mode); }
    void setServer(const QString &host, int port) override
    {
        const auto [server, serverPort] = modBrevant::IncomingServer(host, port);
        m_client.setServer(server);
        m_client.setPort(serverPort);
    }
    void setLogin(const QString &login, const QString &password) override
    {
        m_client.setUserName(login);
        m_client.setPassword(password);
    }
    void connectToServer() override { m_client.connectToServer(); } // a refused login shows in state()
    void disconnectFromServer() override { m_client.disconnectFromServer(); }
    void abort() override { m_client.cancel(); }
    int state() const override { return m_client.state(); }
    long lastErrorNumber() const override { return m_client.lastError(); }
    QString lastErrorText() const override { return m_client.lastErrorText(); }

private:
    std::unique_ptr<PopClient> m_owned;
    PopClient &m_client;
};

// The proxy stored for the protocol in the network settings; none when they cannot be read.
NetProxy readableProxy(modBrevant::ProxyProtocol protocol)
{
    try {
        return modBrevant::StoredProxy(protocol);
    } catch (const std::exception &) {
        return NetProxy();
    }
}

}

namespace MailLinks {

std::unique_ptr<SmtpLink> newSmtpLink()
{
    return std::make_unique<PipelineLink>(readableProxy(modBrevant::ProxyProtocol::Smtp));
}

std::unique_ptr<SmtpLink> newCurlSmtpLink()
{
    return std::make_unique<SmtpClientLink>(modBrevant::NewSmtpClient());
}

std::unique_ptr<PopLink> newPopLink(bool mode)
{
    return std::make_unique<PopClientLink>(modBrevant::NewPopClient(mode, readableProxy(modBrevant::ProxyProtocol::Pop)));
}

}
