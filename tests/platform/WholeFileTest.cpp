// A file another program reads goes into place whole or not at all, and a write that failed
// anywhere on the way is told with the file's name and its cause.

#include "platform/WholeFile.h"

#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"
#include "support/UserCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(WholeFile, PutInPlaceOnlyWhenEveryByteWasWritten)
{
    SmallDisk disk(TestEnvironment::home() + QStringLiteral("small"), 4 << 20);
    SKIP_UNLESS_MOUNTED(disk);
    const QString path = disk.folder() + QStringLiteral("/publish.dat");
    const struct Case {
        const char *why;
        qint64 free;
        qint64 size;
        int pieces;     // the bytes written in this many calls
        bool writeFails; // a call of write() already says so
        bool placed;
    } cases[] = {
        {"room enough: the file replaces the one before", 1 << 20, 300 * 1024, 3, false, true},
        {"bytes still gathered when the disk is full fail at the commit", 0, 2000, 1, false, false},
        {"a file far past the room fails at the write that meets the end", 64 * 1024, 1 << 20, 16, true, false},
        {"the last few bytes past the room are found as well", 8192, 8192 + 10, 1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        disk.makeRoom();
        {
            QFile before(path);
            ASSERT_TRUE(before.open(QIODevice::WriteOnly | QIODevice::Truncate));
            before.write("before");
        }
        ASSERT_TRUE(disk.leaveFree(c.free));
        const QByteArray bytes(c.size, 'x');
        WholeFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        bool refused = false;
        for (int i = 0; i < c.pieces; ++i) {
            const QByteArray piece = bytes.mid(i * (c.size / c.pieces), i + 1 < c.pieces ? c.size / c.pieces : -1);
            refused = refused || file.write(piece) != piece.size();
        }
        EXPECT_EQ(refused, c.writeFails);
        try {
            file.commit();
            EXPECT_TRUE(c.placed) << "committed without an error";
        } catch (const BvnError &e) {
            EXPECT_FALSE(c.placed) << e.description().toStdString();
            EXPECT_EQ(e.number(), BvnErr::DiskFull);
            EXPECT_EQ(e.description(), QStringLiteral("The disk is full: %1 could not be written.").arg(path));
        }
        EXPECT_EQ(TestEnvironment::readFile(path), c.placed ? bytes : QByteArray("before"));
        EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files), QStringList{"publish.dat"}) << "no temporary file is left";
        if (c.placed) {
            EXPECT_EQ(TestEnvironment::fileMode(path), 0600);
        }
    }

    // Dropped unasked, nothing changes; a folder that is not there is named as the cause.
    disk.makeRoom();
    {
        WholeFile dropped(path);
        ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
        dropped.write("new");
    }
    EXPECT_EQ(TestEnvironment::readFile(path), QByteArray("before"));
    const QString nowhere = disk.folder() + QStringLiteral("/gone/default.pub");
    try {
        WholeFile::save(nowhere, "x");
        ADD_FAILURE() << "written into a folder that is not there";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("%1 could not be written: No such file or directory.").arg(nowhere));
    }
}

// What a write under way has under its temporary name is found as the leftover of that file's
// write; the user's own files beside it, named as temporaries are, are not, nor the file itself.
TEST(WholeFile, OnlyAWritesOwnTemporaryIsFoundAsItsLeftover)
{
    const QString folder = TestEnvironment::home() + QStringLiteral("hand-over/");
    ASSERT_TRUE(QDir().mkpath(folder));
    UserCopies::place(folder);
    for (const char *name : {"default.pub", "publish.dat", "params.txt", "confirm7.pub", "sending.pos", "~import.txt"}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1String(name);
        WholeFile::save(path, "in place");
        WholeFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("under way");
        ASSERT_TRUE(file.flush());
        const QStringList found = WholeFile::leftBehind(path);
        ASSERT_EQ(found.size(), 1) << found.join(u' ').toStdString();
        EXPECT_EQ(TestEnvironment::readFile(found[0]), QByteArray("under way"));
        EXPECT_EQ(WholeFile::writtenAs(QFileInfo(found[0]).fileName()), QLatin1String(name));
        file.cancel();
        EXPECT_TRUE(WholeFile::leftBehind(path).isEmpty());
    }
    EXPECT_EQ(UserCopies::changed(folder), QStringList());
}
