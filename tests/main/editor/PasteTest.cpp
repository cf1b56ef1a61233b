/*
 * Drives the editor's text control through its ways of taking in content: pasted text, tables,
 * rich text and pictures, HTML source from the clipboard, and drops from other programs. A test
 * loads the clipboard or builds a mime object, triggers the paste, and reads the outcome back
 * through the control, the Cache table, or both. Boxes raised during a paste are answered by a
 * ScopedAnswers object, which has to be created before the call that raises them. Table and field
 * lookups start from 0 and give 0 when there is nothing more to find. A last test holds the window
 * to its size limits.
 */
#include "EditorFixture.h"

#include "platform/Twips.h"
#include "shared/settings/clsSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QSqlRecord>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>

namespace {

// What the editor shows after a paste: its tables' shapes and cell texts, and its text.
struct Shape {
    int rows = 0;
    int columns = 0;
    QStringList cells; // row by row
};

// Rows and columns count from 1 in the control's table calls. The cell at row r, column c ends up
// at index (r - 1) * columns + (c - 1), so in a 2 by 3 table the cell (2, 1) is number 3 of the
// list.
Shape tableShape(RichTextControl *rtc, int id)
{
    Shape s;
    s.rows = rtc->tableRows(id);
    s.columns = rtc->tableColumns(id);
    for (int r = 1; r <= s.rows; ++r)
        for (int c = 1; c <= s.columns; ++c)
            s.cells << rtc->tableCellText(id, r, c);
    return s;
}

// Rich text without the control's own TxRtfMime format, which is what sets it apart from a copy
// made in the editor. The plain text beside it gives a paste that drops the formatting something
// to insert. The object is newly allocated and belongs to the caller until it is handed on.
QMimeData *foreignRtf()
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi{\\b Bold} plain\\par}"));
    mime->setText(QStringLiteral("Bold plain"));
    return mime;
}

bool boldAt(RichTextControl *rtc, int position)
{
    QTextCursor c(rtc->document());
    c.setPosition(position);
    // charFormat reports the character before the cursor's position, so the cursor has to end one
    // past the character asked about: for position 8 it ends at 9 and reads character 8.
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    return c.charFormat().fontWeight() >= QFont::Bold;
}

}

TEST_F(EditorTest, TabSeparatedLinesBecomeATableAndOtherTextStaysText)
{
    const struct {
        const char *why;
        QString text;
        int rows; // 0: pasted as plain text
        QStringList cells;
    } cases[] = {
        {"two lines of two cells; the last line break adds no row", "a\tb\r\nc\td\r\n", 2, {"a", "b", "c", "d"}},
        {"only one empty last line is dropped", "a\tb\r\nc\td\r\n\r\n", 3, {"a", "b", "c", "d", "", ""}},
        {"an empty line in the middle is an empty row", "a\tb\r\n\r\nc\td", 3, {"a", "b", "", "", "c", "d"}},
        {"lines ended by LF, as programs here write them", "x\ty\tz\n1\t2\t3\n", 2, {"x", "y", "z", "1", "2", "3"}},
        {"a single line with tabs is text", "a\tb", 0, {}},
        {"lines of differing column counts are text", "a\tb\r\nc\r\n", 0, {}},
        {"lines without tabs are text", "a\r\nb\r\n", 0, {}},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        // Each case starts from an emptied text, so the first table found after the paste can't be
        // one left by an earlier case.
        rtc->setHtml(QString());
        setClipboardText(tc.text);
        rtc->paste();
        const int id = rtc->tableNext(0);
        if (tc.rows == 0) {
            EXPECT_EQ(id, 0);
            QString expected = tc.text;
            // The control gives its line breaks as LF, so the expected text is brought to the same
            // form. Trimming both sides leaves the final line break out of the comparison:
            // "a\r\nb\r\n" is compared as "a\nb".
            expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            EXPECT_EQ(rtc->text().trimmed(), expected.trimmed());
            continue;
        }
        // A failed ASSERT leaves the whole test, not just this case; the table calls below need a
        // real id.
        ASSERT_NE(id, 0);
        const Shape s = tableShape(rtc, id);
        EXPECT_EQ(s.rows, tc.rows);
        // The column count is checked through this list: its length is rows times columns, so 6
        // cells in 2 rows can only mean 3 columns.
        EXPECT_EQ(s.cells, tc.cells);
        // The table shows its borders, as Show Borders leaves a table.
        for (int attribute : {2, 5, 6, 7, 8})
            EXPECT_EQ(rtc->tableCellAttribute(id, 1, 1, attribute), 10) << attribute;
        // Pasting as text never changes what the user copied.
        EXPECT_EQ(QApplication::clipboard()->text(), tc.text);
    }
}

TEST_F(EditorTest, PastedTableColumnsAreAsWideAsTheirWidestTextPlus300Twips)
{
    // The font measured below is built from name and size alone, so the expected widths are those
    // of regular weight. Bold is switched on first to show that the pasted table doesn't pick it
    // up, in its widths or in its text.
    rtc->setFontBold(true);
    // The widest text stands in the second row for column 1 and in the first row for column 3, so
    // a width taken from just one of the rows would be wrong for one of them.
    setClipboardText(QStringLiteral("Name\t\tWide column text\r\nA much longer name\t\tx\r\n"));
    rtc->paste();
    const int id = rtc->tableNext(0);
    ASSERT_NE(id, 0);
    QFont font(rtc->fontName());
    font.setPointSizeF(rtc->fontSize());
    const QFontMetricsF metrics(font);
    // Pixels are turned into twips, rounded, and given the fixed 300 on top. Where a pixel is 15
    // twips, a text 100 pixels wide gives 1500 + 300 = 1800. The checks allow a difference of 1
    // for rounding.
    const auto twips = [&](const QString &t) {
        return std::nearbyint(metrics.horizontalAdvance(t) * Twips::perPixelX()) + 300;
    };
    EXPECT_NEAR(rtc->tableCellAttribute(id, 1, 1, 1), twips(QStringLiteral("A much longer name")), 1);
    EXPECT_NEAR(rtc->tableCellAttribute(id, 2, 2, 1), 300, 1); // every cell of it empty
    EXPECT_NEAR(rtc->tableCellAttribute(id, 1, 3, 1), twips(QStringLiteral("Wide column text")), 1);
    EXPECT_FALSE(boldAt(rtc, rtc->tableCellStart(id, 1, 1) - 1));
}

TEST_F(EditorTest, RichTextFollowsThePasteChoiceAndTheEditorsOwnKeepsItsFormat)
{
    // The editor's own rich text keeps its formatting under either choice.
    rtc->setHtml(QStringLiteral("<p><b>Own</b> text</p>"));
    rtc->setSelStart(0);
    rtc->setSelLength(3);
    // Action 2 copies: the selected word goes to the clipboard and also stays in the text, which
    // is why the result reads "Own textOwn".
    rtc->clipboardAction(2);
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QLatin1String(RichTextControl::TxRtfMime)));
    // "Own text" has 8 characters, so the caret goes to 8 and the pasted O becomes character 8,
    // the one tested for bold below.
    rtc->setSelStart(rtc->text().trimmed().size());
    rtc->paste();
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Own textOwn"));
    EXPECT_TRUE(boldAt(rtc, 8));

    const struct {
        const char *why;
        qint32 choice;
        bool bold;
    } cases[] = {
        {"choice 0: another program's rich text arrives as its plain text", 0, false},
        {"any other choice: the control pastes it with its formatting", 1, true},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        form->m_oSettings()->m_lPasteChoice = tc.choice;
        rtc->setHtml(QString());
        setClipboard(foreignRtf());
        rtc->paste();
        EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Bold plain"));
        EXPECT_EQ(boldAt(rtc, 0), tc.bold);
        // The user's clipboard still holds the rich text copied.
        EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf")));
    }
}

TEST_F(EditorTest, PasteChoiceIsReadFromTheNetworkSettingsOfTheDataFolder)
{
    // One settings object writes the value and a separately built editor reads it. The data folder
    // is the one link made between them here, so the editor is created after the save and then
    // pointed at that folder.
    clsSettings settings;
    settings.setWorkingFolder(data);
    settings.m_lPasteChoice = 1;
    settings.SaveNetworkSettings();
    frmNewContent editor;
    editor.setWorkingFolder(data);
    EXPECT_EQ(editor.m_oSettings()->m_lPasteChoice, 1);
}

// Adds a picture paste with its dialog answered and a count of the pictures in the text. The
// number of boxes raised is kept in asked, which each pastePicture call overwrites rather than
// adds to.
class PicturePasteTest : public EditorTest
{
protected:
    // Puts a picture on the clipboard (with rich text too when asked) and pastes it, the
    // picture dialog answered with an upload under the name and location given, or cancelled.
    void pastePicture(const QString &publishName, const QString &publishLocation, bool withRtf = false,
                      bool cancel = false)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The clipboard holds one mime object at a time, so the picture has to join the rich text
        // in the same object for both to be offered together.
        auto *mime = withRtf ? foreignRtf() : new QMimeData;
        mime->setImageData(image);
        setClipboard(mime);
        ScopedAnswers answers;
        // An invalid QVariant stands for the cancelled dialog; a map with the two upload fields
        // stands for a confirmed one.
        answers.answerAll(cancel ? QVariant()
                                 : QVariant(QVariantMap{{QStringLiteral("PublishName"), publishName},
                                                        {QStringLiteral("PublishLocation"), publishLocation}}));
        rtc->paste();
        asked = answers.count();
        // Every box seen must be the picture dialog, so an unexpected error box fails here. When
        // no box was raised the loop checks nothing, and it is up to the test to look at asked.
        for (const MessageBox::Request &r : answers.seen()) {
            EXPECT_EQ(r.text, QString());
            EXPECT_EQ(r.formName, QStringLiteral("frmCrop"));
            EXPECT_EQ(r.title, QStringLiteral("Pasting Picture from Clipboard"));
        }
    }

    int pictures() const
    {
        int n = 0;
        for (QTextBlock b = rtc->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                n += it.fragment().charFormat().isImageFormat() ? it.fragment().length() : 0;
        // A picture is one character in a Qt document, and neighbouring characters of equal format
        // share a fragment. Two equal pictures side by side can be one fragment of length 2, so
        // lengths are added up instead of counting fragments.
        return n;
    }

    int asked = 0;
};

TEST_F(PicturePasteTest, APastedPictureIsCachedWithItsRowAndAnUploadOfTheSameNameReusesTheRow)
{
    pastePicture(QStringLiteral("logo.jpg"), QStringLiteral("http://example.org/img/"));
    EXPECT_EQ(asked, 1);
    auto rows = db().rows(QStringLiteral("SELECT * FROM Cache"));
    ASSERT_EQ(rows.size(), 1);
    // The folder is joined without a separator, so data has to end with a slash.
    const QString cached = data + QStringLiteral("Cache/") + rows[0].value(QStringLiteral("CacheName")).toString();
    EXPECT_TRUE(QFileInfo(cached).isFile());
    EXPECT_TRUE(cached.endsWith(QLatin1String(".jpg")));
    EXPECT_EQ(rows[0].value(QStringLiteral("CacheType")).toInt(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("PublishName")).toString(), QStringLiteral("logo.jpg"));
    EXPECT_FALSE(rows[0].value(QStringLiteral("MachineName")).toString().isEmpty());
    EXPECT_FALSE(rows[0].value(QStringLiteral("DateAdded")).isNull());
    EXPECT_EQ(pictures(), 1);

    // The same upload, named in other letter case: the row's file is written again, its
    // sources emptied, and no row is added.
    db().exec(QStringLiteral("UPDATE Cache SET SourceName = 'old.png', SourceLocation = '/home'"));
    // Emptying the file makes its size tell whether the second paste wrote it: anything above 0
    // must be new content.
    QFile(cached).resize(0);
    pastePicture(QStringLiteral("LOGO.JPG"), QStringLiteral("http://example.org/IMG/"));
    rows = db().rows(QStringLiteral("SELECT * FROM Cache"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GT(QFileInfo(cached).size(), 0);
    EXPECT_EQ(rows[0].value(QStringLiteral("SourceName")).toString(), QString());
    EXPECT_EQ(rows[0].value(QStringLiteral("SourceLocation")).toString(), QString());
    // The cache row is shared, but each paste still inserts its own picture into the text.
    EXPECT_EQ(pictures(), 2);
}

TEST_F(PicturePasteTest, NothingIsCachedOrInsertedWithoutAnUploadedPicture)
{
    const struct {
        const char *why;
        QString name, location;
        bool cancel;
    } cases[] = {
        {"the dialog cancelled", QStringLiteral("a.jpg"), QStringLiteral("http://x/"), true},
        {"no upload name", QString(), QStringLiteral("http://x/"), false},
        {"no upload location", QStringLiteral("a.jpg"), QString(), false},
    };
    // Neither the database nor the text is reset between cases. Each case must leave both empty,
    // so anything left behind by one also fails those after it.
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        pastePicture(tc.name, tc.location, false, tc.cancel);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Cache")).toInt(), 0);
        EXPECT_EQ(pictures(), 0);
    }
}

TEST_F(PicturePasteTest, RichTextBesideAPictureTakesTheRichTextRoad)
{
    // No paste choice is set, as the text checked is the same with and without formatting; what
    // matters is that the picture dialog isn't raised.
    pastePicture(QStringLiteral("a.jpg"), QStringLiteral("http://x/"), true);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Bold plain"));
}

TEST_F(PicturePasteTest, ACacheFileThatCannotBeWrittenLeavesTheTableAsItWas)
{
    // The Cache folder's place is taken by a file: no picture file can be made there.
    QDir(data).rmdir(QStringLiteral("Cache"));
    QFile blocker(data + QStringLiteral("Cache"));
    // Opening for writing creates the blocking file. It fails if the folder is still there, as
    // rmdir removes only an empty one.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // pastePicture doesn't fit here: it gives all boxes the same answer and accepts no box but the
    // picture dialog, while this paste also raises an error box.
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QApplication::clipboard()->setImage(image);
    {
        const QVariantMap upload{{QStringLiteral("PublishName"), QStringLiteral("b.jpg")},
                                 {QStringLiteral("PublishLocation"), QStringLiteral("http://x/")}};
        ScopedAnswers answers({{QStringLiteral("Pasting Picture"), upload},
                               {QStringLiteral("Path not found"), int(MessageBox::Abort)}});
        rtc->paste();
    }
    // A row without its file, or a picture in the text without its cache entry, would be a
    // half-done paste.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Cache")).toInt(), 0);
    EXPECT_EQ(pictures(), 0);
}

TEST_F(EditorTest, PasteHtmlInsertsTheCleanedSourceAtTheSelectionOnly)
{
    // The words in braces are ordinary text of the user's and must come through unchanged; only
    // the selected REPLACE may go.
    rtc->setHtml(QStringLiteral("<p><i>Keep</i> {insert html here} REPLACE end</p>"));
    const QString before = rtc->text();
    const int at = before.indexOf(QLatin1String("REPLACE"));
    rtc->setSelStart(at);
    rtc->setSelLength(7);
    // The first link's address begins with a blank and writes one letter of its scheme as a
    // character reference, so its real scheme shows only after decoding and trimming. Both links
    // must keep their text, giving "badgood", while only the second keeps its address.
    setClipboardText(QStringLiteral("<b>Bold</b><script>alert(1)</script><iframe src=\"http://x/\">f</iframe>"
                                    "<a href=\" java&#115;cript:steal()\" onclick=\"steal()\">bad</a>"
                                    "<a href=\"http://example.org/\" onmouseover='x()'>good</a>"
                                    "<img src=\"http://example.org/remote.png\">"));
    ScopedAnswers answers({{QStringLiteral("paste HTML from the clipboard"), int(MessageBox::Yes)}});
    form->mnuInsertHTML_Click();
    const QString after = rtc->text();
    EXPECT_TRUE(after.startsWith(QLatin1String("Keep {insert html here} Bold"))) << after.toStdString();
    EXPECT_TRUE(after.contains(QLatin1String("badgood")));
    EXPECT_FALSE(after.contains(QLatin1String("alert")));
    EXPECT_FALSE(after.contains(QLatin1String("REPLACE")));
    EXPECT_TRUE(after.trimmed().endsWith(QLatin1String(" end")));
    EXPECT_TRUE(rtc->isVisible());
    // The caret ends at the start of the inserted text, where the selection began, not behind it.
    EXPECT_EQ(rtc->selStart(), at);
    EXPECT_TRUE(boldAt(rtc, at));
    // The text before the selection kept its formatting.
    QTextCursor c(rtc->document());
    // From position 1 charFormat reads character 0, the K of "Keep".
    c.setPosition(1);
    EXPECT_TRUE(c.charFormat().fontItalic());
    // Only the safe link became a link field.
    QStringList links;
    for (int f = rtc->fieldNext(0); f != 0; f = rtc->fieldNext(f))
        links << rtc->fieldLinkText(f);
    EXPECT_EQ(links, QStringList{QStringLiteral("http://example.org/")});
    EXPECT_FALSE(rtc->html().contains("onclick"));
    EXPECT_FALSE(rtc->html().contains("onmouseover"));
    EXPECT_FALSE(rtc->html().toLower().contains("script"));
    // The clipboard keeps what the user copied.
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QLatin1String("<script>")));
}

TEST_F(EditorTest, PasteHtmlAnsweredNoOrWithoutTextChangesNothing)
{
    rtc->setHtml(QStringLiteral("<p>Text</p>"));
    setClipboardText(QStringLiteral("<b>x</b>"));
    {
        // The inner block ends this answer's life before the second half, where no box may appear
        // and so none should find an answer waiting.
        ScopedAnswers answers({{QStringLiteral("paste HTML from the clipboard"), int(MessageBox::No)}});
        form->mnuInsertHTML_Click();
    }
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Text"));
    QImage image(4, 4, QImage::Format_RGB32);
    QApplication::clipboard()->setImage(image);
    form->mnuInsertHTML_Click(); // no box: the fixture fails any box shown
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Text"));
}

TEST_F(EditorTest, TextDroppedFromAnotherProgramTakesThePasteRoad)
{
    rtc->setHtml(QStringLiteral("<p>X</p>"));
    QMimeData *mime = foreignRtf();
    const QPoint at = rtc->editor()->cursorRect(QTextCursor(rtc->document())).center();
    // The three events follow the order of a real drag. They go to the viewport because a scroll
    // area receives its mouse and drag events there, and cursorRect gives its point in viewport
    // coordinates.
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rtc->editor()->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rtc->editor()->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rtc->editor()->viewport(), &drop);
    EXPECT_TRUE(rtc->text().contains(QLatin1String("Bold plain")));
    EXPECT_FALSE(boldAt(rtc, rtc->text().indexOf(QLatin1String("Bold"))));
    // Drop events don't take over the mime object, so it is deleted here, after the last event
    // that uses it.
    delete mime;
}

TEST_F(EditorTest, TheWindowIsNeverSmallerThan700By450)
{
    // The size asked for is below both limits, so the window has to come out larger than
    // requested.
    form->resize(300, 200);
    EXPECT_GE(form->width(), 700);
    EXPECT_GE(form->height(), 450);
    EXPECT_LE(form->maximumWidth(), form->screen()->size().width());
}
