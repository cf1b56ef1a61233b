#include "sender/clsSenderJob.h"

#include "platform/BvnError.h"
#include "platform/WriteFailure.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSenderJobs.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

// The position note is rewritten in place, always this long, so that one write replaces it.
constexpr int kPosWidth = 40;

void removeFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: ") + path);
}

void renameFile(const QString &from, const QString &to)
{
    removeFile(to);
    if (!QFile::rename(from, to))
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + from);
}

}

QString clsSenderJob::pubPath(int number) { return modSenderJobs::path(number, QStringLiteral("pub")); }
QString clsSenderJob::datPath(int number) { return modSenderJobs::path(number, QStringLiteral("dat")); }
QString clsSenderJob::posPath(int number) { return modSenderJobs::path(number, QStringLiteral("pos")); }

clsSenderJob::Files clsSenderJob::locate(const QList<int> &passOver)
{
    const QList<int> held = modSenderJobs::numbers();
    // The lines of a finished job went first; what is left of it is no job.
    for (int n : modSenderJobs::allNumbers()) {
        if (!held.contains(n)) {
            QFile::remove(posPath(n));
            QFile::remove(pubPath(n));
        }
    }
    Files f;
    for (int n : held) {
        if (passOver.contains(n))
            continue;
        f.own = true;
        f.number = n;
        f.dat = datPath(n);
        // A take cut short between its two renames left the description under its first name;
        // only the job taken last can have been.
        f.pub = QFile::exists(pubPath(n)) || n != held.last() ? pubPath(n) : modHandOver::defaultPubPath();
        return f;
    }
    // A job handed over goes after every number in use, or passed over in this start.
    int last = 0;
    for (int n : held + passOver)
        last = std::max(last, n);
    f.number = last + 1;
    f.pub = modHandOver::defaultPubPath();
    if (QFile::exists(modHandOver::publishDatPath()))
        f.dat = modHandOver::publishDatPath();
    return f;
}

bool clsSenderJob::waiting(const QList<int> &passOver)
{
    if (QFile::exists(modHandOver::defaultPubPath()))
        return true;
    const QList<int> held = modSenderJobs::numbers();
    return std::any_of(held.begin(), held.end(), [&](int n) { return !passOver.contains(n); });
}

void clsSenderJob::take(const Files &files)
{
    // The lines first: a sender that finds the recipients file under its names knows the job is
    // its own.
    if (files.dat != datPath(files.number)) {
        QFile::remove(posPath(files.number));
        renameFile(files.dat, datPath(files.number));
    }
    if (files.pub != pubPath(files.number))
        renameFile(files.pub, pubPath(files.number));
}

void clsSenderJob::setNumber(int number)
{
    if (number != m_number)
        close();
    m_number = number;
}

qint32 clsSenderJob::resumeLine(qint64 datSize) const
{
    return modSenderJobs::notedLine(m_number, datSize);
}

bool clsSenderJob::noteDisagrees(qint64 datSize) const
{
    const qint64 noted = modSenderJobs::notedSize(m_number);
    return noted >= 0 && noted != datSize;
}

bool clsSenderJob::hasNote() const
{
    return QFile::exists(posPath(m_number));
}

void clsSenderJob::notePosition(qint32 line, qint64 datSize)
{
    if (!m_pos.isOpen()) {
        m_pos.setFileName(posPath(m_number));
        if (!m_pos.open(QIODevice::ReadWrite))
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + posPath(m_number));
    }
    const QByteArray note = QByteArray::number(datSize) + ' ' + QByteArray::number(line);
    const QByteArray padded = note.leftJustified(kPosWidth - 1, ' ') + '\n';
    errno = 0;
    if (!m_pos.seek(0) || m_pos.write(padded) != padded.size() || !m_pos.flush())
        throw WriteFailure::error(posPath(m_number), WriteFailure::causeOf(m_pos));
}

void clsSenderJob::close()
{
    m_pos.close();
}

void clsSenderJob::keepRest(const QString &rest)
{
    if (rest.isEmpty()) {
        finish();
        return;
    }
    // The note tells of the file as it is; the rest starts at its first line. It goes first, so
    // that a note of another file than the one there always means a damaged job: a run that
    // ends between the two finds the old file without a note and sends none of the members
    // recorded since the job was handed over.
    close();
    removeFile(posPath(m_number));
    if (const int failed = WriteFailure::replaceFile(datPath(m_number), rest.toUtf8()))
        throw WriteFailure::error(datPath(m_number), failed);
}

void clsSenderJob::finish()
{
    close();
    removeFile(datPath(m_number));
    removeFile(posPath(m_number));
    removeFile(pubPath(m_number));
}
