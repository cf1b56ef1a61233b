#pragma once

#include <QDate>
#include <QString>

class Db;

// The web pages of a calendar of events: an index page of months (two mini-months a row), a
// page per month, a page per day with activities and a page per activity date. One run writes
// them all into Preview/ with the calendar's id and "_" in front of each name; a preview run
// links them by those local names, a publishing run by the names they get on the web site.
//
// Pages are UTF-8 and say so. Names, places, times and the calendar's name go in escaped; an
// activity's stored HTML and the template go in as markup. The web file name must be a plain
// file name, so nothing is written or cleaned up outside Preview.
namespace modCalendarPages {

struct Calendar {
    qint32 calendarId = 0;
    QString calendarName;
    QString workingFolder;    // the data folder, ending in '/'
    // From the calendar's settings and its template's.
    QString webFileName;
    QString fontName = QStringLiteral("Arial");
    QString htmlFile;         // the template's file in Cache/, empty for none
    QString dateFormat = QStringLiteral("mmm d, yyyy");
    qint32 calendarMonths = 0;
    QDate today;              // the month of the index page starts from it
};

// The flags of a run: a preview run (local, links with the prefix) or a publishing run.
struct Run {
    bool local = true;
    bool website = false;
};

// The extension of every page and link of the run, without a dot. The preview always makes
// htm pages (keeping htm or html when the web file name has it); publishing keeps the web
// file name's own extension.
QString PageExtension(const QString &webFileName, bool local);
// The index page's file name for the run.
QString IndexFileName(const QString &webFileName, bool local);
// Empty for a publishing run, else the calendar's id and "_".
QString LinkPrefix(qint32 calendarId, bool website);

// The first month of the index page and how many months it shows.
struct Months {
    QDate first;
    int count = 2;
};
Months MonthsShown(qint32 calendarMonths, const QDate &today);
// "Jan 2005 - Jun 2005".
QString PeriodText(const Months &months);

// The template without its archive, newsletter and card sections. A section runs from a start
// marker to the first end marker after it; an end marker without a start before it is left
// alone, so the cutting always ends.
QString CutSections(QString text);

// Writes every page of the calendar: the index page last. Refuses a web file name that is not
// a plain file name (BvnError modRender::BadFileName). Errors of a page are reported under
// its writer's name, and the run goes on with the next page, as the calendar's pages always did.
void CreateYear(const Db &db, const Calendar &cal, const Run &run);

// The pages of one month (its day and detail pages, then the month page).
void CreateCalendar(const Db &db, const Calendar &cal, const QDate &month, const QString &period, const Run &run);
// The mini-month of the index page.
QString CreateMonth(const Db &db, const Calendar &cal, const QDate &month, const Run &run);
// The page of one day.
void CreateDay(const Db &db, const Calendar &cal, const QDate &day, const Run &run);
// The page of one activity date; gives the link the month page shows for it.
QString CreateDetail(const Db &db, const Calendar &cal, qint32 activityInstanceId, qint32 contentId, const Run &run);

}
