#include "sender/clsSenderJob.h"

#include "platform/BvnError.h"
#include "shared/settings/modHandOver.h"

#include <QFileInfo>
#include <QSaveFile>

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

QString clsSenderJob::pubPath() { return modHandOver::folder() + QStringLiteral("sending.pub"); }
QString clsSenderJob::datPath() { return modHandOver::folder() + QStringLiteral("sending.dat"); }
QString clsSenderJob::posPath() { return modHandOver::folder() + QStringLiteral("sending.pos"); }

clsSenderJob::Files clsSenderJob::locate()
{
    Files f;
    if (QFile::exists(datPath())) {
        f.own = true;
        f.dat = datPath();
        // A take cut short between its two renames left the description under its first name.
        f.pub = QFile::exists(pubPath()) ? pubPath() : modHandOver::defaultPubPath();
        return f;
    }
    // The lines of a finished job went first; what is left of it is no job.
    QFile::remove(posPath());
    QFile::remove(pubPath());
    f.pub = modHandOver::defaultPubPath();
    if (QFile::exists(modHandOver::publishDatPath()))
        f.dat = modHandOver::publishDatPath();
    return f;
}

bool clsSenderJob::waiting()
{
    return QFile::exists(datPath()) || QFile::exists(modHandOver::defaultPubPath());
}

void clsSenderJob::take(const Files &files)
{
    // The lines first: a sender that finds sending.dat knows the job is its own.
    if (files.dat != datPath()) {
        QFile::remove(posPath());
        renameFile(files.dat, datPath());
    }
    if (files.pub != pubPath())
        renameFile(files.pub, pubPath());
}

qint32 clsSenderJob::resumeLine(qint64 datSize)
{
    QFile f(posPath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.read(kPosWidth).simplified().split(' ');
    bool sizeOk = false;
    bool lineOk = false;
    const qint64 size = parts.value(0).toLongLong(&sizeOk);
    const qint32 line = parts.value(1).toInt(&lineOk);
    // A note of another recipients file (the rest of a job written since) counts for nothing.
    return sizeOk && lineOk && size == datSize && line > 0 ? line : 0;
}

void clsSenderJob::notePosition(qint32 line, qint64 datSize)
{
    if (!m_pos.isOpen()) {
        m_pos.setFileName(posPath());
        if (!m_pos.open(QIODevice::ReadWrite))
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + posPath());
    }
    const QByteArray note = QByteArray::number(datSize) + ' ' + QByteArray::number(line);
    const QByteArray padded = note.leftJustified(kPosWidth - 1, ' ') + '\n';
    if (!m_pos.seek(0) || m_pos.write(padded) != padded.size() || !m_pos.flush())
        throw BvnError(BvnErr::DiskFull, QStringLiteral("Disk full: ") + posPath());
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
    QSaveFile f(datPath());
    const QByteArray bytes = rest.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + datPath());
    // The note told of the whole file; the rest starts at its first line.
    QFile::remove(posPath());
}

void clsSenderJob::finish()
{
    removeFile(datPath());
    removeFile(posPath());
    removeFile(pubPath());
}
