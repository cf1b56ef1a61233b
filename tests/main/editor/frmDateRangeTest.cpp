// The Insert Calendar dialog worked through its real controls on a real main database: the
// calendars it offers, the activity days it highlights as the user browses, and the day or the
// Sunday-to-Saturday week it hands back.

#include "CalendarData.h"

#include "main/editor/frmDateRange.h"
#include "main/editor/modActivityText.h"
#include "main/ground/Calendar.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/HelpViewer.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace CalendarData;

namespace {

// A data folder made by the set-up step with the main database open, and "today" Wednesday
// 15 December 2004.
class DateRangeTest : public ::testing::Test
{
protected:
    // The folder has to be prepared before the database in it can be opened, and the clock is set
    // before a dialog asks for today. The time of 10:30 lets a test see that it is dropped from
    // the answer.
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        const QString data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("daterange.main"));
        clock.current = at(2004, 12, 15, 10, 30);
        Clock::install(&clock);
    }

    void TearDown() override
    {
        // The clock is a member of the fixture and goes with it, so the pointer to it has to be
        // withdrawn first.
        Clock::install(nullptr);
        modBrevant::m_oMainDatabase.close();
    }

    static Db db() { return modBrevant::m_oMainDatabase; }

    // Shows a fresh dialog as the editor does and lets `user` work it while it is up.
    std::unique_ptr<frmDateRange> run(const std::function<void(frmDateRange &)> &user)
    {
        // The dialog is handed back after it has closed, so a test can read Date1, Date2 and the
        // other answers from it.
        auto dialog = std::make_unique<frmDateRange>();
        bool asked = false;
        // showModal calls this with the dialog already visible, passed as an object in `extra`.
        // `user` runs inside that call and is expected to close the dialog.
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            // A message box would arrive here as well; its form name differs, and its text is then
            // printed with the failure.
            EXPECT_EQ(r.formName, QStringLiteral("frmDateRange")) << r.text.toStdString();
            auto *d = qobject_cast<frmDateRange *>(r.extra.value<QObject *>());
            EXPECT_TRUE(d && d->isVisible());
            asked = true;
            if (d)
                user(*d);
            return {};
        });
        dialog->showModal();
        EXPECT_TRUE(asked) << "the dialog never came up";
        EXPECT_FALSE(dialog->isVisible());
        return dialog;
    }

    Clock::TestClock clock;
};

// Controls are found by object name, so renaming one in the form shows up when the tests run and
// not when they compile.
template <typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void press(QWidget &w, const char *name)
{
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// Index 0 is the single day, 1 the whole week, the same numbers that SelectionRange reports.
void option(frmDateRange &d, int index)
{
    QTest::mouseClick(child<QRadioButton>(d, index == 0 ? "optInsert_0" : "optInsert_1"), Qt::LeftButton);
}

// Clicks the day in the grid of the month on show (a grey day of a neighbouring month too).
void clickDay(Calendar *cal, const QDate &date)
{
    const QDate month = Calendar::ToDate(cal->ViewMonth());
    // Qt numbers Monday 1 to Sunday 7, and % 7 turns Sunday into 0. 1 December 2004 is a
    // Wednesday, so the grid starts three days earlier, on 28 November.
    const QDate gridStart = month.addDays(-(month.dayOfWeek() % 7));
    const qint64 index = gridStart.daysTo(date);
    // Six weeks of seven days. A date outside the grid has no cell to click.
    ASSERT_TRUE(index >= 0 && index < 42) << date.toString().toStdString();
    // Weeks count from 1, weekdays from 0. 3 January 2005 lies 36 days after 28 November, so it is
    // in week 6, column 1, the Monday.
    const Calendar::Box box = cal->cell(1 + int(index / 7), int(index % 7));
    QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
}

void clickNextMonth(Calendar *cal)
{
    const Calendar::Box box = cal->headerBox(2);
    QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
}

// Sorted because the order inside the set is not what is being checked; weekFrom builds its list
// in ascending order to match.
QList<double> selectedDays(const Calendar *cal)
{
    QList<double> days;
    for (const HighlightedDay &d : cal->selectionSet())
        days << d.HighlightedDate;
    std::sort(days.begin(), days.end());
    return days;
}

QList<double> highlightedDays(const Calendar *cal)
{
    QList<double> days;
    for (const HighlightedDay &d : cal->highlightSet())
        days << d.HighlightedDate;
    std::sort(days.begin(), days.end());
    return days;
}

QList<double> weekFrom(const QDate &sunday)
{
    QList<double> days;
    for (int i = 0; i < 7; ++i)
        days << Calendar::DateValue(sunday.addDays(i));
    return days;
}

}

TEST_F(DateRangeTest, OffersTheCalendarsByNameAndHighlightsTheChosenOnesDays)
{
    // Added before Art Club, so a list in order of creation would differ from the expected order
    // by name.
    const qint32 town = publication(db(), QStringLiteral("Town Events"));
    const qint32 art = publication(db(), QStringLiteral("Art Club"));
    publication(db(), QStringLiteral("Monthly Newsletter"), 0);
    // Two occurrences and a second activity on one day: one highlighted day.
    activity(db(), art, QStringLiteral("Pottery"), Null, Null, Null, {at(2004, 12, 6, 10), at(2004, 12, 6, 19)});
    // One minute before midnight still counts for the 20th: the time of day is left out of the
    // highlight.
    activity(db(), art, QStringLiteral("Sketching"), Null, Null, Null, {at(2004, 12, 6), at(2004, 12, 20, 23, 59)});
    // The range runs to the first of the next month at midnight, that instant included.
    activity(db(), art, QStringLiteral("New Year Show"), Null, Null, Null, {at(2005, 1, 1)});
    // 30 November is visible as a grey day in December's grid, yet it gets no highlight: the range
    // is the month, not the grid.
    activity(db(), art, QStringLiteral("Last Month"), Null, Null, Null, {at(2004, 11, 30, 20)});
    activity(db(), town, QStringLiteral("Market"), Null, Null, Null, {at(2004, 12, 9, 8)});
    activity(db(), town, QStringLiteral("Parade"), Null, Null, Null, {at(2005, 1, 1, 15)});

    run([&](frmDateRange &d) {
        QStringList names;
        for (int i = 0; i < d.cboView->count(); ++i)
            names << d.cboView->itemText(i);
        EXPECT_EQ(names, QStringList({QStringLiteral("Art Club"), QStringLiteral("Town Events")}));
        // The first name in the list is chosen on opening, without a click.
        EXPECT_EQ(d.PublicationID, art);
        EXPECT_EQ(highlightedDays(d.Calendar1), QList<double>({day(2004, 12, 6), day(2004, 12, 20), day(2005, 1, 1)}));

        // Another calendar replaces every highlight of the first; its day-time occurrence on
        // the first of next month is past the range.
        d.cboView->setCurrentIndex(1);
        EXPECT_EQ(d.PublicationID, town);
        EXPECT_EQ(highlightedDays(d.Calendar1), QList<double>({day(2004, 12, 9)}));

        // The next month by its arrow brings that month's days.
        clickNextMonth(d.Calendar1);
        EXPECT_EQ(Calendar::ToDate(d.Calendar1->ViewMonth()), QDate(2005, 1, 1));
        // The afternoon of 1 January, left out under December, falls inside January's own range.
        EXPECT_EQ(highlightedDays(d.Calendar1), QList<double>({day(2005, 1, 1)}));
        press(d, "cmdCancel");
    });
}

TEST_F(DateRangeTest, ADayPickedInTheNextMonthsGreyDaysBringsThatMonthsHighlights)
{
    const qint32 art = publication(db(), QStringLiteral("Art Club"));
    activity(db(), art, QStringLiteral("Pottery"), Null, Null, Null, {at(2004, 12, 6), at(2005, 1, 12)});
    run([&](frmDateRange &d) {
        // The grid of December 2004 ends with 1 to 8 January.
        clickDay(d.Calendar1, QDate(2005, 1, 3));
        EXPECT_EQ(Calendar::ToDate(d.Calendar1->ViewMonth()), QDate(2005, 1, 1));
        // 6 December has gone: a new month replaces the highlights and does not add to them.
        EXPECT_EQ(highlightedDays(d.Calendar1), QList<double>({day(2005, 1, 12)}));
        press(d, "cmdOK");
        EXPECT_EQ(d.Date1, day(2005, 1, 3));
    });
}

TEST_F(DateRangeTest, WithoutACalendarTheListIsEmptyAndInsertStillGivesTheDay)
{
    publication(db(), QStringLiteral("Monthly Newsletter"), 0);
    const auto d = run([&](frmDateRange &d) {
        EXPECT_EQ(d.cboView->count(), 0);
        clickNextMonth(d.Calendar1);
        // Changing the month queries again even with no calendar chosen, and that has to come out
        // empty without a message.
        EXPECT_TRUE(d.Calendar1->highlightSet().isEmpty());
        // The view is January by now. Its grid starts on 26 December, so the 4th is 9 days in:
        // week 2, column 2.
        clickDay(d.Calendar1, QDate(2005, 1, 4));
        press(d, "cmdOK");
    });
    EXPECT_EQ(d->Date1, day(2005, 1, 4));
    EXPECT_EQ(d->SelectionRange, 0);
    EXPECT_EQ(d->PublicationID, 0);
}

TEST_F(DateRangeTest, InsertUntouchedGivesTodayWithoutItsTimeAndTheFirstCalendar)
{
    publication(db(), QStringLiteral("Town Events"));
    const qint32 art = publication(db(), QStringLiteral("Art Club"));
    const auto d = run([&](frmDateRange &d) { press(d, "cmdOK"); });
    EXPECT_EQ(d->Date1, day(2004, 12, 15));
    // 0 means there is no second day; it is filled for a week only.
    EXPECT_EQ(d->Date2, 0);
    EXPECT_EQ(d->SelectionRange, 0);
    EXPECT_EQ(d->PublicationID, art);
}

// Each case runs twice, through WeekOf alone and through the dialog, so the two have to agree on
// where a week starts and ends.
TEST_F(DateRangeTest, TheWeekRunsFromTheSundayOnOrBeforeTheDayToTheSaturdayAfter)
{
    const struct {
        QDate day;
        QDate sunday;
        QDate saturday;
        const char *why;
    } cases[] = {
        {{2004, 12, 1}, {2004, 11, 28}, {2004, 12, 4}, "a Wednesday: the week starts in the month before"},
        {{2004, 12, 29}, {2004, 12, 26}, {2005, 1, 1}, "the week across the year's end"},
        {{2004, 12, 5}, {2004, 12, 5}, {2004, 12, 11}, "a Sunday starts its own week"},
        {{2004, 12, 11}, {2004, 12, 5}, {2004, 12, 11}, "a Saturday ends its own week"},
        {{2008, 3, 1}, {2008, 2, 24}, {2008, 3, 1}, "across a leap day"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QDate first;
        QDate last;
        modActivityText::WeekOf(c.day, first, last);
        EXPECT_EQ(first, c.sunday);
        EXPECT_EQ(last, c.saturday);

        const auto d = run([&](frmDateRange &d) {
            // The day is set before the week option is clicked, so the option has to build its
            // week from the current day and not from today.
            d.Calendar1->setValue(Calendar::DateValue(c.day));
            option(d, 1);
            EXPECT_EQ(selectedDays(d.Calendar1), weekFrom(c.sunday));
            press(d, "cmdOK");
        });
        // Both ends belong to the week: for 1 December 2004 they are 28 November and 4 December,
        // six days apart.
        EXPECT_EQ(d->Date1, Calendar::DateValue(c.sunday));
        EXPECT_EQ(d->Date2, Calendar::DateValue(c.saturday));
        EXPECT_EQ(d->SelectionRange, 1);
    }
}

TEST_F(DateRangeTest, InWeekModeTheSelectedWeekFollowsEachClickAndTheDayOptionClearsIt)
{
    run([&](frmDateRange &d) {
        option(d, 1);
        // Today is Wednesday the 15th, so the week begins on the 12th.
        EXPECT_EQ(selectedDays(d.Calendar1), weekFrom(QDate(2004, 12, 12)));
        clickDay(d.Calendar1, QDate(2004, 12, 22));
        EXPECT_EQ(selectedDays(d.Calendar1), weekFrom(QDate(2004, 12, 19)));
        EXPECT_EQ(d.SelectionRange, 1);

        option(d, 0);
        EXPECT_TRUE(d.Calendar1->selectionSet().isEmpty());
        EXPECT_EQ(d.SelectionRange, 0);
        // With the day option a click moves the current day only.
        clickDay(d.Calendar1, QDate(2004, 12, 23));
        EXPECT_TRUE(d.Calendar1->selectionSet().isEmpty());
        press(d, "cmdOK");
        EXPECT_EQ(d.Date1, day(2004, 12, 23));
        // The week chosen earlier must leave no end date behind once the day option is back.
        EXPECT_EQ(d.Date2, 0);
    });
}

TEST_F(DateRangeTest, CancelEscAndTheCloseBoxInsertNothing)
{
    const struct {
        const char *how;
        std::function<void(frmDateRange &)> close;
    } cases[] = {
        {"Cancel", [](frmDateRange &d) { press(d, "cmdCancel"); }},
        {"Esc", [](frmDateRange &d) { QTest::keyClick(d.Calendar1, Qt::Key_Escape); }},
        {"close box", [](frmDateRange &d) { d.close(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        const auto d = run([&](frmDateRange &d) {
            // With a week already selected, this also shows that a selection by itself inserts
            // nothing.
            option(d, 1);
            c.close(d);
            EXPECT_FALSE(d.isVisible());
        });
        // 0 is how the dialog says that nothing is to be inserted.
        EXPECT_EQ(d->Date1, 0);
    }
}

TEST_F(DateRangeTest, F1AndTheHelpButtonOpenTheInsertCalendarTopic)
{
    const struct {
        const char *how;
        std::function<void(frmDateRange &)> ask;
    } cases[] = {
        {"F1 in the calendar", [](frmDateRange &d) { QTest::keyClick(d.Calendar1, Qt::Key_F1, Qt::ShiftModifier); }},
        {"F1 in the list", [](frmDateRange &d) { QTest::keyClick(d.cboView, Qt::Key_F1); }},
        {"Help button", [](frmDateRange &d) { press(d, "cmdHelp"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        run([&](frmDateRange &d) {
            c.ask(d);
            // The dialog still answers to its buttons after help was opened, so the viewer does
            // not hold it up.
            press(d, "cmdCancel");
        });
        HelpViewer *viewer = nullptr;
        // The viewer is a window of its own that outlives the dialog, so it is looked for among
        // the top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<HelpViewer *>(w))
                viewer = v;
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->topic().toLocalFile().endsWith(QLatin1String("/help/v2/inserting_calendar_content.htm")))
            << viewer->topic().toString().toStdString();
        // Removed so that the next way of asking cannot pass on the viewer left by this one.
        delete viewer;
    }
}

TEST_F(DateRangeTest, OpensWhereItWasLastClosedAtItsOwnSize)
{
    QSize size;
    run([&](frmDateRange &d) {
        // Taken from the first showing, since the size itself depends on fonts and style.
        size = d.size();
        d.move(210, 140);
        // The place has to be remembered on Cancel as well, not just on OK.
        press(d, "cmdCancel");
    });
    run([&](frmDateRange &d) {
        EXPECT_EQ(d.pos(), QPoint(210, 140));
        EXPECT_EQ(d.size(), size);
        press(d, "cmdOK");
    });
}

TEST_F(DateRangeTest, EnterInsertsWhicheverControlHasTheFocus)
{
    publication(db(), QStringLiteral("Art Club"));
    for (const char *name : {"Calendar1", "cboView", "optInsert_1"}) {
        SCOPED_TRACE(name);
        const auto d = run([&](frmDateRange &d) {
            QWidget *w = child<QWidget>(d, name);
            w->setFocus();
            // The key goes straight to the control, which has to let it through to the dialog
            // instead of using it up.
            QTest::keyClick(w, Qt::Key_Return);
            EXPECT_FALSE(d.isVisible());
        });
        // Focus on optInsert_1 does not check it: in week mode the answer would be Sunday the
        // 12th.
        EXPECT_EQ(d->Date1, day(2004, 12, 15));
    }
}
