#pragma once

#include "main/ground/ImageList1.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

class NavigationTree;
class QSqlQuery;
class QTreeWidget;
class QTreeWidgetItem;

// What every pane list of the main window shares with the navigation tree: an item has its
// entry in the pane's list and, while it is shown, its node under its kind's root, both known by
// one key (the kind's prefix and the item's id). A hidden item (its view flag True) keeps only
// its entry, with the greyed icon and Visible cell "1"; a shown one has the kind's icon and "0".
// Publications are never hidden: their list has no Visible cell.
namespace PaneListLoader {

struct Kind {
    const char *list;     // objectName of the pane's list
    const char *root;     // key of the root the nodes go under
    const char *prefix;   // of the keys: prefix and id
    const char *treeKind; // what NavigationTree::InsertTreeNode calls the kind; none for publications
    const char *fallback; // the text of an item without a name
    int icon;
    int hiddenIcon; // -1: never hidden
};

inline constexpr Kind Publications{"lvwPublications", "_publications", "!publication", nullptr, "New Publication",
                                   ImageList1::Publication, -1};
inline constexpr Kind Cards{"lvwGreetingCards", "_cards", "!card", "Greeting Card", "New Greeting Card",
                            ImageList1::Card, ImageList1::CardHidden};
inline constexpr Kind MailingLists{"lvwMailingLists", "_mailinglists", "!mailinglist", "Mailing List", "New List",
                                   ImageList1::MailingList, ImageList1::MailingListHidden};
inline constexpr Kind Calendars{"lvwCalendars", "_calendars", "!calendar", "Calendar", "New Calendar",
                                ImageList1::Calendar, ImageList1::CalendarHidden};
inline constexpr Kind Templates{"lvwTemplates", "_templates", "!template", "Template", "New Template",
                                ImageList1::Template, ImageList1::TemplateHidden};

QString Key(const Kind &kind, qint32 id);
// What an item's entry and node show: its name, or the kind's fallback for a Null one.
QString Text(const Kind &kind, const QVariant &name);

// Empties the kind's list and takes its items' nodes from the root; with allNodes every node
// under the root goes.
void Clear(NavigationTree &tree, const Kind &kind, bool allNodes = false);
// One item's entry at the end of the list, and its node when it is shown; a Null name shows the
// kind's fallback. Answers the entry (none when the tree has no such list).
QTreeWidgetItem *Add(NavigationTree &tree, const Kind &kind, qint32 id, const QVariant &name);
// Clear, then one item a row of the query (id, name), in the query's order.
void Load(NavigationTree &tree, const Kind &kind, QSqlQuery query);

// A query on bvn.mdb through the tree's connection; a failure throws BvnError from source.
QSqlQuery Run(NavigationTree &tree, const QString &sql, const QVariantList &values, const QString &source);

// A pane list's selected item: its current item when that is selected, else its first selected
// one; with nothing selected the current item, or none without orCurrent.
QTreeWidgetItem *SelectedItem(QTreeWidget *list, bool orCurrent = true);
// The list's entry with that key, or none.
QTreeWidgetItem *ListItem(QTreeWidget *list, const QString &key);

}
