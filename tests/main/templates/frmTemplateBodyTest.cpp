// The template body editor driven through its real window on a data folder made by the set-up
// step: the tag menus of each body type, tag insertion, link fields, the text colour, the keys
// and the body handed back. The link and colour dialogs are answered by the test.

#include "main/templates/frmTemplateBody.h"

#include "platform/MessageBox.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/TemplateDefaults.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Colours are plain integers with red in the lowest byte: 255 is full red, and 16711680 is 255 *
// 65536, which puts blue in the third byte.
constexpr qint32 Blue = 16711680;

// Shared fixture. A test queues its dialog answers in links and colours, calls open(), then acts
// on the window; answer() takes the queued values and records what each dialog was given. Google
// Test builds a new fixture object for each test, so queues and records start out empty.
class TemplateBody : public ::testing::Test
{
protected:
    // The order matters: the data folder has to be prepared before its path is asked for and the
    // main database in it is opened. The answerer captures this, so it must not outlive the
    // fixture; TearDown replaces it.
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        const QString data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("body.main"));
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
    }
    // The window goes first, while the answerer and the database it may use are still in place.
    // Then the answerer holding this is dropped and the database closed. An answer left in a queue
    // means a dialog the test counted on did not open, so that fails the test too.
    void TearDown() override
    {
        w.reset();
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        EXPECT_TRUE(links.empty()) << "the link dialog opened fewer times than expected";
        EXPECT_TRUE(colours.empty()) << "the colour dialog opened fewer times than expected";
    }

    // Sets the inputs before show(), as a caller of the window would. An empty rtf asks for the
    // default body of the type. A second call in the same test builds a new window and destroys
    // the previous one, so pointers to the old menus, actions or editor must not be kept across
    // it.
    void open(qint32 bodyType = 0, const QString &rtf = QString(), const QString &options = QString())
    {
        w = std::make_unique<frmTemplateBody>();
        w->BodyType = bodyType;
        w->MyCaption = QStringLiteral("Issue Body");
        w->RTF = rtf;
        w->ArchiveOptions = options;
        w->show();
        // Key tests depend on this: Qt delivers shortcuts through the active window, so the test
        // waits for activation and then puts the focus into the editor.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        rtc = w->TXTextControl1;
        rtc->editor()->setFocus();
    }

    // The link dialog answers the next queued link (an invalid QVariant cancels); the colour
    // dialog the next queued colour.
    QVariant answer(const MessageBox::Request &r)
    {
        // Recorded before any branch, so seen holds message boxes as well as the link and colour
        // dialogs, in the order they were opened.
        seen.push_back(r);
        const QVariantMap extra = r.extra.toMap();
        if (r.formName == QLatin1String("frmHyperlink")) {
            // Noted even if no answer is queued: this is the link the dialog was opened with,
            // empty for a new link and the present target when a field is edited.
            shownLinks << extra.value(QStringLiteral("Hyperlink")).toString();
            if (links.empty()) {
                // ADD_FAILURE marks the test as failed but lets it run on, so a value is still
                // needed; the invalid QVariant acts as Cancel.
                ADD_FAILURE() << "unexpected link dialog";
                return {};
            }
            const QVariant a = links.front();
            links.pop_front();
            return a;
        }
        if (r.formName == QLatin1String("frmColorSelection")) {
            shownColours << extra.value(QStringLiteral("ColorArray")).toString();
            if (colours.empty()) {
                ADD_FAILURE() << "unexpected colour dialog";
                return {};
            }
            const QVariant a = colours.front();
            colours.pop_front();
            return a;
        }
        // Anything that is neither the link nor the colour dialog, such as a warning box, is
        // answered with OK. Tests that expect such a box check it through seen.
        return MessageBox::OK;
    }

    // Replaces the whole body: a length of -1 selects from the start to the end, and setSelText
    // puts the new text in place of that selection. Loops that reuse one window rely on nothing of
    // the former text being left.
    void setText(const QString &text)
    {
        rtc->setSelStart(0);
        rtc->setSelLength(-1);
        rtc->setSelText(text);
    }
    void select(int start, int length)
    {
        rtc->setSelStart(start);
        rtc->setSelLength(length);
    }
    QAction *button(const char *key) const { return w->toolbarButton(QLatin1String(key)); }
    // Sends the key to the editor itself, with Ctrl held. The second argument adds further
    // modifiers, for shortcuts that must not react to them.
    void ctrl(Qt::Key k, Qt::KeyboardModifiers more = Qt::NoModifier)
    {
        QTest::keyClick(rtc->editor(), k, Qt::ControlModifier | more);
    }
    // Reads the tag from each action's data, not from its caption, and keeps the menu order, so
    // the comparisons check order as well as content.
    static QStringList tags(const QMenu *menu)
    {
        QStringList out;
        for (const QAction *a : menu->actions())
            out << a->data().toString();
        return out;
    }

    std::unique_ptr<frmTemplateBody> w;
    // Owned by the window, not by the fixture; valid until w is reset or replaced.
    RichTextControl *rtc = nullptr;
    // Answers are used up from the front, so they must be queued in the order in which the dialogs
    // will open.
    std::deque<QVariant> links;
    std::deque<QVariant> colours;
    QStringList shownLinks;
    QStringList shownColours;
    std::vector<MessageBox::Request> seen;
};

// ---- Tag menus --------------------------------------------------------------------------------

struct MenuCase {
    qint32 bodyType;
    QStringList header;
    QStringList content;
    bool headerShown;
    // One flag for two menus, mnuOtherTags and mnuMemberDataTags, which are shown or hidden
    // together.
    bool subscriptionAndMergeShown;
    bool optionsShown;
};

// Runs the four body types through one table. The header menu is hidden exactly where it has no
// tags (types 1 and 3), the subscription and member menus show for type 0 alone, and the archive
// options frame for type 1 alone.
TEST_F(TemplateBody, TagMenusFollowTheBodyType)
{
    const QStringList issueHeader{"[bvn_issuename]", "[bvn_issuedate]", "[bvn_issuesubtitle]", "[bvn_today]",
                                  "[bvn_publicationname]"};
    const MenuCase cases[] = {
        {0, issueHeader, {"[bvn_contentarea]", "[bvn_contentarealist]"}, true, true, false},
        {1, {}, {"[bvn_contentarea]"}, false, false, true},
        {2, {"[bvn_title]"}, {"[bvn_contentarea]"}, true, false, false},
        {3, {}, {"[bvn_contentarea]"}, false, false, false},
    };
    for (const MenuCase &c : cases) {
        SCOPED_TRACE(c.bodyType);
        open(c.bodyType);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Issue Body"));
        EXPECT_EQ(tags(w->mnuIssueTags), c.header);
        EXPECT_EQ(tags(w->mnuContentAreaTags), c.content);
        EXPECT_EQ(w->mnuIssueTags->menuAction()->isVisible(), c.headerShown);
        EXPECT_EQ(w->mnuOtherTags->menuAction()->isVisible(), c.subscriptionAndMergeShown);
        EXPECT_EQ(w->mnuMemberDataTags->menuAction()->isVisible(), c.subscriptionAndMergeShown);
        EXPECT_EQ(w->fraBodyContent->isVisible(), c.optionsShown);
    }
}

TEST_F(TemplateBody, IssueBodyOffersSubscriptionAndMemberFieldTags)
{
    open(0);
    EXPECT_EQ(tags(w->mnuOtherTags), (QStringList{"[bvn_responseaction]", "[bvn_responseemail]"}));
    // Greeting first, then the member fields in table order without the key, list, birth date
    // and the program's own "_" fields.
    EXPECT_EQ(tags(w->mnuMemberDataTags),
              (QStringList{"[bvn_data_Greeting]", "[bvn_data_Email]", "[bvn_data_FullName]", "[bvn_data_FirstName]",
                           "[bvn_data_LastName]", "[bvn_data_BirthMonth]", "[bvn_data_BirthDay]", "[bvn_data_Notes]"}));
    // The caption is the bare field name, while the data wraps it: "FullName" becomes
    // "[bvn_data_FullName]". Index 2 follows the greeting and Email.
    EXPECT_EQ(w->mnuMemberDataTags->actions().at(2)->text(), QStringLiteral("FullName"));
    // The ampersand is part of the stored text; Qt shows it as the underlined access key.
    EXPECT_EQ(w->mnuIssueTags->actions().at(3)->text(), QStringLiteral("&Today's Date"));
}

// ---- Inserting tags ---------------------------------------------------------------------------

struct TagCase {
    const char *name;
    QString text;
    // Caret or selection set before the insertion, counted from 0; a length of 0 is a bare caret.
    int start;
    int length;
    QString expected;
};

// InsertText must leave exactly one copy of the tag, at the caret or at the start of the
// selection. Other copies are removed whatever their case, and each one removed before the caret
// moves the insertion point back by its length.
TEST_F(TemplateBody, TagStandsOnceWhereItWentLast)
{
    const QString tag = QStringLiteral("[bvn_today]");
    // The tag is 11 characters long. In "two before the caret", position 23 less two tags gives 1,
    // so the tag lands behind "a". In "one before and one after", 13 less 11 gives 2, behind "xy";
    // the copy after the caret does not shift it. A caret inside a copy falls back to where that
    // copy began.
    const TagCase cases[] = {
        {"new tag at the caret", "Hello world", 6, 0, "Hello [bvn_today]world"},
        {"a selection is not replaced", "Hello world", 0, 5, "[bvn_today]Hello world"},
        {"earlier occurrence removed", "[bvn_today] ab", 14, 0, " ab[bvn_today]"},
        {"later occurrence removed", "ab [bvn_today]", 1, 0, "a[bvn_today]b "},
        {"capitals are the same tag", "X [BVN_TODAY] Y", 15, 0, "X  Y[bvn_today]"},
        {"every occurrence goes", "[bvn_today]a[bvn_today]b", 24, 0, "ab[bvn_today]"},
        // The caret keeps its place between "a" and "b", not one tag's length back from it.
        {"two before the caret", "[bvn_today]a[bvn_today]bc", 23, 0, "a[bvn_today]bc"},
        {"one before and one after", "x[bvn_today]yz[BVN_TODAY]", 13, 0, "xy[bvn_today]z"},
        {"caret inside an occurrence at the start", "[bvn_today]x", 2, 0, "[bvn_today]x"},
    };
    // One window serves all cases, since setText replaces the whole text each time.
    open();
    for (const TagCase &c : cases) {
        SCOPED_TRACE(c.name);
        setText(c.text);
        select(c.start, c.length);
        w->InsertText(tag);
        EXPECT_EQ(rtc->text(), c.expected);
        EXPECT_EQ(rtc->selLength(), 0);
    }
}

TEST_F(TemplateBody, MenuItemsInsertTheirTagAndKeepTheRestFormatted)
{
    open();
    setText(QStringLiteral("Dear  reader"));
    // Characters 6 to 11 are "reader"; position 5 below lies between the two spaces, where the
    // greeting tag belongs.
    select(6, 6);
    rtc->setFontBold(true);
    select(5, 0);
    w->mnuMemberDataTags->actions().at(0)->trigger();
    EXPECT_EQ(rtc->text(), QStringLiteral("Dear [bvn_data_Greeting] reader"));
    // Triggering the same item at the end has to move the tag: the copy in the middle disappears
    // and its two neighbouring spaces remain.
    rtc->setSelStart(rtc->text().size());
    w->mnuMemberDataTags->actions().at(0)->trigger();
    EXPECT_EQ(rtc->text(), QStringLiteral("Dear  reader[bvn_data_Greeting]"));
    // Selects "ead" inside the bold word. Text and position are as before the first insertion, so
    // lost bold here would mean the body was rewritten as plain text.
    select(7, 3);
    EXPECT_NE(rtc->fontBold(), 0) << "removing the old tag lost the body's formatting";
}

// ---- Links ------------------------------------------------------------------------------------

TEST_F(TemplateBody, SelectionBecomesLinkWithoutTrailingSpaces)
{
    open();
    setText(QStringLiteral("Go  Click here  now"));
    select(0, 2);
    rtc->fieldInsert(QStringLiteral("Go")); // a field that came with the body, not yet shown as a link
    select(3, 13);                           // " Click here  "
    EXPECT_TRUE(button("Link")->isEnabled());
    links.push_back(QStringLiteral("http://news.example/"));
    button("Link")->trigger();
    // One dialog was opened, with an empty link, because the selection was not yet a field.
    ASSERT_EQ(shownLinks, QStringList{QString()});
    EXPECT_EQ(rtc->text(), QStringLiteral("Go  Click here  now"));
    // Position 8 is inside "Click", so the field found there is the new one and not "Go".
    rtc->setSelStart(8);
    const int field = rtc->fieldAtInputPosition();
    ASSERT_NE(field, 0);
    // Field positions count from 1 and the end is inclusive, while selections count from 0. The
    // link covers characters 3 to 13, " Click here", which is reported as 4 to 14.
    EXPECT_EQ(rtc->fieldStart(field), 4); // the leading space is inside the link
    EXPECT_EQ(rtc->fieldEnd(field), 14);  // the trailing spaces are not
    EXPECT_EQ(rtc->fieldLinkText(field), QStringLiteral("http://news.example/"));
    // The kind follows the target: 1 for this web address, 2 for a target such as "#top" in the
    // next test.
    EXPECT_EQ(rtc->fieldLinkKind(field), 1);
    // Every field is shown as a link, the one loaded with the body too.
    for (int start : {0, 4}) {
        select(start, 1);
        EXPECT_EQ(rtc->foreColor(), Blue) << start;
        EXPECT_NE(rtc->fontUnderline(), 0) << start;
    }
    // Character 15 is the second trailing space, just outside the link, so the link's underline
    // must not have spread to it.
    select(15, 1);
    EXPECT_EQ(rtc->fontUnderline(), 0);
}

TEST_F(TemplateBody, LinkAtTheCaretIsEditedAndCancelLeavesIt)
{
    open();
    setText(QStringLiteral("See the news today"));
    // "news" takes characters 8 to 11, so the caret expected after the insertion is 12, directly
    // behind the field.
    select(8, 4);
    links.push_back(QStringLiteral("http://news.example/"));
    w->InsertHyperlink();
    EXPECT_EQ(rtc->selLength(), 0);
    EXPECT_EQ(rtc->selStart(), 12) << "the caret keeps its place behind the new link";

    // Position 10 is inside the field. There the link button switches to editing and the colour
    // button is off.
    rtc->setSelStart(10);
    EXPECT_TRUE(button("Link")->isEnabled());
    EXPECT_EQ(button("Link")->toolTip(), QStringLiteral("Edit Hyperlink"));
    EXPECT_FALSE(button("FontColor")->isEnabled());
    // Kept for the rest of the test: editing must change this same field, not replace it with
    // another.
    const int field = rtc->fieldAtInputPosition();
    links.push_back(QStringLiteral("#top"));
    button("Link")->trigger();
    EXPECT_EQ(rtc->fieldLinkText(field), QStringLiteral("#top"));
    EXPECT_EQ(rtc->fieldLinkKind(field), 2);
    EXPECT_EQ(rtc->selStart(), 10);

    // Text selected inside the field: the button is off, Ctrl+K still edits the field.
    select(9, 2);
    EXPECT_FALSE(button("Link")->isEnabled());
    links.push_back(QVariant()); // Cancel
    ctrl(Qt::Key_K);
    // The third dialog was opened with "#top", which shows that Ctrl+K found the field from a
    // selection inside it and that the earlier edit had been stored.
    EXPECT_EQ(shownLinks, (QStringList{QString(), "http://news.example/", "#top"}));
    EXPECT_EQ(rtc->fieldLinkText(field), QStringLiteral("#top"));
    EXPECT_EQ(rtc->fieldLinkKind(field), 2);
    EXPECT_EQ(rtc->text(), QStringLiteral("See the news today"));
}

TEST_F(TemplateBody, NoLinkWithoutTextOrWhenCancelled)
{
    open();
    setText(QStringLiteral("a   b"));
    // The selection is three spaces. The button judges only that something is selected; trimming
    // the trailing spaces then leaves no text, so a warning appears instead of the link dialog.
    select(1, 3);
    EXPECT_TRUE(button("Link")->isEnabled());
    button("Link")->trigger();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QStringLiteral("Hyperlink Text Missing"));
    EXPECT_EQ(seen[0].text,
              QStringLiteral("Your hyperlink contains no text. Please enter the text to be shown as a hyperlink."));
    EXPECT_EQ(seen[0].style, MessageBox::OKOnly | MessageBox::Exclamation);

    // Now there is text to link, but the dialog is cancelled: no field may be created and the text
    // must stay as it was.
    select(0, 5);
    links.push_back(QVariant());
    w->InsertHyperlink();
    rtc->setSelStart(0);
    // Searched from the start of the text; 0 means that no field was found.
    EXPECT_EQ(rtc->fieldNext(0, 512), 0);
    EXPECT_EQ(rtc->text(), QStringLiteral("a   b"));

    // Nothing selected outside a field: the button is off and says what it would do.
    rtc->setSelStart(2);
    EXPECT_FALSE(button("Link")->isEnabled());
    EXPECT_TRUE(button("FontColor")->isEnabled());
    EXPECT_EQ(button("Link")->toolTip(), QStringLiteral("Insert a Hyperlink"));
}

// ---- Text colour ------------------------------------------------------------------------------

TEST_F(TemplateBody, ChosenColoursGrowTheListOnce)
{
    open();
    setText(QStringLiteral("colour me"));
    select(0, 6);
    // Four dialogs: the same colour twice, a second colour, then Cancel.
    colours = {255, 255, Blue, QVariant()};
    for (int i = 0; i < 4; ++i)
        button("FontColor")->trigger();
    // Each entry is the list as it stood before that choice. The first 255 shows up in the second
    // dialog, choosing it again adds nothing, and 16711680 is appended after a tab, to be seen in
    // the fourth.
    EXPECT_EQ(shownColours, (QStringList{QString(), "255", "255", "255\t16711680"}));
    EXPECT_EQ(w->m_sColorArray, QStringLiteral("255\t16711680"));
    EXPECT_EQ(rtc->foreColor(), Blue) << "a cancelled dialog changes nothing";
}

// ---- Keys -------------------------------------------------------------------------------------

TEST_F(TemplateBody, CtrlKeysActOnceAndOnlyWithCtrlAlone)
{
    open();
    setText(QStringLiteral("some text"));
    select(0, 4);
    ctrl(Qt::Key_B);
    EXPECT_NE(rtc->fontBold(), 0);
    ctrl(Qt::Key_U);
    EXPECT_NE(rtc->fontUnderline(), 0);
    ctrl(Qt::Key_I); // through the key hook
    EXPECT_NE(rtc->fontItalic(), 0);
    // A second press has to switch italic off again. If one press were handled twice, it would
    // toggle on and back, and the check above would fail.
    ctrl(Qt::Key_I);
    EXPECT_EQ(rtc->fontItalic(), 0);
    // With Shift or Alt added the keys must do nothing. Bold and underline are on at this point,
    // so a wrongly accepted key would switch them off.
    ctrl(Qt::Key_B, Qt::ShiftModifier);
    ctrl(Qt::Key_U, Qt::AltModifier);
    EXPECT_NE(rtc->fontBold(), 0);
    EXPECT_NE(rtc->fontUnderline(), 0);
    const struct {
        // Alignment 0 comes last, after 2 and 1, so that it has to be a real change and not just
        // the starting state.
        Qt::Key key;
        int alignment;
    } aligns[] = {{Qt::Key_E, 2}, {Qt::Key_R, 1}, {Qt::Key_L, 0}};
    for (const auto &a : aligns) {
        ctrl(a.key);
        EXPECT_EQ(rtc->alignment(), a.alignment);
    }
    ctrl(Qt::Key_A);
    EXPECT_EQ(rtc->selStart(), 0);
    EXPECT_EQ(rtc->selText(), QStringLiteral("some text"));
    EXPECT_EQ(rtc->text(), QStringLiteral("some text")) << "a shortcut typed its letter";
}

TEST_F(TemplateBody, FieldsShowThePointingHand)
{
    open();
    // The handler writes its answer into this variable by reference, so it has to run before the
    // emit returns; 0 would mean that nothing answered.
    int pointer = 0;
    Q_EMIT rtc->FieldSetCursor(1, pointer);
    EXPECT_EQ(pointer, 12);
}

// ---- Handing the body back --------------------------------------------------------------------

TEST_F(TemplateBody, SaveAndCloseReturnsRtfAndHtml)
{
    // A separate control produces the RTF, so the window is given a body of its own instead of
    // falling back to the default.
    RichTextControl source;
    source.setSelText(QStringLiteral("Body of the issue"));
    open(0, QString::fromLatin1(source.rtf()));
    EXPECT_EQ(rtc->text(), QStringLiteral("Body of the issue"));
    select(0, 4);
    links.push_back(QStringLiteral("http://news.example/"));
    w->InsertHyperlink();
    // The caret must move to the end first; otherwise the tag would go in right behind the link on
    // "Body".
    rtc->setSelStart(rtc->text().size());
    w->mnuIssueTags->actions().at(0)->trigger();
    // Closing does not destroy the window, which the fixture owns, so result, RTF and HTML can
    // still be read afterwards.
    w->cmdOK->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(w->RTF.startsWith(QLatin1String("{\\rtf")));
    EXPECT_TRUE(w->RTF.contains(QLatin1String("[bvn_issuename]")));
    // Cleaned for newsletter use: links open a new window.
    EXPECT_TRUE(w->HTML.contains(QLatin1String("<a href=\"http://news.example/\" target=\"_blank\">")))
        << w->HTML.toStdString();
    EXPECT_TRUE(w->HTML.contains(QLatin1String("of the issue[bvn_issuename]")));
    // Loads the returned RTF into a fresh control to show that the link is stored in the RTF
    // itself and not just in the window. Position 1 is inside the linked "Body".
    RichTextControl back;
    back.setRtf(w->RTF.toLatin1());
    back.setSelStart(1);
    const int field = back.fieldAtInputPosition();
    ASSERT_NE(field, 0) << "the link did not survive the RTF";
    EXPECT_EQ(back.fieldLinkText(field), QStringLiteral("http://news.example/"));
}


// ---- Loading per body type, content options, Save and Cancel ----------------------------------

TEST_F(TemplateBody, EmptyBodyOpensAsTheSectionDefault)
{
    // Indexed by body type, so the order of the four defaults must match types 0 to 3.
    const QString defaults[] = {TemplateDefaults::NewsletterBody(), TemplateDefaults::ArchiveBody(),
                                TemplateDefaults::CalendarBody(), TemplateDefaults::CardBody()};
    for (qint32 type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        open(type);
        // The default is loaded into a control of its own and the plain texts are compared, so the
        // test does not depend on how the window writes RTF.
        RichTextControl expected;
        expected.setRtf(defaults[type].toLatin1());
        EXPECT_EQ(rtc->text(), expected.text());
        select(0, 1);
        // The font name in the default must come through loading as this literal word and not be
        // swapped for an installed font.
        EXPECT_EQ(rtc->fontName(), QStringLiteral("bvn_fontname"));
    }
}

TEST_F(TemplateBody, AddedMemberColumnIsOfferedUnderItsOwnName)
{
    // Added before the window is opened, so that the member menu can pick it up from the table.
    // Being the newest column, it is expected last.
    modBrevant::m_oMainDatabase.addField(QStringLiteral("Member"), QStringLiteral("ShoeSize"), DbType::Long);
    open(0);
    const QList<QAction *> items = w->mnuMemberDataTags->actions();
    // Must stop the test here: first() and last() may not be called on an empty list.
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first()->data().toString(), QStringLiteral("[bvn_data_Greeting]"));
    EXPECT_EQ(items.last()->text(), QStringLiteral("ShoeSize"));
    EXPECT_EQ(items.last()->data().toString(), QStringLiteral("[bvn_data_ShoeSize]"));
}

struct OptionsCase {
    const char *name;
    bool ownBody; // a body the template had (else the default opens)
    QString options;
    bool issueName, issueDate, articleList;
    // Index in cboListType: 0 goes with contentlist, 1 with contentlinks and 2 with
    // contentpreviewlinks.
    int listType;
    // The comment expected after Save, compared to the letter, including the two spaces before the
    // closing mark.
    QString saved;
};

// Opens an archive body with each options string, checks the boxes it sets, saves without touching
// them and checks the comment written back. Saving normalises: stray text and odd capitals are
// gone, and a missing name and date become the date.
TEST_F(TemplateBody, ArchiveOptionsComeFromAndGoBackToTheComment)
{
    // Take "contentlinks contentlist": the words count even without their prefix, the plain list
    // wins over the links, and since neither name nor date is given the date is ticked. In the
    // last case the new body ignores issuename and leaves the list unticked, yet the list type
    // still follows the comment and stands at 1.
    const OptionsCase cases[] = {
        {"no comment: the date alone", true, "", false, true, false, 0, "<!-- bvn_archive_issuedate  -->"},
        {"the default comment", true, TemplateDefaults::ArchiveOptions(), true, true, true, 0,
         TemplateDefaults::ArchiveOptions()},
        {"name and the list with preview", true, "<!-- bvn_archive_issuename bvn_archive_contentpreviewlinks  -->",
         true, false, true, 2, "<!-- bvn_archive_issuename bvn_archive_contentpreviewlinks  -->"},
        {"words in any case, anywhere", true, "xBVN_ARCHIVE_ISSUEDATE,Bvn_Archive_ContentLinks", false, true, true, 1,
         "<!-- bvn_archive_issuedate bvn_archive_contentlinks  -->"},
        {"list and links: the plain list", true, "contentlinks contentlist", false, true, true, 0,
         "<!-- bvn_archive_issuedate bvn_archive_contentlist  -->"},
        {"a new body keeps the boxes unticked", false, "<!-- bvn_archive_issuename bvn_archive_contentlinks  -->",
         false, true, false, 1, "<!-- bvn_archive_issuedate  -->"},
    };
    for (const OptionsCase &c : cases) {
        SCOPED_TRACE(c.name);
        open(1, c.ownBody ? TemplateDefaults::ArchiveBody() : QString(), c.options);
        EXPECT_TRUE(w->fraBodyContent->isVisible());
        EXPECT_EQ(w->chkIssueName->isChecked(), c.issueName);
        EXPECT_EQ(w->chkIssueDate->isChecked(), c.issueDate);
        EXPECT_EQ(w->chkArticleList->isChecked(), c.articleList);
        EXPECT_EQ(w->cboListType->currentIndex(), c.listType);
        EXPECT_EQ(w->cboListType->isEnabled(), c.articleList);
        w->cmdOK->click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_EQ(w->ArchiveOptions, c.saved);
        EXPECT_FALSE(w->HTML.isEmpty());
    }
}

TEST_F(TemplateBody, OneOfIssueNameAndDateStaysTicked)
{
    open(1, TemplateDefaults::ArchiveBody(), QStringLiteral("issuename"));
    ASSERT_TRUE(w->chkIssueName->isChecked());
    ASSERT_FALSE(w->chkIssueDate->isChecked());
    // Unticking the last ticked box of the pair ticks the other, so by clicking the user cannot
    // reach a state with neither.
    w->chkIssueName->click();
    EXPECT_FALSE(w->chkIssueName->isChecked());
    EXPECT_TRUE(w->chkIssueDate->isChecked());
    w->chkIssueDate->click();
    EXPECT_TRUE(w->chkIssueName->isChecked());
    EXPECT_FALSE(w->chkIssueDate->isChecked());

    // Unticking the list disables the type, and the saved comment names no list at all.
    w->chkArticleList->click();
    // The options named no list, so the first click ticked the box. Type 1 is chosen before
    // unticking to show that a leftover choice does not reach the saved comment.
    EXPECT_TRUE(w->cboListType->isEnabled());
    w->cboListType->setCurrentIndex(1);
    w->chkArticleList->click();
    EXPECT_FALSE(w->cboListType->isEnabled());
    w->cmdOK->click();
    EXPECT_EQ(w->ArchiveOptions, QStringLiteral("<!-- bvn_archive_issuename  -->"));
}

TEST_F(TemplateBody, NeitherNameNorDateKeepsTheWindowOpen)
{
    open(1, TemplateDefaults::ArchiveBody(), QStringLiteral("issuedate"));
    w->chkIssueDate->setChecked(false); // only code can reach this state
    // Copied before Save, to show that a refused save leaves the options as they were.
    const QString options = w->ArchiveOptions;
    w->cmdOK->click();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QStringLiteral("Archive Options Missing"));
    EXPECT_EQ(seen[0].text, QStringLiteral("You must show either the Issue Name or the Issue Date."));
    EXPECT_EQ(seen[0].style, MessageBox::OKOnly | MessageBox::Exclamation);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->HTML.isEmpty());
    EXPECT_EQ(w->ArchiveOptions, options);
}

TEST_F(TemplateBody, OtherBodiesSaveNoArchiveOptions)
{
    // Type 1 is left out because it is the one that keeps archive options. The others are handed a
    // full options comment and must return it empty.
    for (qint32 type : {0, 2, 3}) {
        SCOPED_TRACE(type);
        open(type, QString(), TemplateDefaults::ArchiveOptions());
        EXPECT_FALSE(w->fraBodyContent->isVisible());
        w->cmdOK->click();
        EXPECT_EQ(w->ArchiveOptions, QString());
        // No RTF was passed in, so this is the default body of the type, and its content area tag
        // must reach the HTML.
        EXPECT_TRUE(w->HTML.contains(QLatin1String("[bvn_contentarea]"))) << w->HTML.toStdString();
        EXPECT_TRUE(w->RTF.startsWith(QLatin1String("{\\rtf")));
    }
}

TEST_F(TemplateBody, EveryWayOutButSaveReturnsNoHtml)
{
    const QString rtf = TemplateDefaults::ArchiveBody();
    const QString options = QStringLiteral("<!-- bvn_archive_issuename  -->");
    // Each way gets a fresh window with both the text and a tick box changed, so nothing may leak
    // into RTF or ArchiveOptions before Save. Esc is sent to the editor, which has the focus, and
    // must still reach the dialog from there.
    const std::pair<const char *, std::function<void(frmTemplateBody &)>> ways[] = {
        {"Cancel", [](frmTemplateBody &f) { f.cmdCancel->click(); }},
        {"Esc", [](frmTemplateBody &f) { QTest::keyClick(f.TXTextControl1->editor(), Qt::Key_Escape); }},
        {"close box", [](frmTemplateBody &f) { f.close(); }},
    };
    for (const auto &[name, way] : ways) {
        SCOPED_TRACE(name);
        open(1, rtf, options);
        setText(QStringLiteral("changed"));
        w->chkIssueDate->click();
        way(*w);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_TRUE(w->HTML.isEmpty());
        EXPECT_EQ(w->RTF, rtf);
        EXPECT_EQ(w->ArchiveOptions, options);
    }
}

TEST_F(TemplateBody, SavingAnEmptyAreaReturnsNoHtml)
{
    open(3);
    setText(QString());
    w->cmdOK->click();
    // Empty HTML also comes back from a cancelled window, so result() is what tells a saved empty
    // body from a cancel.
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(w->HTML.isEmpty()) << w->HTML.toStdString();
}

}
