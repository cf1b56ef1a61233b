#include "shared/settings/modBrevant_Network.h"

#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "support/Servers.h"

#include <gtest/gtest.h>

#include <functional>

using modBrevant::ProxyProtocol;

namespace {

// The network settings of the data folder, as the program options would save them.
void saveNetworkSettings(const std::function<void(clsSettings &)> &change)
{
    clsSettings s;
    s.setWorkingFolder(modBrevant::GetFolder(modBrevant::DataFolder));
    change(s);
    s.SaveNetworkSettings();
}

// Each factory's client, seen through the proxy it was given.
struct Factory {
    const char *name;
    std::function<NetProxy()> proxyOfNewClient;
};

const QList<Factory> &factories()
{
    static const QList<Factory> all = {
        {"FTP", [] { return modBrevant::NewFtpClient()->proxy(); }},
        {"HTTP", [] { return modBrevant::NewHttpClient()->proxy(); }},
        {"POP3", [] { return modBrevant::NewPopClient(true)->proxy(); }},
        {"SMTP", [] { return modBrevant::NewSmtpClient()->proxy(); }},
    };
    return all;
}

// Distinct values per protocol, so that a factory reading its neighbour's proxy shows.
void storeDistinctProxies(clsSettings &s)
{
    s.m_lFTPFirewallType = 1;
    s.m_sFTPFirewallHost = "ftp.proxy";
    s.m_lFTPFirewallPort = 8080;
    s.m_sFTPFirewallLogin = "fl";
    s.m_sFTPFirewallPassword = "fp";
    s.m_lHTTPFirewallType = 5;
    s.m_sHTTPFirewallHost = "http.proxy";
    s.m_lHTTPFirewallPort = 40001;
    s.m_sHTTPFirewallLogin = "hl";
    s.m_sHTTPFirewallPassword = "hp";
    s.m_lPOPFirewallType = 2;
    s.m_sPOPFirewallHost = "pop.proxy";
    s.m_lPOPFirewallPort = 40000;
    s.m_sPOPFirewallLogin = "pl";
    s.m_sPOPFirewallPassword = "pp";
    s.m_lSMTPFirewallType = 4;
    s.m_sSMTPFirewallHost = "smtp.proxy";
    s.m_lSMTPFirewallPort = 40002;
    s.m_sSMTPFirewallLogin = "sl";
    s.m_sSMTPFirewallPassword = "sp";
}

bool sameProxy(const NetProxy &a, const NetProxy &b)
{
    return a.kind == b.kind && a.host == b.host && a.port == b.port && a.user == b.user && a.password == b.password;
}

}

TEST(NetworkFactories, WithoutNetworkSettingsNoClientHasAProxy)
{
    for (const Factory &f : factories()) {
        SCOPED_TRACE(f.name);
        const NetProxy p = f.proxyOfNewClient();
        EXPECT_EQ(p.kind, NetProxy::None);
        EXPECT_FALSE(p.isSet());
    }
}

TEST(NetworkFactories, EachClientGetsTheStoredProxyOfItsOwnProtocolPortsAsStored)
{
    saveNetworkSettings(storeDistinctProxies);
    const QList<NetProxy> expected = {
        {NetProxy::Socks4, "ftp.proxy", 8080, "fl", "fp"},
        {NetProxy::HttpsProxy, "http.proxy", 40001, "hl", "hp"},
        {NetProxy::Socks5, "pop.proxy", 40000, "pl", "pp"},
        {NetProxy::Tunnel, "smtp.proxy", 40002, "sl", "sp"},
    };
    for (int i = 0; i < factories().size(); ++i) {
        SCOPED_TRACE(factories()[i].name);
        const NetProxy p = factories()[i].proxyOfNewClient();
        EXPECT_TRUE(sameProxy(p, expected[i])) << p.kind << " " << p.host.toStdString() << ":" << p.port;
    }
}

TEST(NetworkFactories, KindZeroSetsNoProxyWhateverElseIsFilledIn)
{
    saveNetworkSettings([](clsSettings &s) {
        storeDistinctProxies(s);
        s.m_lFTPFirewallType = s.m_lHTTPFirewallType = s.m_lPOPFirewallType = s.m_lSMTPFirewallType = 0;
    });
    for (const Factory &f : factories()) {
        SCOPED_TRACE(f.name);
        const NetProxy p = f.proxyOfNewClient();
        EXPECT_TRUE(sameProxy(p, NetProxy())) << p.host.toStdString();
    }
}

TEST(NetworkFactories, AChangeSavedLaterReachesNewClientsOnly)
{
    saveNetworkSettings([](clsSettings &s) {
        s.m_lSMTPFirewallType = 2;
        s.m_sSMTPFirewallHost = "first.proxy";
        s.m_lSMTPFirewallPort = 1080;
    });
    const auto before = modBrevant::NewSmtpClient();
    saveNetworkSettings([](clsSettings &s) { s.m_sSMTPFirewallHost = "second.proxy"; });
    const auto after = modBrevant::NewSmtpClient();
    EXPECT_EQ(before->proxy().host, QStringLiteral("first.proxy"));
    EXPECT_EQ(after->proxy().host, QStringLiteral("second.proxy"));
}

TEST(NetworkFactories, PopFactoryPassesItsArgumentOnAndWaitsFifteenSeconds)
{
    EXPECT_TRUE(modBrevant::NewPopClient(true)->listOnLogin());
    EXPECT_FALSE(modBrevant::NewPopClient(false)->listOnLogin());
    // A server that never answers is reported within this, not the client's own default.
    EXPECT_EQ(modBrevant::NewPopClient(true)->timeout(), 15);
    EXPECT_EQ(modBrevant::NewPopClient(false)->timeout(), 15);
}

TEST(NetworkFactories, SmtpClientSendsThroughTheStoredProxy)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    ProxyServer proxy;
    ASSERT_TRUE(proxy.start(QStringLiteral("puser"), QStringLiteral("ppass"))) << proxy.errorString().toStdString();
    saveNetworkSettings([&](clsSettings &s) {
        s.m_lSMTPFirewallType = NetProxy::Socks5;
        s.m_sSMTPFirewallHost = "127.0.0.1";
        s.m_lSMTPFirewallPort = proxy.port();
        s.m_sSMTPFirewallLogin = "puser";
        s.m_sSMTPFirewallPassword = "ppass";
    });
    const auto smtp = modBrevant::NewSmtpClient();
    smtp->setServer(QStringLiteral("127.0.0.1"));
    smtp->setPort(server.port());
    smtp->setTimeout(10);
    smtp->connectToServer();
    smtp->sendMail(QStringLiteral("news@example.org"), QStringLiteral("m@example.org"), QStringLiteral("s"),
                   QStringLiteral("b"));
    smtp->disconnectFromServer();
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(proxy.requests(),
              QStringList{QStringLiteral("SOCKS5 127.0.0.1:") + QString::number(server.port()) + QStringLiteral(" puser")});
}

TEST(NetworkFactories, PopClientLogsInThroughTheStoredProxy)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    ProxyServer proxy;
    ASSERT_TRUE(proxy.start()) << proxy.errorString().toStdString();
    saveNetworkSettings([&](clsSettings &s) {
        s.m_lPOPFirewallType = NetProxy::Http;
        s.m_sPOPFirewallHost = "127.0.0.1";
        s.m_lPOPFirewallPort = proxy.port();
    });
    const auto pop = modBrevant::NewPopClient(true);
    pop->setServer(QStringLiteral("127.0.0.1"));
    pop->setPort(dovecot.pop3Port());
    pop->setUserName(dovecot.user());
    pop->setPassword(dovecot.password());
    pop->setTimeout(10);
    EXPECT_TRUE(pop->connectToServer()) << pop->lastErrorText().toStdString();
    pop->disconnectFromServer();
    ASSERT_FALSE(proxy.requests().isEmpty());
    EXPECT_TRUE(proxy.requests().first().startsWith(QStringLiteral("CONNECT 127.0.0.1:") + QString::number(dovecot.pop3Port())))
        << proxy.requests().join('\n').toStdString();
}

TEST(IncomingServer, APortAfterTheHostIsTakenElseTheDefault)
{
    const struct {
        const char *stored;
        const char *host;
        int port;
    } cases[] = {
        {"pop.example.com", "pop.example.com", 110},
        {"pop.example.com:1110", "pop.example.com", 1110},
        {"  imap.example.com:993 ", "imap.example.com", 993},
        {"pop.example.com:", "pop.example.com:", 110},      // no digits: the text as it stands
        {"pop.example.com:123456", "pop.example.com:123456", 110}, // no port has six digits
        {"::1", "::1", 110},
        {"", "", 110},
    };
    for (const auto &c : cases) {
        const auto [host, port] = modBrevant::IncomingServer(QString::fromUtf8(c.stored), 110);
        EXPECT_EQ(host, QString::fromUtf8(c.host)) << c.stored;
        EXPECT_EQ(port, c.port) << c.stored;
    }
}
