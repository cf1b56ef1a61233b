/*
 * Checks where the started window puts its parts, at given client sizes and splitter positions.
 * Expected places are worked out in twips, 15 to the pixel, from the same distances the layout
 * uses, and compared with the widgets' geometry turned into twips. A test sets the window's
 * fields, runs Form_Resize or resizes the window, and then measures. Minimum heights and widths
 * are compared as lower limits where text can make a part larger, and the places of neighbours are
 * then derived from the measured size.
 */
#include "BrevantFixture.h"

#include "main/ground/PanelStatusBar.h"
#include "platform/Twips.h"

#include <QComboBox>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>

namespace {

// The position is relative to the widget's parent, so two results can be compared directly only if
// the widgets share a parent.
QRect twips(const QWidget *w)
{
    return Twips::fromPixels(w->geometry());
}

class Layout : public BrevantTest
{
protected:
    // At 1000 pixels the client is 15000 twips wide, so the splitter may stand as far right as
    // 15000 - 6700 = 8300.
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        resizeClient(1000, 600);
    }

    // The height is meant for the client area, so what the window needs besides it is added: the
    // difference between the two heights as they are now. The short wait lets the resize reach the
    // layout. The window's minimum size still holds, so a smaller request ends at that.
    void resizeClient(int width, int height)
    {
        w->resize(width, height + (w->height() - child(w, "client")->height()));
        QTest::qWait(20);
    }

    qint32 scaleWidth() const { return w->ScaleWidth(); }

    frmBrevant *w = nullptr;
};

}

TEST_F(Layout, TheWindowKeepsItsMinimumSize)
{
    // The border stops at 720 by 560 pixels, more than the layout's 9000 by 5000 twips.
    w->resize(300, 500);
    QTest::qWait(50);
    EXPECT_EQ(w->width(), 720);
    w->resize(800, 100);
    QTest::qWait(50);
    EXPECT_EQ(w->height(), 560);
    w->resize(100, 100);
    QTest::qWait(50);
    EXPECT_EQ(w->size(), QSize(720, 560));
    // Laid out at that size: the splitter stands within the pane room.
    EXPECT_LE(w->m_lSplitterPos, scaleWidth() - 6700);
}

TEST_F(Layout, NarrowingPullsTheSplitterInAndWideningDoesNotPushItBack)
{
    // 6000 is within the limit of 8300. At 800 pixels the limit falls to 12000 - 6700 = 5300 and
    // takes the splitter along; at 1100 it rises to 9800, but the position stays, as the earlier
    // one is not remembered.
    w->m_lSplitterPos = 6000;
    w->Form_Resize();
    EXPECT_EQ(w->m_lSplitterPos, 6000);
    resizeClient(800, 600);
    EXPECT_EQ(w->m_lSplitterPos, 800 * 15 - 6700);
    resizeClient(1100, 600);
    EXPECT_EQ(w->m_lSplitterPos, 800 * 15 - 6700);
}

TEST_F(Layout, TreeSplitterAndPaneAreaShareTheWidth)
{
    w->m_lSplitterPos = 3000;
    w->Form_Resize();
    const qint32 header = w->m_lHeaderHeight;
    const qint32 sb = twips(child(w, "StatusBar1")).height();
    const qint32 scaleHeight = w->ScaleHeight();
    EXPECT_EQ(twips(child(w, "picSplitter")), QRect(3000, header, 75, scaleHeight - sb - header));
    // With the splitter at 3000 the tree runs from 75 to 2925, so 75 twips are free on both sides.
    const QRect tree = twips(w->TreeView1());
    EXPECT_EQ(tree, QRect(75, header + 75, 3000 - 150, scaleHeight - sb - (header + 150)));
    EXPECT_EQ(twips(child(w, "picSnapshot")), tree);
    // Every pane lies on the pane area, shown or not.
    const QRect area(3075 + 75, header + 75, scaleWidth() - (3075 + 150), scaleHeight - sb - (header + 150));
    for (QWidget *pane : w->panes())
        EXPECT_EQ(twips(pane), area) << pane->objectName().toStdString();
}

TEST_F(Layout, TabPagesShareOneRectangle)
{
    // The mailing list's strip starts 375 down, below the row with its title; the issue's strip
    // fills its frame from the top.
    const struct {
        const char *strip;
        std::vector<const char *> pages;
        int top;
    } strips[] = {
        {"tabIssue", {"ctlIssue1", "ctlIssueContent1", "fraPreview", "fraPublish"}, 0},
        {"tabMailingList", {"fraMembers", "fraNever", "fraNewMail", "fraOldMail"}, 375},
    };
    for (const auto &s : strips) {
        const QRect strip = twips(child(w, s.strip));
        const QRect frame = twips(child(w, s.strip)->parentWidget());
        EXPECT_EQ(strip, QRect(0, s.top, frame.width(), frame.height() - s.top)) << s.strip;
        // Pages are measured from the frame, hence the strip's top in the sum. They keep 150 free
        // at the left, right and bottom of the strip, and 450 at its top for the tabs.
        for (const char *page : s.pages)
            EXPECT_EQ(twips(child(w, page)),
                      QRect(150, s.top + 450, strip.width() - 300, strip.height() - 600))
                << page;
    }
}

TEST_F(Layout, TitleRowsEndBeforeTheirRightAlignedButtons)
{
    const struct {
        const char *box;
        const char *button;
        qint32 gap;
    } rows[] = {{"txtPublicationTitle", "cmdPublicationSettings", 150},
                {"txtMailingListTitle", "cmdMailingListSettings", 75},
                {"txtSubjectLine", "cmdContent", 150}};
    // The box gives way, not the button: its right edge plus the gap must meet the button's left
    // edge.
    for (const auto &r : rows) {
        // The issue details page has a subject line of its own; the card's is in its pane.
        const QWidget *in = std::string(r.box) == "txtSubjectLine" ? child(w, "fraGreetingCard") : w;
        const QRect box = twips(child(in, r.box));
        const QRect button = twips(child(w, r.button));
        EXPECT_EQ(box.left() + box.width() + r.gap, button.left()) << r.box;
    }
    const QRect settings = twips(child(w, "cmdCardSettings"));
    EXPECT_EQ(settings.left() + settings.width(), twips(child(w, "fraGreetingCard")).width());
    // The content button keeps its 1290 twips unless its text needs more.
    const QRect content = twips(child(w, "cmdContent"));
    // The wider of the two limits counts, so a long caption or a large font pushes the button's
    // left edge, and with it the end of the subject line, to the left.
    EXPECT_GE(content.width(), 1290);
    EXPECT_GE(content.width(), Twips::fromPixelsX(child(w, "cmdContent")->sizeHint().width()));
    EXPECT_EQ(content.left() + content.width() + 150, settings.left());
    EXPECT_EQ(twips(child(w, "txtCardName")).width(), twips(child(child(w, "fraGreetingCard"), "txtSubjectLine")).width());
}

TEST_F(Layout, PreviewCardAndGridRules)
{
    // The two copy buttons lie exactly on each other.
    EXPECT_EQ(child(w, "cmdCopyHTML")->geometry(), child(w, "cmdCopyText")->geometry());
    const QRect preview = twips(child(w, "fraPreview"));
    const QRect proof = twips(child(w, "fraProof"));
    // The proof frame keeps its 1440 twips unless its rows need more, and spans the preview.
    EXPECT_GE(proof.height(), 1440);
    EXPECT_GE(proof.height(), Twips::fromPixelsY(child(w, "fraProof")->minimumSizeHint().height()));
    EXPECT_EQ(proof, QRect(0, preview.height() - proof.height(), preview.width(), proof.height()));
    const QRect tab = twips(child(w, "tabPreview"));
    EXPECT_EQ(tab, QRect(0, 0, preview.width(), proof.top() - 150));
    // The HTML page ends 840 above the bottom of the strip and the copy button starts 765 above
    // it, which leaves 75 between them. The warning below has no such row to spare and is 390
    // taller.
    EXPECT_EQ(twips(child(w, "webPreviewHTML")), QRect(75, 75, tab.width() - 150, tab.height() - 525 - 390));
    EXPECT_EQ(twips(child(w, "cmdCopyHTML")).topLeft(), QPoint(preview.width() - 75 - 2040, tab.height() - 375 - 390));
    EXPECT_EQ(twips(child(w, "picWarning")), QRect(75, 75, tab.width() - 150, tab.height() - 525));

    const QRect card = twips(child(w, "fraGreetingCard"));
    const QRect send = twips(child(w, "fraSendCard"));
    // The send frame is at least as tall as drawn and grows to what it holds at the window's font.
    EXPECT_GE(send.height(), 1290);
    EXPECT_GE(send.height(), Twips::fromPixelsY(child(w, "fraSendCard")->minimumSizeHint().height()));
    EXPECT_EQ(send.topLeft(), QPoint(0, card.height() - send.height()));
    const QRect subject = twips(child(child(w, "fraGreetingCard"), "txtSubjectLine"));
    const qint32 below = subject.top() + subject.height();
    // The preview takes what is left between the subject line and the send frame, with 75 free
    // above and below; when the send frame grows, the preview shrinks by as much.
    EXPECT_EQ(twips(child(w, "webPreviewCard")),
              QRect(0, below + 75, card.width(), card.height() - (below + 150) - send.height()));

    const QRect newMail = twips(child(w, "fraNewMail"));
    // The grid of new mail stops 465 above the bottom, 75 before the button for processing. The
    // old mail has no such button, so its grid goes down to the edge.
    EXPECT_EQ(twips(child(w, "ssgNewMail")), QRect(0, 465, newMail.width(), newMail.height() - 930));
    EXPECT_EQ(twips(child(w, "cmdProcess")).topLeft(), QPoint(newMail.width() - 1290, newMail.height() - 390));
    const QRect oldMail = twips(child(w, "fraOldMail"));
    EXPECT_EQ(twips(child(w, "ssgOldMail")), QRect(0, 465, oldMail.width(), oldMail.height() - 465));
    for (const auto &[frame, combo, label] : {std::tuple{"fraNewMail", "cboSort", "labNewMailView"},
                                              std::tuple{"fraOldMail", "cboSortOldMail", "labOldMailView"}}) {
        const QRect c = twips(child(w, combo));
        EXPECT_EQ(c.left() + c.width(), twips(child(w, frame)).width()) << combo;
        EXPECT_EQ(twips(child(w, label)).left() + twips(child(w, label)).width() + 75, c.left()) << label;
    }
}

TEST_F(Layout, TheMemberViewComboFitsItsRoom)
{
    QWidget *combo = child(w, "cboGroupView");
    QWidget *label = child(w, "Label4");
    // Where the last button of the row ends: its left edge plus its width. The label may not begin
    // before this plus 75.
    const qint32 buttonsEnd = 5100 + 390;
    // Unknown width: the combo keeps its width while there is room.
    w->m_lGroupViewWidth = 0;
    combo->resize(156, combo->height()); // 2340 twips
    resizeClient(1100, 600);
    EXPECT_EQ(twips(combo).width(), 2340);
    EXPECT_EQ(twips(combo).left() + 2340, twips(child(w, "fraMembers")).width());
    // Too narrow: the combo narrows so that the label begins 75 after the buttons.
    w->m_lSplitterPos = 2100;
    resizeClient(720, 600);
    const qint32 frame = twips(child(w, "fraMembers")).width();
    // Makes sure the case is the one meant: with the full 2340 the label would no longer clear the
    // buttons.
    ASSERT_GT(buttonsEnd, frame - twips(label).width() - 150 - 2340);
    // What the frame has left after the buttons, the label and two gaps of 75 goes to the combo.
    EXPECT_EQ(twips(combo).width(), frame - twips(label).width() - 150 - buttonsEnd);
    EXPECT_EQ(twips(label).left(), buttonsEnd + 75);
    resizeClient(1100, 600);
    // With the width unknown there is nothing to go back to, so the narrowed combo stays narrow
    // when room returns.
    EXPECT_LT(twips(combo).width(), 2340);
    // Known width and room enough: exactly that wide, flush with the frame's right edge.
    w->m_lGroupViewWidth = 3000;
    w->Form_Resize();
    EXPECT_EQ(twips(combo).width(), 3000);
    EXPECT_EQ(twips(combo).left() + 3000, twips(child(w, "fraMembers")).width());
    EXPECT_EQ(twips(label).left() + twips(label).width() + 75, twips(combo).left());
}

TEST_F(Layout, TheStatusBarPanelsFollowTheSplitter)
{
    resizeClient(744, 600); // 11160 twips
    w->m_lSplitterPos = 2550;
    w->Form_Resize();
    auto *bar = child<PanelStatusBar>(w, "StatusBar1");
    // The first panel ends at the splitter, and the second takes the rest less 90: 11160 - 2550 -
    // 90 = 8520. The progress bar begins 75 into the second panel.
    EXPECT_EQ(bar->panelWidth(1), 2550);
    EXPECT_EQ(bar->panelWidth(2), 8520);
    EXPECT_EQ(twips(child(w, "ProgressBar1")).left(), 2625);
    EXPECT_EQ(bar->width(), child(w, "Picture2")->width());
}

TEST_F(Layout, DraggingTheSplitterStaysWithinItsLimits)
{
    QWidget *bar = child(w, "picSplitter");
    w->m_lSplitterPos = 3000;
    w->Form_Resize();
    const QRect treeBefore = w->TreeView1()->geometry();

    // Moving without a press changes nothing.
    w->picSplitter_MouseMove(0, 0, 50, 5);
    EXPECT_EQ(w->m_lSplitterPos, 3000);

    w->picSplitter_MouseDown(2, 0, 0, 5); // any button starts a drag
    // The position is given in pixels from the bar's own left edge: 20 pixels are 300 twips, so
    // 3000 becomes 3300. As the bar moves with it, the next position counts from the new place.
    w->picSplitter_MouseMove(2, 0, 20, 5);
    EXPECT_EQ(w->m_lSplitterPos, 3300);
    EXPECT_EQ(w->TreeView1()->geometry(), treeBefore); // only the bar moves during the drag
    // Past the right limit the bar stays where the last allowed move left it.
    const int farRight = (scaleWidth() - 6700 - 3300) / 15 + 10;
    w->picSplitter_MouseMove(2, 0, farRight, 5);
    EXPECT_EQ(w->m_lSplitterPos, 3300);
    EXPECT_EQ(Twips::fromPixelsX(bar->x()), 3300);
    // Beyond the left limit it goes to exactly 300.
    w->picSplitter_MouseMove(2, 0, -1000, 5);
    EXPECT_EQ(w->m_lSplitterPos, 300);
    // The release ends the drag and lays the window out again, so only now does the tree take its
    // new width, 300 - 150.
    w->picSplitter_MouseUp(2, 0, 0, 5);
    EXPECT_FALSE(w->m_bSplitterMoving);
    EXPECT_EQ(twips(w->TreeView1()).width(), 150);

    // A real drag with the mouse.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(62, 10), bar->mapToGlobal(QPointF(62, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(2, 10));
    // The 2 pixels between the bar's edge and the place of the press are not taken off: the move
    // to 62 gives 300 + 930 = 1230, and the release back at 2 changes nothing.
    EXPECT_EQ(w->m_lSplitterPos, 300 + 62 * 15);
    EXPECT_EQ(twips(w->TreeView1()).width(), 300 + 62 * 15 - 150);
}

TEST_F(Layout, TheClockKeepsItsRightEdgeAndTheHomePageItsMargins)
{
    QWidget *header = child(w, "Picture1");
    QWidget *rotation = child(w, "labRotation");
    resizeClient(1100, 600);
    EXPECT_EQ(rotation->x() + rotation->width(), header->width() - 5); // 75 twips

    QWidget *page = child(w, "picWizard");
    QWidget *banner = child(w, "Image1");
    QWidget *frame = child(w, "fraSetup");
    const int m = 15; // 225 twips
    EXPECT_EQ(banner->x() + banner->width(), page->width() - 5);
    EXPECT_EQ(banner->y(), 5);
    // The frame is 116 pixels high and keeps the margin at the left, right and bottom, so it moves
    // with the page's lower edge.
    EXPECT_EQ(frame->geometry(), QRect(m, page->height() - 116 - m, page->width() - 2 * m, 116));
    for (const char *name : {"Label1_0", "Label1_1"}) {
        QWidget *label = child(w, name);
        // 15 pixels inside the frame's border, whose width is the style's.
        EXPECT_EQ(label->x() + label->width(), frame->contentsRect().right() + 1 - 15) << name;
    }
}

TEST_F(Layout, TheHomePageWrapsItsGuidanceToItsWidth)
{
    click(w, QStringLiteral("_home"));
    QWidget *page = child(w, "picWizard");
    // The lowest row of the page's text, drawn afresh at each width.
    const auto textBottom = [&] {
        const QImage image = page->grab().toImage();
        const QColor back = page->palette().color(QPalette::Base);
        const int top = child(w, "Image1")->geometry().bottom() + 2;
        const int bottom = child(w, "fraSetup")->y() - 1;
        int lowest = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != back)
                    lowest = y;
        return lowest;
    };
    resizeClient(1200, 700);
    const int wide = textBottom();
    // The window's minimum width stops this at 720 pixels, still narrow enough for the text to
    // need more lines. The height stays the same, so only the width can move the last row.
    resizeClient(620, 700);
    const int narrow = textBottom();
    // Without this, a page with no text at all, at -1, could go unnoticed.
    EXPECT_GT(wide, 0);
    EXPECT_GT(narrow, wide);
    resizeClient(1200, 700);
    EXPECT_EQ(textBottom(), wide); // nothing of the narrower drawing is left behind
}
