#pragma once

#include <QList>
#include <QSet>
#include <QtGlobal>

// Members picked by hand (the recipients of a publication or a greeting card, or of a proof
// copy, or the members to put into a group), by MemberID, in the order they were picked; each
// once. A pick can hold a whole list of members, so a look-up does not walk the order.
class clsMembers
{
public:
    // False when the member is there already.
    bool Add(qint32 memberId);
    void Clear();
    int Count() const { return int(m_ids.size()); }
    bool Contains(qint32 memberId) const { return m_set.contains(memberId); }
    // A member that is not in the pick is a caller's fault: BvnError 9, the pick unchanged.
    void Delete(qint32 memberId);
    // Takes out many at once, the others keeping their order.
    void Delete(const QSet<qint32> &memberIds);
    // 1-based; position 0 reads 0. Any other position outside the pick: BvnError 9.
    qint32 Item(int index) const;
    const QList<qint32> &Ids() const { return m_ids; }

private:
    QList<qint32> m_ids;
    QSet<qint32> m_set;
};
