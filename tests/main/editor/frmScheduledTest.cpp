#include "main/editor/frmScheduled.h"

#include "platform/MessageBox.h"

#include <QPushButton>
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
