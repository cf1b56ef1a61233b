#include "sender/MailLinks.h"

#include "platform/net/MimeMessage.h"
#include "platform/net/NetError.h"
#include "platform/net/PopClient.h"
#include "platform/net/SmtpClient.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"

#include <QRegularExpression>

namespace {

// The proxy of a protocol as the network settings file keeps it; none for kind 0.
NetProxy storedProxy(int kind, const QString &host, int port, const QString &login, const QString &password)
{
    NetProxy p;
    if (kind > 0) {
        p.kind = kind;
        p.host = host;
        p.port = port;
        p.user = login;
        p.password = password;
    }
    return p;
}

class SmtpClientLink : public SmtpLink
{
public:
    explicit SmtpClientLink(const NetProxy &proxy) : m_client(proxy)
    {
        connect(&m_client, &SmtpClient::protocolLine, this, [this](const QString &line) {
            static const QRegularExpression refusal(QStringLiteral("^[45]\\d\\d[ -]"));
            if (refusal.match(line).hasMatch() && m_refusal.isEmpty())
                m_refusal = line;
            Q_EMIT protocolLine(line);
        });
    }

    void setProxy(int kind, const QString &host, const QString &login, const QString &password, int port) override
    {
        m_client.setProxy(storedProxy(kind, host, port, login, password));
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
        m_refusal.clear();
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
    QString lastErrorText() const override
    {
        // A refusal's own reply, not the goodbye that followed it.
        const int code = m_client.lastError() - NetErr::ReplyBase;
        if (code >= 400 && code < 600 && m_refusal.startsWith(QString::number(code)))
            return m_refusal;
        return m_client.lastErrorText();
    }

private:
    mutable SmtpClient m_client;
    QString m_refusal; // the first reply of 400 or more to the message in flight
};

class PopClientLink : public PopLink
{
public:
    explicit PopClientLink(const NetProxy &proxy, bool mode) : m_client(proxy)
    {
        m_client.setListOnLogin(mode);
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
    mutable PopClient m_client;
};

// The network settings of the data folder, read afresh for every link made.
std::unique_ptr<clsSettings> networkSettings()
{
    auto s = std::make_unique<clsSettings>();
    s->setWorkingFolder(modBrevant::GetFolder(modBrevant::DataFolder));
    return s;
}

}

namespace MailLinks {

std::unique_ptr<SmtpLink> newSmtpLink()
{
    const auto s = networkSettings();
    return std::make_unique<SmtpClientLink>(storedProxy(s->m_lSMTPFirewallType, s->m_sSMTPFirewallHost,
                                                        s->m_lSMTPFirewallPort, s->m_sSMTPFirewallLogin,
                                                        s->m_sSMTPFirewallPassword));
}

std::unique_ptr<PopLink> newPopLink(bool mode)
{
    const auto s = networkSettings();
    return std::make_unique<PopClientLink>(storedProxy(s->m_lPOPFirewallType, s->m_sPOPFirewallHost, s->m_lPOPFirewallPort,
                                                       s->m_sPOPFirewallLogin, s->m_sPOPFirewallPassword),
                                           mode);
}

}
