#include "platform/Folders.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The state folder, where each user's error log is kept, follows the base directory
// specification when BREVANT_HOME is not set: $XDG_STATE_HOME/Brevant, or ~/.local/state/Brevant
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
        {"a relative path, which the specification ignores", "state", home + "/.local/state/Brevant/"},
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
