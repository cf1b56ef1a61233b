#pragma once

#include "shared/settings/Db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The tables, fields, indexes and coded values of the two databases: bvn.mdb (lists, members,
// publications, content, templates, sites, send records, calendar) and response.mdb (replies,
// reply categories, recognition phrases).
namespace modSchema {

inline const QString MainDatabaseName = QStringLiteral("bvn.mdb");
inline const QString ReplyDatabaseName = QStringLiteral("response.mdb");

// Member._Status
namespace MemberStatus {
constexpr int Removed = -1;          // asked to be removed, or the address is excluded
constexpr int Subscribed = 0;
constexpr int OneReturnedMail = 1;   // still subscribed
constexpr int BouncebackRemoval = 2; // 2 or more: removed after returned mail
}
// Mail goes to a member only with status 0 or 1 (and when the address is not in Removal).
bool CanReceiveMail(int status);

// Member._SourceID
namespace MemberSource {
constexpr int ByReply = 0; // a subscription by e-mail
constexpr int ByHand = 1;
constexpr int Imported = 2;
}

// Publication.PublicationTypeID
namespace PublicationType {
constexpr int Newsletter = 0;
constexpr int Calendar = 1;
constexpr int GreetingCard = 2;
}

// Issue.ContentStyle
namespace ContentStyle {
constexpr int Template = 0;           // the template filled with articles
constexpr int OwnHtmlAndText = 1;     // the issue's own HTML and Text
constexpr int TextWithAttachment = 2; // plain text with the file Attachment attached
}

// Cache.CacheType
namespace CacheType {
constexpr int Picture = 1;
constexpr int TemplateFile = 2;
constexpr int SubtemplateFile = 3;
}

// Activity.EmailTypeID (reply database) and the rows of EmailType.
namespace EmailType {
constexpr int NotRecognized = 0;
constexpr int Ignored = 1;
constexpr int Removed = 2;
constexpr int Subscribed = 3;
constexpr int Bounceback = 4;
constexpr int Office = 5;
}

// Content.ContentTypeID and the rows of ContentType.
namespace ContentType {
constexpr int Article = 1;
constexpr int Announcement = 2;
constexpr int CalendarActivity = 3; // the text of a calendar event; never offered in the editor
}

// IssueContent.ContentArea of the template's default area; Null and "" mean the same.
inline const QString DefaultContentArea = QStringLiteral("(default)");
bool IsDefaultContentArea(const QVariant &contentArea);

// A field of Member that the user added: its name does not begin with "_" and is none of the
// fields the system itself keeps.
bool IsUserField(const QString &memberField);

struct ColumnDef {
    QString name;
    QString definition; // SQL after the name: type, collation, default
};

struct IndexDef {
    QString name;
    QStringList fields;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
};

const QList<TableDef> &MainTables();
const QList<TableDef> &ReplyTables();
const TableDef *FindTable(const QList<TableDef> &tables, const QString &name);

// The statements that create a table with its indexes, and the view ActivityCalendar: one row
// per dated occurrence of a calendar event, as the content editor's week listing reads it.
QString CreateTableSql(const TableDef &table);
QStringList CreateIndexSql(const TableDef &table);
QString CreateActivityCalendarSql();
// The statements that create every table, index and view of a file (without the fixed rows).
QStringList MainSchemaSql();
QStringList ReplySchemaSql();

void CreateTable(const Db &db, const TableDef &table);
// Makes an empty file current, fixed rows of EmailType and ContentType included, in one transaction.
void CreateMainDatabase(const Db &db);
// The reply file also gets the default recognition phrases, under DefaultPhrasesList.
void CreateReplyDatabase(const Db &db);
// The list id the default phrases stand under: below every real list's id.
inline constexpr qint32 DefaultPhrasesList = 0;

}
