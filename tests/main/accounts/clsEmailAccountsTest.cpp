#include "AccountsFixture.h"

#include "main/accounts/AccountStores.h"
#include "main/accounts/clsEmailAccounts.h"


namespace {

struct Found {
    QString email, realName, pop, smtp, login;
    qint32 authenticated;
    bool operator==(const Found &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Found &f)
{
    return os << f.email.toStdString() << "|" << f.realName.toStdString() << "|" << f.pop.toStdString() << "|"
              << f.smtp.toStdString() << "|" << f.login.toStdString() << "|" << f.authenticated;
}

Found found(const clsEmailAccount &a)
{
    return {a.Email, a.RealName, a.POPServer, a.SMTPServer, a.LoginName, a.Authenticated};
}

QList<Found> listed()
{
    clsEmailAccounts accounts;
    accounts.ListAccounts();
    QList<Found> out;
    for (qint32 i = 1; i <= accounts.Count(); ++i)
        out << found(*accounts.Item(i));
    return out;
}

void write(const QString &file, const QString &text)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

}

using Accounts = AccountsTest;

TEST_F(Accounts, EveryProgramsAccountsAreFoundInTheirOrder)
{
    // Thunderbird first (its Local Folders server passed over, the installation's profile read,
    // no password), then Claws Mail without its loopback, web-mail and news accounts, then
    // Evolution's IMAP account joined to its identity and transport, then KMail's two resources,
    // which share the default identity and so the address.
    const QList<Found> expected = {
        {"tb@tbird.example", QString::fromUtf8("Thünder \"TB\" Bird"), "imap.tbird.example", "smtp.tbird.example", "tb.user", 0},
        {"claws@claws.example", "Claws Person", "pop.claws.example", "smtp.claws.example", "clawsuser", 1},
        {"nodot@localhost", "", "imap.claws.example", "smtp.nodot.example", "nodot@localhost", 0},
        {"Evo@evo.example", "Evo Lution", "imap.evo.example", "smtp.evo.example", "evouser", 1},
        {"kmail@kde.example", "K Mail", "imap.kde.example", "smtp.kde.example", "kuser", 1},
        {"kmail@kde.example", "K Mail", "pop.kde.example", "smtp.kde.example", "kpop", 1},
    };
    EXPECT_EQ(listed(), expected);
    clsEmailAccounts accounts;
    accounts.ListAccounts();
    for (qint32 i = 1; i <= accounts.Count(); ++i)
        EXPECT_TRUE(accounts.Item(i)->Password.isEmpty()) << i;
}

TEST_F(Accounts, XdgConfigHomeMovesTheConfigStores)
{
    QDir(path(".config")).rename(path(".config"), path("elsewhere"));
    EXPECT_EQ(listed().size(), 3) << "without the config folder only Thunderbird and Claws Mail remain";
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("elsewhere")));
    EXPECT_EQ(listed().size(), 6);
}

TEST_F(Accounts, TheSearchTakesOnlyTheKnownFilesAndNoLinkOutOfTheirFolders)
{
    QTemporaryDir outside;
    write(outside.path() + "/prefs.js", QStringLiteral("user_pref(\"mail.accountmanager.accounts\", \"account1\");\n"
                                                      "user_pref(\"mail.account.account1.server\", \"server1\");\n"
                                                      "user_pref(\"mail.account.account1.identities\", \"id1\");\n"
                                                      "user_pref(\"mail.server.server1.type\", \"pop3\");\n"
                                                      "user_pref(\"mail.identity.id1.useremail\", \"outside@x.example\");\n"));
    write(outside.path() + "/9999.source", QStringLiteral("[Mail Account]\nBackendName=pop\nIdentityUid=2222\n"
                                                         "[Authentication]\nHost=pop.outside.example\n"));
    const QString prefs = path(".thunderbird/abcd.default-release/prefs.js");
    QFile::remove(prefs);
    ASSERT_TRUE(QFile::link(outside.path() + "/prefs.js", prefs));
    ASSERT_TRUE(QFile::link(outside.path() + "/9999.source", path(".config/evolution/sources/9999.source")));
    const QList<Found> found = listed();
    for (const Found &f : found) {
        EXPECT_NE(f.email, QStringLiteral("outside@x.example"));
        EXPECT_NE(f.pop, QStringLiteral("pop.outside.example"));
    }
    // The KMail resource in a folder below the config folder is not looked for either.
    for (const Found &f : found)
        EXPECT_NE(f.login, QStringLiteral("knested"));
    EXPECT_EQ(found.size(), 5);
}

TEST_F(Accounts, ThunderbirdProfilesAndAccounts)
{
    const QString list = path(".thunderbird/profiles.ini");
    const QString prefs = path(".thunderbird/abcd.default-release/prefs.js");
    const struct {
        const char *why;
        const char *profiles; // empty: leave the fixture's
        const char *prefs;    // empty: leave the fixture's
        const char *email;
        const char *smtp;
    } cases[] = {
        {"the installation's profile wins over the one marked default", "", "", "tb@tbird.example", "smtp.tbird.example"},
        {"without an installation the profile marked default is read",
         "[Profile0]\nIsRelative=1\nPath=abcd.default-release\n[Profile1]\nIsRelative=1\nPath=zzzz.default\nDefault=1\n", "",
         "old@old.example", ""},
        {"without either the first profile is read",
         "[Profile0]\nIsRelative=1\nPath=abcd.default-release\n[Profile1]\nIsRelative=1\nPath=zzzz.default\n", "",
         "tb@tbird.example", "smtp.tbird.example"},
        {"a relative profile that leaves the folder is not read", "[Install1]\nDefault=../.claws-mail\n", "", "", ""},
        {"an identity without its own server sends through the default one", "",
         "user_pref(\"mail.accountmanager.accounts\", \"account3\");\n"
         "user_pref(\"mail.account.account3.server\", \"server3\");\n"
         "user_pref(\"mail.account.account3.identities\", \"id3\");\n"
         "user_pref(\"mail.server.server3.type\", \"pop3\");\n"
         "user_pref(\"mail.server.server3.hostname\", \"pop.tb.example\");\n"
         "user_pref(\"mail.identity.id3.useremail\", \"three@tb.example\");\n"
         "user_pref(\"mail.smtp.defaultserver\", \"smtp9\");\n"
         "user_pref(\"mail.smtpserver.smtp9.hostname\", \"smtp.default.example\");\n",
         "three@tb.example", "smtp.default.example"},
        {"only Local Folders: no account", "",
         "user_pref(\"mail.accountmanager.accounts\", \"account1\");\n"
         "user_pref(\"mail.account.account1.server\", \"server1\");\n"
         "user_pref(\"mail.server.server1.type\", \"none\");\n",
         "", ""},
    };
    const QString givenList = QString::fromUtf8([&] { QFile f(list); f.open(QIODevice::ReadOnly); return f.readAll(); }());
    const QString givenPrefs = QString::fromUtf8([&] { QFile f(prefs); f.open(QIODevice::ReadOnly); return f.readAll(); }());
    for (const auto &c : cases) {
        write(list, *c.profiles ? QString::fromUtf8(c.profiles) : givenList);
        write(prefs, *c.prefs ? QString::fromUtf8(c.prefs) : givenPrefs);
        clsEmailAccount a;
        const bool ok = a.ExtractEmailSettings(clsEmailAccount::Thunderbird, QString());
        EXPECT_EQ(ok, *c.email != 0) << c.why;
        EXPECT_EQ(a.Email, QString::fromUtf8(c.email)) << c.why;
        EXPECT_EQ(a.SMTPServer, QString::fromUtf8(c.smtp)) << c.why;
    }
}

TEST_F(Accounts, ReadingByMailType)
{
    const struct {
        const char *why;
        qint32 type;
        const char *location;
        bool found;
    } cases[] = {
        {"a Claws section that is there", clsEmailAccount::ClawsMail, "Account: 1", true},
        {"a Claws section that is not", clsEmailAccount::ClawsMail, "Account: 9", false},
        {"an Evolution source outside the sources folder", clsEmailAccount::Evolution, "/etc/passwd", false},
        {"a KMail resource outside the config folder", clsEmailAccount::KMail, "/etc/passwd", false},
        {"a type beyond the programs", 5, "", false},
        {"a type that names no program", -1, "", false},
        {"Exchange has no store here", 4, "", false},
    };
    for (const auto &c : cases) {
        clsEmailAccount a;
        EXPECT_EQ(a.ExtractEmailSettings(c.type, QString::fromUtf8(c.location)), c.found) << c.why;
        if (!c.found) {
            EXPECT_EQ(found(a), (Found{"", "", "", "", "", 0})) << c.why;
        }
    }
}

TEST_F(Accounts, TheListAddsAddressesPositionsAndLetterCase)
{
    clsEmailAccounts accounts;
    EXPECT_EQ(accounts.Count(), 0);
    EXPECT_EQ(accounts.Add(clsEmailAccount::ClawsMail, "Account: 9"), nullptr);
    EXPECT_EQ(accounts.Count(), 0);
    accounts.ListAccounts();
    ASSERT_EQ(accounts.Count(), 6);
    EXPECT_EQ(accounts.Item(0), nullptr);
    EXPECT_EQ(accounts.Item(7), nullptr);
    EXPECT_EQ(accounts.Item(QStringLiteral("x")), nullptr);
    // Letter case aside, the first of two equal addresses; nothing trimmed.
    EXPECT_EQ(accounts.ItemByEmail("KMAIL@kde.example"), accounts.Item(5));
    EXPECT_EQ(accounts.ItemByEmail(" kmail@kde.example"), nullptr);
    const auto held = accounts.Item(1);
    accounts.Delete(0);
    accounts.Delete(7);
    EXPECT_EQ(accounts.Count(), 6);
    accounts.Delete(1);
    EXPECT_EQ(accounts.Count(), 5);
    EXPECT_EQ(accounts.Item(1)->Email, QStringLiteral("claws@claws.example"));
    // A second search adds everything again; an account still held outlives the list's clearing.
    accounts.ListAccounts();
    EXPECT_EQ(accounts.Count(), 11);
    accounts.Clear();
    EXPECT_EQ(accounts.Count(), 0);
    EXPECT_EQ(held->Email, QStringLiteral("tb@tbird.example"));
}

TEST_F(Accounts, AHomeWithoutMailProgramsGivesAnEmptyList)
{
    useEmptyHome();
    EXPECT_TRUE(listed().isEmpty());
    qunsetenv("HOME");
    EXPECT_TRUE(listed().isEmpty());
}
