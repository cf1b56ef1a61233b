/*
 * Fills the pane lists and the matching tree nodes from rows of id and name, steered by the
 * constants of a Kind. Load clears first and then hands each row to Add, which builds the key
 * shared by entry and node and asks the tree's views whether to leave the node out. Run supplies
 * the queries, and the last two functions find entries again in a filled list.
 */
#include "main/ground/PaneListLoader.h"

#include "main/ground/NavigationTree.h"
#include "main/ground/clsViews.h"
#include "platform/BvnError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

namespace PaneListLoader {

QString Key(const Kind &kind, qint32 id)
{
    return QLatin1String(kind.prefix) + QString::number(id);
}

QString Text(const Kind &kind, const QVariant &name)
{
    return name.isNull() ? QLatin1String(kind.fallback) : name.toString();
}

void Clear(NavigationTree &tree, const Kind &kind, bool allNodes)
{
    tree.removeChildNodes(QLatin1String(kind.root), !allNodes);
    if (QTreeWidget *list = tree.listView(QLatin1String(kind.list)))
        list->clear();
}

QTreeWidgetItem *Add(NavigationTree &tree, const Kind &kind, qint32 id, const QVariant &name)
{
    const QString key = Key(kind, id);
    const QString text = Text(kind, name);
    const bool hideable = kind.hiddenIcon >= 0;
    // Without views nothing counts as hidden, so the item gets its node.
    const bool hidden = hideable && tree.views() && tree.views()->Archived(key);
    if (!hidden)
        tree.addNode(QLatin1String(kind.root), key, text, kind.icon, id);
    QTreeWidget *list = tree.listView(QLatin1String(kind.list));
    if (!list)
        return nullptr;
    // Card 7, when archived, gets no node but an entry "!card7" with the hidden icon and "1".
    return NavigationTree::addListItem(list, key, id, text, hidden ? kind.hiddenIcon : kind.icon,
                                       !hideable ? QString() : hidden ? QStringLiteral("1") : QStringLiteral("0"));
}

void Load(NavigationTree &tree, const Kind &kind, QSqlQuery query)
{
    Clear(tree, kind);
    while (query.next())
        Add(tree, kind, query.value(0).toInt(), query.value(1));
}

QSqlQuery Run(NavigationTree &tree, const QString &sql, const QVariantList &values, const QString &source)
{
    QSqlQuery query(QSqlDatabase::database(tree.databaseConnection()));
    // The rows can be read once, with next(); stepping back is not possible.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw BvnError(BvnErr::DatabaseError, query.lastError().text(), source);
    // Values go to the question marks by position, so their order must match the SQL.
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw BvnError(BvnErr::DatabaseError, query.lastError().text(), source);
    return query;
}

QTreeWidgetItem *SelectedItem(QTreeWidget *list, bool orCurrent)
{
    // In Qt an item can be current without being selected, so both are checked.
    QTreeWidgetItem *item = list->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (!selected.isEmpty())
        return selected.first();
    return orCurrent ? item : nullptr;
}

QTreeWidgetItem *ListItem(QTreeWidget *list, const QString &key)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (NavigationTree::key(list->topLevelItem(i)) == key)
            return list->topLevelItem(i);
    return nullptr;
}

}
