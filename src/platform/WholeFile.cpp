#include "platform/WholeFile.h"

#include "platform/StopPoint.h"
#include "platform/WriteFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Gathered bytes go out in pieces of this size.
constexpr qsizetype kPiece = 256 * 1024;

// What a write puts after the file's name while it is under way, before the six characters
// mkostemp puts in place of the X's: a mark no user gives a file, so that what a write cut short
// leaves is never mistaken for a copy the user keeps beside the file ("default.pub.backup").
const char kTemporaryMark[] = ".~bvn-";

}

WholeFile::WholeFile(const QString &path) : m_path(path) {}

WholeFile::~WholeFile()
{
    drop();
}

bool WholeFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ReadOnly) || !(mode & WriteOnly) || (mode & Append)) {
        fail(EINVAL);
        return false;
    }
    m_errno = 0;
    m_gathered.clear();
    // In the file's own folder, so that the rename into place never crosses a file system.
    m_temporary = QFile::encodeName(m_path) + kTemporaryMark + "XXXXXX";
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        fail(errno);
        m_temporary.clear();
        return false;
    }
    return QIODevice::open(mode | Unbuffered);
}

qint64 WholeFile::readData(char *, qint64)
{
    return -1;
}

qint64 WholeFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || m_errno != 0)
        return -1;
    m_gathered.append(data, size);
    if (m_gathered.size() >= kPiece && !flush())
        return -1;
    return size;
}

bool WholeFile::flush()
{
    if (m_fd < 0 || m_errno != 0)
        return false;
    if (const int err = WriteFailure::writeAll(m_fd, m_gathered)) {
        fail(err);
        return false;
    }
    m_gathered.clear();
    return true;
}

void WholeFile::commit(const QString &source)
{
    if (m_fd >= 0 && flush()) {
        StopPoint::reach(("whole-file-" + QFile::encodeName(QFileInfo(m_path).fileName())).constData());
        // On the disk before it has its name: a machine that stops at once finds the old file or
        // the whole new one.
        if (::fsync(m_fd) != 0)
            fail(errno);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && m_errno == 0)
            fail(errno);
        if (m_errno == 0 && std::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0)
            fail(errno);
        if (m_errno == 0)
            m_temporary.clear();
    } else if (m_errno == 0) {
        fail(EBADF); // never opened
    }
    drop();
    if (m_errno != 0)
        throw failureError(source);
}

void WholeFile::cancel()
{
    drop();
}

BvnError WholeFile::failureError(const QString &source) const
{
    return WriteFailure::error(m_path, m_errno, source);
}

void WholeFile::save(const QString &path, const QByteArray &bytes, const QString &source)
{
    WholeFile file(path);
    if (!file.open(WriteOnly))
        throw file.failureError(source);
    file.write(bytes);
    file.commit(source);
}

void WholeFile::fail(int err)
{
    if (m_errno == 0)
        m_errno = err != 0 ? err : EIO;
}

void WholeFile::drop()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    m_gathered.clear();
    if (isOpen())
        QIODevice::close();
}

QString WholeFile::writtenAs(const QString &name)
{
    // Earlier versions wrote the temporary as "<name>.XXXXXX", which a user's own copy may be
    // named like ("publish.dat.before"): such a file is no write of ours, and it stays.
    static const QRegularExpression temporary(
        QStringLiteral("^(.+)%1[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(QLatin1String(kTemporaryMark))));
    const QRegularExpressionMatch m = temporary.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList WholeFile::leftBehind(const QString &path)
{
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    QStringList found;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (isLeftBehind(entry) && writtenAs(entry.fileName()) == file.fileName())
            found << entry.filePath();
    return found;
}

bool WholeFile::isLeftBehind(const QFileInfo &entry)
{
    // mkostemp makes a plain file: a link or anything else of that name was put there by someone.
    return !writtenAs(entry.fileName()).isEmpty() && entry.isFile() && !entry.isSymLink();
}
