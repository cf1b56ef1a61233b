// A failed write names its file and its cause, a full disk as a full disk; and the small file
// system of the full-disk tests really runs out.

#include "platform/WriteFailure.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QLockFile>

#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

TEST(SmallDisk, AWriteBeyondWhatIsLeftFails)
{
    SmallDisk disk(TestEnvironment::home() + QStringLiteral("small"), 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    ASSERT_TRUE(disk.leaveFree(8192));
    EXPECT_LE(disk.freeBytes(), 8192);
    QFile f(disk.folder() + QStringLiteral("/big"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'x');
    EXPECT_LT(f.write(block), qint64(block.size())) << "64 KB fitted into 8 KB";
    f.close();
    disk.makeRoom();
    EXPECT_GT(disk.freeBytes(), 900 * 1024);
}

TEST(WriteFailure, AFullDiskIsNamedAsOneWithItsFile)
{
    SmallDisk disk(TestEnvironment::home() + QStringLiteral("small"), 256 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    ASSERT_TRUE(disk.leaveFree(0));
    const QString path = disk.folder() + QStringLiteral("/job.pub");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    errno = 0;
    const bool written = f.write(QByteArray(8192, 'x')) == 8192 && f.flush();
    const int err = errno;
    ASSERT_FALSE(written);
    const BvnError e = WriteFailure::error(path, err);
    EXPECT_EQ(e.number(), BvnErr::DiskFull);
    EXPECT_EQ(e.description(), QStringLiteral("The disk is full: %1 could not be written.").arg(path));
}

// Each way the programs write, on a disk with no room: the cause found is a full disk (Qt keeps
// no errno of its own, and QLockFile tells no cause at all), and a file being replaced stays as
// it was.
TEST(WriteFailure, EachWayOfWritingFindsAFullDisk)
{
    SmallDisk disk(TestEnvironment::home() + QStringLiteral("small"), 256 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    const QString kept = disk.folder() + QStringLiteral("/kept.txt");
    ASSERT_EQ(WriteFailure::replaceFile(kept, "before"), 0);
    ASSERT_TRUE(disk.leaveFree(0));
    const QByteArray block(64 * 1024, 'y');
    const struct {
        const char *way;
        std::function<int()> write;
    } cases[] = {
        {"a lock file made",
         [&] {
             QLockFile lock(disk.folder() + QStringLiteral("/x.lock"));
             EXPECT_FALSE(lock.tryLock(0));
             EXPECT_NE(lock.error(), QLockFile::LockFailedError) << "taken for another holder";
             return WriteFailure::causeOf(lock);
         }},
        {"a file replaced", [&] { return WriteFailure::replaceFile(kept, block); }},
        {"a file written unbuffered",
         [&] {
             QFile f(disk.folder() + QStringLiteral("/new.txt"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
             return WriteFailure::writeAll(f, block);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        EXPECT_EQ(c.write(), ENOSPC);
        EXPECT_EQ(TestEnvironment::readFile(kept), QByteArray("before"));
    }
}
