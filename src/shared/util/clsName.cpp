#include "shared/util/clsName.h"

#include "platform/VBCompat.h"

#include <QStringList>

namespace {

// Private stand-ins for the shared text helpers (TextBefore, TextAfter, TextAfterLast,
// IsRomanNumeral), kept here until the text module is shared.

QString trimBlanks(const QString &text)
{
    int start = 0;
    int end = int(text.size());
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// The text before the first occurrence of the delimiter, found without regard to case; the
// whole text when the delimiter is absent.
QString textBefore(const QString &text, const QString &delimiter)
{
    const qsizetype at = text.indexOf(delimiter, 0, Qt::CaseInsensitive);
    return at < 0 ? text : text.left(at);
}

// The text after the first occurrence, found without regard to case; empty when absent.
QString textAfter(const QString &text, const QString &delimiter)
{
    const qsizetype at = text.indexOf(delimiter, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : text.mid(at + delimiter.size());
}

// The text after the last occurrence, found exactly; the whole text when absent.
QString textAfterLast(const QString &text, const QString &delimiter)
{
    const qsizetype at = text.lastIndexOf(delimiter);
    return at < 0 ? text : text.mid(at + delimiter.size());
}

QString firstWord(const QString &text)
{
    return textBefore(text, QStringLiteral(" "));
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isAsciiAlphanumeric(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiLetter(c) || (u >= '0' && u <= '9');
}

int romanDigitValue(int code)
{
    static const int values[] = {0, 1, 5, 10, 50, 100, 500, 1000};
    return values[code];
}

// One step of reading a numeral: a digit alone, or a subtractive pair (IV, IX, XL, XC, CD, CM)
// that the next digit does not undo.
void addRomanPair(int digit, int next, int afterNext, int &total, int &position)
{
    if (next <= digit) {
        total += romanDigitValue(digit);
        return;
    }
    const bool knownPair = (digit == 1 && (next == 2 || next == 3)) || (digit == 3 && (next == 4 || next == 5))
        || (digit == 5 && (next == 6 || next == 7));
    if (knownPair && afterNext < next && afterNext != digit) {
        total += romanDigitValue(next) - romanDigitValue(digit);
        ++position;
    } else {
        total = -1;
    }
}

int romanToNumber(const QString &text)
{
    const QString lower = text.toLower();
    for (const char *bad : {"dd", "ll", "vv", "cccc", "xxxx", "iiii"})
        if (lower.contains(QLatin1String(bad)))
            return -1;
    QList<int> digits;
    for (const QChar c : lower)
        digits << int(QStringLiteral(" ivxlcdm").indexOf(c));
    int total = 0;
    for (int position = 0; position < digits.size(); ++position) {
        if (position == digits.size() - 1)
            total += romanDigitValue(digits.at(position));
        else
            addRomanPair(digits.at(position), digits.at(position + 1),
                         position + 2 < digits.size() ? digits.at(position + 2) : 0, total, position);
        if (total == -1)
            break;
    }
    return total;
}

bool isRomanNumeral(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!QStringLiteral("IVXLCDMivxlcdm").contains(c))
            return false;
    return romanToNumber(text) != -1;
}

QString capitalised(const QString &part)
{
    if (part.isEmpty())
        return part;
    return QString(part.at(0).toUpper()) + part.mid(1);
}

}

void clsName::setMyName(const QString &fullName)
{
    ParseName(fullName);
}

QString clsName::First() const
{
    return capitalised(m_sFirst);
}

QString clsName::Last() const
{
    return capitalised(m_sLast);
}

QString clsName::NickName() const
{
    if (m_sNickName.size() >= 2 && !isAsciiAlphanumeric(m_sNickName.at(0)))
        return m_sNickName.mid(1, m_sNickName.size() - 2);
    return m_sNickName;
}

QString clsName::Suffix() const
{
    if (m_sSuffix.startsWith(QLatin1Char(',')))
        return trimBlanks(m_sSuffix.mid(1));
    return m_sSuffix;
}

void clsName::ParseName(const QString &fullName)
{
    m_sPrefix.clear();
    m_sFirst.clear();
    m_sMI.clear();
    m_sNickName.clear();
    m_sLast.clear();
    m_sSuffix.clear();

    const QString space = QStringLiteral(" ");
    QString rest = trimBlanks(fullName);

    // "Smith, John" and "Smith, Jr., John": a first word ending in a comma moves to the end, at
    // most twice.
    for (int pass = 0; pass < 2; ++pass) {
        const QString word = firstWord(rest);
        if (!word.endsWith(QLatin1Char(',')))
            break;
        rest = trimBlanks(textAfter(rest, space)) + space + trimBlanks(word.left(word.size() - 1));
    }

    m_sPrefix = FindPrefix(rest);
    if (!m_sPrefix.isEmpty())
        rest = trimBlanks(textAfter(rest, m_sPrefix));

    m_sSuffix = FindSuffix(rest);
    if (!m_sSuffix.isEmpty()) {
        // The suffix is the last word as written: cut it there, not where its letters first
        // appear ("Edmund Smith MD" must not be cut inside "Edmund"). A comma before it stays
        // and is dropped with the last name.
        rest = trimBlanks(rest.left(rest.lastIndexOf(m_sSuffix)));
    }

    m_sNickName = FindNickName(rest);
    if (!m_sNickName.isEmpty())
        rest = trimBlanks(rest);

    m_sFirst = firstWord(rest);
    rest = trimBlanks(textAfter(rest, space));

    while (rest.contains(QLatin1Char(' '))) {
        m_sMI += firstWord(rest);
        // A conjunction right after the first name joins two first names: "John and Mary Smith".
        if (m_sMI.toUpper() == QLatin1String("AND") || m_sMI == QLatin1String("&")) {
            rest = textAfter(rest, space);
            m_sFirst = m_sFirst + space + m_sMI + space + firstWord(rest);
            m_sMI.clear();
        }
        rest = textAfter(rest, space);
    }

    m_sLast = textBefore(rest, QStringLiteral(","));
}

QString clsName::FindPrefix(const QString &text)
{
    static const QStringList titles = {
        QStringLiteral("MR"),   QStringLiteral("MRS"),  QStringLiteral("MISS"), QStringLiteral("MS"),   QStringLiteral("DR"),
        QStringLiteral("PROF"), QStringLiteral("MDM"),  QStringLiteral("SIR"),  QStringLiteral("REV"),  QStringLiteral("MME"),
        QStringLiteral("MSGR"), QStringLiteral("MLLE"), QStringLiteral("FR")};
    const QString word = firstWord(text);
    if (word.contains(QLatin1Char('.'))) {
        // "Dr." and "Prof." are titles; an initial such as "J." is not.
        QString letters = word;
        letters.remove(QLatin1Char('.'));
        return letters.size() == 1 ? QString() : word;
    }
    return titles.contains(word.toUpper()) ? word : QString();
}

QString clsName::FindSuffix(const QString &text)
{
    static const QStringList suffixes = {
        QStringLiteral("JR"),  QStringLiteral("ESQ"), QStringLiteral("SR"),  QStringLiteral("PHD"),
        QStringLiteral("MD"),  QStringLiteral("RN"),  QStringLiteral("CAPT"), QStringLiteral("CPA"),
        QStringLiteral("DDS"), QStringLiteral("DC"),  QStringLiteral("JD"),  QStringLiteral("DVM")};
    QString spaced = text;
    spaced.replace(QLatin1Char(','), QLatin1Char(' '));
    const QString word = textAfterLast(spaced, QStringLiteral(" "));
    if (word.isEmpty())
        return QString();
    const bool isSuffix = VB::IsNumeric(word) || isRomanNumeral(word) || word.contains(QLatin1Char('.'))
        || suffixes.contains(word.toUpper());
    return isSuffix ? word : QString();
}

QString clsName::FindNickName(QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        const QString word = trimBlanks(words.at(i));
        if (word.isEmpty())
            continue;
        // A word that begins with anything but a plain letter (a quote, a bracket, a digit, an
        // accented letter) is the nickname; "&" stays for the couple rule.
        if (isAsciiLetter(word.at(0)) || word == QLatin1String("&"))
            continue;
        // Take out this word where it stands; other words holding the same letters stay whole.
        const QString before = words.mid(0, i).join(QLatin1Char(' '));
        const QString after = words.mid(i + 1).join(QLatin1Char(' '));
        name = trimBlanks(before) + QLatin1Char(' ') + trimBlanks(after);
        return word;
    }
    return QString();
}
