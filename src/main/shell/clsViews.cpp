/*
 * Keeps one flag per name in a list ordered by arrival, with a hash from each name to its list
 * position. Entries are never removed or moved, so a stored position stays right. Loading adds to
 * what is held and skips known names, so it has to run before the first lookup, which would
 * otherwise enter False and win over the file.
 */
#include "main/shell/clsViews.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "platform/VBCompat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool clsViews::Archived(const QString &name)
{
    const auto it = m_index.constFind(name);
    if (it != m_index.cend())
        return m_items.at(*it).archived;
    // The size before the append is the position the new entry takes: with 3 entries held, the
    // name maps to 3.
    m_index.insert(name, int(m_items.size()));
    m_items.append({name, false});
    return false;
}

void clsViews::SetArchived(const QString &name, bool archived)
{
    const auto it = m_index.constFind(name);
    if (it != m_index.cend())
        m_items[*it].archived = archived;
}

void clsViews::LoadViewItems(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = Codec1252::toUnicode(file.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Splitting at LF leaves the CR of a CR LF pair, which would otherwise end up in the flag
        // text.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int tab = line.indexOf(QLatin1Char('\t'));
        // Blank lines and others without a TAB hold no entry.
        if (tab < 0)
            continue;
        const QString name = line.left(tab);
        if (m_index.contains(name))
            continue;
        bool archived = false;
        try {
            archived = VB::CBool(line.mid(tab + 1));
        } catch (const BvnError &) {
            archived = false; // a damaged flag reads as shown
        }
        m_index.insert(name, int(m_items.size()));
        m_items.append({name, archived});
    }
}

void clsViews::WriteViewItems(const QString &path) const
{
    QStringList lines;
    lines.reserve(m_items.size());
    for (const Entry &e : m_items)
        lines << e.name + QLatin1Char('\t') + (e.archived ? QStringLiteral("-1") : QStringLiteral("0"));
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written whole into a temporary file that replaces the old one, so a failed write
    // never leaves the flags half written.
    QSaveFile file(path);
    // An empty list writes 0 bytes, which is no failure; only commit puts the new file in the old
    // one's place.
    if (!file.open(QIODevice::WriteOnly) || file.write(Codec1252::fromUnicode(lines.join(QStringLiteral("\r\n")))) < 0 ||
        !file.commit())
        throw BvnError(BvnErr::PathFileAccess, file.errorString(), QStringLiteral("clsViews_WriteViewItems"));
}

QString clsViews::viewFile(const QString &workingFolder)
{
    return Folders::withSlash(workingFolder) + QStringLiteral("Settings/view.dat");
}
