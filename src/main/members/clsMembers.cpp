#include "main/members/clsMembers.h"

bool clsMembers::Add(qint32 memberId)
{
    if (m_ids.contains(memberId))
        return false;
    m_ids.append(memberId);
    return true;
}
