/*
 * Puts a shell script in the monitor's place, which notes its process id in a file, waits and then
 * becomes the real program. allEnded() and the destructor read that file to find the copies
 * started.
 */
#include "support/MonitorProgram.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>

#include <csignal>

namespace {

QList<int> startedPids(const QString &file)
{
    QList<int> pids;
    for (const QByteArray &pid : TestEnvironment::readFile(file).split('\n')) {
        // Text that is no number gives 0, as does the empty piece after the last line end; a 0
        // passed to kill() would reach the test's own process group.
        if (pid.toInt() > 0)
            pids << pid.toInt();
    }
    return pids;
}

}

QString MonitorProgram::pidsFile()
{
    return TestEnvironment::home() + QStringLiteral("monitor-pids");
}

MonitorProgram::~MonitorProgram()
{
    for (const int pid : startedPids(pidsFile()))
        ::kill(pid, SIGKILL);
}

bool MonitorProgram::install(int delayMs)
{
    const QString folder = TestEnvironment::programFolder();
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevwatch"), folder + QStringLiteral("Brevwatch-program"))) {
        m_error = QStringLiteral("Brevwatch cannot be copied into %1").arg(folder);
        return false;
    }
    QFile f(folder + QStringLiteral("Brevwatch"));
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    // `exec` keeps the process id, so the number `$$` wrote is the monitor's own. A delay of 1500
    // ms becomes `sleep 1.5`.
    f.write(QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nsleep %2\nexec '%3Brevwatch-program' \"$@\"\n")
                .arg(pidsFile())
                .arg(delayMs / 1000.0)
                .arg(folder)
                .toUtf8());
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool MonitorProgram::allEnded() const
{
    for (const int pid : startedPids(pidsFile())) {
        // Signal 0 is not delivered; it only asks whether the process exists.
        if (::kill(pid, 0) == 0)
            return false;
    }
    return true;
}
