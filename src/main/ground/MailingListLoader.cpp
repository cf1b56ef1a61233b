/*
 * Fills the mailing-list pane from the database, places a single new list in it by name, and marks
 * the publications that default to a given list. Both queries go through one helper, and the rows
 * and nodes are made by PaneListLoader and NavigationTree.
 */
#include "main/ground/MailingListLoader.h"

#include "main/ground/ImageList1.h"
#include "main/ground/NavigationCommands.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PaneListLoader.h"

#include <QSqlQuery>
#include <QTreeWidget>

namespace {

QSqlQuery run(NavigationTree &tree, const QString &sql)
{
    return PaneListLoader::Run(tree, sql, {}, QStringLiteral("MailingListLoader"));
}

}

namespace MailingListLoader {

void LoadMailingLists(NavigationTree &tree)
{
    PaneListLoader::Clear(tree, PaneListLoader::MailingLists, true);
    QSqlQuery query = run(tree, QStringLiteral("SELECT MailingListID, MailingListName FROM MailingList ORDER BY MailingListName"));
    while (query.next())
        PaneListLoader::Add(tree, PaneListLoader::MailingLists, query.value(0).toInt(), query.value(1));
}

QTreeWidgetItem *AddListItem(QTreeWidget *list, qint32 mailingListId, const QString &name)
{
    // The names' collation folds the letters A to Z only; every other character counts as it is.
    const auto folded = [](const QString &text) {
        QString out = text;
        for (QChar &c : out)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + ('a' - 'A'));
        return out;
    };
    const QString key = QStringLiteral("!mailinglist") + QString::number(mailingListId);
    QTreeWidgetItem *item =
        NavigationTree::addListItem(list, key, mailingListId, name, ImageList1::MailingList, QStringLiteral("0"));
    const QString wanted = folded(name);
    int at = 0;
    // Counts on the new item being the last row, which the scan leaves out. Equal names are passed
    // over: adding "beta" to "alpha", "Beta", "Delta" stops at 2, between "Beta" and "Delta".
    while (at < list->topLevelItemCount() - 1 && folded(list->topLevelItem(at)->text(0)) <= wanted)
        ++at;
    list->insertTopLevelItem(at, list->takeTopLevelItem(list->indexOfTopLevelItem(item)));
    return item;
}

void BoldPublicationsOfList(NavigationTree &tree, qint32 mailingListId)
{
    QSqlQuery query = run(tree, QStringLiteral("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 0"));
    while (query.next()) {
        const qint32 id = query.value(0).toInt();
        // Publications with another default are passed over and keep whatever mark they have; id 7
        // is addressed as "!publication7".
        if (tree.commands()->PublicationDefaultMailingList(id) == mailingListId)
            tree.BoldTreeItem(QStringLiteral("!publication") + QString::number(id));
    }
}

}
