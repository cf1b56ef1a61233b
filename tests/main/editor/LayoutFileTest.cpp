/*
 * Checks how an editor layout is stored: a number as flag, one TAB, then RTF text. The first tests
 * hand byte strings straight to Parse and Build, while the later ones trigger the window's menu
 * actions and queue the replies of file dialogs and message boxes in ScopedAnswers. Between a save
 * and an open, the control and its check mark are changed on purpose, so a passing check proves
 * that the file restored them. The final test follows the flag on to the page and table widths
 * that the window ends up with.
 */
#include "EditorFixture.h"

#include "main/editor/modEditorTables.h"
#include "main/editor/modLayoutFile.h"
#include "platform/BvnError.h"
#include "platform/Twips.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QFile>

namespace {

// The ASSERT leaves this function alone: a failed open marks the test as failed, but the caller
// goes on. The file is closed when f goes out of scope, so the editor reads complete bytes
// afterwards.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Shapes the reply of a file dialog in which a name was chosen. A cancelled dialog is answered
// with an invalid QVariant instead.
QVariantMap chosen(const QString &file)
{
    return QVariantMap{{"FileName", file}};
}

}

TEST(modLayoutFile, ReadsTheFlagAndTheText)
{
    const struct {
        QByteArray bytes;
        bool exactWidths;
        QByteArray rtf;
    } cases[] = {
        {"1\t{\\rtf1 a}", true, "{\\rtf1 a}"},
        {"0\t{\\rtf1 a}", false, "{\\rtf1 a}"},
        {"2\t{\\rtf1 a}", true, "{\\rtf1 a}"},
        {"-1\t{\\rtf1 a}", true, "{\\rtf1 a}"},
        {"1\t{\\rtf1 a\tb}\t", true, "{\\rtf1 a\tb}\t"}, // later TABs belong to the text
    };
    for (const auto &c : cases) {
        const modLayoutFile::Layout layout = modLayoutFile::Parse(c.bytes, "x.bvt");
        EXPECT_EQ(layout.exactWidths, c.exactWidths) << c.bytes.constData();
        EXPECT_EQ(layout.rtf, c.rtf) << c.bytes.constData();
    }
    // Build writes just 1 or 0, so a file with flag 2 that is parsed and built again comes out
    // with flag 1.
    EXPECT_EQ(modLayoutFile::Build(true, "{\\rtf1 a}"), QByteArray("1\t{\\rtf1 a}"));
    EXPECT_EQ(modLayoutFile::Build(false, "{\\rtf1 a}"), QByteArray("0\t{\\rtf1 a}"));
}

TEST(modLayoutFile, RefusesWhatIsNotALayout)
{
    const QByteArray notLayouts[] = {
        "",                     // empty
        "1",                    // no TAB
        "{\\rtf1 a}",           // RTF without the flag
        "\t{\\rtf1 a}",         // an empty flag
        "yes\t{\\rtf1 a}",      // a flag that is no number
        "1\tplain text",        // a text that is no RTF
        "1\t",                  // no text at all
        "MZ\x90\0\x03\0\t\x01", // some other file
    };
    for (const QByteArray &bytes : notLayouts) {
        // Reaching ADD_FAILURE means that Parse returned normally. The failure is not fatal, so
        // the remaining inputs are still tried, and the bytes are printed as hex because some are
        // unprintable.
        try {
            modLayoutFile::Parse(bytes, "x.bvt");
            ADD_FAILURE() << "taken as a layout: " << bytes.toHex().constData();
        } catch (const BvnError &e) {
            // The name passed as second argument comes back in the message; no file of that name
            // is needed.
            EXPECT_EQ(e.description(), "The file, x.bvt, is not a layout.");
        }
    }
}

using LayoutFileTest = EditorTest;

TEST_F(LayoutFileTest, SavesAndOpensALayout)
{
    rtc->editor()->insertPlainText(QStringLiteral("Layout text \u00E9\u03A9")); // keys cannot type these
    form->mnuUseWidths->setChecked(true);
    const QString path = data + QStringLiteral("mine");
    {
        ScopedAnswers answers;
        answers.expect("ShowSave", chosen(path));
        form->mnuSaveTemplate->trigger();
        // One answer used means that the save asked nothing beyond the file name.
        EXPECT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].title, "Save as Layout");
    }
    const QByteArray bytes = TestEnvironment::readFile(path + QStringLiteral(".bvt")); // the extension was added
    ASSERT_TRUE(bytes.startsWith("1\t{\\rtf")) << bytes.left(20).constData();
    // Dropping two bytes, the digit and the TAB, leaves the RTF. The comparison has to come before
    // the control gets other text below.
    EXPECT_EQ(bytes.mid(2), rtc->rtf());

    // Text and check mark now both differ from the saved file.
    rtc->setRtf("{\\rtf1 other}");
    form->mnuUseWidths->setChecked(false);
    {
        ScopedAnswers answers;
        answers.expect("ShowOpen", chosen(path + QStringLiteral(".bvt")));
        form->mnuOpenTemplate->trigger();
        EXPECT_EQ(answers.seen()[0].title, "Open Layout");
        // InitDir arrives without a closing slash while data ends in one, hence the added
        // character.
        EXPECT_EQ(answers.seen()[0].extra.toMap()["InitDir"].toString() + u'/', data);
    }
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Layout text \u00E9\u03A9"));
    EXPECT_TRUE(form->mnuUseWidths->isChecked());

    // A flag of 0 takes the check mark away.
    writeAll(path + QStringLiteral(".bvt"), "0\t" + rtc->rtf());
    {
        ScopedAnswers answers;
        answers.expect("ShowOpen", chosen(path + QStringLiteral(".bvt")));
        form->mnuOpenTemplate->trigger();
    }
    // The mark was still set from the previous open, so the 0 in the file must have cleared it.
    EXPECT_FALSE(form->mnuUseWidths->isChecked());
}

TEST_F(LayoutFileTest, AFileThatIsNoLayoutChangesNothing)
{
    type(QStringLiteral("Kept"));
    form->mnuUseWidths->setChecked(true);
    const QString path = data + QStringLiteral("bad.bvt");
    // The flag itself is valid and would clear the check mark. If it were applied before the text
    // was checked, the last expectation would fail.
    writeAll(path, "0\tjust some text, no RTF");
    {
        ScopedAnswers answers;
        answers.expect("ShowOpen", chosen(path));
        // The second reply belongs to the message box, which is recognised by a part of its text.
        answers.expect("is not a layout", QVariant());
        form->mnuOpenTemplate->trigger();
        EXPECT_EQ(answers.count(), 2);
    }
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Kept"));
    EXPECT_TRUE(form->mnuUseWidths->isChecked());
}

TEST_F(LayoutFileTest, CancellingWritesAndChangesNothing)
{
    type(QStringLiteral("Kept"));
    {
        ScopedAnswers answers;
        answers.expect("ShowSave", QVariant());
        form->mnuSaveTemplate->trigger();
        answers.expect("ShowOpen", QVariant());
        form->mnuOpenTemplate->trigger();
    }
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Kept"));
    // A cancelled save must not leave even an empty file behind.
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral("*.bvt")}).isEmpty());
}

// The opened layout's option decides how its tables meet the page at once: at their exact
// widths with the page as wide as the widest, or fitted to the page.
TEST_F(LayoutFileTest, TheWindowIsFittedAgainUnderTheOpenedOption)
{
    const int wide = rtc->tableInsert(1, 2);
    // Two columns of 20000 make the 40000 expected under flag 1.
    rtc->setTableCellAttribute(wide, 0, 1, 1, 20000);
    rtc->setTableCellAttribute(wide, 0, 2, 1, 20000);
    const QByteArray rtf = rtc->rtf();
    const QString path = data + QStringLiteral("wide.bvt");
    const qint32 page = Twips::fromPixelsX(rtc->width()) - modEditorTables::ScrollAllowance();
    // With a page of 40000 or more, a table at its exact width could not be told from one fitted
    // to the page.
    ASSERT_LT(page, 40000);

    const struct {
        QByteArray flag;
        qint32 pageWidth;
        qint32 tableWidth;
    } cases[] = {{"1", 40000, 40000}, {"0", page, page}};
    for (const auto &c : cases) {
        // Replaces the table of the previous round, so the one found below comes from the file.
        rtc->setRtf("{\\rtf1 x}");
        writeAll(path, c.flag + '\t' + rtf);
        ScopedAnswers answers;
        answers.expect("ShowOpen", chosen(path));
        form->mnuOpenTemplate->trigger();
        EXPECT_EQ(rtc->pageWidth(), c.pageWidth) << c.flag.constData();
        const int table = rtc->tableNext(0);
        // Zero means that no table was found, and measuring table 0 would tell nothing.
        ASSERT_NE(table, 0);
        EXPECT_NEAR(modEditorTables::TableWidth(*rtc, table), c.tableWidth, 2) << c.flag.constData();
    }
}
