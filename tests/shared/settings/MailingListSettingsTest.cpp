#include "support/SettingsFileFixture.h"

#include "platform/BvnError.h"
#include "shared/settings/clsSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace SettingsFileFixture;
using S = clsSettings;

namespace {

const std::vector<QString S::*> kTexts = {
    &S::m_sPVNOrgName, &S::m_sPVNEmail, &S::m_sSendingSMTPServer, &S::m_sSendingPOPServer, &S::m_sSendingOrgName,
    &S::m_sSendingEmail, &S::m_sSendingLoginName, &S::m_sSendingPassword, &S::m_sSendingEmailPreview,
    &S::m_sSubscriptionSubscribeSubjectLine, &S::m_sSubscriptionRemoveSubjectLine,
    &S::m_sSubscriptionSubscribeConfirmation, &S::m_sSubscriptionRemoveConfirmation, &S::m_sSubscriptionPOPServer,
    &S::m_sSubscriptionSubscribeLogin, &S::m_sSubscriptionSubscribePassword, &S::m_sSubscriptionSubscribeEmail,
    &S::m_sSubscriptionRemovePOPServer, &S::m_sSubscriptionRemoveLogin, &S::m_sSubscriptionRemovePassword,
    &S::m_sSubscriptionRemoveEmail};

const std::vector<qint32 S::*> kNumbers = {
    &S::m_lMailingList_PVN_ID, &S::m_lSendingIMAP, &S::m_lSendingSMTPPort, &S::m_lSendingAuthenticationRequired,
    &S::m_lSendingSeconds, &S::m_lSendingBatchNumber, &S::m_lSendingBatchMinutes, &S::m_lSendingBouncebackCheck,
    &S::m_lSendingBouncebackCount, &S::m_lSendingMode, &S::m_lSubscriptionUseBVN, &S::m_lAlwaysCleanServer,
    &S::m_lOtherAccounts, &S::m_lSubscriptionIMAP, &S::m_lSubscriptionRemoveIMAP, &S::m_lResponseConfirmation,
    &S::m_lResponseNewsletter, &S::m_lResponseSaveOnServer, &S::m_lResponsepublication};

const QStringList kWriteOrder = {
    "PVNOrgName", "PVNEmail", "SendingSMTPServer", "PVN_ID", "SendingPOPServer", "SendingIMAP", "SendingSMTPPort",
    "SendingOrgName", "SendingEmail", "SendingLoginName", "SendingPassword", "SendingAuthenticationRequired",
    "SendingEmailPreview", "SendingSeconds", "SendingBatchNumber", "SendingBatchMinutes", "SendingBouncebackCheck",
    "SendingBouncebackCount", "SendingMode", "SubscriptionUseBVN", "AlwaysCleanServer", "OtherAccounts",
    "SubscriptionSubscribeSubjectLine", "SubscriptionRemoveSubjectLine", "SubscriptionSubscribeConfirmation",
    "SubscriptionRemoveConfirmation", "SubscriptionPOPServer", "SubscriptionIMAP", "SubscriptionSubscribeLogin",
    "SubscriptionSubscribePassword", "SubscriptionSubscribeEmail", "SubscriptionRemovePOPServer",
    "SubscriptionRemoveIMAP", "SubscriptionRemoveLogin", "SubscriptionRemovePassword", "SubscriptionRemoveEmail",
    "ResponseConfirmation", "ResponseNewsletter", "ResponseSaveOnServer", "ResponsePublication"};

std::unique_ptr<clsSettings> loaded(qint32 list)
{
    auto s = std::make_unique<clsSettings>();
    s->setWorkingFolder(dataFolder());
    s->setMailingListID(list);
    return s;
}

void expectDefaults(const clsSettings &s)
{
    EXPECT_EQ(s.m_lSendingSMTPPort, 25);
    EXPECT_EQ(s.m_lSendingSeconds, 2);
    EXPECT_EQ(s.m_lSendingBatchNumber, 50);
    EXPECT_EQ(s.m_lSendingBatchMinutes, 10);
    EXPECT_EQ(s.m_lSendingBouncebackCount, 2);
    EXPECT_EQ(s.m_lAlwaysCleanServer, 1);
    EXPECT_EQ(s.m_lResponseConfirmation, 1);
    EXPECT_EQ(s.m_lSendingMode, 0);
    EXPECT_EQ(s.m_sSubscriptionSubscribeSubjectLine, "Subscription Confirmation");
    EXPECT_EQ(s.m_sSubscriptionRemoveSubjectLine, "Removal Confirmation");
    EXPECT_EQ(s.m_sSubscriptionSubscribeConfirmation, "You've been added to our mailing list.");
    EXPECT_EQ(s.m_sSubscriptionRemoveConfirmation, "You've been removed from our mailing list.");
    for (auto m : {&S::m_lMailingList_PVN_ID, &S::m_lSendingIMAP, &S::m_lSendingAuthenticationRequired,
                   &S::m_lSendingBouncebackCheck, &S::m_lSubscriptionUseBVN, &S::m_lOtherAccounts,
                   &S::m_lSubscriptionIMAP, &S::m_lSubscriptionRemoveIMAP, &S::m_lResponseNewsletter,
                   &S::m_lResponseSaveOnServer, &S::m_lResponsepublication})
        EXPECT_EQ(s.*m, 0);
    for (auto m : {&S::m_sPVNOrgName, &S::m_sPVNEmail, &S::m_sSendingSMTPServer, &S::m_sSendingPOPServer,
                   &S::m_sSendingEmail, &S::m_sSendingPassword, &S::m_sSubscriptionRemovePOPServer,
                   &S::m_sSubscriptionRemoveEmail})
        EXPECT_EQ(s.*m, QString());
}

}

TEST(MailingListSettings, MissingFileGivesTheLoadDefaults)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.m_lSendingMode = 2;
    s.m_sSendingEmail = "stale@example.com";
    s.setMailingListID(4);
    EXPECT_EQ(s.MailingListID(), 4);
    expectDefaults(s);
}

TEST(MailingListSettings, SaveAndLoadGiveBackAll40MembersInTheirOrder)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setMailingListID(12);
    int n = 0;
    for (auto m : kTexts)
        s.*m = QString::fromUtf8("value %1 \u00e9").arg(++n);
    for (auto m : kNumbers)
        s.*m = 100 + ++n;
    s.m_lResponsepublication = -7;
    s.SaveMailingList();
    EXPECT_EQ(keysInFile("m12.bvl"), kWriteOrder);

    const auto t = loaded(12);
    for (auto m : kTexts)
        EXPECT_EQ(t.get()->*m, s.*m);
    for (auto m : kNumbers)
        EXPECT_EQ(t.get()->*m, s.*m);

    // The same members saved again give the same bytes.
    const QByteArray first = fileBytes("m12.bvl");
    t->SaveMailingList();
    EXPECT_EQ(fileBytes("m12.bvl"), first);
}

TEST(MailingListSettings, StoredValuesThatAreEmptyOrNoNumbers)
{
    writeRecords("m3.bvl", {{"SubscriptionRemoveSubjectLine", ""},
                            {"SubscriptionSubscribeConfirmation", ""},
                            {"SendingEmail", ""},
                            {"SendingBatchNumber", "lots"},
                            {"SendingSeconds", "soon"},
                            {"SendingSMTPPort", ""},
                            {"SubscriptionUseBVN", "1"},
                            {"SubscriptionUseBVN", "yes"}, // keeps the earlier 1
                            {"AlwaysCleanServer", ""},     // keeps its default 1
                            {"OtherAccounts", "x"},
                            {"ResponseConfirmation", "no"},
                            {"sendingmode", "2"}, // other letter case: ignored
                            {"SendingOrgName", "First"},
                            {"SendingOrgName", "Second"}});
    const auto s = loaded(3);
    EXPECT_EQ(s->m_sSubscriptionRemoveSubjectLine, "Removal Confirmation");
    EXPECT_EQ(s->m_sSubscriptionSubscribeConfirmation, "You've been added to our mailing list.");
    EXPECT_EQ(s->m_sSendingEmail, QString());
    EXPECT_EQ(s->m_lSendingBatchNumber, 0);
    EXPECT_EQ(s->m_lSendingBatchMinutes, 10);
    EXPECT_EQ(s->m_lSendingSeconds, 2);
    EXPECT_EQ(s->m_lSendingSMTPPort, 25);
    EXPECT_EQ(s->m_lSubscriptionUseBVN, 1);
    EXPECT_EQ(s->m_lAlwaysCleanServer, 1);
    EXPECT_EQ(s->m_lOtherAccounts, 0);
    EXPECT_EQ(s->m_lResponseConfirmation, 1);
    EXPECT_EQ(s->m_lSendingMode, 0);
    EXPECT_EQ(s->m_sSendingOrgName, "Second");
}

TEST(MailingListSettings, RemovalMailboxTakesTheSubscriptionServer)
{
    const struct {
        std::vector<std::pair<QString, QString>> records;
        QString removalServer;
    } cases[] = {
        {{{"SubscriptionPOPServer", "mail.example.com"}}, "mail.example.com"},
        {{{"SubscriptionPOPServer", "mail.example.com"}, {"SubscriptionRemovePOPServer", ""}}, "mail.example.com"},
        {{{"SubscriptionPOPServer", "mail.example.com"}, {"SubscriptionRemovePOPServer", "other"}}, "other"},
        {{{"SubscriptionRemovePOPServer", ""}}, ""},
    };
    for (const auto &c : cases) {
        writeRecords("m8.bvl", c.records);
        EXPECT_EQ(loaded(8)->m_sSubscriptionRemovePOPServer, c.removalServer);
    }
}

TEST(MailingListSettings, NumericPvnIdLoadsTheDeliveryServiceAccount)
{
    clsSettings account;
    account.setWorkingFolder(dataFolder());
    account.setPVN_ID(6);
    account.m_sPVNAccountName = "acme";
    account.m_sPVNPassword = "pw";
    account.SavePVNAccount();

    writeRecords("m1.bvl", {{"PVN_ID", "6"}});
    writeRecords("m2.bvl", {{"PVN_ID", "six"}});
    writeRecords("m3.bvl", {{"SendingMode", "2"}});

    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setMailingListID(1);
    EXPECT_EQ(s.m_lMailingList_PVN_ID, 6);
    EXPECT_EQ(s.PVN_ID(), 6);
    EXPECT_EQ(s.m_sPVNAccountName, "acme");
    EXPECT_EQ(s.m_sPVNPassword, "pw");

    s.setMailingListID(2); // no number: 0, and the account stays as it was
    EXPECT_EQ(s.m_lMailingList_PVN_ID, 0);
    EXPECT_EQ(s.m_sPVNAccountName, "acme");
    s.setMailingListID(3); // no record at all: likewise
    EXPECT_EQ(s.m_lSendingMode, 2);
    EXPECT_EQ(s.m_sPVNAccountName, "acme");
    EXPECT_EQ(s.PVN_ID(), 6);
}

TEST(MailingListSettings, LoadErrorsGoToTheReporterAndItsAnswerDecides)
{
    const QString damagedName = "m5.bvl";
    // A damaged file: defaults and one report; retry reads again.
    {
        QDir().mkpath(dataFolder() + "Settings");
        QFile f(settingsPath(damagedName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("garbage");
        f.close();
        ScopedReporter reporter({clsSettings::AnswerRetry, 0});
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.m_lSendingSeconds = 99;
        s.setMailingListID(5);
        ASSERT_EQ(reporter.reports().size(), 2u);
        EXPECT_EQ(reporter.reports()[0].procedure, "ctlMailingListSettings_MailingListID");
        EXPECT_EQ(reporter.reports()[0].number, -2147221501L);
        // The report names the damaged file among the many in the folder.
        EXPECT_TRUE(reporter.reports()[0].description.contains(settingsPath(damagedName)))
            << reporter.reports()[0].description.toStdString();
        expectDefaults(s);
    }
    // A number beyond 32 bits: continue leaves that member and reads on; leave stops there.
    writeRecords("m6.bvl", {{"SendingOrgName", "Org"},
                            {"SendingSeconds", "3000000000"},
                            {"SubscriptionPOPServer", "pop.example.com"},
                            {"SendingMode", "2"}});
    {
        ScopedReporter reporter({clsSettings::AnswerContinue});
        const auto s = loaded(6);
        ASSERT_EQ(reporter.reports().size(), 1u);
        EXPECT_EQ(reporter.reports()[0].number, BvnErr::Overflow);
        EXPECT_EQ(s->m_lSendingSeconds, 2);
        EXPECT_EQ(s->m_lSendingMode, 2);
        EXPECT_EQ(s->m_sSubscriptionRemovePOPServer, "pop.example.com");
    }
    {
        ScopedReporter reporter({0});
        const auto s = loaded(6);
        EXPECT_EQ(s->m_sSendingOrgName, "Org");
        EXPECT_EQ(s->m_lSendingMode, 0);
        EXPECT_EQ(s->m_sSubscriptionPOPServer, QString());
        EXPECT_EQ(s->m_sSubscriptionRemovePOPServer, QString());
    }
}

TEST(MailingListSettings, NegativeIdsNameTheirFileWithAMinus)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setMailingListID(-3);
    s.SaveMailingList();
    EXPECT_TRUE(QFile::exists(settingsPath("m-3.bvl")));
}
