/*
 * Keeps the groups of a mailing list and their memberships in the database, and reads member ids
 * in the order callers need. Names pass through the same cut and duplicate check before a group is
 * added or renamed. Lists of ids travel to SQL as one JSON text that json_each unpacks, so a
 * statement stays the same for one id or thousands.
 */
#include "main/members/modGroups.h"

#include "shared/settings/Db.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Text.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The static is created on first use and handed out by reference, so setHelpHook and ShowHelp work
// on the same object.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Reads the first column of each row, in row order; a query without rows gives an empty list.
QList<qint32> idsOf(QSqlQuery q)
{
    QList<qint32> ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    return ids;
}

}

namespace modGroups {

// Cuts but does not trim, so " Club" and "Club" remain two different names.
QString StoredName(const QString &name)
{
    return name.left(NameLength);
}

bool NameRefused(const Db &db, qint32 mailingListId, const QString &name, qint32 exceptGroupId)
{
    // The check uses the cut form because that is what gets stored: two long names that differ
    // only past the cut count as duplicates.
    const QString stored = StoredName(name);
    // A name of blanks only would show as an empty row that no one could tell apart.
    if (stored.trimmed().isEmpty())
        return true;
    QSqlQuery q = db.exec(QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ?"), {mailingListId});
    while (q.next()) {
        // Skipping the group's own row lets it keep its name or change only the case, such as
        // "news" to "News".
        if (q.value(0).toInt() == exceptGroupId)
            continue;
        // Compared in full Unicode: the database's own comparison folds only the letters A to Z.
        if (modExtLib::ValueOrDefault(q.value(1), QString()).toString().compare(stored, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives 0 when the name is refused and nothing was written, otherwise the value that Db::add
// returns.
qint32 AddGroup(const Db &db, qint32 mailingListId, const QString &name, bool preview)
{
    if (NameRefused(db, mailingListId, name))
        return 0;
    return qint32(db.add(QStringLiteral("Group"), {{QStringLiteral("MailingListID"), mailingListId},
                                                   {QStringLiteral("GroupName"), StoredName(name)},
                                                   {QStringLiteral("PreviewGroup"), preview}}));
}

// The name and the preview flag are written together, so a refused name leaves the flag unchanged
// too.
bool RenameGroup(const Db &db, qint32 mailingListId, qint32 groupId, const QString &name, bool preview)
{
    if (NameRefused(db, mailingListId, name, groupId))
        return false;
    db.update(QStringLiteral("Group"), QStringLiteral("GroupID"), groupId,
              {{QStringLiteral("GroupName"), StoredName(name)}, {QStringLiteral("PreviewGroup"), preview}});
    return true;
}

void DeleteGroup(const Db &db, qint32 groupId)
{
    // Memberships of a group that is gone would point at nothing.
    Db::Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM [GroupMember] WHERE GroupID = ?"), {groupId});
    db.exec(QStringLiteral("DELETE FROM [Group] WHERE GroupID = ?"), {groupId});
    transaction.commit();
}

// Returns just the ids that were newly stored, in the caller's order. For 7, 3, 7, 5 with 5
// already in the group, the ids are reduced to 7, 3, 5 and sorted to 3, 5, 7; rows for 3 and 7 are
// inserted and the result is 7, 3. Unknown ids and members of another list are left out.
QList<qint32> AddMembers(const Db &db, qint32 groupId, const QList<qint32> &memberIds)
{
    QList<qint32> unique;
    unique.reserve(memberIds.size());
    QSet<qint32> seen;
    seen.reserve(memberIds.size());
    for (const qint32 id : memberIds)
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.append(id);
        }
    // One statement over the ids in ascending order: the members are then read, the memberships
    // looked up and the new rows put into the indexes in the order the files keep them.
    QList<qint32> ascending = unique;
    std::sort(ascending.begin(), ascending.end());
    Db::Transaction transaction(db);
    QSet<qint32> stored;
    stored.reserve(unique.size());
    // SQLite keeps the table order of a CROSS JOIN, so the sorted ids drive the loop. NOT EXISTS
    // looks for stored memberships, not for repeats within the array, hence the removal of
    // duplicates beforehand. For an unknown group the inner SELECT yields NULL and no row is
    // inserted.
    QSqlQuery q = db.exec(
        QStringLiteral("INSERT INTO [GroupMember] (GroupID, MemberID) "
                       "SELECT ?, j.value FROM json_each(?) AS j CROSS JOIN [Member] AS m ON m.MemberID = j.value "
                       "WHERE m.MailingListID = (SELECT MailingListID FROM [Group] WHERE GroupID = ?) "
                       "AND NOT EXISTS (SELECT 1 FROM [GroupMember] AS g WHERE g.GroupID = ? AND g.MemberID = j.value) "
                       "RETURNING MemberID"),
        {groupId, IdArray(ascending), groupId, groupId});
    while (q.next())
        stored.insert(q.value(0).toInt());
    // SQLite refuses to commit while a writing statement is still in progress.
    q.finish();
    transaction.commit();
    QList<qint32> added;
    added.reserve(stored.size());
    for (const qint32 id : unique)
        if (stored.contains(id))
            added.append(id);
    return added;
}

// Ids that are not in the group or appear twice make no difference, and an empty list deletes
// nothing.
void RemoveMembers(const Db &db, qint32 groupId, const QList<qint32> &memberIds)
{
    Db::Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM [GroupMember] WHERE GroupID = ? AND MemberID IN (SELECT value FROM json_each(?))"),
            {groupId, IdArray(memberIds)});
    transaction.commit();
}

QList<qint32> GroupMemberIds(const Db &db, qint32 groupId, MemberOrder order)
{
    QString by;
    // In SQL, joining text with NULL gives NULL, so COALESCE keeps the half of a name that is
    // present: no first name and "Smith" sorts as " Smith". A new order needs its own case, since
    // an empty text here would break the ORDER BY.
    switch (order) {
    case MemberOrder::Name:
        by = QStringLiteral("(COALESCE(m.FirstName, '') || ' ' || COALESCE(m.LastName, '')) COLLATE NOCASE");
        break;
    case MemberOrder::Email: by = QStringLiteral("COALESCE(m.Email, '') COLLATE NOCASE"); break;
    case MemberOrder::LastName: by = QStringLiteral("m.LastName"); break;
    }
    return idsOf(db.exec(QStringLiteral("SELECT m.MemberID FROM [GroupMember] AS g JOIN [Member] AS m ON m.MemberID = g.MemberID "
                                        "WHERE g.GroupID = ? ORDER BY %1, m.MemberID")
                             .arg(by),
                         {groupId}));
}

QList<qint32> SendableMemberIds(const Db &db, qint32 mailingListId, const modMemberCriteria::SqlCondition &condition)
{
    // The whole-number statuses 0 and 1 pass; a NULL status does not. An address in the removals
    // of the same list is left out.
    QString sql = QStringLiteral("SELECT [Member].[MemberID] FROM [Member] WHERE [Member].[MailingListID] = ? "
                                 "AND [Member].[_Status] > -1 AND [Member].[_Status] < 2 "
                                 "AND NOT EXISTS (SELECT 1 FROM [Removal] WHERE [Removal].[MailingListID] = [Member].[MailingListID] "
                                 "AND [Removal].[Email] = [Member].[Email])");
    QVariantList values{mailingListId};
    if (!condition.isEmpty()) {
        // The brackets keep an OR inside the condition from bypassing the tests before it. Its
        // values follow the list id, matching the order of the placeholders.
        sql += QStringLiteral(" AND (") + condition.sql + QLatin1Char(')');
        values += condition.values;
    }
    sql += QStringLiteral(" ORDER BY [Member].[LastName], [Member].[MemberID]");
    return idsOf(db.exec(sql, values));
}

// Keeps the caller's order and repeats: 9, 4, 9 with 4 in another list gives 9, 9.
QList<qint32> MembersOfList(const Db &db, qint32 mailingListId, const QList<qint32> &memberIds)
{
    if (memberIds.isEmpty())
        return {};
    // json_each leads: the member is then found by its key.
    return idsOf(db.exec(QStringLiteral("SELECT j.value FROM json_each(?) AS j CROSS JOIN [Member] AS m ON m.MemberID = j.value "
                                        "WHERE m.MailingListID = ? ORDER BY j.key"),
                         {IdArray(memberIds), mailingListId}));
}

// The ids 3, 5 and 7 become "[3,5,7]", and an empty list becomes "[]", which json_each reads as no
// rows.
QString IdArray(const QList<qint32> &ids)
{
    QString out;
    out.reserve(ids.size() * 8 + 2);
    out += QLatin1Char('[');
    for (int i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QString::number(ids.at(i));
    }
    out += QLatin1Char(']');
    return out;
}

void ShowHelp(const QString &topic)
{
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

void setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

}
