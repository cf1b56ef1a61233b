/*
 * Feeds a table of names to the name-casing function and checks each result twice, as text and as
 * code points. S() decodes the UTF-8 literals, codePoints() spells a text out, and the single test
 * walks the rows in order. The rows share no state, so one can be added or removed without
 * touching the others.
 */
#include "shared/util/modNameCase.h"

#include <gtest/gtest.h>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The code points of a text, to tell a composed letter from a letter and a combining mark.
std::string codePoints(const QString &text)
{
    // Text is read as UTF-32, so a character outside the Basic Multilingual Plane gives one entry
    // and not two surrogates. A composed É gives "U+00C9 ", while E with a combining acute gives
    // "U+0045 U+0301 ".
    std::string out;
    for (const char32_t c : text.toUcs4())
        out += QStringLiteral("U+%1 ").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper().toStdString();
    return out;
}

}

// A name the user wrote in small and capital letters is spelled as written; a name in one case
// only is cased word by word, a word also beginning after a hyphen and after an apostrophe that
// follows a word's first one or two letters.
TEST(modNameCase, SpellsANameAsWrittenOrCasesItByWords)
{
    // `why` is printed when a row fails and takes no part in the check. Whether a name counts as
    // written in both cases rests on the letters after the first: "Mary-ann" has only small ones
    // there and is cased by words, "mcKenzie" has both and keeps them, with its first letter
    // raised.
    const struct {
        const char *why;
        const char *name, *proper;
    } cases[] = {
        {"a hyphen between two names written in both cases", "Mary-Ann", "Mary-Ann"},
        {"capitals inside a name", "DeShawn", "DeShawn"},
        {"a capital after Mc", "McKenzie", "McKenzie"},
        {"a capital after La", "LaToya", "LaToya"},
        {"a capital after an apostrophe", "D'Angelo", "D'Angelo"},
        {"two names in both cases keep their small conjunction", "John and Mary", "John and Mary"},
        {"the first letter small: only the others tell how the name is written", "mcKenzie", "McKenzie"},
        {"small letters after a capital alone are one case", "Mary-ann", "Mary-Ann"},
        {"capitals after a small first letter are one case", "aNN", "Ann"},
        {"capitals with accents, a word after the hyphen", "MARÍA-JOSÉ", "María-José"},
        {"capitals, a word after an apostrophe that follows one letter", "O'NEIL", "O'Neil"},
        {"the same in small letters", "d'angelo", "D'Angelo"},
        {"an apostrophe after two letters", "DE'ANDRE", "De'Andre"},
        {"an apostrophe after three letters begins no word", "SHA'NIYA", "Sha'niya"},
        {"a typographic apostrophe", "O’NEIL", "O’Neil"},
        {"small letters, a word after the hyphen", "jean-luc", "Jean-Luc"},
        {"capitals", "JOHN", "John"},
        {"small letters", "john", "John"},
        {"words after blanks", "ANN MARIE", "Ann Marie"},
        {"a couple in capitals", "JOHN AND MARY", "John And Mary"},
        {"a couple in small letters", "john and mary", "John And Mary"},
        {"a capital dotted I begins the word as written", "İLKER", "İlker"},
        {"and inside a word is a small i without a mark", "KADİR", "Kadir"},
        {"a diaeresis stays on its letter", "ZOË", "Zoë"},
        {"a letter and its combining accent stay as given", "E\u0301LODIE", "E\u0301lodie"},
        {"Greek capitals: a sigma ending the word is final", "ΣΩΚΡΆΤΗΣ", "Σωκράτης"},
        {"a two-letter Greek word ends in a final sigma", "ΟΣ", "Ος"},
        {"a lone capital sigma is no final one", "Σ", "Σ"},
        {"Cyrillic capitals", "ИВАН", "Иван"},
        {"a two-part letter begins the word in its title case", "ǄEMAL", "ǅemal"},
        {"initials in capitals: a letter after a full stop begins a word", "J.R.", "J.R."},
        {"initials in small letters", "a.j.", "A.J."},
        {"initials without a last full stop", "T.J", "T.J"},
        {"two names joined by a full stop, in capitals", "ANN.MARIE", "Ann.Marie"},
        {"the same written in both cases", "Ann.Marie", "Ann.Marie"},
        {"nothing", "", ""},
    };
    for (const auto &c : cases) {
        const QString proper = modNameCase::ProperName(S(c.name));
        EXPECT_EQ(proper, S(c.proper)) << c.why;
        // QString compares code units without normalizing, so this check agrees with the one
        // above. What it adds is the failure text, where two spellings that look alike on screen
        // show different numbers. Both are EXPECT, so a failed row does not end the loop.
        EXPECT_EQ(codePoints(proper), codePoints(S(c.proper))) << c.why;
    }
}
