#include "platform/ClockTimer.h"

#include "platform/Clock.h"
#include "support/TestEnvironment.h"
#include "support/TryCheck.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A timer of minutes goes off when a test moves its clock, not before. The timer looks at the
// clock a few times a second: a firing is waited for, a quiet stretch is shown by letting a few
// looks pass.
TEST(ClockTimer, FiresWhenTheClockHasMovedOnByItsInterval)
{
    Clock::TestClock clock;
    Clock::install(&clock);
    ClockTimer timer;
    timer.setInterval(15000);
    int fired = 0;
    QObject::connect(&timer, &ClockTimer::timeout, [&] { ++fired; });
    timer.setEnabled(true);
    QTest::qWait(250);
    EXPECT_EQ(fired, 0);
    clock.advance(14999);
    QTest::qWait(250);
    EXPECT_EQ(fired, 0);
    clock.advance(1);
    TRY_ASSERT_EQ_WITH_TIMEOUT(fired, 1, 30000);
    // Switched off, it stays quiet; switched on again, its interval starts anew.
    timer.setEnabled(false);
    clock.advance(60000);
    QTest::qWait(250);
    EXPECT_EQ(fired, 1);
    timer.setEnabled(true);
    clock.advance(10000);
    QTest::qWait(250);
    EXPECT_EQ(fired, 1);
    clock.advance(5000);
    TRY_ASSERT_EQ_WITH_TIMEOUT(fired, 2, 30000);
    Clock::install(nullptr);
}

}
