#include "platform/WebEngineSandbox.h"

#include "platform/Folders.h"
#include "shared/settings/modSetup.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The variable as the process had it, put back afterwards.
class KeptVariable
{
public:
    KeptVariable() : m_set(qEnvironmentVariableIsSet(WebEngineSandbox::kVariable)), m_value(qgetenv(WebEngineSandbox::kVariable)) {}
    ~KeptVariable()
    {
        if (m_set)
            qputenv(WebEngineSandbox::kVariable, m_value);
        else
            qunsetenv(WebEngineSandbox::kVariable);
    }

private:
    bool m_set;
    QByteArray m_value;
};

// The web engine's helper processes that the given process started.
int webEngineChildren(qint64 pid)
{
    int found = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": the name may hold blanks, so read from its closing bracket.
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == pid && line.contains("(QtWebEngineProc"))
            ++found;
    }
    return found;
}

}

TEST(WebEngineSandbox, SwitchedOffOnlyForRoot)
{
    const struct {
        const char *why;
        bool root;
        const char *before; // nullptr: not set
        bool switched;
        const char *after;
    } cases[] = {
        {"root: the sandbox goes", true, nullptr, true, "1"},
        {"root, already switched off: nothing more", true, "1", false, "1"},
        {"root, with another value: switched off", true, "0", true, "1"},
        {"another user keeps the sandbox", false, nullptr, false, nullptr},
        {"another user's own choice stays", false, "1", false, "1"},
    };
    KeptVariable kept;
    for (const auto &c : cases) {
        if (c.before)
            qputenv(WebEngineSandbox::kVariable, c.before);
        else
            qunsetenv(WebEngineSandbox::kVariable);
        EXPECT_EQ(WebEngineSandbox::prepareFor(c.root), c.switched) << c.why;
        EXPECT_EQ(qEnvironmentVariableIsSet(WebEngineSandbox::kVariable), c.after != nullptr) << c.why;
        if (c.after) {
            EXPECT_EQ(qgetenv(WebEngineSandbox::kVariable), QByteArray(c.after)) << c.why;
        }
    }
}

// The real program, started by root as a container or a fresh machine starts it, without any
// word about the sandbox: it opens a browser view (the template pane it was left on) and runs on.
TEST(WebEngineSandbox, TheProgramRunsAsRootWithItsBrowserViews)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root meets the engine's refusal";
    modSetup::PrepareDataFolder();
    // The first start makes the sample set, whose first template the tree opens.
    const QString documents = Folders::documentsFolder();
    QDir().mkpath(documents);
    QFile tree(Folders::withSlash(documents) + QStringLiteral("tree.dat"));
    ASSERT_TRUE(tree.open(QIODevice::WriteOnly));
    tree.write("!template1\t_templates");
    tree.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVANT_HOME"), QDir(TestEnvironment::home()).absolutePath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QString::fromLatin1(WebEngineSandbox::kVariable));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevant"), {});
    ASSERT_TRUE(p.waitForStarted());

    QDeadlineTimer deadline(30000);
    while (p.state() == QProcess::Running && webEngineChildren(p.processId()) == 0 && !deadline.hasExpired())
        QTest::qWait(100);
    EXPECT_GT(webEngineChildren(p.processId()), 0) << "a browser view started its engine";
    // The engine refuses within moments of starting; the program must outlive that.
    QTest::qWait(3000);
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(10000);
    const QByteArray errors = p.readAllStandardError();
    EXPECT_TRUE(running) << "exit code " << p.exitCode() << ": " << errors.toStdString();
    EXPECT_EQ(errors.count("without the web engine's sandbox"), 1) << errors.toStdString();
}
