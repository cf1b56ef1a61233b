/*
 * Pins down the text helpers: cutting and counting, delimited lists and records, wrapping,
 * plurals, character checks, database Nulls and random text. Many tests walk a table of inputs and
 * expected results and print the failing input. The record tests build on each other: single
 * records with their end positions come first, then broken quoting, then the loop that reads a
 * whole text by passing the position from call to call.
 */
#include "shared/util/modExtLib_Text.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace modExtLib;

namespace {

const QChar F = RecordFieldSeparator;

// Builds an expected record by joining the parts with the separator, with none at the end. An
// empty part still counts: {"a", "", "b"} has two separators in a row, and a record of one field
// is just that field's text.
QString fields(std::initializer_list<const char *> parts)
{
    QStringList l;
    for (const char *p : parts)
        l << QString::fromUtf8(p);
    return l.join(F);
}

}

TEST(TextCutting, FirstOccurrenceIgnoresCaseLastOccurrenceIsExact)
{
    // Searching "xabcx" for "ABC" shows the difference: the first-occurrence pair matches and
    // gives "x" and "x", the last-occurrence pair finds nothing. On a miss the two pairs also
    // answer the other way round: TextBefore returns the whole text and TextAfter nothing, while
    // TextBeforeLast returns nothing and TextAfterLast the whole text.
    const struct { const char *text, *delim, *before, *after, *beforeLast, *afterLast; } cases[] = {
        {"Name <x>", "<", "Name ", "x>", "Name ", "x>"},
        {"xabcx", "ABC", "x", "x", "", "xabcx"},
        {"a/b/c", "/", "a", "b/c", "a/b", "c"},
        {"abc", "/", "abc", "", "", "abc"},
        {"abc/", "/", "abc", "", "abc", ""},
    };
    for (const auto &c : cases) {
        const QString text = c.text, delim = c.delim;
        EXPECT_EQ(TextBefore(text, delim), c.before) << c.text;
        EXPECT_EQ(TextAfter(text, delim), c.after) << c.text;
        EXPECT_EQ(TextBeforeLast(text, delim), c.beforeLast) << c.text;
        EXPECT_EQ(TextAfterLast(text, delim), c.afterLast) << c.text;
    }
}

TEST(TextCounting, NonOverlappingAndExact)
{
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
    // The search goes on behind a match, so the second "aa" that overlaps the first in "aaa" is
    // not counted.
    EXPECT_EQ(CountOccurrences("aaa", "aa"), 1);
    EXPECT_EQ(CountOccurrences("anything", ""), 0);
    EXPECT_EQ(CountOccurrences("aaa", "A"), 0);
}

TEST(TextLists, AddToListUniqueComparesWithoutCase)
{
    // A duplicate leaves the list as it is, with the spelling already there.
    EXPECT_EQ(AddToList("red,Blue", "blue", ",", true), "red,Blue");
    EXPECT_EQ(AddToList("red,Blue", "blue", ",", false), "red,Blue,blue");
    // An empty list takes the item without a delimiter in front, whether or not duplicates are
    // checked.
    EXPECT_EQ(AddToList("", "x", ",", true), "x");
    EXPECT_EQ(AddToList("", "x", ",", false), "x");
    // The delimiter itself is found without regard to case too.
    EXPECT_EQ(AddToList("aXbXc", "B", "x", true), "aXbXc");
    EXPECT_EQ(AddToList("a\r\nb", "c", "\r\n", true), "a\r\nb\r\nc");
}

TEST(TextLists, ListValuesBetweenMarkers)
{
    // The text opens with an end marker that has no start before it. It must be skipped, so an end
    // is only looked for behind a start.
    const QString text = "x -->y<!-- bvn_begin_a -->z<!-- other -->";
    EXPECT_EQ(ListValuesBetween(text, "<!-- ", " -->", "bvn_begin"), "bvn_begin_a");
    // An empty prefix accepts each value found; the results are joined by CR LF.
    EXPECT_EQ(ListValuesBetween(text, "<!-- ", " -->", ""), "bvn_begin_a\r\nother");
    EXPECT_EQ(ListValuesBetween("no markers here", "<!-- ", " -->", ""), "");
    // Line breaks vanish and runs of spaces fold, so a marker split over lines is still found;
    // the prefix is compared without regard to case; a start without an end yields nothing.
    EXPECT_EQ(ListValuesBetween("<!--\r\n  BVN_BEGIN_x\n -->[[bvn_contentarea1]<!-- open", "<!-- ", " -->", "bvn_begin"),
              "BVN_BEGIN_x");
    EXPECT_EQ(ListValuesBetween("a[bvn_contentarea1]b[]c[bvn_contentarea2]", "[", "]", "bvn_contentarea"),
              "bvn_contentarea1\r\nbvn_contentarea2");
}

TEST(TextRecords, ReadsFieldsAndMovesPosition)
{
    // Positions count from 1, and next is the first character behind the record's line end. In
    // "a,b\r\nc" the c is character 6, so reading from 6 returns "c" and leaves 7, one past the
    // end. Comma and tab both separate fields. In the quoted case the field with its quotes takes
    // characters 1 to 9, then come the comma, the 2 and CR LF at 12 and 13, which makes next 14.
    const struct {
        const char *text;
        qint32 start;
        QString record;
        qint32 next;
    } cases[] = {
        {"a,b,c", 1, fields({"a", "b", "c"}), 6},
        {"a\tb,c\r\nd", 1, fields({"a", "b", "c"}), 8},
        {"a,b\r\nc", 6, "c", 7},                                  // a last line of one character
        {"a,,b\r\n", 1, fields({"a", "", "b"}), 7},
        {"a,b,\r\nx", 1, fields({"a", "b", ""}), 7},              // a comma before the line end
        {"\"x,\"\"y\"\"\",2\r\nnext", 1, fields({"x,\"y\"", "2"}), 14},
        {"\"a\tb\"\t\"c\r\nd\"\r\n", 1, fields({"a\tb", "c\r\nd"}), 15}, // separators inside quotes
        {"\"\",x\r\n", 1, fields({"", "x"}), 7},                  // an empty quoted field
        {"a b,c\"\"d\r\n", 1, fields({"a b", "c\"d"}), 11},       // doubled quotes in an unquoted field
        {"a\rb,c\r\n", 1, fields({"a\rb", "c"}), 8},              // a lone CR is text
        {"a,b\nc,d\n", 1, fields({"a", "b"}), 5},                 // LF line ends
        {"a,b\nc,d\n", 5, fields({"c", "d"}), 9},
        {"\"q\"\nz", 1, "q", 5},
        {"\r\nz", 1, "", 3},                                       // an empty line is an empty record
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // The position goes in and comes out through the same variable, so the record has to be
        // read before pos is compared with next.
        qint32 pos = c.start;
        EXPECT_EQ(ReadDelimitedRecord(pos, qint32(text.size()), text), c.record) << c.text;
        EXPECT_EQ(pos, c.next) << c.text;
    }
}

TEST(TextRecords, UnterminatedQuotedFieldsStillEndTheText)
{
    const struct { const char *text; QString record; } cases[] = {
        {"a,\"b\"", fields({"a", "b"})},          // quoted last field without a line break
        {"a,\"b,c", fields({"a", "b,c"})},         // no closing quote at all
        {"\"x\"y\",z", "x\"y\",z"},                // unbalanced quote: the rest of the text
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        qint32 pos = 1;
        EXPECT_EQ(ReadDelimitedRecord(pos, qint32(text.size()), text), c.record) << c.text;
        // Broken quoting must still move the position past the end. A caller looping while pos <=
        // size would otherwise never stop.
        EXPECT_EQ(pos, text.size() + 1) << c.text;
    }
}

TEST(TextRecords, WholeFileLoopReadsEveryRecord)
{
    // The NUL in front of the last line end must not show up in the record: the last field is
    // expected as plain "Bob".
    const QString text = QString("email,name\r\n\"a@x.com\",\"Smith, Ann\"\r\nb@x.com,Bob") + QChar(0) + "\r\n";
    qint32 pos = 1;
    QStringList records;
    // The condition includes the size itself because positions start at 1: a last record of one
    // character begins exactly there.
    while (pos <= text.size())
        records << ReadDelimitedRecord(pos, qint32(text.size()), text);
    EXPECT_EQ(records, QStringList({fields({"email", "name"}), fields({"a@x.com", "Smith, Ann"}),
                                    fields({"b@x.com", "Bob"})}));
}

TEST(TextNearest, SmallestNonZeroFirstOfEquals)
{
    // Zero entries are left out, so {0, 7, 3} is decided between 7 and 3 and gives index 2. Among
    // equals the first index wins, and with nothing but zeros, or no entries, the answer is -1.
    EXPECT_EQ(IndexOfNearest({0, 7, 3}), 2);
    EXPECT_EQ(IndexOfNearest({5, 0, 5}), 0);
    EXPECT_EQ(IndexOfNearest({0, 0, 0}), -1);
    EXPECT_EQ(IndexOfNearest({}), -1);
}

TEST(TextWrap, LinesStayBelowTheWidth)
{
    // A line has to be shorter than the width, not equal to it: "aa bb" has 5 characters, so it
    // stays together at width 6 and is broken at width 5.
    EXPECT_EQ(WrapText("aa bb cc", 6), "aa bb\r\ncc");
    EXPECT_EQ(WrapText("aa bb cc", 5), "aa\r\nbb\r\ncc");
    // A word longer than the width is never split; it gets a line of its own. A width of 0 turns
    // wrapping off.
    EXPECT_EQ(WrapText("abcdefgh", 3), "abcdefgh");
    EXPECT_EQ(WrapText("aa bb cc", 0), "aa bb cc");
    // Each CR LF line is wrapped by itself; empty lines stay.
    EXPECT_EQ(WrapText("aa bb cc\r\n\r\ndd ee", 6), "aa bb\r\ncc\r\n\r\ndd ee");
    EXPECT_EQ(WrapText("x verylongword y", 5), "x\r\nverylongword\r\ny");
}

TEST(TextPlural, EnglishRules)
{
    // Only a count of 1 keeps the word as it is, so 0 takes the plural. A final y becomes "ies"
    // unless a vowel stands before it: city gives cities, key gives keys. A word already ending in
    // s stays unchanged. The ending is added in small letters whatever the word's capitals, hence
    // "CITies" and "DAYs".
    const struct { int count; const char *word, *plural; } cases[] = {
        {2, "day", "days"}, {2, "city", "cities"}, {1, "city", "city"}, {5, "address", "address"},
        {3, "Member", "Members"}, {1, "Member", "Member"}, {0, "key", "keys"}, {2, "guy", "guys"},
        {2, "CITY", "CITies"}, {2, "y", "ies"}, {2, "DAY", "DAYs"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Pluralize(c.count, c.word), c.plural) << c.count << " " << c.word;
}

TEST(TextChecks, CharacterClasses)
{
    EXPECT_TRUE(IsAlphanumeric("abcXYZ019"));
    // Empty text passes here because it holds no wrong character, whereas IsDigits below refuses
    // it.
    EXPECT_TRUE(IsAlphanumeric(""));
    EXPECT_FALSE(IsAlphanumeric("ab_c"));
    EXPECT_FALSE(IsAlphanumeric(QString::fromUtf8("caf\u00e9")));
    EXPECT_TRUE(IsPlainName("new_folder-2"));
    EXPECT_FALSE(IsPlainName("new folder"));
    EXPECT_TRUE(IsDigits("0123"));
    EXPECT_TRUE(IsDigits(42));
    for (const QVariant &v : {QVariant("12.5"), QVariant("-1"), QVariant(""), QVariant(" 1"), QVariant(),
                              QVariant(QMetaType::fromType<QString>())})
        EXPECT_FALSE(IsDigits(v)) << v.toString().toStdString();
}

TEST(TextChecks, TrimNullAndEmptyArrays)
{
    // The text is cut at the first NUL and then trimmed. Only spaces are trimmed; the tabs two
    // lines down stay.
    EXPECT_EQ(TrimNull(QString("  name ") + QChar(0) + "junk"), "name");
    EXPECT_EQ(TrimNull(" plain "), "plain");
    EXPECT_EQ(TrimNull("\tkeeps tabs\t"), "\tkeeps tabs\t");
    EXPECT_TRUE(IsArrayEmpty({}));
    // What counts is the number of elements, not their content: one empty text or one zero already
    // makes the array non-empty.
    EXPECT_FALSE(IsArrayEmpty({""}));
    EXPECT_TRUE(IsNumberArrayEmpty({}));
    EXPECT_FALSE(IsNumberArrayEmpty({0}));
}

TEST(TextNullSafe, DatabaseNullsGiveTheDefault)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "nullsafe");
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE t (a TEXT, b INTEGER)"));
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES (NULL, NULL), ('x', 7), ('', 0)"));
        ASSERT_TRUE(q.exec("SELECT a, b FROM t ORDER BY rowid"));

        ASSERT_TRUE(q.next()); // the Null row
        EXPECT_EQ(ValueOrDefault(q.value("b"), 0), QVariant(0));
        EXPECT_EQ(ValueOrDefault(q.value("a"), ""), QVariant(""));
        // The helper takes a whole field as well as a value, and a Null field gives the default in
        // the same way.
        EXPECT_EQ(ValueOrDefault(q.record().field("a"), "none"), QVariant("none"));

        ASSERT_TRUE(q.next());
        EXPECT_EQ(ValueOrDefault(q.value("a"), "").toString(), "x");
        EXPECT_EQ(ValueOrDefault(q.record().field("b"), 0).toInt(), 7);

        ASSERT_TRUE(q.next()); // an empty text is a value, not Null
        EXPECT_EQ(ValueOrDefault(q.value("a"), "default").toString(), "");
    }
    // The inner block has ended the life of the query and the database handle. Qt warns about a
    // connection that is removed while still in use.
    QSqlDatabase::removeDatabase("nullsafe");
}

TEST(TextNullSafe, UnreadableValueGivesUsableDefaultOrEmptyText)
{
    EXPECT_EQ(ValueOrDefault(QVariant(), 5), QVariant(5));
    EXPECT_EQ(ValueOrDefault(QVariant(), "abc"), QVariant("abc"));
    EXPECT_EQ(ValueOrDefault(QVariant(), ""), QVariant(""));
    // When the default is unusable too, the caller gets empty text, not an invalid variant.
    EXPECT_EQ(ValueOrDefault(QVariant(), QVariant()), QVariant(QString()));
    EXPECT_EQ(ValueOrDefault(QSqlField(), 3), QVariant(3));
}

TEST(TextRandom, WordLengthsAndAlphabet)
{
    for (int i = 0; i < 200; ++i) {
        // Equal limits give one letter more than the limit: 4 and 4 make 5 letters, 5 and 5 make
        // 6. With 1 and 8 the length runs from 2 to 8.
        const QString w = MakeRandomWord(false, 4, 4);
        ASSERT_EQ(w.size(), 5) << w.toStdString();
        for (QChar c : w)
            ASSERT_TRUE(c >= 'a' && c <= 'z') << w.toStdString();
        const QString v = MakeRandomWord(true, 1, 8);
        ASSERT_GE(v.size(), 2);
        ASSERT_LE(v.size(), 8);
        ASSERT_TRUE(v[0] >= 'A' && v[0] <= 'Z') << v.toStdString();
        EXPECT_EQ(MakeRandomWord(false, 5, 5).size(), 6);
    }
}

TEST(TextRandom, SentenceShape)
{
    for (int i = 0; i < 100; ++i) {
        const QString s = MakeRandomSentence();
        ASSERT_TRUE(s.endsWith('.'));
        // The full stop is taken off first, or it would count as part of the last word.
        const QStringList words = s.chopped(1).split(' ');
        ASSERT_GE(words.size(), 4);
        ASSERT_LE(words.size(), 11);
        ASSERT_TRUE(words[0][0].isUpper());
        for (int k = 1; k < words.size(); ++k)
            ASSERT_EQ(words[k], words[k].toLower());
    }
}
