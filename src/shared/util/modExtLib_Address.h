#pragma once

#include <QString>
#include <QVariantList>

// E-mail addresses, and the bits of query text that name a field or compare it with a
// value the user typed. Values never enter the query text: a condition carries "?"
// placeholders and the values to bind to them, in order.
namespace modExtLib {

// Syntax test of one address (surrounding spaces allowed).
bool IsValidEmail(const QString &text);

// The distinct valid addresses in a free text, joined by the separator; "" when none. The text
// is read once, in place, whatever its shape, and each address found is looked up once: the time
// grows with the size of the text. A caller done with the text hands it over (std::move).
QString ExtractEmailAddresses(QString text, const QString &separator);

// Splits a "name <address>" text: returns the address (the last word, without "<" ">")
// and sets displayName to the part before "<" unless that holds an "@".
QString SplitAddress(const QString &text, QString &displayName);

// The last space-separated word of a text, without "<" and ">", trimmed: the bare address
// of a "Name <address>" recipient.
QString CleanAddress(const QString &text);

// False when the server name or address belongs to a public web-mail service.
bool IsNotWebMail(const QString &server);

// True when the name occurs anywhere in the list of reserved words of the query language
// the member fields were first named under (a case-insensitive substring search).
bool IsReservedWord(const QString &name);

// The field name as it can stand in a query. A name of plain letters, digits and "_"
// that is no reserved word stays as it is; any other is put in brackets (or, when it
// holds "]", in back-quotes with doubled inner back-quotes), so no name can change the
// query. A name already written in brackets stays as it is. Throws BvnError 5 for an
// empty name.
QString BracketFieldName(const QString &name);

// A condition of a WHERE clause and the values bound to its "?" placeholders, in order.
struct SqlCondition {
    QString sql;
    QVariantList values;
    bool isEmpty() const { return sql.isEmpty(); }
};

// Field type codes of the member table's fields.
namespace FieldType {
constexpr qint32 YesNo = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Single = 6, Double = 7,
                 DateTime = 8, Text = 10, Memo = 12;
}

// One condition of a member filter: the field (through BracketFieldName), its type code
// and the value typed for it. Operators for text fields: "ANY" (the value anywhere),
// "BEGINNING" (at the start), or a comparison ("=", "<>", "<", ">", "<=", ">=", "LIKE");
// for dates "BETWEEN" or "LIKE" match the whole day. "*" and "?" typed in a text value
// keep their wildcard meaning. A value of the wrong kind is reported in a message box,
// sets `cancel` and gives an empty condition; an unhandled type (memo, binary) gives an
// empty condition and leaves `cancel` alone. An operator outside that list throws
// BvnError 5.
SqlCondition BuildFieldCondition(const QString &fieldName, qint32 fieldType, const QString &value, bool &cancel,
                                 const QString &op);

// A typed search text as a LIKE pattern: "*" and "?" become "%" and "_"; a literal "%",
// "_" or "\" is escaped with "\", so the pattern goes with ESCAPE '\'.
QString LikePattern(const QString &typed);

}
