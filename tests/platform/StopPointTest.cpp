// A program named by BREVANT_STOP_AT at one of its moments stops there, and only there, so that
// a test can kill it at exactly that moment.

#include "platform/StopPoint.h"
#include "support/ChildTest.h"
#include "support/ProcessStop.h"

#include <cstdio>

#include <gtest/gtest.h>

// The child: passes two moments and says after each that it got past it.
TEST(StopPointChild, PassesTwoMoments)
{
    if (qEnvironmentVariableIsEmpty("BVN_STOP_POINT_CHILD"))
        GTEST_SKIP() << "run by StopPoint.StopsAtTheMomentNamedAndNowhereElse";
    StopPoint::reach("first");
    std::printf("past first\n");
    std::fflush(stdout);
    StopPoint::reach("second");
    std::printf("past second\n");
    std::fflush(stdout);
}

TEST(StopPoint, StopsAtTheMomentNamedAndNowhereElse)
{
    QProcess child;
    ASSERT_TRUE(ChildTest::start(child, QStringLiteral("StopPointChild.PassesTwoMoments"),
                                 {{"BVN_STOP_POINT_CHILD", QStringLiteral("1")}, {"BREVANT_STOP_AT", QStringLiteral("second")}}));
    EXPECT_EQ(ChildTest::lineStartingWith(child, QStringLiteral("past")), QStringLiteral("past first"));
    ASSERT_TRUE(ProcessStop::waitForStop(child));
    EXPECT_FALSE(child.canReadLine()) << "it went past the moment it was to stop at";
    ProcessStop::resume(child);
    EXPECT_EQ(ChildTest::lineStartingWith(child, QStringLiteral("past")), QStringLiteral("past second"));
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
}
