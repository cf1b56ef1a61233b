/*
 * Computes calendar steps and locale-aware date texts, and reads or rewrites the number inside an
 * issue name. The locale-dependent texts take their formats from QLocale() at the moment of the
 * call, and nothing is kept between calls. Roman numerals become codes 1 to 7, which RomanToNumber
 * walks with AddRomanPair, using -1 as the mark of a rejected numeral. IncrementNumberInText and
 * SplitOffNumber both split the text at blanks and let lastNumberedPart pick the word to change,
 * so they agree on which number counts.
 */
#include "shared/util/modExtLib_Dates.h"

#include "platform/BvnError.h"
#include "platform/VBCompat.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The separator the user's short date format puts between its fields; "/" when it has none.
QString dateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        // Quoted literals, field letters and blanks are passed over, so "dd.MM.yy" gives "." and a
        // format spaced only by blanks falls through to "/".
        if (!quoted && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return QStringLiteral("/");
}

// The user's long time format without its time-zone fields ("t" runs outside quoted text) and
// the blanks before them.
QString longTimeWithoutZone()
{
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && c == u't') {
            // Blanks already copied are taken back, so "HH:mm:ss t" ends as "HH:mm:ss"; a run such
            // as "tttt" drops out one letter at a time.
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            continue;
        }
        // The quotes themselves are copied too, because the result is used as a format again and
        // quoted letters must stay literal.
        out += c;
    }
    return out.trimmed();
}

qint16 romanCode(QChar c)
{
    // Lower case only, so callers convert first. Codes rise with the digit values, which lets
    // AddRomanPair compare codes instead of values.
    switch (c.unicode()) {
    case u'i': return 1;
    case u'v': return 2;
    case u'x': return 3;
    case u'l': return 4;
    case u'c': return 5;
    case u'd': return 6;
    case u'm': return 7;
    default: return 0;
    }
}

// The value of one part of an issue name: a Roman numeral, or a number rounded to a
// whole one; nothing for any other part.
std::optional<double> partValue(const QString &part)
{
    // Roman numerals are tried first, and ordinary words made of such letters count as well: "mix"
    // reads as 1009.
    if (modExtLib::IsRomanNumeral(part))
        return double(modExtLib::RomanToNumber(part));
    if (VB::IsNumeric(part)) {
        const double v = VB::RoundHalfEven(VB::CDbl(part));
        // Numbers beyond 32 bits can be no issue number; they are passed over like words.
        if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
            return v;
    }
    return std::nullopt;
}

// Index of the last part whose value is not above the maximum, or -1.
int lastNumberedPart(const QStringList &parts, qint32 maximum, double *value)
{
    // Searching from the end makes the last fitting number win: with a maximum of 1000, "Issue 3
    // 2024" passes over 2024 and picks 3.
    for (int i = parts.size() - 1; i >= 0; --i) {
        const std::optional<double> v = partValue(parts[i]);
        if (v && *v <= maximum) {
            *value = *v;
            return i;
        }
    }
    return -1;
}

}

namespace modExtLib {

QDateTime AddMonth(const QDateTime &when)
{
    // Qt moves to the last day of a shorter month, so 28 and 29 February keep their day.
    return when.addMonths(1);
}

QDate AddMonth(const QDate &when)
{
    return when.addMonths(1);
}

QDateTime SubtractMonth(const QDateTime &when)
{
    // Not always the inverse of AddMonth: 31 January goes to 28 February in a common year, and
    // from there back to 28 January.
    return when.addMonths(-1);
}

QDate SubtractMonth(const QDate &when)
{
    return when.addMonths(-1);
}

qint32 DaysInMonth(const QDate &when)
{
    switch (when.month()) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return IsLeapYear(when) ? 29 : 28;
    default: return 31;
    }
}

bool IsLeapYear(const QDate &when)
{
    const int y = when.year();
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

QString FormatSortDate(const QDate &when)
{
    return when.toString(QStringLiteral("yyyy/MM/dd"));
}

QString DateAndTimeText(const QDateTime &when)
{
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(when.time(), longTimeWithoutZone());
}

QString FormatWeekRange(const QDate &when)
{
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0, so a Sunday starts
    // its own week and a Wednesday goes back three days.
    const QDate sunday = when.addDays(-(when.dayOfWeek() % 7));
    const QDate saturday = sunday.addDays(6);
    const QString sep = dateSeparator();
    const auto text = [&sep](const QDate &d) {
        return QString::number(d.year()).rightJustified(4, u'0') + sep
               + QString::number(d.month()).rightJustified(2, u'0') + sep
               + QString::number(d.day()).rightJustified(2, u'0');
    };
    return text(sunday) + QStringLiteral(" - ") + text(saturday);
}

bool IsTimeText(const QString &text)
{
    bool ok = false;
    VB::ParseDate(text, &ok);
    return ok;
}

qint32 RomanDigitValue(qint16 code)
{
    static const qint32 values[] = {1, 5, 10, 50, 100, 500, 1000};
    return code >= 1 && code <= 7 ? values[code - 1] : 0;
}

void AddRomanPair(qint16 digit, qint16 nextDigit, qint16 digitAfterNext, qint32 &total, qint32 &position,
                  qint16 digitValue)
{
    // An equal or smaller follower means plain addition; repeats that are not allowed were already
    // refused by RomanToNumber.
    if (nextDigit <= digit) {
        total += digitValue;
        return;
    }
    // A subtractive pair: I before V or X, X before L or C, C before D or M.
    const bool allowedPair = (digit == 1 && (nextDigit == 2 || nextDigit == 3))
                             || (digit == 3 && (nextDigit == 4 || nextDigit == 5))
                             || (digit == 5 && (nextDigit == 6 || nextDigit == 7));
    // The digit after the pair must be below the pair's larger digit and differ from its smaller
    // one, which refuses "IXX" and "IXI". A 0 for "no digit" passes both tests.
    const bool followerSmaller = digitAfterNext < nextDigit;
    if (!allowedPair || !followerSmaller || digitAfterNext == digit) {
        total = -1;
        return;
    }
    total += RomanDigitValue(nextDigit) - RomanDigitValue(digit);
    // Skips the pair's second digit; the caller's own increment then moves past the first.
    ++position;
}

qint32 RomanToNumber(QString text)
{
    text = text.toLower();
    // AddRomanPair would simply add these repeats, so they are caught here. "m" is not listed
    // because NumberToRoman writes 4000 as "MMMM".
    for (const char *run : {"dd", "ll", "vv", "cccc", "xxxx", "iiii"}) {
        if (text.contains(QLatin1String(run)))
            return -1;
    }
    QList<qint16> codes;
    codes.reserve(text.size());
    for (const QChar c : text) {
        const qint16 code = romanCode(c);
        if (code == 0)
            throw BvnError(BvnErr::TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("modExtLib_RomanToNumber"));
        codes << code;
    }
    qint32 total = 0;
    // The position counts from 1, so codes[position] is already the following digit. "xiv" adds
    // 10, then the pair adds 4 and moves the position past the end, giving 14.
    qint32 position = 1;
    const qint32 last = qint32(codes.size());
    while (position <= last) {
        const qint16 digit = codes[position - 1];
        const qint16 value = qint16(RomanDigitValue(digit));
        if (position == last) {
            total += value;
        } else {
            const qint16 next = codes[position];
            const qint16 afterNext = position + 1 < last ? codes[position + 1] : qint16(0);
            AddRomanPair(digit, next, afterNext, total, position, value);
        }
        // Valid steps only add positive amounts, so a total of -1 can only mean a refused pair.
        if (total == -1)
            break;
        ++position;
    }
    return total;
}

bool IsRomanNumeral(const QString &text)
{
    // RomanToNumber gives 0 for the empty text, which the test against -1 would accept.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (romanCode(c.toLower()) == 0)
            return false;
    }
    return RomanToNumber(text) != -1;
}

QString NumberToRoman(qint32 number)
{
    if (number <= 0)
        return QString();
    QString out(number / 1000, u'M');
    // One decimal place at a time: the digit for one, five and ten of that place.
    const auto place = [&out](int digit, QChar one, QChar five, QChar ten) {
        if (digit == 9) {
            out += one;
            out += ten;
        } else if (digit == 4) {
            out += one;
            out += five;
        } else {
            if (digit >= 5)
                out += five;
            out += QString(digit % 5, one);
        }
    };
    // 1994 gives "M", then "CM", "XC" and "IV"; a digit 0 adds nothing.
    place(number % 1000 / 100, u'C', u'D', u'M');
    place(number % 100 / 10, u'X', u'L', u'C');
    place(number % 10, u'I', u'V', u'X');
    return out;
}

QString IncrementNumberInText(const QString &text, qint32 maximum)
{
    if (text.isEmpty())
        return QString();
    // Empty parts are kept, so joining again restores repeated blanks exactly.
    QStringList parts = text.split(u' ');
    double value = 0;
    const int i = lastNumberedPart(parts, maximum, &value);
    if (i < 0)
        return text;
    // The number keeps its kind, but a numeral comes back in upper case: "ix" becomes "X". The
    // maximum limits only the number found, so 9 with a maximum of 9 still becomes 10. The 64-bit
    // sum leaves room for one more than the largest 32-bit value.
    if (IsRomanNumeral(parts[i]))
        parts[i] = NumberToRoman(qint32(value) + 1);
    else
        parts[i] = QString::number(qint64(value) + 1);
    return parts.join(u' ');
}

QString SplitOffNumber(const QString &text, qint32 &value, qint32 maximum)
{
    if (text.isEmpty())
        return text;
    const QStringList parts = text.split(u' ');
    double found = 0;
    const int chosen = lastNumberedPart(parts, maximum, &found);
    if (chosen < 0)
        return text;
    // The cast loses nothing, as partValue passes only whole numbers within 32 bits.
    value = qint32(found);
    QString rest;
    for (int i = 0; i < parts.size(); ++i) {
        if (i == chosen)
            continue;
        if (rest.isEmpty())
            rest = parts[i]; // empty parts before the first word fall away
        else
            rest += u' ' + parts[i];
    }
    // A text that was only the number gives the empty text.
    return rest;
}

}
