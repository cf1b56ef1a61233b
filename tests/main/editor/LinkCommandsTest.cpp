/*
 * Checks the commands that insert, edit, remove and follow hyperlinks in the content editor. A
 * test queues the replies it expects to be asked for, triggers a menu action, and then reads the
 * link fields, colours and text back from the control. One answerer serves both queues: replies
 * for the link dialog come from one, those for the other boxes from the second, and what was asked
 * is recorded. A question without a reply fails at once, and a reply without a question fails in
 * TearDown.
 */
#include "main/editor/frmNewContent.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"

#include <QAction>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

constexpr qint32 Blue = 0xFF0000; // red in the low byte

// The content editor shown on a fresh data folder; the link dialog answers the queued links
// (an invalid QVariant cancels) and the message boxes the queued answers.
class LinkCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        const QString data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("links.main"));
        // Installed before the form is created, so that a box raised while the form loads is
        // caught too. It captures this, which is why TearDown has to take it out again.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmHyperlink")) {
                // Records the target with which the dialog would open: empty for a new link, the
                // present one for an edit.
                dialogsShown << r.extra.toMap().value(QStringLiteral("Hyperlink")).toString();
                // Calling front() on an empty deque is undefined, so the shortage is reported
                // first. The invalid value then acts as a cancel and lets the command finish.
                if (links.empty()) {
                    ADD_FAILURE() << "unexpected link dialog";
                    return {};
                }
                const QVariant a = links.front();
                links.pop_front();
                return a;
            }
            // Title and text are joined, so one expected string covers both.
            boxes << (r.title + QStringLiteral(": ") + r.text);
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected box " << r.text.toStdString();
                return int(MessageBox::OK);
            }
            const QVariant a = answers.front();
            answers.pop_front();
            return a;
        });
        form = std::make_unique<frmNewContent>();
        form->setWorkingFolder(data);
        rtc = form->TXTextControl1;
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void TearDown() override
    {
        // The form goes first, while the answerer and the database are still in place for whatever
        // its closing needs. From here on rtc dangles.
        form.reset();
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        // Looked at after the form is gone, so questions asked during its destruction have been
        // counted.
        EXPECT_TRUE(links.empty()) << "a link dialog never came";
        EXPECT_TRUE(answers.empty()) << "a box never came";
    }

    // A fresh text without any formatting.
    void setPlain(const QString &text)
    {
        // Replacing the whole document drops the links and colours of an earlier round, which
        // matters because several tests call this in a loop.
        rtc->setHtml(QStringLiteral("<p></p>"));
        rtc->setSelStart(0);
        rtc->setSelText(text);
    }
    // Plain text, then a link field over [start, start + length) with that target.
    void textWithLink(const QString &text, int start, int length, const QString &target)
    {
        setPlain(text);
        rtc->setSelStart(start);
        rtc->setSelLength(length);
        // The selected words are passed back as the text of the field, so the text keeps its
        // length and later positions stay valid.
        rtc->fieldInsert(rtc->selText());
        // Must follow the insertion directly, as the new field is addressed as the current one.
        rtc->setFieldLinkText(rtc->currentField(), target);
        rtc->setSelLength(0);
    }
    // Moves the caret and drops the selection as a side effect. The result is 0 where there is no
    // field.
    int fieldAt(int position)
    {
        rtc->setSelLength(0);
        rtc->setSelStart(position);
        return rtc->fieldAtInputPosition();
    }
    // Reads the character after the position: colourAt(7) selects 7 to 8. The previous selection
    // is lost.
    qint32 colourAt(int position)
    {
        rtc->setSelStart(position);
        rtc->setSelLength(1);
        const qint32 c = rtc->foreColor();
        rtc->setSelLength(0);
        return c;
    }

    std::unique_ptr<frmNewContent> form;
    // Borrowed from the form, which owns the control.
    RichTextControl *rtc = nullptr;
    std::deque<QVariant> links;
    std::deque<QVariant> answers;
    QStringList dialogsShown;
    QStringList boxes;
};

}

TEST_F(LinkCommands, ANewLinkTakesTheSelectionWithoutItsTrailingBlanks)
{
    setPlain(QStringLiteral("Read  word  now"));
    rtc->setSelStart(4);
    rtc->setSelLength(8); // two blanks, "word", two blanks
    links.push_back(QStringLiteral("www.example.org"));
    form->mnuInsertHyperlink->trigger();
    EXPECT_EQ(dialogsShown, QStringList{QString()}) << "a new link starts empty";
    const int field = fieldAt(7);
    ASSERT_NE(field, 0);
    // Field positions count from 1 and selection positions from 0. The selection began at 4, so
    // the field starts at 5; the "d" of "word" is at 9, so the field ends at 10.
    EXPECT_EQ(rtc->fieldStart(field), 5);
    EXPECT_EQ(rtc->fieldEnd(field), 10) << "the leading blanks are in the link, the trailing ones not";
    EXPECT_EQ(rtc->fieldLinkText(field), QStringLiteral("http://www.example.org"));
    EXPECT_EQ(rtc->fieldLinkKind(field), 1);
    // Position 11 lies between the two trailing blanks, outside the field.
    EXPECT_EQ(fieldAt(11), 0);
    EXPECT_EQ(colourAt(7), Blue);
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Read  word  now"));
}

// Every entry runs the same insert-or-edit routine once.
TEST_F(LinkCommands, EveryEntryEditsTheLinkAtTheInputPositionOnce)
{
    const struct {
        const char *why;
        std::function<void(frmNewContent &)> run;
    } entries[] = {
        {"Edit menu", [](frmNewContent &f) { f.mnuEditHyperlink->trigger(); }},
        {"Insert menu", [](frmNewContent &f) { f.mnuInsertHyperlink->trigger(); }},
        {"link popup", [](frmNewContent &f) { f.mnuPopupEditHyperlink->trigger(); }},
        {"toolbar", [](frmNewContent &f) { f.toolbarButton(QStringLiteral("Link"))->trigger(); }},
        {"Ctrl+K in the text", [](frmNewContent &f) {
             // The keystroke is meant for the text, so its window is made active and its editor
             // focused first.
             f.activateWindow();
             f.TXTextControl1->editor()->setFocus();
             QTest::keyClick(f.TXTextControl1->editor(), Qt::Key_K, Qt::ControlModifier);
         }},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.why);
        textWithLink(QStringLiteral("Go to the site today"), 10, 4, QStringLiteral("http://old.example/"));
        // Text selected elsewhere loses to the link at the input position.
        rtc->setSelStart(11);
        links.push_back(QStringLiteral("#intro"));
        // The list grows over the rounds, so it is emptied to see what this entry alone asks.
        dialogsShown.clear();
        e.run(*form);
        // A single element shows that the dialog came once. A second run would also find the queue
        // empty and fail there.
        EXPECT_EQ(dialogsShown, QStringList{QStringLiteral("http://old.example/")});
        const int field = fieldAt(11);
        ASSERT_NE(field, 0);
        EXPECT_EQ(rtc->fieldLinkText(field), QStringLiteral("#intro"));
        // A target within the page has kind 2, where the web address in the test before had kind
        // 1.
        EXPECT_EQ(rtc->fieldLinkKind(field), 2);
        EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("Go to the site today")) << "the link text does not change";
    }
}

TEST_F(LinkCommands, CancelOrAnEmptyLinkOnAnEditKeepsTheOldTargetAndRecoloursEveryLink)
{
    // Differs from the default blue, so a recoloured link can be told from an untouched one.
    form->MyLinkColor = 0x008000;
    textWithLink(QStringLiteral("one two three"), 0, 3, QStringLiteral("#a"));
    rtc->setSelStart(8);
    rtc->setSelLength(5);
    rtc->fieldInsert(rtc->selText());
    rtc->setFieldLinkText(rtc->currentField(), QStringLiteral("http://three.example/"));
    // Kept now, because the current field changes as the caret moves.
    const int second = rtc->currentField();
    // The invalid value is a cancel; the empty string is a dialog confirmed without a link.
    for (const QVariant &answer : {QVariant(), QVariant(QString())}) {
        links.push_back(answer);
        rtc->setSelStart(10);
        form->mnuEditHyperlink->trigger();
        EXPECT_EQ(rtc->fieldLinkText(second), QStringLiteral("http://three.example/"));
        // Position 1 lies in the first link, which was not the one being edited.
        EXPECT_EQ(colourAt(1), 0x008000) << "every link takes the link colour";
        EXPECT_EQ(colourAt(9), 0x008000);
        EXPECT_EQ(rtc->selLength(), 0);
    }
}

TEST_F(LinkCommands, NothingSelectedOutsideALinkWarnsAndOpensNoDialog)
{
    // With 3, the selection covers the three blanks between "a" and "b", and trimming leaves
    // nothing to show as a link.
    for (const int selected : {0, 3}) {
        setPlain(QStringLiteral("a   b"));
        rtc->setSelStart(1);
        rtc->setSelLength(selected); // nothing, or blanks only
        // No link reply is queued, so a dialog opening here would fail the test.
        answers.push_back(int(MessageBox::OK));
        form->mnuInsertHyperlink->trigger();
    }
    EXPECT_EQ(boxes, QStringList(2, QStringLiteral("Hyperlink Text Missing: Your hyperlink contains no text. Please "
                                                   "enter the text to be shown as a hyperlink.")));
    EXPECT_EQ(rtc->fieldNext(0, 512), 0);
}

TEST_F(LinkCommands, RemoveAsksThenLeavesThePlainTextInTheAreasColourOrBlack)
{
    // An area colour of -1 means that none is set, in which case removed links turn black (0).
    const struct {
        const char *why;
        int answer;
        qint32 foreColor;
        bool removed;
        qint32 colour;
    } cases[] = {
        {"No keeps the link", MessageBox::No, -1, false, Blue},
        {"Yes without an area colour: black", MessageBox::Yes, -1, true, 0},
        {"Yes with an area colour: that colour", MessageBox::Yes, 0x123456, true, 0x123456},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        form->MyForeColor = c.foreColor;
        textWithLink(QStringLiteral("see the page here"), 8, 4, QStringLiteral("http://x.example/"));
        rtc->setSelStart(8);
        rtc->setSelLength(4);
        // The helper inserts a bare field without going through the insert command, so the look of
        // a link is applied by hand. Otherwise there would be no colour or underline to remove.
        rtc->setForeColor(Blue);
        rtc->setFontUnderline(true);
        rtc->setSelLength(0);
        // The link covers 8 to 12, so 10 puts the caret inside it with nothing selected.
        rtc->setSelStart(10);
        boxes.clear();
        answers.push_back(c.answer);
        form->mnuRemoveHyperlink->trigger();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Remove Hyperlink?: Are you sure that you want to remove this hyperlink?")});
        EXPECT_EQ(fieldAt(10) != 0, !c.removed);
        EXPECT_EQ(colourAt(9), c.colour);
        rtc->setSelStart(9);
        rtc->setSelLength(1);
        EXPECT_EQ(rtc->fontUnderline(), c.removed ? 0 : 1);
        EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("see the page here"));
        if (c.removed) {
            rtc->setSelLength(0);
        }
    }
}

TEST_F(LinkCommands, GoToOpensOnlyWebAndMailTargets)
{
    QList<QUrl> opened;
    // Collects the addresses instead of starting a program, and returns true as if each had been
    // opened. The lambda refers to a local list, so it has to be removed before the test ends.
    ShellOpen::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    const struct {
        const char *target;
        bool opens;
    } cases[] = {
        {"http://news.example/", true},
        {"https://news.example/a", true},
        {"mailto:a@b.org", true},
        {"#top", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        opened.clear();
        textWithLink(QStringLiteral("a link b"), 2, 4, QString::fromUtf8(c.target));
        rtc->setSelStart(3);
        form->mnuGoToLink->trigger();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
        // Holds for "#top" too: a target within the page is not jumped to.
        EXPECT_EQ(rtc->selStart(), 3) << "nothing moves";
        // Targets that are not opened are passed over silently.
        EXPECT_TRUE(boxes.isEmpty());
    }
    ShellOpen::setOpener({});
}
