/*
 * Checks how the reply settings of a mailing list become a list of mailboxes and the mailto
 * targets for leaving and joining. LoadAccounts reads the members of a clsSettings, set by hand or
 * loaded through LoadQueuedList, and adds entries to the Accounts() list of the same object.
 * RemoveMailto and SubscribeMailto work from the current members and need no LoadAccounts before
 * them. In the table tests the text in what names the case that failed.
 */
#include "support/SettingsFileFixture.h"

#include "shared/settings/clsAccounts.h"
#include "platform/BvnError.h"
#include "platform/Registry.h"
#include "shared/settings/clsSettings.h"

#include <gtest/gtest.h>

using namespace SettingsFileFixture;

namespace {

// A list with an own sending account and two separate mailboxes.
void fillMailboxes(clsSettings &s)
{
    // Server, login and password differ in all three groups and the IMAP values are 1, 0 and 1, so
    // a field copied from the wrong group can be noticed.
    s.m_sSendingPOPServer = "mail.example.com";
    s.m_sSendingLoginName = "news";
    s.m_sSendingPassword = "p1";
    s.m_lSendingIMAP = 1;
    s.m_sSubscriptionPOPServer = "sub.example.com";
    s.m_sSubscriptionSubscribeLogin = "join";
    s.m_sSubscriptionSubscribePassword = "p2";
    s.m_lSubscriptionIMAP = 0;
    s.m_sSubscriptionRemovePOPServer = "rem.example.com";
    s.m_sSubscriptionRemoveLogin = "leave";
    s.m_sSubscriptionRemovePassword = "p3";
    s.m_lSubscriptionRemoveIMAP = 1;
}

// Gives login@server for each entry in list order, so a comparison also checks the order in which
// the mailboxes were added.
QStringList logins(clsSettings &s)
{
    QStringList out;
    for (const auto &a : s.Accounts())
        out << a->m_sSendingLoginName + "@" + a->m_sSendingPOPServer;
    return out;
}

}

TEST(ReplyMailboxes, WhichMailboxesAreAdded)
{
    // The two switches work on their own: useBvn adds the sending account, and other adds the
    // subscription and removal mailboxes after it. With both at 0 the list stays empty.
    const struct {
        const char *what;
        qint32 useBvn, other;
        bool subscriptionLikeSending;
        QStringList expected;
    } cases[] = {
        {"sending account only", 1, 0, false, {"news@mail.example.com"}},
        {"no reply handling", 0, 0, false, {}},
        {"separate mailboxes only", 0, 1, false, {"join@sub.example.com", "leave@rem.example.com"}},
        {"all three", 1, 1, false, {"news@mail.example.com", "join@sub.example.com", "leave@rem.example.com"}},
        {"subscription box equals the sending one", 1, 1, true, {"news@mail.example.com", "leave@rem.example.com"}},
    };
    for (const auto &c : cases) {
        clsSettings s;
        fillMailboxes(s);
        s.m_lSubscriptionUseBVN = c.useBvn;
        s.m_lOtherAccounts = c.other;
        // Server and login now differ from the sending account in case only, and the mailbox
        // counts as the same one. Its password is still p2 against p1, so the password plays no
        // part in the match.
        if (c.subscriptionLikeSending) {
            s.m_sSubscriptionPOPServer = "MAIL.example.com";
            s.m_sSubscriptionSubscribeLogin = "NEWS";
        }
        s.LoadAccounts();
        EXPECT_EQ(logins(s), c.expected) << c.what;
    }

    clsSettings s;
    fillMailboxes(s);
    s.m_lSubscriptionUseBVN = 1;
    s.m_lOtherAccounts = 1;
    s.LoadAccounts();
    // Items are counted from 1. Whatever group a mailbox came from, its values are read from the
    // sending members of its entry, so the subscription password p2 is found in
    // m_sSendingPassword.
    EXPECT_EQ(s.Accounts().Item(1)->m_sSendingPassword, "p1");
    EXPECT_EQ(s.Accounts().Item(1)->m_lSendingIMAP, 1);
    EXPECT_EQ(s.Accounts().Item(2)->m_sSendingPassword, "p2");
    EXPECT_EQ(s.Accounts().Item(3)->m_lSendingIMAP, 1);
    // Every call adds to the list: the sending account twice, the others are found.
    s.LoadAccounts();
    // Three entries come from the first call and one more sending account from the second, which
    // makes 4 and not 6.
    EXPECT_EQ(s.Accounts().Count(), 4);
}

TEST(ReplyMailboxes, SendingAccountWithoutServerIsAddedAllTheSame)
{
    clsSettings s;
    s.m_lSubscriptionUseBVN = 1;
    // Nothing but the switch is set, so the sending account goes in with an empty server.
    s.LoadAccounts();
    ASSERT_EQ(s.Accounts().Count(), 1);
    EXPECT_EQ(s.Accounts().Item(1)->m_sSendingPOPServer, QString());
}

TEST(ReplyMailboxes, QueuedListLoadsTheListAndItsMailboxes)
{
    // The removal login has no server of its own and is taken to be on sub.example.com. There join
    // is already listed, so two entries come out and not three.
    writeRecords("m12.bvl", {{"SubscriptionUseBVN", "1"},
                             {"OtherAccounts", "1"},
                             {"SendingPOPServer", "mail.example.com"},
                             {"SendingLoginName", "news"},
                             {"SubscriptionPOPServer", "sub.example.com"},
                             {"SubscriptionSubscribeLogin", "join"},
                             {"SubscriptionRemoveLogin", "join"}}); // no removal server: same box
    // Both prefixes lead to list 12 and its file m12.bvl. The number after the two letters is the
    // list id that LoadQueuedList returns.
    for (const char *key : {"ml12", "PL12"}) {
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.setQueueKey(key);
        EXPECT_EQ(s.LoadQueuedList(), 12) << key;
        EXPECT_EQ(s.MailingListID(), 12);
        EXPECT_EQ(logins(s), QStringList({"news@mail.example.com", "join@sub.example.com"})) << key;
        // This name applies while the registry holds no DatabaseName. That is why the value below
        // is written only after this loop.
        EXPECT_EQ(s.DatabaseName(), "bvn.mdb");
    }

    Registry::write(Registry::Root::CurrentUser, "Software\\BVN\\2.0\\Settings", "DatabaseName", "other.mdb",
                    Registry::String);
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setQueueKey("ml12");
    s.LoadQueuedList();
    EXPECT_EQ(s.DatabaseName(), "other.mdb");

    // An unknown prefix, a prefix with no number and a prefix followed by letters all end in the
    // same error.
    for (const char *bad : {"mx12", "ml", "mlabc"}) {
        clsSettings t;
        t.setWorkingFolder(dataFolder());
        t.setQueueKey(bad);
        try {
            t.LoadQueuedList();
            ADD_FAILURE() << bad << " gave no error";
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), BvnErr::TypeMismatch) << bad;
        }
    }
}

TEST(ReplyMailboxes, ResponseAddresses)
{
    // Taken from the code under test, so the expected addresses follow when the domain changes.
    const QString domain = clsSettings::DeliveryServiceMailDomain();
    const struct {
        const char *what;
        qint32 mode, useBvn;
        const char *sending, *preview, *pvnEmail, *pvnAccount, *removeEmail, *subscribeEmail;
        const char *removeSubject;
        QString remove, subscribe;
    } cases[] = {
        {"own account", 0, 0, "news@example.com", "me@example.com", "", "", "", "", "Removal Confirmation",
         "news@example.com?subject=remove", "news@example.com?subject=Subscribe"},
        {"own account without sending address", 0, 0, "", "me@example.com", "", "", "", "", "x",
         "me@example.com?subject=remove", "me@example.com?subject=Subscribe"},
        {"delivery service", 2, 0, "news@example.com", "", "reply@pvn.example", "acme", "", "", "x",
         "reply@pvn.example?subject=remove", "reply@pvn.example?subject=Subscribe"},
        {"delivery service without reply address", 2, 0, "", "", "", "acme", "", "", "x",
         "acme@" + domain + "?subject=remove", "acme@" + domain + "?subject=Subscribe"},
        {"separate mailboxes in use", 0, 1, "news@example.com", "", "", "", "leave@example.com", "join@example.com",
         "x", "leave@example.com", "join@example.com"},
        {"separate mailboxes not in use", 0, 0, "news@example.com", "", "", "", "leave@example.com",
         "join@example.com", "x", "news@example.com?subject=remove", "news@example.com?subject=Subscribe"},
        {"removal address without @", 0, 1, "news@example.com", "", "", "", "leave.example.com", "join@example.com",
         "x", "news@example.com?subject=remove", "join@example.com"},
        {"empty removal address", 0, 1, "news@example.com", "", "", "", "", "join@example.com", "x",
         "news@example.com?subject=remove", "join@example.com"},
        {"empty removal subject", 0, 0, "news@example.com", "", "", "", "", "", "",
         "news@example.com?subject=", "news@example.com?subject=Subscribe"},
    };
    for (const auto &c : cases) {
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        // The id is chosen first, so the values of the case are the last ones written to the
        // members.
        s.setMailingListID(1);
        s.m_lSendingMode = c.mode;
        s.m_lSubscriptionUseBVN = c.useBvn;
        s.m_sSendingEmail = c.sending;
        s.m_sSendingEmailPreview = c.preview;
        s.m_sPVNEmail = c.pvnEmail;
        s.m_sPVNAccountName = c.pvnAccount;
        s.m_sSubscriptionRemoveEmail = c.removeEmail;
        s.m_sSubscriptionSubscribeEmail = c.subscribeEmail;
        s.m_sSubscriptionRemoveSubjectLine = c.removeSubject;
        // The stored subject line only decides whether the word remove appears. "Removal
        // Confirmation" and "x" both give subject=remove, and an empty one gives subject= with
        // nothing after it. The subscription subject does not depend on it.
        EXPECT_EQ(s.RemoveMailto(), c.remove) << c.what;
        EXPECT_EQ(s.SubscribeMailto(), c.subscribe) << c.what;
    }
}
