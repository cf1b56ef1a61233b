/*
 * Turns system error numbers into the text and BvnError that callers pass on, and holds the write
 * helpers that yield those numbers. The helpers hand back 0 for success or an errno value, which
 * error() and text() then sort into a full disk, a refused access or another failure. replaceFile
 * leaves the temporary file and the rename to WholeFile and reads the cause back from it. Where Qt
 * gives no errno, the two causeOf functions work one out.
 */
#include "platform/WriteFailure.h"

#include "platform/WholeFile.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace WriteFailure {

bool isDiskFull(int err)
{
    return err == ENOSPC || err == EDQUOT;
}

QString text(const QString &path, int err)
{
    if (isDiskFull(err))
        return QStringLiteral("The disk is full: %1 could not be written.").arg(path);
    // Handled apart because strerror(0) would give a text for success as the reason.
    if (err == 0)
        return QStringLiteral("%1 could not be written.").arg(path);
    return QStringLiteral("%1 could not be written: %2.").arg(path, QString::fromLocal8Bit(std::strerror(err)));
}

BvnError error(const QString &path, int err, const QString &source)
{
    const long number = isDiskFull(err)                    ? BvnErr::DiskFull
                        : err == EACCES || err == EPERM || err == EROFS ? BvnErr::PermissionDenied
                                                                       : BvnErr::PathFileAccess;
    return BvnError(number, text(path, err), source);
}

int causeOf(const QFileDevice &file)
{
    // Read before any other call on the file can change it.
    const int err = errno;
    if (file.error() == QFileDevice::ResourceError)
        return ENOSPC;
    // Never 0, which writeAll's callers would take for success.
    return err != 0 ? err : EIO;
}

int writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // An errno left by an earlier call would otherwise be reported as this write's cause.
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return causeOf(file);
        done += n;
    }
    return 0;
}

// With 10 bytes of which the first write takes 4, done is 4 and the next call offers the remaining
// 6.
int writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error counts as a full disk, so the loop cannot
        // spin for ever.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

void removeFile(const QString &path)
{
    if (!QFile::remove(path) && QFile::exists(path))
        throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: ") + path);
}

int replaceFile(const QString &path, const QByteArray &bytes)
{
    WholeFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // The result is not looked at: WholeFile keeps its first error, and commit() throws for
        // it.
        file.write(bytes);
        try {
            file.commit();
        } catch (const BvnError &) {
            // failure() tells the cause
        }
    }
    return file.failure();
}

int causeOf(const QLockFile &lock)
{
    if (lock.error() == QLockFile::PermissionError)
        return EACCES;
    // A file of no name in the lock's folder, gone when it is closed, written as the lock file
    // is: on a full disk that write fails as the lock's did.
    const QByteArray folder = QFile::encodeName(QFileInfo(lock.fileName()).absolutePath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // File systems or kernels without O_TMPFILE answer with one of these; a named file, unlinked
    // at once, does the same job.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray name = folder + "/.lockXXXXXX";
        fd = ::mkstemp(name.data());
        if (fd >= 0)
            ::unlink(name.constData());
    }
    if (fd < 0)
        return errno;
    // As long as a lock file's holder: its process, program, host and a boot id.
    const QByteArray holder(256, 'x');
    const ssize_t n = ::write(fd, holder.constData(), size_t(holder.size()));
    // Taken before close(), which may change errno. A short write, say 100 of 256 bytes, counts as
    // a full disk.
    const int err = n == holder.size() ? 0 : n < 0 ? errno : ENOSPC;
    ::close(fd);
    return err;
}

}
