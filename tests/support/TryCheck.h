#pragma once

// Checks that become true a little later (a queued event, a timer, another process): the
// condition is tried again while events run, up to a time limit, and then checked by the test
// itself, so that a condition that never holds fails the test.
//
//   TRY_ASSERT(spy.count() == 1);
//   TRY_ASSERT_EQ(spy.count(), 3) << "what it means";
//   TRY_ASSERT_WITH_TIMEOUT(done(), 5000);

#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

#define TRY_ASSERT_WITH_TIMEOUT(condition, timeoutMs)                                                               \
    for (QDeadlineTimer bvnTryDeadline(timeoutMs); !(condition) && !bvnTryDeadline.hasExpired();)                   \
        QTest::qWait(10);                                                                                          \
    ASSERT_TRUE(condition)

#define TRY_ASSERT_EQ_WITH_TIMEOUT(actual, expected, timeoutMs)                                                     \
    for (QDeadlineTimer bvnTryDeadline(timeoutMs); !((actual) == (expected)) && !bvnTryDeadline.hasExpired();)      \
        QTest::qWait(10);                                                                                          \
    ASSERT_EQ(actual, expected)

#define TRY_ASSERT(condition) TRY_ASSERT_WITH_TIMEOUT(condition, 5000)
#define TRY_ASSERT_EQ(actual, expected) TRY_ASSERT_EQ_WITH_TIMEOUT(actual, expected, 5000)
