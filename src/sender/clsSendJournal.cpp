#include "sender/clsSendJournal.h"

#include "platform/BvnError.h"
#include "shared/settings/modHandOver.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char16_t kSeparator = 2;
// The file is made anew with only the open notes when it has grown past this.
constexpr qint64 kCompactAbove = 64 * 1024;

QByteArray lineOf(char kind, const clsSendJournal::Note &note)
{
    return (QLatin1Char(kind) + QString::number(note.issueID) + QChar(kSeparator) + note.address + QStringLiteral("\r\n"))
        .toUtf8();
}

[[noreturn]] void failWrite(const QString &path)
{
    throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + path);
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

QList<clsSendJournal::Note> clsSendJournal::leftBehind() const
{
    QList<Note> notes;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return notes;
    // Only complete lines count: a note cut short by the end of the program was still being
    // written, so its message had not gone out.
    QByteArray all = f.readAll();
    const qsizetype end = all.lastIndexOf("\r\n");
    all.truncate(end < 0 ? 0 : end + 2);
    // Each "+" line notes a message, each "-" line settles the note of the same message.
    for (const QString &line : modHandOver::decodeText(all).split(QStringLiteral("\r\n"))) {
        const qsizetype sep = line.indexOf(QChar(kSeparator));
        if (sep <= 1 || sep + 1 >= line.size())
            continue;
        bool ok = false;
        const Note note{line.mid(1, sep - 1).toInt(&ok), line.mid(sep + 1)};
        if (!ok)
            continue;
        if (line.startsWith(QLatin1Char('+')))
            notes.append(note);
        else if (line.startsWith(QLatin1Char('-')))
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

void clsSendJournal::append(const QByteArray &line)
{
    ensureOpen();
    if (::write(m_fd, line.constData(), size_t(line.size())) != line.size())
        failWrite(m_path);
    m_size += line.size();
}

void clsSendJournal::noteInFlight(qint32 issueID, const QString &address)
{
    const Note note{issueID, address};
    append(lineOf('+', note));
    m_open.append(note);
}

void clsSendJournal::settle(qint32 issueID, const QString &address)
{
    const Note note{issueID, address};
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
    const bool written = ::write(fd, all.constData(), size_t(all.size())) == all.size();
    ::close(fd);
    if (!written || ::rename(freshName.constData(), QFile::encodeName(m_path).constData()) != 0)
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

void clsSendJournal::clear()
{
    m_open.clear();
    if (m_fd < 0 && !QFile::exists(m_path))
        return;
    empty();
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
