#include "main/templates/ctlTemplate.h"

#include "platform/Clock.h"
#include "shared/util/modExtLib_Dates.h"

#include <QLocale>

namespace {

// Where the month titles of the sample calendar lead; the sample is only ever previewed.
const QString kSampleCalendarLink = QStringLiteral("http://www.example.com/calendar.htm");
const QString kFace = QStringLiteral("\"Arial\"");

}

QString ctlTemplate::CreateCalendar()
{
    const QDate today = Clock::now().date();
    QDate month(today.year(), today.month(), 1);
    QString html;
    for (int pass = 0; pass < 2; ++pass) {
        const QDate second = modExtLib::AddMonth(month);
        html += QStringLiteral("<center><table width=540><tr border=1>");
        html += QStringLiteral("<td width=50% valign=top>") + CreateMonth(month) + QStringLiteral("</td>");
        html += QStringLiteral("<td width=50% valign=top>") + CreateMonth(second) + QStringLiteral("</td>");
        html += QStringLiteral("</tr></table></center>");
        month = modExtLib::AddMonth(second);
    }
    return html;
}

QString ctlTemplate::CreateMonth(const QDate &firstDay)
{
    const QString rowStart = QStringLiteral("<center><table width=98% border=1><tr border=1>");
    const QString rowEnd = QStringLiteral("</tr></table></center>");
    QString html = QStringLiteral("<center><table width=98% border=1><tr border=1><td><center><b><font face=") + kFace
                   + QStringLiteral(" size=2><a href=\"") + kSampleCalendarLink + QStringLiteral("\">")
                   + QLocale::system().toString(firstDay, QStringLiteral("MMMM yyyy"))
                   + QStringLiteral("</a></font></b></center></td></tr></table></center>");

    html += rowStart;
    for (const char *name : {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"})
        html += QStringLiteral("<td width=14% border=1 valign=top><font face=") + kFace + QStringLiteral(" size=2><b>")
                + QLatin1String(name) + QStringLiteral("</b></font></td>");
    html += rowEnd;

    const int days = modExtLib::DaysInMonth(firstDay);
    const int firstColumn = firstDay.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    int day = 0;
    for (int week = 0; week < 6 && day < days; ++week) {
        html += rowStart;
        for (int column = 1; column <= 7; ++column) {
            html += QStringLiteral("<td width=14% border=1 valign=top>");
            if ((day > 0 || column == firstColumn) && day < days) {
                ++day;
                html += QStringLiteral("<font face=") + kFace + QStringLiteral(" size=2>") + QString::number(day)
                        + QStringLiteral("</font>");
            }
            html += QStringLiteral("</td>");
        }
        html += rowEnd;
    }
    return html;
}

void ctlTemplate::ShowHTMLTemplate()
{
    ++m_previewCount;
}
