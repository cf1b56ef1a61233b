// The Table Attributes dialog worked through its real controls: the test's answerer is handed
// the shown dialog, clicks what a user would click and answers the colour dialog it opens.

#include "main/editor/frmColorSelection.h"
#include "main/editor/frmTableDlg.h"

#include "platform/MessageBox.h"
#include "shared/settings/HelpViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// Packs a colour with red in the low byte and blue in the third, the form RowColor is compared in:
// rgb(255, 0, 0) is 255 and rgb(0, 0, 255) is 16711680. Each part must be 0 to 255 or it spills
// into the next.
qint32 rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

// Opens a dialog the way the Insert Table command does and lets `user` work it. Colour
// dialogs it opens take the queued answers in turn (an invalid QVariant cancels).
class TableDialog
{
public:
    // Filled before run(), which expects the queue to be empty at the end: a colour dialog too
    // many and one too few both fail the test.
    std::deque<QVariant> colourAnswers;
    // One entry for each colour dialog asked for, in order. It is filled before the queue is
    // checked, so an unexpected request is counted as well.
    std::vector<QVariantMap> colourRequests;

    // Installs an answerer that tells the two dialogs apart by form name, then shows a new
    // frmTableDlg. That request runs `user` on the live dialog, and colour requests arrive nested
    // inside it as `user` presses buttons. The result is read from dlg afterwards.
    void run(const std::function<void(frmTableDlg &)> &user)
    {
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            if (r.formName == QLatin1String("frmTableDlg")) {
                auto *dialog = qobject_cast<frmTableDlg *>(r.extra.value<QObject *>());
                EXPECT_TRUE(dialog && dialog->isVisible());
                if (dialog)
                    user(*dialog);
                return {};
            }
            EXPECT_EQ(r.formName, QStringLiteral("frmColorSelection")) << r.text.toStdString();
            colourRequests.push_back(r.extra.toMap());
            EXPECT_FALSE(colourAnswers.empty()) << "colour dialog not expected";
            if (colourAnswers.empty())
                return {};
            const QVariant answer = colourAnswers.front();
            colourAnswers.pop_front();
            return answer;
        });
        dlg = std::make_unique<frmTableDlg>();
        dlg->showModal();
        EXPECT_TRUE(colourAnswers.empty()) << "colour dialog not opened as often as expected";
    }

    // Keeps the closed dialog alive after run(), so tests can still read OK, Rows, RowColor and
    // the rest.
    std::unique_ptr<frmTableDlg> dlg;
};

template <typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QWidget *picker(QWidget &w)
{
    return child<QWidget>(w, "Picture1");
}

// Clicks the picker at a point of its drawing area.
void clickAt(QWidget &dialog, int x, int y)
{
    QWidget *p = picker(dialog);
    // The offset by contentsRect() skips the frame, so 0, 0 is the first pixel of the drawing area
    // and -1 falls on the frame.
    QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, p->contentsRect().topLeft() + QPoint(x, y));
}

// The colour of a pixel of the drawing area, red in the low byte.
qint32 pixel(QWidget &dialog, int x, int y)
{
    QWidget *p = picker(dialog);
    // grab() paints the whole widget with its frame, so the same offset as for clicks is needed to
    // hit the same point.
    const QColor c = p->grab().toImage().pixelColor(p->contentsRect().topLeft() + QPoint(x, y));
    return rgb(c.red(), c.green(), c.blue());
}

// Clicks a button; options and check boxes on their indicator, since a layout may make them
// wider than what takes the click.
void press(QWidget &dialog, const char *button)
{
    QAbstractButton *b = child<QAbstractButton>(dialog, button);
    if (b->isCheckable())
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
    else
        QTest::mouseClick(b, Qt::LeftButton);
}

}

TEST(TableDialogCells, PickerAndPreviewsFollowTheDrawingArea)
{
    using R = modExtLib::Rect;
    // 361 by 241 leaves 360 / 8 = 45 and 240 / 8 = 30 for each cell, with one pixel over for the
    // closing lines at 360 and 240.
    const frmTableDlg::Cells cells = frmTableDlg::ComputeCells(361, 241);
    auto same = [](const R &a, const R &b) {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    };
    // Grid is indexed by row, then column: Grid[4][6] starts at 6 * 45 = 270 and 4 * 30 = 120. In
    // the column previews the odd second indexes are dividers. The two in ThreeColumn mirror each
    // other across the width: 361 - 125 = 236 and 361 - 110 = 251.
    const struct {
        R actual, expected;
        const char *why;
    } cases[] = {
        {cells.Grid[0][0], {0, 0, 45, 30}, "cells of 45 by 30 pixels"},
        {cells.Grid[7][7], {315, 210, 360, 240}, "the grid ends at 360, 240"},
        {cells.Grid[4][6], {270, 120, 315, 150}, "neighbours share their edge"},
        {cells.TwoColumn[0][0], {0, 0, 175, 30}, "174.5 goes to 174 less..., here 175 - 5"},
        {cells.TwoColumn[0][1], {175, 0, 185, 30}, "a 10-pixel divider"},
        {cells.TwoColumn[1][2], {185, 30, 360, 60}, "the second preview row"},
        {cells.ThreeColumn[0][0], {0, 0, 110, 30}, ""},
        {cells.ThreeColumn[0][1], {110, 0, 125, 30}, "dividers 15 pixels, 10 left of the third"},
        {cells.ThreeColumn[0][2], {125, 0, 236, 30}, ""},
        {cells.ThreeColumn[0][3], {236, 0, 251, 30}, "...and 10 right of the mirrored third"},
        {cells.ThreeColumn[1][4], {251, 30, 360, 60}, ""},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(same(c.actual, c.expected))
            << c.why << ": " << c.actual.Left << "," << c.actual.Top << "," << c.actual.Right << "," << c.actual.Bottom;
    // The two preview rows end at the doubled eighth rounded: (241 - 1) / 8 * 2 here, and for a
    // height of 245 at round(61) = 61, not twice round(30.5) = 60.
    EXPECT_EQ(frmTableDlg::ComputeCells(361, 245).TwoColumn[1][0].Bottom, 61);
    // 244 / 8 = 30.5 goes to the even neighbour, 30, so the first row is one pixel lower in height
    // than the second, which runs from there to 61.
    EXPECT_EQ(frmTableDlg::ComputeCells(361, 245).TwoColumn[0][0].Bottom, 30);
}

TEST(TableDialog, OkAtOnceGivesTheStartValuesAndShowsTwoByTwoPicked)
{
    TableDialog t;
    qint32 picked = 0, unpicked = 0, inside = 0;
    QSize area;
    t.run([&](frmTableDlg &d) {
        area = picker(d)->contentsRect().size();
        // All three points lie at y = 15, halfway down the first row, clear of the horizontal
        // lines. With two columns picked, x = 135 = 3 * 45 is an edge that no picked cell touches.
        picked = pixel(d, 0, 15);    // left edge of the first cell
        unpicked = pixel(d, 135, 15); // right edge of the third cell of the first row
        inside = pixel(d, 20, 15);
        press(d, "cmdOK");
    });
    const frmTableDlg &d = *t.dlg;
    EXPECT_TRUE(d.OK);
    EXPECT_EQ(d.Gutters, 0);
    EXPECT_EQ(d.Rows, 2);
    EXPECT_EQ(d.Columns, 2);
    EXPECT_EQ(d.HeaderRow, 0);
    EXPECT_EQ(d.ShowGrid, 0);
    EXPECT_EQ(d.RowColor, -1);
    // 5475 / 15 = 365 and 3675 / 15 = 245, so the frame takes 4 pixels off each direction.
    EXPECT_EQ(area, QSize(361, 241)) << "5475 by 3675 twips less the sunken frame, at 15 twips a pixel";
    EXPECT_EQ(picked, frmTableDlg::PlainBorder);
    EXPECT_EQ(unpicked, frmTableDlg::UnpickedOutline);
    const QColor window = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(inside, rgb(window.red(), window.green(), window.blue()));
}

TEST(TableDialog, ClicksOnTheGridPickRowsAndColumns)
{
    // The cases run in this order on one dialog, and the third depends on the second: the click on
    // the frame must leave 8 by 8 standing. The first point is 290, 130, past six columns of 45
    // and four rows of 30, hence column 7 and row 5.
    const struct {
        int x, y;
        int rows, columns;
        const char *why;
    } cases[] = {
        {6 * 45 + 20, 4 * 30 + 10, 5, 7, "inside the fifth row's seventh cell"},
        {350, 235, 8, 8, "the bottom-right cell"},
        {-1, 100, 8, 8, "on the frame, outside the grid: nothing changes"},
        {90, 20, 1, 2, "on the line between the second and third columns: the left one"},
        {0, 0, 1, 1, "the top-left corner point"},
    };
    TableDialog t;
    t.run([&](frmTableDlg &d) {
        for (const auto &c : cases) {
            clickAt(d, c.x, c.y);
            EXPECT_EQ(d.Rows, c.rows) << c.why;
            EXPECT_EQ(d.Columns, c.columns) << c.why;
            EXPECT_EQ(child<QLabel>(d, "labRows_1")->text(), QString::number(c.rows)) << c.why;
            EXPECT_EQ(child<QLabel>(d, "labColumns_1")->text(), QString::number(c.columns)) << c.why;
        }
        // Column 3 spans 90 to 135 and row 3 spans 60 to 90, so OK must return 3 by 3 and not the
        // last case's 1 by 1.
        clickAt(d, 100, 70);
        press(d, "cmdOK");
    });
    EXPECT_EQ(t.dlg->Rows, 3);
    EXPECT_EQ(t.dlg->Columns, 3);
}

TEST(TableDialog, ColumnLayoutsHideTheCountsIgnoreThePickerAndKeepThePick)
{
    TableDialog t;
    t.run([&](frmTableDlg &d) {
        clickAt(d, 150, 100); // 4 by 4
        press(d, "optTable_0");
        EXPECT_EQ(d.Gutters, 1);
        for (const char *label : {"labRows_0", "labRows_1", "labColumns_0", "labColumns_1", "labInstructions"})
            EXPECT_FALSE(child<QLabel>(d, label)->isVisible()) << label;
        // On the grid this point would pick 1 by 1, so an unchanged 4 shows that the click was
        // ignored.
        clickAt(d, 20, 20);
        EXPECT_EQ(d.Rows, 4) << "a click in a column layout picks nothing";
        press(d, "optTable_1");
        EXPECT_EQ(d.Gutters, 2);
        press(d, "optTable_2");
        EXPECT_EQ(d.Gutters, 0);
        EXPECT_TRUE(child<QLabel>(d, "labInstructions")->isVisible());
        // x = 180 is the right edge of the fourth column. With the starting pick of two columns it
        // would have the unpicked outline.
        EXPECT_EQ(pixel(d, 4 * 45, 15), frmTableDlg::PlainBorder) << "the earlier pick shows again";
        press(d, "optTable_1");
        press(d, "cmdOK");
    });
    EXPECT_EQ(t.dlg->Gutters, 2);
    EXPECT_EQ(t.dlg->Rows, 4);
    EXPECT_EQ(t.dlg->Columns, 4);
}

TEST(TableDialog, HeaderRowAsksForItsColourOnceAndKeepsItWhenUnticked)
{
    const qint32 red = rgb(255, 0, 0);
    TableDialog t;
    // The first answer cancels the dialog opened by ticking the box, the second serves
    // cmdSetColor. Ticking again later must not ask, or the empty queue would fail the test.
    t.colourAnswers = {QVariant(), red};
    t.run([&](frmTableDlg &d) {
        const qint32 before = pixel(d, 20, 15);
        press(d, "chkHeaderRow");
        EXPECT_EQ(d.RowColor, -1) << "the colour dialog was cancelled";
        EXPECT_TRUE(child<QPushButton>(d, "cmdSetColor")->isVisible());
        EXPECT_EQ(pixel(d, 20, 15), before) << "no colour chosen: the header cell stays unfilled";
        press(d, "cmdSetColor");
        EXPECT_EQ(d.RowColor, red);
        EXPECT_EQ(pixel(d, 20, 15), red) << "picked cells of the first row take the colour";
        // y = 45 is the middle of the second row, which spans 30 to 60.
        EXPECT_NE(pixel(d, 20, 45), red) << "the second row does not";
        press(d, "chkHeaderRow");
        EXPECT_FALSE(child<QPushButton>(d, "cmdSetColor")->isVisible());
        press(d, "chkHeaderRow"); // ticked again with a colour set: no colour dialog
        // The two-column preview fills its header cells, not the divider.
        press(d, "optTable_0");
        // In the two-column preview x = 20 lies in the left cell (0 to 175), 180 in the divider
        // (175 to 185) and 300 in the right cell (185 to 360).
        EXPECT_EQ(pixel(d, 20, 15), red);
        EXPECT_NE(pixel(d, 180, 15), red);
        EXPECT_EQ(pixel(d, 300, 15), red);
        EXPECT_NE(pixel(d, 20, 45), red) << "the body row below the header";
        // The fourth click on the box leaves it unticked, so HeaderRow ends at 0 while RowColor
        // stays red.
        press(d, "chkHeaderRow");
        press(d, "cmdOK");
    });
    ASSERT_EQ(t.colourRequests.size(), 2u);
    EXPECT_EQ(t.dlg->HeaderRow, 0);
    EXPECT_EQ(t.dlg->RowColor, red) << "unticking keeps the colour";
}

TEST(TableDialog, SetColorStartsTheColourDialogFromTheChosenColour)
{
    const qint32 blue = rgb(0, 0, 255), green = rgb(0, 128, 0);
    TableDialog t;
    t.colourAnswers = {blue, green};
    t.run([&](frmTableDlg &d) {
        press(d, "chkHeaderRow");
        press(d, "cmdSetColor");
        press(d, "cmdOK");
    });
    ASSERT_EQ(t.colourRequests.size(), 2u);
    // RowColor is still -1 at this point, and that value must not reach the colour dialog. toInt()
    // also gives 0 when the map has no MyColor.
    EXPECT_EQ(t.colourRequests[0].value("MyColor").toInt(), 0) << "no colour yet: the dialog's own start";
    EXPECT_EQ(t.colourRequests[1].value("MyColor").toInt(), blue);
    EXPECT_EQ(t.dlg->RowColor, green);
    EXPECT_EQ(t.dlg->HeaderRow, 1);
}

TEST(TableDialog, ShowBordersBlackensThePickedOutlineOnly)
{
    TableDialog t;
    t.run([&](frmTableDlg &d) {
        press(d, "chkShowGrid");
        EXPECT_EQ(pixel(d, 0, 15), 0);
        EXPECT_EQ(pixel(d, 135, 15), frmTableDlg::UnpickedOutline);
        press(d, "optTable_1");
        EXPECT_EQ(pixel(d, 0, 15), 0) << "every preview cell";
        // 117 lies inside the first divider (110 to 125), so its top edge is black as well, not
        // just the outlines of the cells beside it.
        EXPECT_EQ(pixel(d, 117, 0), 0);
        press(d, "cmdOK");
    });
    EXPECT_EQ(t.dlg->ShowGrid, 1);
}

TEST(TableDialog, CancelEscAndTheCloseBoxReturnNoTable)
{
    // In the last case the answerer returns with the dialog still open, so showModal itself has to
    // hide it and leave OK false.
    const std::vector<std::pair<const char *, std::function<void(frmTableDlg &)>>> closers = {
        {"Cancel", [](frmTableDlg &d) { press(d, "cmdCancel"); }},
        {"Esc", [](frmTableDlg &d) { QTest::keyClick(child<QWidget>(d, "chkShowGrid"), Qt::Key_Escape); }},
        {"close box", [](frmTableDlg &d) { d.close(); }},
        {"nothing pressed", [](frmTableDlg &) {}},
    };
    for (const auto &[why, close] : closers) {
        TableDialog t;
        t.run([&](frmTableDlg &d) {
            // The pick and the check box are changed first, so that OK stays false even when there
            // is something to return.
            clickAt(d, 200, 200);
            press(d, "chkShowGrid");
            close(d);
        });
        EXPECT_FALSE(t.dlg->OK) << why;
        EXPECT_FALSE(t.dlg->isVisible()) << why;
    }
}

TEST(TableDialog, OpensWhereItWasLastClosed)
{
    TableDialog first;
    first.run([](frmTableDlg &d) {
        d.move(210, 140);
        press(d, "cmdOK");
    });
    // A second frmTableDlg is made here, so the position has to be kept outside the first object.
    // It is read before Cancel closes the window.
    TableDialog second;
    QPoint at;
    second.run([&](frmTableDlg &d) {
        at = d.pos();
        press(d, "cmdCancel");
    });
    EXPECT_EQ(at, QPoint(210, 140));
}

TEST(TableDialog, F1AnywhereOpensTheTablesTopic)
{
    TableDialog t;
    t.run([](frmTableDlg &d) {
        QTest::keyClick(child<QWidget>(d, "optTable_2"), Qt::Key_F1);
        press(d, "cmdCancel");
    });
    HelpViewer *viewer = nullptr;
    // The test holds no pointer to the help window, so it is searched for among the top-level
    // widgets. It must still exist after the dialog has been cancelled.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<HelpViewer *>(w))
            viewer = v;
    ASSERT_NE(viewer, nullptr);
    // Only the end of the path is compared, so the folder the help files lie in does not matter.
    EXPECT_TRUE(viewer->topic().toLocalFile().endsWith(QLatin1String("/help/v2/tables.htm")))
        << viewer->topic().toString().toStdString();
    // The viewer outlives the dialog, so it is deleted here to keep it from being found among the
    // top-level widgets later.
    delete viewer;
}
