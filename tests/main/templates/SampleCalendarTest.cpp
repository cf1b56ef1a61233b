// The sample calendar of the template preview: four months from the clock's month, rolling
// into the next year, with as many week tables as the month needs.

#include "main/templates/ctlTemplate.h"

#include "platform/Clock.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Checks the HTML of the sample calendar by searching for and counting its literal tags. The first
// test installs a fixed clock, builds the four-month page and takes the clock out again, since the
// clock is a local object that the installed pointer must not outlive. The second test passes its
// months straight in, so it needs no clock.
TEST(SampleCalendar, FourMonthsFromTheCurrentOneRollingIntoTheNextYear)
{
    Clock::TestClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 0))};
    Clock::install(&clock);
    const QString html = ctlTemplate::CreateCalendar();
    Clock::install(nullptr);
    const QLocale locale = QLocale::system();
    QStringList titles;
    for (const QDate &d : {QDate(2026, 12, 1), QDate(2027, 1, 1), QDate(2027, 2, 1), QDate(2027, 3, 1)})
        titles << locale.toString(d, QStringLiteral("MMMM yyyy"));
    int from = 0;
    for (const QString &title : titles) {
        // Each search starts at the last hit, so a title that is missing (-1) or stands earlier
        // than its predecessor fails the comparison.
        const int at = html.indexOf(QStringLiteral(">") + title + QStringLiteral("</a>"), from);
        EXPECT_GT(at, from) << title.toStdString() << " in order";
        from = at;
    }
    EXPECT_EQ(html.count(QStringLiteral("<center><table width=540><tr border=1>")), 2) << "two months to a row";
}

TEST(SampleCalendar, WeekTablesAndDayCells)
{
    // A month needs its empty leading cells plus its days, in sevens: August 2026 has 6 + 31 = 37
    // cells, so six week tables and a count of 8.
    const struct {
        QDate first;
        int weeks;
        const char *why;
    } cases[] = {
        {QDate(2026, 8, 1), 6, "31 days from a Saturday take six weeks"},
        {QDate(2026, 2, 1), 4, "28 days from a Sunday take four"},
        {QDate(2026, 6, 1), 5, "an ordinary month"},
    };
    for (const auto &c : cases) {
        const QString html = ctlTemplate::CreateMonth(c.first);
        // title + day names + weeks
        EXPECT_EQ(html.count(QStringLiteral("<center><table width=98% border=1>")), 2 + c.weeks) << c.why;
        const int days = c.first.daysInMonth();
        EXPECT_TRUE(html.contains(QStringLiteral(" size=2>%1</font>").arg(days))) << c.why;
        // The number after the last day, such as 32 for August, must not appear.
        EXPECT_FALSE(html.contains(QStringLiteral(" size=2>%1</font>").arg(days + 1))) << c.why;
        EXPECT_EQ(html.count(QStringLiteral("<b>")), html.count(QStringLiteral("</b>"))) << "every bold text is closed";
    }
    // August 2026 starts on a Saturday: six empty cells before day 1.
    const QString aug = ctlTemplate::CreateMonth(QDate(2026, 8, 1));
    const QString empty = QStringLiteral("<td width=14% border=1 valign=top></td>");
    EXPECT_TRUE(aug.contains(QStringLiteral("<tr border=1>") + empty.repeated(6)
                             + QStringLiteral("<td width=14% border=1 valign=top><font face=\"Arial\" size=2>1</font></td></tr>")));
}

}
