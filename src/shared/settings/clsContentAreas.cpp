#include "shared/settings/clsContentAreas.h"

#include "platform/BvnError.h"
#include "shared/util/modExtLib_Text.h"

namespace {
constexpr long kDuplicateKey = 457;
}

const QString &clsContentAreas::AreaSeparator()
{
    static const QString separator = QStringLiteral("$ContentArea$");
    return separator;
}

qsizetype clsContentAreas::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i]->ContentAreaName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

clsContentAreas::Item_t clsContentAreas::Add(const QString &name)
{
    if (indexOf(name) >= 0)
        throw BvnError(kDuplicateKey, QStringLiteral("This key is already associated with an element of this collection"),
                       QStringLiteral("clsContentAreas_Add"));
    auto area = std::make_shared<clsContentArea>();
    area->ContentAreaName = name;
    m_items.append(area);
    return area;
}

clsContentAreas::Item_t clsContentAreas::AddBySettings(const QString &record)
{
    auto area = std::make_shared<clsContentArea>();
    area->setSettings(record);
    if (!IsContentArea(area->ContentAreaName))
        m_items.append(area);
    return area;
}

void clsContentAreas::Clear()
{
    m_items.clear();
}

void clsContentAreas::Delete(qint32 position)
{
    if (position >= 1 && position <= m_items.size())
        m_items.removeAt(position - 1);
}

void clsContentAreas::Delete(const QString &name)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        m_items.removeAt(i);
}

void clsContentAreas::DeleteUnverified()
{
    m_items.removeIf([](const Item_t &area) { return !area->Verified; });
}

bool clsContentAreas::IsContentArea(const QString &name) const
{
    return indexOf(name) >= 0;
}

clsContentAreas::Item_t clsContentAreas::Item(qint32 position) const
{
    if (position >= 1 && position <= m_items.size())
        return m_items[position - 1];
    return nullptr;
}

clsContentAreas::Item_t clsContentAreas::Item(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? nullptr : m_items[i];
}

QString clsContentAreas::Settings() const
{
    QStringList records;
    for (const auto &area : m_items)
        records << area->Settings();
    return records.join(AreaSeparator());
}

void clsContentAreas::setSettings(const QString &settings)
{
    QString rest = settings;
    while (!rest.isEmpty()) {
        AddBySettings(modExtLib::TextBefore(rest, AreaSeparator()));
        rest = modExtLib::TextAfter(rest, AreaSeparator());
    }
}
