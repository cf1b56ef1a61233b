/*
 * Drives a shown control both through its own calls and through simulated keys, mouse events and
 * the clipboard, then reads the outcome back from the control, its QTextDocument or its signals.
 * Tables and fields are addressed by ids; the walks with tableNext and fieldNext start from 0 and
 * end when 0 comes back. Selection positions count from 0 while cell and field positions count
 * from 1, which is why many calls subtract 1. A selection is made by setting the start first and
 * the length second. Lengths on the page are twips, and sizes in pixels depend on the resolution
 * the fixture fixes.
 */
#include "RichTextDump.h"
#include "RichTextSamples.h"

#include "platform/BvnError.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextControl.h"
#include "platform/richtext/RichTextSearchDialog.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A shown control, 15 twips a pixel, a text width of 9000 twips.
class RichTextControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The resolution is fixed before the control exists, so nothing in it is measured at the
        // screen's own value: 1440 twips an inch over 96 pixels an inch gives 15.
        Twips::overrideDpi(96);
        rtc = std::make_unique<RichTextControl>();
        rtc->setObjectName(QStringLiteral("TXTextControl1"));
        rtc->resize(800, 500);
        rtc->show();
        // A failed ASSERT in SetUp keeps the test body from running, so no test types into a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(rtc.get()));
        rtc->setPageWidth(9000);
        rtc->editor()->setFocus();
    }
    void TearDown() override
    {
        // The control goes first, while the override it was built under still holds; the override
        // is shared by the whole process and must not reach the next test.
        rtc.reset();
        Twips::overrideDpi(0);
    }
    // Sends a press and a release for each character to the editor, so the text takes the same way
    // as a user's typing, with the key signals and the undo history.
    void type(const QString &text) { QTest::keyClicks(rtc->editor(), text); }

    std::unique_ptr<RichTextControl> rtc;
};

}

TEST_F(RichTextControlTest, SelectionAndText)
{
    type(QStringLiteral("Hello world"));
    EXPECT_EQ(rtc->text(), QStringLiteral("Hello world"));
    // Setting the start drops any selection, so the length has to be set afterwards.
    rtc->setSelStart(6);
    EXPECT_EQ(rtc->selLength(), 0);
    rtc->setSelLength(5);
    EXPECT_EQ(rtc->selText(), QStringLiteral("world"));
    rtc->setSelText(QStringLiteral("there"));
    EXPECT_EQ(rtc->text(), QStringLiteral("Hello there"));
    // Start 0 and length -1 select everything.
    rtc->setSelStart(0);
    rtc->setSelLength(-1);
    EXPECT_EQ(rtc->selText(), QStringLiteral("Hello there"));
    EXPECT_TRUE(rtc->canCopy());
    rtc->setSelStart(100); // beyond the end: the end
    EXPECT_EQ(rtc->selStart(), 11);
    // Moving the start to the end left nothing selected, and canCopy follows the selection.
    EXPECT_FALSE(rtc->canCopy());
    // Insertion mode is the reverse of Qt's overwriteMode, so false here must read as true on the
    // editor.
    rtc->setInsertionMode(false);
    EXPECT_FALSE(rtc->insertionMode());
    EXPECT_TRUE(rtc->editor()->overwriteMode());
}

TEST_F(RichTextControlTest, FormatOfTheSelection)
{
    type(QStringLiteral("abc def"));
    rtc->setSelStart(0);
    rtc->setSelLength(3);
    EXPECT_EQ(rtc->fontBold(), 0);
    rtc->setFontBold(true);
    rtc->setFontItalic(true);
    rtc->setFontUnderline(true);
    rtc->setForeColor(0x0000FF); // red, red in the low byte
    rtc->setFontName(QStringLiteral("Courier New"));
    rtc->setFontSize(14);
    rtc->setAlignment(2);
    EXPECT_EQ(rtc->fontBold(), 1);
    EXPECT_EQ(rtc->fontItalic(), 1);
    EXPECT_EQ(rtc->fontUnderline(), 1);
    EXPECT_EQ(rtc->foreColor(), 0x0000FF);
    EXPECT_EQ(rtc->fontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(rtc->fontSize(), 14);
    EXPECT_EQ(rtc->alignment(), 2);
    // Looks at the document itself rather than at the getters: the text splits into the formatted
    // "abc" and an untouched " def", and colour 0x0000FF shows as 255.
    EXPECT_EQ(RichTextDump::dump(rtc->document()), QStringLiteral("P4:{Courier New 14 b i u fg255|abc}{- 0| def}\n"));
    // Nothing selected: what is typed next takes the format.
    rtc->setSelStart(7);
    rtc->setFontBold(true);
    type(QStringLiteral("!"));
    // The text was 7 characters long, so the typed "!" sits at position 7 and can be selected
    // alone.
    rtc->setSelStart(7);
    rtc->setSelLength(1);
    EXPECT_EQ(rtc->fontBold(), 1);
    // Text without a background of its own reads as white, not as an error or a negative value.
    EXPECT_EQ(rtc->backColor(), 0xFFFFFF);
    // With red in the low byte this is full red and full green, which is yellow.
    rtc->setBackColor(0x00FFFF);
    EXPECT_EQ(rtc->backColor(), 0x00FFFF);
}

TEST_F(RichTextControlTest, UndoAndRedoKinds)
{
    // 0 means there is nothing to undo or redo. Typing reads as 1, deleting as 2 and formatting as
    // 3; the same step waiting to be redone reads 9 higher, so an undone format change is 12.
    EXPECT_EQ(rtc->undoKind(), 0);
    EXPECT_EQ(rtc->redoKind(), 0);
    type(QStringLiteral("abc"));
    EXPECT_EQ(rtc->undoKind(), 1);
    // The deletion is a step of its own and does not merge with the typing before it; otherwise
    // the undos below would not pass through 2 and then 1.
    QTest::keyClick(rtc->editor(), Qt::Key_Backspace);
    EXPECT_EQ(rtc->undoKind(), 2);
    rtc->setSelStart(0);
    rtc->setSelLength(1);
    rtc->setFontBold(true);
    EXPECT_EQ(rtc->undoKind(), 3);
    rtc->undo();
    EXPECT_EQ(rtc->redoKind(), 12);
    EXPECT_EQ(rtc->undoKind(), 2);
    rtc->undo();
    EXPECT_EQ(rtc->redoKind(), 11);
    EXPECT_EQ(rtc->undoKind(), 1);
    rtc->undo();
    EXPECT_EQ(rtc->redoKind(), 10);
    EXPECT_EQ(rtc->undoKind(), 0);
    EXPECT_EQ(rtc->text(), QString());
    rtc->redo();
    // The three typed letters come back together, as they formed one step.
    EXPECT_EQ(rtc->text(), QStringLiteral("abc"));
    EXPECT_EQ(rtc->undoKind(), 1);
    EXPECT_EQ(rtc->redoKind(), 11);
    // A new step drops what could be redone.
    type(QStringLiteral("x"));
    EXPECT_EQ(rtc->redoKind(), 0);
    EXPECT_EQ(rtc->undoKind(), 1);
    // Loading a text starts a new history.
    rtc->setRtf("{\\rtf1 new}");
    EXPECT_EQ(rtc->undoKind(), 0);
}

TEST_F(RichTextControlTest, TablesByIdWithWidthsInTwips)
{
    type(QStringLiteral("before"));
    // The new table takes the caret into its first cell, which the checks of row 1 and column 1
    // rely on.
    const int id = rtc->tableInsert(2, 3);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rtc->tableAtInputPosition(), id);
    EXPECT_EQ(rtc->tableRows(id), 2);
    EXPECT_EQ(rtc->tableColumns(id), 3);
    EXPECT_EQ(rtc->tableCellRow(), 1);
    EXPECT_EQ(rtc->tableCellColumn(), 1);
    // A refused insertion answers 0, which is never a table's id here, instead of throwing.
    EXPECT_EQ(rtc->tableInsert(1, 1), 0) << "no table inside a table";
    // The control's own widths share the text width; written widths read back in twips.
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(rtc->tableCellAttribute(id, 0, c, 1), 3000);
    rtc->setTableCellAttribute(id, 0, 1, 1, 4380);
    rtc->setTableCellAttribute(id, 0, 2, 1, 240);
    // A third of a twip must survive to within 0.001, so widths may not be rounded to whole twips
    // or pixels. The three columns now add up to about 6620, and none is stretched to fill the
    // 9000.
    rtc->setTableCellAttribute(id, 0, 3, 1, 2000.0 + 1.0 / 3);
    EXPECT_EQ(rtc->tableCellAttribute(id, 0, 1, 1), 4380);
    EXPECT_EQ(rtc->tableCellAttribute(id, 1, 2, 1), 240);
    EXPECT_NEAR(rtc->tableCellAttribute(id, 2, 3, 1), 2000.333, 0.001);
    // Background of the first row, -1 for none.
    rtc->setTableCellAttribute(id, 1, 0, 4, 0x00FF00);
    EXPECT_EQ(rtc->tableCellAttribute(id, 1, 3, 4), 0x00FF00);
    EXPECT_EQ(rtc->tableCellAttribute(id, 2, 1, 4), -1);
    rtc->setTableCellAttribute(id, 1, 2, 4, -1);
    EXPECT_EQ(rtc->tableCellAttribute(id, 1, 2, 4), -1);
    // Borders: a new table has none; 2, 5, 7, 6, 8 at 10 show them, at 0 hide them again.
    EXPECT_EQ(rtc->tableCellAttribute(id, 0, 0, 2), 0);
    for (int a : {2, 5, 7, 6, 8})
        rtc->setTableCellAttribute(id, 0, 0, a, 10);
    EXPECT_EQ(rtc->tableCellAttribute(id, 0, 0, 2), 10);
    EXPECT_EQ(rtc->tableCellAttribute(id, 2, 3, 8), 10);
    for (int a : {2, 5, 7, 6, 8})
        rtc->setTableCellAttribute(id, 0, 0, a, 0);
    EXPECT_EQ(rtc->tableCellAttribute(id, 0, 0, 2), 0);
    // Cell text and its position (from 1) and length.
    rtc->setTableCellText(id, 2, 3, QStringLiteral("last"));
    EXPECT_EQ(rtc->tableCellText(id, 2, 3), QStringLiteral("last"));
    EXPECT_EQ(rtc->tableCellLength(id, 2, 3), 4);
    // Cell positions count from 1 and the selection from 0, hence the -1.
    rtc->setSelStart(rtc->tableCellStart(id, 2, 3) - 1);
    rtc->setSelLength(rtc->tableCellLength(id, 2, 3));
    EXPECT_EQ(rtc->selText(), QStringLiteral("last"));
    EXPECT_EQ(rtc->tableCellRow(), 2);
    EXPECT_EQ(rtc->tableCellColumn(), 3);
    // Wrong tables, cells and attributes are errors.
    EXPECT_THROW(rtc->tableRows(id + 100), BvnError);
    // The table has two rows, so row 3 is the first one out of range.
    EXPECT_THROW(rtc->tableCellAttribute(id, 3, 1, 1), BvnError);
    EXPECT_THROW(rtc->tableCellAttribute(id, 1, 1, 3), BvnError);
}

TEST_F(RichTextControlTest, RowsAndColumnsInsertedAndDeleted)
{
    const int id = rtc->tableInsert(2, 2);
    for (int a : {2, 5, 7, 6, 8})
        rtc->setTableCellAttribute(id, 0, 0, a, 10);
    rtc->setTableCellText(id, 1, 1, QStringLiteral("a"));
    rtc->setTableCellText(id, 2, 1, QStringLiteral("b"));
    rtc->setSelStart(rtc->tableCellStart(id, 2, 2) - 1);
    EXPECT_TRUE(rtc->tableCanInsertRow());
    // 2 inserts below the caret's row: from row 2 the new row becomes row 3, and its border is
    // read there.
    EXPECT_TRUE(rtc->tableInsertRow(2));
    EXPECT_EQ(rtc->tableRows(id), 3);
    EXPECT_EQ(rtc->tableCellAttribute(id, 3, 1, 2), 10) << "a new row looks like its neighbour";
    rtc->setSelStart(rtc->tableCellStart(id, 1, 1) - 1);
    // 1 inserts above the caret's row, so "a" moves from row 1 to row 2.
    EXPECT_TRUE(rtc->tableInsertRow(1));
    EXPECT_EQ(rtc->tableRows(id), 4);
    EXPECT_EQ(rtc->tableCellText(id, 2, 1), QStringLiteral("a"));
    EXPECT_TRUE(rtc->tableInsertColumn(2));
    EXPECT_EQ(rtc->tableColumns(id), 3);
    // Two columns shared 9000 twips, 4500 each. The new one copies that width, and the old columns
    // do not shrink to make room.
    EXPECT_EQ(rtc->tableCellAttribute(id, 0, 2, 1), 4500) << "the new column is as wide as its neighbour";
    rtc->setSelStart(rtc->tableCellStart(id, 2, 1) - 1);
    rtc->tableDeleteColumn();
    EXPECT_EQ(rtc->tableColumns(id), 2);
    // The rows the selection touches go.
    rtc->setSelStart(rtc->tableCellStart(id, 2, 1) - 1);
    // The difference of the two starts leads to cell (3, 1), and the extra 1 goes past its start,
    // so rows 2 and 3 are both touched. Of four rows, two remain.
    rtc->setSelLength(rtc->tableCellStart(id, 3, 1) - rtc->tableCellStart(id, 2, 1) + 1);
    rtc->tableDeleteRows();
    EXPECT_EQ(rtc->tableRows(id), 2);
    // Outside a table nothing is possible.
    rtc->setSelStart(rtc->document()->characterCount() - 1);
    EXPECT_EQ(rtc->tableAtInputPosition(), 0);
    EXPECT_FALSE(rtc->tableInsertRow(1));
    EXPECT_FALSE(rtc->tableCanDeleteRows());
}

TEST_F(RichTextControlTest, DeleteTableSelectsFromTheFirstCellToBeyondTheLast)
{
    type(QStringLiteral("above"));
    const int id = rtc->tableInsert(2, 2);
    rtc->setTableCellText(id, 2, 2, QStringLiteral("z"));
    QTest::keyClick(rtc->editor(), Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("below"));
    // SelectTable, then delete the rows.
    rtc->setSelStart(rtc->tableCellStart(id, 1, 1) + 1);
    rtc->setSelStart(rtc->tableCellStart(id, 1, 1) - 1);
    const int start = rtc->selStart();
    // start counts from 0 and tableCellStart from 1, so the selection ends one position past the
    // "z" rather than right after it, which takes it beyond the last cell.
    rtc->setSelLength(rtc->tableCellStart(id, 2, 2) + rtc->tableCellLength(id, 2, 2) - start);
    rtc->tableDeleteRows();
    EXPECT_EQ(rtc->tableNext(0), 0);
    // Just one paragraph break is left between the texts, with no empty paragraph where the table
    // stood.
    EXPECT_EQ(rtc->text().toStdString(), "above\nbelow");
}

TEST_F(RichTextControlTest, NextTableWalksInDocumentOrder)
{
    // \cellx gives the right edge of a cell, not its width: edges at 1000 and 3000 make columns of
    // 1000 and 2000 twips. The tables have one, two and one columns, so a wrong order would show.
    rtc->setRtf("{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard x\\par"
                "\\trowd\\cellx1000\\cellx3000\\pard\\intbl b\\cell c\\cell\\row\\pard y\\par"
                "\\trowd\\cellx500\\pard\\intbl d\\cell\\row}");
    QList<int> ids;
    for (int t = rtc->tableNext(0); t; t = rtc->tableNext(t))
        ids << t;
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(rtc->tableColumns(ids.at(1)), 2);
    EXPECT_EQ(rtc->tableCellText(ids.at(2), 1, 1), QStringLiteral("d"));
    EXPECT_EQ(rtc->tableCellAttribute(ids.at(1), 0, 2, 1), 2000);
    // A set drops duplicates, so a size of 3 proves that the ids differ.
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), 3);
}

TEST_F(RichTextControlTest, LinkFieldsAndTheirWalk)
{
    type(QStringLiteral("Go "));
    const int first = rtc->fieldInsert(QStringLiteral("home"));
    // After the insertion the caret stands behind the field, and the field still counts as the
    // current one until more text is typed.
    EXPECT_EQ(rtc->currentField(), first);
    // Kind 1 goes with a web address and kind 2 with an anchor inside the document.
    rtc->setFieldLinkKind(first, 1);
    rtc->setFieldLinkText(first, QStringLiteral("http://example.org/"));
    type(QStringLiteral(" or "));
    EXPECT_EQ(rtc->fieldAtInputPosition(), 0) << "text typed after a field is not part of it";
    const int second = rtc->fieldInsert(QStringLiteral("up"));
    rtc->setFieldLinkKind(second, 2);
    rtc->setFieldLinkText(second, QStringLiteral("#top"));
    EXPECT_EQ(rtc->text(), QStringLiteral("Go home or up"));
    // Start and end are the 1-based positions of the first and last character.
    EXPECT_EQ(rtc->fieldStart(first), 4);
    EXPECT_EQ(rtc->fieldEnd(first), 7);
    EXPECT_EQ(rtc->fieldLinkText(first), QStringLiteral("http://example.org/"));
    EXPECT_EQ(rtc->fieldLinkKind(second), 2);
    // Counted from 0, position 5 lies between the "o" and the "m" of "home", well inside the
    // field.
    rtc->setSelStart(5);
    EXPECT_EQ(rtc->fieldAtInputPosition(), first);
    rtc->setSelStart(1);
    EXPECT_EQ(rtc->fieldAtInputPosition(), 0);
    // The walk, as the body editor colours its links.
    QList<int> walk;
    for (int f = rtc->fieldNext(0, 512); f; f = rtc->fieldNext(f, 512))
        walk << f;
    EXPECT_EQ(walk, (QList<int>{first, second}));
    // Through RTF and back the links stay links.
    const QByteArray rtf = rtc->rtf();
    rtc->setRtf(rtf);
    // The ids are collected afresh after the load rather than taken from the ones handed out
    // before it.
    walk.clear();
    for (int f = rtc->fieldNext(0); f; f = rtc->fieldNext(f))
        walk << f;
    ASSERT_EQ(walk.size(), 2);
    EXPECT_EQ(rtc->fieldLinkText(walk.at(1)), QStringLiteral("#top"));
    EXPECT_EQ(rtc->fieldLinkKind(walk.at(1)), 2);
    // Removing a field keeps its text.
    rtc->fieldRemove(walk.at(0));
    EXPECT_EQ(rtc->fieldNext(0), walk.at(1));
    EXPECT_EQ(rtc->text(), QStringLiteral("Go home or up"));
    // The removed id is no longer known, and asking for its position throws instead of answering
    // 0.
    EXPECT_THROW(rtc->fieldStart(walk.at(0)), BvnError);
}

// A field whose text another field splits in two is walked once, where it starts, and the walk
// ends.
TEST_F(RichTextControlTest, AFieldSplitByAnotherIsWalkedOnce)
{
    const int outer = rtc->fieldInsert(QStringLiteral("abcd"));
    // The caret goes between "b" and "c", so the new field leaves the outer one in two pieces,
    // "ab" and "cd".
    rtc->setSelStart(2);
    const int inner = rtc->fieldInsert(QStringLiteral("X"));
    ASSERT_EQ(rtc->text(), QStringLiteral("abXcd"));
    // Position 4 is between "c" and "d". The second piece must still answer with the outer id, or
    // the walk below would not meet the split it is meant to test.
    rtc->setSelStart(4);
    ASSERT_EQ(rtc->fieldAtInputPosition(), outer);
    QList<int> walk;
    // The limit of 10 ends the loop if the walk returned to the outer field after the inner one,
    // which would otherwise go on for ever.
    for (int f = rtc->fieldNext(0); f && walk.size() < 10; f = rtc->fieldNext(f))
        walk << f;
    EXPECT_EQ(walk, (QList<int>{outer, inner}));
}

TEST_F(RichTextControlTest, PastesGoThroughTheHookAndTheControlMarksItsOwnRichText)
{
    type(QStringLiteral("copy me"));
    rtc->setSelStart(0);
    rtc->setSelLength(4);
    rtc->setFontBold(true);
    // Actions are numbered 1 for cut, 2 for copy and 3 for paste.
    rtc->clipboardAction(2);
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    // Two marks tell the control's own rich text from that of other programs: a format of its own
    // on the clipboard and the TX_RTF text inside the RTF.
    EXPECT_TRUE(mime->hasFormat(QLatin1String(RichTextControl::TxRtfMime)));
    EXPECT_TRUE(mime->data(QStringLiteral("text/rtf")).contains("TX_RTF"));
    EXPECT_EQ(mime->text(), QStringLiteral("copy"));
    EXPECT_TRUE(RichTextControl::rtfOf(mime).contains("TX_RTF"));

    int asked = 0;
    // The hook captures this by reference, so changing it later switches between a hook that takes
    // the paste (true) and one that leaves it to the control (false).
    bool handle = true;
    rtc->setPasteHook([&](RichTextControl &c) {
        ++asked;
        EXPECT_EQ(&c, rtc.get());
        return handle;
    });
    rtc->setSelStart(7);
    QTest::keyClick(rtc->editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rtc->text(), QStringLiteral("copy me")) << "the hook took the paste";
    handle = false;
    // Shift+Insert is the second keyboard way to paste and has to ask the hook just as Ctrl+V
    // does.
    QTest::keyClick(rtc->editor(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rtc->text(), QStringLiteral("copy mecopy")) << "the control pasted by itself";
    rtc->setSelStart(11);
    rtc->setSelLength(-1);
    // The pasted "copy" covers positions 7 to 10, so position 8 is its "o", away from the edges
    // where a neighbour's format could be read.
    rtc->setSelStart(8);
    rtc->setSelLength(1);
    EXPECT_EQ(rtc->fontBold(), 1) << "the control's own rich text keeps its format";
    // The control's own paste never asks the hook.
    rtc->setSelStart(11);
    rtc->clipboardAction(3);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rtc->text(), QStringLiteral("copy mecopycopy"));
    // Cut is a deletion.
    rtc->setSelStart(0);
    rtc->setSelLength(5);
    rtc->clipboardAction(1);
    EXPECT_EQ(rtc->undoKind(), 2);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copy "));
}

TEST_F(RichTextControlTest, FilesInBothFormats)
{
    rtc->setRtf(RichTextSamples::article());
    const QString before = RichTextDump::dump(rtc->document());
    const QString rtfPath = TestEnvironment::home() + QStringLiteral("a.rtf");
    rtc->save(rtfPath, RichTextControl::FormatRtf);
    // Other text is put in between, so a load that did nothing could not pass the comparison.
    rtc->setRtf("{\\rtf1 other}");
    rtc->load(rtfPath, RichTextControl::FormatRtf);
    EXPECT_EQ(RichTextDump::dump(rtc->document()), before);

    // Through HTML the text, the tables and the links come back (Qt's HTML reader gives
    // links its own look).
    const QString htmlPath = TestEnvironment::home() + QStringLiteral("~pastehtml.htm");
    rtc->save(htmlPath, RichTextControl::FormatHtml);
    // Formats change on the way through HTML, so plain text, tables and links are compared here
    // and not the full dump.
    const QString text = rtc->text();
    rtc->load(htmlPath, RichTextControl::FormatHtml);
    EXPECT_EQ(rtc->text().toStdString(), text.toStdString());
    int tables = 0;
    for (int t = rtc->tableNext(0); t; t = rtc->tableNext(t))
        ++tables;
    EXPECT_EQ(tables, 1);
    int id = rtc->tableNext(0);
    // 4380 twips are exactly 292 pixels at 15 twips each, so the width passes through HTML without
    // loss.
    EXPECT_EQ(rtc->tableCellAttribute(id, 0, 1, 1), 4380);
    // The page says #FFFF00 with red first, while the control keeps red in the low byte, so the
    // same yellow reads 0x00FFFF.
    EXPECT_EQ(rtc->tableCellAttribute(id, 1, 1, 4), 0x00FFFF);
    int links = 0;
    for (int f = rtc->fieldNext(0); f; f = rtc->fieldNext(f))
        ++links;
    EXPECT_EQ(links, 3);

    EXPECT_THROW(rtc->load(TestEnvironment::home() + QStringLiteral("missing.rtf"), RichTextControl::FormatRtf), BvnError);
    // 3 is neither of the two formats used above, and the RTF file in the next check exists but
    // holds no picture; both must throw.
    EXPECT_THROW(rtc->save(rtfPath, 3), BvnError);
    EXPECT_THROW(rtc->insertPicture(rtfPath), BvnError);
}

TEST_F(RichTextControlTest, PageWidthAndMarginsInTwips)
{
    rtc->setPageWidth(12000);
    rtc->setPageMargins(600, 600);
    EXPECT_EQ(rtc->pageWidth(), 12000);
    EXPECT_EQ(rtc->pageMarginLeft(), 600);
    EXPECT_EQ(rtc->pageMarginRight(), 600);
    // The margins come off the page width: 12000 - 600 - 600 = 10800 twips, and 10800 / 15 gives
    // the 720 pixels at which the editor wraps.
    EXPECT_EQ(rtc->textWidth(), 10800);
    EXPECT_EQ(rtc->editor()->lineWrapColumnOrWidth(), 720);
    EXPECT_THROW(rtc->setPageWidth(0), BvnError);
}

TEST_F(RichTextControlTest, EventsAsSignals)
{
    int changes = 0, moves = 0;
    QList<QPair<int, int>> downs, ups;
    QObject::connect(rtc.get(), &RichTextControl::Change, [&] { ++changes; });
    QObject::connect(rtc.get(), &RichTextControl::PosChange, [&] { ++moves; });
    // The key code comes by reference: a handler that sets it to 0 keeps the key from the editor.
    // Codes are those of the capital letters, so "a" arrives as 65, and a shift value of 2 stands
    // for Ctrl.
    QObject::connect(rtc.get(), &RichTextControl::KeyDown, [&](int &code, int shift) {
        downs.append({code, shift});
        if (code == 9)
            code = 0; // swallowed: no tab is typed
    });
    QObject::connect(rtc.get(), &RichTextControl::KeyUp, [&](int &code, int shift) { ups.append({code, shift}); });
    type(QStringLiteral("ab"));
    // Lower bounds, because one keystroke may raise a signal more than once.
    EXPECT_GE(changes, 2);
    EXPECT_GE(moves, 2);
    QTest::keyClick(rtc->editor(), Qt::Key_Tab);
    EXPECT_EQ(rtc->text(), QStringLiteral("ab"));
    QTest::keyClick(rtc->editor(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(ups.contains(qMakePair(66, 2))) << "Ctrl+B on key release";
    EXPECT_TRUE(downs.contains(qMakePair(65, 0)));
    // Ctrl with the editors' letters does nothing of Qt's own (Ctrl+K and Ctrl+U would
    // delete to the end or the start of the line).
    QTest::keyClick(rtc->editor(), Qt::Key_Home);
    for (Qt::Key k : {Qt::Key_K, Qt::Key_U, Qt::Key_E, Qt::Key_I, Qt::Key_L, Qt::Key_R, Qt::Key_H, Qt::Key_D})
        QTest::keyClick(rtc->editor(), k, Qt::ControlModifier);
    QTest::keyClick(rtc->editor(), Qt::Key_End);
    QTest::keyClick(rtc->editor(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(rtc->text(), QStringLiteral("ab"));
    EXPECT_TRUE(ups.contains(qMakePair(85, 2)));

    QList<QList<int>> mouse;
    QObject::connect(rtc.get(), &RichTextControl::MouseDown, [&](int button, int shift, int x, int y) {
        mouse.append({button, shift, x, y});
    });
    const QPoint inViewport(1, 5);
    QTest::mouseClick(rtc->editor()->viewport(), Qt::RightButton, Qt::NoModifier, inViewport);
    ASSERT_EQ(mouse.size(), 1);
    EXPECT_EQ(mouse.first().at(0), 2);
    // The click is given in the viewport's coordinates but reported in the control's, so the
    // expected point has to be mapped.
    const QPoint inControl = rtc->editor()->viewport()->mapTo(rtc.get(), inViewport);
    EXPECT_EQ(mouse.first().at(2), inControl.x());
    EXPECT_EQ(rtc->inputPositionFromPoint(inControl.x(), inControl.y()), 0);

    int errors = 0;
    QObject::connect(rtc.get(), &RichTextControl::Error, [&](int number, const QString &, bool &stop) {
        EXPECT_EQ(number, RichTextControl::ErrNothingToPaste);
        stop = true; // the control shows no message of its own
        ++errors;
    });
    // An empty clipboard makes the paste below fail, which must raise the Error signal once.
    QApplication::clipboard()->clear();
    rtc->clipboardAction(3);
    EXPECT_EQ(errors, 1);

    QList<int> searches;
    // With a hook set, a request for a search dialog passes its kind to the hook, so the test can
    // ask for both kinds and carry on.
    rtc->setSearchDialogHook([&](RichTextControl &, int kind) { searches << kind; });
    rtc->searchDialog(1);
    rtc->searchDialog(2);
    EXPECT_EQ(searches, (QList<int>{1, 2}));
}

TEST_F(RichTextControlTest, PicturesFromTheCacheAndPastedHtml)
{
    const QString cache = TestEnvironment::home() + QStringLiteral("Cache/");
    QDir().mkpath(cache);
    QFile f(cache + QStringLiteral("k3x9.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RichTextDump::picture("JPG", 40, 30, Qt::blue));
    f.close();
    type(QStringLiteral("pic "));
    // The last two numbers are percentages across and down: 40 x 30 pixels at 50 and 100 become 20
    // x 30. For undo the insertion counts as kind 1, the same as typing.
    rtc->insertPicture(f.fileName(), 50, 100);
    EXPECT_EQ(rtc->undoKind(), 1);
    EXPECT_TRUE(RichTextDump::dump(rtc->document()).endsWith(QStringLiteral("|pic }[img 20x30]\n"))) << "scaled 50 per cent across";
    // The HTML names the Cache file; the RTF keeps its name too.
    EXPECT_TRUE(QString::fromUtf8(rtc->html()).contains(QStringLiteral("<img src=\"file://%1k3x9.jpg\" alt=\"[image]\" width=\"20\" height=\"30\">").arg(cache)));
    rtc->setRtf(rtc->rtf());
    EXPECT_TRUE(QString::fromUtf8(rtc->html()).contains(QStringLiteral("file://%1k3x9.jpg").arg(cache)));

    // HTML from another program: its links become fields; its remote pictures are not fetched.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<p>see <a href=\"http://example.org/\">this</a><img src=\"http://127.0.0.1:9/x.png\"></p>"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(rtc->editor(), Qt::Key_End, Qt::ControlModifier);
    rtc->clipboardAction(3);
    const int field = rtc->fieldNext(0);
    ASSERT_NE(field, 0);
    EXPECT_EQ(rtc->fieldLinkText(field), QStringLiteral("http://example.org/"));
    EXPECT_EQ(rtc->fieldLinkKind(field), 1);
}

TEST_F(RichTextControlTest, TheControlsOwnFindAndReplace)
{
    type(QStringLiteral("one Two one two"));
    rtc->setSelStart(0);
    RichTextSearchDialog find(rtc->editor(), false, rtc.get());
    find.findText()->setText(QStringLiteral("two"));
    // The matches lie at 4 ("Two") and 12 ("two"). Each search goes on from the selection the last
    // one left, so the third call has to wrap round to 4.
    EXPECT_TRUE(find.findNext());
    EXPECT_EQ(rtc->selStart(), 4) << "letter case is not matched unless asked";
    EXPECT_TRUE(find.findNext());
    EXPECT_EQ(rtc->selStart(), 12);
    EXPECT_TRUE(find.findNext());
    EXPECT_EQ(rtc->selStart(), 4) << "the search goes round to the start";

    RichTextSearchDialog replace(rtc->editor(), true, rtc.get());
    replace.findText()->setText(QStringLiteral("one"));
    replace.replaceText()->setText(QStringLiteral("1"));
    // The answers must be in place before replaceAll runs, since it reports its count in a message
    // box. The search left the selection at 4, yet the "one" at 0 is replaced too, so the whole
    // text is covered.
    ScopedAnswers answers({{QStringLiteral("2 replacement"), MessageBox::OK}});
    EXPECT_EQ(replace.replaceAll(), 2);
    EXPECT_EQ(rtc->text(), QStringLiteral("1 Two 1 two"));
    {
        // The inner block limits this answer to the failing search.
        ScopedAnswers notFound({{QStringLiteral("was not found"), MessageBox::OK}});
        replace.findText()->setText(QStringLiteral("three"));
        EXPECT_FALSE(replace.findNext());
    }
}

TEST_F(RichTextControlTest, PointerOverALinkFieldIsTheEventsAnswer)
{
    // \fs counts half points, so 40 is 20 point text, large enough for the point (10, 10) to fall
    // on the link.
    rtc->setRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 {\\field{\\*\\fldinst HYPERLINK \"http://x.org/\"}{\\fldrslt linklinklink}} plain}");
    QList<int> fields;
    QObject::connect(rtc.get(), &RichTextControl::FieldSetCursor, [&](int field, int &pointer) {
        fields << field;
        // The handler answers through the reference; 12 has to give the pointing hand.
        pointer = 12;
    });
    QWidget *viewport = rtc->editor()->viewport();
    QTest::mouseMove(viewport, QPoint(10, 10));
    // Pending events are handled before the checks, so the move has reached the control by then.
    QCoreApplication::processEvents();
    ASSERT_FALSE(fields.isEmpty());
    EXPECT_EQ(fields.last(), rtc->fieldNext(0));
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    // The text is a single line, so a point 300 pixels down is below it, and the pointer must go
    // back to the text cursor.
    QTest::mouseMove(viewport, QPoint(10, 300));
    QCoreApplication::processEvents();
    EXPECT_EQ(viewport->cursor().shape(), Qt::IBeamCursor) << "away from the link";
}
