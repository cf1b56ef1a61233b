#include "monitor/frmResponseBlocking.h"

#include "MonitorFixture.h"
#include "monitor/clsResponseMonitor.h"
#include "support/TryCheck.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

using frmResponseBlockingTest = MonitorFixture;

// Hidden once started, with its icon, tip and menu even where no notification area is (the
// offscreen platform has none); Exit ends the run with the finishing reports.
TEST_F(frmResponseBlockingTest, TrayAndExit)
{
    openMainWindow();
    clsResponseMonitor monitor(reporter());
    frmResponseBlocking window(&monitor);
    ASSERT_TRUE(window.Form_Load());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "BVN Response Monitor");
    EXPECT_EQ(window.findChild<QLabel *>("labState")->text(), "At rest");
    ASSERT_NE(window.trayIcon(), nullptr);
    EXPECT_EQ(window.trayIcon()->toolTip(), "BVN Response Monitor");
    const QList<QAction *> items = window.mnuPopUpMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "E&xit");

    bool ended = false;
    QObject::connect(&monitor, &clsResponseMonitor::unloaded, [&] { ended = true; });
    items[0]->trigger();
    TRY_ASSERT_WITH_TIMEOUT(ended && received.size() >= 3, 10000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(window.trayIcon(), nullptr) << "the icon goes with the run";
    EXPECT_EQ(received.size(), 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}
