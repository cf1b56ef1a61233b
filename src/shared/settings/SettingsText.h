#pragma once

#include "platform/BvnError.h"
#include "platform/VBCompat.h"

#include <QString>
#include <QStringList>

// Small text tools the settings object and the content-area records parse with: cutting at
// the first or last occurrence of a separator, unique lists, the values between the markers
// of a template file, a body tag's attribute, colour texts and the address test.
// They behave as the shared utility helpers of the same names do.
namespace SettingsText {

// Text before the first occurrence of the separator, found without regard to case; the whole
// text when it does not occur.
inline QString textBefore(const QString &text, const QString &separator)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator, 0, Qt::CaseInsensitive);
    return at < 0 ? text : text.left(at);
}

// Text after the first occurrence of the separator, found without regard to case; empty when
// it does not occur.
inline QString textAfter(const QString &text, const QString &separator)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : text.mid(at + separator.size());
}

// Text before the last occurrence of the separator, found exactly; empty when it does not occur.
inline QString textBeforeLast(const QString &text, const QString &separator)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.lastIndexOf(separator);
    return at < 0 ? QString() : text.left(at);
}

// Whether a text reads as a number that a 32-bit whole number holds; the number rounded,
// halves to even. An empty text is no number.
inline bool readLong(const QString &text, qint32 &out)
{
    if (text.trimmed().isEmpty() || !VB::IsNumeric(text))
        return false;
    try {
        out = VB::CLng(text);
        return true;
    } catch (const BvnError &) {
        return false;
    }
}

// Appends the item with the delimiter between; with `unique`, an item already in the list
// (compared without regard to case) leaves the list as it is.
inline QString addToList(const QString &list, const QString &item, const QString &delimiter, bool unique)
{
    if (list.isEmpty())
        return item;
    if (unique) {
        const QStringList parts = list.split(delimiter, Qt::KeepEmptyParts, Qt::CaseInsensitive);
        for (const QString &p : parts)
            if (p.compare(item, Qt::CaseInsensitive) == 0)
                return list;
    }
    return list + delimiter + item;
}

// Removes CR and LF and collapses runs of blanks to one blank.
inline QString flattenBlanks(QString text)
{
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    return text;
}

// The values that stand between a start marker and the next end marker (markers compared
// exactly), in text order, empty values dropped; with a prefix only the values that begin with
// it (without regard to case). Line breaks are removed and blanks collapsed first.
inline QStringList listValuesBetween(const QString &text, const QString &start, const QString &end,
                                     const QString &prefix)
{
    QStringList values;
    const QString clean = flattenBlanks(text);
    if (start.isEmpty() || !clean.contains(start))
        return values;
    const QStringList pieces = clean.split(start);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype at = pieces[i].indexOf(end);
        if (end.isEmpty() || at < 0)
            continue;
        const QString value = pieces[i].left(at);
        if (value.isEmpty())
            continue;
        if (!prefix.isEmpty() && !value.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        values << value;
    }
    return values;
}

// The tags of an HTML text that contain the filter (without regard to case), one per item.
inline QStringList tagsContaining(const QString &html, const QString &filter)
{
    QStringList tags;
    const QStringList pieces = flattenBlanks(html).split(QLatin1Char('<'));
    for (const QString &piece : pieces) {
        const qsizetype close = piece.indexOf(QLatin1Char('>'));
        if (close < 0)
            continue;
        const QString tag = QLatin1Char('<') + piece.left(close) + QLatin1Char('>');
        if (filter.isEmpty() || tag.contains(filter, Qt::CaseInsensitive))
            tags << tag;
    }
    return tags;
}

// The value of an attribute in a tag (quoted with " or ', or bare up to a blank or '>');
// empty when the tag has no such attribute. Only an attribute of exactly that name counts,
// so asking for "link" never gives the value of "vlink" or "alink".
inline QString attributeValue(const QString &tag, const QString &name)
{
    QString t = tag;
    t.replace(QLatin1String(" = "), QLatin1String("="));
    t.replace(QLatin1String("= "), QLatin1String("="));
    t.replace(QLatin1String(" ="), QLatin1String("="));
    const QString wanted = name + QLatin1Char('=');
    qsizetype from = 0;
    while (true) {
        const qsizetype at = t.indexOf(wanted, from, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        from = at + 1;
        const QChar before = at > 0 ? t.at(at - 1) : QChar(' ');
        if (before.isLetterOrNumber() || before == QLatin1Char('-') || before == QLatin1Char('_'))
            continue;
        const qsizetype valueAt = at + wanted.size();
        if (valueAt < t.size() && (t.at(valueAt) == QLatin1Char('"') || t.at(valueAt) == QLatin1Char('\''))) {
            const QChar quote = t.at(valueAt);
            const qsizetype close = t.indexOf(quote, valueAt + 1);
            return close < 0 ? t.mid(valueAt + 1) : t.mid(valueAt + 1, close - valueAt - 1);
        }
        qsizetype stop = valueAt;
        while (stop < t.size() && t.at(stop) != QLatin1Char(' ') && t.at(stop) != QLatin1Char('>'))
            ++stop;
        return t.mid(valueAt, stop - valueAt).trimmed();
    }
}

// Exactly six hexadecimal digits.
inline bool isHexColor(const QString &text)
{
    if (text.size() != 6)
        return false;
    for (QChar c : text)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    return true;
}

// "RRGGBB" as a colour number with red in the low byte.
inline qint32 hexToColor(const QString &text)
{
    const int r = text.mid(0, 2).toInt(nullptr, 16);
    const int g = text.mid(2, 2).toInt(nullptr, 16);
    const int b = text.mid(4, 2).toInt(nullptr, 16);
    return qint32(r + 256 * g + 65536 * b);
}

// The textual address test: local part of letters, digits and & ' ( ) - . _; a domain of
// letters, digits and & - . _; a top-level part of letters only.
inline bool isValidEmail(const QString &address)
{
    const QString t = address.trimmed();
    const qsizetype at = t.indexOf(QLatin1Char('@'));
    const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
    if (t.isEmpty() || at < 0 || dot < at)
        return false;
    const QString local = t.left(at);
    const QString domain = t.mid(at + 1, dot - at - 1);
    const QString top = t.mid(dot + 1);
    if (local.isEmpty() || domain.isEmpty() || top.isEmpty())
        return false;
    auto asciiLetterOrDigit = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    };
    for (QChar c : local)
        if (!asciiLetterOrDigit(c) && !QStringLiteral("&'()-._").contains(c))
            return false;
    for (QChar c : domain)
        if (!asciiLetterOrDigit(c) && !QStringLiteral("&-._").contains(c))
            return false;
    for (QChar c : top)
        if (!asciiLetterOrDigit(c) || c.isDigit())
            return false;
    return true;
}

}
