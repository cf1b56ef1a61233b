#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modLockFiles.h"
#include "platform/BvnError.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

#include <sys/file.h>

namespace {

// A lock file as the given bytes, last written `ageSecs` ago.
void writeLockFile(const QString &path, const QByteArray &bytes, int ageSecs)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.flush();
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime));
}

}

// One holder at a time; the next waits, and is refused when the lock is not given up in time.
TEST(HandOverLock, OneHolderAtATime)
{
    std::optional<clsHandOverLock> first;
    first.emplace();
    QElapsedTimer waited;
    waited.start();
    EXPECT_THROW(clsHandOverLock(200), BvnError);
    EXPECT_GE(waited.elapsed(), 150) << "the second waited for the first";
    first.reset();
    EXPECT_NO_THROW(clsHandOverLock(200));
}

// A lock left behind by a program that has ended is taken over at once.
TEST(HandOverLock, LeftByAnEndedProgramIsTakenOver)
{
    // A process that has ended: its id is free (ids are not reused this soon).
    qint64 pid = 0;
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("/bin/true"), {}, QString(), &pid));
    QElapsedTimer gone;
    gone.start();
    while (QFile::exists(QStringLiteral("/proc/%1/status").arg(pid)) && gone.elapsed() < 5000)
        QThread::msleep(10);
    QDir().mkpath(modHandOver::folder());
    QFile lock(modHandOver::folder() + QStringLiteral("handover.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nBrevwatch\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QElapsedTimer waited;
    waited.start();
    EXPECT_NO_THROW(clsHandOverLock(5000));
    EXPECT_LT(waited.elapsed(), 4000);
}

// A lock file that names no holder (left half made when the machine went down) is taken over once
// it is older than a holder needs to write its name; a running holder keeps its file.
TEST(HandOverLock, FileThatNamesNoHolderIsTakenOverWhenOld)
{
    const QString path = clsHandOverLock::path();
    const QByteArray zeros(24, '\0');
    const QByteArray thisProgram = QByteArray::number(QCoreApplication::applicationPid()) + "\n"
                                   + QCoreApplication::applicationName().toUtf8() + "\n"
                                   + QSysInfo::machineHostName().toUtf8() + "\n";
    struct Case {
        const char *name;
        QByteArray bytes;
        int ageSecs;
        bool held;    // a running holder has the file open under its lock
        bool removed;
    };
    const Case cases[] = {
        {"empty, an hour old", {}, 3600, false, true},
        {"zeros, an hour old", zeros, 3600, false, true},
        {"garbled text, an hour old", "\xff\xfegarbage\nBrevsend\n", 3600, false, true},
        {"a process id of 0", "0\nBrevsend\n", 3600, false, true},
        {"empty and just made: its holder may be writing its name", {}, 0, false, false},
        {"empty, old, but held by a running holder", {}, 3600, true, false},
        {"naming this running program, an hour old", thisProgram, 3600, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        writeLockFile(path, c.bytes, c.ageSecs);
        QFile holder(path);
        if (c.held) {
            ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
            ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
        }
        EXPECT_EQ(modLockFiles::removeUnreadable(path), c.removed);
        EXPECT_EQ(QFile::exists(path), !c.removed);
        if (c.removed) {
            QElapsedTimer waited;
            waited.start();
            writeLockFile(path, c.bytes, c.ageSecs);
            EXPECT_NO_THROW(clsHandOverLock(5000));
            EXPECT_LT(waited.elapsed(), 4000) << "taken over at once";
        }
        holder.close();
    }
    QFile::remove(path);
}

// Values of default.pub and params.txt stay on their line and in their column.
TEST(HandOverLock, JobValuesCarryNoLineBreakOrTab)
{
    modHandOver::JobDescription job;
    job.publicationTitle = QStringLiteral("Club\r\nHTML=/etc/passwd");
    job.mailingListID = 3;
    job.subjectLine = QStringLiteral("Hello\nText=/etc/shadow\tnow\r");
    modHandOver::writeDefaultPub(job);
    const QString pub = QString::fromUtf8(TestEnvironment::readFile(modHandOver::defaultPubPath()));
    EXPECT_EQ(pub, QStringLiteral("[Publish]\r\nPublicationTitle=Club HTML=/etc/passwd\r\nTemplateID=0\r\nMailingListID=3\r\n"
                                  "PublicationID=0\r\nSubjectLine=Hello Text=/etc/shadow now \r\n"));

    modHandOver::writeParamsTxt(QStringLiteral("Spring\tnews\r\nx"), QStringLiteral("news@example.org\t"));
    EXPECT_EQ(TestEnvironment::readFile(modHandOver::paramsTxtPath()),
              QByteArray("SubjectLine\tAltEmail\tScheduleDate\tScheduleTime\r\nSpring news x\tnews@example.org \t\t"));
}

// A lock file the disk has no room for is nobody's lock: the holder-to-be hears of the full disk
// and the file, never of another program handing a mailing over.
TEST(HandOverLock, ALockFileThatCannotBeWrittenIsNoOtherProgram)
{
    SmallDisk disk(modHandOver::folder(), 256 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    ASSERT_TRUE(disk.leaveFree(0));
    try {
        clsHandOverLock lock;
        ADD_FAILURE() << "held on a full disk";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), BvnErr::DiskFull);
        EXPECT_EQ(e.description(), QStringLiteral("The disk is full: %1 could not be written.").arg(clsHandOverLock::path()));
    }
    disk.makeRoom();
    EXPECT_NO_THROW(clsHandOverLock());
}
