#pragma once

#include "shared/settings/clsContentArea.h"

#include <QList>
#include <QString>

#include <memory>

// The content areas of a template in the order they were added, keyed by name (without
// regard to case). Its settings string is what a template's settings file keeps.
class clsContentAreas
{
public:
    using Item_t = std::shared_ptr<clsContentArea>;

    // A new area of that name with the initial values. A name already listed is refused
    // with BvnError 457: callers test IsContentArea first.
    Item_t Add(const QString &name);
    // Parses an area record and appends it unless an area of its name is listed already (the
    // first of a name wins); the parsed area is given back either way.
    Item_t AddBySettings(const QString &record);
    void Clear();
    qint32 Count() const { return qint32(m_items.size()); }
    void Delete(qint32 position);
    void Delete(const QString &name);
    void DeleteUnverified();
    bool IsContentArea(const QString &name) const;
    // The area at a 1-based position or of that name; nullptr when none.
    Item_t Item(qint32 position) const;
    Item_t Item(const QString &name) const;

    // The areas' records joined by "$ContentArea$"; empty for no areas.
    QString Settings() const;
    // Appends the areas of a settings string; areas already listed stay.
    void setSettings(const QString &settings);

    QList<Item_t>::const_iterator begin() const { return m_items.cbegin(); }
    QList<Item_t>::const_iterator end() const { return m_items.cend(); }

    static const QString &AreaSeparator();

private:
    qsizetype indexOf(const QString &name) const;

    QList<Item_t> m_items;
};
