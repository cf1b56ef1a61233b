/*
 * Drives a shown MyTab control and checks its tab layout, painted pixels, press handling, signals
 * and saved properties. The fixture tests compare the control's answers in two ways: through
 * numbers such as tabLeft() and tabWidth(), and through pixels read from the strip image, the
 * highlight image or a grab of the whole control. Expected positions are derived from the
 * control's own metrics, so they follow the font in use. The last test builds bare controls
 * without the fixture and passes property maps through them.
 */
#include "main/ground/MyTab.h"

#include "ShellPalette.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// gtest makes a new fixture object for each test, so an active tab, caption or orientation set in
// one test does not reach the next.
class MyTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tab = std::make_unique<MyTab>();
        tab->resize(320, 120);
        tab->show();
        // A fatal failure in SetUp() makes gtest skip the test body, so the childAt() and grab
        // checks run only on a control that has appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    }

    // The sum is rounded, not the text width alone: an advance of 24.6 gives 39.6 and so 40. The
    // strip's own font has to be used, because another font would give other widths.
    int expectedWidth(const QString &caption) const
    {
        return qRound(QFontMetricsF(tab->tabStrip()->font()).horizontalAdvance(caption) + 15);
    }

    // First column past tab k: left 2 and width 40 give 42. The last painted column is therefore
    // right(k) - 1, and 42 is also the left edge of the next tab.
    int right(int k) const { return tab->tabLeft(k) + tab->tabWidth(k); }

    // QTest delivers the events to the strip itself, so a raised tab lying over that point does
    // not take them. The x counts from the strip's left edge, not the control's.
    void press(int stripX)
    {
        QTest::mousePress(tab->tabStrip(), Qt::LeftButton, {}, QPoint(stripX, 8));
        QTest::mouseRelease(tab->tabStrip(), Qt::LeftButton, {}, QPoint(stripX, 8));
    }

    // Reading the strip's own image also reaches pixels that the raised tab hides on screen.
    QColor stripPixel(int x, int y) const { return tab->tabStripImage().pixelColor(x, y); }
    QColor highlightPixel(int x, int y) const { return tab->highlightImage().pixelColor(x, y); }

    // Whether the text colour appears among the pixels of a box (the caption's glyphs).
    static bool hasColour(const QImage &image, const QRect &box, const QColor &colour)
    {
        // QRect::bottom() and right() lie inside the box, hence <=: a box 12 high from y 3 is read
        // from row 3 to row 14. Points outside the image are passed over. The match is exact, so a
        // blended pixel at a glyph's edge does not count.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (image.valid(x, y) && image.pixelColor(x, y) == colour)
                    return true;
        return false;
    }

    // Declared before tab, so it is there before the control is built and is destroyed after it.
    ShellPalette scheme;
    std::unique_ptr<MyTab> tab;
};

TEST_F(MyTabTest, DefaultControlShowsFourTabsAlongTheTopWithTabZeroRaised)
{
    EXPECT_EQ(tab->NumberOfTabs(), 4);
    EXPECT_EQ(tab->ActiveTab(), 0);
    EXPECT_TRUE(tab->Orientation());
    EXPECT_EQ(tab->captionsText(), "Tab0|Tab1|Tab2|Tab3|Tab4|Tab5|Tab6|Tab7|Tab8|Tab9|");
    EXPECT_TRUE(tab->WriteProperties().isEmpty());

    // The tabs touch, so each left edge is 2 plus the widths before it. Four tabs of width 40
    // would start at 2, 42, 82 and 122.
    int left = 2;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(tab->Caption(k), QStringLiteral("Tab%1").arg(k));
        EXPECT_EQ(tab->tabLeft(k), left) << k;
        EXPECT_EQ(tab->tabWidth(k), expectedWidth(tab->Caption(k))) << k;
        left += tab->tabWidth(k);
    }
    EXPECT_EQ(tab->tabStrip()->geometry(), QRect(3, 2, 320, 17));
    // tabLeft() counts from the strip, which starts at x 3, while the highlight is placed in the
    // control. A tab at 2 with width 40 covers control columns 5 to 44 and its highlight 1 to 46,
    // an overhang of four on the left and two on the right.
    EXPECT_EQ(tab->highlightTab()->geometry(), QRect(tab->tabLeft(0) - 1, 0, tab->tabWidth(0) + 6, 21));
    EXPECT_TRUE(tab->highlightTab()->isVisible());
}

TEST_F(MyTabTest, TabOutlinesAreLightLeftAndTopDarkRight)
{
    tab->setActiveTab(2); // lift 1 for the strip's tabs
    const int H = tab->tabStrip()->height();
    // Tab 2 is included although it is active: the strip paints its outline too, beneath the
    // raised tab.
    for (int k = 0; k < 4; ++k) {
        const int L = tab->tabLeft(k), R = right(k);
        EXPECT_EQ(stripPixel(L, 8), ShellPalette::Window) << k;
        EXPECT_EQ(stripPixel(L + 1, 8), ShellPalette::BtnHighlight) << k;
        EXPECT_EQ(stripPixel(L + 6, 0), ShellPalette::Window) << k;
        EXPECT_EQ(stripPixel(L + 6, 1), ShellPalette::BtnHighlight) << k;
        EXPECT_EQ(stripPixel(R - 1, 8), QColor(Qt::black)) << k;
        EXPECT_EQ(stripPixel(R - 2, 8), ShellPalette::GrayText) << k;
        // Both the left and the right lines run down to the strip's bottom row.
        EXPECT_EQ(stripPixel(L, H - 1), ShellPalette::Window) << k;
        EXPECT_EQ(stripPixel(R - 1, H - 1), QColor(Qt::black)) << k;
    }
}

TEST_F(MyTabTest, PressPicksTheTabWhoseLeftEdgeLiesBeforeThePoint)
{
    struct Case {
        const char *what;
        int x;
        int picked; // -1: nothing happens
    };
    // The pick is the last tab whose left edge is strictly less than x, provided x is not past the
    // last right edge. With edges 2, 42, 82 and 122 and widths of 40, x 82 picks tab 1, 83 picks
    // tab 2, 162 picks tab 3 and 163 picks none.
    const Case cases[] = {
        {"left of tab 0", tab->tabLeft(0) - 1, -1},
        {"exactly on tab 0's left edge", tab->tabLeft(0), -1},
        {"inside tab 0, the active one", tab->tabLeft(0) + 3, -1},
        {"exactly on tab 2's left edge", tab->tabLeft(2), 1},
        {"just right of tab 2's left edge", tab->tabLeft(2) + 1, 2},
        {"on the last tab's right edge", right(3), 3},
        {"right of the last tab", right(3) + 1, -1},
    };
    for (const Case &c : cases) {
        tab->setActiveTab(0);
        // The spies are made after setActiveTab(0), because that write raises AfterTabChange
        // itself and would spoil the counts.
        QSignalSpy before(tab.get(), &MyTab::BeforeTabChange);
        QSignalSpy after(tab.get(), &MyTab::AfterTabChange);
        press(c.x);
        if (c.picked < 0) {
            EXPECT_EQ(before.count(), 0) << c.what;
            EXPECT_EQ(after.count(), 0) << c.what;
            EXPECT_EQ(tab->ActiveTab(), 0) << c.what;
        } else {
            // The count is asserted first, since at(0) on an empty spy is out of range.
            // BeforeTabChange carries the tab being left, AfterTabChange the tab picked.
            ASSERT_EQ(before.count(), 1) << c.what;
            EXPECT_EQ(before.at(0).at(0).toInt(), 0) << c.what;
            ASSERT_EQ(after.count(), 1) << c.what;
            EXPECT_EQ(after.at(0).at(0).toInt(), c.picked) << c.what;
            EXPECT_EQ(tab->ActiveTab(), c.picked) << c.what;
            EXPECT_EQ(tab->highlightTab()->geometry(),
                      QRect(tab->tabLeft(c.picked) - 1, 0, tab->tabWidth(c.picked) + 6, 21))
                << c.what;
        }
    }
}

TEST_F(MyTabTest, BeforeTabChangeComesBeforeTheSwitchAndAfterTabChangeAfterIt)
{
    QStringList order;
    // The handlers run inside the emit, so each entry records which tab was active at that very
    // moment.
    QObject::connect(tab.get(), &MyTab::BeforeTabChange, [&](int i) {
        order << QStringLiteral("before %1 active %2").arg(i).arg(tab->ActiveTab());
    });
    QObject::connect(tab.get(), &MyTab::AfterTabChange, [&](int i) {
        order << QStringLiteral("after %1 active %2").arg(i).arg(tab->ActiveTab());
    });
    press(tab->tabLeft(3) + 4);
    EXPECT_EQ(order, QStringList({"before 0 active 0", "after 3 active 3"}));
}

TEST_F(MyTabTest, TheRaisedTabCoversItsPlaceSoAPressThereReachesNoTab)
{
    tab->setActiveTab(1);
    // childAt() takes control coordinates, so the strip's offset of 3 is added to tabLeft().
    const QPoint onActive(3 + tab->tabLeft(1) + 6, 8);
    EXPECT_EQ(tab->childAt(onActive), tab->highlightTab());
    const QPoint onOther(3 + tab->tabLeft(3) + 6, 8);
    EXPECT_EQ(tab->childAt(onOther), tab->tabStrip());
}

TEST_F(MyTabTest, DisabledTabCannotBePickedAndIsGrey)
{
    tab->setTabEnabled(2, false);
    EXPECT_FALSE(tab->TabEnabled(2));
    QSignalSpy before(tab.get(), &MyTab::BeforeTabChange);
    QSignalSpy after(tab.get(), &MyTab::AfterTabChange);
    press(tab->tabLeft(2) + 6);
    EXPECT_EQ(tab->ActiveTab(), 0);
    EXPECT_EQ(before.count(), 0);
    EXPECT_EQ(after.count(), 0);
    // The box has to keep clear of the outline, whose inner right line is GrayText as well. For
    // width 40 it reads columns L + 5 to L + 36, while that line is at L + 38.
    const QRect caption2(tab->tabLeft(2) + 5, 3, tab->tabWidth(2) - 8, 12);
    EXPECT_TRUE(hasColour(tab->tabStripImage(), caption2, ShellPalette::GrayText));
    EXPECT_FALSE(hasColour(tab->tabStripImage(), caption2, ShellPalette::WindowText));
    // An enabled tab is checked the same way, which shows that the box does catch caption pixels.
    const QRect caption1(tab->tabLeft(1) + 5, 3, tab->tabWidth(1) - 8, 12);
    EXPECT_TRUE(hasColour(tab->tabStripImage(), caption1, ShellPalette::WindowText));

    // A disabled tab can still be made active by the window.
    tab->setActiveTab(2);
    EXPECT_EQ(tab->ActiveTab(), 2);
    // The highlight starts four columns further left than its tab, so the caption box begins at 9
    // here instead of 5.
    EXPECT_TRUE(hasColour(tab->highlightImage(), QRect(9, 4, tab->tabWidth(2) - 8, 12), ShellPalette::GrayText));
}

TEST_F(MyTabTest, WritingActiveTabAlwaysRaisesAfterTabChange)
{
    QSignalSpy before(tab.get(), &MyTab::BeforeTabChange);
    QSignalSpy after(tab.get(), &MyTab::AfterTabChange);
    // Tab 0 is active already, yet both writes count: writing the same index still raises the
    // signal.
    tab->setActiveTab(0);
    tab->setActiveTab(0);
    tab->setActiveTab(3);
    ASSERT_EQ(after.count(), 3);
    EXPECT_EQ(after.at(1).at(0).toInt(), 0);
    EXPECT_EQ(after.at(2).at(0).toInt(), 3);
    EXPECT_EQ(before.count(), 0);
    EXPECT_TRUE(tab->propertiesChanged());
}

TEST_F(MyTabTest, FewerTabsThanTheActiveIndexFallBackToTabZeroWithoutEvents)
{
    tab->setActiveTab(2);
    QSignalSpy after(tab.get(), &MyTab::AfterTabChange);
    // Index 2 is still valid with three tabs (0 to 2) and is kept; with two tabs it is out of
    // range and becomes 0.
    tab->setNumberOfTabs(3);
    EXPECT_EQ(tab->ActiveTab(), 2);
    tab->setNumberOfTabs(2);
    EXPECT_EQ(tab->ActiveTab(), 0);
    EXPECT_EQ(tab->NumberOfTabs(), 2);
    EXPECT_EQ(after.count(), 0);
    EXPECT_EQ(tab->highlightTab()->geometry().x(), tab->tabLeft(0) - 1);
    // A press right of the second tab picks nothing now.
    press(tab->tabLeft(2) + 6);
    EXPECT_EQ(tab->ActiveTab(), 0);
}

TEST_F(MyTabTest, ACaptionWriteReplacesOnlyItsFieldAndMovesTheTabsAfterIt)
{
    // Taken before the write, because the checks below compare the new positions with the old
    // ones.
    const int left2 = tab->tabLeft(2), left3 = tab->tabLeft(3), width1 = tab->tabWidth(1);
    tab->setCaption(1, QStringLiteral("Text"));
    EXPECT_EQ(tab->captionsText(), "Tab0|Text|Tab2|Tab3|Tab4|Tab5|Tab6|Tab7|Tab8|Tab9|");
    EXPECT_EQ(tab->Caption(1), "Text");
    // May be negative or zero, depending on the font; the tabs after the changed one move by just
    // this amount.
    const int change = expectedWidth(QStringLiteral("Text")) - width1;
    EXPECT_EQ(tab->tabWidth(1), expectedWidth(QStringLiteral("Text")));
    EXPECT_EQ(tab->tabLeft(2), left2 + change);
    EXPECT_EQ(tab->tabLeft(3), left3 + change);

    tab->setCaption(0, QStringLiteral("Members"));
    tab->setCaption(3, QStringLiteral("Old Mail"));
    EXPECT_EQ(tab->captionsText(), "Members|Text|Tab2|Old Mail|Tab4|Tab5|Tab6|Tab7|Tab8|Tab9|");
}

TEST_F(MyTabTest, TheHighlightsLeftLinesReachTheFrameOnlyForTabZero)
{
    // Top: with tab 0 active (lift 0) the lines run down to the bottom row.
    QImage image = tab->highlightImage();
    // The height is read once and serves the later images too, as the highlight is 21 high for
    // either orientation.
    const int H = image.height();
    EXPECT_EQ(H, 21);
    EXPECT_EQ(image.pixelColor(0, H - 1), ShellPalette::Window);
    EXPECT_EQ(image.pixelColor(1, H - 1), ShellPalette::BtnHighlight);

    tab->setActiveTab(1); // lift 2: one pixel short
    image = tab->highlightImage();
    EXPECT_EQ(image.pixelColor(0, H - 2), ShellPalette::Window);
    EXPECT_EQ(image.pixelColor(0, H - 1), ShellPalette::BtnFace);
    EXPECT_EQ(image.pixelColor(1, H - 2), ShellPalette::BtnHighlight);
    EXPECT_EQ(image.pixelColor(1, H - 1), ShellPalette::BtnFace);
    // With foot 1 the right lines stop one pixel short of the bottom row.
    const int W = image.width();
    EXPECT_EQ(image.pixelColor(W - 1, H - 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(W - 1, H - 1), ShellPalette::BtnFace);

    // Bottom: the same lines run up to the top row for tab 0 only.
    tab->setOrientation(false);
    tab->setActiveTab(0);
    image = tab->highlightImage();
    EXPECT_EQ(image.pixelColor(0, 0), ShellPalette::Window);
    tab->setActiveTab(1);
    image = tab->highlightImage();
    EXPECT_EQ(image.pixelColor(0, 0), ShellPalette::BtnFace);
    EXPECT_EQ(image.pixelColor(0, 1), ShellPalette::Window);
}

TEST_F(MyTabTest, PageFrameIsLightUpperLeftAndDarkLowerRight)
{
    struct Case {
        bool alongTop;
        QPoint at;
        QColor colour;
    };
    const int W = tab->width(), H = tab->height();
    const Case cases[] = {
        {true, {1, 60}, ShellPalette::Window},        // outer left line, C0
        {true, {2, 60}, ShellPalette::BtnHighlight},  // inner left line, C1
        {true, {W - 1, 60}, QColor(Qt::black)},       // outer right line, C2
        {true, {W - 2, 60}, ShellPalette::GrayText},  // inner right line, C3
        {true, {W - 40, 19}, ShellPalette::Window},   // outer top line, under the tabs
        {true, {W - 40, 20}, ShellPalette::BtnHighlight},
        {true, {W / 2, H - 1}, QColor(Qt::black)},
        {true, {W / 2, H - 2}, ShellPalette::GrayText},
        {false, {W / 2, 1}, ShellPalette::Window},
        {false, {W / 2, 2}, ShellPalette::BtnHighlight},
        {false, {1, 40}, ShellPalette::Window},
        {false, {W - 1, 40}, QColor(Qt::black)},
        {false, {W - 2, 40}, ShellPalette::GrayText},
        {false, {1, H - 20}, ShellPalette::GrayText}, // the line above the bottom tabs, left of the strip
        {false, {2, H - 20}, ShellPalette::GrayText},
        {false, {0, H - 20}, ShellPalette::BtnFace},
    };
    // The raised tab would otherwise cover the left ends of the frame lines that the cases read.
    tab->setActiveTab(3); // keep the raised tab away from the left edge
    for (const Case &c : cases) {
        tab->setOrientation(c.alongTop);
        // grab() paints the control together with its children, so the frame is seen as it looks
        // with the strip and the raised tab on it.
        const QImage shot = tab->grab().toImage();
        EXPECT_EQ(shot.pixelColor(c.at), c.colour) << c.alongTop << " " << c.at.x() << "," << c.at.y();
    }
}

TEST_F(MyTabTest, BottomTabsSitAgainstTheBottomEdge)
{
    const int H = tab->height();
    tab->setOrientation(false);
    EXPECT_EQ(tab->tabStrip()->y(), H - 20);
    tab->resize(320, 140);
    // Lets pending events run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->tabStrip()->y(), 140 - 19);
    EXPECT_EQ(tab->highlightTab()->height(), 21);
    // With height 21 in a control 140 high, the raised tab has to start at y 119 to end at the
    // bottom edge.
    EXPECT_EQ(tab->highlightTab()->y() + tab->highlightTab()->height(), 140);
    // Captions sit one pixel from the strip's top.
    const QRect caption1(tab->tabLeft(1) + 5, 1, tab->tabWidth(1) - 8, 12);
    EXPECT_TRUE(hasColour(tab->tabStripImage(), caption1, ShellPalette::WindowText));
}

TEST(MyTabProperties, SavedValuesAreWrittenOnlyWhenNotDefaultAndReadWithoutRegardToCase)
{
    MyTab tab;
    // The keys are spelt in mixed case on purpose, while the saved map below is read with the
    // exact names.
    tab.ReadProperties({{"caption", "HTTP|FTP|POP|SMTP|"}, {"NUMBEROFTABS", 4}, {"orientation", false}, {"ActiveTab", 2}});
    EXPECT_EQ(tab.Caption(3), "SMTP");
    EXPECT_FALSE(tab.Orientation());
    EXPECT_EQ(tab.ActiveTab(), 2);
    const QVariantMap saved = tab.WriteProperties();
    EXPECT_EQ(saved.value("Caption").toString(), "HTTP|FTP|POP|SMTP|");
    // Four is the default count, so it is left out although it was read in explicitly.
    EXPECT_FALSE(saved.contains("NumberOfTabs"));
    EXPECT_EQ(saved.value("ActiveTab").toInt(), 2);
    EXPECT_EQ(saved.value("Orientation").toBool(), false);

    MyTab fresh;
    // An empty map has to leave the defaults in place.
    fresh.ReadProperties({});
    EXPECT_EQ(fresh.captionsText(), MyTab::DefaultCaptions);
    EXPECT_EQ(fresh.NumberOfTabs(), 4);
    EXPECT_TRUE(fresh.WriteProperties().isEmpty());
}

}
