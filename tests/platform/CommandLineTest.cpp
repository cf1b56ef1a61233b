// What the programs take from their command line, judged before anything needs a display: Qt's
// own options with their values, the browser engine's arguments, and nothing else.

#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CommandLineCheck, QtsOwnOptionsPassWithTheirValuesAndAnythingElseIsRefused)
{
    using CommandLine::GoOn;
    using CommandLine::Refused;
    const struct {
        const char *why;
        // Without the program's name, which the loop below puts in front.
        QStringList arguments;
        // True for a program without windows, which takes fewer options: -platform offscreen
        // passes with false here and is refused with true, while -qmljsdebugger port:1234 passes
        // with true.
        bool windowless;
        int code;
    } cases[] = {
        {"nothing", {}, false, GoOn},
        {"platform and style", {"-platform", "offscreen", "-style", "fusion"}, false, GoOn},
        {"written with two dashes", {"--platform", "offscreen", "--reverse"}, false, GoOn},
        {"a value after =, where Qt reads it so", {"-style=fusion", "-stylesheet=a.qss", "-qmljsdebugger=port:1234"},
         false, GoOn},
        {"the window options", {"-qwindowgeometry", "640x480", "-qwindowtitle", "News", "-qwindowicon", "news.png"},
         false, GoOn},
        {"X11's own, on any platform", {"-display", ":0", "-geometry", "640x480+0+0", "-title", "News", "-nograb"},
         false, GoOn},
        {"a value that looks like an option is the option's", {"-qwindowtitle", "--bogus"}, false, GoOn},
        {"the browser engine's arguments", {"-platform", "xcb", "--webEngineArgs", "--no-sandbox", "--bogus"}, false,
         GoOn},
        {"an unknown option", {"--bogus"}, false, Refused},
        {"an unknown option after Qt's", {"-platform", "offscreen", "--bogus"}, false, Refused},
        {"an argument after an option without a value", {"-reverse", "letter.txt"}, false, Refused},
        {"= where Qt reads no value so", {"-platform=offscreen"}, false, Refused},
        {"an option's value missing", {"-style"}, false, Refused},
        {"a name that only begins like Qt's", {"-platforms", "offscreen"}, false, Refused},
        {"without windows: the debugger's option", {"-qmljsdebugger", "port:1234"}, true, GoOn},
        {"without windows: no option for windows", {"-platform", "offscreen"}, true, Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const CommandLine::Program program{QStringLiteral("Brevsend"), QStringLiteral("Sends."), c.windowless};
        // Owns the text that argv points into, so it is filled first and outlives the call to
        // check.
        std::vector<QByteArray> bytes{"Brevsend"};
        for (const QString &a : c.arguments)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        // By reference, since data() on a copy would detach it and leave a pointer to text that
        // dies with the copy at the end of the step.
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        // As for main, argv ends in a null pointer that the count leaves out: for {"-style"} the
        // count is 2 and argv has three entries.
        argv.push_back(nullptr);
        // The capture ends before the expectations run, so err holds what check wrote and can be
        // shown when one of them fails.
        testing::internal::CaptureStderr();
        const int code = CommandLine::check(int(bytes.size()), argv.data(), program);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << err;
        // Going on must be silent and a refusal must write something; the wording is left open.
        EXPECT_EQ(err.empty(), c.code == GoOn) << err;
    }
}
