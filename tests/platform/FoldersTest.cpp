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
