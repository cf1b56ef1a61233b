/*
 * Checks the date arithmetic, the date, week and time texts, and the reading, writing and counting
 * up of Roman and ordinary numbers in issue names. Tests whose result may depend on the user's
 * locale set one through ScopedLocale, which changes the process-wide default and restores it at
 * the end of its scope. The Roman tests build on each other: digit values, then pairs, then whole
 * numerals, then numbers picked out of a title.
 */
#include "shared/util/modExtLib_Dates.h"

#include "platform/BvnError.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace modExtLib;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// Sets the user's locale for one test and puts the old one back.
struct ScopedLocale {
    // A default-constructed QLocale is a copy of the current default, taken here before the
    // constructor body replaces it.
    QLocale old;
    explicit ScopedLocale(const QLocale &l) { QLocale::setDefault(l); }
    ~ScopedLocale() { QLocale::setDefault(old); }
};

}

TEST(modExtLib_Dates, AddMonthKeepsTheDayOrTakesTheLastDay)
{
    // The day is kept where the next month has it and otherwise cut to that month's last day: 31
    // January gives 28 February in 2005 and 29 February in 2004. December rolls over into the next
    // year.
    const struct { QDate in, out; } cases[] = {
        // 28 and 29 February step to the same day of March, not to 30 March.
        {d(2005, 2, 28), d(2005, 3, 28)},
        {d(2004, 2, 29), d(2004, 3, 29)},
        {d(2004, 2, 28), d(2004, 3, 28)},
        {d(2005, 2, 27), d(2005, 3, 27)},
        {d(2005, 1, 31), d(2005, 2, 28)},
        {d(2004, 1, 31), d(2004, 2, 29)},
        {d(2004, 3, 31), d(2004, 4, 30)},
        {d(2004, 12, 15), d(2005, 1, 15)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddMonth(c.in), c.out) << c.in.toString(Qt::ISODate).toStdString();

    // The overload with a time moves the date alone; 13:45:10 must come through unchanged.
    const QDateTime withTime(d(2005, 2, 28), QTime(13, 45, 10));
    EXPECT_EQ(AddMonth(withTime), QDateTime(d(2005, 3, 28), QTime(13, 45, 10)));
}

TEST(modExtLib_Dates, SubtractMonthKeepsTheDayOrTakesTheLastDay)
{
    // Going back follows the same rule: 31 March has no match in February, so the result is the
    // 29th in 2004 and the 28th in 2005.
    EXPECT_EQ(SubtractMonth(d(2004, 3, 31)), d(2004, 2, 29));
    EXPECT_EQ(SubtractMonth(d(2005, 3, 31)), d(2005, 2, 28));
    EXPECT_EQ(SubtractMonth(d(2005, 1, 15)), d(2004, 12, 15));
    EXPECT_EQ(SubtractMonth(QDateTime(d(2004, 5, 31), QTime(8, 0))), QDateTime(d(2004, 4, 30), QTime(8, 0)));
}

TEST(modExtLib_Dates, MonthLengthsAndLeapYears)
{
    // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
    EXPECT_FALSE(IsLeapYear(d(1900, 6, 1)));
    EXPECT_TRUE(IsLeapYear(d(2000, 6, 1)));
    EXPECT_TRUE(IsLeapYear(d(2004, 6, 1)));
    EXPECT_FALSE(IsLeapYear(d(2005, 6, 1)));
    const int lengths2005[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(DaysInMonth(d(2005, m, 1)), lengths2005[m - 1]) << m;
    EXPECT_EQ(DaysInMonth(d(2004, 2, 10)), 29);
    EXPECT_EQ(DaysInMonth(d(1900, 2, 10)), 28);
}

TEST(modExtLib_Dates, SortDateIgnoresTheLocale)
{
    // German dates are written with dots, so a format that followed the locale would fail here.
    // The second date shows that the year is padded to four digits.
    ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatSortDate(d(2004, 3, 5)), "2004/03/05");
    EXPECT_EQ(FormatSortDate(d(987, 12, 31)), "0987/12/31");
}

TEST(modExtLib_Dates, WeekRangeRunsSundayToSaturdayWithTheLocaleSeparator)
{
    {
        // The inner scope puts the first locale back before the German one is set.
        ScopedLocale us(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(FormatWeekRange(d(2004, 3, 10)), "2004/03/07 - 2004/03/13"); // a Wednesday
        EXPECT_EQ(FormatWeekRange(d(2004, 3, 7)), "2004/03/07 - 2004/03/13");  // a Sunday starts its week
        EXPECT_EQ(FormatWeekRange(d(2004, 3, 13)), "2004/03/07 - 2004/03/13"); // a Saturday ends it
        // A week may cross a year end: 31 December 2004 is a Friday, so its week closes on 1
        // January 2005.
        EXPECT_EQ(FormatWeekRange(d(2004, 12, 31)), "2004/12/26 - 2005/01/01");
    }
    // The order stays year, month, day; the locale changes the separator alone.
    ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatWeekRange(d(2004, 3, 10)), "2004.03.07 - 2004.03.13");
}

// Stored times carry no zone: the long time shows none, whichever the locale and wherever its
// format puts the zone, and quoted words of the format stay.
TEST(modExtLib_Dates, DateAndTimeNamesNoZone)
{
    const QDateTime when(QDate(2024, 3, 1), QTime(10, 0, 5));
    const struct {
        QLocale locale;
        const char *shown;
    } cases[] = {
        {QLocale::c(), "1 Mar 2024 10:00:05"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/1/24 10:00:05 AM"},
        {QLocale(QLocale::German, QLocale::Germany), "01.03.24 10:00:05"},
        {QLocale(QLocale::French, QLocale::Canada), "2024-03-01 10 h 00 min 05 s"},
        {QLocale(QLocale::Chinese, QLocale::China), "2024/3/1 10:00:05"}, // the zone comes first
    };
    for (const auto &c : cases) {
        // Lives for one pass of the loop, so each case starts from the same default locale.
        ScopedLocale l(c.locale);
        EXPECT_EQ(DateAndTimeText(when), QString::fromUtf8(c.shown)) << c.locale.name().toStdString();
    }
}

TEST(modExtLib_Dates, TimeTexts)
{
    for (const char *good : {"10:30", "10:30 PM", "23:59:59", "3/5/2004 10:30"})
        EXPECT_TRUE(IsTimeText(QString::fromLatin1(good))) << good;
    // Text that merely starts like a time, such as "10:3x", must fail, as must hours and minutes
    // out of range.
    for (const char *bad : {"", "later", "25:99", "10:3x"})
        EXPECT_FALSE(IsTimeText(QString::fromLatin1(bad))) << bad;
}

TEST(modExtLib_Dates, RomanNumeralsReadAsTheyAreWritten)
{
    const struct { const char *text; qint32 value; } cases[] = {
        {"", 0},        {"i", 1},       {"IV", 4},      {"ix", 9},        {"XIX", 19},     {"xlii", 42},
        {"MCMXCIV", 1994}, {"mmmm", 4000}, {"MMMCMXCIX", 3999}, {"Mix", 1009}, {"IIX", 10}, {"CMXC", 990},
        {"IIII", -1},   {"VV", -1},     {"dd", -1},     {"LL", -1},       {"XXXX", -1},    {"CCCC", -1},
        {"IXI", -1},    {"XCX", -1},    {"VX", -1},     {"IC", -1},       {"XM", -1},      {"LC", -1},
        {"DM", -1},     {"IL", -1},     {"IXX", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RomanToNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    // A character that is no Roman digit raises an error, unlike a badly ordered numeral, which
    // returns -1.
    EXPECT_THROW(RomanToNumber(QStringLiteral("X2")), BvnError);
}

TEST(modExtLib_Dates, RomanDigitsAndPairs)
{
    // Codes 1 to 7 stand for I, V, X, L, C, D and M. The codes on either side, 0 and 8, must give
    // 0 instead of failing.
    const qint32 values[] = {0, 1, 5, 10, 50, 100, 500, 1000, 0};
    for (qint16 code = 0; code <= 8; ++code)
        EXPECT_EQ(RomanDigitValue(code), values[code]) << code;

    // The three calls share total and position, so their order matters. The first adds 9 for IX
    // and moves the position on by one, since the pair uses up two digits: 10 + 9 = 19.
    qint32 total = 10;
    qint32 position = 2;
    AddRomanPair(1, 3, 0, total, position, 1); // IX at the end
    EXPECT_EQ(total, 19);
    EXPECT_EQ(position, 3);
    // Without a pair the last argument, the digit's own value, is added and the position stays: 19
    // + 10 = 29.
    AddRomanPair(3, 1, 0, total, position, 10); // X before I: no pair
    EXPECT_EQ(total, 29);
    EXPECT_EQ(position, 3);
    // A smaller digit before a larger one that it may not precede sets the total to -1, whatever
    // was summed before.
    AddRomanPair(1, 5, 0, total, position, 1); // IC is no pair
    EXPECT_EQ(total, -1);
}

TEST(modExtLib_Dates, RomanNumeralTest)
{
    for (const char *yes : {"XIV", "xiv", "Mix", "mmmm", "I"})
        EXPECT_TRUE(IsRomanNumeral(QString::fromLatin1(yes))) << yes;
    // Empty text converts to 0 without an error and still is no numeral. Characters outside the
    // Roman digits, even a leading blank, must give false and not throw.
    for (const char *no : {"", "IIII", "IL", "X1", "Issue", " X"})
        EXPECT_FALSE(IsRomanNumeral(QString::fromLatin1(no))) << no;
}

TEST(modExtLib_Dates, NumbersWrittenAsRomanNumerals)
{
    // Roman numerals have no zero or negative numbers, so these give empty text. 4000 is written
    // with four M, which RomanToNumber reads as well.
    const struct { qint32 n; const char *text; } cases[] = {
        {0, ""},  {-3, ""},    {1, "I"},       {4, "IV"},        {9, "IX"},   {14, "XIV"},       {40, "XL"},
        {90, "XC"}, {400, "CD"}, {900, "CM"}, {901, "CMI"}, {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {4000, "MMMM"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberToRoman(c.n), QString::fromLatin1(c.text)) << c.n;
    // Round trip over 1 to 3999. ASSERT_EQ ends the test at the first mismatch, so one fault
    // doesn't print thousands of lines.
    for (qint32 n = 1; n < 4000; ++n)
        ASSERT_EQ(RomanToNumber(NumberToRoman(n)), n) << n;
}

TEST(modExtLib_Dates, IncrementNumberInIssueNames)
{
    // The limit of 900 applies to the number found, not to the result: CM is 900 and becomes CMI,
    // but CMI is 901 and stays. It also keeps a year such as 2004 from being counted up. Roman
    // results come out in capitals, so "ix" turns into "X".
    const struct { const char *in; const char *out; } cases[] = {
        {"", ""},
        {"Issue 3", "Issue 4"},
        {"Volume ix", "Volume X"},
        {"Chapter IX", "Chapter X"},
        {"Chapter CM", "Chapter CMI"},
        {"Chapter CMI", "Chapter CMI"},          // 901 is above the maximum
        {"Spring 2004 Issue 7", "Spring 2004 Issue 8"},
        {"Spring 2004", "Spring 2004"},
        {"Newsletter", "Newsletter"},
        {"Issue  9", "Issue  10"},         // two spaces stay two spaces
        {"Issue 2.5", "Issue 3"},          // rounded half to even, then one more
        {"Issue 99999999999", "Issue 99999999999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IncrementNumberInText(QString::fromLatin1(c.in), 900), QString::fromLatin1(c.out)) << c.in;
}

TEST(modExtLib_Dates, SplitOffNumberTakesTheLastQualifyingPart)
{
    // A start value that no case yields, so a call that fails to write it shows up.
    qint32 value = -5;
    EXPECT_EQ(SplitOffNumber(QStringLiteral("Issue 12"), value, 900), "Issue");
    EXPECT_EQ(value, 12);
    // 2004 exceeds 900, so the search goes on back to IX. Taking a part out leaves one blank
    // between its neighbours, not two.
    EXPECT_EQ(SplitOffNumber(QStringLiteral("Volume IX of 2004"), value, 900), "Volume of 2004");
    EXPECT_EQ(value, 9);
    EXPECT_EQ(SplitOffNumber(QStringLiteral(" 7 Days"), value, 900), "Days"); // the leading empty part falls away
    EXPECT_EQ(value, 7);

    // Set to a known number, because the next two calls must leave it alone.
    value = 42;
    EXPECT_EQ(SplitOffNumber(QStringLiteral("Spring 2004"), value, 900), "Spring 2004");
    EXPECT_EQ(SplitOffNumber(QString(), value, 900), "");
    EXPECT_EQ(value, 42); // untouched when nothing qualifies
}
