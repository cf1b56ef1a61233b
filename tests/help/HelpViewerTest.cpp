#include "shared/settings/HelpViewer.h"
#include "shared/settings/modBrevant_Help.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Counts the mouse presses that reach a window, as a modal dialog would stop them.
class PressCounter : public QObject
{
public:
    explicit PressCounter(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~PressCounter() override { qApp->removeEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->window() == m_window)
                ++presses;
        return false;
    }

private:
    QWidget *m_window;
};

HelpViewer *openViewer()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<HelpViewer *>(w); v && v->isVisible())
            return v;
    return nullptr;
}

}

TEST(HelpViewer, PlaceKeepsTheWholeWindowInsideTheAvailableArea)
{
    const QSize preferred(760, 640);
    const QMargins frame(4, 30, 4, 4);
    const struct {
        QRect available;
        QSize size; // of the client area
        const char *why;
    } cases[] = {
        {{0, 0, 1366, 768}, {760, 640}, "the laptop screen: room for the whole window"},
        {{0, 0, 1366, 728}, {760, 640}, "a panel below: still room"},
        {{0, 32, 1366, 736}, {760, 640}, "a panel above: the area starts lower"},
        {{0, 0, 1024, 600}, {760, 566}, "a small screen: the window gets shorter"},
        {{0, 0, 640, 480}, {632, 446}, "a tiny screen: narrower and shorter"},
        {{1920, 0, 1920, 1080}, {760, 640}, "the second of two screens"},
    };
    for (const auto &c : cases) {
        const QRect client = HelpViewer::placeWithin(c.available, preferred, frame);
        const QRect outer = client.marginsAdded(frame);
        EXPECT_TRUE(c.available.contains(outer)) << c.why;
        EXPECT_EQ(client.size(), c.size) << c.why;
        // Centred: as much room left as right, above as below (give or take the odd pixel).
        EXPECT_LE(std::abs((outer.left() - c.available.left()) - (c.available.right() - outer.right())), 1) << c.why;
        EXPECT_LE(std::abs((outer.top() - c.available.top()) - (c.available.bottom() - outer.bottom())), 1) << c.why;
    }
}

TEST(HelpViewer, OpensOnScreenAndShowsThePage)
{
    modBrevant::ShowHelp(QStringLiteral("v2/member_data_entry.htm"));
    HelpViewer *viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    const QRect available = viewer->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(viewer->frameGeometry()))
        << viewer->frameGeometry().x() << "," << viewer->frameGeometry().y() << " " << viewer->frameGeometry().width() << "x"
        << viewer->frameGeometry().height();
    // Offscreen draws no frame; the window still leaves room for the title bar a window manager adds.
    EXPECT_TRUE(available.contains(viewer->geometry().marginsAdded(QMargins(0, 20, 0, 0))));

    // The page shows: it loads and its title is the topic's.
    QSignalSpy loaded(viewer->page(), &QWebEnginePage::loadFinished);
    if (viewer->page()->title() != QStringLiteral("Members - Brevant Help")) {
        ASSERT_TRUE(loaded.wait(15000));
    }
    EXPECT_EQ(viewer->page()->title(), QStringLiteral("Members - Brevant Help"));

    // Asked for the same topic again, the window keeps the page as the reader left it.
    QSignalSpy reloads(viewer->page(), &QWebEnginePage::loadStarted);
    modBrevant::ShowHelp(QStringLiteral("v2/member_data_entry.htm"));
    EXPECT_FALSE(reloads.wait(1000));

    // A second topic reuses the window where the user left it.
    viewer->move(viewer->pos() + QPoint(5, 5));
    const QPoint moved = viewer->pos();
    modBrevant::ShowHelp(QStringLiteral("v2/contents.htm"));
    EXPECT_EQ(openViewer(), viewer);
    EXPECT_EQ(viewer->pos(), moved);
    viewer->close();
    QApplication::processEvents();
}

TEST(HelpViewer, HelpFromAModalDialogTakesClicks)
{
    // Help already open from the main window, then a dialog opens and asks for help as well.
    modBrevant::ShowHelp(QStringLiteral("v2/contents.htm"));
    HelpViewer *viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    PressCounter counter(viewer);
    QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(counter.presses, 0); // the dialog holds every other window, help included

    modBrevant::ShowHelp(QStringLiteral("v2/mailing_list_settings.htm"));
    ASSERT_EQ(openViewer(), viewer);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_GT(counter.presses, 0);

    // The dialog gone, help stays open and goes on taking clicks.
    dialog.close();
    QApplication::processEvents();
    ASSERT_EQ(openViewer(), viewer);
    const int before = counter.presses;
    QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_GT(counter.presses, before);
    viewer->close();
    QApplication::processEvents();
}
