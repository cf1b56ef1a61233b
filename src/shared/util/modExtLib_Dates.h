#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Month arithmetic, sortable date texts, Roman numerals and the numbers at the end of
// issue names. Free functions without state.
namespace modExtLib {

// The same day one month later (or earlier), keeping the time of day; when that month
// is shorter, its last day (31 January gives 28 or 29 February).
QDateTime AddMonth(const QDateTime &when);
QDate AddMonth(const QDate &when);
QDateTime SubtractMonth(const QDateTime &when);
QDate SubtractMonth(const QDate &when);

qint32 DaysInMonth(const QDate &when);
bool IsLeapYear(const QDate &when);

// "yyyy/MM/dd" whatever the locale, so the text sorts and reads back anywhere.
QString FormatSortDate(const QDate &when);

// The Sunday-to-Saturday week holding the date, "yyyy/MM/dd - yyyy/MM/dd", where "/" is
// the date separator of the user's locale (QLocale()).
QString FormatWeekRange(const QDate &when);

// A stored date and time as the program shows it: the user's short date, a blank and the
// user's long time (QLocale()). Stored times carry no zone, so the long time names none.
QString DateAndTimeText(const QDateTime &when);

// True when the text reads as a time of day or a date with a time.
bool IsTimeText(const QString &text);

// Roman numerals. Digit codes 1..7 stand for I, V, X, L, C, D, M.
qint32 RomanDigitValue(qint16 code);
// -1 for an invalid numeral, 0 for the empty text. Throws BvnError 13 for a character
// that is no Roman digit (callers test with IsRomanNumeral first).
qint32 RomanToNumber(QString text);
// One step of RomanToNumber: adds the digit (or the subtractive pair it starts) to the
// total and moves the position past a pair; sets the total to -1 for an invalid pair.
void AddRomanPair(qint16 digit, qint16 nextDigit, qint16 digitAfterNext, qint32 &total, qint32 &position,
                  qint16 digitValue);
bool IsRomanNumeral(const QString &text);
// Upper case; the empty text for 0 and below.
QString NumberToRoman(qint32 number);

// The last number or Roman numeral of the text that is not above the maximum, increased
// by one ("Issue 3" gives "Issue 4", "Volume IX" gives "Volume X").
QString IncrementNumberInText(const QString &text, qint32 maximum);
// The text without that number; its value goes to `value` (left alone when none qualifies).
QString SplitOffNumber(const QString &text, qint32 &value, qint32 maximum);

}
