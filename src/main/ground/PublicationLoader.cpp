/*
 * Reads publications, issues, calendars, cards and templates with SQL and turns the rows into tree
 * nodes and list entries, leaving the shared list work to PaneListLoader. A publication's node
 * must exist before its issues can go under it, so LoadPublications adds its own rows first. Keys
 * made of a prefix and a row's id connect nodes, entries, hidden flags and bold marks. The removal
 * functions work on the database alone and leave the tree as it is.
 */
#include "main/ground/PublicationLoader.h"

#include "main/ground/ImageList1.h"
#include "main/ground/NavigationCommands.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PaneListLoader.h"
#include "main/ground/clsViews.h"
#include "shared/settings/Db.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>

namespace {

QSqlQuery run(NavigationTree &tree, const QString &sql, const QVariantList &values = {})
{
    return PaneListLoader::Run(tree, sql, values, QStringLiteral("PublicationLoader"));
}

bool hidden(NavigationTree &tree, const QString &key)
{
    // A tree without views hides nothing.
    return tree.views() && tree.views()->Archived(key);
}

QString nameOr(const QVariant &name, const char *fallback)
{
    return name.isNull() ? QLatin1String(fallback) : name.toString();
}

// A publication's issues, the latest first.
QSqlQuery issuesOf(NavigationTree &tree, qint32 publicationId)
{
    // The id settles equal dates: of issues 4 and 9 on the same day, 9 comes first.
    return run(tree,
               QStringLiteral("SELECT IssueID, IssueName FROM Issue WHERE PublicationID = ? "
                              "ORDER BY IssueDate DESC, IssueID DESC"),
               {publicationId});
}

}

namespace PublicationLoader {

void LoadPublications(NavigationTree &tree)
{
    // The content bank lives under the same root and stays.
    PaneListLoader::Clear(tree, PaneListLoader::Publications);
    QSqlQuery query = run(tree, QStringLiteral("SELECT PublicationID, PublicationName FROM Publication "
                                               "WHERE PublicationTypeID = 0 ORDER BY PublicationName"));
    // The ids are gathered so that the publication rows are read to the end before LoadIssues
    // starts a query for each of them.
    QList<qint32> ids;
    while (query.next()) {
        const qint32 id = query.value(0).toInt();
        PaneListLoader::Add(tree, PaneListLoader::Publications, id, query.value(1));
        ids << id;
    }
    for (qint32 id : ids)
        LoadIssues(tree, id);
}

void LoadIssues(NavigationTree &tree, qint32 publicationId)
{
    // Must stay equal to the key PaneListLoader makes from the Publications prefix, or the parent
    // is not found and the issues are left out.
    const QString parent = QStringLiteral("!publication") + QString::number(publicationId);
    if (!tree.node(parent))
        return;
    QSqlQuery query = issuesOf(tree, publicationId);
    while (query.next()) {
        const qint32 id = query.value(0).toInt();
        const QString key = QStringLiteral("!issue") + QString::number(id);
        // An issue that already has its node is passed over, so a repeated call does not add it
        // twice.
        if (!hidden(tree, key) && !tree.node(key))
            tree.addNode(parent, key, nameOr(query.value(1), "New Issue"), ImageList1::Issue, id);
    }
}

void InsertIssue(NavigationTree &tree, qint32 issueId)
{
    QSqlQuery issue = run(tree, QStringLiteral("SELECT PublicationID, IssueName, IssueDate FROM Issue WHERE IssueID = ?"),
                          {issueId});
    if (!issue.next())
        return;
    const qint32 publicationId = issue.value(0).toInt();
    const QString text = nameOr(issue.value(1), "New Issue");
    const QVariant date = issue.value(2);
    QHash<qint32, QVariant> dates;
    // The dates of the publication's issues are read in one query and looked up below by the id in
    // each node's tag, since the nodes carry no date.
    QSqlQuery others = run(tree, QStringLiteral("SELECT IssueID, IssueDate FROM Issue WHERE PublicationID = ?"),
                           {publicationId});
    while (others.next())
        dates.insert(others.value(0).toInt(), others.value(1));

    const QString key = QStringLiteral("!issue") + QString::number(issueId);
    const bool isHidden = hidden(tree, key);
    QTreeWidgetItem *node = tree.addNode(QStringLiteral("!publication") + QString::number(publicationId), key, text,
                                         isHidden ? ImageList1::IssueHidden : ImageList1::Issue, issueId);
    QTreeWidgetItem *parent = node->parent();
    // Dates are ISO text, so their order is their text's; a Null on either side is never later.
    int place = -1;
    // Looks for the first sibling with an earlier date. Between siblings of March and January, a
    // February issue stops at January and gets place 1. When no sibling is earlier, or the issue
    // has no date, place stays -1 and the node remains where addNode put it.
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *child = parent->child(i);
        if (child == node)
            continue;
        const QVariant childDate = dates.value(NavigationTree::tag(child).toInt());
        if (!date.isNull() && !childDate.isNull() && date.toString() > childDate.toString()) {
            place = i;
            break;
        }
    }
    if (place >= 0) {
        // insertChild ignores an item that still has a parent, so the node is taken out first;
        // removeChild does not delete it.
        parent->removeChild(node);
        parent->insertChild(place, node);
    }
    NavigationTree::setBold(node, isHidden);
}

// Calendars are Publication rows too, told apart by type 1, where LoadPublications takes type 0
// and LoadCards type 2.
void LoadCalendars(NavigationTree &tree)
{
    PaneListLoader::Load(tree, PaneListLoader::Calendars,
                         run(tree, QStringLiteral("SELECT PublicationID, PublicationName FROM Publication "
                                                  "WHERE PublicationTypeID = 1 ORDER BY PublicationName")));
}

void LoadCards(NavigationTree &tree, const QList<QSqlRecord> &cardPublications, const QList<QSqlRecord> &issues)
{
    PaneListLoader::Clear(tree, PaneListLoader::Cards);
    // A card's first issue by publication, found once over the issue rows.
    QHash<qint32, const QSqlRecord *> firstIssue;
    // The hash points into the caller's list instead of copying records, so it is valid only while
    // that list stays unchanged. The first row wins: issues 12 and 15 of one publication, in that
    // order, leave 12.
    for (const QSqlRecord &issue : issues) {
        const qint32 publication = issue.value(QStringLiteral("PublicationID")).toInt();
        if (!firstIssue.contains(publication))
            firstIssue.insert(publication, &issue);
    }
    for (const QSqlRecord &card : cardPublications) {
        // A publication missing from the hash gives a null pointer.
        const QSqlRecord *issue = firstIssue.value(card.value(QStringLiteral("PublicationID")).toInt());
        if (!issue)
            continue;
        // The entry takes its id and name from the issue, so a card's key is "!card" with an
        // IssueID, not a PublicationID. BoldForCard and BoldForTemplate rely on this.
        PaneListLoader::Add(tree, PaneListLoader::Cards, issue->value(QStringLiteral("IssueID")).toInt(),
                            issue->value(QStringLiteral("IssueName")));
    }
}

void LoadCards(NavigationTree &tree)
{
    // Copies the rows out of a query that can be read only once, so that the other form can walk
    // them as lists.
    auto rows = [](QSqlQuery query) {
        QList<QSqlRecord> out;
        while (query.next())
            out << query.record();
        return out;
    };
    LoadCards(tree,
              rows(run(tree, QStringLiteral("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 2 "
                                            "ORDER BY PublicationName"))),
              rows(run(tree, QStringLiteral("SELECT IssueID, PublicationID, IssueName FROM Issue"))));
}

// Load reads columns by position, so the id has to come first and the name second.
void LoadTemplates(NavigationTree &tree)
{
    PaneListLoader::Load(tree, PaneListLoader::Templates,
                         run(tree, QStringLiteral("SELECT TemplateID, TemplateName FROM Template ORDER BY TemplateName")));
}

void LoadPublication(NavigationTree &tree, qint32 publicationId)
{
    // Without the list the issues are skipped, but the mailing list below is still marked.
    if (QTreeWidget *list = tree.listView(QStringLiteral("lvwIssues"))) {
        list->clear();
        QSqlQuery query = issuesOf(tree, publicationId);
        while (query.next()) {
            const qint32 id = query.value(0).toInt();
            const QString key = QStringLiteral("!issue") + QString::number(id);
            // The hidden flag only changes the icon and the cell here; the entry is added either
            // way, in the order LoadIssues uses for the nodes.
            const bool isHidden = hidden(tree, key);
            NavigationTree::addListItem(list, key, id, nameOr(query.value(1), "New Issue"),
                                        isHidden ? ImageList1::IssueHidden : ImageList1::Issue,
                                        isHidden ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    // The tree's commands are used without a check, so they must be set before this is called.
    tree.BoldTreeItem(QStringLiteral("!mailinglist") +
                      QString::number(tree.commands()->PublicationDefaultMailingList(publicationId)));
}

void BoldForIssue(NavigationTree &tree, qint32 issueId)
{
    QSqlQuery query = run(tree, QStringLiteral("SELECT PublicationID, TemplateID FROM Issue WHERE IssueID = ?"), {issueId});
    if (!query.next())
        return;
    const qint32 publicationId = query.value(0).toInt();
    // A Null TemplateID reads as 0 and leads to the key "!template0".
    const qint32 templateId = query.value(1).toInt();
    tree.BoldTreeItem(QStringLiteral("!mailinglist") +
                      QString::number(tree.commands()->PublicationDefaultMailingList(publicationId)));
    tree.BoldTreeItem(QStringLiteral("!template") + QString::number(templateId));
}

// The card's id is that of its issue, so its template is found in the Issue table.
void BoldForCard(NavigationTree &tree, qint32 issueId)
{
    QSqlQuery query = run(tree, QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {issueId});
    if (query.next())
        tree.BoldTreeItem(QStringLiteral("!template") + QString::number(query.value(0).toInt()));
}

void BoldForTemplate(NavigationTree &tree, qint32 templateId)
{
    // Issue rows serve newsletters and cards alike and the query does not tell them apart, so
    // issue 12 is tried both as "!issue12" and as "!card12".
    QSqlQuery issues = run(tree, QStringLiteral("SELECT IssueID FROM Issue WHERE TemplateID = ?"), {templateId});
    while (issues.next()) {
        const QString id = QString::number(issues.value(0).toInt());
        tree.BoldTreeItem(QStringLiteral("!issue") + id);
        tree.BoldTreeItem(QStringLiteral("!card") + id);
    }
    // A calendar's default template comes from the commands, not from a column read here, so the
    // calendars are asked one by one.
    QSqlQuery calendars = run(tree, QStringLiteral("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 1"));
    while (calendars.next()) {
        const qint32 id = calendars.value(0).toInt();
        if (tree.commands()->PublicationDefaultTemplate(id) == templateId)
            tree.BoldTreeItem(QStringLiteral("!calendar") + QString::number(id));
    }
}

void RemoveIssue(const Db &db, qint32 issueId)
{
    // Placements left behind would still count the issue as one using the article.
    Db::Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM IssueContent WHERE IssueID = ?"), {issueId});
    db.exec(QStringLiteral("DELETE FROM Issue WHERE IssueID = ?"), {issueId});
    // Reached only when both deletes have returned without throwing.
    transaction.commit();
}

void RemovePublication(const Db &db, qint32 publicationId)
{
    Db::Transaction transaction(db);
    // Placements are found through the publication's Issue rows, so they must go first; with the
    // issues already deleted, the inner SELECT would find none and the placements would remain.
    db.exec(QStringLiteral("DELETE FROM IssueContent WHERE IssueID IN (SELECT IssueID FROM Issue WHERE PublicationID = ?)"),
            {publicationId});
    db.exec(QStringLiteral("DELETE FROM Issue WHERE PublicationID = ?"), {publicationId});
    db.exec(QStringLiteral("DELETE FROM Publication WHERE PublicationID = ?"), {publicationId});
    transaction.commit();
}

}
