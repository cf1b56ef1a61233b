#include "main/ground/MailingListLoader.h"

#include "main/ground/ImageList1.h"
#include "main/ground/NavigationCommands.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/clsViews.h"
#include "platform/BvnError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

QSqlQuery run(NavigationTree &tree, const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(tree.databaseConnection()));
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw BvnError(BvnErr::DatabaseError, query.lastError().text(), QStringLiteral("MailingListLoader"));
    return query;
}

}

namespace MailingListLoader {

void LoadMailingLists(NavigationTree &tree)
{
    tree.removeChildNodes(QStringLiteral("_mailinglists"), false);
    QTreeWidget *list = tree.listView(QStringLiteral("lvwMailingLists"));
    if (list)
        list->clear();
    QSqlQuery query = run(tree, QStringLiteral("SELECT MailingListID, MailingListName FROM MailingList ORDER BY MailingListName"));
    while (query.next()) {
        const qint32 id = query.value(0).toInt();
        const QString key = QStringLiteral("!mailinglist") + QString::number(id);
        const QString text = query.value(1).isNull() ? QStringLiteral("New List") : query.value(1).toString();
        const bool hidden = tree.views() && tree.views()->Archived(key);
        if (!hidden)
            tree.addNode(QStringLiteral("_mailinglists"), key, text, ImageList1::MailingList, id);
        if (list)
            NavigationTree::addListItem(list, key, id, text, hidden ? ImageList1::MailingListHidden : ImageList1::MailingList,
                                        hidden ? QStringLiteral("1") : QStringLiteral("0"));
    }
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
        if (tree.commands()->PublicationDefaultMailingList(id) == mailingListId)
            tree.BoldTreeItem(QStringLiteral("!publication") + QString::number(id));
    }
}

QTreeWidgetItem *SelectedItem(QTreeWidget *list, bool orCurrent)
{
    QTreeWidgetItem *item = list->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (!selected.isEmpty())
        return selected.first();
    return orCurrent ? item : nullptr;
}

}
