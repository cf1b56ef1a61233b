/*
 * Keeps a content area's subtemplates in a plain list and finds them by file name with a linear
 * search, which both ways of adding use to turn away a name already listed. Items are shared
 * pointers, so a change made through a returned item shows in the list.
 */
#include "shared/settings/clsSubtemplates.h"

#include "platform/BvnError.h"

namespace {
constexpr long kDuplicateKey = 457;
}

qsizetype clsSubtemplates::indexOf(const QString &fileName) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i]->FileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

clsSubtemplates::Item_t clsSubtemplates::Add(const QString &fileName)
{
    if (indexOf(fileName) >= 0)
        throw BvnError(kDuplicateKey, QStringLiteral("This key is already associated with an element of this collection"),
                       QStringLiteral("clsSubtemplates_Add"));
    auto item = std::make_shared<clsSubtemplate>();
    item->FileName = fileName;
    m_items.append(item);
    return item;
}

clsSubtemplates::Item_t clsSubtemplates::AddBySettings(const QString &record)
{
    auto item = std::make_shared<clsSubtemplate>();
    // The file name is known only after parsing, so the duplicate test has to come last.
    item->setSettings(record);
    // A list edited by other means may name a file twice; the first one stays, as for areas.
    if (indexOf(item->FileName) < 0)
        m_items.append(item);
    return item;
}

void clsSubtemplates::Clear()
{
    m_items.clear();
}

void clsSubtemplates::Delete(qint32 position)
{
    // Position 1 is index 0; a position outside the list changes nothing.
    if (position >= 1 && position <= m_items.size())
        m_items.removeAt(position - 1);
}

void clsSubtemplates::Delete(const QString &fileName)
{
    const qsizetype i = indexOf(fileName);
    if (i >= 0)
        m_items.removeAt(i);
}

clsSubtemplates::Item_t clsSubtemplates::Item(qint32 position) const
{
    // With two items, positions 1 and 2 are valid, while 0 and 3 give nullptr.
    if (position >= 1 && position <= m_items.size())
        return m_items[position - 1];
    return nullptr;
}

clsSubtemplates::Item_t clsSubtemplates::Item(const QString &fileName) const
{
    const qsizetype i = indexOf(fileName);
    return i < 0 ? nullptr : m_items[i];
}
