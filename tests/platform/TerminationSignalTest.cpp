// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) reach it through its event loop
// while the object lives, and what each did before comes back when it goes; a signal the program
// was started ignoring stays ignored all along.

#include "platform/TerminationSignal.h"

#include <QSignalSpy>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// What the process does with the signal now.
void (*disposition(int signal))(int)
{
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(TerminationSignal, EachSignalThatAsksToEndReachesTheEventLoopUnlessTheProgramWasStartedIgnoringIt)
{
    struct Case {
        const char *why;
        int signal;
        bool ignoredFromTheStart;
    };
    const Case cases[] = {
        {"SIGTERM, a log-out", SIGTERM, false},
        {"SIGINT, Ctrl+C in the terminal the program was started from", SIGINT, false},
        {"SIGHUP, that terminal closed", SIGHUP, false},
        {"SIGHUP under nohup, which starts the program ignoring it", SIGHUP, true},
        {"SIGINT in the background of a shell, which starts the program ignoring it", SIGINT, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::signal(c.signal, c.ignoredFromTheStart ? SIG_IGN : SIG_DFL);
        {
            TerminationSignal termination;
            QSignalSpy received(&termination, &TerminationSignal::received);
            if (c.ignoredFromTheStart) {
                EXPECT_EQ(disposition(c.signal), SIG_IGN) << "taken over though the program was started ignoring it";
            } else {
                ::raise(c.signal);
                ASSERT_TRUE(received.wait(5000));
                EXPECT_TRUE(termination.wasReceived());
            }
        }
        EXPECT_EQ(disposition(c.signal), c.ignoredFromTheStart ? SIG_IGN : SIG_DFL) << "given back as it was";
        std::signal(c.signal, SIG_DFL);
    }
}

}
