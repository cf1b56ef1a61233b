/*
 * Drives a real calendar widget with synthetic mouse and key events and checks its dates, signals,
 * redraw counts and painted pixels. The fixture fixes locale, clock and size, so "today" is Sunday
 * 15 August 2004 and the grid has known boxes. Events go straight to the widget and are handled
 * before the sending call returns, so results can be checked at once. Dates travel as day numbers
 * whose fraction is the time of day, and day() builds them for midnight. Tests attach their signal
 * spies after any preparing setValue call, since that call raises Changed itself.
 */
#include "main/ground/Calendar.h"

#include "ShellPalette.h"
#include "platform/Clock.h"

#include <QLocale>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Day number of a date at midnight. Day 0 is 30 December 1899, so day(2004, 8, 1) is 38200.
double day(int y, int m, int d)
{
    return Calendar::DateValue(QDate(y, m, d));
}

// Tells whether a pixel of the box has exactly this colour. Box edges are inclusive, and points
// outside the image are passed over. Blended pixels at the rim of a glyph do not match, so text is
// found by its fully inked pixels.
bool hasColour(const QImage &image, const Calendar::Box &box, const QColor &colour)
{
    for (int y = box.Top; y <= box.Bottom; ++y)
        for (int x = box.Left; x <= box.Right; ++x)
            if (image.valid(x, y) && image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Holds one shown calendar per test, and helpers that turn grid positions into mouse events.
class CalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the calendar exists, so the machine's own regional settings do not reach it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        clock.current = QDateTime(QDate(2004, 8, 15), QTime(10, 30));
        // The clock has to be in place before the calendar is built; otherwise it could start on
        // the real date instead of 15 August 2004.
        Clock::install(&clock);
        cal = std::make_unique<Calendar>();
        // The pixel boxes in LayoutOfA161PixelControl hold for this size. Other tests ask cell()
        // or headerBox() for their positions.
        cal->resize(161, 161);
        cal->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cal.get()));
    }

    void TearDown() override
    {
        cal.reset();
        QLocale::setDefault(QLocale::system());
    }

    // Middle of a grid cell, away from the edge pixels that neighbouring rows share. Row 0 is
    // above the days, which fill rows 1 to 6; column 0 is Sunday.
    QPoint centre(int r, int c) const
    {
        const Calendar::Box b = cal->cell(r, c);
        return QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    }

    // Middle of a header part: 0 is the arrow back, 1 the title, 2 the arrow forward.
    QPoint centreOfHeader(int i) const
    {
        const Calendar::Box b = cal->headerBox(i);
        return QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    }

    void send(QEvent::Type type, const QPoint &at)
    {
        // Qt's convention is that the buttons still held exclude the one just released, so a
        // release carries NoButton while a press or double click carries LeftButton.
        QMouseEvent event(type, QPointF(at), cal->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(cal.get(), &event);
    }

    void click(const QPoint &at)
    {
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at);
    }

    // The sequence a double click delivers: press, release, double click, release.
    void doubleClick(const QPoint &at)
    {
        click(at);
        send(QEvent::MouseButtonDblClick, at);
        send(QEvent::MouseButtonRelease, at);
    }

    // Sends a press and its release. Keys without a character keep the empty text, and for those
    // the calendar raises no KeyPress.
    void key(Qt::Key k, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(cal.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(cal.get(), &release);
    }

    // The scheme and the clock are declared before the calendar, so they are destroyed after it.
    ShellPalette scheme;
    Clock::TestClock clock;
    std::unique_ptr<Calendar> cal;
};

// The clock says 10:30, yet the value is the bare day, 38214, with no time part. The view month is
// kept as the first day of its month.
TEST_F(CalendarTest, StartsOnTodayInTheCurrentMonth)
{
    EXPECT_EQ(cal->Value(), day(2004, 8, 15));
    EXPECT_EQ(cal->ViewMonth(), day(2004, 8, 1));
    EXPECT_EQ(cal->focusDay(), qint32(day(2004, 8, 15)));
    EXPECT_FALSE(cal->MultiSelect());
    EXPECT_TRUE(cal->highlightSet().isEmpty());
    EXPECT_EQ(cal->SelectionStart(), 0.0);
}

// Columns do not overlap: one ends at 22 and the next starts at 23. Rows share their edge pixel:
// row 0 ends at 40, where row 1 begins. The header arrows are as wide as the first and last
// columns, and the title spans the five between.
TEST_F(CalendarTest, LayoutOfA161PixelControl)
{
    using Box = Calendar::Box;
    EXPECT_EQ(cal->headerBox(0), (Box{2, 2, 22, 19}));
    EXPECT_EQ(cal->headerBox(1), (Box{23, 2, 135, 19}));
    EXPECT_EQ(cal->headerBox(2), (Box{136, 2, 158, 19}));
    const int columns[7][2] = {{2, 22}, {23, 44}, {45, 67}, {68, 90}, {91, 113}, {114, 135}, {136, 158}};
    const int rows[7][2] = {{20, 40}, {40, 60}, {60, 80}, {80, 99}, {99, 119}, {119, 139}, {139, 159}};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(cal->cell(r, c), (Box{columns[c][0], rows[r][0], columns[c][1], rows[r][1]})) << r << "," << c;
}

// Rows 1 to 6 show 42 days, starting from the Sunday on or before the first of the month. August
// 2004 starts in row 1, column 0, so row 5 starts on the 29th and ends on 4 September. February
// 2009 fills exactly four rows, leaving two for March.
TEST_F(CalendarTest, GridPlacesTheFirstDayInItsWeekdayColumn)
{
    struct Case {
        const char *what;
        QDate month;
        int row, column;
        QDate expected;
        bool grey;
    };
    const Case cases[] = {
        {"August 2004 begins on a Sunday", {2004, 8, 1}, 1, 0, {2004, 8, 1}, false},
        {"row 5 of August 2004 ends with 4 September", {2004, 8, 1}, 5, 6, {2004, 9, 4}, true},
        {"row 6 of August 2004 ends with 11 September", {2004, 8, 1}, 6, 6, {2004, 9, 11}, true},
        {"January 2005 begins on a Saturday", {2005, 1, 1}, 1, 6, {2005, 1, 1}, false},
        {"26 December in grey before it", {2005, 1, 1}, 1, 0, {2004, 12, 26}, true},
        {"February 2009 fills rows 1 to 4", {2009, 2, 1}, 4, 6, {2009, 2, 28}, false},
        {"then 1 March in grey", {2009, 2, 1}, 5, 0, {2009, 3, 1}, true},
        {"and 14 March last", {2009, 2, 1}, 6, 6, {2009, 3, 14}, true},
    };
    for (const Case &c : cases) {
        cal->setViewMonth(Calendar::DateValue(c.month));
        // The picture is taken before the click, because clicking a grey day moves the view to
        // that day's month and would change the colours.
        const QImage image = cal->image();
        const Calendar::Box box = cal->cell(c.row, c.column);
        // The two colours exclude each other within a cell: a day of another month has GrayText
        // and no WindowText, a day of the view month the reverse.
        EXPECT_EQ(hasColour(image, box, ShellPalette::GrayText), c.grey) << c.what;
        EXPECT_EQ(hasColour(image, box, ShellPalette::WindowText), !c.grey) << c.what;
        click(centre(c.row, c.column));
        EXPECT_EQ(cal->Value(), Calendar::DateValue(c.expected)) << c.what;
    }
}

// Each handler appends to one list, so the test sees the order across signals, which separate
// spies would not show. The Changed handler also reads ViewMonth at that moment.
TEST_F(CalendarTest, ClickOnADaySetsValueAndRaisesItsEventsInOrder)
{
    QStringList order;
    QObject::connect(cal.get(), &Calendar::DayChanged, [&](double v) {
        order << QStringLiteral("DayChanged %1").arg(Calendar::ToDate(v).toString(Qt::ISODate));
    });
    QObject::connect(cal.get(), &Calendar::Changed, [&] {
        order << QStringLiteral("Changed month %1").arg(Calendar::ToDate(cal->ViewMonth()).month());
    });
    QObject::connect(cal.get(), &Calendar::MonthChanged, [&](int m, int y) { order << QStringLiteral("MonthChanged %1 %2").arg(m).arg(y); });
    QObject::connect(cal.get(), &Calendar::MouseDown, [&](int b, int, float, float) { order << QStringLiteral("MouseDown %1").arg(b); });
    QObject::connect(cal.get(), &Calendar::MouseUp, [&](int b, int, float, float) { order << QStringLiteral("MouseUp %1").arg(b); });
    QObject::connect(cal.get(), &Calendar::Click, [&] { order << "Click"; });

    click(centre(6, 6)); // 11 September, a grey day of the next month
    // During Changed the view month is still August, although it is September once the click is
    // over. A handler that needs the new month has to take it from Value.
    EXPECT_EQ(order, QStringList({"DayChanged 2004-09-11", "Changed month 8", "MouseDown 1", "MouseUp 1", "Click"}));
    EXPECT_EQ(cal->Value(), day(2004, 9, 11));
    EXPECT_EQ(cal->focusDay(), qint32(day(2004, 9, 11)));
    EXPECT_EQ(cal->ViewMonth(), day(2004, 9, 1)); // the month moves, with no MonthChanged
}

// The pixel row at upper.Bottom belongs to both week rows. Row 2 has to win, giving Wednesday 11
// August; row 3 would give the 18th.
TEST_F(CalendarTest, APressOnTheEdgeBetweenTwoWeekRowsGoesToTheUpperRow)
{
    QSignalSpy dayChanged(cal.get(), &Calendar::DayChanged);
    const Calendar::Box upper = cal->cell(2, 3);
    ASSERT_EQ(upper.Bottom, cal->cell(3, 3).Top);
    click(QPoint(upper.Left + 5, upper.Bottom));
    ASSERT_EQ(dayChanged.count(), 1);
    EXPECT_EQ(cal->Value(), day(2004, 8, 11)); // row 2, Wednesday
    EXPECT_EQ(cal->lastPressPoint(), QPoint(upper.Left + 5, upper.Bottom));
}

TEST_F(CalendarTest, ArrowsInTheHeaderMoveTheMonthOnlyAndOncePerDoubleClick)
{
    QSignalSpy monthChanged(cal.get(), &Calendar::MonthChanged);
    QSignalSpy changed(cal.get(), &Calendar::Changed);
    QSignalSpy clicks(cal.get(), &Calendar::Click);
    // The arrow moves the view from August to September and reports month and year, while value
    // and focus day stay on 15 August.
    click(centreOfHeader(2));
    ASSERT_EQ(monthChanged.count(), 1);
    EXPECT_EQ(monthChanged.at(0).at(0).toInt(), 9);
    EXPECT_EQ(monthChanged.at(0).at(1).toInt(), 2004);
    EXPECT_EQ(cal->Value(), day(2004, 8, 15));
    EXPECT_EQ(cal->focusDay(), qint32(day(2004, 8, 15)));
    EXPECT_EQ(changed.count(), 0);

    // Only the first press of the double click may move the month: September goes back to August,
    // where a second step would end in July.
    doubleClick(centreOfHeader(0));
    EXPECT_EQ(cal->ViewMonth(), day(2004, 8, 1)); // one month back, not two
    ASSERT_EQ(monthChanged.count(), 2);
    EXPECT_EQ(monthChanged.at(1).at(0).toInt(), 8);
    EXPECT_EQ(clicks.count(), 2); // one Click for the plain click, one for the double click's first half

    // The title between the arrows takes no press.
    click(centreOfHeader(1));
    EXPECT_EQ(cal->ViewMonth(), day(2004, 8, 1));
    EXPECT_EQ(monthChanged.count(), 2);
}

// The first click highlights the day, the second clears it, and the double click highlights it
// again; if both its halves counted, it would end cleared. Each of the three raises one
// DayChanged. In this mode Value follows the click but Changed stays silent.
TEST_F(CalendarTest, MultiSelectClickTogglesTheDayAndADoubleClickTogglesItOnce)
{
    cal->setMultiSelect(true);
    QSignalSpy changed(cal.get(), &Calendar::Changed);
    QSignalSpy dayChanged(cal.get(), &Calendar::DayChanged);
    click(centre(2, 2)); // 10 August
    EXPECT_TRUE(cal->IsHighlightedDate(day(2004, 8, 10)));
    click(centre(2, 2));
    EXPECT_FALSE(cal->IsHighlightedDate(day(2004, 8, 10)));
    doubleClick(centre(2, 2));
    EXPECT_TRUE(cal->IsHighlightedDate(day(2004, 8, 10)));
    EXPECT_EQ(dayChanged.count(), 3);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(cal->Value(), day(2004, 8, 10));
}

// Left and Right step one day, Up and Down seven: Up from 5 August gives 29 July. The view follows
// the day into another month without MonthChanged.
TEST_F(CalendarTest, ArrowKeysMoveTheFocusDayAndValueAcrossMonths)
{
    struct Case {
        const char *what;
        QDate start;
        Qt::Key key;
        QDate expected;
        QDate month;
    };
    const Case cases[] = {
        {"Right within the month", {2004, 8, 15}, Qt::Key_Right, {2004, 8, 16}, {2004, 8, 1}},
        {"Right on the last day", {2004, 8, 31}, Qt::Key_Right, {2004, 9, 1}, {2004, 9, 1}},
        {"Left on the first day", {2004, 8, 1}, Qt::Key_Left, {2004, 7, 31}, {2004, 7, 1}},
        {"Up on the 5th", {2004, 8, 5}, Qt::Key_Up, {2004, 7, 29}, {2004, 7, 1}},
        {"Up on the 8th", {2004, 8, 8}, Qt::Key_Up, {2004, 8, 1}, {2004, 8, 1}},
        {"Down on the 25th", {2004, 8, 25}, Qt::Key_Down, {2004, 9, 1}, {2004, 9, 1}},
        {"Down on the 24th", {2004, 8, 24}, Qt::Key_Down, {2004, 8, 31}, {2004, 8, 1}},
    };
    for (const Case &c : cases) {
        // Starting at 9:00 shows that the time of day survives the move: the value keeps its
        // fraction of 0.375 while focusDay is a whole number.
        cal->setValue(Calendar::DateValue(QDateTime(c.start, QTime(9, 0))));
        // The spies are made afresh after setValue, whose own Changed would otherwise be counted
        // with the key's.
        QSignalSpy changed(cal.get(), &Calendar::Changed);
        QSignalSpy monthChanged(cal.get(), &Calendar::MonthChanged);
        key(c.key);
        EXPECT_EQ(cal->focusDay(), qint32(Calendar::DateValue(c.expected))) << c.what;
        EXPECT_EQ(Calendar::ToDateTime(cal->Value()), QDateTime(c.expected, QTime(9, 0))) << c.what;
        EXPECT_EQ(cal->ViewMonth(), Calendar::DateValue(c.month)) << c.what;
        EXPECT_EQ(changed.count(), 1) << c.what;
        EXPECT_EQ(monthChanged.count(), 0) << c.what;
    }
}

// The calendar acts on a key before it raises KeyDown, so a handler already sees the moved value.
// KeyPress follows for keys that carry a character. KeyDown and KeyUp give the Windows virtual key
// code, 65 for the A key, whereas KeyPress gives the character code, 97 for a small a.
TEST_F(CalendarTest, KeyDownComesLastForEveryKeyAndOtherKeysDoNothing)
{
    QStringList order;
    QObject::connect(cal.get(), &Calendar::Changed, [&] { order << "Changed"; });
    QObject::connect(cal.get(), &Calendar::KeyDown, [&](int k, int s) { order << QStringLiteral("KeyDown %1 %2").arg(k).arg(s); });
    QObject::connect(cal.get(), &Calendar::KeyPress, [&](int a) { order << QStringLiteral("KeyPress %1").arg(a); });
    QObject::connect(cal.get(), &Calendar::KeyUp, [&](int k, int) { order << QStringLiteral("KeyUp %1").arg(k); });
    key(Qt::Key_Right);
    key(Qt::Key_Home);
    key(Qt::Key_A, "a");
    EXPECT_EQ(order, QStringList({"Changed", "KeyDown 39 0", "KeyUp 39", "KeyDown 36 0", "KeyUp 36", "KeyDown 65 0",
                                  "KeyPress 97", "KeyUp 65"}));
    EXPECT_EQ(cal->Value(), day(2004, 8, 16));
}

// Down moves the value from the 15th to the 22nd, and Space then toggles the highlight of that
// same day. Neither raises Changed in this mode.
TEST_F(CalendarTest, MultiSelectKeysMoveWithoutChangedAndSpaceTogglesValue)
{
    cal->setMultiSelect(true);
    QSignalSpy changed(cal.get(), &Calendar::Changed);
    key(Qt::Key_Down);
    EXPECT_EQ(cal->Value(), day(2004, 8, 22));
    EXPECT_EQ(changed.count(), 0);
    key(Qt::Key_Space, " ");
    EXPECT_TRUE(cal->IsHighlightedDate(day(2004, 8, 22)));
    key(Qt::Key_Space, " ");
    EXPECT_FALSE(cal->IsHighlightedDate(day(2004, 8, 22)));
}

TEST_F(CalendarTest, ArrowKeysNeverTakeTheFocusDayOffTheDaysTheGridCanShow)
{
    // Day 4 takes three steps left to reach 1, the lowest day the keys may focus. From there Left
    // would give 0 and Up would give -6.
    cal->setValue(day(1900, 1, 3)); // day 4
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(cal->focusDay(), 1); // 31 December 1899
    QSignalSpy changed(cal.get(), &Calendar::Changed);
    QSignalSpy keyDown(cal.get(), &Calendar::KeyDown);
    key(Qt::Key_Left);
    key(Qt::Key_Up);
    EXPECT_EQ(cal->focusDay(), 1);
    EXPECT_EQ(cal->Value(), 1.0);
    EXPECT_EQ(cal->ViewMonth(), day(1899, 12, 1));
    // A refused move leaves focus, value and view alone and raises no Changed, yet KeyDown is
    // still raised for both keys.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(keyDown.count(), 2);
    // The days stay drawn: 31 December 1899, a Sunday, keeps its frame.
    const Calendar::Box lastDay = cal->cell(6, 0);
    const QColor frame = cal->image().pixelColor(lastDay.Left + 8, lastDay.Top);
    // Either frame colour will do, because the colour depends on whether the window has the
    // keyboard focus at this point.
    EXPECT_TRUE(frame == ShellPalette::Highlight || frame == ShellPalette::BtnShadow);

    // The upper end is 31 December 9999. The first Right reaches it; the second Right and the Down
    // are refused.
    cal->setValue(Calendar::DateValue(QDate(9999, 12, 30)));
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ(Calendar::ToDate(cal->Value()), QDate(9999, 12, 31));
}

// Setting the value pulls the view from December 2004 to March 2005. MonthChanged is not raised
// for that, so code that tracks the shown month must listen to Changed as well.
TEST_F(CalendarTest, WritingValueShowsItsMonthAndRaisesChangedOnce)
{
    cal->setViewMonth(day(2004, 12, 1));
    QSignalSpy changed(cal.get(), &Calendar::Changed);
    QSignalSpy monthChanged(cal.get(), &Calendar::MonthChanged);
    cal->setValue(day(2005, 3, 15));
    EXPECT_EQ(cal->ViewMonth(), day(2005, 3, 1));
    EXPECT_EQ(cal->focusDay(), qint32(day(2005, 3, 15)));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(monthChanged.count(), 0);
    cal->setValue(day(2005, 3, 15));
    EXPECT_EQ(changed.count(), 2); // also for an unchanged value

    // A date on or before 30 December 1899 leaves the focus day where it was.
    cal->setValue(-3);
    EXPECT_EQ(cal->focusDay(), qint32(day(2005, 3, 15)));
}

// The argument may be any moment in the month: 20 July 2005 at 13:00 is stored as 1 July at
// midnight. Value and focus day stay, so the focus day can lie outside the shown month.
TEST_F(CalendarTest, WritingViewMonthKeepsValueAndRaisesNothing)
{
    QSignalSpy changed(cal.get(), &Calendar::Changed);
    QSignalSpy monthChanged(cal.get(), &Calendar::MonthChanged);
    cal->setViewMonth(Calendar::DateValue(QDateTime(QDate(2005, 7, 20), QTime(13, 0))));
    EXPECT_EQ(cal->ViewMonth(), day(2005, 7, 1));
    EXPECT_EQ(cal->Value(), day(2004, 8, 15));
    EXPECT_EQ(cal->focusDay(), qint32(day(2004, 8, 15)));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(monthChanged.count(), 0);
}

// A day is redrawn when its look changes, which is when its count goes from 0 to 1 or from 1 to 0.
// In the checks ++draws stands for exactly one more redraw and plain draws for none.
TEST_F(CalendarTest, HighlightsAreCountedPerDay)
{
    const double d = day(2004, 8, 20);
    int draws = cal->dayGridDrawCount();
    cal->HighlightDate(d);
    EXPECT_EQ(cal->dayGridDrawCount(), ++draws);
    cal->HighlightDate(d);
    EXPECT_EQ(cal->dayGridDrawCount(), draws); // only the count rises
    ASSERT_EQ(cal->highlightSet().size(), 1);
    EXPECT_EQ(cal->highlightSet().at(0).Count, 2);
    EXPECT_EQ(cal->highlightSet().at(0).Color, 255);

    cal->UnhighlightDate(d);
    EXPECT_TRUE(cal->IsHighlightedDate(d));
    EXPECT_EQ(cal->dayGridDrawCount(), draws);
    cal->UnhighlightDate(d);
    EXPECT_FALSE(cal->IsHighlightedDate(d));
    EXPECT_EQ(cal->dayGridDrawCount(), ++draws);
    cal->UnhighlightDate(d); // not highlighted: nothing
    EXPECT_EQ(cal->dayGridDrawCount(), draws);

    // The earlier entry went away with its last count, so this one starts anew and takes the
    // colour passed in place of the default 255.
    cal->HighlightDate(d, 0x00FF00);
    EXPECT_EQ(cal->highlightSet().at(0).Color, 0x00FF00);
}

// Highlights are matched by whole day, so midnight and midnight + 0.5 share one entry with a count
// of 2. The entry keeps the moment it was first given, and it takes two calls to remove it, with
// either time.
TEST_F(CalendarTest, ADayHighlightedAtAnotherTimeStaysHighlighted)
{
    const double midnight = day(2004, 8, 20);
    const double noon = midnight + 0.5;
    cal->HighlightDate(midnight);
    cal->HighlightDate(noon);
    EXPECT_TRUE(cal->IsHighlightedDate(noon));
    EXPECT_TRUE(cal->IsHighlightedDate(midnight));
    ASSERT_EQ(cal->highlightSet().size(), 1);
    EXPECT_EQ(cal->highlightSet().at(0).HighlightedDate, midnight);
    EXPECT_EQ(cal->highlightSet().at(0).Count, 2);
    // Undoing the noon highlight leaves the midnight one.
    cal->UnhighlightDate(noon);
    EXPECT_TRUE(cal->IsHighlightedDate(midnight));
    cal->UnhighlightDate(midnight);
    EXPECT_FALSE(cal->IsHighlightedDate(noon));
}

// The days go in out of order and one has a time of 6:00. The list comes out ascending, without
// times, with CR LF between the days and none after the last.
TEST_F(CalendarTest, HighlightedDatesListsTheDaysSorted)
{
    EXPECT_EQ(cal->HighlightedDates(), QString());
    cal->HighlightDate(day(2004, 12, 3));
    cal->HighlightDate(day(2004, 11, 30) + 0.25);
    cal->HighlightDate(day(2004, 12, 1));
    EXPECT_EQ(cal->HighlightedDates(), "2004/11/30\r\n2004/12/01\r\n2004/12/03");
}

// While frozen, highlighting and selecting change the sets without drawing. Lifting the freeze
// draws once, however many changes were made.
TEST_F(CalendarTest, FreezeHoldsRedrawsUntilItIsLifted)
{
    int draws = cal->dayGridDrawCount();
    cal->setFreeze(true);
    cal->HighlightDate(day(2004, 8, 2));
    cal->HighlightDate(day(2004, 8, 3));
    cal->HighlightDate(day(2004, 8, 4));
    cal->SelectDate(day(2004, 8, 5));
    EXPECT_EQ(cal->dayGridDrawCount(), draws);
    cal->ClearDates();
    EXPECT_EQ(cal->dayGridDrawCount(), draws); // never redraws
    cal->ClearSelectedDates();
    EXPECT_EQ(cal->dayGridDrawCount(), ++draws); // redraws even while frozen
    cal->setFreeze(false);
    EXPECT_EQ(cal->dayGridDrawCount(), ++draws);

    cal->SelectDate(day(2004, 8, 9));
    EXPECT_EQ(cal->dayGridDrawCount(), ++draws);
    // Selecting the same day again adds no entry and no redraw. Selections keep one entry per day
    // here.
    cal->SelectDate(day(2004, 8, 9));
    EXPECT_EQ(cal->dayGridDrawCount(), draws);
    EXPECT_EQ(cal->selectionSet().size(), 1);
    EXPECT_EQ(cal->selectionSet().at(0).Color, 0);
    EXPECT_TRUE(cal->IsSelectedDate(day(2004, 8, 9)));
}

TEST_F(CalendarTest, HighlightedDaysAreFilledAndFramesFollowTheFocus)
{
    // The focus is dropped and the pending events are handled first, so that the picture shows the
    // unfocused colours.
    cal->clearFocus();
    QCoreApplication::processEvents();
    cal->HighlightDate(day(2004, 8, 10)); // row 2, column 2
    cal->SelectDate(day(2004, 8, 12));    // row 2, column 4
    const QImage unfocused = cal->image();
    const Calendar::Box highlighted = cal->cell(2, 2);
    // The point just inside the left edge, two pixels down, shows the cell's fill and not its
    // frame. The plain day beside it keeps the window colour.
    EXPECT_EQ(unfocused.pixelColor(highlighted.Left + 1, highlighted.Top + 2), ShellPalette::BtnFace);
    EXPECT_EQ(unfocused.pixelColor(cal->cell(2, 3).Left + 1, cal->cell(2, 3).Top + 2), ShellPalette::Window);
    const Calendar::Box focus = cal->cell(3, 0); // 15 August
    const Calendar::Box selected = cal->cell(2, 4);
    // Eight pixels along the top edge lies on the frame itself. The focus day and the selected day
    // are both framed, and both frames change colour with the keyboard focus.
    const QPoint topEdge(focus.Left + 8, focus.Top), selectedTop(selected.Left + 8, selected.Top);
    EXPECT_EQ(unfocused.pixelColor(topEdge), ShellPalette::BtnShadow);
    EXPECT_EQ(unfocused.pixelColor(selectedTop), ShellPalette::BtnShadow);

    cal->activateWindow();
    cal->setFocus();
    QCoreApplication::processEvents();
    // Without the focus the colour checks below would mean nothing, so the test stops here if the
    // window did not get it.
    ASSERT_TRUE(cal->hasFocusFlag());
    EXPECT_EQ(cal->image().pixelColor(topEdge), ShellPalette::Highlight);
    EXPECT_EQ(cal->image().pixelColor(selectedTop), ShellPalette::Highlight);
    cal->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cal->hasFocusFlag());
    EXPECT_EQ(cal->image().pixelColor(topEdge), ShellPalette::BtnShadow);
}

// Ink is whatever differs from the fill, so each measurement needs the fill of its own state:
// Window when plain, BtnFace when highlighted. The result is -1 for a cell without ink, which the
// ASSERT_GE rules out for the plain number. Bold type and the shift together must move the right
// edge by 1 to 3 pixels.
TEST_F(CalendarTest, HighlightedNumbersAreBoldAndSitFurtherRight)
{
    // The same number, plain and then highlighted: its rightmost ink moves right.
    auto rightmostInk = [&](const Calendar::Box &box, const QColor &fill) {
        const QImage image = cal->image();
        int right = -1;
        // The top and bottom pixel rows are left out because the neighbouring week rows share
        // them, and a frame drawn there would count as ink.
        for (int y = box.Top + 1; y < box.Bottom; ++y)
            for (int x = box.Left; x <= box.Right; ++x)
                if (image.pixelColor(x, y) != fill)
                    right = std::max(right, x);
        return right;
    };
    const Calendar::Box box = cal->cell(2, 5); // 13 August, neither focus nor selected
    const int plain = rightmostInk(box, ShellPalette::Window);
    cal->HighlightDate(day(2004, 8, 13));
    const int bold = rightmostInk(box, ShellPalette::BtnFace);
    ASSERT_GE(plain, 0);
    EXPECT_GE(bold - plain, 1);
    EXPECT_LE(bold - plain, 3);
}

// The month comes before the year. 1900 is no leap year in the Gregorian calendar, being divisible
// by 100 but not by 400, while 2000 is one.
TEST(CalendarDates, DaysInMonthAndDayNumbers)
{
    EXPECT_EQ(Calendar::DaysInMonth(2, 1900), 28);
    EXPECT_EQ(Calendar::DaysInMonth(2, 2000), 29);
    EXPECT_EQ(Calendar::DaysInMonth(2, 2004), 29);
    EXPECT_EQ(Calendar::DaysInMonth(4, 2004), 30);
    EXPECT_EQ(Calendar::DaysInMonth(12, 2004), 31);
    EXPECT_EQ(Calendar::DateValue(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(Calendar::DateValue(QDate(2004, 8, 1)), 38200.0);
    // Before day 0 the whole part counts back and the fraction still counts forward: -1.25 is 29
    // December, one day back, at 0.25 of a day, 6:00. Plain addition would give 28 December at
    // 18:00, so the two parts must be handled apart.
    EXPECT_EQ(Calendar::DateValue(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(Calendar::ToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(Calendar::ToDateTime(38200.5), QDateTime(QDate(2004, 8, 1), QTime(12, 0)));
}

}
