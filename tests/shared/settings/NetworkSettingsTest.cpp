#include "support/SettingsFileFixture.h"

#include "shared/settings/clsSettings.h"

#include <gtest/gtest.h>

using namespace SettingsFileFixture;

TEST(NetworkSettings, MissingFileGivesTheDefaults)
{
    clsSettings s;
    s.m_lHTTPFirewallType = 3;
    s.m_sSMTPFirewallLogin = "x";
    s.m_lPasteChoice = 1;
    s.setWorkingFolder(dataFolder());
    EXPECT_EQ(s.m_lHTTPFirewallType, 0);
    EXPECT_EQ(s.m_sSMTPFirewallLogin, QString());
    EXPECT_EQ(s.m_lSMTPPort, 25);
    EXPECT_EQ(s.m_lPasteChoice, 0);
}

TEST(NetworkSettings, SaveAndLoadGiveBackAll22ValuesInOrder)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    int n = 1;
    for (auto *type : {&s.m_lHTTPFirewallType, &s.m_lFTPFirewallType, &s.m_lPOPFirewallType, &s.m_lSMTPFirewallType})
        *type = n++;
    for (auto *port : {&s.m_lHTTPFirewallPort, &s.m_lFTPFirewallPort, &s.m_lPOPFirewallPort, &s.m_lSMTPFirewallPort})
        *port = 1000 + n++;
    s.m_sHTTPFirewallHost = "http.proxy";
    s.m_sHTTPFirewallLogin = "hl";
    s.m_sHTTPFirewallPassword = QString::fromUtf8("p\u00e4ss w\u00f6rd");
    s.m_sFTPFirewallHost = "ftp.proxy";
    s.m_sFTPFirewallLogin = "fl";
    s.m_sFTPFirewallPassword = "fp";
    s.m_sPOPFirewallHost = "pop.proxy";
    s.m_sPOPFirewallLogin = "pl";
    s.m_sPOPFirewallPassword = "pp";
    s.m_sSMTPFirewallHost = "smtp.proxy";
    s.m_sSMTPFirewallLogin = "sl";
    s.m_sSMTPFirewallPassword = "sp";
    s.m_lSMTPPort = -587;
    s.m_lPasteChoice = 1;
    s.SaveNetworkSettings();

    clsSettings t;
    t.setWorkingFolder(dataFolder());
    EXPECT_EQ(t.m_lHTTPFirewallType, 1);
    EXPECT_EQ(t.m_lFTPFirewallType, 2);
    EXPECT_EQ(t.m_lPOPFirewallType, 3);
    EXPECT_EQ(t.m_lSMTPFirewallType, 4);
    EXPECT_EQ(t.m_lHTTPFirewallPort, 1005);
    EXPECT_EQ(t.m_lSMTPFirewallPort, 1008);
    EXPECT_EQ(t.m_sHTTPFirewallHost, "http.proxy");
    EXPECT_EQ(t.m_sHTTPFirewallLogin, "hl");
    EXPECT_EQ(t.m_sHTTPFirewallPassword, QString::fromUtf8("p\u00e4ss w\u00f6rd"));
    EXPECT_EQ(t.m_sFTPFirewallHost, "ftp.proxy");
    EXPECT_EQ(t.m_sFTPFirewallLogin, "fl");
    EXPECT_EQ(t.m_sFTPFirewallPassword, "fp");
    EXPECT_EQ(t.m_sPOPFirewallHost, "pop.proxy");
    EXPECT_EQ(t.m_sPOPFirewallLogin, "pl");
    EXPECT_EQ(t.m_sPOPFirewallPassword, "pp");
    EXPECT_EQ(t.m_sSMTPFirewallHost, "smtp.proxy");
    EXPECT_EQ(t.m_sSMTPFirewallLogin, "sl");
    EXPECT_EQ(t.m_sSMTPFirewallPassword, "sp");
    EXPECT_EQ(t.m_lSMTPPort, -587);
    EXPECT_EQ(t.m_lPasteChoice, 1);

    const QStringList keys = keysInFile("w.bvl");
    ASSERT_EQ(keys.size(), 22);
    EXPECT_EQ(keys.first(), "HTTPFirewallType");
    EXPECT_EQ(keys[20], "SMTPPort");
    EXPECT_EQ(keys.last(), "PasteChoice");
}

TEST(NetworkSettings, NumbersThatAreNoNumbersLeaveTheDefault)
{
    writeRecords("w.bvl", {{"SMTPPort", "twenty-five"}, {"HTTPFirewallType", "proxy"}, {"POPFirewallPort", "110.5"},
                           {"FTPFirewallPort", "21.5"}, {"PasteChoice", ""}});
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    EXPECT_EQ(s.m_lSMTPPort, 25);
    EXPECT_EQ(s.m_lHTTPFirewallType, 0);
    EXPECT_EQ(s.m_lPOPFirewallPort, 110); // halves go to the even neighbour
    EXPECT_EQ(s.m_lFTPFirewallPort, 22);
    EXPECT_EQ(s.m_lPasteChoice, 0);
}

TEST(NetworkSettings, EveryWorkingFolderWriteReloadsAndDropsUnsavedChanges)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.m_lSMTPPort = 2525;
    s.SaveNetworkSettings();
    s.m_lSMTPPort = 9999;
    s.m_sPOPFirewallHost = "unsaved";
    s.setWorkingFolder(dataFolder());
    EXPECT_EQ(s.m_lSMTPPort, 2525);
    EXPECT_EQ(s.m_sPOPFirewallHost, QString());
}
