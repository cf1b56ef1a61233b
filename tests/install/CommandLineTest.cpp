// The programs of this build on their command line. --help and --version say what the program is
// and change nothing, with no display to show a window on; anything else is refused with the usage
// and exit status 2 before the program does anything. Each run has a BREVANT_HOME of its own,
// which stays empty.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ran {
    int code = -1; // -1: did not end normally
    QString out;
    QString err;
};

Ran run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(BVN_BUILD_DIR "/bin/") + program, arguments);
    Ran ran;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ran.err = program + QStringLiteral(" did not end: ") + p.errorString();
        return ran;
    }
    ran.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    ran.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    ran.err = QString::fromLocal8Bit(p.readAllStandardError());
    return ran;
}

}

TEST(CommandLine, HelpAndVersionChangeNothingAndAnythingElseIsRefused)
{
    const struct {
        const char *why;
        QStringList arguments;
        bool display;      // false: no display and no platform named, as from a text console
        int code;
        const char *out;   // %1: the program's name
        const char *err;
    } cases[] = {
        {"help", {"--help"}, false, 0, "Usage: %1 [options]\n\n", ""},
        {"help, short", {"-h"}, false, 0, "Usage: %1 [options]\n\n", ""},
        {"help among Qt's own options", {"-style", "fusion", "--help"}, false, 0, "Usage: %1 [options]\n\n", ""},
        {"version", {"--version"}, false, 0, "%1 " BVN_VERSION "\n", ""},
        {"version, short", {"-v"}, false, 0, "%1 " BVN_VERSION "\n", ""},
        {"an unknown option", {"--bogus"}, true, 2, "", "%1: unknown option '--bogus'\n\nUsage: %1 [options]\n\n"},
        {"an unknown word option", {"-bogus"}, true, 2, "", "%1: unknown option '-bogus'\n\nUsage: %1 [options]\n\n"},
        {"an argument", {"letter.txt"}, true, 2, "", "%1: unexpected argument 'letter.txt'\n\nUsage: %1 [options]\n\n"},
        // Refused before anything needs a display, as from a text console with no screen.
        {"an unknown option, no display", {"--bogus"}, false, 2, "", "%1: unknown option '--bogus'\n\nUsage: %1 [options]\n\n"},
        {"an unknown word option, no display", {"-bogus"}, false, 2, "",
         "%1: unknown option '-bogus'\n\nUsage: %1 [options]\n\n"},
        {"an argument, no display", {"letter.txt"}, false, 2, "",
         "%1: unexpected argument 'letter.txt'\n\nUsage: %1 [options]\n\n"},
    };
    for (const QString program : {"Brevant", "Brevsend", "Brevwatch", "brevant-setup"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(program.toStdString() + ": " + c.why);
            QTemporaryDir home;
            ASSERT_TRUE(home.isValid());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("BREVANT_HOME"), home.path());
            for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(QLatin1String(name));
            if (c.display)
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            const Ran ran = run(program, c.arguments, env);
            EXPECT_EQ(ran.code, c.code) << ran.err.toStdString();
            const QString out = QString::fromLatin1(c.out).arg(program);
            const QString err = QString::fromLatin1(c.err).arg(program);
            if (out.isEmpty()) {
                EXPECT_EQ(ran.out, QString());
            } else {
                EXPECT_TRUE(ran.out.startsWith(out)) << ran.out.toStdString();
            }
            if (err.isEmpty()) {
                EXPECT_EQ(ran.err, QString());
            } else {
                EXPECT_TRUE(ran.err.contains(err)) << ran.err.toStdString();
            }
            if (c.code == 0 && out.startsWith(QLatin1String("Usage"))) {
                EXPECT_TRUE(ran.out.contains(QLatin1String("--version"))) << ran.out.toStdString();
            }
            EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                << QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
        }
    }
}

// Qt's own options are Qt's, those of X11 included on any platform, and what follows
// --webEngineArgs is the browser engine's: neither is refused. Brevsend with no job waiting
// starts and ends by itself.
TEST(CommandLine, QtsOwnOptionsAndTheEnginesArgumentsAreNotRefused)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVANT_HOME"), home.path());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("BREVANT_BOX_LOG"), home.filePath(QStringLiteral("boxes.log")));
    const Ran ran = run(QStringLiteral("Brevsend"),
                        {"-platform", "offscreen", "-style", "fusion", "--reverse", "-qwindowtitle", "Sender", "-geometry",
                         "640x480", "--webEngineArgs", "--disable-gpu"}, env);
    EXPECT_EQ(ran.code, 0) << ran.err.toStdString();
    EXPECT_FALSE(ran.err.contains(QLatin1String("Usage"))) << ran.err.toStdString();
}
