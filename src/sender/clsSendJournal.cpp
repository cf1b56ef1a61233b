#include "sender/clsSendJournal.h"

#include "platform/BvnError.h"
#include "shared/settings/modHandOver.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char16_t kSeparator = 2;
// The file is emptied when it has grown past this and no note is open.
constexpr qint64 kEmptyAbove = 64 * 1024;

QByteArray noteLine(const clsSendJournal::Note &note)
{
    return (QLatin1Char('+') + QString::number(note.issueID) + QChar(kSeparator) + note.address + QStringLiteral("\r\n"))
        .toUtf8();
}

const QByteArray kSettleLine = QByteArrayLiteral("-\r\n");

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
    // Each "+" line notes a message, each "-" line settles the oldest note still open.
    for (const QString &line : modHandOver::decodeText(all).split(QStringLiteral("\r\n"))) {
        if (line == QLatin1String("-")) {
            if (!notes.isEmpty())
                notes.removeFirst();
            continue;
        }
        const qsizetype sep = line.indexOf(QChar(kSeparator));
        if (!line.startsWith(QLatin1Char('+')) || sep <= 1)
            continue;
        bool ok = false;
        const qint32 issueID = line.mid(1, sep - 1).toInt(&ok);
        if (ok && sep + 1 < line.size())
            notes.append({issueID, line.mid(sep + 1)});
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
    append(noteLine(note));
    m_open.append(note);
}

void clsSendJournal::settle()
{
    if (m_open.isEmpty())
        return;
    append(kSettleLine);
    m_open.removeFirst();
    if (m_open.isEmpty() && m_size > kEmptyAbove)
        empty();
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

void clsSendJournal::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_open.clear();
}
