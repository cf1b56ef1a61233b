/*
 * Works the date dialog through its real window: where it opens, which keys and buttons close it,
 * and what ScheduledDate holds afterwards. An empty answerer makes showModal run the window
 * itself, so each test queues its input with a timer before the blocking call and reads the result
 * after it. SelectionStyle is set before showing, and 1 gives a date without a time.
 */
#include "main/editor/frmScheduled.h"

#include "platform/MessageBox.h"

#include "main/ground/Calendar.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs the real window, not a test's answer: moves it when asked, then presses one of its
// buttons, and gives back where it first showed.
QPoint run(const char *button, std::optional<QPoint> moveTo = std::nullopt, QDateTime *chosen = nullptr)
{
    frmScheduled dialog;
    dialog.SelectionStyle = 1;
    QPoint shownAt;
    MessageBox::setAnswerer({});
    // Runs once the event loop of showModal turns, so pos() is the place the dialog chose for
    // itself. It must be read before the move, which would otherwise hide it.
    QTimer::singleShot(0, &dialog, [&] {
        shownAt = dialog.pos();
        if (moveTo)
            dialog.move(*moveTo);
        dialog.findChild<QPushButton *>(QLatin1String(button))->click();
    });
    dialog.showModal();
    // Read after showModal has returned, since the button pressed in the timer decides whether a
    // date is set.
    if (chosen)
        *chosen = dialog.ScheduledDate;
    return shownAt;
}

}

TEST(DateDialog, OpensWhereItWasLastClosedWhicheverButtonClosedIt)
{
    const struct {
        const char *button;
        QPoint place;
        bool chosen;
    } cases[] = {
        {"cmdOK", {200, 150}, true},
        {"cmdCancel", {240, 170}, false},
    };
    for (const auto &c : cases) {
        QDateTime chosen;
        run(c.button, c.place, &chosen);
        EXPECT_EQ(chosen.isValid(), c.chosen) << c.button;
        // The second run makes a new dialog and moves nothing, so it can only show at c.place if
        // the first run's position was kept. The two cases use different places: if Cancel stored
        // nothing, the dialog would open at 200, 150 instead of 240, 170.
        EXPECT_EQ(run(c.button), c.place) << c.button;
    }
}

TEST(DateDialog, ReturnPressesOKWhereverTheFocusIs)
{
    for (const char *focus : {"Calendar1", "cboStartsAt"}) {
        frmScheduled dialog;
        MessageBox::setAnswerer({});
        QTimer::singleShot(0, &dialog, [&] {
            QWidget *target = dialog.findChild<QWidget *>(QLatin1String(focus));
            // The cast gives null for the combo box, so the day is set only in the calendar round,
            // and only that round compares the date below.
            if (auto *calendar = qobject_cast<Calendar *>(target))
                calendar->setValue(Calendar::DateValue(QDate(2026, 3, 14)));
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        });
        // A Return that does nothing leaves the box open: close it so the test goes on.
        QTimer::singleShot(500, &dialog, &QDialog::reject);
        dialog.showModal();
        EXPECT_TRUE(dialog.ScheduledDate.isValid()) << focus;
        if (std::string(focus) == "Calendar1") {
            EXPECT_EQ(dialog.ScheduledDate.date(), QDate(2026, 3, 14));
        }
    }
}

// The time list and what OK makes of the calendar's day and the chosen time, in both styles.
TEST(DateDialog, OKGivesTheCalendarsDayAtTheChosenTimeOrMidnight)
{
    const QDate day(2019, 6, 3); // a day in the past is returned like any other
    const struct {
        const char *why;
        qint32 style;
        const char *time; // entry chosen, or none
        QTime expected;
    } cases[] = {
        {"date and time, 1:00 PM", 0, "1:00 PM", QTime(13, 0)},
        {"date and time, the last entry", 0, "9:00 PM", QTime(21, 0)},
        {"date and time, noon", 0, "12:00 PM", QTime(12, 0)},
        {"date and time, nothing chosen: midnight", 0, nullptr, QTime(0, 0)},
        {"date style: the time list plays no part", 1, "1:00 PM", QTime(0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmScheduled dialog;
        dialog.SelectionStyle = c.style;
        MessageBox::setAnswerer({});
        QStringList entries;
        bool timeListShown = false;
        int chosenAtStart = 0;
        QTimer::singleShot(0, &dialog, [&] {
            // The controls are read while the dialog is open: isVisible() would be false for the
            // time list in either style once the window has closed.
            QComboBox *times = dialog.cboStartsAt();
            for (int i = 0; i < times->count(); ++i)
                entries << times->itemText(i);
            timeListShown = times->isVisible();
            chosenAtStart = times->currentIndex();
            // Without a time the list stays at index -1, the case that must come out as midnight.
            if (c.time)
                times->setCurrentIndex(times->findText(QLatin1String(c.time)));
            dialog.Calendar1()->setValue(Calendar::DateValue(day));
            dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        dialog.showModal();
        EXPECT_EQ(dialog.ScheduledDate, QDateTime(day, c.expected));
        EXPECT_EQ(timeListShown, c.style == 0);
        EXPECT_EQ(chosenAtStart, -1);
        // Quarter hours from 7:00 AM to 9:00 PM are 14 * 4 = 56 steps, so 57 entries. The
        // assertion stops the test before first() and last() could meet an empty list.
        ASSERT_EQ(entries.size(), 57);
        EXPECT_EQ(entries.first(), QStringLiteral("7:00 AM"));
        // The hour goes from 12 back to 1 here. If 12:45 PM were missing, indexOf would give -1
        // and the line would compare the first entry, 7:00 AM, and fail too.
        EXPECT_EQ(entries.at(entries.indexOf(QStringLiteral("12:45 PM")) + 1), QStringLiteral("1:00 PM"));
        EXPECT_EQ(entries.last(), QStringLiteral("9:00 PM"));
        EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.style == 1 ? "Select Date" : "Schedule Delivery"));
    }
}

TEST(DateDialog, TheCalendarStartsOnTodayAndCancelGivesNoDate)
{
    frmScheduled dialog;
    dialog.SelectionStyle = 1;
    MessageBox::setAnswerer({});
    QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click(); });
    dialog.showModal();
    EXPECT_EQ(dialog.ScheduledDate, QDateTime(QDate::currentDate(), QTime(0, 0)));

    // The empty answerer set above still holds, so this dialog also runs for real. Escape is sent
    // to the calendar, not the dialog, so the key has to get past that control to cancel.
    frmScheduled cancelled;
    QTimer::singleShot(0, &cancelled, [&] { QTest::keyClick(cancelled.Calendar1(), Qt::Key_Escape); });
    cancelled.showModal();
    EXPECT_FALSE(cancelled.ScheduledDate.isValid());
}
