/*
 * Checks the list of mail accounts: matching by login and server, positions that count from 1, and
 * what adding, deleting and clearing do to the entries.
 */
#include "shared/settings/clsAccounts.h"

#include <gtest/gtest.h>

TEST(clsAccounts, IsLoadedComparesServerAndLoginWithoutCase)
{
    clsAccounts list;
    EXPECT_FALSE(list.IsLoaded("bob", "mail.example.com"));
    list.Add("Bob", "Mail.Example.com");
    // Login and server must both match; the last two cases each get just one of them right.
    const struct {
        const char *login;
        const char *server;
        bool loaded;
    } cases[] = {
        {"bob", "mail.example.com", true},
        {"BOB", "MAIL.EXAMPLE.COM", true},
        {"alice", "mail.example.com", false},
        {"bob", "pop.example.com", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list.IsLoaded(c.login, c.server), c.loaded) << c.login << " " << c.server;
}

TEST(clsAccounts, KeepsTheOrderOfAddingAndWorksOffFromTheFront)
{
    clsAccounts list;
    const auto first = list.Add("send", "s.example.com");
    first->m_sSendingPassword = "pw";
    first->m_lSendingIMAP = 1;
    list.Add("sub", "sub.example.com");
    list.Add("rem", "rem.example.com");
    list.Add("rem", "rem.example.com"); // duplicates are accepted
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Item(1), first);
    EXPECT_EQ(list.Item(1)->m_sSendingPassword, "pw");
    EXPECT_EQ(list.Item(1)->m_lSendingIMAP, 1);
    EXPECT_EQ(list.Item(2)->m_sSendingLoginName, "sub");
    EXPECT_EQ(list.Item(2)->m_sSendingPOPServer, "sub.example.com");
    EXPECT_EQ(list.Item(2)->m_sSendingPassword, QString());
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(5), nullptr);

    list.Delete(9); // nothing there: nothing happens
    EXPECT_EQ(list.Count(), 4);
    // The rest move up, so a caller can work through the list by taking Item(1) and deleting it
    // until Count is 0.
    list.Delete(1);
    EXPECT_EQ(list.Item(1)->m_sSendingLoginName, "sub");
    // The list gives up its own hold on the entry, and the pointer returned by Add keeps it alive.
    EXPECT_EQ(first->m_sSendingLoginName, "send"); // still valid for whoever holds it
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}
