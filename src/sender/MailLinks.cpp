#include "sender/MailLinks.h"

#include "platform/BvnError.h"
#include "platform/net/MimeMessage.h"
#include "shared/settings/ErrorTrap.h"
#include "platform/net/PopClient.h"
#include "platform/net/SmtpClient.h"
#include "shared/settings/modBrevant_Network.h"

#include <QRegularExpression>

int SmtpLink::submit(const OutgoingMail &mail)
{
    m_lastOutcome = SendOutcome();
    try {
        send(mail);
        m_lastOutcome.accepted = true;
    } catch (const std::exception &e) {
        m_lastOutcome.errorNumber = lastErrorNumber();
        m_lastOutcome.errorText = lastErrorText();
        const ErrorTrap::Described d = ErrorTrap::describe(e);
        m_lastOutcome.raisedNumber = d.number;
        m_lastOutcome.raisedDescription = d.description;
    }
    return ++m_lastTicket;
}

SendOutcome SmtpLink::waitFor(int ticket)
{
    if (ticket != m_lastTicket) {
        SendOutcome unknown;
        unknown.raisedNumber = BvnErr::InvalidProcedureCall;
        unknown.raisedDescription = QStringLiteral("Invalid procedure call");
        return unknown;
    }
    return m_lastOutcome;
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
    int state() const override { return m_client.state(); }
    void send(const OutgoingMail &mail) override
    {
        switch (mail.form) {
        case OutgoingMail::Plain:
            m_client.sendMail(mail.from, mail.to, mail.subject, mail.text);
            break;
        case OutgoingMail::WithAttachment:
            m_client.sendMail(mail.from, mail.to, mail.subject, mail.text, mail.attachment);
            break;
        case OutgoingMail::Alternative:
            m_client.sendMessage(MimeMessage::alternativeForm(mail.from, mail.to, mail.subject, mail.text, mail.html));
            break;
        }
    }
    long lastErrorNumber() const override { return m_client.lastError(); }
    // A refusal gives the server's reply, never the goodbye that followed it.
    QString lastErrorText() const override { return m_client.lastErrorText(); }

private:
    std::unique_ptr<SmtpClient> m_owned;
    SmtpClient &m_client;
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
        // The list keeps no port of its incoming server: "host:port" names one.
        static const QRegularExpression withPort(QStringLiteral("^([^:]+):(\\d{1,5})$"));
        const QRegularExpressionMatch m = withPort.match(host.trimmed());
        m_client.setServer(m.hasMatch() ? m.captured(1) : host);
        m_client.setPort(m.hasMatch() ? m.captured(2).toInt() : port);
    }
    void setLogin(const QString &login, const QString &password) override
    {
        m_client.setUserName(login);
        m_client.setPassword(password);
    }
    void connectToServer() override { m_client.connectToServer(); } // a refused login shows in state()
    void disconnectFromServer() override { m_client.disconnectFromServer(); }
    int state() const override { return m_client.state(); }
    long lastErrorNumber() const override { return m_client.lastError(); }
    QString lastErrorText() const override { return m_client.lastErrorText(); }

private:
    std::unique_ptr<PopClient> m_owned;
    PopClient &m_client;
};

}

namespace MailLinks {

std::unique_ptr<SmtpLink> newSmtpLink()
{
    return std::make_unique<SmtpClientLink>(modBrevant::NewSmtpClient());
}

std::unique_ptr<PopLink> newPopLink(bool mode)
{
    return std::make_unique<PopClientLink>(modBrevant::NewPopClient(mode));
}

}
