#pragma once

#include "main/members/modMemberCriteria.h"

#include <QList>
#include <QString>

#include <functional>

class Db;

// The groups of a mailing list and their members, as the groups manager, the group picker and
// the member selection dialog keep and read them. A change of many rows is one transaction;
// member ids travel to the database as one bound value (a JSON array read by json_each), so a
// group of a hundred thousand members is filled by one statement.
namespace modGroups {

// The group dialog takes at most this many characters of a name, and a name is stored so.
constexpr int NameLength = 50;

// A name as the Group table keeps it: cut to its length.
QString StoredName(const QString &name);
// Whether a name (as stored) is refused for a group of the list: blank, or one that another
// group of the list (not exceptGroupId) already has, letter case aside.
bool NameRefused(const Db &db, qint32 mailingListId, const QString &name, qint32 exceptGroupId = 0);

// Adds a group of the list under the stored name; 0 when the name is refused.
qint32 AddGroup(const Db &db, qint32 mailingListId, const QString &name, bool preview);
// Renames a group and sets its preview flag; false (nothing changed) when the name is refused.
bool RenameGroup(const Db &db, qint32 mailingListId, qint32 groupId, const QString &name, bool preview);
// Removes the group with its memberships; its members stay in the list.
void DeleteGroup(const Db &db, qint32 groupId);

// Puts the members into the group: those of the group's list that are not in it yet. Gives back
// the ids added, in the order given.
QList<qint32> AddMembers(const Db &db, qint32 groupId, const QList<qint32> &memberIds);
void RemoveMembers(const Db &db, qint32 groupId, const QList<qint32> &memberIds);

// The order of a group's members: by last name as loaded, or by the text of a column of the
// groups manager's member list.
enum class MemberOrder { LastName, Name, Email };
QList<qint32> GroupMemberIds(const Db &db, qint32 groupId, MemberOrder order);

// The members of the list that can be sent to (status 0 or 1, address not excluded for the
// list), meeting the condition when there is one, by last name.
QList<qint32> SendableMemberIds(const Db &db, qint32 mailingListId, const modMemberCriteria::SqlCondition &condition);
// The ids, in the order given, of those that are members of the list; ids of deleted members
// and of other lists are left out.
QList<qint32> MembersOfList(const Db &db, qint32 mailingListId, const QList<qint32> &memberIds);

// Ids as the one value json_each reads them from.
QString IdArray(const QList<qint32> &ids);

// The help of the group dialogs; tests see the topic instead.
void ShowHelp(const QString &topic);
void setHelpHook(std::function<void(const QString &)> hook);

}
