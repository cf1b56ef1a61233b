/*
 * Exercises an ordered list of names with an archived flag, first in memory and then through its
 * text file. The file tests put exact bytes into view.dat, load them and compare the entries or
 * the bytes written back. Failures are recognised by the number of the thrown BvnError.
 */
#include "main/ground/clsViews.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Creates the folder with its parents and also succeeds when it is there already, so tests can
// call it in any order. The closing slash lets callers append a file name.
QString settingsFolder()
{
    const QString folder = TestEnvironment::home() + QStringLiteral("data/Settings/");
    QDir().mkpath(folder);
    return folder;
}

// ASSERT_TRUE leaves just this helper, and works only because it returns void. The file is closed
// on return, so the bytes are on disk before a test loads them.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text keeps a file that cannot be opened distinct from an empty one.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}

TEST(clsViewsTest, ArchivedRegistersUnknownNamesAsShown)
{
    clsViews views;
    // Asking is not a pure read: an unknown name is appended with the flag false, which takes the
    // count from 0 to 1.
    EXPECT_FALSE(views.Archived(QStringLiteral("!template4")));
    EXPECT_EQ(views.Count(), 1);
    // Names differing only in case are two views.
    EXPECT_FALSE(views.Archived(QStringLiteral("!Template4")));
    EXPECT_EQ(views.Count(), 2);
}

TEST(clsViewsTest, AddKeepsTheFirstFlagAndSetArchivedAddsNothing)
{
    clsViews views;
    EXPECT_TRUE(views.Add(QStringLiteral("!issue1"), true));
    EXPECT_FALSE(views.Add(QStringLiteral("!issue1"), false));
    EXPECT_TRUE(views.Archived(QStringLiteral("!issue1")));

    // An unknown name is ignored here. It is the question two lines below that registers !card9,
    // as shown.
    views.SetArchived(QStringLiteral("!card9"), true);
    EXPECT_EQ(views.Count(), 1);
    EXPECT_FALSE(views.Archived(QStringLiteral("!card9")));

    views.SetArchived(QStringLiteral("!issue1"), false);
    EXPECT_FALSE(views.Archived(QStringLiteral("!issue1")));
}

TEST(clsViewsTest, DeleteKeepsTheOrderOfTheOthers)
{
    clsViews views;
    for (const char *n : {"a", "b", "c"})
        views.Add(QString::fromLatin1(n), false);
    views.Delete(QStringLiteral("b"));
    views.Delete(QStringLiteral("zz"));
    ASSERT_EQ(views.Count(), 2);
    // Positions count from 1, and "c" moves from 3 to 2 once "b" is gone.
    EXPECT_EQ(views.Name(1), QStringLiteral("a"));
    EXPECT_EQ(views.Name(2), QStringLiteral("c"));
    views.SetArchived(QStringLiteral("c"), true); // the index still finds entries after a delete
    EXPECT_TRUE(views.Archived(QStringLiteral("c")));
    views.Delete(QStringLiteral("a"));
    views.Delete(QStringLiteral("c"));
    EXPECT_EQ(views.Count(), 0);
}

TEST(clsViewsTest, FlagTextsLoadAsTheBooleanTheyRead)
{
    struct Case {
        const char *flag;
        bool archived;
    } cases[] = {{"-1", true}, {"0", false}, {"1", true}, {"7", true}, {"True", true}, {"false", false}};
    const QString path = settingsFolder() + QStringLiteral("view.dat");
    for (const Case &c : cases) {
        // No line end follows the entry, because an empty last line would count as unreadable.
        writeBytes(path, QByteArray("!calendar2\t") + c.flag);
        clsViews views;
        views.LoadViewItems(path);
        EXPECT_EQ(views.Archived(QStringLiteral("!calendar2")), c.archived) << c.flag;
        views.WriteViewItems(path);
        // Saving normalises the flag: "7" loads as true and comes back as "-1", "false" comes back
        // as "0".
        EXPECT_EQ(readBytes(path), QByteArray("!calendar2\t") + (c.archived ? "-1" : "0")) << c.flag;
    }
}

TEST(clsViewsTest, WritesInOrderWithoutATrailingLineEnd)
{
    const QString path = settingsFolder() + QStringLiteral("view.dat");
    clsViews views;
    views.Add(QStringLiteral("!mailinglist3"), true);
    // Called for its side effect: it enters !template1 with the flag false, seen below as "0".
    views.Archived(QStringLiteral("!template1"));
    views.Add(QString::fromUtf8("!issue\u00e98"), false); // Windows-1252 on disk
    views.WriteViewItems(path);
    // The literal is split after \xe9 because a hex escape takes in every hex digit that follows,
    // so the 8 would become part of it.
    EXPECT_EQ(readBytes(path), QByteArray("!mailinglist3\t-1\r\n!template1\t0\r\n!issue\xe9" "8\t0"));

    clsViews again;
    again.LoadViewItems(path);
    ASSERT_EQ(again.Count(), 3);
    EXPECT_TRUE(again.Archived(QStringLiteral("!mailinglist3")));
    EXPECT_EQ(again.Name(3), QString::fromUtf8("!issue\u00e98"));
}

TEST(clsViewsTest, EmptyListsAndFiles)
{
    const QString path = settingsFolder() + QStringLiteral("view.dat");
    clsViews views;
    views.LoadViewItems(path); // a missing file is created empty
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(views.Count(), 0);
    views.WriteViewItems(path);
    EXPECT_EQ(QFile(path).size(), 0);
}

TEST(clsViewsTest, LoadingAgainKeepsTheFlagsSetInTheRun)
{
    const QString path = settingsFolder() + QStringLiteral("view.dat");
    writeBytes(path, "!card4\t0");
    clsViews views;
    views.LoadViewItems(path);
    // The file still says 0, so the second load meets a known name and must neither reset its flag
    // nor add it twice.
    views.SetArchived(QStringLiteral("!card4"), true);
    views.LoadViewItems(path);
    EXPECT_TRUE(views.Archived(QStringLiteral("!card4")));
    EXPECT_EQ(views.Count(), 1);
}

TEST(clsViewsTest, AnUnreadableLineStopsTheLoadingWithATypeMismatch)
{
    struct Case {
        const char *bytes;
        int loaded;
    } cases[] = {
        {"!a\t-1\r\n!b\t0\r\n", 2}, // the empty line after a final CR LF
        {"!a\t-1\r\n!b\r\n!c\t0", 1}, // no TAB
        {"!a\tyes\r\n!b\t0", 0},      // neither number nor True/False
    };
    const QString path = settingsFolder() + QStringLiteral("view.dat");
    for (const Case &c : cases) {
        writeBytes(path, c.bytes);
        clsViews views;
        try {
            // Entries read before the bad line stay in the list. In the second case !a is loaded,
            // !b has no TAB and raises the error, and !c is never reached, which leaves a count of
            // 1.
            views.LoadViewItems(path);
            ADD_FAILURE() << "no error for " << c.bytes;
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), 13) << c.bytes;
        }
        EXPECT_EQ(views.Count(), c.loaded) << c.bytes;
    }
}

TEST(clsViewsTest, MissingSettingsFolderIsAPathError)
{
    clsViews views;
    try {
        // A missing file is created on loading, but a missing folder is not: that gives error 76.
        views.LoadViewItems(TestEnvironment::home() + QStringLiteral("nowhere/Settings/view.dat"));
        ADD_FAILURE() << "no error";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), 76);
    }
}

TEST(clsViewsTest, TheFileLiesInTheDataFoldersSettingsFolder)
{
    EXPECT_EQ(clsViews::viewFile(QStringLiteral("/d/data")), QStringLiteral("/d/data/Settings/view.dat"));
    EXPECT_EQ(clsViews::viewFile(QStringLiteral("/d/data/")), QStringLiteral("/d/data/Settings/view.dat"));
}
