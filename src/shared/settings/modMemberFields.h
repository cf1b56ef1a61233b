#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

class Db;

// The fields of the Member table as the mailings see them: in the table's own order (the user
// adds fields of his own), each with the kind that decides how its value turns into text.
namespace modMemberFields {

// The most characters a member's address may have, as the member dialog's box takes it. A longer
// address is refused where it comes in, never stored cut: cut, it would be another address.
inline constexpr int EmailSize = 100;
// The most characters each of a member's names may have, as its field holds them. A longer name
// is told where it comes in (the import, the member dialog), never stored whole to be cut later.
inline constexpr int FullNameSize = 255;
inline constexpr int FirstNameSize = 50;
inline constexpr int LastNameSize = 75;
inline constexpr int GreetingSize = 255;

enum class Kind {
    Text,     // short text
    DateTime, // date/time
    Long,     // 32-bit whole number
    YesNo,
    Other,    // decimals, memo
};

struct Field {
    QString name;
    Kind kind = Kind::Text;
};

// Throws BvnError when the table cannot be read.
QVector<Field> read(const Db &db);

// The kind of a field of a DbType (text, date, long; everything else merges alike).
Kind kindOfType(int dbType);

// A value as the platform's ordinary conversion writes it: numbers in decimal, dates as the
// general date (m/d/yyyy and the time when there is one), Yes/No as True or False.
// Null gives the empty text.
QString valueText(const QVariant &value, Kind kind);

bool isNull(const QVariant &value);
// A number, Yes/No or date that stands for 0 (a date: the day the date scale begins).
// Text is never zero.
bool isZero(const QVariant &value, Kind kind);

}
