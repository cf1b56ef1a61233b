/*
 * Converts loosely typed values to numbers, text and dates by VB's rules. CLng, CInt, CDbl and
 * CBool meet in toNumber, which passes text on to parseNumber; failures leave as BvnError.
 * FormatDate walks its pattern one run of letters at a time, while ParseDate tries a fixed list of
 * forms in order. GeneralDate and FormatDate call each other, which ends because the named date
 * and time forms expand to plain patterns. 30 December 1899 is day zero for both, so a value on
 * that day with a time is written as a time alone.
 */
#include "platform/VBCompat.h"

#include "platform/BvnError.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace VB {

namespace {

const char *const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
// The day tables start at Monday because QDate::dayOfWeek() counts Monday as 1 and the index is
// that less one.
const char *const kDayShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const kDayLong[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Succeeds only when the whole text is a number and leaves *out untouched otherwise. "12abc" is
// refused here, while Val reads 12 from it.
bool parseNumber(const QString &raw, double *out)
{
    QString t = raw.trimmed();
    if (t.isEmpty())
        return false;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qlonglong v = t.mid(2).toLongLong(&ok, 16);
        if (ok)
            *out = double(v);
        return ok;
    }
    // Thousands separators are allowed, as in "1,234.5".
    static const QRegularExpression num(QStringLiteral(
        "^[+-]?\\s*(\\d{1,3}(,\\d{3})+|\\d*)(\\.\\d*)?([eEdD][+-]?\\d+)?$"));
    if (!num.match(t).hasMatch() || t == QLatin1String(".") || t == QLatin1String("+") || t == QLatin1String("-"))
        return false;
    t.remove(',').remove(' ');
    t.replace('d', 'e').replace('D', 'e');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

// Empty and Null are 0, but an empty text is no number and throws, as does other text that
// parseNumber refuses, apart from the two Bool words.
double toNumber(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return v.toDouble();
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // Days since 30 December 1899, with the time as a fraction.
        const QDateTime dt = v.toDateTime();
        const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        return epoch.msecsTo(dt) / 86400000.0;
    }
    default:
        break;
    }
    const QString s = v.toString();
    // The words CStr writes for a Bool are read back before parseNumber would refuse them. True is
    // -1 here as in the Bool case above.
    if (s.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return -1;
    if (s.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return 0;
    double d = 0;
    if (!parseNumber(s, &d))
        throw BvnError(BvnErr::TypeMismatch, QStringLiteral("Type mismatch"));
    return d;
}

QString twoDigits(int n) { return QString::number(n).rightJustified(2, '0'); }

}

bool IsEmpty(const QVariant &v)
{
    return !v.isValid();
}

// A false answer does not mean that CLng would throw: Null, dates and the text "True" are not
// numeric here, yet toNumber converts them all.
bool IsNumeric(const QVariant &v)
{
    if (!v.isValid())
        return true; // Empty converts to 0
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return false;
    default:
        break;
    }
    double d = 0;
    return parseNumber(v.toString(), &d);
}

// 2.5 gives 2 and 3.5 gives 4. The result follows the floating-point rounding mode, so code that
// changes the mode changes CLng, CInt and TryCLng too.
double RoundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

namespace {

// The number rounded as CLng does, or nothing beyond 32 bits.
std::optional<qint32> roundToLong(double value)
{
    const double r = RoundHalfEven(value);
    // The range is tested after rounding: 2147483647.4 still fits, while 2147483647.5 rounds to
    // 2147483648 and gives nothing. A double holds both limits exactly.
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(r);
}

}

qint32 CLng(const QVariant &v)
{
    const std::optional<qint32> r = roundToLong(toNumber(v));
    if (!r)
        throw BvnError(BvnErr::Overflow, QStringLiteral("Overflow"));
    return *r;
}

qint16 CInt(const QVariant &v)
{
    const double r = RoundHalfEven(toNumber(v));
    // Rounding first lets -32768.5 through as the even -32768, while 32767.5 becomes 32768 and
    // overflows.
    if (r < -32768.0 || r > 32767.0)
        throw BvnError(BvnErr::Overflow, QStringLiteral("Overflow"));
    return qint16(r);
}

double CDbl(const QVariant &v)
{
    return toNumber(v);
}

// Fractions count as true, since nothing is rounded: 0.1 is true, though CLng makes it 0. Text
// that is no number throws.
bool CBool(const QVariant &v)
{
    return toNumber(v) != 0;
}

QString NumberText(double value)
{
    // The size test comes before the cast, which would be undefined for a value beyond 64 bits.
    // From 1e15 on the general form takes over and writes "1e+15"; its 15 digits also hide binary
    // noise, so 0.1 + 0.2 is "0.3".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString s = QString::number(value, 'g', 15);
    return s;
}

// Goes to parseNumber directly, not through toNumber, so nothing throws and the text "True" gives
// nothing where CLng gives -1.
std::optional<qint32> TryCLng(const QString &text)
{
    double d = 0;
    if (!parseNumber(text, &d))
        return std::nullopt;
    return roundToLong(d);
}

QString CStr(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(v.toDouble());
    case QMetaType::QDateTime:
        return GeneralDate(v.toDateTime());
    case QMetaType::QDate:
        return GeneralDate(QDateTime(v.toDate(), QTime(0, 0)));
    default:
        return v.toString();
    }
}

double Val(const QString &text)
{
    QString t;
    // Blanks are dropped everywhere, not just at the ends, so "1 2 3x" reads as 123.
    for (QChar c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            t += c;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        int end = 2;
        while (end < t.size() && isxdigit(t[end].toLatin1()))
            ++end;
        // Without a hex digit after the prefix, or with a value beyond 64 signed bits, toLongLong
        // returns 0.
        return double(t.mid(2, end - 2).toLongLong(nullptr, 16));
    }
    static const QRegularExpression lead(QStringLiteral("^[+-]?\\d*(\\.\\d*)?([eEdD][+-]?\\d+)?"));
    QString m = lead.match(t).captured(0);
    m.replace('d', 'e').replace('D', 'e');
    bool ok = false;
    const double d = m.toDouble(&ok);
    return ok ? d : 0.0;
}

QString GeneralDate(const QDateTime &when)
{
    const QTime t = when.time();
    // Milliseconds do not count: half a second past midnight is still written as a date alone.
    const bool hasTime = t.isValid() && (t.hour() || t.minute() || t.second());
    const QDate d = when.date();
    const bool hasDate = d != QDate(1899, 12, 30);
    QString out;
    // Midnight on day zero has neither a date nor a time to show, so the date is written to avoid
    // an empty result: "12/30/1899". At 14:05 on that day only "2:05:00 PM" is written.
    if (hasDate || !hasTime)
        out = FormatDate(when, QStringLiteral("Short Date"));
    if (hasTime) {
        if (!out.isEmpty())
            out += ' ';
        out += FormatDate(when, QStringLiteral("Long Time"));
    }
    return out;
}

QString FormatDate(const QDate &when, const QString &format)
{
    return FormatDate(QDateTime(when, QTime(0, 0)), format);
}

QString FormatDate(const QDateTime &when, const QString &fmtIn)
{
    // A date that is not there (a card's, which has none) formats as nothing, as an empty value does.
    if (!when.date().isValid())
        return QString();
    QString fmt = fmtIn;
    // Only the comparison uses the trimmed lower-case copy. A custom pattern keeps its blanks and
    // case, which matter for literal text and for the case of the AM/PM marker.
    const QString named = fmtIn.trimmed().toLower();
    if (named == QLatin1String("general date") || named.isEmpty())
        return GeneralDate(when);
    if (named == QLatin1String("long date"))
        fmt = QStringLiteral("dddd, mmmm d, yyyy");
    else if (named == QLatin1String("medium date"))
        fmt = QStringLiteral("dd-mmm-yy");
    else if (named == QLatin1String("short date"))
        fmt = QStringLiteral("m/d/yyyy");
    else if (named == QLatin1String("long time"))
        fmt = QStringLiteral("h:nn:ss AM/PM");
    else if (named == QLatin1String("medium time"))
        fmt = QStringLiteral("hh:nn AM/PM");
    else if (named == QLatin1String("short time"))
        fmt = QStringLiteral("hh:nn");

    const QDate d = when.date();
    const QTime t = when.time();
    // A marker anywhere in the pattern changes every hour in it, also those before the marker, so
    // this must be known before the walk starts. Hour 0 becomes 12 and 13 becomes 1; the markers
    // themselves use t.hour(), which keeps the half of the day.
    const bool twelveHour = fmt.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive)
                            || fmt.contains(QLatin1String("A/P"), Qt::CaseInsensitive)
                            || fmt.contains(QLatin1String("AMPM"), Qt::CaseInsensitive);
    int hour = t.hour();
    if (twelveHour) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }

    QString out;
    // Decides whether "m" means minutes or months. A colon or space after the hour keeps it set
    // and other copied characters clear it: at 14:05 in March, "h:mm" gives "14:05" but "h-mm"
    // gives "14-03".
    bool lastWasHour = false;
    int i = 0;
    const int n = fmt.size();
    // Counts the same letter in either case from i on without moving i, so each caller has to add
    // the count itself. The argument must be lower case.
    auto run = [&](QChar c) {
        int j = i;
        while (j < n && fmt[j].toLower() == c)
            ++j;
        return j - i;
    };
    while (i < n) {
        const QChar c = fmt[i];
        const QChar lc = c.toLower();
        if (c == '"') {
            // A quote that is never closed takes the rest of the pattern as literal text.
            const int end = fmt.indexOf('"', i + 1);
            out += fmt.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        // A backslash at the very end has nothing to escape and falls through to be copied as it
        // is.
        if (c == '\\' && i + 1 < n) {
            out += fmt[i + 1];
            i += 2;
            continue;
        }
        // The markers must be tested before the letter codes, or the "M" in them would be read as
        // a month. The case of the first letter decides the case of the output.
        if (fmt.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            const bool upper = fmt[i].isUpper();
            QString s = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            out += upper ? s : s.toLower();
            i += 5;
            continue;
        }
        if (fmt.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const bool upper = fmt[i].isUpper();
            QString s = t.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += upper ? s : s.toLower();
            i += 3;
            continue;
        }
        if (fmt.mid(i, 4).compare(QLatin1String("AMPM"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        // Five letters stand for the short date and six or more for the long date. The nested call
        // goes one level deep, as neither of those patterns has a run of five.
        if (lc == 'd') {
            const int k = run('d');
            if (k == 1)
                out += QString::number(d.day());
            else if (k == 2)
                out += twoDigits(d.day());
            else if (k == 3)
                out += QLatin1String(kDayShort[d.dayOfWeek() - 1]);
            else if (k == 4)
                out += QLatin1String(kDayLong[d.dayOfWeek() - 1]);
            else if (k == 5)
                out += FormatDate(when, QStringLiteral("Short Date"));
            else
                out += FormatDate(when, QStringLiteral("Long Date"));
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == 'm') {
            const int k = run('m');
            // "m" right after an hour is minutes, as VB reads it
            if (lastWasHour && k <= 2) {
                // Limited to two letters, so "h mmm" still gives the month's name.
                out += k == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            } else if (k == 1) {
                out += QString::number(d.month());
            } else if (k == 2) {
                out += twoDigits(d.month());
            } else if (k == 3) {
                out += QLatin1String(kMonthShort[d.month() - 1]);
            } else {
                out += QLatin1String(kMonthLong[d.month() - 1]);
            }
            i += k;
            lastWasHour = false;
            continue;
        }
        // One letter is the day of the year, two or three the last two digits of the year, and
        // four or more the full year padded to four digits.
        if (lc == 'y') {
            const int k = run('y');
            if (k == 1)
                out += QString::number(d.dayOfYear());
            else if (k <= 3)
                out += twoDigits(d.year() % 100);
            else
                out += QString::number(d.year()).rightJustified(4, '0');
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == 'h') {
            const int k = run('h');
            out += k == 1 ? QString::number(hour) : twoDigits(hour);
            i += k;
            lastWasHour = true;
            continue;
        }
        if (lc == 'n') {
            const int k = run('n');
            out += k == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == 's') {
            const int k = run('s');
            out += k == 1 ? QString::number(t.second()) : twoDigits(t.second());
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == 'w') {
            // Weeks start on Sunday and week 1 is the one holding 1 January. In 2025 that day is a
            // Wednesday (3), so 4 January gives (4 + 3 - 1) / 7 + 1 = 1 and Sunday the 5th gives
            // 2.
            const int k = run('w');
            if (k == 1)
                out += QString::number(d.dayOfWeek() % 7 + 1); // Sunday is 1
            else
                out += QString::number((d.dayOfYear() + QDate(d.year(), 1, 1).dayOfWeek() % 7 - 1) / 7 + 1);
            i += k;
            continue;
        }
        // Takes one letter at a time, so "qq" writes the quarter twice. May gives (5 - 1) / 3 + 1
        // = 2.
        if (lc == 'q') {
            out += QString::number((d.month() - 1) / 3 + 1);
            ++i;
            continue;
        }
        if (c != ':' && c != ' ')
            lastWasHour = lastWasHour && (c == ':');
        out += c;
        ++i;
    }
    return out;
}

QDateTime ParseDate(const QString &textIn, bool *ok)
{
    // Cleared first, so that every return without a match reports failure.
    if (ok)
        *ok = false;
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return {};
    const QLocale c = QLocale::c();
    // The first form that fits the whole text wins. Slashed dates are read month first: "3/4/2025"
    // is 4 March, and "31/12/2025" fits no form. The C locale keeps the month names English.
    static const char *const forms[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
        "M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm", "M/d/yyyy",
        "M/d/yy", "M-d-yyyy", "MMMM d, yyyy", "MMM d, yyyy", "MMMM d yyyy", "MMM d yyyy",
        "d MMMM yyyy", "d MMM yyyy", "dddd, MMMM d, yyyy", "ddd, MMM d, yyyy", "MMMM d, yyyy h:mm AP",
        "MMM d, yyyy h:mm AP", "h:mm:ss AP", "h:mm AP", "H:mm:ss", "H:mm",
    };
    for (const char *f : forms) {
        const QString form = QLatin1String(f);
        QDateTime dt = c.toDateTime(text, form);
        if (!dt.isValid()) {
            const QDate dd = c.toDate(text, form);
            if (dd.isValid())
                dt = QDateTime(dd, QTime(0, 0));
            else {
                const QTime tt = c.toTime(text, form);
                if (tt.isValid())
                    dt = QDateTime(QDate(1899, 12, 30), tt);
            }
        }
        if (dt.isValid()) {
            // A time of day alone is a time on day 0 (30 December 1899), as the stored dates
            // count days; Qt would put it on 1 January 1900.
            if (!form.contains(QLatin1Char('y')) && !form.contains(QLatin1Char('M')) && !form.contains(QLatin1Char('d')))
                dt.setDate(QDate(1899, 12, 30));
            if (form == QLatin1String("M/d/yy")) {
                // Two-digit years: 00-29 are this century, 30-99 the last, as VB's window.
                const int y = dt.date().year() % 100;
                // The remainder discards the century Qt chose: 1925 becomes 25 and then 2025,
                // while 1999 gives 99 and stays 1999.
                dt.setDate(QDate(y < 30 ? 2000 + y : 1900 + y, dt.date().month(), dt.date().day()));
            }
            if (ok)
                *ok = true;
            return dt;
        }
    }
    return {};
}

// The type alone decides for date values; anything else must parse as text. A number such as 45000
// is therefore no date, although toNumber turns dates into numbers.
bool IsDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return true;
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    ParseDate(v.toString(), &ok);
    return ok;
}

namespace {

// "yyyy-MM-dd HH:mm:ss", its digits written in place: the general formatter reads its pattern
// anew for every value, and every stored date goes through here. The year has four digits.
QString isoText(const QDate &day, const QTime &time)
{
    QString text = QStringLiteral("0000-00-00 00:00:00");
    // data() detaches the text from the read-only literal before it is written to. The pointer
    // stays good because the length never changes.
    QChar *at = text.data();
    // Fills the places from the last to the first, so 7 in two places gives "07". Higher digits
    // that do not fit are dropped, hence the year check in the callers.
    const auto digits = [at](int value, int count, int from) {
        for (int i = from + count - 1; i >= from; --i, value /= 10)
            at[i] = QChar(u'0' + value % 10);
    };
    // The day's parts in one reckoning of its calendar: each of year(), month() and day() makes
    // its own.
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    digits(year, 4, 0);
    digits(month, 2, 5);
    digits(dayOfMonth, 2, 8);
    digits(time.hour(), 2, 11);
    digits(time.minute(), 2, 14);
    digits(time.second(), 2, 17);
    return text;
}

// An invalid QDate has year 0 and so fails here as well, which keeps it away from isoText.
bool fourDigitYear(const QDate &day)
{
    const int year = day.year();
    return year >= 1 && year <= 9999;
}

}

QString IsoDateTime(const QDateTime &when)
{
    if (!when.isValid() || !fourDigitYear(when.date()))
        return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return isoText(when.date(), when.time());
}

// Going through a QDateTime would bring in the local time zone, where a clock change can skip
// midnight.
QString IsoDay(const QDate &day)
{
    if (!fourDigitYear(day))
        return day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    return isoText(day, QTime(0, 0));
}

// Tries the form isoText writes, then Qt's wider ISO reading with a "T" between date and time,
// then a bare day as midnight. The result is invalid when none fits; the forms of ParseDate are
// not tried.
QDateTime FromIsoDateTime(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

}
