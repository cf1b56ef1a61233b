#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The conversions and formats the stored files and texts were made with: numeric tests,
// conversions that round halves to even, VB-style date formats in US English.
// An invalid QVariant stands for Empty; it is distinct from an empty string.
namespace VB {

constexpr int True = -1;
constexpr int False = 0;

bool IsEmpty(const QVariant &v);
bool IsNumeric(const QVariant &v);

// Round half to even, as the conversions to whole numbers do.
double RoundHalfEven(double value);

// Conversions. They throw BvnError 13 (type mismatch) for text that is no number and
// 6 (overflow) for a number out of range. Empty converts to 0 / "" / false.
qint32 CLng(const QVariant &v);
qint16 CInt(const QVariant &v);
double CDbl(const QVariant &v);
bool CBool(const QVariant &v);
QString CStr(const QVariant &v); // true is "True", dates as General Date

// A stored or typed text read as a whole number where a bad value falls back to a default
// instead of failing: the number rounded as CLng does, or nothing when the text is no number
// (an empty or blank text is none) or is beyond 32 bits. Never throws.
std::optional<qint32> TryCLng(const QString &text);

// Leading number of a text ("12abc" gives 12, "abc" 0, "&H1F" 31), as Val does.
double Val(const QString &text);

// The number as Str$ / CStr writes it (no exponent for ordinary values, "." as decimal point).
QString NumberText(double value);

// VB date formats: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss AM/PM am/pm A/P a/p
// w ww q y, "literal text", \x, and the named formats "General Date", "Long Date",
// "Medium Date", "Short Date", "Long Time", "Medium Time", "Short Time".
QString FormatDate(const QDateTime &when, const QString &format);
QString FormatDate(const QDate &when, const QString &format);

// The text of a date as CStr writes it: "M/d/yyyy", "h:nn:ss AM/PM" or both.
QString GeneralDate(const QDateTime &when);

// A date typed or stored as text, in the forms the US-English VB accepted
// ("12/31/2025", "December 31, 2025", "Dec 31 2025", "2025-12-31 10:00:00", ...).
QDateTime ParseDate(const QString &text, bool *ok = nullptr);
bool IsDate(const QVariant &v);

// The ISO text the databases keep dates in.
QString IsoDateTime(const QDateTime &when);
// A day as they keep it: its midnight, written as it stands (no time zone is asked about it).
QString IsoDay(const QDate &day);
QDateTime FromIsoDateTime(const QString &text);

}
