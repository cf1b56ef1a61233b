#pragma once

#include <QList>
#include <QSqlRecord>
#include <QtGlobal>

class Db;
class NavigationTree;

// What the publication, issue, calendar, greeting-card and template panes put into the
// navigation tree and their lists (lvwPublications, lvwIssues, lvwCalendars,
// lvwGreetingCards, lvwTemplates), and the bold marks their loaders set for what belongs
// with the item on view. A hidden item (its view flag True) gets only its list item, with the
// greyed icon and Visible cell "1"; a shown one gets its node too. Reads bvn.mdb through the
// tree's connection; a failure throws BvnError.
namespace PublicationLoader {

// Newsletter publications (never hidden) under "_publications", each with its issues.
void LoadPublications(NavigationTree &tree);
// The issues of one publication under its node, newest first; hidden issues get none.
void LoadIssues(NavigationTree &tree, qint32 publicationId);
// Puts the node of one issue under its publication's node at its place by IssueDate, latest
// first, after the issues of the same date; a hidden issue's node is greyed and bold. An id
// without a row adds nothing.
void InsertIssue(NavigationTree &tree, qint32 issueId);
void LoadCalendars(NavigationTree &tree);
// Greeting cards under "_cards" and in lvwGreetingCards, in the order of the card publications
// given (by name), each known by the first row of its publication among the issue rows given; a
// card publication without an issue is left out. The second form reads both itself.
void LoadCards(NavigationTree &tree, const QList<QSqlRecord> &cardPublications, const QList<QSqlRecord> &issues);
void LoadCards(NavigationTree &tree);
void LoadTemplates(NavigationTree &tree);

// The publication pane: its issues in lvwIssues, and its default mailing list in bold.
void LoadPublication(NavigationTree &tree, qint32 publicationId);
// Bold marks of the issue pane: the publication's mailing list and the issue's template.
void BoldForIssue(NavigationTree &tree, qint32 issueId);
// Bold mark of the greeting-card pane: the card's template.
void BoldForCard(NavigationTree &tree, qint32 issueId);
// Bold marks of the template pane: the issues and cards that use it, and the calendars whose
// default template it is.
void BoldForTemplate(NavigationTree &tree, qint32 templateId);

// Deletes an issue with its article placements, in one transaction; the articles, who received
// the issue and its sending runs stay.
void RemoveIssue(const Db &db, qint32 issueId);
// Deletes a publication with its issues and their article placements, in one transaction.
void RemovePublication(const Db &db, qint32 publicationId);

}
