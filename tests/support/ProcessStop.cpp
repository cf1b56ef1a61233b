/*
 * Follows a child process through its state in /proc until it has stopped itself, then kills it or
 * lets it go on.
 */
#include "support/ProcessStop.h"

#include <QFile>
#include <QThread>
#include <QElapsedTimer>

#include <csignal>
#include <sys/types.h>

namespace {

// The state letter of /proc/<pid>/stat, after the command name in brackets.
char state(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The command name may hold brackets itself, so the last one counts: in "12 (a) b) T" it is at
    // 8 and the state at 10.
    const int close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
}

}

namespace ProcessStop {

QString variable()
{
    return QStringLiteral("BREVANT_STOP_AT");
}

bool waitForStop(const QProcess &process, int timeoutMs)
{
    const qint64 pid = process.processId();
    if (pid <= 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        const char s = state(pid);
        if (s == 'T' || s == 't')
            return true;
        // 0 means that the entry could not be read, Z and X that the process has ended; waiting
        // longer would not help.
        if (s == 0 || s == 'Z' || s == 'X')
            return false;
        QThread::usleep(500);
    }
    return false;
}

void killNow(QProcess &process)
{
    // processId() is 0 once the process has ended, and kill() on 0 would signal the test's own
    // group.
    if (process.processId() > 0)
        ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished(30000);
}

void resume(const QProcess &process)
{
    if (process.processId() > 0)
        ::kill(pid_t(process.processId()), SIGCONT);
}

}
