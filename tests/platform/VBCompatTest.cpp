/*
 * Feeds the VB helpers fixed inputs and compares what they return: numbers read from variants and
 * text, dates written by pattern, and dates read from text. Input that cannot be converted shows
 * up in different ways, as a BvnError from CLng and CInt, an empty optional from TryCLng and a
 * false from IsDate. The tests share no data, so they can run in any order. The loops stream the
 * input into each check, so that a failing row names itself.
 */
#include "platform/BvnError.h"
#include "platform/VBCompat.h"

#include <gtest/gtest.h>

#include <limits>

TEST(VBCompat, ConversionsRoundHalvesToEven)
{
    // A half goes to the even neighbour, so 2.5 gives 2 while 1.5 gives 2 and "3.5" gives 4. True
    // is -1, an empty variant is 0, and text may carry blanks around it, an &H prefix for
    // hexadecimal (&H1F is 31) or a thousands comma.
    const struct { QVariant in; int out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-1.5, -2}, {QString("3.5"), 4}, {QString(" 12 "), 12},
        {true, -1}, {false, 0}, {QVariant(), 0}, {QString("&H1F"), 31}, {QString("1,234"), 1234}};
    for (const auto &c : cases)
        EXPECT_EQ(VB::CLng(c.in), c.out) << c.in.toString().toStdString();
    EXPECT_THROW(VB::CLng(QString("abc")), BvnError);
    // 40000 is a good number but lies above 32767, the largest 16-bit value, so the range alone
    // makes this throw.
    EXPECT_THROW(VB::CInt(40000), BvnError);
}

TEST(VBCompat, TryCLngFallsBackInsteadOfFailing)
{
    // Both ends of the 32-bit range still convert, and 2147483648, one past the upper end, gives
    // no value instead of wrapping round. Blank text gives no value either, which lets a caller
    // tell it from a typed 0.
    const struct { const char *in; std::optional<qint32> out; } cases[] = {
        {"7", 7}, {" -12 ", -12}, {"2.5", 2}, {"3.5", 4}, {"1,234", 1234}, {"&H10", 16},
        {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<qint32>::min()},
        {"", std::nullopt}, {"  ", std::nullopt}, {"12a", std::nullopt}, {"word", std::nullopt},
        {"2147483648", std::nullopt}, {"1e20", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(VB::TryCLng(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST(VBCompat, IsNumericAndVal)
{
    EXPECT_TRUE(VB::IsNumeric(QString("12.5")));
    EXPECT_TRUE(VB::IsNumeric(QString(" -3 ")));
    EXPECT_TRUE(VB::IsNumeric(QString("1e3")));
    EXPECT_FALSE(VB::IsNumeric(QString("12a")));
    EXPECT_FALSE(VB::IsNumeric(QString("")));
    // A point without a digit is not a number.
    EXPECT_FALSE(VB::IsNumeric(QString(".")));
    EXPECT_EQ(VB::Val("12abc"), 12);
    // Val passes over blanks between digits, so the three digits join to 123.
    EXPECT_EQ(VB::Val(" 1 2 3"), 123);
    EXPECT_EQ(VB::Val("abc"), 0);
    // The exponent counts before reading stops at the x: -4.5 times 10 is -45.
    EXPECT_EQ(VB::Val("-4.5e1x"), -45);
}

TEST(VBCompat, DateFormats)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
    // The letters mm are the month in "mm/dd/yy" (03) but the minutes after an hour in "hh:mm:ss"
    // (05). AM/PM turns hour 14 into 2, and quoted text is copied as it stands.
    const struct { const char *fmt; const char *out; } cases[] = {
        {"mmm d, yyyy", "Mar 7, 2026"},
        {"mmmm d, yyyy", "March 7, 2026"},
        {"dddd, mmmm dd, yyyy", "Saturday, March 07, 2026"},
        {"mm/dd/yy", "03/07/26"},
        {"yyyymmdd", "20260307"},
        {"h:nn AM/PM", "2:05 PM"},
        {"hh:mm:ss", "14:05:09"},
        {"Short Date", "3/7/2026"},
        {"Long Date", "Saturday, March 7, 2026"},
        {"\"Day\" d", "Day 7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VB::FormatDate(when, QString::fromLatin1(c.fmt)), QString::fromLatin1(c.out)) << c.fmt;
    EXPECT_EQ(VB::GeneralDate(when), "3/7/2026 2:05:09 PM");
    // At exactly midnight the time is left out, so the text is the day alone.
    EXPECT_EQ(VB::GeneralDate(QDateTime(QDate(2026, 3, 7), QTime(0, 0))), "3/7/2026");
    // No date at all, as a card without one has: nothing, whatever the pattern.
    for (const auto &c : cases)
        EXPECT_EQ(VB::FormatDate(QDate(), QString::fromLatin1(c.fmt)), QString()) << c.fmt;
}

TEST(VBCompat, StoredDateTextIsTheGeneralFormattersText)
{
    // Stored dates are written field by field; each must read as the general formatter writes
    // it, in the time's own zone, whatever the year.
    const QDateTime cases[] = {
        QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)),
        QDateTime(QDate(2004, 12, 14), QTime(10, 11, 12), Qt::UTC),
        QDateTime(QDate(2004, 12, 14), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, -5 * 3600),
        QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
        QDateTime(QDate(999, 1, 2), QTime(3, 4, 5)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(-44, 3, 15), QTime(12, 0)),
        QDateTime(),
    };
    // Qt's own formatter gives the expected text, also for the invalid date at the end of the
    // list. The row with 999 milliseconds must stay at 23:59:59 and not round up into the next
    // day.
    for (const QDateTime &when : cases)
        EXPECT_EQ(VB::IsoDateTime(when), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) << when.toString().toStdString();
    // A written-out text pins the padding of the year to four digits without leaning on Qt's
    // formatter.
    EXPECT_EQ(VB::IsoDateTime(QDateTime(QDate(999, 1, 2), QTime(3, 4, 5))), "0999-01-02 03:04:05");
    // A day alone is its midnight as written, whatever the time zone makes of that hour.
    for (const QDateTime &when : cases)
        EXPECT_EQ(VB::IsoDay(when.date()), when.date().toString(Qt::ISODate) + QStringLiteral(" 00:00:00"))
            << when.toString().toStdString();
}

TEST(VBCompat, ParsesTheDateFormsUsersType)
{
    // Numeric dates are month first, so 1/2 is January 2. Two-digit years split between 29 and 30:
    // 29 is 2029, 30 is 1930.
    const struct { const char *in; QDate out; } cases[] = {
        {"12/31/2025", QDate(2025, 12, 31)}, {"December 31, 2025", QDate(2025, 12, 31)},
        {"Dec 31 2025", QDate(2025, 12, 31)}, {"2025-12-31 10:00:00", QDate(2025, 12, 31)},
        {"1/2/29", QDate(2029, 1, 2)}, {"1/2/30", QDate(1930, 1, 2)}};
    for (const auto &c : cases) {
        // Starts false, so that only ParseDate can make the check below pass.
        bool ok = false;
        EXPECT_EQ(VB::ParseDate(QString::fromLatin1(c.in), &ok).date(), c.out) << c.in;
        EXPECT_TRUE(ok) << c.in;
    }
    // A time alone lies on day 0, so that it reads as less than one day.
    for (const char *time : {"13:30", "7:05 PM", "7:05:30 AM"}) {
        bool ok = false;
        EXPECT_EQ(VB::ParseDate(QString::fromLatin1(time), &ok).date(), QDate(1899, 12, 30)) << time;
        EXPECT_TRUE(ok) << time;
    }
    // The form is right but February has no 30th, so the calendar has to be checked as well as the
    // pattern.
    EXPECT_FALSE(VB::IsDate(QString("2/30/2025")));
    EXPECT_FALSE(VB::IsDate(QString("hello")));
}
