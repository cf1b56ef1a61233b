#include "shared/settings/modBrevant_Network.h"

#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"

#include <QRegularExpression>

namespace modBrevant {

NetProxy ProxyOf(qint32 kind, const QString &host, qint32 port, const QString &login, const QString &password)
{
    if (kind <= NetProxy::None)
        return NetProxy();
    return NetProxy{kind, host, port, login, password};
}

NetProxy StoredProxy(ProxyProtocol protocol)
{
    clsSettings s;
    s.setWorkingFolder(GetFolder(DataFolder)); // loads w.bvl
    return StoredProxy(s, protocol);
}

NetProxy StoredProxy(const clsSettings &s, ProxyProtocol protocol)
{
    switch (protocol) {
    case ProxyProtocol::Http:
        return ProxyOf(s.m_lHTTPFirewallType, s.m_sHTTPFirewallHost, s.m_lHTTPFirewallPort, s.m_sHTTPFirewallLogin,
                       s.m_sHTTPFirewallPassword);
    case ProxyProtocol::Ftp:
        return ProxyOf(s.m_lFTPFirewallType, s.m_sFTPFirewallHost, s.m_lFTPFirewallPort, s.m_sFTPFirewallLogin,
                       s.m_sFTPFirewallPassword);
    case ProxyProtocol::Pop:
        return ProxyOf(s.m_lPOPFirewallType, s.m_sPOPFirewallHost, s.m_lPOPFirewallPort, s.m_sPOPFirewallLogin,
                       s.m_sPOPFirewallPassword);
    case ProxyProtocol::Smtp:
        return ProxyOf(s.m_lSMTPFirewallType, s.m_sSMTPFirewallHost, s.m_lSMTPFirewallPort, s.m_sSMTPFirewallLogin,
                       s.m_sSMTPFirewallPassword);
    }
    return NetProxy();
}

std::unique_ptr<FtpClient> NewFtpClient()
{
    auto client = std::make_unique<FtpClient>(StoredProxy(ProxyProtocol::Ftp));
    // Every FTP conversation of the program waits 15 s for a reply before it gives up.
    client->setTimeout(15);
    return client;
}

std::unique_ptr<HttpClient> NewHttpClient()
{
    return std::make_unique<HttpClient>(StoredProxy(ProxyProtocol::Http));
}

std::unique_ptr<PopClient> NewPopClient(bool listOnLogin)
{
    return NewPopClient(listOnLogin, StoredProxy(ProxyProtocol::Pop));
}

std::unique_ptr<PopClient> NewPopClient(bool listOnLogin, const NetProxy &proxy)
{
    auto client = std::make_unique<PopClient>(proxy);
    client->setListOnLogin(listOnLogin);
    // A server that takes the connection and says nothing is given up on after this long,
    // and the user told, in every program's login.
    client->setTimeout(15);
    return client;
}

std::unique_ptr<SmtpClient> NewSmtpClient()
{
    return std::make_unique<SmtpClient>(StoredProxy(ProxyProtocol::Smtp));
}

std::pair<QString, int> IncomingServer(const QString &server, int defaultPort)
{
    static const QRegularExpression withPort(QStringLiteral("^([^:]+):(\\d{1,5})$"));
    const QRegularExpressionMatch m = withPort.match(server.trimmed());
    if (m.hasMatch())
        return {m.captured(1), m.captured(2).toInt()};
    return {server, defaultPort};
}

QString ServerTried(const QString &kind, const QString &host, int port)
{
    return QStringLiteral("%1: %2, port %3").arg(kind, host).arg(port);
}

QString MailServerTried(qint32 number, const QString &host, int port)
{
    if (host.isEmpty() || !IsConnectionFailure(number))
        return QString();
    return QStringLiteral("\r\n\r\n") + ServerTried(QStringLiteral("Mail server"), host, port);
}

bool IsConnectionFailure(qint32 number)
{
    switch (number) {
    case NetErr::HostNotFound:
    case NetErr::ImapHostNotFound:
    case NetErr::ConnectionRefused:
    case NetErr::TimedOut:
    case NetErr::NetworkUnreachable:
    case NetErr::HostUnreachable:
    case NetErr::ConnectionReset:
    case NetErr::Disconnected:
    case NetErr::ImapCannotConnect:
        return true;
    default:
        return false;
    }
}

}
