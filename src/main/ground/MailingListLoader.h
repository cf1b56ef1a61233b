#pragma once

#include <QString>
#include <QtGlobal>

class NavigationTree;
class QTreeWidget;
class QTreeWidgetItem;

// What the mailing-list pane puts into the navigation tree and lvwMailingLists, and the bold
// marks its loader sets. Reads bvn.mdb through the tree's connection; a failure throws BvnError.
namespace MailingListLoader {

// Every mailing list by name: a shown list gets its node under "_mailinglists" (text "New List"
// when it has no name) and a list item with icon 10 and Visible cell "0"; a hidden list only
// the list item, with icon 11 and "1".
void LoadMailingLists(NavigationTree &tree);
// Adds the item of a new shown list to lvwMailingLists where LoadMailingLists would put it: in
// name order, letters compared without regard to case as the table compares names.
QTreeWidgetItem *AddListItem(QTreeWidget *list, qint32 mailingListId, const QString &name);
// Marks in bold the newsletter publications whose default mailing list is this one.
void BoldPublicationsOfList(NavigationTree &tree, qint32 mailingListId);

}
