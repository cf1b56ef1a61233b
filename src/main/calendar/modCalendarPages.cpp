/*
 * Writes a calendar as linked HTML pages into the Preview folder: an index with a small grid for
 * each month, a page for each month, one for each day with activities and one for each occurrence
 * with more than a name. CreateYear clears earlier pages and drives the rest; CreateCalendar calls
 * CreateDay and CreateDetail while it fills its grid. Each page writer builds a Frame for file
 * names and template, gathers a body, and finishes through complete and write. They must all get
 * the same Run, since it settles the extension and prefix that the links share.
 */
#include "main/calendar/modCalendarPages.h"

#include "main/render/clsContent.h"
#include "main/render/modRender.h"
#include "main/render/modRenderHtml.h"
#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Html.h"
#include "shared/util/modExtLib_Text.h"

#include <QFile>
#include <QSet>
#include <QSqlRecord>

namespace modCalendarPages {

namespace {

// Adds the quotes without escaping, so text that may contain a double quote goes through esc
// first, as the font name does in Frame.
QString quoted(const QString &value)
{
    return u'"' + value + u'"';
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// A null field reads as an empty string, which lets the writers test for missing details with
// isEmpty.
QString text(const QSqlRecord &r, const char *field)
{
    return modExtLib::ValueOrDefault(r.value(QLatin1StringView(field)), QString()).toString();
}

// The frame every page writer works out at its start.
struct Frame {
    QString extension;
    QString indexFile;
    QString prefix;
    QString font;             // quoted, for font face=
    QString previewFolder;
    bool templated = false;   // the template's file was found
    QString templateText;

    // workingFolder must end in a slash, as folder names are appended directly. For calendar 7
    // with web file events.asp, a local run that is not for the web site gives extension htm,
    // index events.htm and prefix 7_; a run that is not local but for the web site gives asp,
    // events.asp and no prefix.
    Frame(const Calendar &cal, const Run &run)
        : extension(PageExtension(cal.webFileName, run.local))
        , indexFile(IndexFileName(cal.webFileName, run.local))
        , prefix(LinkPrefix(cal.calendarId, run.website))
        , font(quoted(esc(cal.fontName)))
        , previewFolder(cal.workingFolder + QStringLiteral("Preview/"))
    {
    }

    // Reads and prepares the template with the page's title, or gives the plain header's start.
    void loadTemplate(const Calendar &cal, const QString &title)
    {
        const QString path = cal.workingFolder + QStringLiteral("Cache/") + cal.htmlFile;
        // The template must be a bare file name that exists in Cache. Otherwise templated stays
        // false and the caller begins its body with a header of its own.
        templated = !cal.htmlFile.isEmpty() && modTemplateTags::IsPlainFileName(cal.htmlFile) && QFile::exists(path);
        if (!templated)
            return;
        QString t = modRender::ReadText(path);
        t.remove(QStringLiteral("<!-- bvn_templatewizard -->"), Qt::CaseSensitive);
        modRender::ReplaceTag(t, QStringLiteral("[bvn_title]"), title);
        // The calendar part of a template sits inside an HTML comment. Removing just the two
        // markers brings it to life, while CutSections drops the parts for other kinds of page
        // with their contents.
        t.remove(QStringLiteral("<!-- bvn_startcalendar:"), Qt::CaseSensitive);
        t.remove(QStringLiteral(":bvn_endcalendar -->"), Qt::CaseSensitive);
        templateText = CutSections(t);
    }

    // The name tag, in the template and in the body so far. The template's centred divisions
    // stay divisions, closed by their own end tags: the day and detail pages set their listing
    // left in a division of their own instead of ending the template's.
    void nameTags(QString &body, const QString &name)
    {
        // The writers call this before adding activities to the body, so the same tag typed into
        // an activity's text is left as it is.
        modRender::ReplaceTag(templateText, QStringLiteral("[bvn_publicationname]"), name);
        modRender::ReplaceTag(body, QStringLiteral("[bvn_publicationname]"), name);
    }

    QString complete(const QString &body, bool anyCase) const
    {
        // Without template text the body already holds the opening tags and only needs closing.
        if (templateText.isEmpty())
            return body + QStringLiteral("</body></html>");
        QString page = templateText;
        // Only the index page passes true. The month, day and detail pages pass false and need the
        // content tag spelled exactly in lower case.
        if (anyCase)
            modRender::ReplaceTag(page, QStringLiteral("[bvn_contentarea]"), body);
        else
            page.replace(QStringLiteral("[bvn_contentarea]"), body, Qt::CaseSensitive);
        return page;
    }

    void write(const Calendar &cal, const QString &fileName, const QString &page) const
    {
        // The file on disk carries the calendar's id in every run, even when the links leave it
        // out: day_20240305.htm of calendar 7 is written as 7_day_20240305.htm. This keeps
        // calendars apart in the shared folder.
        const QString name = QString::number(cal.calendarId) + u'_' + fileName;
        if (!modTemplateTags::IsPlainFileName(name))
            throw BvnError(modRender::BadFileName, QStringLiteral("Bad file name or number"), QStringLiteral("modCalendarPages"));
        const QString path = previewFolder + name;
        // An old page that cannot be removed raises an error here, before any writing is tried.
        if (QFile::exists(path) && !QFile::remove(path))
            throw BvnError(75, QStringLiteral("Path/File access error"), path);
        modRender::WriteText(path, modRenderHtml::DeclareUtf8(page));
    }

    // March 2024 gives cal_202403.htm. Links and the written file both use this, without the id
    // prefix, which each adds for itself.
    QString monthFile(const QDate &month) const
    {
        return QStringLiteral("cal_") + month.toString(QStringLiteral("yyyyMM")) + u'.' + extension;
    }
};

// Leaves the html and body elements open for complete to close. Title and heading go in as given,
// so callers escape them beforehand.
QString plainHeader(const QString &title, const QString &font, const QString &heading)
{
    return QStringLiteral("<html><body><title>") + title + QStringLiteral("</title><p><center><font face=") + font
        + QStringLiteral(" size=5><b>") + heading + QStringLiteral("</b></font></center></p>");
}

// The day and detail pages set their lines from the left margin, also where the template
// centres its content area.
const QString kLeftOpen = QStringLiteral("<div align=\"left\">");
const QString kLeftClose = QStringLiteral("</div>");

QString weekdayShort(const QDate &date)
{
    return VB::FormatDate(date, QStringLiteral("dddd")).left(2);
}

// Sunday = 1 ... Saturday = 7.
int firstWeekday(const QDate &month)
{
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 before 1 is added.
    // A month starting on a Friday gives 5 % 7 + 1 = 6.
    return month.dayOfWeek() % 7 + 1;
}

QDate monthStart(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

// The same form as WhenDay in activityDates, so days can be compared as plain strings.
QString sqlDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The calendar's activity dates from first to last day, ordered as the pages list them.
QList<QSqlRecord> activityDates(const Db &db, qint32 calendarId, const QDate &first, const QDate &last)
{
    // date() drops the time of day, without which an occurrence at 18:00 on the last day would
    // fall outside the range. Sorting uses the full value, so within a day untimed activities,
    // stored at midnight, come first, and equal times are ordered by name.
    return db.rows(QStringLiteral(
                       "SELECT date(ActivityInstance.ActivityDate) AS WhenDay, ActivityInstance.ActivityInstanceID, "
                       "Activity.ContentID, Activity.ActivityName, Activity.Location, Activity.ActivityTime, "
                       "Activity.ActivityEndTime FROM Activity INNER JOIN ActivityInstance "
                       "ON Activity.ActivityID = ActivityInstance.ActivityID WHERE Activity.PublicationID = ? "
                       "AND date(ActivityInstance.ActivityDate) BETWEEN ? AND ? "
                       "ORDER BY ActivityInstance.ActivityDate, Activity.ActivityName"),
                   {calendarId, sqlDate(first), sqlDate(last)});
}

QString contentHtml(const Db &db, const QVariant &contentId)
{
    // A missing or zero id gives no text. The stored HTML is inserted as markup, so unlike names
    // and places it is not escaped.
    const qint32 id = modExtLib::ValueOrDefault(contentId, 0).toInt();
    if (id <= 0)
        return QString();
    // A text saved by an earlier version may still carry the editor's own properties.
    return modExtLib::WithoutQtProperties(
        modExtLib::ValueOrDefault(db.scalar(QStringLiteral("SELECT HTML FROM Content WHERE ContentID = ?"), {id}), QString())
            .toString());
}

}

QString PageExtension(const QString &webFileName, bool local)
{
    const QString ext = modExtLib::TextAfterLast(webFileName, QStringLiteral("."));
    if (!local)
        return ext;
    // A local run keeps htm or html in the case it was typed and turns any other extension into
    // htm: events.asp gives htm.
    const QString lower = ext.toLower();
    return (lower == u"htm" || lower == u"html") ? ext : QStringLiteral("htm");
}

QString IndexFileName(const QString &webFileName, bool local)
{
    if (!local)
        return webFileName;
    // Follows the same test as PageExtension, so the index and the other pages end alike;
    // events.asp becomes events.htm.
    const QString lower = modExtLib::TextAfterLast(webFileName, QStringLiteral(".")).toLower();
    if (lower == u"htm" || lower == u"html")
        return webFileName;
    return modExtLib::TextBeforeLast(webFileName, QStringLiteral(".")) + QStringLiteral(".htm");
}

QString LinkPrefix(qint32 calendarId, bool website)
{
    // Links for the web site leave out the id that write puts on every file; other links need it
    // to find the files in Preview.
    return website ? QString() : QString::number(calendarId) + u'_';
}

Months MonthsShown(qint32 calendarMonths, const QDate &today)
{
    const QDate current = monthStart(today);
    // back is how many months before the current one the range starts, and count is its length.
    // Every count here is even, which CreateYear relies on to lay out months in pairs.
    int back = 0;
    int count = 2;
    switch (calendarMonths) {
    case 0: case 2: count = 2; break;
    case 4: count = 4; break;
    case 6: count = 6; break;
    case 12: count = 12; break;
    case 40: back = 3; count = 6; break;
    case 120: back = 6; count = 12; break;
    case -2: back = 1; count = 2; break;
    case -4: back = 3; count = 4; break;
    case -6: back = 5; count = 6; break;
    case -12: back = 11; count = 12; break;
    default: back = -1; count = 2; break;
    }
    // With today in May 2024, the value 120 goes back 6 months to November 2023 and covers 12,
    // ending in October 2024. Starting from the first of the month keeps addMonths from meeting a
    // day that a shorter month lacks.
    return Months{current.addMonths(-back), count};
}

QString PeriodText(const Months &months)
{
    const QString pattern = QStringLiteral("mmm yyyy");
    // The last month is count - 1 after the first: two months from May 2024 read "May 2024 - Jun
    // 2024".
    return VB::FormatDate(months.first, pattern) + QStringLiteral(" - ")
        + VB::FormatDate(months.first.addMonths(months.count - 1), pattern);
}

QString CutSections(QString t)
{
    static const QLatin1StringView kinds[][2] = {
        {QLatin1StringView("<!-- bvn_startarchive"), QLatin1StringView("bvn_endarchive -->")},
        {QLatin1StringView("<!-- bvn_startnewsletter"), QLatin1StringView("bvn_endnewsletter -->")},
        {QLatin1StringView("<!-- bvn_startcard"), QLatin1StringView("bvn_endcard -->")},
    };
    // Each kind is cut until no start marker is left, so repeated sections all go. Markers match
    // in any case.
    for (const auto &kind : kinds) {
        for (;;) {
            const qsizetype start = t.indexOf(kind[0], 0, Qt::CaseInsensitive);
            if (start < 0)
                break;
            const qsizetype end = t.indexOf(kind[1], start + kind[0].size(), Qt::CaseInsensitive);
            // A start without an end is left in place with all that follows. Stopping here also
            // keeps the loop from finding the same start forever.
            if (end < 0)
                break;
            t = t.left(start) + t.mid(end + kind[1].size());
        }
    }
    return t;
}

// Returns one cell's worth of the index page and writes no file. The result is assigned at the
// very end, so an error on the way gives an empty string rather than half a table.
QString CreateMonth(const Db &db, const Calendar &cal, const QDate &month, const Run &run)
{
    QString out;
    ErrorTrap::call(QStringLiteral("frmActivities_CreateMonth"), [&] {
        const Frame f(cal, run);
        const int n = modExtLib::DaysInMonth(month);
        const int w = firstWeekday(month);
        QString s = QStringLiteral("<center><table width=98% border=1><tr border=1><td><center><b><font face=") + f.font
            + QStringLiteral(" size=2><a href=") + quoted(f.prefix + f.monthFile(month)) + u'>'
            + VB::FormatDate(month, QStringLiteral("mmmm yyyy"))
            + QStringLiteral("</a></font></b></center></td></tr></table></center>");
        s += QStringLiteral("<center><table width=98% border=1><tr border=1>");
        // Column names come from real dates around the first. For March 2024, w is 6, so k = 1
        // gives 25 February, a Sunday, and k = 7 gives 2 March, a Saturday.
        for (int k = 1; k <= 7; ++k)
            s += QStringLiteral("<td width=14% border=1 valign=top><font face=") + f.font + QStringLiteral(" size=2><b>")
                + weekdayShort(month.addDays(k - w)) + QStringLiteral("</b></font></td>");
        s += QStringLiteral("</tr></table></center>");
        QSet<QString> busy;
        // A set of days is enough here, as the grid only shows whether a day has activities and
        // not how many.
        for (const QSqlRecord &r : activityDates(db, cal.calendarId, month, month.addDays(n - 1)))
            busy.insert(text(r, "WhenDay"));
        int d = 0;
        // Six rows cover the longest case: 31 days starting on a Friday take 2 + 28 + 1 cells.
        // Shorter months stop once the last day is placed.
        for (int row = 1; row <= 6 && d < n; ++row) {
            s += QStringLiteral("<center><table width=98% border=1><tr border=1>");
            for (int col = 1; col <= 7; ++col) {
                s += QStringLiteral("<td width=14% border=1 valign=top>");
                // d stays 0 until the first row reaches the month's first weekday, then counts
                // each cell up to n. Cells before and after stay empty.
                if ((d == 0 && row == 1 && col == w) || (d >= 1 && d < n)) {
                    ++d;
                    const QDate day = month.addDays(d - 1);
                    // A busy day is bold and links to the anchor "day" plus its number, which
                    // CreateCalendar sets in the month page.
                    if (busy.contains(sqlDate(day)))
                        s += QStringLiteral("<a href=") + quoted(f.prefix + f.monthFile(month) + QStringLiteral("#day") + QString::number(d))
                            + QStringLiteral("><font face=") + f.font + QStringLiteral(" size=2><b>") + QString::number(d)
                            + QStringLiteral("</b></font></a>");
                    else
                        s += QStringLiteral("<font face=") + f.font + QStringLiteral(" size=2>") + QString::number(d)
                            + QStringLiteral("</font>");
                }
                s += QStringLiteral("</td>");
            }
            s += QStringLiteral("</tr></table></center>");
        }
        out = s;
    });
    return out;
}

// Runs in guarded steps, each ending the run if it fails. The month pages are written as the index
// body grows, and the index itself comes last.
void CreateYear(const Db &db, const Calendar &cal, const Run &run)
{
    ErrorTrap trap(QStringLiteral("frmActivities_CreateYear"));
    std::optional<Frame> f;
    if (!trap.run([&] {
            // Checked before the deletion below, so a refused name leaves the earlier pages in
            // place. An empty name passes.
            if (!cal.webFileName.isEmpty() && !modTemplateTags::IsPlainFileName(cal.webFileName))
                throw BvnError(modRender::BadFileName, QStringLiteral("Bad file name or number"), QStringLiteral("modCalendarPages"));
            f.emplace(cal, run);
        }))
        return;
    if (!trap.run([&] {
            // For calendar 7 with extension htm this is 7_*.htm, which covers index, month, day
            // and detail pages. It has to run before the first new page is written, or it would
            // delete that too.
            const QString pattern = QString::number(cal.calendarId) + QStringLiteral("_*.") + f->extension;
            modExtLib::DeleteFiles(f->previewFolder, pattern);
        }))
        return;
    const Months months = MonthsShown(cal.calendarMonths, cal.today);
    const QString period = PeriodText(months);
    const QString name = esc(cal.calendarName);
    QString body;
    if (!trap.run([&] {
            // bwr_calendar is a placeholder, set through the template's title tag or in the plain
            // header; the final step replaces it with the period.
            f->loadTemplate(cal, QStringLiteral("bwr_calendar"));
            if (!f->templated)
                body = QStringLiteral("<html><body><title>") + name + QStringLiteral("</title><p><center><font face=") + f->font
                    + QStringLiteral(" size=5><b>bwr_calendar</b></font><br><font face=") + f->font
                    + QStringLiteral(" size=2>(Click on the month to view the events of a given day)</font></center></p>");
            f->nameTags(body, name);
        }))
        return;
    // Two months share a table row. The inner loop does not test count, so an odd count would add
    // one month past the range.
    for (int i = 0; i < months.count; i += 2) {
        body += QStringLiteral("<center><table width=540><tr border=1>");
        for (int j = i; j < i + 2; ++j) {
            const QDate month = months.first.addMonths(j);
            // Both calls trap their own errors, so a month that fails does not keep the following
            // ones from being made.
            body += QStringLiteral("<td width=50% valign=top>") + CreateMonth(db, cal, month, run) + QStringLiteral("</td>");
            CreateCalendar(db, cal, month, period, run);
        }
        body += QStringLiteral("</tr></table></center>");
    }
    trap.run([&] {
        // With a template the placeholder is in templateText, otherwise in the body. The template
        // is treated before complete puts the body into it.
        if (f->templateText.isEmpty())
            modRender::ReplaceTag(body, QStringLiteral("bwr_calendar"), period);
        else
            modRender::ReplaceTag(f->templateText, QStringLiteral("bwr_calendar"), period);
        f->write(cal, f->indexFile, f->complete(body, true));
    });
}

// Writes a month's page and, on the way, the day and detail pages it links to. The period is only
// the wording of the links back to the index.
void CreateCalendar(const Db &db, const Calendar &cal, const QDate &month, const QString &period, const Run &run)
{
    ErrorTrap::call(QStringLiteral("frmActivities_CreateCalendar"), [&] {
        Frame f(cal, run);
        const int n = modExtLib::DaysInMonth(month);
        const int w = firstWeekday(month);
        const QString title = VB::FormatDate(month, QStringLiteral("mmmm yyyy"));
        QString body;
        f.loadTemplate(cal, title);
        if (!f.templated)
            body = plainHeader(title, f.font, title);
        f.nameTags(body, title);
        const QString backLink = QStringLiteral("<p><center><font face=") + f.font + QStringLiteral(" size=2><a href=")
            + quoted(f.prefix + f.indexFile) + QStringLiteral(">Back to ") + period + QStringLiteral("</a></font></center></p>");
        body += backLink;
        body += QStringLiteral("<center><table width=98%><tr>");
        for (int k = 1; k <= 7; ++k)
            body += QStringLiteral("<td width=14%><font face=") + f.font + QStringLiteral(" size=2><center><b>")
                + weekdayShort(month.addDays(k - w)) + QStringLiteral("</b></center></font></td>");
        body += QStringLiteral("</tr></table></center>");
        // The month's rows are read once and picked out by day below, in the order the query gave
        // them.
        const QList<QSqlRecord> dates = activityDates(db, cal.calendarId, month, month.addDays(n - 1));
        const QString border = quoted(QStringLiteral("#ffffff"));
        const QString black = quoted(QStringLiteral("#000000"));
        int d = 0;
        // The same day counting as in CreateMonth, so both grids put a date in the same place.
        for (int row = 1; row <= 6 && d < n; ++row) {
            body += QStringLiteral("<center><table width=98% border=1 bordercolor=") + border + QStringLiteral(" bordercolorlight=")
                + border + QStringLiteral(" bordercolordark=") + border + QStringLiteral("><tr height=100>");
            for (int col = 1; col <= 7; ++col) {
                if (!((d == 0 && row == 1 && col == w) || (d >= 1 && d < n))) {
                    // Cells outside the month have no border of their own and the table's is
                    // white, so only real days show a black frame.
                    body += QStringLiteral("<td width=14% height=100></td>");
                    continue;
                }
                ++d;
                const QDate day = month.addDays(d - 1);
                QList<QSqlRecord> today;
                for (const QSqlRecord &r : dates)
                    if (text(r, "WhenDay") == sqlDate(day))
                        today.append(r);
                body += QStringLiteral("<td width=14% height=100 border=1 valign=top bordercolor=") + black
                    + QStringLiteral(" bordercolorlight=") + black + QStringLiteral(" bordercolordark=") + black + u'>';
                // The target of the "#day" links from the index grid and from the detail pages. It
                // is set for days without activities as well.
                body += QStringLiteral("<a name=") + quoted(QStringLiteral("day") + QString::number(d))
                    + QStringLiteral("></a><table border=0 cellpadding=0 cellspacing=0 width=100%><tr><td width=25%><b><font face=")
                    + f.font + QStringLiteral(" size=2>") + QString::number(d) + QStringLiteral("</font></b>");
                if (today.isEmpty()) {
                    body += QStringLiteral("</td></tr></table></td>");
                    continue;
                }
                body += QStringLiteral("</td><td><center><font face=") + f.font + QStringLiteral(" size=1>(<a href=")
                    + quoted(f.prefix + QStringLiteral("day_") + day.toString(QStringLiteral("yyyyMMdd")) + u'.' + f.extension)
                    + QStringLiteral(">day view</a>)</font></center></td></tr></table>");
                // Called once for a busy day, however many activities it has; days without any
                // have already been passed over and get no page.
                CreateDay(db, cal, day, run);
                QString list;
                for (const QSqlRecord &r : today) {
                    const qint32 contentId = modExtLib::ValueOrDefault(r.value(QStringLiteral("ContentID")), 0).toInt();
                    QString entry;
                    // An activity with just a name is shown as text. Content, a time or a place
                    // earns it a detail page, and CreateDetail returns the link to it.
                    if (contentId > 0 || !text(r, "ActivityTime").isEmpty() || !text(r, "ActivityEndTime").isEmpty()
                        || !text(r, "Location").isEmpty())
                        entry = CreateDetail(db, cal, r.value(QStringLiteral("ActivityInstanceID")).toInt(), contentId, run);
                    else
                        entry = esc(text(r, "ActivityName"));
                    // The first entry follows a line break, and later ones are parted by a rule.
                    list += (list.isEmpty() ? QStringLiteral("<br><font face=") : QStringLiteral("<hr><font face=")) + f.font
                        + QStringLiteral(" size=2>") + entry + QStringLiteral("</font>");
                }
                body += list + QStringLiteral("</td>");
            }
            body += QStringLiteral("</tr></table></center>");
        }
        body += backLink;
        f.write(cal, f.monthFile(month), f.complete(body, false));
    });
}

// Writes one page with everything on that day, including the full content of each activity. It
// queries the day itself and needs nothing from CreateCalendar's rows.
void CreateDay(const Db &db, const Calendar &cal, const QDate &day, const Run &run)
{
    ErrorTrap::call(QStringLiteral("frmActivities_CreateDay"), [&] {
        Frame f(cal, run);
        const QString title = VB::FormatDate(day, QStringLiteral("dddd")) + QStringLiteral(", ")
            + modRender::DateText(day, cal.dateFormat, false);
        QString body;
        f.loadTemplate(cal, esc(title));
        if (!f.templated)
            body = plainHeader(esc(title), f.font, VB::FormatDate(day, QStringLiteral("dddd, mmm d, yyyy")));
        f.nameTags(body, esc(title));
        // Links to the top of the month page; the detail pages link to the day's anchor instead.
        const QString monthLink = quoted(f.prefix + f.monthFile(monthStart(day)));
        const QString caption = VB::FormatDate(day, QStringLiteral("mmmm yyyy"));
        body += kLeftOpen + QStringLiteral("<p><center><font face=") + f.font + QStringLiteral(" size=2><a href=") + monthLink
            + QStringLiteral(">Back to ") + caption + QStringLiteral("</a></font></center></p>");
        // First and last day are the same, which gives just this day in start order.
        for (const QSqlRecord &r : activityDates(db, cal.calendarId, day, day)) {
            body += QStringLiteral("<hr><p><font face=") + f.font + QStringLiteral(" size=2><b>") + esc(text(r, "ActivityName"))
                + QStringLiteral("</b></font><br>");
            const QString where = text(r, "Location");
            if (!where.isEmpty())
                body += QStringLiteral("<font face=") + f.font + QStringLiteral(" size=2><b>Where:</b> ") + esc(where)
                    + QStringLiteral("</font><br>");
            const QString starts = text(r, "ActivityTime");
            const QString ends = text(r, "ActivityEndTime");
            // The end time appears only behind a start: 9:00 and 10:30 read "9:00 until 10:30",
            // and 9:00 alone reads "9:00".
            if (!starts.isEmpty())
                body += QStringLiteral("<font face=") + f.font + QStringLiteral(" size=2><b>Time:</b> ") + esc(starts)
                    + (ends.isEmpty() ? QString() : QStringLiteral(" until ") + esc(ends)) + QStringLiteral("</font><br>");
            body += contentHtml(db, r.value(QStringLiteral("ContentID")));
        }
        body += QStringLiteral("<hr><p><center><font face=") + f.font + QStringLiteral(" size=2><a href=") + monthLink
            + QStringLiteral(">Back to ") + caption + QStringLiteral("</a></font></center></p>") + kLeftClose;
        f.write(cal, QStringLiteral("day_") + day.toString(QStringLiteral("yyyyMMdd")) + u'.' + f.extension,
                f.complete(body, false));
    });
}

// Writes the page of a single occurrence and returns the link for the month grid. The link is set
// after the file is written, so a failure returns an empty string and no link to a page that was
// not made.
QString CreateDetail(const Db &db, const Calendar &cal, qint32 activityInstanceId, qint32 contentId, const Run &run)
{
    QString link;
    ErrorTrap::call(QStringLiteral("frmActivities_CreateDetail"), [&] {
        Frame f(cal, run);
        const QList<QSqlRecord> rows = db.rows(
            QStringLiteral("SELECT ActivityInstance.ActivityDate, Activity.ActivityName, Activity.Location, "
                           "Activity.ActivityTime, Activity.ActivityEndTime FROM ActivityInstance INNER JOIN Activity "
                           "ON Activity.ActivityID = ActivityInstance.ActivityID WHERE ActivityInstanceID = ?"),
            {activityInstanceId});
        // The occurrence may have gone since the month's rows were read; the trap then reports it
        // and no page is written.
        if (rows.isEmpty())
            throw BvnError(3021, QStringLiteral("No current record."), QStringLiteral("ActivityInstance"));
        const QSqlRecord &r = rows.first();
        // Only the date part is needed: "2024-03-05T18:00:00" is read as 5 March 2024.
        const QDate date = QDate::fromString(text(r, "ActivityDate").left(10), QStringLiteral("yyyy-MM-dd"));
        const QString name = esc(text(r, "ActivityName"));
        const QString where = text(r, "Location");
        QString body;
        f.loadTemplate(cal, name);
        if (!f.templated)
            body = plainHeader(name, f.font, name);
        f.nameTags(body, name);
        // Leads back to the day's own cell, such as 7_cal_202403.htm#day5 for calendar 7. The
        // number has no leading zero, matching the anchors CreateCalendar sets.
        const QString monthLink = quoted(f.prefix + f.monthFile(monthStart(date)) + QStringLiteral("#day") + QString::number(date.day()));
        const QString caption = VB::FormatDate(date, QStringLiteral("mmmm yyyy"));
        body += kLeftOpen + QStringLiteral("<p><font face=") + f.font + QStringLiteral(" size=2><a href=") + monthLink
            + QStringLiteral(">Back to ") + caption + QStringLiteral("</a></font></p><hr>");
        body += QStringLiteral("<p><font face=") + f.font + QStringLiteral(" size=2><b>") + VB::FormatDate(date, QStringLiteral("dddd"))
            + QStringLiteral(", ") + modRender::DateText(date, cal.dateFormat, false) + QStringLiteral("</b></font></p>");
        if (!where.isEmpty())
            body += QStringLiteral("<p><font face=") + f.font + QStringLiteral(" size=2><b>Where:</b> ") + esc(where)
                + QStringLiteral("</font></p>");
        const QString starts = text(r, "ActivityTime");
        const QString ends = text(r, "ActivityEndTime");
        if (!starts.isEmpty())
            body += QStringLiteral("<p><font face=") + f.font + QStringLiteral(" size=2><b>Time:</b> ") + esc(starts)
                + (ends.isEmpty() ? QString() : QStringLiteral(" until ") + esc(ends)) + QStringLiteral("</font></p>");
        // The content id comes from the caller, as this method's query does not read it.
        body += contentHtml(db, contentId);
        body += QStringLiteral("<hr><p><font face=") + f.font + QStringLiteral(" size=2><a href=") + monthLink
            + QStringLiteral(">Back to ") + caption + QStringLiteral("</a></font></p>") + kLeftClose;
        // Named after the occurrence and not the activity, so each date of a repeated activity has
        // its own page with its own date and link back.
        const QString file = QStringLiteral("dtl_") + QString::number(activityInstanceId) + u'.' + f.extension;
        f.write(cal, file, f.complete(body, false));
        // The place follows the name in brackets when there is one, as in "Choir (Town Hall)".
        // name is already escaped, the place is escaped here.
        link = QStringLiteral("<a href=") + quoted(f.prefix + file) + u'>' + name
            + (where.isEmpty() ? QString() : QStringLiteral(" (") + esc(where) + u')') + QStringLiteral("</a>");
    });
    return link;
}

}
