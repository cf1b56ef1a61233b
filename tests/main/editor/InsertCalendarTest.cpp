// Insert > Calendar Activities in the content editor, worked through the menu and the Insert
// Calendar dialog on a main database holding two calendars: the day list written at the caret,
// the week table with its formatting, and a cancelled dialog that leaves the text alone.

#include "CalendarData.h"
#include "EditorFixture.h"

#include "main/editor/frmDateRange.h"
#include "main/editor/modActivityText.h"
#include "main/editor/modEditorTables.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

using namespace CalendarData;

namespace {

// Builds on EditorTest's shown editor and open database by storing two calendars, whose ids the
// tests pass to activity(). insert() then runs the whole command, so a test stores its activities
// first, calls insert(), and compares the text or table left in rtc.
class InsertCalendarTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because db() hands out the main database connection
        // that it opens, and both publications are stored through it.
        EditorTest::SetUp();
        // Sorted first, so the dialog starts with the other one.
        other = publication(db(), QStringLiteral("Art Club"));
        town = publication(db(), QStringLiteral("Town Events"));
    }

    // Runs the menu command, the dialog answered with the town calendar, the day, and the day or
    // week option; or cancelled.
    void insert(const QDate &day, bool week, bool cancel = false)
    {
        bool asked = false;
        // The handler has to be in place before the action is triggered, since it answers the
        // dialog from within that call. It returns the same empty value in each case, so the
        // button it clicks is what tells OK from Cancel.
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            EXPECT_EQ(r.formName, QStringLiteral("frmDateRange")) << r.text.toStdString();
            // A request that carries no frmDateRange gives a null pointer here; the handler then
            // leaves asked false, and the check after the trigger fails.
            auto *d = qobject_cast<frmDateRange *>(r.extra.value<QObject *>());
            if (!d)
                return {};
            asked = true;
            // The dialog opens on Art Club, so picking Town Events by its text shows that the list
            // follows the choice and not the starting entry.
            d->cboView->setCurrentIndex(d->cboView->findText(QStringLiteral("Town Events")));
            d->Calendar1->setValue(Calendar::DateValue(day));
            // Nothing is clicked for the day list, which therefore relies on the day option being
            // the one the dialog starts with.
            if (week)
                QTest::mouseClick(d->findChild<QRadioButton *>(QStringLiteral("optInsert_1")), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton *>(QLatin1String(cancel ? "cmdCancel" : "cmdOK")),
                              Qt::LeftButton);
            return {};
        });
        // The menu is never popped up, so its aboutToShow signal is emitted by hand to bring the
        // command's enabled state up to date. A disabled QAction ignores trigger(), which is why
        // that state is asserted before the command runs.
        form->mnuInsert->aboutToShow();
        ASSERT_TRUE(form->mnuInsertCalendar->isEnabled());
        form->mnuInsertCalendar->trigger();
        EXPECT_TRUE(asked);
        MessageBox::setAnswerer({});
    }

    qint32 town = 0;
    qint32 other = 0;
};

}

// The cases share one database and run in order, so activities stored by an earlier case are still
// there for later ones. Each case asks for its own day to keep them apart. The order matters too:
// the last case adds an activity on Dec 8, after the Dec 8 case has been checked.
TEST_F(InsertCalendarTest, TheDayListWritesTheChosenCalendarsActivitiesOfTheDay)
{
    const struct {
        QDate day;
        std::function<void(qint32 town, qint32 other)> store;
        const char *expected;
        const char *why;
    } cases[] = {
        {{2004, 12, 6}, [](qint32, qint32) {}, "Activities for Monday, Dec 6, 2004",
         "no activity: the heading alone, no line break after it"},
        {{2004, 12, 7},
         [](qint32 town, qint32) {
             activity(Db(modBrevant::m_oMainDatabase), town, QStringLiteral("Craft Fair"), QStringLiteral("Town Hall"),
                      QStringLiteral("7:00 PM"), QStringLiteral("9:00 PM"), {at(2004, 12, 7, 19)});
         },
         "Activities for Tuesday, Dec 7, 2004\n\nCraft Fair\nLocation: Town Hall\nWhen: 7:00 PM - 9:00 PM",
         "name, location and both times each on a line of their own"},
        {{2004, 12, 8},
         [](qint32 town, qint32) {
             // All three activities get the same stored date, so their order in the list comes
             // from the activity id, which is the order of storing.
             const Db db = modBrevant::m_oMainDatabase;
             activity(db, town, QStringLiteral("Start only"), Null, QStringLiteral("10:00 AM"), Null, {at(2004, 12, 8)});
             activity(db, town, QStringLiteral("End only"), QString(), Null, QStringLiteral("4:00 PM"),
                      {at(2004, 12, 8)});
             // The Null name still takes up its line. After "End only" come the two breaks that
             // separate activities, then an empty name, then the break before "Location: Park",
             // which makes three breaks in a row in the expected text.
             activity(db, town, Null, QStringLiteral("Park"), QString(), QString(), {at(2004, 12, 8)});
         },
         "Activities for Wednesday, Dec 8, 2004\n\nStart only\nWhen: 10:00 AM\n\nEnd only\n\n\nLocation: Park",
         "a start alone, an end without a start, a Null name; empty or Null locations give no line"},
        {{2004, 12, 9},
         [](qint32 town, qint32 other) {
             const Db db = modBrevant::m_oMainDatabase;
             // Stored in another order than the day runs.
             activity(db, town, QStringLiteral("Evening"), Null, QStringLiteral("8 PM"), Null, {at(2004, 12, 9, 20)});
             // One activity with occurrences at 9 and 15 o'clock. The list runs Twice (9), Same
             // hour, later id (9), Twice (15), Evening (20), although Evening was stored first and
             // has no later id to push it down.
             activity(db, town, QStringLiteral("Twice"), Null, Null, Null, {at(2004, 12, 9, 9), at(2004, 12, 9, 15)});
             activity(db, town, QStringLiteral("Same hour, later id"), Null, Null, Null, {at(2004, 12, 9, 9)});
             activity(db, other, QStringLiteral("Other calendar"), Null, Null, Null, {at(2004, 12, 9, 12)});
             activity(db, town, QStringLiteral("Next day"), Null, Null, Null, {at(2004, 12, 10)});
             // One minute before midnight, and the activity above on Dec 10, probe both edges of
             // the day.
             activity(db, town, QStringLiteral("Day before"), Null, Null, Null, {at(2004, 12, 8, 23, 59)});
         },
         "Activities for Thursday, Dec 9, 2004\n\nTwice\n\nSame hour, later id\n\nTwice\n\nEvening\nWhen: 8 PM",
         "by stored date, then activity id; two occurrences twice; other calendars and days left out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        c.store(town, other);
        // Start 0 with length -1 selects the whole text, and replacing it with an empty string
        // clears the previous case's list. Without this the lists would pile up and the comparison
        // would fail.
        rtc->setSelStart(0);
        rtc->setSelLength(-1);
        rtc->setSelText(QString());
        insert(c.day, false);
        EXPECT_EQ(rtc->text(), QLatin1String(c.expected));
        // Zero means the caret is in no table: the day list is plain text.
        EXPECT_EQ(rtc->tableAtInputPosition(), 0);
    }
}

TEST_F(InsertCalendarTest, TheDayListReplacesTheSelectionAndFollowsThePublicationsDatePattern)
{
    // The stored hour, 18, only places the activity in the day. With both time texts Null, the
    // expected text has no "When:" line.
    activity(db(), town, QStringLiteral("Choir"), Null, Null, Null, {at(2004, 12, 6, 18)});
    type(QStringLiteral("Before REPLACED after"));
    // "Before " is 7 characters long and "REPLACED" is 8, so exactly that word is selected and the
    // spaces on both sides survive.
    rtc->setSelStart(7);
    rtc->setSelLength(8);
    // Set before the command runs, as the heading is written then. The pattern turns "Dec 6, 2004"
    // into "6 December 2004", while the weekday in front stays.
    form->m_oSettings()->m_sDateFormat = QStringLiteral("d mmmm yyyy");
    insert(QDate(2004, 12, 6), false);
    EXPECT_EQ(rtc->text(), QStringLiteral("Before Activities for Monday, 6 December 2004\n\nChoir after"));
    EXPECT_TRUE(form->m_bChanged);
}

TEST_F(InsertCalendarTest, CancellingTheDialogLeavesTheText)
{
    type(QStringLiteral("Unchanged"));
    // Cleared after typing, so that a true value at the end could only come from the cancelled
    // command.
    form->m_bChanged = false;
    insert(QDate(2004, 12, 6), true, true);
    EXPECT_EQ(rtc->text(), QStringLiteral("Unchanged"));
    EXPECT_EQ(rtc->tableNext(0), 0);
    EXPECT_FALSE(form->m_bChanged);
}

TEST_F(InsertCalendarTest, TheWeekTableListsTheChosenCalendarsDaysFromSundayToSaturday)
{
    // The two occurrences fall on the first and last day of the week, Sunday Dec 5 and Saturday
    // Dec 11, so both edges must be included. "Next week", on Sunday Dec 12, must fall outside.
    activity(db(), town, QStringLiteral("Market"), QStringLiteral("Square"), QStringLiteral("8:00 AM"),
             QStringLiteral("1:00 PM"), {at(2004, 12, 5, 8), at(2004, 12, 11, 8)});
    activity(db(), town, QStringLiteral("Carols"), Null, QStringLiteral("7:00 PM"), Null, {at(2004, 12, 8, 19)});
    // Stored after Carols but held at 12 rather than 19 o'clock, so it comes first in the Dec 8
    // cell. Its end time has no start, so no time line appears. Cells also leave out the
    // "Location:" and "When:" labels of the day list.
    activity(db(), town, QStringLiteral("Talk"), QStringLiteral("Library"), Null, QStringLiteral("3 PM"),
             {at(2004, 12, 8, 12)});
    // Another calendar's activities stay out of the table, as they stay out of the day list.
    activity(db(), other, QStringLiteral("Life Drawing"), QStringLiteral("Studio"), Null, Null, {at(2004, 12, 8, 10)});
    activity(db(), town, QStringLiteral("Next week"), Null, Null, Null, {at(2004, 12, 12)});
    // The editor's ContentArea must match the name of an area in the settings for the table to
    // take on that area's font.
    form->ContentArea = QStringLiteral("Main Story");
    form->m_oSettings()->ContentAreas().Add(QStringLiteral("Main Story"))->FontName = QStringLiteral("Courier New");

    // A Wednesday: the table starts on the Sunday before.
    insert(QDate(2004, 12, 8), true);

    // Asking for the table after 0 gives the first one, and a result of 0 means there is none. The
    // later checks all need this id, hence the assertion.
    const int table = rtc->tableNext(0);
    ASSERT_NE(table, 0);
    ASSERT_EQ(rtc->tableRows(table), 2);
    ASSERT_EQ(rtc->tableColumns(table), 7);
    const QString expected[7] = {
        "Dec 5\n\nMarket\nSquare\n8:00 AM - 1:00 PM",
        "Dec 6",
        "Dec 7",
        "Dec 8\n\nTalk\nLibrary\n\nCarols\n7:00 PM",
        "Dec 9",
        "Dec 10",
        "Dec 11\n\nMarket\nSquare\n8:00 AM - 1:00 PM",
    };
    const QStringList days = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    EXPECT_EQ(modActivityText::WeekdayNames(), days);
    for (int k = 1; k <= 7; ++k) {
        // Table rows and columns count from 1, the lists of expected texts from 0.
        EXPECT_EQ(rtc->tableCellText(table, 1, k), days.at(k - 1)) << k;
        EXPECT_EQ(rtc->tableCellText(table, 2, k), expected[k - 1]) << k;
    }

    // The caret rests at the start of the first cell; the new table has its borders.
    EXPECT_EQ(rtc->selStart(), rtc->tableCellStart(table, 1, 1) - 1);
    EXPECT_EQ(rtc->selLength(), 0);
    EXPECT_EQ(rtc->tableAtInputPosition(), table);
    EXPECT_EQ(form->mnuTableProperties->text(), QStringLiteral("Hide &Borders"));
    EXPECT_EQ(rtc->tableCellAttribute(table, 2, 7, 5), modEditorTables::ThinBorder);

    // The day names bold and centred, the whole table small in the content area's font.
    const auto cellFormat = [&](int row, int column) {
        // Moves the caret, so these checks come after those on where the command left it. Cell
        // starts count from 1 and caret positions from 0, so using the value unchanged puts the
        // caret just behind the cell's first character, as after the "S" of "Sunday".
        rtc->setSelStart(rtc->tableCellStart(table, row, column));
        return std::make_tuple(rtc->fontBold(), rtc->alignment(), rtc->fontSize(), rtc->fontName());
    };
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(cellFormat(1, k), std::make_tuple(1, 2, 8.0, QStringLiteral("Courier New"))) << k;
        EXPECT_EQ(cellFormat(2, k), std::make_tuple(0, 0, 8.0, QStringLiteral("Courier New"))) << k;
    }
}

TEST_F(InsertCalendarTest, WithoutTheContentAreaTheWeekTableKeepsTheTextsFont)
{
    // Read before the insertion, to compare with the font inside the table. No ContentArea is set
    // in this test, so only the size changes, to 8.
    const QString font = rtc->fontName();
    // A Wednesday whose week runs from Sunday Dec 26 to Saturday Jan 1, so the columns must carry
    // on across the end of the month and the year.
    insert(QDate(2004, 12, 29), true);
    const int table = rtc->tableNext(0);
    ASSERT_NE(table, 0);
    EXPECT_EQ(rtc->tableCellText(table, 2, 1), QStringLiteral("Dec 26"));
    EXPECT_EQ(rtc->tableCellText(table, 2, 7), QStringLiteral("Jan 1"));
    rtc->setSelStart(rtc->tableCellStart(table, 2, 7));
    EXPECT_EQ(rtc->fontName(), font);
    EXPECT_EQ(rtc->fontSize(), 8.0);
}

TEST_F(InsertCalendarTest, TheCommandIsOfferedOnlyOutsideTables)
{
    form->mnuInsert->aboutToShow();
    EXPECT_TRUE(form->mnuInsertCalendar->isEnabled());
    rtc->tableInsert(2, 2);
    // Emitted again because the caret now stands in the new table and the menu has to take that
    // into account.
    form->mnuInsert->aboutToShow();
    EXPECT_FALSE(form->mnuInsertCalendar->isEnabled());
}
