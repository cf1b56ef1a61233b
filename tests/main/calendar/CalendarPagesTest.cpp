/*
 * Checks the web pages written for a calendar: an index page, pages for months and for days with
 * activities, and detail pages for occurrences that have more to tell. The fixture fills a
 * database and a Calendar value, CreateYear writes into the Preview folder below the working
 * folder, and the tests read the files back, whole against stored fixtures or in part. The last
 * tests need no database and check the helpers for names, months and template sections by tables
 * of cases.
 */
#include "main/calendar/modCalendarPages.h"

#include "support/TestEnvironment.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

using modCalendarPages::Calendar;
using modCalendarPages::Run;

namespace {

const QString kFixtures = QStringLiteral(BVN_TEST_FIXTURES_DIR "/calendar/");
// The same calendar gives different names by run: with events.php as web file name the preview
// writes 12_events.htm and the publishing run 12_events.php.
const Run kPreview{true, false};
const Run kPublish{false, true};

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// January 2005 of calendar 12: a choir with text, place, times and two dates (one at a time of
// day), a plain bake sale on the same day, a walk with a place only, and an activity of another
// calendar on the same day that no page may show.
class CalendarPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Month names reach the pages and whole files are compared, so the locale must not come
        // from the machine. The default is set for the whole process and outlasts the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Db::OpenOptions options;
        options.create = true;
        db = Db::open(TestEnvironment::home() + QStringLiteral("bvn.mdb"), QStringLiteral("test.calendar.pages"), options);
        modSchema::CreateMainDatabase(db);
        // Opening a file for writing does not create its folder, so Cache has to be there before
        // writeTemplate stores a template in it.
        QDir().mkpath(TestEnvironment::home() + QStringLiteral("Preview"));
        QDir().mkpath(TestEnvironment::home() + QStringLiteral("Cache"));
        db.exec(QStringLiteral("INSERT INTO Content (ContentID, HTML) VALUES (5, '<p>Bring <b>music</b> &amp; water</p>')"));
        // An empty QVariant is stored as NULL. Activity 1 alone has a row in Content; the 0 of the
        // others matches none.
        const struct { int id; int calendar; int content; QVariant name, place, starts, ends; } activities[] = {
            {1, 12, 5, QStringLiteral("Choir <practice> & songs"), QStringLiteral("Town \"hall\""), QStringLiteral("7 pm"), QStringLiteral("9 pm")},
            {2, 12, 0, QStringLiteral("Bake sale"), QVariant(), QVariant(), QVariant()},
            {3, 12, 0, QStringLiteral("Walk \u03a9"), QStringLiteral("Park"), QVariant(), QStringLiteral("noon")},
            {4, 13, 0, QStringLiteral("Other calendar"), QVariant(), QVariant(), QVariant()},
        };
        for (const auto &a : activities)
            db.exec(QStringLiteral("INSERT INTO Activity (ActivityID, PublicationID, ContentID, ActivityName, Location, ActivityTime, "
                                   "ActivityEndTime) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {a.id, a.calendar, a.content, a.name, a.place, a.starts, a.ends});
        // Occurrence 58 has neither text nor place and gets no detail page, 61 belongs to calendar
        // 13, and 62 falls in March, after the months written for a today of 20 January 2005.
        const struct { int id; int activity; const char *date; } dates[] = {
            {57, 1, "2005-01-03 19:00:00"}, {58, 2, "2005-01-03 00:00:00"}, {59, 1, "2005-01-17 00:00:00"},
            {60, 3, "2005-02-14 00:00:00"}, {61, 4, "2005-01-03 00:00:00"}, {62, 2, "2005-03-01 00:00:00"},
        };
        for (const auto &d : dates)
            db.exec(QStringLiteral("INSERT INTO ActivityInstance (ActivityInstanceID, ActivityID, ActivityDate) VALUES (?, ?, ?)"),
                    {d.id, d.activity, QString::fromLatin1(d.date)});
        cal.calendarId = 12;
        cal.calendarName = QStringLiteral("Town & Country");
        cal.workingFolder = TestEnvironment::home();
        cal.webFileName = QStringLiteral("calendar.htm");
        // A fixed day keeps the months written the same whenever the test runs: January and
        // February 2005, as no number of months is set here.
        cal.today = QDate(2005, 1, 20);
    }

    void TearDown() override { db.close(); }

    QString preview() const { return TestEnvironment::home() + QStringLiteral("Preview/"); }

    QStringList written() const
    {
        QStringList names = QDir(preview()).entryList(QDir::Files, QDir::Name);
        return names;
    }

    // Compares a written page with its expected file; a page that differs is kept beside the
    // test's temporary folder for a look.
    void expectPage(const QString &file, const QString &fixture)
    {
        const QByteArray actual = readBytes(preview() + file);
        const QByteArray expected = readBytes(kFixtures + fixture);
        if (actual != expected) {
            QDir().mkpath(QDir::tempPath() + QStringLiteral("/calendar-actual"));
            QFile out(QDir::tempPath() + QStringLiteral("/calendar-actual/") + fixture);
            if (out.open(QIODevice::WriteOnly))
                out.write(actual);
        }
        EXPECT_EQ(QString::fromUtf8(actual), QString::fromUtf8(expected)) << fixture.toStdString();
    }

    void writeTemplate(const QByteArray &text)
    {
        // The file is closed when f goes out of scope, before a caller starts a run. A second call
        // replaces the text, as WriteOnly truncates. Naming the file in cal makes later runs use
        // the template.
        QFile f(TestEnvironment::home() + QStringLiteral("Cache/cal.html"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        cal.htmlFile = QStringLiteral("cal.html");
    }

    Db db;
    Calendar cal;
};

TEST_F(CalendarPagesTest, PreviewWithoutTemplate)
{
    modCalendarPages::CreateYear(db, cal, kPreview);
    // One index, two months, three days and three details make nine files. The two activities of 3
    // January share one day page.
    EXPECT_EQ(written(), QStringList({"12_cal_200501.htm", "12_cal_200502.htm", "12_calendar.htm", "12_day_20050103.htm",
                                      "12_day_20050117.htm", "12_day_20050214.htm", "12_dtl_57.htm", "12_dtl_59.htm",
                                      "12_dtl_60.htm"}));
    expectPage(QStringLiteral("12_calendar.htm"), QStringLiteral("plain-index.htm"));
    expectPage(QStringLiteral("12_cal_200501.htm"), QStringLiteral("plain-month.htm"));
    expectPage(QStringLiteral("12_day_20050103.htm"), QStringLiteral("plain-day.htm"));
    expectPage(QStringLiteral("12_dtl_57.htm"), QStringLiteral("plain-detail.htm"));

    // A name outside Windows-1252 reaches the page intact; an end time alone writes no time line.
    const QString walk = QString::fromUtf8(readBytes(preview() + QStringLiteral("12_dtl_60.htm")));
    EXPECT_TRUE(walk.contains(QStringLiteral("<title>Walk \u03a9</title>")));
    EXPECT_TRUE(walk.contains(QStringLiteral("<b>Where:</b> Park")));
    EXPECT_FALSE(walk.contains(QStringLiteral("Time:")));
    EXPECT_TRUE(QString::fromUtf8(readBytes(preview() + QStringLiteral("12_cal_200502.htm")))
                    .contains(QStringLiteral("<a href=\"12_dtl_60.htm\">Walk \u03a9 (Park)</a>")));
}

TEST_F(CalendarPagesTest, PublishLinksWithoutPrefixAndKeepsTheExtension)
{
    cal.webFileName = QStringLiteral("events.php");
    // An earlier preview's pages of another extension stay; the run's own pages replace theirs.
    modCalendarPages::CreateYear(db, cal, kPreview);
    EXPECT_TRUE(QFile::exists(preview() + QStringLiteral("12_events.htm")));
    modCalendarPages::CreateYear(db, cal, kPublish);
    EXPECT_TRUE(QFile::exists(preview() + QStringLiteral("12_events.php")));
    // The files still carry the prefix 12_ on disk, which keeps calendars apart in Preview; the
    // links inside them leave it out.
    expectPage(QStringLiteral("12_cal_200501.php"), QStringLiteral("publish-month.php"));
    expectPage(QStringLiteral("12_dtl_57.php"), QStringLiteral("publish-detail.php"));
}

TEST_F(CalendarPagesTest, WithTemplate)
{
    // Archive and card are sections of the kind CutSections removes. The calendar section holds
    // its markup, with the name and content tags, inside one HTML comment, and the title tag is in
    // capitals to cover matching in another case.
    writeTemplate("<html><head><title>[BVN_TITLE]</title></head><body><!-- bvn_templatewizard -->"
                  "<!-- bvn_startarchive -->archive [bvn_contentarea]<!-- bvn_endarchive -->"
                  "<!-- bvn_startcalendar:<div align=\"center\"><h1>[bvn_publicationname]</h1>[bvn_contentarea]</div>:bvn_endcalendar -->"
                  "<!-- bvn_startcard -->card<!-- bvn_endcard --></body></html>");
    modCalendarPages::CreateYear(db, cal, kPreview);
    expectPage(QStringLiteral("12_calendar.htm"), QStringLiteral("template-index.htm"));
    expectPage(QStringLiteral("12_cal_200501.htm"), QStringLiteral("template-month.htm"));
    expectPage(QStringLiteral("12_day_20050103.htm"), QStringLiteral("template-day.htm"));
    expectPage(QStringLiteral("12_dtl_57.htm"), QStringLiteral("template-detail.htm"));
}

TEST_F(CalendarPagesTest, TemplateEdgeCases)
{
    // The index page takes the content-area tag in any case, the other pages only as written.
    writeTemplate("<p>[BVN_CONTENTAREA]</p>");
    modCalendarPages::CreateYear(db, cal, kPreview);
    EXPECT_TRUE(readBytes(preview() + QStringLiteral("12_calendar.htm")).contains("January 2005"));
    // With no tag matched there is no place for the month, so the template comes out unchanged
    // after the charset line.
    EXPECT_EQ(readBytes(preview() + QStringLiteral("12_cal_200501.htm")),
              QByteArray("<meta charset=\"utf-8\"><p>[BVN_CONTENTAREA]</p>"));

    // An empty template file: the body alone, without the plain header.
    writeTemplate("");
    modCalendarPages::CreateYear(db, cal, kPreview);
    // cal still names the template here, so an empty file is not the same as having no template,
    // where the page gets its header and title.
    const QByteArray month = readBytes(preview() + QStringLiteral("12_cal_200501.htm"));
    EXPECT_FALSE(month.contains("<title>"));
    EXPECT_TRUE(month.endsWith("</body></html>"));
}

TEST_F(CalendarPagesTest, WeekRowsOfAMonth)
{
    // Weeks start on Sunday, so the rows are the blank days before the 1st plus the days of the
    // month, in sevens rounded up. November 2003 has 6 + 30 = 36, six rows; February 2005 starts
    // on a Tuesday with 2 + 28 = 30, five rows.
    const struct { QDate month; int rows; const char *why; } cases[] = {
        {QDate(2009, 2, 1), 4, "28 days from a Sunday fill four weeks"},
        {QDate(2003, 11, 1), 6, "30 days from a Saturday reach a sixth week"},
        {QDate(2005, 1, 1), 6, "31 days from a Saturday"},
        {QDate(2005, 2, 1), 5, "an ordinary month"},
    };
    for (const auto &c : cases) {
        modCalendarPages::CreateCalendar(db, cal, c.month, QStringLiteral("p"), kPreview);
        const QString file = QStringLiteral("12_cal_") + c.month.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".htm");
        EXPECT_EQ(readBytes(preview() + file).count("<tr height=100>"), c.rows) << c.why;
        // CreateMonth returns its table as text with two rows more than the weeks: 8 for January
        // 2005.
        EXPECT_EQ(modCalendarPages::CreateMonth(db, cal, c.month, kPreview).count(QStringLiteral("<tr border=1>")), c.rows + 2) << c.why;
    }
}

TEST_F(CalendarPagesTest, AWebFileNameThatLeavesPreviewIsRefused)
{
    // The web file name becomes part of a path, so a parent folder, a slash, a backslash and bare
    // dots are refused with one message and before the first page is written.
    for (const char *name : {"../calendar.htm", "sub/calendar.htm", "a\\b.htm", ".."}) {
        ScopedAnswers answers;
        answers.answerAll(0);
        cal.webFileName = QString::fromLatin1(name);
        modCalendarPages::CreateYear(db, cal, kPublish);
        EXPECT_EQ(answers.count(), 1) << name;
        EXPECT_TRUE(written().isEmpty()) << name;
        // Taken from Preview, ../calendar.htm would land here in the working folder.
        EXPECT_FALSE(QFile::exists(TestEnvironment::home() + QStringLiteral("calendar.htm"))) << name;
    }
}

TEST(CalendarPageNames, ExtensionAndIndexFile)
{
    // A local page keeps htm or html in the case given, while another extension such as php turns
    // into htm. For the web the extension stays as it is.
    const struct { const char *web; bool local; const char *ext, *index; } cases[] = {
        {"calendar.htm", true, "htm", "calendar.htm"},
        {"calendar.HTML", true, "HTML", "calendar.HTML"},
        {"CALENDAR.HTM", false, "HTM", "CALENDAR.HTM"},
        {"events.php", true, "htm", "events.htm"},
        {"events.php", false, "php", "events.php"},
        {"calendar", true, "htm", ".htm"},
        {"calendar", false, "calendar", "calendar"},
        {"", false, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(modCalendarPages::PageExtension(QString::fromLatin1(c.web), c.local), QString::fromLatin1(c.ext)) << c.web;
        EXPECT_EQ(modCalendarPages::IndexFileName(QString::fromLatin1(c.web), c.local), QString::fromLatin1(c.index)) << c.web;
    }
}

TEST(CalendarPageNames, MonthsOfTheIndexPage)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate today(2005, 3, 17);
    // Counted from March 2005, 4 runs from this month to June and -4 from December to this month,
    // both ends included. 0 acts as 2. 40 reaches from three months back to two ahead, 120 from
    // six back to five ahead, and 7 takes the two months after this one.
    const struct { qint32 setting; const char *period; } cases[] = {
        {0, "Mar 2005 - Apr 2005"},  {2, "Mar 2005 - Apr 2005"},  {4, "Mar 2005 - Jun 2005"},
        {6, "Mar 2005 - Aug 2005"},  {12, "Mar 2005 - Feb 2006"}, {40, "Dec 2004 - May 2005"},
        {120, "Sep 2004 - Aug 2005"}, {-2, "Feb 2005 - Mar 2005"}, {-4, "Dec 2004 - Mar 2005"},
        {-6, "Oct 2004 - Mar 2005"}, {-12, "Apr 2004 - Mar 2005"}, {7, "Apr 2005 - May 2005"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modCalendarPages::PeriodText(modCalendarPages::MonthsShown(c.setting, today)), QString::fromLatin1(c.period))
            << c.setting;
}

TEST(CalendarPageNames, CuttingSectionsAlwaysEnds)
{
    // A cut runs from the start marker through the end marker that follows it. In the last two
    // cases an end stands before the start: taking it for the section's end would leave the start
    // in place to be found again, so the search has to go on behind the start.
    const struct { const char *in, *out, *why; } cases[] = {
        {"a<!-- bvn_startArchive x bvn_endarchive -->b", "ab", "markers in any case"},
        {"a<!-- bvn_startnewsletter 1 bvn_endnewsletter -->b<!-- bvn_startnewsletter 2 bvn_endnewsletter -->c", "abc", "every section"},
        {"bvn_endcard -->a<!-- bvn_startcard x", "bvn_endcard -->a<!-- bvn_startcard x", "an end before its start stays"},
        {"bvn_endcard -->a<!-- bvn_startcard x bvn_endcard -->b", "bvn_endcard -->ab", "a stray end marker first"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modCalendarPages::CutSections(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.why;
}

}
