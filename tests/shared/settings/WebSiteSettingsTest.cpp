/*
 * Covers two linked records of clsSettings: a web site in fN.bvl and the account in dN.bvl that
 * its PVN_ID names. setFTPID resets the site members, reads the site file and loads the named
 * account into the same object, so an account file has to be saved before the site is loaded.
 */
#include "support/SettingsFileFixture.h"

#include "shared/settings/clsSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace SettingsFileFixture;

namespace {

// The values are set after the ID because setting it loads the account and would overwrite them. A
// separate object keeps the account members of the test's own object untouched.
void saveAccount(qint32 id, const QString &name, const QString &password)
{
    clsSettings a;
    a.setWorkingFolder(dataFolder());
    a.setPVN_ID(id);
    a.m_sPVNAccountName = name;
    a.m_sPVNPassword = password;
    a.SavePVNAccount();
}

}

TEST(WebSiteSettings, MissingFileGivesTheDefaults)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    // Stale values go in first, so that the checks prove a reset and not merely the state of a new
    // object.
    s.m_lPort = 2121;
    s.m_sHost = "stale";
    s.m_lPassiveConnection = 1;
    s.setFTPID(9);
    EXPECT_EQ(s.m_lPort, 21);
    EXPECT_EQ(s.m_sHost, QString());
    EXPECT_EQ(s.m_lPassiveConnection, 0);
    EXPECT_EQ(s.m_lFTP_PVN_ID, 0);
}

TEST(WebSiteSettings, SaveAndLoadGiveBackEveryMemberInOrder)
{
    saveAccount(4, "acme", "secret");
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setFTPID(3);
    s.m_sHost = "ftp.example.com";
    s.m_lFTP_PVN_ID = 4;
    s.m_sLogin = "user";
    s.m_sPassword = QString::fromUtf8("p\u00e4ss");
    s.m_sAccount = "acct";
    s.m_sHomeDirectory = "/public_html";
    s.m_sHomePage = "http://www.example.com/";
    s.m_lPort = 2121;
    s.m_lPassiveConnection = 1;
    s.m_sFolders = "news\tarchive\t";
    s.SaveFTP();
    EXPECT_EQ(keysInFile("f3.bvl"), QStringList({"Host", "PVN_ID", "Login", "Password", "Account", "HomeDirectory",
                                                 "HomePage", "Port", "PassiveConnection", "Folders"}));

    clsSettings t;
    t.setWorkingFolder(dataFolder());
    t.setFTPID(3);
    EXPECT_EQ(t.m_sHost, s.m_sHost);
    EXPECT_EQ(t.m_lFTP_PVN_ID, 4);
    EXPECT_EQ(t.m_sLogin, s.m_sLogin);
    EXPECT_EQ(t.m_sPassword, s.m_sPassword);
    EXPECT_EQ(t.m_sAccount, s.m_sAccount);
    EXPECT_EQ(t.m_sHomeDirectory, s.m_sHomeDirectory);
    EXPECT_EQ(t.m_sHomePage, s.m_sHomePage);
    EXPECT_EQ(t.m_lPort, 2121);
    EXPECT_EQ(t.m_lPassiveConnection, 1);
    EXPECT_EQ(t.m_sFolders, "news\tarchive\t");
    // The account the site names came with it.
    EXPECT_EQ(t.PVN_ID(), 4);
    EXPECT_EQ(t.m_sPVNAccountName, "acme");
    EXPECT_EQ(t.m_sPVNPassword, "secret");
}

TEST(WebSiteSettings, StoredValuesThatAreNoNumbers)
{
    // d0.bvl exists from the start, so when site 1 leaves the name as it was, the account load was
    // really skipped. PVN_ID "none" reads as 0, yet differs from a stored 0, which does load the
    // account.
    saveAccount(0, "zero", "z");
    writeRecords("f1.bvl", {{"Port", "990"}, {"Port", "ftp"}, {"PassiveConnection", "yes"}, {"PVN_ID", "none"}});
    writeRecords("f2.bvl", {{"PVN_ID", "0"}});
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.m_sPVNAccountName = "before";
    s.setFTPID(1);
    EXPECT_EQ(s.m_lPort, 21); // the later record gives the fallback
    EXPECT_EQ(s.m_lPassiveConnection, 0);
    EXPECT_EQ(s.m_lFTP_PVN_ID, 0);
    EXPECT_EQ(s.m_sPVNAccountName, "before"); // no account loaded
    // An ordinary site names account 0, which loads d0.bvl when there is one.
    s.setFTPID(2);
    EXPECT_EQ(s.m_sPVNAccountName, "zero");
    // With the file gone, naming account 0 clears the name left by the load before.
    QFile::remove(settingsPath("d0.bvl"));
    s.setFTPID(2);
    EXPECT_EQ(s.m_sPVNAccountName, QString());
}

TEST(WebSiteSettings, SaveWithoutAnIdWritesF0AndPasswordsSurvive)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.m_sPassword = QString::fromUtf8("\u00bd\u00bd");
    // No ID was set, so it is 0, and setFTPID(0) below reads that file like any other.
    s.SaveFTP();
    ASSERT_TRUE(QFile::exists(settingsPath("f0.bvl")));
    clsSettings t;
    t.setWorkingFolder(dataFolder());
    t.setFTPID(0);
    EXPECT_EQ(t.m_sPassword, QString(2, QChar(31))); // outside the table
}

TEST(WebSiteSettings, DamagedSiteFileIsReportedAndDamagedAccountFileToo)
{
    QDir().mkpath(dataFolder() + "Settings");
    for (const char *name : {"f7.bvl", "d8.bvl"}) {
        QFile f(settingsPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("broken");
    }
    writeRecords("f9.bvl", {{"Host", "h"}, {"PVN_ID", "8"}, {"Login", "l"}});
    // One answer for each expected report, in order: the first for site 7, the second for account
    // 8.
    ScopedReporter reporter({0, clsSettings::AnswerContinue});
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.m_sHost = "stale";
    s.setFTPID(7);
    // Cleared though f7.bvl could not be read: the reset does not depend on a readable file.
    EXPECT_EQ(s.m_sHost, QString());
    s.setFTPID(9); // the account file it names is damaged: reported under the site's load
    EXPECT_EQ(s.m_sHost, "h");
    EXPECT_EQ(s.m_sLogin, "l");
    ASSERT_EQ(reporter.reports().size(), 2u);
    EXPECT_EQ(reporter.reports()[0].procedure, "ctlFTPSettings_FTPID");
    EXPECT_EQ(reporter.reports()[1].procedure, "ctlFTPSettings_FTPID");
    // Loaded on its own, the account file raises to the caller.
    EXPECT_ANY_THROW(s.setPVN_ID(8));
}
