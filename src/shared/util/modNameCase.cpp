#include "shared/util/modNameCase.h"

#include <QLocale>

#include <algorithm>

namespace {

constexpr char32_t kDottedCapitalI = U'\u0130';

// One code point of the text at i, and how many QChars it takes: a letter outside the Basic
// Multilingual Plane is two.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype *width)
{
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    }
    *width = 1;
    return text.at(i).unicode();
}

// The letter in its title case, one code point as the simple case mapping gives it, so that a
// letter composed of its accent stays composed ("İ" is not "I" and a combining dot).
QString titleCase(char32_t letter)
{
    const char32_t title = QChar::toTitleCase(letter);
    return QString::fromUcs4(&title, 1);
}

// Where the words of a name begin, read one code point at a time: at the start, after a blank,
// after a hyphen ("Mary-Ann"), after a full stop ("J.R.", "Ann.Marie") and after an apostrophe that follows a word's first one or two
// letters ("O'Neil", "D'Angelo", "De'Andre"), but not after a longer run ("Sha'niya").
class WordStarts
{
public:
    // Whether this code point is the first letter of a word.
    bool begins(char32_t c)
    {
        if (QChar::isMark(c))
            return false; // an accent belongs to the letter before it
        const bool letter = QChar::isLetter(c);
        const bool begins = m_break && letter;
        if (begins)
            m_letters = 1;
        else if (letter && m_letters > 0)
            ++m_letters;
        const bool apostrophe = c == U'\'' || c == U'\u2019';
        m_break = QChar::isSpace(c) || QChar::category(c) == QChar::Punctuation_Dash || c == U'.'
                  || (apostrophe && m_letters >= 1 && m_letters <= 2);
        if (!letter)
            m_letters = 0;
        return begins;
    }

private:
    bool m_break = true;
    int m_letters = 0; // letters of the word so far, while nothing else came between
};

// Whether the letters after the first one are small and capital both: "DeShawn", "McKenzie"
// and "Mary-Ann" are spelled so on purpose. The first letter alone tells nothing, as a name is
// written with a capital there ("Mary-ann" and "aNN" are each in one case).
bool writtenInBothCases(const QString &name)
{
    bool first = true, small = false, capital = false;
    for (qsizetype i = 0, width = 1; i < name.size(); i += width) {
        const char32_t c = codePointAt(name, i, &width);
        if (!QChar::isLetter(c))
            continue;
        if (first) {
            first = false;
            continue;
        }
        small = small || QChar::category(c) == QChar::Letter_Lowercase;
        capital = capital || QChar::category(c) == QChar::Letter_Uppercase || QChar::category(c) == QChar::Letter_Titlecase;
    }
    return small && capital;
}

// The name as written, its first letter in its title case.
QString withFirstLetterUp(const QString &name)
{
    for (qsizetype i = 0, width = 1; i < name.size(); i += width) {
        const char32_t c = codePointAt(name, i, &width);
        if (QChar::isLetter(c))
            return name.left(i) + titleCase(c) + name.mid(i + width);
    }
    return name;
}

// The ASCII name word by word, changing its letters directly without the case tables.
QString asciiByWords(const QString &name)
{
    QString out = name;
    WordStarts starts;
    for (QChar &c : out) {
        char16_t u = c.unicode();
        if (starts.begins(u)) {
            if (u >= u'a' && u <= u'z')
                u = char16_t(u - 32);
        } else if (u >= u'A' && u <= u'Z') {
            u = char16_t(u + 32);
        }
        c = QChar(u);
    }
    return out;
}

// A segment of a name from one word's first letter to the next one's (or the text before the
// first word, when `initial` is false), in small letters by the Unicode rules for whole words,
// which the locale's casing follows and a letter on its own cannot: a Greek sigma that ends a
// word is ς ("ΣΩΚΡΆΤΗΣ" is "Σωκράτης"). The word's first letter is in its title case instead.
// A capital dotted I keeps its dot where it begins a word and is a plain i inside one, where
// the rules would write an i and a combining dot.
QString segmentByWords(QStringView segment, bool initial)
{
    QString plain = segment.toString();
    std::replace(plain.begin(), plain.end(), QChar(kDottedCapitalI), QChar(u'I'));
    const QString lower = QLocale::c().toLower(plain);
    if (!initial)
        return lower;
    qsizetype width = 1;
    const char32_t first = codePointAt(segment, 0, &width);
    return titleCase(first) + lower.mid(width);
}

QString unicodeByWords(const QString &name)
{
    QString out;
    out.reserve(name.size());
    WordStarts starts;
    qsizetype segment = 0;
    bool initial = false;
    for (qsizetype i = 0, width = 1; i < name.size(); i += width) {
        if (!starts.begins(codePointAt(name, i, &width)))
            continue;
        if (i > segment)
            out += segmentByWords(QStringView(name).mid(segment, i - segment), initial);
        segment = i;
        initial = true;
    }
    if (name.size() > segment)
        out += segmentByWords(QStringView(name).mid(segment), initial);
    return out;
}

}

namespace modNameCase {

QString ProperName(const QString &name)
{
    if (writtenInBothCases(name))
        return withFirstLetterUp(name);
    // Most names are ASCII.
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? asciiByWords(name) : unicodeByWords(name);
}

}
