/*
 * Keeps an ordered list of names with an archived flag, and a hash from name to list position, and
 * moves the list to and from a tab-separated text file. Lookups go through the hash into the list,
 * so a change of one must leave the other in step: an append records its index, a removal rebuilds
 * the hash, a clear empties both. Loading goes through Add, so it merges into what is already
 * held, and the first entry of a name wins over later ones.
 */
#include "main/ground/clsViews.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/VBCompat.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool clsViews::Add(const QString &name, bool archived)
{
    if (m_index.contains(name))
        return false;
    // The size before the append is the index the new entry gets: with three entries held, 3.
    m_index.insert(name, int(m_items.size()));
    m_items.append({name, archived});
    return true;
}

bool clsViews::Archived(const QString &name)
{
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd())
        return m_items.at(*it).archived;
    // Asking is enough to register the name, so the next write includes it with "0".
    Add(name, false);
    return false;
}

void clsViews::Clear()
{
    m_items.clear();
    m_index.clear();
}

void clsViews::Delete(const QString &name)
{
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        return;
    m_items.removeAt(*it);
    // The entries behind the removed one moved up by one, so their stored positions no longer fit:
    // with index 1 of four gone, 2 and 3 are now 1 and 2.
    reindex();
}

void clsViews::SetArchived(const QString &name, bool archived)
{
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd())
        m_items[*it].archived = archived;
}

void clsViews::reindex()
{
    m_index.clear();
    for (int i = 0; i < m_items.size(); ++i)
        m_index.insert(m_items.at(i).name, i);
}

QString clsViews::viewFile(const QString &workingFolder)
{
    return modExtLib::AddBackslash(workingFolder) + QStringLiteral("Settings/view.dat");
}

QString clsViews::viewFile()
{
    return viewFile(modBrevant::GetFolder(modBrevant::DataFolder));
}

void clsViews::LoadViewItems()
{
    LoadViewItems(viewFile());
}

void clsViews::LoadViewItems(const QString &path)
{
    // Opening for reading and writing makes a missing file, empty, as the first start does.
    QFile file(path);
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found"), QStringLiteral("clsViews_LoadViewItems"));
    if (!file.open(QIODevice::ReadWrite))
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"),
                       QStringLiteral("clsViews_LoadViewItems"));
    const QString text = Codec1252::toUnicode(file.readAll());
    file.close();
    // Splitting an empty text gives one empty line, not none, so a newly made file must leave
    // before the loop.
    if (text.isEmpty())
        return;

    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        const QString name = modExtLib::TextBefore(line, QStringLiteral("\t"));
        const QString flag = modExtLib::TextAfter(line, QStringLiteral("\t"));
        // A flag that is neither a number nor True/False stops the loading with a type mismatch.
        Add(name, VB::CBool(flag));
    }
}

void clsViews::WriteViewItems() const
{
    WriteViewItems(viewFile());
}

void clsViews::WriteViewItems(const QString &path) const
{
    QStringList lines;
    lines.reserve(m_items.size());
    for (const Entry &e : m_items)
        lines.append(e.name + QLatin1Char('\t') + (e.archived ? QStringLiteral("-1") : QStringLiteral("0")));
    // QSaveFile writes its temporary file beside the target, so the folder has to exist before the
    // open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The new text replaces the old file only once it is written whole: a failed write leaves
    // the flags of the last run, never half of them.
    QSaveFile file(path);
    const QByteArray bytes = Codec1252::fromUnicode(lines.join(QStringLiteral("\r\n")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"),
                       QStringLiteral("clsViews_WriteViewItems"));
}
