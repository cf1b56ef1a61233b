#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modHandOver.h"
#include "platform/BvnError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

// Values of default.pub and params.txt stay on their line and in their column.
TEST(HandOverLock, JobValuesCarryNoLineBreakOrTab)
{
    modHandOver::JobDescription job;
    job.publicationTitle = QStringLiteral("Club\r\nHTML=/etc/passwd");
    job.mailingListID = 3;
    job.subjectLine = QStringLiteral("Hello\nText=/etc/shadow\tnow\r");
    modHandOver::writeDefaultPub(job);
    const QString pub = QString::fromUtf8(readFile(modHandOver::defaultPubPath()));
    EXPECT_EQ(pub, QStringLiteral("[Publish]\r\nPublicationTitle=Club HTML=/etc/passwd\r\nTemplateID=0\r\nMailingListID=3\r\n"
                                  "PublicationID=0\r\nSubjectLine=Hello Text=/etc/shadow now \r\n"));

    modHandOver::writeParamsTxt(QStringLiteral("Spring\tnews\r\nx"), QStringLiteral("news@example.org\t"));
    EXPECT_EQ(readFile(modHandOver::paramsTxtPath()),
              QByteArray("SubjectLine\tAltEmail\tScheduleDate\tScheduleTime\r\nSpring news x\tnews@example.org \t\t"));
}
