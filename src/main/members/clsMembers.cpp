#include "main/members/clsMembers.h"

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
    if (m_set.remove(memberId))
        m_ids.removeOne(memberId);
}

void clsMembers::Delete(const QSet<qint32> &memberIds)
{
    if (memberIds.isEmpty())
        return;
    m_ids.removeIf([&](qint32 id) { return memberIds.contains(id); });
    for (const qint32 id : memberIds)
        m_set.remove(id);
}
