#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Db;

// Conditions on the fields of Member as the views, the filter dialog and the duplicate check
// write them ("[_Status] >= 1", "[_DateEntered] >= #2024/03/05#", "MemberID = 12",
// "(Member.[City] Like "*ton*")") turned into SQLite text with every value bound and every field
// name checked against the table and quoted. A condition outside that small grammar (a function
// call, a sub-query, a name that is not a field of Member) is refused with BvnError 3075, so
// nothing typed can reach the statement as SQL.
namespace modMemberCriteria {

struct SqlCondition {
    QString sql;          // empty for no condition
    QVariantList values;  // bound in order for the '?' of sql
    bool isEmpty() const { return sql.isEmpty(); }
};

// Grammar: OR / AND / NOT, parentheses, field op value with = <> < <= > >=, Like, Is [Not] Null;
// fields as Name, [Name], Member.Name or [Member].[Name]; values as numbers, "text" or 'text'
// (the quote doubled inside), #yyyy/mm/dd [hh:nn:ss]# dates, True and False.
SqlCondition Translate(const Db &db, const QString &condition);

// A text for a Like pattern of the Jet kind: its *, ?, # and [ taken literally.
QString LikeLiteral(const QString &text);
// A text as a quoted literal of a condition ("a""b").
QString QuotedText(const QString &text);

}
