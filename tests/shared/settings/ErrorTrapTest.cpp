/*
 * Drives failing steps through an error trap and checks how the chosen message box button decides
 * what runs next. Each test queues its answers first, lets lambdas throw, then looks at the traces
 * the steps left in a list or log and at what the trap returned. The reporter is reset before and
 * after each test because it is reached through free functions and not owned by one trap.
 */
#include "shared/settings/ErrorTrap.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "shared/settings/modBrevant.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

class ErrorTrapTest : public ::testing::Test
{
protected:
    void SetUp() override { modBrevant::ResetErrorReporter(); }
    void TearDown() override { modBrevant::ResetErrorReporter(); }

    static QString log()
    {
        QFile f(modBrevant::ErrorLogPath());
        return f.open(QIODevice::ReadOnly) ? Codec1252::toUnicode(f.readAll()) : QString();
    }
};

}

TEST_F(ErrorTrapTest, RetryRunsTheStepAgainAndContinueGoesOn)
{
    ScopedAnswers answers;
    answers.expect("first failure", MessageBox::Retry);
    answers.expect("still failing", MessageBox::Ignore);
    QStringList done;
    int attempts = 0;
    ErrorTrap trap("modTest_Steps");
    const bool goesOn = trap.steps({
        [&] {
            // Throws on the first pass only, so Retry has to enter this same lambda again from its
            // start: attempts goes 1, 2 and "one" is added once.
            if (++attempts == 1)
                throw BvnError(3021, "first failure");
            done << "one";
        },
        [&] {
            throw BvnError(3021, "still failing");
            done << "never";
        },
        [&] { done << "three"; },
    });
    EXPECT_TRUE(goesOn);
    EXPECT_EQ(done, (QStringList{"one", "three"}));
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(trap.hadError());
    // The Ignore button comes back as ErrContinue; this answer to the second failure replaces the
    // earlier Retry.
    EXPECT_EQ(trap.lastAnswer(), modBrevant::ErrContinue);
    EXPECT_TRUE(log().contains("\"modTest_Steps\",3021,\"first failure\""));
}

TEST_F(ErrorTrapTest, AbortAndLeaveStopTheProcedure)
{
    const struct {
        int button;
        int answer;
        bool pointerRestored;
    } cases[] = {
        {MessageBox::Abort, modBrevant::ErrAbort, true},
        {MessageBox::Cancel, modBrevant::ErrLeave, false}, // closed: leave without touching the pointer
    };
    for (const auto &c : cases) {
        // Two cursors are stacked because a single restore pops only one: overrideCursor() is null
        // after Abort only if the whole stack was unwound.
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ScopedAnswers answers;
        answers.expect("cannot open", c.button);
        QStringList done;
        ErrorTrap trap("frmMain_Form_Load");
        EXPECT_TRUE(trap.run([&] { done << "one"; }));
        EXPECT_FALSE(trap.run([&] { throw BvnError(3044, "cannot open"); }));
        // Once the trap has left, a later step is not entered at all, so done still holds just
        // "one".
        EXPECT_FALSE(trap.run([&] { done << "after"; }));
        EXPECT_EQ(done, QStringList{"one"});
        EXPECT_TRUE(trap.hasLeft());
        EXPECT_EQ(trap.lastAnswer(), c.answer);
        EXPECT_EQ(QGuiApplication::overrideCursor() == nullptr, c.pointerRestored);
        // Pops what Cancel left stacked, so the next test starts without an override cursor.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

TEST_F(ErrorTrapTest, StandardExceptionsAreReportedWithANumber)
{
    const struct {
        std::function<void()> step;
        const char *logged;
    } cases[] = {
        {[] { throw std::runtime_error("bad things"); }, ",51,\"bad things\""},
        {[] { throw std::bad_alloc(); }, ",7,\"Out of memory\""},
        {[] { throw BvnError(10061, QString()); }, ",10061,\"The requested connection has been refused by the remote host\""},
    };
    for (const auto &c : cases) {
        ScopedAnswers answers;
        answers.answerAll(MessageBox::Ignore);
        EXPECT_TRUE(ErrorTrap::call("modTest_Map", c.step, "extra text"));
        EXPECT_EQ(answers.count(), 1);
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.logged) + ",\"extra text\"")) << c.logged;
    }
}
