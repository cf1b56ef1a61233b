#include "sender/clsSendJournal.h"

#include "platform/BvnError.h"
#include "platform/WriteFailure.h"
#include "shared/settings/modHandOver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr char16_t kSeparator = 2;
// The file is made anew with only the open notes when it has grown past this.
constexpr qint64 kCompactAbove = 64 * 1024;

QByteArray lineOf(char kind, const clsSendJournal::Note &note)
{
    const QChar sep(kSeparator);
    QString line = QLatin1Char(kind) + QString::number(note.issueID) + sep + note.address;
    if (note.custom())
        line += sep + note.job + sep + QString::number(note.datSize) + sep + QString::number(note.line) + sep
                + QString::fromLatin1(note.digest);
    return (line + QStringLiteral("\r\n")).toUtf8();
}

// A note line without its kind and line end; false when it is none.
bool parseNote(const QString &text, clsSendJournal::Note &note)
{
    const QStringList fields = text.split(QChar(kSeparator));
    bool ok = false;
    note.issueID = fields.value(0).toInt(&ok);
    note.address = fields.value(1);
    if (!ok || fields.value(0).isEmpty() || note.address.isEmpty())
        return false;
    if (fields.size() == 2)
        return true;
    bool sizeOk = false;
    bool lineOk = false;
    note.job = fields.value(2);
    note.datSize = fields.value(3).toLongLong(&sizeOk);
    note.line = fields.value(4).toInt(&lineOk);
    note.digest = fields.value(5).toLatin1();
    return fields.size() == 6 && !note.job.isEmpty() && sizeOk && lineOk && !note.digest.isEmpty();
}

// What a note line cut short by the end of the program can be: a beginning of "+<IssueID>",
// the separator and the address (nothing at all included).
bool isCutNote(const QByteArray &tail)
{
    if (tail.isEmpty())
        return true;
    if (tail[0] != '+' && tail[0] != '-')
        return false;
    qsizetype i = 1;
    while (i < tail.size() && tail[i] >= '0' && tail[i] <= '9')
        ++i;
    if (i == tail.size())
        return true;
    if (i == 1 || tail[i] != char(kSeparator))
        return false;
    for (++i; i < tail.size(); ++i) {
        if (uchar(tail[i]) < 0x20 && tail[i] != char(kSeparator) && !(tail[i] == '\r' && i == tail.size() - 1))
            return false;
    }
    return true;
}

[[noreturn]] void failWrite(const QString &path, int err = errno)
{
    throw WriteFailure::error(path, err);
}

}

clsSendJournal::~clsSendJournal()
{
    close();
}

QString clsSendJournal::defaultPath()
{
    return modHandOver::folder() + QStringLiteral("sending.jnl");
}

void clsSendJournal::setPath(const QString &path)
{
    if (path != m_path)
        close();
    m_path = path;
}

QList<clsSendJournal::Note> clsSendJournal::leftBehind(bool *damaged) const
{
    QList<Note> notes;
    if (damaged)
        *damaged = false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (damaged)
            *damaged = QFileInfo::exists(m_path);
        return notes;
    }
    // Only complete lines count: a note cut short by the end of the program was still being
    // written, so its message had not gone out.
    QByteArray all = f.readAll();
    const qsizetype end = all.lastIndexOf("\r\n");
    if (damaged && !isCutNote(all.mid(end < 0 ? 0 : end + 2)))
        *damaged = true;
    all.truncate(end < 0 ? 0 : end + 2);
    // Each "+" line notes a message, each "-" line settles the note of the same message.
    QStringList lines = modHandOver::decodeText(all).split(QStringLiteral("\r\n"));
    lines.removeLast(); // what follows the last line end: nothing, or a line cut short
    for (const QString &line : std::as_const(lines)) {
        Note note;
        const bool noted = line.startsWith(QLatin1Char('+'));
        if (!parseNote(line.mid(1), note) || (!noted && !line.startsWith(QLatin1Char('-')))) {
            if (damaged)
                *damaged = true;
            continue;
        }
        if (noted)
            notes.append(note);
        else
            notes.removeOne(note);
    }
    return notes;
}

void clsSendJournal::ensureOpen()
{
    if (m_fd >= 0)
        return;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        failWrite(m_path);
    m_size = ::lseek(m_fd, 0, SEEK_END);
}

void clsSendJournal::ensureFile()
{
    ensureOpen();
}

void clsSendJournal::append(const QByteArray &line)
{
    ensureOpen();
    if (const int failed = WriteFailure::writeAll(m_fd, line))
        failWrite(m_path, failed);
    m_size += line.size();
}

QByteArray clsSendJournal::digestOf(const QString &line)
{
    return QCryptographicHash::hash(line.toUtf8(), QCryptographicHash::Sha1).toHex();
}

void clsSendJournal::noteInFlight(const Note &note)
{
    append(lineOf('+', note));
    m_open.append(note);
}

void clsSendJournal::settle(const Note &note)
{
    if (!m_open.contains(note))
        return;
    append(lineOf('-', note));
    m_open.removeOne(note);
    if (m_size > kCompactAbove)
        compact();
}

void clsSendJournal::compact()
{
    if (m_open.isEmpty()) {
        empty();
        return;
    }
    // The open notes go into a new file that then takes the old one's name in one step, so a
    // note is never missing from the file whatever moment the program ends.
    const QString fresh = m_path + QStringLiteral(".new");
    const QByteArray freshName = QFile::encodeName(fresh);
    const int fd = ::open(freshName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        failWrite(fresh);
    QByteArray all;
    for (const Note &n : std::as_const(m_open))
        all += lineOf('+', n);
    const int failed = WriteFailure::writeAll(fd, all);
    ::close(fd);
    if (failed)
        failWrite(fresh, failed);
    if (::rename(freshName.constData(), QFile::encodeName(m_path).constData()) != 0)
        failWrite(m_path);
    ::close(m_fd);
    m_fd = -1;
    ensureOpen();
}

void clsSendJournal::empty()
{
    ensureOpen();
    if (::ftruncate(m_fd, 0) != 0)
        failWrite(m_path);
    m_size = 0;
}

void clsSendJournal::retain(const QList<Note> &notes)
{
    m_open = notes;
    if (m_open.isEmpty() && m_fd < 0 && !QFile::exists(m_path))
        return;
    compact();
}

bool clsSendJournal::removeIfSettled()
{
    if (m_path.isEmpty() || !m_open.isEmpty())
        return false;
    close();
    if (!leftBehind().isEmpty())
        return false;
    // A file made anew that never took the old one's name holds only notes the old one has.
    QFile::remove(m_path + QStringLiteral(".new"));
    return !QFile::exists(m_path) || QFile::remove(m_path);
}

void clsSendJournal::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_open.clear();
}
