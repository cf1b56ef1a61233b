// What the programs of this build make for the user can be read by the user alone (0700 and
// 0600): the data folder the set-up makes with its databases, and whatever each program writes
// as it runs, whatever default for new files the desktop started it with. A data folder that is
// there already is left as it is.

#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString program(const QString &name)
{
    return QStringLiteral(BVN_BUILD_DIR "/bin/") + name;
}

QProcessEnvironment environmentFor(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVANT_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Runs the set-up on `home` to its end; its output when it failed.
QString setUp(const QString &home)
{
    QProcess p;
    p.setProcessEnvironment(environmentFor(home));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program(QStringLiteral("brevant-setup")), {});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("brevant-setup failed: ") + QString::fromLocal8Bit(p.readAll()) + p.errorString();
    return QString();
}

// The process's default for new files, as the system shows it; -1 when it cannot be read.
int umaskOf(qint64 pid)
{
    const QString status = QString::fromLatin1(TestEnvironment::readFile(QStringLiteral("/proc/%1/status").arg(pid)));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Umask:\\s*([0-7]+)$"),
                                                         QRegularExpression::MultilineOption)
                                          .match(status);
    bool ok = false;
    const int mask = m.captured(1).toInt(&ok, 8);
    return m.hasMatch() && ok ? mask : -1;
}

}

TEST(PrivateFiles, TheSetUpMakesANewDataFolderTheUsersAloneAndLeavesOneThereAlreadyAsItIs)
{
    const ScopedUmask usual(022);
    const struct {
        const char *why;
        bool there;          // the folder is there already, with bvn.mdb, both readable by others
        int folder, mainDatabase; // the modes they have after the set-up
    } cases[] = {
        {"a new data folder", false, 0700, 0600},
        {"a data folder there already", true, 0755, 0644},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString data = home.path() + QStringLiteral("/data/");
        if (c.there) {
            ASSERT_TRUE(QDir().mkpath(data));
            QFile kept(data + QStringLiteral("bvn.mdb"));
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.close();
            ASSERT_EQ(TestEnvironment::fileMode(data), 0755);
            ASSERT_EQ(TestEnvironment::fileMode(kept.fileName()), 0644);
        }
        const QString failed = setUp(home.path());
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        EXPECT_EQ(TestEnvironment::fileMode(data), c.folder);
        EXPECT_EQ(TestEnvironment::fileMode(data + QStringLiteral("bvn.mdb")), c.mainDatabase);
        // What the set-up adds is the user's alone either way.
        EXPECT_EQ(TestEnvironment::fileMode(data + QStringLiteral("response.mdb")), 0600);
        EXPECT_EQ(TestEnvironment::fileMode(data + QStringLiteral("graphics.zip")), 0600);
    }
}

// The main window and the response monitor, each started on a data folder the set-up made: they
// run with a default that keeps every file and folder they make the user's alone, and what they
// made by the time they are up is.
TEST(PrivateFiles, TheProgramsRunWithWhatTheyMakeTheUsersAlone)
{
    const ScopedUmask usual(022);
    for (const QString name : {"Brevant", "Brevwatch"}) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString failed = setUp(home.path());
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        QProcess p;
        p.setProcessEnvironment(environmentFor(home.path()));
        p.start(program(name), {});
        ASSERT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
        // Up once it listens under its caption.
        const QDir ipc(home.path() + QStringLiteral("/ipc"));
        for (QDeadlineTimer deadline(60000);
             ipc.entryList({QStringLiteral("*.caption")}, QDir::Files).isEmpty() && p.state() == QProcess::Running
             && !deadline.hasExpired();)
            QTest::qWait(20);
        ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
        EXPECT_EQ(umaskOf(p.processId()), 077);
        p.kill();
        p.waitForFinished(10000);
        EXPECT_EQ(TestEnvironment::openToOthers(home.path()), QStringList());
    }
}
