#include "shared/util/clsName.h"

#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modNameCase.h"

#include "platform/VBCompat.h"

#include <QStringList>

#include <algorithm>

namespace {

QString firstWord(const QString &text)
{
    return modExtLib::TextBefore(text, QStringLiteral(" "));
}

// The first character of a word as one code point: a letter outside the Basic Multilingual
// Plane (rarer Chinese characters among them) is two QChars.
char32_t firstCodePoint(const QString &word)
{
    if (word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(word.at(0), word.at(1));
    return word.isEmpty() ? U'\0' : char32_t(word.at(0).unicode());
}

// What marks a word as a nickname: it opens with a quote, a bracket or a digit. A letter of any
// alphabet begins a name ("Élodie", "Ørjan", "Иван", "王").
bool opensNickName(char32_t c)
{
    if (c == U'\'' || c == U'"' || c == U'`' || c == U'<' || c == U'>')
        return true;
    switch (QChar::category(c)) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

// An initial such as "J.": a word whose letters without their full stops are one character.
bool isInitial(const QString &word)
{
    if (!word.contains(QLatin1Char('.')))
        return false;
    QString letters = word;
    letters.remove(QLatin1Char('.'));
    return letters.size() == 1;
}

// Initials such as "J.R.", "A.J." or "T.J": letters each standing alone between full stops. They
// are a first name written short, never a title as "Dr." or "Prof." is.
bool isInitials(const QString &word)
{
    if (!word.contains(QLatin1Char('.')))
        return false;
    const QStringList letters = word.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return !letters.isEmpty()
           && std::all_of(letters.cbegin(), letters.cend(), [](const QString &l) { return l.size() == 1 && l.at(0).isLetter(); });
}

// The numeral a name carries, I to X in either case ("John Smith III"). A larger numeral is a
// name: "Li", "Mi", "Di" and "Xi" read as 51, 1001, 501 and 11.
bool isNameNumeral(const QString &word)
{
    return modExtLib::IsRomanNumeral(word) && modExtLib::RomanToNumber(word) <= 10;
}

// What the words of a suffix are: a number, a numeral a name carries, a word with a full stop
// or one of the suffix words.
bool isSuffixWord(const QString &word)
{
    static const QStringList suffixes = {
        QStringLiteral("JR"),  QStringLiteral("ESQ"), QStringLiteral("SR"),  QStringLiteral("PHD"),
        QStringLiteral("MD"),  QStringLiteral("RN"),  QStringLiteral("CAPT"), QStringLiteral("CPA"),
        QStringLiteral("DDS"), QStringLiteral("DC"),  QStringLiteral("JD"),  QStringLiteral("DVM")};
    return VB::IsNumeric(word) || isNameNumeral(word) || word.contains(QLatin1Char('.')) || suffixes.contains(word.toUpper());
}

// "Smith, John" and "de la Cruz, Juan": the last name written first, with a comma after it,
// moves to the end. A comma after a later word puts a last name of several words first unless
// a suffix follows it ("John Smith, Jr.", "John Smith, III"); an initial is a first name there.
QString lastNameMovedBack(const QString &rest)
{
    const QString space = QStringLiteral(" ");
    const QString word = firstWord(rest);
    if (word.endsWith(QLatin1Char(',')))
        return modExtLib::TrimSpaces(modExtLib::TextAfter(rest, space)) + space + modExtLib::TrimSpaces(word.left(word.size() - 1));
    const QStringList words = rest.split(QLatin1Char(' '));
    const auto comma = std::find_if(words.cbegin(), words.cend(), [](const QString &w) { return w.endsWith(QLatin1Char(',')); });
    if (comma == words.cend())
        return rest;
    const qsizetype at = comma - words.cbegin();
    const QString after = modExtLib::TrimSpaces(words.mid(at + 1).join(space));
    QString next = firstWord(after);
    if (next.endsWith(QLatin1Char(',')))
        next.chop(1);
    if (after.isEmpty() || (isSuffixWord(next) && !isInitial(next)))
        return rest;
    QString last = modExtLib::TrimSpaces(words.mid(0, at + 1).join(space));
    last.chop(1);
    return after + space + modExtLib::TrimSpaces(last);
}

QString capitalised(const QString &part)
{
    if (part.isEmpty())
        return part;
    const char32_t first = firstCodePoint(part);
    const qsizetype width = QChar::requiresSurrogates(first) ? 2 : 1;
    const char32_t upper = QChar::toUpper(first);
    return QString::fromUcs4(&upper, 1) + part.mid(width);
}

}

void clsName::setMyName(const QString &fullName)
{
    ParseName(fullName);
}

QString clsName::GivenName() const
{
    if (!isInitials(m_sFirst))
        return First();
    QStringList names;
    for (const QString &word : m_middle)
        if (!isInitials(word))
            names << word;
    return names.isEmpty() ? First() : capitalised(names.join(QLatin1Char(' ')));
}

QString clsName::Greeting() const
{
    return modNameCase::ProperName(GivenName());
}

QString clsName::GreetingFor(const QString &firstName)
{
    const QStringList words = modExtLib::TrimSpaces(firstName).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList names;
    if (!words.isEmpty() && isInitials(words.first()))
        for (const QString &word : words.mid(1))
            if (!isInitials(word))
                names << word;
    return modNameCase::ProperName(names.isEmpty() ? modExtLib::TrimSpaces(firstName) : names.join(QLatin1Char(' ')));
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
    if (m_sNickName.size() >= 2 && !QChar::isLetterOrNumber(firstCodePoint(m_sNickName)))
        return m_sNickName.mid(1, m_sNickName.size() - 2);
    return m_sNickName;
}

QString clsName::Suffix() const
{
    if (m_sSuffix.startsWith(QLatin1Char(',')))
        return modExtLib::TrimSpaces(m_sSuffix.mid(1));
    return m_sSuffix;
}

void clsName::ParseName(const QString &fullName)
{
    m_sPrefix.clear();
    m_sFirst.clear();
    m_sMI.clear();
    m_middle.clear();
    m_sNickName.clear();
    m_sLast.clear();
    m_sSuffix.clear();

    const QString space = QStringLiteral(" ");
    QString rest = modExtLib::TrimSpaces(fullName);

    // "Smith, Jr., John" takes two moves; the form is never tried a third time.
    for (int pass = 0; pass < 2; ++pass)
        rest = lastNameMovedBack(rest);

    // A title goes before a name: a word that is the whole name is the name itself ("J.R.",
    // "Ann.Marie", "Mrs"), never a title with nothing after it.
    m_sPrefix = FindPrefix(rest);
    if (!m_sPrefix.isEmpty()) {
        const QString named = modExtLib::TrimSpaces(modExtLib::TextAfter(rest, m_sPrefix));
        if (named.isEmpty())
            m_sPrefix.clear();
        else
            rest = named;
    }

    m_sSuffix = FindSuffix(rest);
    if (!m_sSuffix.isEmpty()) {
        // The suffix is the last word as written: cut it there, not where its letters first
        // appear ("Edmund Smith MD" must not be cut inside "Edmund"). A comma before it stays
        // and is dropped with the last name.
        rest = modExtLib::TrimSpaces(rest.left(rest.lastIndexOf(m_sSuffix)));
    }

    m_sNickName = FindNickName(rest);
    if (!m_sNickName.isEmpty())
        rest = modExtLib::TrimSpaces(rest);

    m_sFirst = firstWord(rest);
    rest = modExtLib::TrimSpaces(modExtLib::TextAfter(rest, space));

    while (rest.contains(QLatin1Char(' '))) {
        m_sMI += firstWord(rest);
        m_middle << firstWord(rest);
        // A conjunction right after the first name joins two first names: "John and Mary Smith".
        if (m_sMI.toUpper() == QLatin1String("AND") || m_sMI == QLatin1String("&")) {
            rest = modExtLib::TextAfter(rest, space);
            m_sFirst = m_sFirst + space + m_sMI + space + firstWord(rest);
            m_sMI.clear();
            m_middle.clear();
        }
        rest = modExtLib::TextAfter(rest, space);
    }

    m_sLast = modExtLib::TextBefore(rest, QStringLiteral(","));
}

QString clsName::FindPrefix(const QString &text)
{
    static const QStringList titles = {
        QStringLiteral("MR"),   QStringLiteral("MRS"),  QStringLiteral("MISS"), QStringLiteral("MS"),   QStringLiteral("DR"),
        QStringLiteral("PROF"), QStringLiteral("MDM"),  QStringLiteral("SIR"),  QStringLiteral("REV"),  QStringLiteral("MME"),
        QStringLiteral("MSGR"), QStringLiteral("MLLE"), QStringLiteral("FR")};
    // Titles written short only with their full stop: without it they are as often names ("Gen",
    // "Hon", "Col").
    static const QStringList shortened = {
        QStringLiteral("ST"),  QStringLiteral("HON"), QStringLiteral("CAPT"), QStringLiteral("COL"), QStringLiteral("GEN"),
        QStringLiteral("LT"),  QStringLiteral("SGT"), QStringLiteral("MAJ"),  QStringLiteral("GOV"), QStringLiteral("SEN"),
        QStringLiteral("REP"), QStringLiteral("PRES")};
    const QString word = firstWord(text);
    // Only a title is a title ("Dr.", "Mrs", "St."): a word with a full stop in it is as often a
    // name ("Ann.Marie") or initials ("J.R.").
    if (word.endsWith(QLatin1Char('.'))) {
        const QString bare = word.left(word.size() - 1).toUpper();
        return titles.contains(bare) || shortened.contains(bare) ? word : QString();
    }
    return titles.contains(word.toUpper()) ? word : QString();
}

QString clsName::FindSuffix(const QString &text)
{
    QString spaced = text;
    spaced.replace(QLatin1Char(','), QLatin1Char(' '));
    const QString word = modExtLib::TextAfterLast(spaced, QStringLiteral(" "));
    if (word.isEmpty())
        return QString();
    // A suffix follows a name: a single word is always the name itself ("Li", "Liv", "Jr").
    const QStringList before = spaced.left(spaced.size() - word.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (before.isEmpty())
        return QString();
    // A numeral I to X is a name as often as a suffix ("Wang Vi", "Anna V"): it is a suffix only
    // after a first and a last name ("John Smith III").
    if (before.size() < 2 && isNameNumeral(word))
        return QString();
    return isSuffixWord(word) ? word : QString();
}

QString clsName::FindNickName(QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        const QString word = modExtLib::TrimSpaces(words.at(i));
        if (word.isEmpty())
            continue;
        if (!opensNickName(firstCodePoint(word)))
            continue;
        // Take out this word where it stands; other words holding the same letters stay whole.
        const QString before = words.mid(0, i).join(QLatin1Char(' '));
        const QString after = words.mid(i + 1).join(QLatin1Char(' '));
        name = modExtLib::TrimSpaces(before) + QLatin1Char(' ') + modExtLib::TrimSpaces(after);
        return word;
    }
    return QString();
}
