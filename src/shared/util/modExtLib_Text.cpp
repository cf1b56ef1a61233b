#include "shared/util/modExtLib_Text.h"

#include "platform/VBCompat.h"

#include <QRandomGenerator>
#include <QSqlField>

namespace modExtLib {

QString TrimSpaces(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

QString TextBefore(const QString &text, const QString &delimiter)
{
    const qsizetype pos = text.indexOf(delimiter, 0, Qt::CaseInsensitive);
    return pos < 0 ? text : text.left(pos);
}

QString TextAfter(const QString &text, const QString &delimiter)
{
    const qsizetype pos = text.indexOf(delimiter, 0, Qt::CaseInsensitive);
    return pos < 0 ? QString() : text.mid(pos + delimiter.size());
}

QString TextBeforeLast(const QString &text, const QString &delimiter)
{
    const qsizetype pos = text.lastIndexOf(delimiter, -1, Qt::CaseSensitive);
    return pos < 0 ? QString() : text.left(pos);
}

QString TextAfterLast(const QString &text, const QString &delimiter)
{
    const qsizetype pos = text.lastIndexOf(delimiter, -1, Qt::CaseSensitive);
    return pos < 0 ? text : text.mid(pos + delimiter.size());
}

qint32 CountOccurrences(const QString &text, const QString &searchText)
{
    if (searchText.isEmpty())
        return 0;
    qint32 count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(searchText, from, Qt::CaseSensitive)) >= 0) {
        ++count;
        from += searchText.size();
    }
    return count;
}

QString AddToList(const QString &list, const QString &item, const QString &delimiter, bool unique)
{
    if (list.isEmpty())
        return item;
    if (unique) {
        const QStringList parts = list.split(delimiter, Qt::KeepEmptyParts, Qt::CaseInsensitive);
        for (const QString &part : parts)
            if (part.compare(item, Qt::CaseInsensitive) == 0)
                return list;
    }
    return list + delimiter + item;
}

QString ListValuesBetween(const QString &text, const QString &startDelimiter, const QString &endDelimiter,
                          const QString &prefix)
{
    QString clean = text;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    while (clean.contains(QLatin1String("  ")))
        clean.replace(QLatin1String("  "), QLatin1String(" "));

    if (startDelimiter.isEmpty() || !clean.contains(startDelimiter, Qt::CaseSensitive))
        return QString();

    const QStringList pieces = clean.split(startDelimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    QStringList values;
    // The text before the first start delimiter is no value.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        const qsizetype end = piece.indexOf(endDelimiter, 0, Qt::CaseSensitive);
        if (end < 0)
            continue;
        const QString value = piece.left(end);
        if (value.isEmpty())
            continue;
        if (!prefix.isEmpty() && !value.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        values << value;
    }
    return values.join(QLatin1String("\r\n"));
}

namespace {

// Length of the field separator at i: 1 for a comma, a tab or a bare LF, 2 for CR LF, 0 for none.
int separatorAt(const QString &t, qsizetype i)
{
    if (i >= t.size())
        return 0;
    const QChar c = t[i];
    if (c == QLatin1Char(',') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
        return 1;
    if (c == QLatin1Char('\r') && i + 1 < t.size() && t[i + 1] == QLatin1Char('\n'))
        return 2;
    return 0;
}

bool endsRecord(const QString &t, qsizetype sepStart)
{
    return t[sepStart] == QLatin1Char('\r') || t[sepStart] == QLatin1Char('\n');
}

}

QString ReadDelimitedRecord(qint32 &position, qint32 length, const QString &text)
{
    const QString t = text.left(qMax(length, 0));
    const qsizetype n = t.size();
    qsizetype p = qMax<qsizetype>(position - 1, 0);
    QStringList fields;
    bool recordEnded = false;

    while (!recordEnded && p < n) {
        if (t[p] == QLatin1Char('"')) {
            // The closing quote is the first quote followed by a separator (or standing at the
            // very end) with an even number of quotes between it and the opening one.
            qsizetype close = -1;
            int sepLen = 0;
            int quotesBetween = 0;
            for (qsizetype i = p + 1; i < n; ++i) {
                if (t[i] != QLatin1Char('"'))
                    continue;
                const int s = separatorAt(t, i + 1);
                if ((s > 0 || i + 1 == n) && quotesBetween % 2 == 0) {
                    close = i;
                    sepLen = s;
                    break;
                }
                ++quotesBetween;
            }
            if (close < 0) {
                // No proper end: the rest of the text is the field.
                fields << t.mid(p + 1);
                p = n;
                recordEnded = true;
            } else {
                fields << t.mid(p + 1, close - p - 1);
                if (sepLen == 0 || endsRecord(t, close + 1))
                    recordEnded = true;
                p = close + 1 + sepLen;
            }
        } else {
            qsizetype sep = -1;
            int sepLen = 0;
            for (qsizetype i = p; i < n; ++i) {
                const int s = separatorAt(t, i);
                if (s > 0) {
                    sep = i;
                    sepLen = s;
                    break;
                }
            }
            if (sep < 0) {
                fields << t.mid(p);
                p = n;
                recordEnded = true;
            } else {
                fields << t.mid(p, sep - p);
                if (endsRecord(t, sep))
                    recordEnded = true;
                p = sep + sepLen;
            }
        }
    }

    position = qint32(p + 1);
    QString record = fields.join(RecordFieldSeparator);
    record.replace(QLatin1String("\"\""), QLatin1String("\""));
    record.remove(QChar(0));
    return record;
}

qint32 IndexOfNearest(const QList<qint32> &values)
{
    qint32 best = -1;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i] == 0)
            continue;
        if (best < 0 || values[i] < values[best])
            best = qint32(i);
    }
    return best;
}

QString WrapText(const QString &text, qint32 width)
{
    if (width <= 0)
        return text;
    const QString crlf = QStringLiteral("\r\n");
    QStringList wrapped;
    for (const QString &line : text.split(crlf)) {
        const QStringList words = line.split(QLatin1Char(' '));
        QStringList out;
        QString current = words.first();
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (current.size() + 1 + words[i].size() < width) {
                current += QLatin1Char(' ') + words[i];
            } else {
                out << current;
                current = words[i];
            }
        }
        out << current;
        wrapped << out.join(crlf);
    }
    return wrapped.join(crlf);
}

QString Pluralize(qint32 count, const QString &word)
{
    if (word.endsWith(QLatin1Char('y'), Qt::CaseInsensitive)) {
        if (count == 1)
            return word;
        const QChar before = word.size() >= 2 ? word[word.size() - 2].toUpper() : QChar();
        if (before != QLatin1Char('A') && before != QLatin1Char('E') && before != QLatin1Char('O')
            && before != QLatin1Char('U'))
            return word.chopped(1) + QLatin1String("ies");
        return word + QLatin1Char('s');
    }
    if (word.endsWith(QLatin1Char('s'), Qt::CaseInsensitive) || count == 1)
        return word;
    return word + QLatin1Char('s');
}

QString TrimNull(const QString &text)
{
    QString s = text;
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && s[start] == QLatin1Char(' '))
        ++start;
    while (end > start && s[end - 1] == QLatin1Char(' '))
        --end;
    return s.mid(start, end - start);
}

namespace {

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

}

bool IsAlphanumeric(const QString &text)
{
    for (QChar c : text)
        if (!isAsciiAlnum(c))
            return false;
    return true;
}

bool IsPlainName(const QString &text)
{
    for (QChar c : text)
        if (!isAsciiAlnum(c) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return false;
    return true;
}

bool IsDigits(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    const QString s = VB::CStr(value);
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsArrayEmpty(const QStringList &array)
{
    return array.isEmpty();
}

bool IsNumberArrayEmpty(const QList<qint32> &array)
{
    return array.isEmpty();
}

namespace {

QVariant unreadable(const QVariant &defaultValue)
{
    if (defaultValue.isValid() && !defaultValue.isNull()
        && (VB::IsNumeric(defaultValue) || !VB::CStr(defaultValue).isEmpty()))
        return defaultValue;
    return QString();
}

}

QVariant ValueOrDefault(const QVariant &value, const QVariant &defaultValue, const QVariant &)
{
    if (!value.isValid())
        return unreadable(defaultValue);
    if (value.isNull())
        return defaultValue;
    return value;
}

QVariant ValueOrDefault(const QSqlField &field, const QVariant &defaultValue, const QVariant &third)
{
    if (!field.isValid())
        return unreadable(defaultValue);
    if (field.isNull())
        return defaultValue;
    return ValueOrDefault(field.value(), defaultValue, third);
}

QString MakeRandomWord(bool capitalise, qint32 minimum, qint32 maximum)
{
    QRandomGenerator *rng = QRandomGenerator::global();
    const qint64 span = qint64(maximum) - minimum;
    const qint64 extra = span > 0 ? 1 + qint64(rng->bounded(quint64(span))) : 1;
    const qint64 length = qMax<qint64>(0, minimum + extra);
    QString word;
    word.reserve(length);
    for (qint64 i = 0; i < length; ++i) {
        const char base = (capitalise && i == 0) ? 'A' : 'a';
        word += QLatin1Char(char(base + rng->bounded(26)));
    }
    return word;
}

QString MakeRandomSentence()
{
    const int count = 4 + int(QRandomGenerator::global()->bounded(8)); // 4 to 11 words
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << MakeRandomWord(i == 0, 1, 8);
    return words.join(QLatin1Char(' ')) + QLatin1Char('.');
}

}
