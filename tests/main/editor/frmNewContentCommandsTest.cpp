// The content editor's table, width, format, colour, picture and tag commands, run through the
// real window on a data folder made by the set-up step. The dialogs the commands open are shown
// for real and worked through their controls by the test's answerer.

#include "main/editor/frmNewContent.h"
#include "main/editor/frmTableDlg.h"
#include "main/editor/modEditorTables.h"
#include "main/pictures/frmInsertPicture.h"

#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// Gives each test a prepared data folder, an open main database and one answerer for the boxes the
// editor raises. A test sets the user callbacks or queues colours first, then triggers a command;
// answer() plays the user, and the recorded requests can be checked afterwards.
class ContentCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("editor.main"));
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
    }
    void TearDown() override
    {
        // The window goes first, while the answerer and the database it works with are still in
        // place. The answerer is cleared next because it holds a pointer to this fixture.
        w.reset();
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        // Catches a colour dialog that did not open; one that opens too often fails in answer().
        EXPECT_TRUE(colours.empty()) << "colour dialog opened fewer times than expected";
    }

    // Called by the tests and not by SetUp, so a test can first add database rows or fields that
    // the window reads. `data` becomes the folder from which the editor works.
    void open()
    {
        w = std::make_unique<frmNewContent>();
        w->setWorkingFolder(data);
        w->resize(900, 600);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->LoadTagMenus();
        // Owned by the window, so it must not be used after `w` is reset.
        rtc = w->TXTextControl1;
        rtc->editor()->setFocus();
    }

    QVariant answer(const MessageBox::Request &r)
    {
        // Recorded before it is sorted by form, so count() sees unexpected boxes too.
        seen.push_back(r);
        // The real table dialog comes in `extra` and is worked through its controls. The returned
        // value is empty, because the choices stay in the dialog for its caller to read.
        if (r.formName == QLatin1String("frmTableDlg")) {
            auto *d = qobject_cast<frmTableDlg *>(r.extra.value<QObject *>());
            if (tableUser && d)
                tableUser(*d);
            return {};
        }
        if (r.formName == QLatin1String("frmInsertPicture")) {
            auto *d = qobject_cast<frmInsertPicture *>(r.extra.value<QObject *>());
            if (pictureUser && d)
                pictureUser(*d);
            return {};
        }
        // The colour dialog is answered from a script instead of being worked: the next value in
        // `colours` is what it returns. The request's map holds the colour it would open on and
        // its colour list.
        if (r.formName == QLatin1String("frmColorSelection")) {
            colourRequests.push_back(r.extra.toMap());
            EXPECT_FALSE(colours.empty()) << "colour dialog not expected";
            if (colours.empty())
                return {};
            const QVariant a = colours.front();
            colours.pop_front();
            return a;
        }
        // Answers the explanation box; `silence` decides whether its "do not show again" choice is
        // ticked.
        if (r.formName == QLatin1String("frmDontShow"))
            return QVariantMap{{QStringLiteral("choice"), 0}, {QStringLiteral("dontShow"), silence}};
        // An unplanned box fails the test but still gets an answer, so the command can end.
        ADD_FAILURE() << "Unexpected box \"" << r.title.toStdString() << "\": " << r.text.toStdString();
        return int(MessageBox::OK);
    }

    int count(const QString &formName) const
    {
        return int(std::count_if(seen.begin(), seen.end(), [&](const auto &r) { return r.formName == formName; }));
    }
    void type(const QString &text) { QTest::keyClicks(rtc->editor(), text); }
    // tableCellStart counts characters from 1 and the selection start from 0, hence the - 1.
    void into(int table, int row = 1, int column = 1) { rtc->setSelStart(rtc->tableCellStart(table, row, column) - 1); }
    // Columns count from 1 in the control, and the result lists them from left to right.
    std::vector<qint32> widths(int id) const
    {
        std::vector<qint32> list;
        for (int c = 1; c <= rtc->tableColumns(id); ++c)
            list.push_back(modEditorTables::ColumnWidth(*rtc, id, c));
        return list;
    }

    QString data;
    std::unique_ptr<frmNewContent> w;
    RichTextControl *rtc = nullptr;
    std::vector<MessageBox::Request> seen;
    std::function<void(frmTableDlg &)> tableUser;
    std::function<void(frmInsertPicture &)> pictureUser;
    // Used from the front, one for each opening. An empty QVariant is Cancel, a number is the
    // colour chosen.
    std::deque<QVariant> colours;
    std::vector<QVariantMap> colourRequests;
    bool silence = false;
};

void click(QWidget &dialog, const char *name)
{
    auto *b = dialog.findChild<QAbstractButton *>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    // A check box or option button reacts on its mark and label, not over its full width. Its
    // centre can lie past a short label, so the click lands 6 pixels from the left edge.
    if (b->isCheckable())
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
    else
        QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks the middle of a cell in the 8 by 8 size grid, with rows and columns counted from 1. For
// an area 165 pixels wide a cell is (165 - 1 + 4) / 8 = 21, so column 8 is hit at 7 * 21 + 10 =
// 157.
void pick(QWidget &dialog, int rows, int columns)
{
    QWidget *p = dialog.findChild<QWidget *>(QStringLiteral("Picture1"));
    const QRect area = p->contentsRect();
    const int cw = (area.width() - 1 + 4) / 8, ch = (area.height() - 1 + 4) / 8;
    QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier,
                      area.topLeft() + QPoint((columns - 1) * cw + cw / 2, (rows - 1) * ch + ch / 2));
}

}

TEST_F(ContentCommands, InsertTableBuildsWhatTheDialogAsksFor)
{
    open();
    type(QStringLiteral("Start"));
    const QString before = rtc->text();
    const QString caption = w->mnuTableProperties->text();

    tableUser = [](frmTableDlg &d) { click(d, "cmdCancel"); };
    w->mnuTableInsertTable->trigger();
    EXPECT_EQ(rtc->text(), before) << "cancelled: nothing inserted";
    // tableNext(0) gives the id of the first table, or 0 when the text has none.
    EXPECT_EQ(rtc->tableNext(0), 0);
    EXPECT_EQ(w->mnuTableProperties->text(), caption);

    tableUser = [](frmTableDlg &d) {
        // The far corner is the largest size the grid offers and the one an error in the cell
        // arithmetic would miss first.
        pick(d, 8, 8);
        click(d, "chkShowGrid");
        click(d, "cmdOK");
    };
    w->mnuTableInsertTable->trigger();
    const int grid = rtc->tableNext(0);
    ASSERT_GT(grid, 0);
    EXPECT_EQ(rtc->tableRows(grid), 8);
    EXPECT_EQ(rtc->tableColumns(grid), 8);
    // The last cell is read, so formatting that stops a row or a column short is noticed.
    for (int attribute : {2, 5, 6, 7, 8})
        EXPECT_EQ(rtc->tableCellAttribute(grid, 8, 8, attribute), 10);
    // The caption names what the next trigger will do, so a table with borders offers to hide
    // them.
    EXPECT_EQ(w->mnuTableProperties->text(), QStringLiteral("Hide &Borders"));
}

TEST_F(ContentCommands, ThreeColumnsWithHeaderColourTheHeaderTextCellsAndSpanTheTextWidth)
{
    open();
    const qint32 teal = 0x808000;
    // Ticking the header row opens the colour dialog at once, so its answer has to be queued
    // before the command is triggered.
    colours = {teal};
    tableUser = [](frmTableDlg &d) {
        click(d, "optTable_1");
        click(d, "chkHeaderRow");
        click(d, "cmdOK");
    };
    // 9300 less two margins of 150 leaves 9000 for the table.
    rtc->setPageWidth(9300);
    rtc->setPageMargins(150, 150);
    w->mnuTableInsertTable->trigger();
    const int id = rtc->tableNext(0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rtc->tableRows(id), 2);
    // Three text columns with two narrow gaps between them: 3 * 2840 + 2 * 240 = 9000, the whole
    // text width.
    EXPECT_EQ(widths(id), (std::vector<qint32>{2840, 240, 2840, 240, 2840}));
    for (int c = 1; c <= 5; ++c) {
        // Odd columns hold text and take the colour, even ones are gaps and stay at -1, which
        // means no colour of their own.
        EXPECT_EQ(rtc->tableCellAttribute(id, 1, c, 4), c % 2 ? teal : -1) << c;
        EXPECT_EQ(rtc->tableCellAttribute(id, 2, c, 4), -1) << c;
    }
    EXPECT_EQ(w->mnuTableProperties->text(), QStringLiteral("Show &Borders")) << "no borders asked for";
}

TEST_F(ContentCommands, AColourUntickedWithHeaderRowIsNotApplied)
{
    open();
    // One answer for two clicks: the tick asks for a colour, taking the tick away does not, or
    // answer() would fail for want of a second one.
    colours = {0x0000FF};
    tableUser = [](frmTableDlg &d) {
        click(d, "chkHeaderRow");
        click(d, "chkHeaderRow");
        click(d, "cmdOK");
    };
    w->mnuTableInsertTable->trigger();
    const int id = rtc->tableNext(0);
    ASSERT_GT(id, 0);
    // The colour was picked but its tick is gone, so the tick decides at OK and not the remembered
    // colour.
    EXPECT_EQ(rtc->tableCellAttribute(id, 1, 1, 4), -1);
    EXPECT_EQ(rtc->tableCellAttribute(id, 1, 2, 4), -1);
}

TEST_F(ContentCommands, BordersRowsColumnsSpreadAndDeleteActOnTheTableAtTheInputPosition)
{
    open();
    type(QStringLiteral("above"));
    const int id = rtc->tableInsert(2, 2);
    // Leaves the table, so the word lands in a paragraph behind it and the later delete has text
    // on both sides to keep.
    QTest::keyClick(rtc->editor(), Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("below"));

    // In the word before the table, where the command has no table to act on.
    rtc->setSelStart(0);
    w->mnuTableProperties->trigger();
    EXPECT_EQ(rtc->tableCellAttribute(id, 0, 0, 2), 0) << "outside the table nothing changes";
    into(id);
    w->mnuTableProperties->trigger();
    EXPECT_EQ(rtc->tableCellAttribute(id, 1, 1, 7), 10);
    EXPECT_EQ(w->mnuTableProperties->text(), QStringLiteral("Hide &Borders"));
    w->mnuTableProperties->trigger();
    EXPECT_EQ(rtc->tableCellAttribute(id, 1, 1, 7), 0);
    EXPECT_EQ(w->mnuTableProperties->text(), QStringLiteral("Show &Borders"));

    // The second row is the reference: one row above and one below make 2 + 2 = 4, and deleting
    // the row of the input position leaves 3.
    into(id, 2, 1);
    w->mnuTableInsertTableRowAbove->trigger();
    w->mnuTableInsertTableRowBelow->trigger();
    EXPECT_EQ(rtc->tableRows(id), 4);
    w->mnuTableDeleteRows->trigger();
    EXPECT_EQ(rtc->tableRows(id), 3);

    // A new column is followed by widening the table to the page less its margins.
    rtc->setPageMargins(300, 300);
    // Two margins of 300 come off the page width.
    const qint32 textWidth = rtc->pageWidth() - 600;
    for (QAction *insert : {w->mnuTableInsertTableColumnToTheLeft, w->mnuTableInsertTableColumnToTheRight}) {
        const int columns = rtc->tableColumns(id);
        // The input position is put back into the table before each insert, since the commands
        // work on the table around it.
        into(id);
        insert->trigger();
        EXPECT_EQ(rtc->tableColumns(id), columns + 1) << insert->objectName().toStdString();
        // A small tolerance, because the width is shared out over several columns and the shares
        // may be rounded.
        EXPECT_NEAR(modEditorTables::TableWidth(*rtc, id), textWidth, 2) << insert->objectName().toStdString();
    }
    // After the two inserts the table has four columns. Attribute 1 is the column width, and row 0
    // addresses the column in all its rows.
    rtc->setTableCellAttribute(id, 0, 1, 1, 1000);
    rtc->setTableCellAttribute(id, 0, 2, 1, 2000);
    rtc->setTableCellAttribute(id, 0, 3, 1, 3000);
    // Brings the total to 9001, which four does not divide.
    rtc->setTableCellAttribute(id, 0, 4, 1, 3001);
    into(id);
    w->mnuSpreadColumns->trigger();
    // 9001 / 4 = 2250.25. The tolerance of 0.001 asks for the fraction itself, so rounding to 2250
    // would fail.
    EXPECT_NEAR(rtc->tableCellAttribute(id, 0, 3, 1), 9001.0 / 4, 0.001);
    w->mnuTableDeleteColumn->trigger();
    EXPECT_EQ(rtc->tableColumns(id), 3);

    // A cell away from the first one, to show that the command works from wherever the input
    // position is.
    into(id, 2, 2);
    w->mnuTableDeleteTable->trigger();
    EXPECT_EQ(rtc->tableNext(0), 0);
    EXPECT_EQ(rtc->text().toStdString(), "above\nbelow");
}

TEST_F(ContentCommands, ThePageFollowsTheControlAndStoredTablesKeepTheirWidthsAtFirst)
{
    open();
    const int stored = rtc->tableInsert(1, 2);
    rtc->setTableCellAttribute(stored, 0, 1, 1, 2000);
    rtc->setTableCellAttribute(stored, 0, 2, 1, 3000);
    // Computed anew at each call, so after a resize it gives the page for the new width.
    const auto page = [this] { return Twips::fromPixelsX(rtc->width()) - modEditorTables::ScrollAllowance(); };
    w->resize(800, 560);
    // Gives the layout time to reach the control; its width is read right afterwards.
    QTest::qWait(50);

    w->SetPageWidth();
    EXPECT_EQ(rtc->pageWidth(), page());
    // A table follows the page if it was as wide as the page before. Here there is no page before,
    // so 2000 and 3000 have to stay.
    EXPECT_EQ(widths(stored), (std::vector<qint32>{2000, 3000})) << "the window was just made: 0 is no page width";

    // Fitted once by hand, the table follows the window from then on.
    rtc->setPageMargins(0, 0);
    into(stored);
    w->mnuWidenToPage->trigger();
    const qint32 firstPage = rtc->pageWidth();
    // From here the table is as wide as the page, which is what lets the next change of width take
    // it along.
    EXPECT_NEAR(modEditorTables::TableWidth(*rtc, stored), firstPage, 1);
    w->resize(720, 500);
    QTest::qWait(50);
    w->SetPageWidth();
    EXPECT_EQ(rtc->pageWidth(), page());
    // Makes sure the page really shrank; otherwise the check on the table below would prove
    // nothing.
    EXPECT_LT(rtc->pageWidth(), firstPage);
    EXPECT_NEAR(modEditorTables::TableWidth(*rtc, stored), rtc->pageWidth(), 1);
}

TEST_F(ContentCommands, ExactWidthsFlipOnceAndHoldThePageToTheWidestTable)
{
    open();
    // 900 pixels are 13500 twips at 96 dots per inch, so a table of 40000 is far wider than the
    // window.
    const int wide = rtc->tableInsert(1, 2);
    rtc->setTableCellAttribute(wide, 0, 1, 1, 20000);
    rtc->setTableCellAttribute(wide, 0, 2, 1, 20000);
    ASSERT_FALSE(w->mnuUseWidths->isChecked());
    // A checkable action flips its own mark before its handler runs, while a direct call of the
    // handler has no such flip. Both ways have to end with the mark changed exactly once.
    w->mnuUseWidths->trigger(); // as the menu does
    EXPECT_TRUE(w->mnuUseWidths->isChecked());
    EXPECT_EQ(rtc->pageWidth(), 40000) << "the window is narrower than the table";
    EXPECT_EQ(widths(wide), (std::vector<qint32>{20000, 20000}));
    w->mnuUseWidths_Click(); // as a direct call does
    EXPECT_FALSE(w->mnuUseWidths->isChecked());
    // With the mark off the page goes by the window again, even though the table sticks out.
    EXPECT_EQ(rtc->pageWidth(), Twips::fromPixelsX(rtc->width()) - modEditorTables::ScrollAllowance());
    EXPECT_EQ(widths(wide), (std::vector<qint32>{20000, 20000})) << "not fitted to the last page: kept";
}

TEST_F(ContentCommands, TogglesAndAlignmentsOfTheSelection)
{
    open();
    type(QStringLiteral("one two"));
    rtc->setSelStart(0);
    rtc->setSelLength(3);
    // Each command is called twice and read back in between: the first call has to switch the
    // format on over the selected word, the second off again. Nonzero counts as on.
    const struct {
        void (frmNewContent::*command)();
        std::function<int()> read;
    } toggles[] = {
        {&frmNewContent::SetBold, [this] { return rtc->fontBold(); }},
        {&frmNewContent::SetItalic, [this] { return rtc->fontItalic(); }},
        {&frmNewContent::SetUnderline, [this] { return rtc->fontUnderline(); }},
    };
    for (const auto &t : toggles) {
        (w.get()->*t.command)();
        EXPECT_NE(t.read(), 0);
        (w.get()->*t.command)();
        EXPECT_EQ(t.read(), 0);
    }
    // In the control's numbering 0 is left, 1 right and 2 centred. The order makes each change
    // visible, except the repeated centring, which has to stay at 2.
    const struct {
        void (frmNewContent::*command)();
        int alignment;
    } alignments[] = {
        {&frmNewContent::SetCenterJustify, 2},
        {&frmNewContent::SetCenterJustify, 2}, // never a toggle
        {&frmNewContent::SetRightJustify, 1},
        {&frmNewContent::SetLeftJustify, 0},
    };
    for (const auto &a : alignments) {
        (w.get()->*a.command)();
        EXPECT_EQ(rtc->alignment(), a.alignment);
    }
}

TEST_F(ContentCommands, TextColourStartsFromTheSelectionAndGrowsTheColourList)
{
    open();
    type(QStringLiteral("colour me"));
    rtc->setSelStart(0);
    rtc->setSelLength(6);
    const qint32 blue = 16711680;
    // Pick blue, cancel, pick black, pick blue again. An empty QVariant and QVariant(0) must not
    // be confused: the first is Cancel, the second is black.
    colours = {blue, QVariant(), QVariant(0), blue};
    for (int i = 0; i < 4; ++i)
        w->toolbarButton(QStringLiteral("FontColor"))->trigger();
    ASSERT_EQ(colourRequests.size(), 4u);
    // A request is recorded before it is answered, so number 1 shows the state left by the first
    // pick.
    EXPECT_EQ(colourRequests[1].value("MyColor").toInt(), blue) << "the selection's colour";
    EXPECT_EQ(colourRequests[1].value("ColorArray").toString().split('\t').last(), QString::number(blue));
    // Number 2 is the first request after the cancel, so an equal list means that nothing was
    // added.
    EXPECT_EQ(colourRequests[2].value("ColorArray"), colourRequests[1].value("ColorArray")) << "cancel adds nothing";
    EXPECT_EQ(rtc->foreColor(), blue);
    // The list starts as the template's colours; picked colours join at its end, each once.
    const QString initial = colourRequests[0].value("ColorArray").toString();
    const QStringList list = colourRequests[3].value("ColorArray").toString().split('\t');
    // The list grows at its end, so the places of the first colours stay the same.
    EXPECT_TRUE(colourRequests[3].value("ColorArray").toString().startsWith(initial));
    EXPECT_EQ(list.count(QStringLiteral("0")), 1) << "black is a colour of the list";
    EXPECT_EQ(list.count(QString::number(blue)), 1) << "a colour already listed is not added again";
}

TEST_F(ContentCommands, BackgroundColourGoesToTheCellOrToTheEditingArea)
{
    open();
    type(QStringLiteral("text"));
    const int id = rtc->tableInsert(2, 2);
    const qint32 yellow = 65535, pink = 0xC0C0FF;

    // In a table: no message, the dialog starts from black, only the cell of the input position.
    colours = {yellow};
    rtc->setTableCellText(id, 2, 1, QStringLiteral("abc"));
    into(id, 2, 1);
    // Two of the cell's three letters are selected, to show that the colour goes to the cell and
    // not to a stretch of text.
    rtc->setSelLength(2);
    w->mnuFormatBColor_Click();
    EXPECT_EQ(count(QStringLiteral("frmDontShow")), 0);
    EXPECT_EQ(colourRequests.back().value("MyColor").toInt(), 0);
    EXPECT_EQ(rtc->tableCellAttribute(id, 2, 1, 4), yellow);
    EXPECT_EQ(rtc->tableCellAttribute(id, 2, 2, 4), -1);
    // -1 is the state without a chosen background; colouring a cell must not touch it.
    EXPECT_EQ(w->MyBackColor, -1);

    // Outside: the explanation first, then the editing area and MyBackColor.
    rtc->setSelStart(0);
    // Ticks the box's "do not show again" choice the first time it appears, which the second
    // trigger below depends on.
    silence = true;
    // The first opening takes pink, the second is cancelled.
    colours = {pink, QVariant()};
    w->toolbarButton(QStringLiteral("BackColor"))->trigger();
    ASSERT_EQ(count(QStringLiteral("frmDontShow")), 1);
    const auto message = std::find_if(seen.begin(), seen.end(), [](const auto &r) { return r.formName == "frmDontShow"; });
    EXPECT_EQ(message->title, QStringLiteral("Background Color"));
    EXPECT_TRUE(message->text.contains(QLatin1String("will not save as the color of this content.\r\n\r\nIf you want")));
    EXPECT_EQ(rtc->backColor(), pink);
    EXPECT_EQ(w->MyBackColor, pink);
    // Silenced now: the dialog opens on the area's colour without the message; Cancel keeps it.
    w->toolbarButton(QStringLiteral("BackColor"))->trigger();
    // Still the one box from before: the tick has been remembered.
    EXPECT_EQ(count(QStringLiteral("frmDontShow")), 1);
    EXPECT_EQ(colourRequests.back().value("MyColor").toInt(), pink);
    EXPECT_EQ(rtc->backColor(), pink);
}

TEST_F(ContentCommands, TagsReplaceTheSelectionAndMayRepeat)
{
    // Added before open(), because the member tags are read from the table's fields when the menus
    // are loaded.
    modBrevant::m_oMainDatabase.addField(QStringLiteral("Member"), QStringLiteral("ShoeSize"), DbType::Text, 10);
    open();
    QList<QAction *> tags;
    // Other items of the menu are left out by their object name.
    for (QAction *a : w->mnuInsertBrevantTags->actions())
        if (a->objectName() == QLatin1String("mnuTag"))
            tags << a;
    ASSERT_EQ(tags.size(), 12);
    EXPECT_EQ(tags.first()->text(), QStringLiteral("Publication Name"));
    // The item's text is for reading; its data holds the tag that goes into the content.
    EXPECT_EQ(tags.last()->data().toString(), QStringLiteral("[bvn_responseemail]"));

    type(QStringLiteral("Dear word"));
    // "Dear " takes positions 0 to 4, so the four characters from 5 are "word".
    rtc->setSelStart(5);
    rtc->setSelLength(4);
    tags.at(1)->trigger();
    EXPECT_EQ(rtc->text(), QStringLiteral("Dear [bvn_issuename]"));
    // Nothing is selected any more, so the second tag goes in behind the first.
    tags.at(1)->trigger();
    EXPECT_EQ(rtc->text(), QStringLiteral("Dear [bvn_issuename][bvn_issuename]"));

    QAction *shoe = nullptr;
    for (QAction *a : w->mnuMemberDataTags->actions()) {
        // The member's key is not offered as a tag, though the table has it.
        EXPECT_NE(a->text(), QStringLiteral("MemberID"));
        if (a->text() == QLatin1String("ShoeSize"))
            shoe = a;
    }
    ASSERT_NE(shoe, nullptr) << "a column the user added has its item";
    shoe->trigger();
    // Built from the field's name: ShoeSize gives [bvn_data_ShoeSize].
    EXPECT_TRUE(rtc->text().endsWith(QLatin1String("[bvn_data_ShoeSize]")));
}

TEST_F(ContentCommands, PicturesComeFromTheLibraryByTheirCacheFile)
{
    QDir(data).mkpath(QStringLiteral("Cache"));
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(data + QStringLiteral("Cache/c123.png")));
    const Db db = modBrevant::m_oMainDatabase;
    // Three rows for three outcomes: a picture with its file, a picture without one, and a row of
    // another type that must not be listed. The published names sort differently from the order of
    // adding.
    db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("c123.png")},
                                     {QStringLiteral("CacheType"), 1},
                                     {QStringLiteral("PublishName"), QStringLiteral("b-logo.png")}});
    db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("gone.png")},
                                     {QStringLiteral("CacheType"), 1},
                                     {QStringLiteral("PublishName"), QStringLiteral("a-gone.png")}});
    db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("t1.htm")},
                                     {QStringLiteral("CacheType"), 2},
                                     {QStringLiteral("PublishName"), QStringLiteral("a-template.htm")}});
    open();
    type(QStringLiteral("x"));

    QStringList listed;
    QString caption;
    // Makes the user for one opening: an empty name presses Cancel, another name is selected and
    // inserted. The name is copied into the returned function, because the argument is gone by the
    // time the dialog opens.
    auto choose = [&](const QString &publishName) {
        return [&, publishName](frmInsertPicture &d) {
            caption = d.windowTitle();
            listed.clear();
            for (int i = 0; i < d.m_model->rowCount(); ++i)
                listed << d.m_model->item(i)->text();
            if (publishName.isEmpty()) {
                click(d, "cmdCancel");
                return;
            }
            d.lvwImages->setCurrentIndex(d.m_model->findItems(publishName).first()->index());
            click(d, "cmdOK");
        };
    };
    // Compared as HTML, because a picture need not show in the plain text.
    const QString before = QString::fromUtf8(rtc->html());

    pictureUser = choose(QString());
    w->mnuInsertImage->trigger();
    EXPECT_EQ(caption, QStringLiteral("Insert Picture"));
    EXPECT_EQ(listed, (QStringList{"a-gone.png", "b-logo.png"})) << "pictures only, by published name";
    EXPECT_EQ(QString::fromUtf8(rtc->html()), before) << "cancelled";

    pictureUser = choose(QStringLiteral("a-gone.png"));
    w->mnuInsertImage->trigger();
    EXPECT_EQ(QString::fromUtf8(rtc->html()), before) << "its file is gone: nothing, and no message";

    pictureUser = choose(QStringLiteral("b-logo.png"));
    w->toolbarButton(QStringLiteral("ImageFile"))->trigger();
    // The content refers to the file in the cache folder, c123.png, and not to the published name
    // b-logo.png.
    EXPECT_TRUE(QString::fromUtf8(rtc->html()).contains(QLatin1String("c123.png")));
}

TEST_F(ContentCommands, ACacheNameThatIsNoPlainFileNameIsNotFollowed)
{
    QDir(data).mkpath(QStringLiteral("Cache"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Seen from the Cache folder this is ../outside.png. The file exists, so unchanged content
    // means that the name was refused and not that nothing was found.
    ASSERT_TRUE(picture.save(data + QStringLiteral("outside.png")));
    // Gives the pattern *.png something it would match if it were expanded.
    ASSERT_TRUE(picture.save(data + QStringLiteral("Cache/inside.png")));
    for (const char *name : {"../outside.png", "*.png", ".."}) {
        modBrevant::m_oMainDatabase.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QString::fromLatin1(name)},
                                                                  {QStringLiteral("CacheType"), 1},
                                                                  {QStringLiteral("PublishName"), QString::fromLatin1(name)}});
    }
    open();
    const QString before = QString::fromUtf8(rtc->html());
    // The same names serve as published names, so each row can be found in the list.
    for (const char *name : {"../outside.png", "*.png", ".."}) {
        pictureUser = [name](frmInsertPicture &d) {
            d.lvwImages->setCurrentIndex(d.m_model->findItems(QString::fromLatin1(name)).first()->index());
            click(d, "cmdOK");
        };
        w->mnuInsertImage_Click();
        EXPECT_EQ(QString::fromUtf8(rtc->html()), before) << name;
    }
}

TEST_F(ContentCommands, PictureLibraryManagesWithoutInsertingAndInsertsOnADoubleClick)
{
    // No c9.png is written here: the dialog hands back the row's details, and it is the editor
    // that looks for the file.
    modBrevant::m_oMainDatabase.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("c9.png")},
                                                              {QStringLiteral("CacheType"), 1},
                                                              {QStringLiteral("PublishName"), QStringLiteral("nine.png")},
                                                              {QStringLiteral("PublishLocation"), QStringLiteral("http://example.org/p/")},
                                                              {QStringLiteral("Link"), QStringLiteral("http://example.org/")}});
    const struct {
        bool withinContent;
        const char *caption, *cancelText;
        bool insertShown;
        // Empty when the dialog opens to manage pictures, where a double click must choose
        // nothing.
        QString chosen;
    } cases[] = {
        {false, "Manage Pictures", "Close", false, QString()},
        {true, "Insert Picture", "Cancel", true, QStringLiteral("c9.png")},
    };
    for (const auto &c : cases) {
        frmInsertPicture dialog;
        // Set before showModal, since caption, button text and the insert button depend on it.
        dialog.WithinContent = c.withinContent;
        dialog.setWorkingFolder(data);
        pictureUser = [&](frmInsertPicture &d) {
            EXPECT_EQ(d.windowTitle(), QLatin1String(c.caption));
            EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->text(), QLatin1String(c.cancelText));
            EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->isVisible(), c.insertShown);
            QTreeView *list = d.lvwImages;
            const QRect item = list->visualRect(d.m_model->index(0, 0));
            // Makes the row current, as the first click of a user would, before the double click
            // acts on it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        };
        dialog.showModal();
        EXPECT_EQ(dialog.CacheName, c.chosen) << c.caption;
        // OK and a chosen name go together: true with c9.png, false with an empty name.
        EXPECT_EQ(dialog.OK, !c.chosen.isEmpty()) << c.caption;
        if (!c.chosen.isEmpty()) {
            EXPECT_EQ(dialog.PublishName, QStringLiteral("nine.png"));
            EXPECT_EQ(dialog.PublishLocation, QStringLiteral("http://example.org/p/"));
            EXPECT_EQ(dialog.Link, QStringLiteral("http://example.org/"));
        }
    }
}
