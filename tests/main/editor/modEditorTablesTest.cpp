// Tables, page widths and the colour list of the content editor, worked on a real rich-text
// control: every width is read back from the control in twips.

#include "main/editor/modEditorTables.h"

#include "platform/Twips.h"
#include "platform/richtext/RichTextControl.h"

#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <vector>

using namespace modEditorTables;

namespace {

using Widths = std::vector<qint32>;

// Gives each test a fresh, visible control with a 9000 twip page and nothing in it. The functions
// under test act on the table at the input position, so a test picks its table with into() or by
// inserting one, and reads the result through widths().
class EditorTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // At 96 DPI a pixel is 1440 / 96 = 15 twips, so the expected widths do not depend on the
        // screen the test runs on.
        Twips::overrideDpi(96);
        rtc = std::make_unique<RichTextControl>();
        rtc->resize(800, 500);
        rtc->show();
        // A fatal failure here makes googletest skip the test body, while TearDown still runs and
        // puts the DPI override back to 0.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(rtc.get()));
        rtc->setPageWidth(9000);
        rtc->editor()->setFocus();
    }
    void TearDown() override
    {
        // The override is static state that outlives the fixture. The control is destroyed first,
        // so it never sees the DPI change while it exists.
        rtc.reset();
        Twips::overrideDpi(0);
    }

    // Columns count from 1. The result holds one entry per column, so comparing it with an
    // expected list also fails when the number of columns is wrong.
    Widths widths(int id) const
    {
        Widths w;
        for (int c = 1; c <= rtc->tableColumns(id); ++c)
            w.push_back(ColumnWidth(*rtc, id, c));
        return w;
    }
    // A one-row table of those widths at the end of the text, after a paragraph of its own.
    int table(const Widths &w)
    {
        // Ctrl+End leaves any earlier table first; without it the text and the new table would go
        // in wherever the last call left the input position.
        QTest::keyClick(rtc->editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(rtc->editor(), QStringLiteral("text"));
        const int id = rtc->tableInsert(1, int(w.size()));
        // Attribute 1 is the column width, the value widths() reads back. The vector counts from 0
        // and the columns from 1, hence the + 1.
        for (size_t i = 0; i < w.size(); ++i)
            rtc->setTableCellAttribute(id, 0, int(i) + 1, 1, w[i]);
        return id;
    }
    // tableCellStart counts characters from 1 and setSelStart from 0, hence the - 1: the input
    // position lands before the first character of the first cell.
    void into(int id) { rtc->setSelStart(rtc->tableCellStart(id, 1, 1) - 1); }

    std::unique_ptr<RichTextControl> rtc;
};

}

// With n dividers there are n + 1 text columns, each an equal share of the text width less its
// part of the dividers. For 9000 and one divider: 9000 / 2 = 4500, less 120, is 4380. For two:
// 9000 / 3 = 3000, less 160, is 2840. Rounding is done per column, so the sum can miss the text
// width by a twip: 9003 gives 4382 + 240 + 4382 = 9004.
TEST_F(EditorTables, DividerLayoutsShareTheTextWidthRoundedHalfToEven)
{
    const struct {
        qint32 textWidth;
        qint32 gutters;
        Widths expected;
        const char *why;
    } cases[] = {
        {9000, 1, {4380, 240, 4380}, "each text column gives 120 to the divider"},
        {9000, 2, {2840, 240, 2840, 240, 2840}, "each text column gives 160 to the dividers"},
        {9001, 1, {4380, 240, 4380}, "4500.5 goes to the even 4500"},
        {9003, 1, {4382, 240, 4382}, "4501.5 goes to the even 4502"},
    };
    for (const auto &c : cases) {
        rtc->setHtml(QString());
        // The text width is the page less both side margins.
        rtc->setPageWidth(c.textWidth + 1000);
        // The unequal margins add up to the 1000 put on above. Counting one of them twice would
        // take off 1200 or 800 and miss the expected widths.
        rtc->setPageMargins(600, 400);
        TableShape shape;
        shape.Gutters = c.gutters;
        const int id = InsertTable(*rtc, shape);
        EXPECT_EQ(widths(id), c.expected) << c.why;
        EXPECT_EQ(rtc->tableRows(id), 1) << c.why;
    }
}

// The values of a shape are, in order: gutters, rows, columns, header row, header colour, borders.
// With gutters the given rows and columns are ignored: 2 gutters with 5 by 5 give one row of 2 * 2
// + 1 = 5 columns. A colour of -1 means none.
TEST_F(EditorTables, InsertedTablesTakeTheirColoursRowsAndBorders)
{
    const qint32 gold = 0x00C0FF;
    const struct {
        TableShape shape;
        int rows, columns;
        std::vector<std::pair<int, qint32>> firstRowColours; // column, colour
        qint32 borders;
        const char *why;
    } cases[] = {
        {{0, 2, 2, 0, -1, 0}, 2, 2, {{1, -1}, {2, -1}}, 0, "the dialog's defaults: a plain 2 by 2 grid"},
        {{0, 8, 8, 0, -1, 1}, 8, 8, {{8, -1}}, 10, "8 by 8 with thin borders"},
        {{0, 3, 2, 1, gold, 0}, 3, 2, {{1, gold}, {2, gold}}, 0, "a grid with a header colours its first row"},
        {{0, 3, 2, 0, gold, 0}, 3, 2, {{1, -1}, {2, -1}}, 0, "a colour whose Header Row was unticked is not applied"},
        {{1, 5, 5, 0, gold, 0}, 1, 3, {{1, -1}, {3, -1}}, 0, "...nor in a column layout, which then has one row"},
        {{1, 5, 5, 0, -1, 0}, 1, 3, {{1, -1}, {2, -1}, {3, -1}}, 0, "two columns without a header: one row"},
        {{2, 5, 5, 1, gold, 0}, 2, 5, {{1, gold}, {2, -1}, {3, gold}, {4, -1}, {5, gold}}, 0,
         "three columns with a header: dividers stay uncoloured"},
    };
    for (const auto &c : cases) {
        rtc->setHtml(QString());
        const int id = InsertTable(*rtc, c.shape);
        ASSERT_GT(id, 0) << c.why;
        EXPECT_EQ(rtc->tableRows(id), c.rows) << c.why;
        EXPECT_EQ(rtc->tableColumns(id), c.columns) << c.why;
        // Attribute 4 is the cell colour. The columns listed for a case are the ones checked, so
        // the 8 by 8 grid is probed in its last column alone.
        for (const auto &[column, colour] : c.firstRowColours)
            EXPECT_EQ(rtc->tableCellAttribute(id, 1, column, 4), colour) << c.why << " column " << column;
        // The header colour must stop at row 1. Column layouts have a single row and so no second
        // one to look at.
        if (c.rows > 1) {
            EXPECT_EQ(rtc->tableCellAttribute(id, 2, 1, 4), -1) << c.why;
        }
        // These five attributes carry the border value together, 0 for none and 10 for thin. They
        // are read from the last cell, where a fill that stopped early would show.
        for (int attribute : {2, 5, 6, 7, 8})
            EXPECT_EQ(rtc->tableCellAttribute(id, c.rows, c.columns, attribute), c.borders) << c.why;
    }
}

// The return value says whether there was a table to work on, and the out parameter whether its
// borders are now on. There is no into() here: the test relies on tableInsert leaving the input
// position inside the new table.
TEST_F(EditorTables, BordersSwitchOnlyInATableAndComeBackAfterTwoSwitches)
{
    QTest::keyClicks(rtc->editor(), QStringLiteral("before"));
    bool shown = false;
    EXPECT_FALSE(ToggleBorders(*rtc, &shown)) << "no table at the input position";
    const int id = rtc->tableInsert(2, 2);
    ASSERT_TRUE(ToggleBorders(*rtc, &shown));
    EXPECT_TRUE(shown);
    EXPECT_EQ(rtc->tableCellAttribute(id, 2, 2, 8), 10);
    ASSERT_TRUE(ToggleBorders(*rtc, &shown));
    EXPECT_FALSE(shown);
    for (int attribute : {2, 5, 6, 7, 8})
        EXPECT_EQ(rtc->tableCellAttribute(id, 1, 1, attribute), 0);
}

// The sum 6001 over 3 columns is 2000.333 each. The attribute is read directly because widths()
// holds whole twips and would hide the fraction; the tolerance of 0.001 rejects a rounded 2000.
TEST_F(EditorTables, SpreadGivesEveryColumnTheUnroundedMean)
{
    const int id = table({1000, 2000, 3001});
    into(id);
    SpreadColumns(*rtc);
    for (int c = 1; c <= 3; ++c)
        EXPECT_NEAR(rtc->tableCellAttribute(id, 0, c, 1), 6001.0 / 3, 0.001);
    // One column is its own mean, so 1234 stays. Working in this second table also shows that the
    // first keeps its widths.
    const int single = table({1234});
    into(single);
    SpreadColumns(*rtc);
    EXPECT_EQ(widths(single), Widths{1234});
    EXPECT_NEAR(rtc->tableCellAttribute(id, 0, 2, 1), 6001.0 / 3, 0.001) << "only the table at the input position";
}

TEST_F(EditorTables, DeleteTableTakesTheWholeTableAndLeavesTheTextAround)
{
    QTest::keyClicks(rtc->editor(), QStringLiteral("above"));
    const int id = rtc->tableInsert(3, 2);
    rtc->setTableCellText(id, 3, 2, QStringLiteral("last"));
    QTest::keyClick(rtc->editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(rtc->editor(), QStringLiteral("below"));
    // From a selection inside the table's middle.
    rtc->setSelStart(rtc->tableCellStart(id, 2, 1) - 1);
    // One character in row 2 is selected, so SelectTable has to grow the selection both up to row
    // 1 and down to row 3.
    rtc->setSelLength(1);
    SelectTable(*rtc);
    // How far a selection across a table reaches is the control's; it holds the whole table.
    EXPECT_LE(rtc->selStart(), rtc->tableCellStart(id, 1, 1) - 1);
    // "last" has four characters. With its cell starting at the 1-based position s, the text ends
    // at s - 1 + 4 = s + 3 when counted from 0.
    EXPECT_GE(rtc->selStart() + rtc->selLength(), rtc->tableCellStart(id, 3, 2) + 3);
    rtc->tableDeleteRows();
    // A result of 0 from tableNext(0) means that the document holds no table.
    EXPECT_EQ(rtc->tableNext(0), 0);
    EXPECT_EQ(rtc->text().toStdString(), "above\nbelow");
}

// The text width is 12000 - 600 - 600 = 10800 and the divided table is 8240 wide, so 4000 * 10800
// / 8240 = 5242.7 becomes 5243 and 240 becomes 314.6, then 315. FitPage differs here: it keeps a
// recognised divider at 240.
TEST_F(EditorTables, WidenScalesEveryColumnToThePageLessItsMargins)
{
    rtc->setPageWidth(12000);
    rtc->setPageMargins(600, 600);
    const int divided = table({4000, 240, 4000});
    const int other = table({1000, 1000});
    // Position 0 is in the paragraph typed before the first table, so there is no table at the
    // input position.
    rtc->setSelStart(0);
    WidenToPage(*rtc);
    EXPECT_EQ(widths(divided), (Widths{4000, 240, 4000})) << "outside any table nothing changes";
    into(divided);
    WidenToPage(*rtc);
    EXPECT_EQ(widths(divided), (Widths{5243, 315, 5243})) << "the divider scales too";
    EXPECT_EQ(widths(other), (Widths{1000, 1000}));
    EXPECT_EQ(rtc->pageWidth(), 12000);
}

// A divider layout is laid out anew from the page width: 12000 / 3 - 160 = 3840 beside dividers of
// 240. Other tables scale by page over table width: {4000, 240, 3900} is 8140 wide, so a page of
// 16280 doubles each column, the 240 included.
TEST_F(EditorTables, FittingFollowsTheLayoutOfEachTable)
{
    const struct {
        Widths before;
        qint32 page;
        Widths after;
        const char *why;
    } cases[] = {
        {{4380, 240, 4380}, 9001, {4380, 240, 4380}, "P / 2 = 4500.5 rounds to 4500"},
        {{4380, 240, 4380}, 9003, {4382, 240, 4382}, "P / 2 = 4501.5 rounds to 4502"},
        {{2840, 240, 2840, 240, 2840}, 9000, {2840, 240, 2840, 240, 2840}, "three columns keep 240 dividers"},
        {{2840, 240, 2840, 240, 2840}, 12000, {3840, 240, 3840, 240, 3840}, "three columns follow a wider page"},
        {{4000, 240, 3900}, 8140, {4000, 240, 3900}, "unequal text columns: no divider layout"},
        {{4000, 240, 3900}, 16280, {8000, 480, 7800}, "...so the middle column scales too"},
        {{1000, 2000, 3000}, 9000, {1500, 3000, 4500}, "proportional fit"},
    };
    for (const auto &c : cases) {
        rtc->setHtml(QString());
        const int id = table(c.before);
        // With -1 each table counts as due for fitting, whatever its width. FitPage then stores
        // the new page width in the same variable.
        qint32 last = -1;
        // The allowance is taken off the control width, so adding 300 here leaves exactly the page
        // width of the case.
        FitPage(*rtc, c.page + 300, 300, false, last);
        EXPECT_EQ(rtc->pageWidth(), c.page) << c.why;
        EXPECT_EQ(last, c.page) << c.why;
        EXPECT_EQ(widths(id), c.after) << c.why;
    }
}

// A table is fitted again when its width is within 50 twips of the last page width, both ends
// included: for 8000 that is 7950 to 8050. A last width of 0 follows the same rule, so 30 + 20 =
// 50 is fitted, while -1 skips the comparison.
TEST_F(EditorTables, OnlyTablesFittedToTheLastPageAreFittedAgain)
{
    const struct {
        qint32 last;
        Widths before;
        bool fitted;
        const char *why;
    } cases[] = {
        {8000, {4000, 4050}, true, "50 over the last page width still counts as fitted"},
        {8000, {4000, 3950}, true, "50 under as well"},
        {8000, {4000, 4051}, false, "51 over: the user's own widths"},
        {8000, {4000, 3949}, false, "51 under"},
        {-1, {4000, 4051}, true, "after Open Layout every table is fitted"},
        {-1, {100, 200}, true, "...however narrow"},
        {0, {30, 20}, true, "a new window fits only tables of 50 twips or less"},
        {0, {4000, 4000}, false, "a new window keeps the stored tables' widths"},
    };
    for (const auto &c : cases) {
        rtc->setHtml(QString());
        const int id = table(c.before);
        qint32 last = c.last;
        FitPage(*rtc, 10000, 0, false, last);
        EXPECT_EQ(last, 10000) << c.why;
        // Columns are rounded one by one, so a fitted total may be a twip off the page width.
        if (c.fitted)
            EXPECT_NEAR(TableWidth(*rtc, id), 10000, 1) << c.why;
        else
            EXPECT_EQ(widths(id), c.before) << c.why;
    }
}

// The page is the larger of the window width and the widest table: 9300 - 300 = 9000 gives way to
// 12000, while 15300 - 300 = 15000 wins. The value 777 equals none of these widths, so a write to
// it would show.
TEST_F(EditorTables, ExactWidthsKeepTheTablesAndHoldThePageToTheWidest)
{
    const int wide = table({6000, 6000});
    const int narrow = table({1000});
    qint32 last = 777;
    FitPage(*rtc, 9300, 300, true, last);
    EXPECT_EQ(rtc->pageWidth(), 12000) << "the window is narrower than the widest table";
    FitPage(*rtc, 12300, 300, true, last);
    EXPECT_EQ(rtc->pageWidth(), 12000) << "equal: still the table's width";
    FitPage(*rtc, 15300, 300, true, last);
    EXPECT_EQ(rtc->pageWidth(), 15000);
    EXPECT_EQ(widths(wide), (Widths{6000, 6000}));
    EXPECT_EQ(widths(narrow), Widths{1000});
    EXPECT_EQ(last, 777) << "exact widths leave the remembered page width alone";
}

// The page is control less allowance while that is positive: 301 - 300 = 1 stays. Both 300 - 300 =
// 0 and 100 - 300 = -200 become MinPageWidth. The remembered width takes the result, floor
// included, unless exact widths are on.
TEST_F(EditorTables, PageWithoutTablesFollowsTheWindowDownToAFloor)
{
    const struct {
        bool exact;
        qint32 control, allowance, page;
        const char *why;
    } cases[] = {
        {false, 9300, 300, 9000, "the window less the scroll bar"},
        {true, 9300, 300, 9000, "exact widths without tables: the same"},
        {false, 301, 300, 1, "one twip is still a page"},
        {false, 300, 300, MinPageWidth, "no room at all: the floor"},
        {true, 100, 300, MinPageWidth, "narrower than the scroll bar: the floor"},
    };
    for (const auto &c : cases) {
        qint32 last = 0;
        FitPage(*rtc, c.control, c.allowance, c.exact, last);
        EXPECT_EQ(rtc->pageWidth(), c.page) << c.why;
        EXPECT_EQ(last, c.exact ? 0 : c.page) << c.why;
    }
}

// Three pixels are 3 * 15 = 45 twips, and the strict comparison demands a scroll bar of some width
// on top. The allowance is read while the DPI is fixed, and the override goes back to 0 before the
// checks.
TEST(EditorScrollAllowance, IsTheScrollBarAndThreePixelsInTwips)
{
    Twips::overrideDpi(96);
    const qint32 allowance = ScrollAllowance();
    Twips::overrideDpi(0);
    EXPECT_GT(allowance, 3 * 15);
    EXPECT_EQ(allowance % 15, 0) << "whole pixels at 15 twips a pixel";
}

// Entries are decimal numbers parted by TABs, and new ones go to the end. A plain substring search
// would find 25 inside 255 and leave it out.
TEST(EditorColorList, EachColourOnceInTheOrderFirstAdded)
{
    const struct {
        QString before;
        qint32 color;
        QString after;
        const char *why;
    } cases[] = {
        {"", 16711680, "16711680", "an empty list takes the colour alone, no leading TAB"},
        {"255", 0, "255\t0", "black is a colour like any other"},
        {"255\t0", 255, "255\t0", "a colour already there is not added twice"},
        {"255\t0", 25, "255\t0\t25", "compared as whole entries: 25 is not 255"},
        {"65280\t16711680", 16711680, "65280\t16711680", "the last entry counts too"},
    };
    for (const auto &c : cases) {
        // AddColor changes the list in place, so it works on a copy of the case's text.
        QString list = c.before;
        AddColor(list, c.color);
        EXPECT_EQ(list, c.after) << c.why;
    }
}
