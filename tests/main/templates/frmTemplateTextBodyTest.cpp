// The text-body editor driven through its real window on a data folder made by the set-up step:
// the default text, the tag menus with the member columns, tags placed once with the caret kept
// in the surrounding text, Ctrl+A, and the text handed back only by "&Save and Close".

#include "main/templates/frmTemplateTextBody.h"

#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class TemplateTextBody : public ::testing::Test
{
protected:
    // The folder has to be prepared before the database in it can be opened. GetFolder's result is
    // joined to the file name as it stands, so it must already end in a separator. The connection
    // goes into the global of modBrevant because the window gets no database from the tests.
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        const QString data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("textbody.main"));
    }
    void TearDown() override
    {
        // The window goes first, so that it never outlives the connection opened in SetUp.
        w.reset();
        modBrevant::m_oMainDatabase.close();
    }

    // TextBody must be set before show(), because loading the window takes the text from it and
    // clears it. A second call in one test replaces the earlier window and points edit at the new
    // editor.
    void open(const QString &text = QString())
    {
        w = std::make_unique<frmTemplateTextBody>();
        w->TextBody = text;
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        edit = w->TXTextControl1;
        edit->setFocus();
    }
    // setPlainText puts the caret back at the start, so the caret is placed after it. A position
    // counts characters from 0, with a line break as one.
    void setText(const QString &text, int caret)
    {
        edit->setPlainText(text);
        QTextCursor c = edit->textCursor();
        c.setPosition(caret);
        edit->setTextCursor(c);
    }
    int caret() const { return edit->textCursor().position(); }
    static QStringList captions(const QMenu *menu)
    {
        QStringList out;
        for (const QAction *a : menu->actions())
            out << a->text();
        return out;
    }
    static QStringList tags(const QMenu *menu)
    {
        QStringList out;
        for (const QAction *a : menu->actions())
            out << a->data().toString();
        return out;
    }

    // Owns the window. The pointer below only borrows the editor inside it and is valid until the
    // next open() or TearDown.
    std::unique_ptr<frmTemplateTextBody> w;
    QPlainTextEdit *edit = nullptr;
};

TEST_F(TemplateTextBody, EmptyTextOpensTheDefaultTwelveLines)
{
    open();
    const QString expected = frmTemplateTextBody::DefaultTextBody();
    // Twelve parts mean eleven CR LF pairs, with no line end after the last line.
    EXPECT_EQ(expected.split(QStringLiteral("\r\n")).size(), 12);
    EXPECT_FALSE(expected.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(expected.contains(QStringLiteral("you'll read:\r\n[bvn_contentarealist]")));
    // The editor hands its text back with LF alone, so the expected CR LF pairs are reduced on a
    // copy before comparing.
    EXPECT_EQ(edit->toPlainText(), QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Text Body Content"));
}

TEST_F(TemplateTextBody, MenusOfferEveryTagFamily)
{
    // The column is added before the window is made, so that the member menu can find it.
    modBrevant::m_oMainDatabase.addField(QStringLiteral("Member"), QStringLiteral("Company"), DbType::Text, 50);
    open();
    EXPECT_EQ(captions(w->mnuInsert),
              (QStringList{"&Header Tags", "&Content Area Tags", "&Subscription Tags", "&Merge Data Tags"}));
    EXPECT_EQ(captions(w->mnuIssueTags),
              (QStringList{"Issue &Name", "Issue &Date", "Issue &Subtitle", "&Today's Date", "&Publication Name"}));
    // The tag to insert travels in each action's data, apart from the caption shown.
    EXPECT_EQ(tags(w->mnuIssueTags), (QStringList{"[bvn_issuename]", "[bvn_issuedate]", "[bvn_issuesubtitle]",
                                                   "[bvn_today]", "[bvn_publicationname]"}));
    EXPECT_EQ(tags(w->mnuContentAreaTags), (QStringList{"[bvn_contentarea]", "[bvn_contentarealist]"}));
    EXPECT_EQ(captions(w->mnuOtherTags), (QStringList{"Subscription &Action", "Subscription &Email"}));
    EXPECT_EQ(tags(w->mnuOtherTags), (QStringList{"[bvn_responseaction]", "[bvn_responseemail]"}));
    // Greeting once and first; no key, list, birth date or "_" columns; a user's column last.
    EXPECT_EQ(captions(w->mnuMemberDataTags), (QStringList{"Greeting", "Email", "FullName", "FirstName", "LastName",
                                                            "BirthMonth", "BirthDay", "Notes", "Company"}));
    // A member tag is "[bvn_data_" plus the column name in its own letter case plus "]".
    EXPECT_EQ(tags(w->mnuMemberDataTags).last(), QStringLiteral("[bvn_data_Company]"));
}

// One call of InsertText: the text and caret before it, and the text and caret wanted after it.
struct InsertCase {
    const char *name;
    QString text;
    int caret;
    QString expected;
    int caretAfter;
};

// The tag is 11 characters long. With "x [bvn_today] yz" and the caret at 15, between y and z,
// taking out the old tag moves the caret to 4, and putting in the new one leaves it at 15 again. A
// caret inside an old tag falls back to where that tag began: in "q[bvn_today]" it goes from 5 to
// 1, then to 12.
TEST_F(TemplateTextBody, TagStandsOnceWhereTheCaretWas)
{
    const QString tag = QStringLiteral("[bvn_today]");
    const InsertCase cases[] = {
        {"not in the text: inserted, nothing else changes", "Dear reader", 5, "Dear [bvn_today]reader", 16},
        {"capitals and small letters both go", "[BVN_TODAY] a [bvn_today] b", 27, " a  b[bvn_today]", 16},
        {"the caret after the only occurrence", "x [bvn_today] yz", 15, "x  y[bvn_today]z", 15},
        {"the caret before the only occurrence", "ab [bvn_today]", 1, "a[bvn_today]b ", 12},
        {"two before the caret: the caret stays between a and b", "[bvn_today]a[bvn_today]bc", 23,
         "a[bvn_today]bc", 12},
        {"the caret inside an occurrence", "q[bvn_today]", 5, "q[bvn_today]", 12},
    };
    // One window serves all the cases, since setText replaces both text and caret.
    open(QStringLiteral("x"));
    for (const InsertCase &c : cases) {
        SCOPED_TRACE(c.name);
        setText(c.text, c.caret);
        w->InsertText(tag);
        EXPECT_EQ(edit->toPlainText(), c.expected);
        EXPECT_EQ(caret(), c.caretAfter);
    }
}

TEST_F(TemplateTextBody, MenuItemInsertsInItsOwnCase)
{
    open(QStringLiteral("Hi [BVN_DATA_GREETING],"));
    setText(edit->toPlainText(), 0);
    // The first member item is Greeting. Its tag replaces the one in capitals, which shows that
    // the search ignores case while the item's own spelling is written.
    w->mnuMemberDataTags->actions().at(0)->trigger();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("[bvn_data_Greeting]Hi ,"));
    // The caret stood right after the first tag, so the second one follows it without a gap.
    w->mnuOtherTags->actions().at(1)->trigger();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("[bvn_data_Greeting][bvn_responseemail]Hi ,"));
}

TEST_F(TemplateTextBody, CtrlAAloneSelectsTheWholeText)
{
    open(QStringLiteral("line one\r\nline two"));
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool selectsAll;
    } keys[] = {{Qt::ControlModifier | Qt::ShiftModifier, false},
                {Qt::ControlModifier | Qt::AltModifier, false},
                {Qt::ControlModifier, true}};
    for (const auto &k : keys) {
        // Setting the text again drops the selection of the round before and leaves the caret in
        // the middle of a word.
        setText(QStringLiteral("line one\nline two"), 3);
        QTest::keyClick(edit, Qt::Key_A, k.modifiers);
        // Both lines have 8 characters and the break between them counts as one in selectedText,
        // which makes 17.
        EXPECT_EQ(edit->textCursor().selectedText().size() == 17, k.selectsAll) << int(k.modifiers);
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("line one\nline two")) << "the key typed a letter";
    }
}

TEST_F(TemplateTextBody, SaveReturnsTheTextWithCrLf)
{
    // Three kinds of line end go in: LF, CR LF and a lone CR. The editor must show each as one
    // break.
    open(QStringLiteral("first\nsecond\r\nthird\r"));
    EXPECT_TRUE(w->TextBody.isEmpty()) << "the text passed in is cleared by the loading";
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("first\nsecond\nthird\n"));
    edit->insertPlainText(QStringLiteral("Ω")); // kept, though no code page of one byte holds it
    w->cmdOK->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // TextBody serves both ways: it is empty from loading until the save fills it, with every line
    // end written as CR LF. The inserted letter comes first because the caret is at the start
    // after loading.
    EXPECT_EQ(w->TextBody, QStringLiteral("Ωfirst\r\nsecond\r\nthird\r\n"));
}

TEST_F(TemplateTextBody, EveryOtherWayOutReturnsNothing)
{
    const std::pair<const char *, std::function<void(frmTemplateTextBody &)>> ways[] = {
        {"Cancel", [](frmTemplateTextBody &f) { f.cmdCancel->click(); }},
        {"Esc", [](frmTemplateTextBody &f) { QTest::keyClick(f.TXTextControl1, Qt::Key_Escape); }},
        {"close box", [](frmTemplateTextBody &f) { f.close(); }},
        // Saving an empty text is the same as cancelling for the caller.
        {"Save on an empty text", [](frmTemplateTextBody &f) {
             f.TXTextControl1->clear();
             f.cmdOK->click();
         }},
    };
    for (const auto &[name, way] : ways) {
        SCOPED_TRACE(name);
        // Each way out closes its window, so the next one needs a new window.
        open(QStringLiteral("kept text"));
        // Typing first makes the text differ from the one passed in, so neither the old nor the
        // edited text may come back.
        QTest::keyClicks(edit, QStringLiteral("typed "));
        way(*w);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->TextBody, QString());
    }
}

TEST_F(TemplateTextBody, EnterBreaksTheLine)
{
    open(QStringLiteral("ab"));
    setText(QStringLiteral("ab"), 1);
    QTest::keyClick(edit, Qt::Key_Return);
    // The key must reach the editor and not press a button of the dialog, which would close the
    // window.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("a\nb"));
}

}
