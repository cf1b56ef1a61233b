#include "ImportFixture.h"

#include "support/ChildTest.h"
#include "support/ProcessStop.h"

#include <QFileInfo>

using namespace modMemberImport;

namespace {

// What an import leaves in the folders while it runs: the hand-over file, the temporary names it
// is written under, and the room kept beside the database.
QStringList importFiles(const QString &dataFolder)
{
    const QFileInfo handOver(HandOverPath());
    QStringList out = handOver.absoluteDir().entryList({handOver.fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    if (QFileInfo::exists(dataFolder + QStringLiteral("~import.room")))
        out << QStringLiteral("~import.room");
    return out;
}

struct KillMoment {
    const char *name;
    const char *stopAt;
    const char *left; // what the kill leaves, before the next start
};
void PrintTo(const KillMoment &moment, std::ostream *os)
{
    *os << moment.name;
}
const KillMoment kKillMoments[] = {
    {"WhileTheHandOverIsWritten", "import-hand-over-writing", "~import.txt.XXXXXX"},
    {"BeforeTheFirstCommit", "import-tracked", "~import.room ~import.txt"},
};

// The files' names with the six letters of a temporary name as XXXXXX, in order.
QString shape(QStringList names)
{
    for (QString &name : names)
        if (name.startsWith(QLatin1String("~import.txt.")))
            name = QStringLiteral("~import.txt.XXXXXX");
    names.sort();
    return names.join(QLatin1Char(' '));
}

class ImportLeftovers : public ImportKill, public ::testing::WithParamInterface<KillMoment>
{
protected:
    // The import of the long file in a child, stopped at the moment named.
    void startStopped(QProcess &child, const char *stopAt)
    {
        writeMembers(kKilledImportRecords);
        ASSERT_TRUE(ChildTest::start(child, QStringLiteral("ImportKillChild.ImportsTheLongFile"),
                                     {{kKilledImportHome, TestEnvironment::home()}, {"BREVANT_STOP_AT", QLatin1String(stopAt)}}));
        ASSERT_TRUE(ProcessStop::waitForStop(child));
    }
};

}

// An import killed before its first commit leaves no row to tell of it: the next start takes its
// files away all the same.
TEST_P(ImportLeftovers, TheNextStartTakesAwayWhatAKilledImportLeft)
{
    QProcess child;
    startStopped(child, GetParam().stopAt);
    ProcessStop::killNow(child);
    ASSERT_EQ(shape(importFiles(dataFolder())), QLatin1String(GetParam().left));

    openWindow();
    EXPECT_TRUE(CutImports(db()).isEmpty());
    EXPECT_EQ(readers(), 0);
    EXPECT_EQ(importFiles(dataFolder()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Moments, ImportLeftovers, ::testing::ValuesIn(kKillMoments),
                         [](const ::testing::TestParamInfo<KillMoment> &info) { return std::string(info.param.name); });

// A start while an import runs in the user's window keeps that import's files: the import goes
// on to its end with all its members.
TEST_F(ImportLeftovers, AStartWhileAnImportRunsLeavesItsFiles)
{
    QProcess child;
    startStopped(child, "import-tracked");
    const QString left = shape(importFiles(dataFolder()));
    ASSERT_EQ(left, QStringLiteral("~import.room ~import.txt"));
    start(frmBrevant::StartResult::OtherInstance);
    EXPECT_EQ(shape(importFiles(dataFolder())), left);

    ProcessStop::resume(child);
    EXPECT_EQ(ChildTest::lineStartingWith(child, QStringLiteral("finished")), QStringLiteral("finished"));
    ASSERT_TRUE(child.waitForFinished(60000));
    openWindow();
    EXPECT_EQ(readers(), kKilledImportRecords);
    EXPECT_TRUE(CutImports(db()).isEmpty());
}
