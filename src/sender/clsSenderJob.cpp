#include "sender/clsSenderJob.h"

#include "platform/BvnError.h"
#include "platform/StopPoint.h"
#include "platform/WriteFailure.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSenderJobs.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace {

void renameFile(const QString &from, const QString &to)
{
    WriteFailure::removeFile(to);
    if (!QFile::rename(from, to))
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + from);
}

// A take cut short before its last step left the job's description under its first name. The
// job's mark names the description it was taken with. A take cut short before the mark was made
// can only be the last one, and its description is the one left only while nothing was handed
// over since (a hand-over puts its recipients first, so a publish.dat beside the description
// shows that the description came after) and it tells of the issue every line names.
bool descriptionLeftBehind(int number, const QList<int> &held)
{
    QFile pub(modHandOver::defaultPubPath());
    if (!pub.open(QIODevice::ReadOnly))
        return false;
    const modSenderJobs::Note note = modSenderJobs::note(number);
    if (note.present)
        return !note.job.isEmpty() && note.description == modSenderJobs::descriptionDigest(pub.readAll());
    if (QFile::exists(clsSenderJob::posPath(number)) || number != held.last() || QFile::exists(modHandOver::publishDatPath()))
        return false;
    QFile dat(clsSenderJob::datPath(number));
    return dat.open(QIODevice::ReadOnly) && modHandOver::describes(pub.readAll(), dat.readAll());
}

// The description in the hand-over folder tells of the recipients beside it. A main program of an
// earlier version that replaced a waiting job put its recipients in place before it wrote their
// description, and one cut off in between left them beside the description of the job replaced.
// A file that cannot be read is told when the job is read.
bool handedOverTogether()
{
    QFile pub(modHandOver::defaultPubPath());
    QFile dat(modHandOver::publishDatPath());
    if (!pub.open(QIODevice::ReadOnly) || !dat.open(QIODevice::ReadOnly))
        return true;
    return modHandOver::describes(pub.readAll(), dat.readAll());
}

QString newJobName(int number)
{
    return QStringLiteral("%1 %2").arg(number).arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

}

QString clsSenderJob::pubPath(int number) { return modSenderJobs::path(number, QStringLiteral("pub")); }
QString clsSenderJob::datPath(int number) { return modSenderJobs::path(number, QStringLiteral("dat")); }
QString clsSenderJob::posPath(int number) { return modSenderJobs::path(number, QStringLiteral("pos")); }
QString clsSenderJob::donePath(int number) { return modSenderJobs::path(number, QStringLiteral("done")); }

clsSenderJob::Files clsSenderJob::locate(const QList<int> &passOver)
{
    // A job that is done was marked so before anything of it went; what is left of it is no job.
    for (int n : modSenderJobs::allNumbers()) {
        if (QFile::exists(donePath(n))) {
            QFile::remove(posPath(n));
            QFile::remove(pubPath(n));
            QFile::remove(donePath(n));
        }
    }
    const QList<int> held = modSenderJobs::jobNumbers();
    Files f;
    for (int n : held) {
        if (passOver.contains(n))
            continue;
        f.own = true;
        f.number = n;
        if (QFile::exists(datPath(n)))
            f.dat = datPath(n);
        // Never another job's description: only the one this job was taken with.
        if (QFile::exists(pubPath(n)))
            f.pub = pubPath(n);
        else if (!f.dat.isEmpty() && descriptionLeftBehind(n, held))
            f.pub = modHandOver::defaultPubPath();
        else
            f.missing << pubPath(n);
        if (f.dat.isEmpty())
            f.missing << datPath(n);
        return f;
    }
    // A job handed over goes after every number in use, or passed over in this start.
    int last = 0;
    for (int n : held + passOver)
        last = std::max(last, n);
    f.number = last + 1;
    // Confirmation mails whose placement was cut short between its renames: their description is
    // still staged, and it goes beside them.
    modHandOver::finishCutPlacement();
    f.pub = modHandOver::defaultPubPath();
    const bool described = QFile::exists(f.pub);
    if (QFile::exists(modHandOver::publishDatPath()))
        f.dat = modHandOver::publishDatPath();
    // Both programs put a job in place whole while they hold the lock: one file alone is what a
    // hand-over cut short left, a job that has lost its other file. So are recipients beside a
    // description that is not theirs: they are taken as a job that lost its description, and the
    // description after them as one that lost its recipients.
    if (described && f.dat.isEmpty())
        f.missing << modHandOver::publishDatPath();
    else if (!f.dat.isEmpty() && (!described || !handedOverTogether()))
        f.missing << f.pub;
    return f;
}

void clsSenderJob::keepPart(Files &files)
{
    const int n = files.number;
    modSenderJobs::Note marked;
    marked.job = newJobName(n);
    marked.size = 0;
    marked.left = -1;
    // The file first, then the mark, as a take does: a run that ends in between leaves a job held
    // without a mark, which is told as one that has lost a file all the same.
    if (QFile::exists(files.dat) && files.dat != datPath(n)) {
        QFile::remove(posPath(n));
        renameFile(files.dat, datPath(n));
        QFile dat(datPath(n));
        if (dat.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = dat.readAll();
            marked.size = bytes.size();
            marked.left = modSenderJobs::membersIn(bytes);
        }
        marked.mailing = modSenderJobs::summarize(QString(), datPath(n));
    } else if (QFile::exists(files.pub) && files.pub != pubPath(n)) {
        QFile::remove(posPath(n));
        renameFile(files.pub, pubPath(n));
        QFile pub(pubPath(n));
        if (pub.open(QIODevice::ReadOnly))
            marked.description = modSenderJobs::descriptionDigest(pub.readAll());
        marked.mailing = modSenderJobs::summarize(pubPath(n), QString());
    }
    marked.mailing.members = 0;
    marked.mailing.firstAddress.clear();
    writeNote(n, marked);
    files.own = true;
    files.pub = QFile::exists(pubPath(n)) ? pubPath(n) : QString();
    files.dat = QFile::exists(datPath(n)) ? datPath(n) : QString();
    files.missing.clear();
    if (files.pub.isEmpty())
        files.missing << pubPath(n);
    if (files.dat.isEmpty())
        files.missing << datPath(n);
}

bool clsSenderJob::waiting(const QList<int> &passOver)
{
    if (modHandOver::jobWaiting())
        return true;
    const QList<int> held = modSenderJobs::jobNumbers();
    return std::any_of(held.begin(), held.end(), [&](int n) { return !passOver.contains(n); });
}

QString clsSenderJob::take(const Files &files, qint64 datSize, qint32 members)
{
    const int n = files.number;
    // The lines first: a sender that finds the recipients file under its names knows the job is
    // its own. Then the mark, which names the description still under its first name, and only
    // then the description.
    if (files.dat != datPath(n)) {
        QFile::remove(posPath(n));
        renameFile(files.dat, datPath(n));
    }
    StopPoint::reach("sender-take-before-mark");
    const modSenderJobs::Note noted = modSenderJobs::note(n);
    QString job = noted.job;
    if (job.isEmpty()) {
        QFile pub(files.pub);
        if (!pub.open(QIODevice::ReadOnly))
            throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: ") + files.pub);
        modSenderJobs::Note marked;
        marked.size = datSize;
        marked.line = noted.lineFor(datSize);
        marked.left = members;
        job = newJobName(n);
        marked.job = job;
        marked.description = modSenderJobs::descriptionDigest(pub.readAll());
        marked.mailing = modSenderJobs::summarize(files.pub, QString());
        writeNote(n, marked);
    }
    StopPoint::reach("sender-take-before-description");
    if (files.pub != pubPath(n))
        renameFile(files.pub, pubPath(n));
    return job;
}

void clsSenderJob::setNumber(int number)
{
    if (number != m_number)
        close();
    m_number = number;
}

QString clsSenderJob::name() const
{
    return modSenderJobs::note(m_number).job;
}

qint32 clsSenderJob::resumeLine(qint64 datSize) const
{
    return modSenderJobs::notedLine(m_number, datSize);
}

bool clsSenderJob::noteDisagrees(qint64 datSize) const
{
    return modSenderJobs::noteDisagrees(m_number, datSize);
}

bool clsSenderJob::hasNote() const
{
    return QFile::exists(posPath(m_number));
}

void clsSenderJob::writeNote(int number, const modSenderJobs::Note &note)
{
    if (const int failed = WriteFailure::replaceFile(posPath(number), modSenderJobs::noteBytes(note)))
        throw WriteFailure::error(posPath(number), failed);
}

void clsSenderJob::writeNoteLine(const modSenderJobs::Note &note)
{
    if (!m_pos.isOpen()) {
        m_pos.setFileName(posPath(m_number));
        errno = 0;
        if (!m_pos.open(QIODevice::ReadWrite))
            throw WriteFailure::error(posPath(m_number), WriteFailure::causeOf(m_pos));
    }
    // One call of the system per note, in place at the file's start (a note line is always as
    // long as the last).
    const QByteArray line = modSenderJobs::noteLine(note);
    qint64 done = 0;
    while (done < line.size()) {
        const ssize_t n = ::pwrite(m_pos.handle(), line.constData() + done, size_t(line.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw WriteFailure::error(posPath(m_number), n < 0 ? errno : ENOSPC);
        done += n;
    }
}

void clsSenderJob::notePosition(qint32 line, qint64 datSize, qint32 left)
{
    modSenderJobs::Note note;
    note.size = datSize;
    note.line = line;
    note.left = left;
    writeNoteLine(note);
}

void clsSenderJob::close()
{
    m_pos.close();
}

void clsSenderJob::noteKept(modSenderJobs::KeptFor why, const QString &detailIn)
{
    // The note is written anew whole: the first line as it stands, in place of the file this
    // object may hold open.
    close();
    modSenderJobs::Note note = modSenderJobs::note(m_number);
    if (!note.present || note.job.isEmpty())
        return;
    // A value of the mark is read back to 254 characters: a longer one ends in a mark that it
    // was cut.
    constexpr qsizetype kLongest = 250;
    const QString detail = detailIn.size() > kLongest ? detailIn.left(kLongest - 3) + QStringLiteral("...") : detailIn;
    if (note.kept == why && (why == modSenderJobs::KeptFor::Nothing || note.keptDetail == detail))
        return;
    note.kept = why;
    note.keptDetail = detail;
    writeNote(m_number, note);
}

void clsSenderJob::keepRest(const QString &rest)
{
    if (rest.isEmpty()) {
        finish();
        return;
    }
    // The note tells of the new file and, until it is in place, of the one there as well, so that
    // whichever of the two a run that ends in between leaves, the next start knows how far it came.
    // A job without a note keeps none.
    close();
    const QByteArray bytes = rest.toUtf8();
    const qint64 size = QFileInfo(datPath(m_number)).size();
    modSenderJobs::Note note;
    note.size = bytes.size();
    note.left = modSenderJobs::membersIn(bytes);
    const modSenderJobs::Note before = modSenderJobs::note(m_number);
    const bool noted = before.present;
    if (noted) {
        note.formerSize = size;
        note.formerLine = before.lineFor(size);
        note.formerLeft = before.leftFor(size);
        writeNoteLine(note);
    }
    StopPoint::reach("sender-rest-before-file");
    if (const int failed = WriteFailure::replaceFile(datPath(m_number), bytes))
        throw WriteFailure::error(datPath(m_number), failed);
    if (noted) {
        note.formerSize = -1;
        writeNoteLine(note);
        close();
    }
}

void clsSenderJob::finish()
{
    // The recipients file goes first, into the mark of a job done: a run that ends before the
    // rest has gone leaves no job that seems to have lost its recipients.
    close();
    if (QFile::exists(datPath(m_number)))
        renameFile(datPath(m_number), donePath(m_number));
    WriteFailure::removeFile(posPath(m_number));
    WriteFailure::removeFile(pubPath(m_number));
    WriteFailure::removeFile(donePath(m_number));
}
