#include "platform/Folders.h"

#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

// The state folder, where each user's error log is kept, follows the desktop's base directory
// rules when BREVANT_HOME is not set: $XDG_STATE_HOME/Brevant, or ~/.local/state/Brevant
// when that is unset or not an absolute path. It is made on demand, the user's alone.
TEST(Folders, TheStateFolderIsTheUsersOwnUnderTheBaseDirectorySpecification)
{
    const QString home = TestEnvironment::home() + "user";
    const struct {
        const char *why;
        const char *xdgStateHome; // nullptr: unset
        QString expected;
    } cases[] = {
        {"unset", nullptr, home + "/.local/state/Brevant/"},
        {"an absolute path", "/elsewhere/state", TestEnvironment::home() + "elsewhere/state/Brevant/"},
        {"a relative path, which the base directory rules ignore", "state", home + "/.local/state/Brevant/"},
    };
    const QByteArray brevantHome = qgetenv("BREVANT_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    const QByteArray savedXdg = qgetenv("XDG_STATE_HOME");
    qunsetenv("BREVANT_HOME");
    qputenv("HOME", QFile::encodeName(home));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.xdgStateHome && c.xdgStateHome[0] == '/')
            qputenv("XDG_STATE_HOME", QFile::encodeName(TestEnvironment::home().chopped(1) + c.xdgStateHome));
        else if (c.xdgStateHome)
            qputenv("XDG_STATE_HOME", c.xdgStateHome);
        else
            qunsetenv("XDG_STATE_HOME");
        EXPECT_EQ(Folders::stateFolder(), c.expected);
        EXPECT_EQ(TestEnvironment::fileMode(c.expected), 0700);
    }
    EXPECT_FALSE(QDir("state").exists()) << "nothing is made relative to the working folder";
    qputenv("BREVANT_HOME", brevantHome);
    qputenv("HOME", savedHome);
    if (hadXdg)
        qputenv("XDG_STATE_HOME", savedXdg);
    else
        qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(Folders::stateFolder(), TestEnvironment::home() + "state/");
}

// The file boxes open in the desktop's documents folder, as the desktop names it, with
// BREVANT_HOME or without: BREVANT_HOME moves the programs' own folders, not the user's files.
// A documents folder not there yet is named all the same (the first start stores it before
// anything is written there) and is not made.
TEST(Folders, TheUsersDocumentsAreTheDesktopsWithOrWithoutBrevantHome)
{
    const QString brevantHome = TestEnvironment::home().chopped(1);
    const QString home = TestEnvironment::home() + "user";
    const QString xdgConfig = TestEnvironment::home() + "xdg-config";
    const struct {
        const char *why;
        bool brevantHome;
        const char *userDirsIn; // the folder below the home of the desktop's user-dirs.dirs; nullptr: none
        const char *documentsLine;
        QString expected;
    } cases[] = {
        {"BREVANT_HOME, the desktop's default", true, nullptr, nullptr, home + "/Documents/"},
        {"BREVANT_HOME, a folder the desktop names", true, ".config", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
         home + "/Papers/"},
        {"BREVANT_HOME, named in the XDG configuration folder", true, "../xdg-config",
         "XDG_DOCUMENTS_DIR=\"$HOME/Letters\"\n", home + "/Letters/"},
        {"without BREVANT_HOME, the desktop's default", false, nullptr, nullptr, home + "/Documents/"},
        {"without BREVANT_HOME, a folder the desktop names", false, ".config", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
         home + "/Papers/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QDir(home).removeRecursively();
        QDir(xdgConfig).removeRecursively();
        QDir().mkpath(home);
        if (c.userDirsIn) {
            const QString folder = home + "/" + c.userDirsIn;
            QDir().mkpath(folder);
            QFile dirs(folder + "/user-dirs.dirs");
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            dirs.write(c.documentsLine);
        }
        const bool inXdgConfig = c.userDirsIn && QByteArray(c.userDirsIn).startsWith("..");
        const ScopedEnvironment desktop({{"HOME", home},
                                         {"XDG_CONFIG_HOME", inXdgConfig ? std::optional<QString>(xdgConfig) : std::nullopt},
                                         {"XDG_DATA_HOME", std::nullopt},
                                         {"XDG_STATE_HOME", std::nullopt},
                                         {"BREVANT_HOME", c.brevantHome ? std::optional<QString>(brevantHome) : std::nullopt}});
        EXPECT_EQ(Folders::userDocumentsFolder(), c.expected);
        EXPECT_FALSE(QFileInfo::exists(c.expected)) << "the user's documents are not made";
        // The programs' own folders: under BREVANT_HOME when it is set, else the desktop's.
        if (c.brevantHome) {
            EXPECT_EQ(Folders::documentsFolder(), brevantHome + "/documents/Brevant/");
            EXPECT_EQ(Folders::defaultDataFolder(), brevantHome + "/data/");
            EXPECT_EQ(Folders::configFolder(), brevantHome + "/config/");
            EXPECT_EQ(Folders::stateFolder(), brevantHome + "/state/");
        } else {
            EXPECT_EQ(Folders::documentsFolder(), c.expected + "Brevant/");
            EXPECT_EQ(Folders::defaultDataFolder(), home + "/.local/share/Brevant/");
        }
    }
}

// The user's own programs that a program starts (a browser, a mail program, an HTML editor) keep
// the user's default for new files, while the program itself makes its files private.
TEST(Folders, ProgramsOfTheUserStartWithTheUsersDefaultForNewFiles)
{
    const ScopedUmask desktop(022);
    Folders::makeNewFilesPrivate();
    auto umaskOfChild = [](bool usersDefault) {
        const QString out = TestEnvironment::home() + QStringLiteral("umask-%1").arg(usersDefault);
        {
            std::optional<Folders::UsersDefaultForNewFiles> guard;
            if (usersDefault)
                guard.emplace();
            EXPECT_TRUE(QProcess::startDetached("/bin/sh", {"-c", "umask > \"$0\"", out}));
        }
        QDeadlineTimer deadline(10000);
        while (!QFileInfo(out).size() && !deadline.hasExpired())
            QTest::qWait(20);
        return QString::fromLatin1(TestEnvironment::readFile(out)).trimmed();
    };
    EXPECT_EQ(umaskOfChild(false), "0077");
    EXPECT_EQ(umaskOfChild(true), "0022");
}
