#include "sender/clsSendJournal.h"

#include "platform/BvnError.h"
#include "shared/settings/modHandOver.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char16_t kSeparator = 2;

QByteArray lineOf(const clsSendJournal::Note &note)
{
    return (QString::number(note.issueID) + QChar(kSeparator) + note.address + QStringLiteral("\r\n")).toUtf8();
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
    for (const QString &line : modHandOver::decodeText(all).split(QStringLiteral("\r\n"))) {
        const qsizetype sep = line.indexOf(QChar(kSeparator));
        if (sep <= 0)
            continue;
        bool ok = false;
        const qint32 issueID = line.left(sep).toInt(&ok);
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
}

void clsSendJournal::noteInFlight(qint32 issueID, const QString &address)
{
    ensureOpen();
    const Note note{issueID, address};
    const QByteArray line = lineOf(note);
    if (::write(m_fd, line.constData(), size_t(line.size())) != line.size())
        failWrite(m_path);
    m_open.append(note);
}

void clsSendJournal::rewrite()
{
    ensureOpen();
    if (::ftruncate(m_fd, 0) != 0)
        failWrite(m_path);
    QByteArray all;
    for (const Note &n : m_open)
        all += lineOf(n);
    if (!all.isEmpty() && ::write(m_fd, all.constData(), size_t(all.size())) != all.size())
        failWrite(m_path);
}

void clsSendJournal::settle()
{
    if (m_open.isEmpty())
        return;
    m_open.removeFirst();
    rewrite();
}

void clsSendJournal::clear()
{
    m_open.clear();
    if (m_fd < 0 && !QFile::exists(m_path))
        return;
    rewrite();
}

void clsSendJournal::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_open.clear();
}
