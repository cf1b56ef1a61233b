#pragma once

#include "shared/settings/clsSubtemplate.h"

#include <QList>
#include <QString>

#include <memory>

// The subtemplates of one content area in the order they were added, keyed by FileName
// (without regard to case).
class clsSubtemplates
{
public:
    using Item_t = std::shared_ptr<clsSubtemplate>;

    // A new subtemplate of that path, colours 0, not the default. A path already listed is
    // refused with BvnError 457.
    Item_t Add(const QString &fileName);
    // Parses a record and appends it; a path already listed keeps the first one, and the
    // parsed record is given back unlisted.
    Item_t AddBySettings(const QString &record);
    void Clear();
    qint32 Count() const { return qint32(m_items.size()); }
    void Delete(qint32 position);
    void Delete(const QString &fileName);
    // The subtemplate at a 1-based position or of that path; nullptr when none.
    Item_t Item(qint32 position) const;
    Item_t Item(const QString &fileName) const;

    QList<Item_t>::const_iterator begin() const { return m_items.cbegin(); }
    QList<Item_t>::const_iterator end() const { return m_items.cend(); }

private:
    qsizetype indexOf(const QString &fileName) const;

    QList<Item_t> m_items;
};
