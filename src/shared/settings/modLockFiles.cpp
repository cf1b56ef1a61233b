#include "shared/settings/modLockFiles.h"

#include "platform/WriteFailure.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace modLockFiles {

namespace {

// The holder as QLockFile reads it: a process id, on this machine (another host's name, or
// bytes that give none, name no process we could ask after).
bool holderReadable(const QString &path)
{
    qint64 pid = 0;
    QString host;
    QString program;
    if (!QLockFile(path).getLockInfo(&pid, &host, &program) || pid <= 0)
        return false;
    return host.isEmpty() || host == QSysInfo::machineHostName();
}

}

bool removeUnreadable(const QString &path, qint64 staleMs)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat held {};
    struct stat atPath {};
    // A holder keeps its file locked from the moment it made it (QLockFile's own lock): while
    // this process holds that lock itself, nobody else removes or replaces the file, and the
    // file looked at is the one removed.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0) {
        const qint64 writtenMs = qint64(held.st_mtim.tv_sec) * 1000 + held.st_mtim.tv_nsec / 1000000;
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - writtenMs;
        if (std::llabs(age) > staleMs && !holderReadable(path) && ::stat(name.constData(), &atPath) == 0
            && atPath.st_dev == held.st_dev && atPath.st_ino == held.st_ino)
            removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

bool isHeld(const QString &path)
{
    qint64 pid = 0;
    QString host;
    QString program;
    if (!QLockFile(path).getLockInfo(&pid, &host, &program) || pid <= 0 || !holderReadable(path))
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // The process of that number is the holder, not one that got its number after the holder ended
    // (QLockFile tells them apart the same way).
    const QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return program.isEmpty() || running.isEmpty() || QFileInfo(running).fileName().startsWith(program);
}

bool tryLock(QLockFile &lock, int timeoutMs)
{
    // QLockFile never takes over a file that names no holder: the wait goes in short steps, and
    // such a file is looked at before each.
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        removeUnreadable(lock.fileName());
        if (lock.tryLock(int(qMin<qint64>(deadline.remainingTime(), 250))))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            throw WriteFailure::error(lock.fileName(), WriteFailure::causeOf(lock));
        if (deadline.hasExpired())
            return false;
    }
}

}
