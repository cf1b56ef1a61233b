#pragma once

#include <QList>
#include <QtGlobal>

// Members picked by hand (the recipients of a publication or a greeting card, or of a proof
// copy), by MemberID, in the order they were picked; each once.
class clsMembers
{
public:
    // False when the member is there already.
    bool Add(qint32 memberId);
    void Clear() { m_ids.clear(); }
    int Count() const { return int(m_ids.size()); }
    void Delete(qint32 memberId) { m_ids.removeAll(memberId); }
    // 1-based.
    qint32 Item(int index) const { return m_ids.at(index - 1); }

private:
    QList<qint32> m_ids;
};
