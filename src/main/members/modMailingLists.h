#pragma once

#include "main/members/MailingListFields.h"

#include <QString>
#include <QtGlobal>

class QWidget;

// The lasting work behind the mailing-list commands of the main window and of the Mailing Lists
// dialog: making a list, writing its settings, counting and clearing the publications that
// send to it, and removing it with what belongs to it alone. The windows only ask and show.
// Failures throw BvnError; the callers' traps report them.
namespace modMailingLists {

// A new list: its MailingList row, a copy of the recognition phrases of the lowest list id
// found in Phrase (without them its replies could never be sorted), and its settings file
// with the given fields. The rows are written together or not at all; gives the new id.
qint32 CreateMailingList(const QString &workingFolder, const QString &name, const MailingListFields &fields);

// Loads the list's settings (defaults where its file holds nothing) into the fields.
MailingListFields LoadSettings(const QString &workingFolder, qint32 listId);
// Rewrites the list's m<id>.bvl with the forty fields.
void SaveSettings(const QString &workingFolder, qint32 listId, const MailingListFields &fields);

// The sample address of the first list, in stored order, that has a valid one: the address the
// user gave at the first start, offered again for a new list. Empty when no list has one.
QString KnownSampleAddress(const QString &workingFolder);

// The list's stored name; empty when the row has none (or there is no row).
QString ListName(qint32 listId);
// Stores the name in the list's row.
void RenameList(qint32 listId, const QString &name);

// How many publications (of every kind) name the list as their default mailing list.
qint32 CountPublicationsUsing(const QString &workingFolder, qint32 listId);
// Sets those publications' default mailing list to none and saves their settings files.
void ClearPublicationsUsing(const QString &workingFolder, qint32 listId);

// The confirmation asked before a removal: its text and its title. The Mailing Lists dialog
// speaks of removing, the main window of deleting, when no publication uses the list.
QString RemovalQuestion(qint32 publications, bool fromListDialog);
QString RemovalTitle(qint32 publications, bool fromListDialog);

// Removes the list: its row with its members, groups, group memberships and excluded
// addresses in one transaction, its recognition phrases with it, then its settings file when
// there is one (a list that never had one is removed all the same). The members of a list of
// more than a thousand go first, in batches; a failure after them leaves the list with the
// members not yet removed.
void RemoveMailingList(const QString &workingFolder, qint32 listId);

// The removal as both commands run it: counts the publications that use the list, asks, and
// on Yes clears them and removes the list. True when it was removed.
bool ConfirmAndRemove(const QString &workingFolder, qint32 listId, bool fromListDialog, QWidget *parent);

}
