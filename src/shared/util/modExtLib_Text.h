#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlField;

// Plain text and list helpers: cutting texts at delimiters, counting, delimited lists,
// records of comma- or tab-separated text, wrapping, plurals, character-class checks,
// the Null-safe field read and random filler words. Positions are 1-based, as the
// callers count them. None of these keeps state.
namespace modExtLib {

// The fields of a record from ReadDelimitedRecord are joined with this character.
inline constexpr QChar RecordFieldSeparator = QChar(2);

// Text before / after the first occurrence of the delimiter, found without regard to case.
// TextBefore gives the whole text when the delimiter is absent, TextAfter the empty string.
QString TextBefore(const QString &text, const QString &delimiter);
QString TextAfter(const QString &text, const QString &delimiter);

// Text before / after the last occurrence of the delimiter, found exactly.
// TextBeforeLast gives the empty string when the delimiter is absent, TextAfterLast the whole text.
QString TextBeforeLast(const QString &text, const QString &delimiter);
QString TextAfterLast(const QString &text, const QString &delimiter);

// Leading and trailing spaces only (not tabs or line breaks), as the stored texts were trimmed.
QString TrimSpaces(const QString &text);

// Non-overlapping occurrences, found exactly; 0 for an empty search text.
qint32 CountOccurrences(const QString &text, const QString &searchText);

// Appends the item to the delimited list. With `unique` the list is left as it is when one of
// its items already equals the item without regard to case.
QString AddToList(const QString &list, const QString &item, const QString &delimiter, bool unique = false);

// The values standing between a start delimiter and the next end delimiter, one per line
// (CR LF), after line breaks are removed and runs of spaces folded. With a prefix, only values
// that begin with it (without regard to case) are kept.
QString ListValuesBetween(const QString &text, const QString &startDelimiter, const QString &endDelimiter,
                          const QString &prefix = QString());

// Reads one record of comma- or tab-separated text starting at `position` (1-based) and moves
// `position` to the first character of the next record; past `length` the text is used up.
// A record ends at CR LF or at a bare LF. The fields come back joined with RecordFieldSeparator;
// doubled double quotes become one and NUL characters are dropped.
QString ReadDelimitedRecord(qint32 &position, qint32 length, const QString &text);

// Index of the smallest non-zero element (the first of equals); -1 when every element is 0.
qint32 IndexOfNearest(const QList<qint32> &values);

// Wraps each CR LF line on spaces so that no output line reaches `width` characters, except
// a single word longer than that. Width 0 or less gives the text unchanged.
QString WrapText(const QString &text, qint32 width);

// English plural of the word for the count ("city" -> "cities", "day" -> "days").
QString Pluralize(qint32 count, const QString &word);

// The text up to its first NUL character, without leading and trailing spaces.
QString TrimNull(const QString &text);

// Digits and unaccented letters only (true for the empty text).
bool IsAlphanumeric(const QString &text);
// As IsAlphanumeric, and also "_" and "-".
bool IsPlainName(const QString &text);
// The value's text is non-empty and all digits 0-9. Null and Empty give false.
bool IsDigits(const QVariant &value);

// True when the list has no elements.
bool IsArrayEmpty(const QStringList &array);
bool IsNumberArrayEmpty(const QList<qint32> &array);

// Null-safe read of a database value: a Null value (SQL NULL) gives the default, any other
// value itself. A value that could not be read at all (an invalid QVariant, such as
// QSqlQuery::value of a field name the row does not have) gives the default when that is
// numeric or non-empty, else the empty string. The third argument is accepted and ignored.
QVariant ValueOrDefault(const QVariant &value, const QVariant &defaultValue, const QVariant &third = QVariant());
QVariant ValueOrDefault(const QSqlField &field, const QVariant &defaultValue, const QVariant &third = QVariant());

// A random word of minimum + 1 to maximum letters a-z (minimum + 1 when the bounds are equal);
// with `capitalise` the first letter is upper case.
QString MakeRandomWord(bool capitalise, qint32 minimum, qint32 maximum);
// Four to eleven random words, the first capitalised, ended with ".".
QString MakeRandomSentence();

}
