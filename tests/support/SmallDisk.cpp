/*
 * Mounts a tmpfs and steers its free space with a single filler file. leaveFree() measures what is
 * free and reserves all but the wanted part; makeRoom() deletes the filler, also before each new
 * measurement and before unmounting.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString fillerPath(const QString &folder)
{
    return folder + QStringLiteral("/.filler");
}

}

SmallDisk::SmallDisk(const QString &folder, qint64 sizeBytes) : m_folder(QDir::cleanPath(folder))
{
    QDir().mkpath(m_folder);
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_reason = QStringLiteral("mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (!m_mounted)
        return;
    makeRoom();
    // Detached, so that a file a program left open does not keep the test's folder mounted.
    ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

qint64 SmallDisk::freeBytes() const
{
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(m_folder).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

bool SmallDisk::leaveFree(qint64 bytes)
{
    if (!m_mounted)
        return false;
    // A filler from an earlier call would otherwise count as used space in the measurement.
    makeRoom();
    const qint64 page = 4096;
    // Rounded up to whole pages, so that no more than the wanted bytes stay free: with 1048576
    // free and 10000 wanted, 254 pages are filled and 8192 bytes remain.
    const qint64 fill = (freeBytes() - bytes + page - 1) / page * page;
    if (fill <= 0)
        return freeBytes() <= bytes + page;
    const int fd = ::open(QFile::encodeName(fillerPath(m_folder)).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    // Takes up real blocks, as a sparse file would not, and returns the error number itself
    // instead of setting errno.
    const int failed = ::posix_fallocate(fd, 0, fill);
    ::close(fd);
    return failed == 0;
}

void SmallDisk::makeRoom()
{
    QFile::remove(fillerPath(m_folder));
}
