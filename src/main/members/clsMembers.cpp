/*
 * Keeps the pick in two containers that must change together: a list that holds the order and a
 * set that answers look-ups.
 */
#include "main/members/clsMembers.h"

#include "platform/BvnError.h"

namespace {
[[noreturn]] void outOfRange()
{
    throw BvnError(9, QStringLiteral("Subscript out of range"));
}
}

bool clsMembers::Add(qint32 memberId)
{
    if (m_set.contains(memberId))
        return false;
    m_set.insert(memberId);
    m_ids.append(memberId);
    return true;
}

void clsMembers::Clear()
{
    m_ids.clear();
    m_set.clear();
}

void clsMembers::Delete(qint32 memberId)
{
    if (!m_set.remove(memberId))
        outOfRange();
    m_ids.removeOne(memberId);
}

qint32 clsMembers::Item(int index) const
{
    if (index == 0)
        return 0;
    // Positions run from 1 to the size: with three members, 3 reads m_ids.at(2), and 4 or -1
    // throws.
    if (index < 0 || index > m_ids.size())
        outOfRange();
    return m_ids.at(index - 1);
}

void clsMembers::Delete(const QSet<qint32> &memberIds)
{
    if (memberIds.isEmpty())
        return;
    // Ids outside the pick are passed over here, where the single Delete throws.
    m_ids.removeIf([&](qint32 id) { return memberIds.contains(id); });
    for (const qint32 id : memberIds)
        m_set.remove(id);
}
