#include "main/editor/frmScheduled.h"

#include "platform/MessageBox.h"

#include <QCalendarWidget>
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
    QTimer::singleShot(0, &dialog, [&] {
        shownAt = dialog.pos();
        if (moveTo)
            dialog.move(*moveTo);
        dialog.findChild<QPushButton *>(QLatin1String(button))->click();
    });
    dialog.showModal();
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
            if (auto *calendar = qobject_cast<QCalendarWidget *>(target)) {
                calendar->setSelectedDate(QDate(2026, 3, 14));
                target = calendar->findChild<QTableView *>();
            }
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        });
        // A Return that does nothing leaves the box open: close it so the test goes on.
        QTimer::singleShot(500, &dialog, &QDialog::reject);
        dialog.showModal();
        EXPECT_TRUE(dialog.ScheduledDate.isValid()) << focus;
        if (std::string(focus) == "Calendar1")
            EXPECT_EQ(dialog.ScheduledDate.date(), QDate(2026, 3, 14));
    }
}
