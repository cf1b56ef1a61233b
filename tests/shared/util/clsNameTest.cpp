#include "shared/util/clsName.h"

#include "support/NameCases.h"

#include <gtest/gtest.h>

namespace {

struct Parsed {
    const char *full;
    const char *prefix;
    const char *first;
    const char *mi;
    const char *nick; // as read
    const char *last;
    const char *suffix;
};

template <std::size_t N>
void expectSplits(const Parsed (&cases)[N])
{
    clsName name; // one instance for all: each name starts afresh
    for (const Parsed &c : cases) {
        name.setMyName(QString::fromUtf8(c.full));
        const std::string what = c.full;
        EXPECT_EQ(name.Prefix(), QString::fromUtf8(c.prefix)) << what;
        EXPECT_EQ(name.First(), QString::fromUtf8(c.first)) << what;
        EXPECT_EQ(name.MI(), QString::fromUtf8(c.mi)) << what;
        EXPECT_EQ(name.NickName(), QString::fromUtf8(c.nick)) << what;
        EXPECT_EQ(name.Last(), QString::fromUtf8(c.last)) << what;
        EXPECT_EQ(name.Suffix(), QString::fromUtf8(c.suffix)) << what;
    }
}

}

TEST(clsName, SplitsFullNames)
{
    const Parsed cases[] = {
        // full name                         prefix  first            mi            nick    last      suffix
        {"Dr. John A. Smith, Jr.",           "Dr.",  "John",          "A.",         "",     "Smith",  "Jr."},
        {"Smith, John",                      "",     "John",          "",           "",     "Smith",  ""},
        {"Smith, Jr., John",                 "",     "John",          "",           "",     "Smith",  "Jr."},
        {"Smith,",                           "",     "",              "",           "",     "Smith",  ""},
        {"John and Mary Smith",              "",     "John and Mary", "",           "",     "Smith",  ""},
        {"Bob & Carol Jones",                "",     "Bob & Carol",   "",           "",     "Jones",  ""},
        {"John Q and Mary Smith",            "",     "John",          "QandMary",   "",     "Smith",  ""},
        {"John Paul George Smith",           "",     "John",          "PaulGeorge", "",     "Smith",  ""},
        {"John A B Smith",                   "",     "John",          "AB",         "",     "Smith",  ""},
        {"John (Jack) Smith",                "",     "John",          "",           "Jack", "Smith",  ""},
        {"Robert (Rob) Robertson",           "",     "Robert",        "",           "Rob",  "Robertson", ""},
        {"Smith",                            "",     "Smith",         "",           "",     "",       ""},
        {"Mr Smith",                         "Mr",   "Smith",         "",           "",     "",       ""},
        {"J. Smith",                         "",     "J.",            "",           "",     "Smith",  ""},
        {"John Smith III",                   "",     "John",          "",           "",     "Smith",  "III"},
        {"John Smith 2",                     "",     "John",          "",           "",     "Smith",  "2"},
        {"John Smith, PhD",                  "",     "John",          "",           "",     "Smith",  "PhD"},
        {"John Smith.",                      "",     "John",          "",           "",     "",       "Smith."},
        {"Tom Mix",                          "",     "Tom",           "",           "",     "Mix",    ""},  // a Roman numeral, yet a name
        // A letter of any alphabet begins a name; only a quote, a bracket or a digit begins a
        // nickname, also in the quotes of other languages.
        {"Émile Martin",                     "",     "Émile",         "",           "",     "Martin", ""},
        {"élodie martin",                    "",     "Élodie",        "",           "",     "Martin", ""},
        {"Ørjan Berg",                       "",     "Ørjan",         "",           "",     "Berg",   ""},
        {"Иван Петров",                      "",     "Иван",          "",           "",     "Петров", ""},
        {"王 小明",                           "",     "王",            "",           "",     "小明",   ""},
        {"𠀋 Lee",                           "",     "𠀋",            "",           "",     "Lee",    ""},  // two UTF-16 units
        {"John «Jack» Smith",                "",     "John",          "",           "Jack", "Smith",  ""},
        {"John „Jack“ Smith",                "",     "John",          "",           "Jack", "Smith",  ""},
        {"John [Jack] Smith",                "",     "John",          "",           "Jack", "Smith",  ""},
        {"John 2Pac Smith",                  "",     "John",          "",           "2Pac", "Smith",  ""},
        {"John 'Big Jim' Smith",             "",     "John",          "Jim'",       "Bi",   "Smith",  ""},
        {"mcDonald",                         "",     "McDonald",      "",           "",     "",       ""},
        {"SMITH",                            "",     "SMITH",         "",           "",     "",       ""},
        {"j",                                "",     "J",             "",           "",     "",       ""},
        {"  Prof. Ada   Lovelace  ",         "Prof.","Ada",           "",           "",     "Lovelace", ""},
        {"Mrs. Jane Doe Esq",                "Mrs.", "Jane",          "",           "",     "Doe",    "Esq"},
        {"",                                 "",     "",              "",           "",     "",       ""},
        {"    ",                             "",     "",              "",           "",     "",       ""},
        // The suffix is cut where it stands at the end, not where its letters first appear.
        {"Edmund Smith MD",                  "",     "Edmund",        "",           "",     "Smith",  "MD"},
        {"Ivan Petrov IV",                   "",     "Ivan",          "",           "",     "Petrov", "IV"},
        {"Lidia Smith I",                    "",     "Lidia",         "",           "",     "Smith",  "I"},
        // The nickname word is taken out where it stands.
        {"Jo(e) (e) Smith",                  "",     "Jo(e)",         "",           "e",    "Smith",  ""},
        // A word that is the whole name is the first name, also when it would be a title before
        // another word: initials, names joined by a full stop, a title alone.
        {"J.R.",                             "",     "J.R.",          "",           "",     "",       ""},
        {"A.J.",                             "",     "A.J.",          "",           "",     "",       ""},
        {"T.J",                              "",     "T.J",           "",           "",     "",       ""},
        {"Ann.Marie",                        "",     "Ann.Marie",     "",           "",     "",       ""},
        {"  J.R.  ",                         "",     "J.R.",          "",           "",     "",       ""},
        {"Dr.",                              "",     "Dr.",           "",           "",     "",       ""},
        {"Mrs",                              "",     "Mrs",           "",           "",     "",       ""},
        {"Dr. J.R.",                         "Dr.",  "J.R.",          "",           "",     "",       ""},  // one word after a title
        {"J.R. Smith",                       "",     "J.R.",          "",           "",     "Smith",  ""},  // initials are no title
        {"A.J. Lee",                         "",     "A.J.",          "",           "",     "Lee",    ""},
        {"St. John Smith",                   "St.",  "John",          "",           "",     "Smith",  ""},  // a short word with a full stop still is
        {"Prof. Li",                         "Prof.","Li",            "",           "",     "",       ""},  // a title among others
        // Only a title is a title: a word with a full stop in it is as often a name.
        {"Ann.Marie Lee",                    "",     "Ann.Marie",     "",           "",     "Lee",    ""},
        {"Ann.Marie Jo Lee",                 "",     "Ann.Marie",     "Jo",         "",     "Lee",    ""},
        {"Mr. Ann.Marie Lee",                "Mr.",  "Ann.Marie",     "",           "",     "Lee",    ""},
        {"Jo.Ann. Lee",                      "",     "Jo.Ann.",       "",           "",     "Lee",    ""},
        {"Hon. Ann Lee",                     "Hon.", "Ann",           "",           "",     "Lee",    ""},  // a title written short
        {"Gen Lee",                          "",     "Gen",           "",           "",     "Lee",    ""},  // without its full stop a name
    };
    expectSplits(cases);
}

// A suffix follows a name. A word that reads as a Roman numeral is a name as often as not, so
// it is a suffix only after a first and a last name, and only as the numeral a name carries,
// I to X; a single word is always the name itself.
TEST(clsName, ASuffixOnlyFollowsAName)
{
    const Parsed cases[] = {
        // full name                         prefix  first            mi            nick    last      suffix
        // One word, whatever it reads as, is the first name.
        {"Li",                               "",     "Li",            "",           "",     "",       ""},
        {"Xi",                               "",     "Xi",            "",           "",     "",       ""},
        {"Di",                               "",     "Di",            "",           "",     "",       ""},
        {"Liv",                              "",     "Liv",           "",           "",     "",       ""},
        {"Mi",                               "",     "Mi",            "",           "",     "",       ""},
        {"vi",                               "",     "Vi",            "",           "",     "",       ""},
        {"III",                              "",     "III",           "",           "",     "",       ""},
        {"  Liv  ",                          "",     "Liv",           "",           "",     "",       ""},
        // One word after a title, or after a last name moved back, is still the name.
        {"Ms Li",                            "Ms",   "Li",            "",           "",     "",       ""},
        {"Dr. Mi",                           "Dr.",  "Mi",            "",           "",     "",       ""},
        // After a first name alone a Roman numeral is the last name.
        {"Wang Li",                          "",     "Wang",          "",           "",     "Li",     ""},
        {"Li, Wang",                         "",     "Wang",          "",           "",     "Li",     ""},
        {"Anna Di",                          "",     "Anna",          "",           "",     "Di",     ""},
        {"Dr. Xi Li",                        "Dr.",  "Xi",            "",           "",     "Li",     ""},
        {"Zhang Xi, Jr.",                    "",     "Zhang",         "",           "",     "Xi",     "Jr."},
        // After a first and a middle name a numeral above X is the last name.
        {"Wang Xiao Li",                     "",     "Wang",          "Xiao",       "",     "Li",     ""},
        {"Mary Ann Li",                      "",     "Mary",          "Ann",        "",     "Li",     ""},
        {"Chen Mei Li",                      "",     "Chen",          "Mei",        "",     "Li",     ""},
        {"Di Mi Li",                         "",     "Di",            "Mi",         "",     "Li",     ""},
        {"Mary Ann Xi",                      "",     "Mary",          "Ann",        "",     "Xi",     ""},
        {"Anna Maria Di",                    "",     "Anna",          "Maria",      "",     "Di",     ""},
        {"Louis Charles XIV",                "",     "Louis",         "Charles",    "",     "XIV",    ""},
        // After a first and a last name I to X is the suffix, as a suffix word is after one name.
        {"John Smith III",                   "",     "John",          "",           "",     "Smith",  "III"},
        {"John Smith X",                     "",     "John",          "",           "",     "Smith",  "X"},
        {"John Smith viii",                  "",     "John",          "",           "",     "Smith",  "viii"},
        {"John Smith Sr.",                   "",     "John",          "",           "",     "Smith",  "Sr."},
        {"John Smith, III",                  "",     "John",          "",           "",     "Smith",  "III"},
        {"Smith, John III",                  "",     "John",          "III",        "",     "Smith",  ""},
        {"John Jr",                          "",     "John",          "",           "",     "",       "Jr"},
        {"John 2",                           "",     "John",          "",           "",     "",       "2"},
    };
    expectSplits(cases);
}

// A last name of several words written first, with a comma after it: the first name is what
// follows the comma, and the name reads as it does in its usual order. What follows the comma
// as a suffix stays the suffix.
TEST(clsName, TheFirstNameFollowsTheCommaAfterALastNameOfSeveralWords)
{
    const Parsed cases[] = {
        // full name                         prefix  first            mi            nick    last      suffix
        {"de la Cruz, Juan",                 "",     "Juan",          "dela",       "",     "Cruz",   ""},
        {"Juan de la Cruz",                  "",     "Juan",          "dela",       "",     "Cruz",   ""},  // its usual order
        {"de la Cruz, Juan Carlos",          "",     "Juan",          "Carlosdela", "",     "Cruz",   ""},
        {"Van Dyke, Dick",                   "",     "Dick",          "Van",        "",     "Dyke",   ""},
        {"de la Cruz, J.",                   "",     "J.",            "dela",       "",     "Cruz",   ""},  // an initial is no suffix
        {"de la Cruz, Li",                   "",     "Li",            "dela",       "",     "Cruz",   ""},  // nor a numeral above X
        // A suffix after the comma.
        {"Mary Ann Smith, Esq.",             "",     "Mary",          "Ann",        "",     "Smith",  "Esq."},
        {"John Smith, Jr.",                  "",     "John",          "",           "",     "Smith",  "Jr."},
        {"John Smith, Sr",                   "",     "John",          "",           "",     "Smith",  "Sr"},
        {"John Smith, IV",                   "",     "John",          "",           "",     "Smith",  "IV"},
        {"John Smith, 2",                    "",     "John",          "",           "",     "Smith",  "2"},
        {"John Smith,",                      "",     "John",          "",           "",     "Smith",  ""},
    };
    expectSplits(cases);
}

TEST(clsName, ReadsPartsBackAsWritten)
{
    clsName name;
    name.setMyName("Dr. John A. Smith, Jr.");
    name.setSuffix(", Jr. ");
    EXPECT_EQ(name.Suffix(), "Jr.");
    name.setNickName("Jack");
    EXPECT_EQ(name.NickName(), "Jack");
    name.setNickName("'Jack'");
    EXPECT_EQ(name.NickName(), "Jack");
    name.setNickName("(");
    EXPECT_EQ(name.NickName(), "(");
    // A letter of any alphabet is no enclosing character.
    name.setNickName(QString::fromUtf8("Élodie"));
    EXPECT_EQ(name.NickName(), QString::fromUtf8("Élodie"));
    name.setNickName(QString::fromUtf8("«Jack»"));
    EXPECT_EQ(name.NickName(), "Jack");
    name.setLast("mcDonald");
    EXPECT_EQ(name.Last(), "McDonald");
    name.setFirst("");
    EXPECT_EQ(name.First(), "");
    name.setMI("q r");
    EXPECT_EQ(name.MI(), "q r");
    // Writing one part leaves the others.
    EXPECT_EQ(name.Prefix(), "Dr.");
    name.setPrefix("Rev");
    EXPECT_EQ(name.Prefix(), "Rev");
    EXPECT_EQ(name.Last(), "McDonald");
}

TEST(clsName, GivenNameIsTheMiddleNameOnlyAfterAnInitial)
{
    const struct {
        const char *full;
        const char *given;
        const char *why;
    } cases[] = {
        {"J. Robert Smith", "Robert", "an initial gives way to the middle name after it"},
        {"John A. Smith", "John", "a first name that is no initial is the one used"},
        {"J. Smith", "J.", "an initial with no middle name is the name as it stands"},
        {"J.R.", "J.R.", "a name of initials alone is never dropped"},
        {"Ann.Marie", "Ann.Marie", "a full stop inside a first name keeps it"},
        {"", "", "no name gives none"},
    };
    clsName name;
    for (const auto &c : cases) {
        name.setMyName(QString::fromUtf8(c.full));
        EXPECT_EQ(name.GivenName(), QString::fromUtf8(c.given)) << c.why;
    }
}

// Every road names a member from a full name by this one rule: what each name of the shared
// table gives as first name, last name and greeting.
TEST(clsName, EveryFullNameGivesTheNamesTheRoadsStore)
{
    clsName name;
    for (const NameCases::FullName &c : NameCases::kFullNames) {
        SCOPED_TRACE(c.full);
        name.setMyName(QString::fromUtf8(c.full));
        EXPECT_EQ(name.GivenName(), QString::fromUtf8(c.first)) << c.why;
        EXPECT_EQ(name.Last(), QString::fromUtf8(c.last)) << c.why;
        EXPECT_EQ(name.Greeting(), QString::fromUtf8(c.greeting)) << c.why;
        // The greeting of the first name it gives is the same greeting.
        EXPECT_EQ(clsName::GreetingFor(name.GivenName()), QString::fromUtf8(c.greeting)) << c.why;
    }
    for (const NameCases::FirstName &c : NameCases::kFirstNames)
        EXPECT_EQ(clsName::GreetingFor(QString::fromUtf8(c.first)), QString::fromUtf8(c.greeting)) << c.first << ": " << c.why;
}
