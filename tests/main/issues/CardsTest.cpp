/*
 * Drives the greeting card parts of the main window: the card list, the navigation tree, the card
 * pane with its preview and send frame, and the dialogs opened from them. The tests write rows
 * straight into the database, so the window knows nothing of them until LoadCards runs or a card
 * is clicked open; after acting, they compare the widgets with the stored rows. Cards supplies the
 * publications and issues, and CardSending and CardList each extend it with mailing lists, groups
 * or templates. Modal dialogs and message boxes block the call that opens them, so their answers
 * are registered before the action.
 */
#include "main/shell/BrevantFixture.h"

#include "main/editor/frmNewContent.h"
#include "main/issues/frmCardSettings.h"
#include "platform/richtext/RichTextControl.h"
#include "main/members/clsMembers.h"
#include "main/members/frmSelect.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/clsViews.h"
#include "main/render/PreviewBrowser.h"
#include "shared/settings/clsSettings.h"
#include "support/TryCheck.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSqlRecord>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A started main window with the test's own cards: "Birthday" (publication "B"), a card whose
// issue has no name (publication "A"), and a card publication "C" without an issue.
class Cards : public BrevantTest
{
protected:
    // The window is started on the prepared data and only then are the rows replaced. It therefore
    // still shows the earlier cards when SetUp ends, and a test has to call LoadCards, after any
    // rows of its own, before it looks at the list or clicks a card.
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        // Rows that refer to others go first: IssueContent points to Content and Issue, and Issue
        // points to Publication.
        for (const char *table : {"IssueContent", "Content", "IssueMember", "Session", "Issue", "Publication"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // "B" is added before "A", so the order of the ids is the reverse of the order of the
        // names. A list sorted by id would then fail the order test.
        const qint32 b = addPublication(QStringLiteral("B"));
        const qint32 a = addPublication(QStringLiteral("A"));
        addPublication(QStringLiteral("C"));
        birthday = addIssue(b, QStringLiteral("Birthday"));
        // An invalid QVariant is stored as Null, which is not the same as an empty name. The tests
        // check that it stays Null.
        unnamed = addIssue(a, QVariant());
    }

    static qint32 addPublication(const QString &name)
    {
        return qint32(db().add(QStringLiteral("Publication"),
                               {{QStringLiteral("PublicationName"), name}, {QStringLiteral("PublicationTypeID"), 2}}));
    }
    static qint32 addIssue(qint32 publication, const QVariant &name)
    {
        // TemplateID 0 means that the card has no template. CardSending gives the cards one later,
        // because Send Now stays off without it.
        return qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publication},
                                                         {QStringLiteral("IssueName"), name},
                                                         {QStringLiteral("SubjectLine"), QVariant()},
                                                         {QStringLiteral("TemplateID"), 0}}));
    }
    // The same key identifies a card in the navigation tree, in the card list and in Views().
    // Issue 7, for example, has the key "!card7".
    static QString key(qint32 issue) { return QStringLiteral("!card") + QString::number(issue); }
    QTreeWidget *cards() const { return child<QTreeWidget>(w, "lvwGreetingCards"); }
    // The column name is joined into the statement because a column cannot be bound as a
    // parameter, while the id is bound. A missing issue gives an invalid value and a Null column
    // gives a null one; the deletion test relies on the first and the rename test on the second.
    static QVariant field(qint32 issue, const char *name)
    {
        return db().scalar(QStringLiteral("SELECT ") + QLatin1String(name) + QStringLiteral(" FROM Issue WHERE IssueID = ?"),
                           {issue});
    }
    static int placements(qint32 issue)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE IssueID = ?"), {issue}).toInt();
    }

    frmBrevant *w = nullptr;
    qint32 birthday = 0;
    qint32 unnamed = 0;
};

TEST_F(Cards, StartUpListsCardsByPublicationNameUnderTheirIssueIdOnce)
{
    // A card publication with a second issue is listed once, by its first issue.
    addIssue(field(birthday, "PublicationID").toInt(), QStringLiteral("Another"));
    w->LoadCards();
    w->LoadCards(); // a second run lists every card once
    QTreeWidget *list = cards();
    ASSERT_EQ(list->topLevelItemCount(), 2); // the publication without an issue is left out
    // Expected order: the unnamed card belongs to publication "A" and so comes before "Birthday"
    // in "B", although it was added later. The text comes from the issue and not from the
    // publication, with a placeholder where the issue name is Null.
    const struct {
        qint32 issue;
        const char *text;
    } rows[] = {{unnamed, "New Greeting Card"}, {birthday, "Birthday"}};
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem *e = list->topLevelItem(i);
        EXPECT_EQ(NavigationTree::key(e), key(rows[i].issue));
        EXPECT_EQ(NavigationTree::tag(e).toInt(), rows[i].issue);
        EXPECT_EQ(e->text(0), QLatin1String(rows[i].text));
        // Column 1 holds "0" for a card that is shown in the tree and "1" for a hidden one.
        EXPECT_EQ(e->text(1), QStringLiteral("0"));
        QTreeWidgetItem *n = w->node(key(rows[i].issue));
        // This one is an ASSERT because the next lines dereference the node.
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->parent(), w->node(QStringLiteral("_cards")));
        EXPECT_EQ(n->text(0), QLatin1String(rows[i].text));
    }
    EXPECT_EQ(w->node(QStringLiteral("_cards"))->childCount(), 2);
    EXPECT_TRUE(child<QToolButton>(w, "cmdEditGreetingCard")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(w, "cmdDeleteGreetingCard")->isEnabled());
}

TEST_F(Cards, AHiddenCardIsListedWithoutANodeAndNoCardDisablesTheButtons)
{
    // The card is marked hidden before the load, so LoadCards has to consult Views() while it
    // builds the tree. The list entry must still appear, as it is the way to show the card again.
    w->Views()->Add(key(birthday), true);
    w->LoadCards();
    EXPECT_EQ(w->node(key(birthday)), nullptr);
    // Birthday is entry 1, since its publication "B" sorts after "A".
    QTreeWidgetItem *e = cards()->topLevelItem(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(1), QStringLiteral("1"));

    // The three publications stay. Without an issue none of them counts as a card, so both the
    // list and the tree branch must end up empty.
    db().exec(QStringLiteral("DELETE FROM Issue"));
    w->LoadCards();
    EXPECT_EQ(cards()->topLevelItemCount(), 0);
    EXPECT_EQ(w->node(QStringLiteral("_cards"))->childCount(), 0);
    EXPECT_FALSE(child<QToolButton>(w, "cmdEditGreetingCard")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "cmdDeleteGreetingCard")->isEnabled());
}

TEST_F(Cards, OpeningACardMakesItsContentOnceAndForgetsPickedMembers)
{
    w->LoadCards();
    // One member goes into each set first; otherwise the zero counts after the click would prove
    // nothing.
    w->Recipients()->Add(1);
    w->ProofRecipients()->Add(2);
    click(w, key(unnamed));
    EXPECT_EQ(w->Recipients()->Count(), 0);
    EXPECT_EQ(w->ProofRecipients()->Count(), 0);
    // The box shows the stored name, which is Null here, and not the "New Greeting Card"
    // placeholder of the list. Leaving the box can then not turn the placeholder into a real name.
    EXPECT_EQ(child<QLineEdit>(w, "txtCardName")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(w, "txtSubjectLine")->text(), QString());
    // The card had no content before the click, so this single row was made by opening it. The
    // ASSERT also guards the read of the first row below.
    ASSERT_EQ(placements(unnamed), 1);
    const QSqlRecord placed = db().rows(QStringLiteral("SELECT IssueContent.*, Content.ContentName FROM IssueContent "
                                                        "JOIN Content ON Content.ContentID = IssueContent.ContentID "
                                                        "WHERE IssueID = ?"),
                                         {unnamed})
                                  .value(0);
    EXPECT_EQ(placed.value(QStringLiteral("Title")).toString(), QStringLiteral("New Card"));
    EXPECT_EQ(placed.value(QStringLiteral("ContentName")).toString(), QStringLiteral("New Card"));
    EXPECT_EQ(placed.value(QStringLiteral("ContentArea")).toString(), QStringLiteral("(default)"));
    EXPECT_EQ(placed.value(QStringLiteral("Order")).toInt(), 1);
    EXPECT_EQ(placed.value(QStringLiteral("BackColor")).toInt(), -1);
    EXPECT_EQ(placed.value(QStringLiteral("TextColor")).toInt(), -1);

    // Going to the other card and back opens the unnamed card a second time. Each card must still
    // have one placement, which makes two Content rows in total.
    click(w, key(birthday));
    click(w, key(unnamed));
    EXPECT_EQ(placements(unnamed), 1);
    EXPECT_EQ(placements(birthday), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Content")).toInt(), 2);
}

// A card whose template id another program or an older file left Null opens as one with 0 does:
// no error, and the same preview, drawn without a template.
TEST_F(Cards, ACardWhoseTemplateIdIsNullOpensAsOneWithNone)
{
    w->LoadCards();
    // The number of boxes seen so far. Comparing it at the end shows that neither opening raised a
    // box.
    const size_t boxes = seen.size();
    // Stores the template id, opens the card afresh and returns the address of its preview. Going
    // to "_cards" first leaves the card, so that the next click is a real opening that reads the
    // changed row. The render count is taken after leaving, so the one extra render belongs to the
    // opening alone.
    const auto open = [&](const QVariant &templateId) {
        db().exec(QStringLiteral("UPDATE Issue SET TemplateID = ? WHERE IssueID = ?"), {templateId, birthday});
        click(w, QStringLiteral("_cards"));
        const int renders = w->previewRenderCount(1);
        click(w, key(birthday));
        EXPECT_EQ(w->previewRenderCount(1), renders + 1);
        EXPECT_FALSE(child(w, "fraGreetingCard")->isHidden());
        EXPECT_EQ(child<QLineEdit>(w, "txtCardName")->text(), QStringLiteral("Birthday"));
        return child<PreviewBrowser>(w, "webPreviewCard")->LocationURL();
    };
    const QUrl withNone = open(0);
    const QUrl withNull = open(QVariant());
    EXPECT_EQ(withNull, withNone);
    EXPECT_EQ(seen.size(), boxes) << "no error box";
}

TEST_F(Cards, TheNameBoxRenamesOnLeavingButNeverStoresAnEmptyName)
{
    struct Case {
        const char *why;
        QString typed;
        QVariant stored;
        QString shown;
    };
    const Case cases[] = {
        {"a new name is stored and shown", QStringLiteral("Anniversary"), QStringLiteral("Anniversary"),
         QStringLiteral("Anniversary")},
        {"a change of case alone is a change", QStringLiteral("BIRTHDAY"), QStringLiteral("BIRTHDAY"),
         QStringLiteral("BIRTHDAY")},
        {"an emptied name stores nothing and comes back", QString(), QStringLiteral("Birthday"), QStringLiteral("Birthday")},
        {"an unchanged name stores nothing", QStringLiteral("Birthday"), QStringLiteral("Birthday"), QStringLiteral("Birthday")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The case before may have renamed the card, so each one starts again from "Birthday". The
        // row is written before LoadCards and the click, since those bring the name into the list,
        // the tree and the box.
        db().update(QStringLiteral("Issue"), QStringLiteral("IssueID"), birthday,
                    {{QStringLiteral("IssueName"), QStringLiteral("Birthday")}});
        w->LoadCards();
        click(w, key(birthday));
        auto *box = child<QLineEdit>(w, "txtCardName");
        box->setText(c.typed);
        // The handler is called directly, so the case does not depend on which widget has the
        // keyboard focus.
        w->txtCardName_LostFocus();
        EXPECT_EQ(field(birthday, "IssueName"), c.stored);
        EXPECT_EQ(box->text(), c.shown);
        // The list entry, the tree node and the box show the same name, so a rename has to reach
        // all three. When an empty name is refused, the box must go back to the stored one.
        EXPECT_EQ(cards()->topLevelItem(1)->text(0), c.shown);
        EXPECT_EQ(w->node(key(birthday))->text(0), c.shown);
    }
    // A Null name left empty writes nothing.
    click(w, key(unnamed));
    // Opening the unnamed card leaves the box empty. Storing that text would replace Null with an
    // empty string, which the next check rules out.
    w->txtCardName_LostFocus();
    EXPECT_TRUE(field(unnamed, "IssueName").isNull());
}

TEST_F(Cards, EnterInEitherBoxMovesOnAndStoresItsText)
{
    w->LoadCards();
    click(w, key(birthday));
    struct Case {
        const char *box;
        const char *field;
        const char *typed;
    };
    // Only the name is stored beforehand; the subject line is Null, so its box starts empty and
    // the check for selected text holds with nothing selected.
    for (const Case &c : {Case{"txtCardName", "IssueName", "Party"}, Case{"txtSubjectLine", "SubjectLine", "Hello"}}) {
        SCOPED_TRACE(c.box);
        // The card pane's own box: the issue panels have a hidden box of the same name.
        auto *box = child<QLineEdit>(child(w, "fraGreetingCard"), c.box);
        box->setFocus();
        // The whole text must be selected before the keys arrive, so that typing replaces it.
        // Without the selection, typing "Party" would add to "Birthday" instead of taking its
        // place.
        TRY_ASSERT_EQ(box->selectedText(), box->text()); // by keyboard: the whole text
        QTest::keyClicks(box, QLatin1String(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        // Return has to move the focus away; it is leaving the box that stores the text, so the
        // checks on the row come after this wait.
        TRY_ASSERT(!box->hasFocus());
        EXPECT_EQ(box->text(), QLatin1String(c.typed));
        EXPECT_EQ(field(birthday, c.field), QVariant(QLatin1String(c.typed)));
    }
    // The label for the active card follows the rename. It still reads "Party" after the subject
    // line was changed, so it shows the name and not the subject.
    EXPECT_EQ(child<QLabel>(w, "labActive")->text(), QStringLiteral("Party"));
}

// The card pane's send frame over mailing lists of the test's own: "Zeta" with a proof address
// and two sendable members, "Alpha" without one and with the groups Beta and Alpha and the
// preview group Proof.
class CardSending : public Cards
{
protected:
    void SetUp() override
    {
        Cards::SetUp();
        // Group is a reserved word in SQL, hence the brackets. Groups and members go before the
        // mailing lists whose ids they hold.
        for (const char *table : {"GroupMember", "[Group]", "Member", "MailingList"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Zeta is added before Alpha, so a list box in id order would differ from the expected
        // order by name.
        zeta = list(QStringLiteral("Zeta"), QStringLiteral("proof@zeta.org"));
        alpha = list(QStringLiteral("Alpha"), QString());
        for (const char *name : {"Beta", "Alpha"})
            group(QLatin1String(name), false);
        group(QStringLiteral("Proof"), true);
        // Two members of Zeta with status 0 can be sent to, which is where the count of 2 in the
        // picking test comes from.
        for (const char *address : {"ann@zeta.org", "bob@zeta.org"})
            db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), zeta},
                                                {QStringLiteral("Email"), QLatin1String(address)},
                                                {QStringLiteral("_Status"), 0}});
        // The cards are drawn with a template; Send Now waits for one.
        db().exec(QStringLiteral("UPDATE Issue SET TemplateID = ?"),
                  {db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Card")}})});
        // Comes last, so that the window loads the cards with their template already set.
        w->LoadCards();
    }

    qint32 list(const QString &name, const QString &proof)
    {
        // The proof address is kept in the list's settings and not in its row. The row is inserted
        // first because the settings are saved under the id that the insert returns.
        const qint32 id = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), name}}));
        clsSettings settings;
        settings.setWorkingFolder(w->m_sWorkingFolder);
        settings.setMailingListID(id);
        settings.m_sSendingEmailPreview = proof;
        settings.SaveMailingList();
        return id;
    }
    void group(const QString &name, bool preview)
    {
        // Every group belongs to Alpha, so alpha must be set before this is called. True is stored
        // as -1 and false as 0.
        db().exec(QStringLiteral("INSERT INTO [Group] (GroupName, MailingListID, PreviewGroup) VALUES (?, ?, ?)"),
                  {name, alpha, preview ? -1 : 0});
    }
    QComboBox *lists() const { return child<QComboBox>(w, "cboCardMailingList"); }
    QComboBox *groups() const { return child<QComboBox>(w, "cboCardGroup"); }
    QPushButton *sendNow() const { return child<QPushButton>(w, "cmdCardSendNow"); }
    // Writes each entry as text=data, so that one comparison covers order, text and id. A list
    // "Alpha" with id 7 gives "Alpha=7", and an empty entry with data 0 gives "=0".
    static QStringList entries(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i) + QLatin1Char('=') + box->itemData(i).toString();
        return out;
    }
    // Select Members with every member of the list picked, closed with OK.
    void pickEveryone()
    {
        // Registered before the click, because the click returns only after the dialog has closed.
        // The steps follow the dialog's own order: select all members, add them to the picks, then
        // accept.
        onNextModal([](QDialog *dialog) {
            auto *picker = qobject_cast<frmSelect *>(dialog);
            ASSERT_NE(picker, nullptr);
            picker->cmdSelectAll_Click();
            picker->cmdAdd_Click();
            picker->cmdOK_Click();
        });
        child<QPushButton>(w, "cmdCardSelectMembers")->click();
    }

    qint32 zeta = 0;
    qint32 alpha = 0;
};

TEST_F(CardSending, OpeningACardOffersEveryListAndTheFirstListsRecipients)
{
    click(w, key(birthday));
    EXPECT_EQ(entries(lists()), QStringList({QStringLiteral("Alpha=%1").arg(alpha), QStringLiteral("Zeta=%1").arg(zeta)}));
    EXPECT_EQ(lists()->currentIndex(), 0);
    // The first entry is the list's proof address, which is empty for Alpha. The fixed entries
    // carry 0 or -1 as data, and the groups after them carry their GroupID.
    QStringList expected = {QStringLiteral("=0"), QStringLiteral("All Members=0"), QStringLiteral("Birthdays in the next week=-1")};
    // The groups are expected in order of name, although SetUp adds Beta before Alpha.
    for (const char *name : {"Alpha", "Beta"})
        expected << QStringLiteral("'%1' Group=%2")
                        .arg(QLatin1String(name))
                        .arg(db().scalar(QStringLiteral("SELECT GroupID FROM [Group] WHERE GroupName = ?"), {QLatin1String(name)})
                                 .toInt());
    EXPECT_EQ(entries(groups()), expected); // the preview group is not offered
    EXPECT_EQ(groups()->currentIndex(), 0);
    // A list without a proof address selects an empty entry: nothing to send to yet.
    EXPECT_FALSE(sendNow()->isEnabled());

    struct Step {
        const char *why;
        std::function<void()> act;
        const char *recipients;
        bool send;
    };
    // The steps build on one another and must run in this order. Send Now needs both a recipient
    // and a template: erasing the text turns it off, typing an address turns it on again, and in
    // the last step the proof address is there but the template is not, so it stays off.
    const Step steps[] = {
        {"another recipient entry", [&] { groups()->setCurrentIndex(1); }, "All Members", true},
        {"a list with a proof address", [&] { lists()->setCurrentIndex(1); }, "proof@zeta.org", true},
        {"erasing the recipients", [&] { groups()->setEditText(QString()); }, "", false},
        {"typing an address", [&] { groups()->setEditText(QStringLiteral("a@zeta.org")); }, "a@zeta.org", true},
        {"a card without a template", [&] {
             db().exec(QStringLiteral("UPDATE Issue SET TemplateID = 0"));
             click(w, QStringLiteral("_cards"));
             click(w, key(birthday));
             lists()->setCurrentIndex(1);
         }, "proof@zeta.org", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.why);
        s.act();
        EXPECT_EQ(groups()->currentText(), QLatin1String(s.recipients));
        EXPECT_EQ(sendNow()->isEnabled(), s.send);
    }
    // Zeta has no groups, which leaves its proof address, All Members and the birthday entry.
    EXPECT_EQ(groups()->count(), 3);
}

TEST_F(CardSending, WithoutAnyMailingListNothingIsChosenAndSendNowIsOff)
{
    click(w, key(birthday));
    // Choosing Zeta puts its proof address into the recipients. The lists are then deleted behind
    // the window's back, and opening another card makes it read them again and find none.
    lists()->setCurrentIndex(1);
    db().exec(QStringLiteral("DELETE FROM MailingList"));
    click(w, key(unnamed));
    EXPECT_EQ(lists()->count(), 0);
    EXPECT_FALSE(sendNow()->isEnabled());
    EXPECT_EQ(groups()->itemText(0), QStringLiteral("proof@zeta.org")); // the recipients keep what they held
    // With no list there is nobody to pick from: no dialog opens.
    child<QPushButton>(w, "cmdCardSelectMembers")->click();
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(CardSending, PickedMembersLastUntilAnotherRecipientEntryIsChosen)
{
    click(w, key(birthday));
    lists()->setCurrentIndex(1); // Zeta
    // The picker works on the list that is chosen, so Zeta has to be selected first; its two
    // members give the count of 2.
    pickEveryone();
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("frmSelect")}));
    EXPECT_EQ(groups()->currentText(), QStringLiteral("Selected Members"));
    EXPECT_EQ(w->Recipients()->Count(), 2);
    EXPECT_TRUE(sendNow()->isEnabled());

    pickEveryone(); // again while chosen: no second entry, the set replaced
    // The entry must be the last one. If it were missing, findText would give -1, which cannot
    // equal count() - 1 while the box has entries. Zeta's own three entries and this one make the
    // 4 below.
    EXPECT_EQ(groups()->findText(QStringLiteral("Selected Members")), groups()->count() - 1);
    EXPECT_EQ(groups()->count(), 4);
    EXPECT_EQ(w->Recipients()->Count(), 2);

    // Another list takes the entry away but keeps the picks for the next Select Members.
    lists()->setCurrentIndex(0);
    lists()->setCurrentIndex(1);
    EXPECT_EQ(groups()->findText(QStringLiteral("Selected Members")), -1);
    EXPECT_EQ(w->Recipients()->Count(), 2);

    // The entry has to be there again before another one is chosen. Changing the list kept the
    // picks, whereas choosing All Members must drop both the entry and the picks.
    pickEveryone();
    groups()->setCurrentIndex(1); // All Members
    EXPECT_EQ(groups()->findText(QStringLiteral("Selected Members")), -1);
    EXPECT_EQ(w->Recipients()->Count(), 0);
}

TEST_F(CardSending, SendNowRendersTheCardAndHandsItToPublishing)
{
    click(w, key(birthday));
    // Zeta's proof address fills the recipients and turns Send Now on. A disabled button ignores
    // click(), so without this step nothing would be sent.
    lists()->setCurrentIndex(1);
    const int renders = w->previewRenderCount(1);
    // The publishing road takes over: its pre-flight check finds the list has no mail account.
    expect(QStringLiteral("You haven't entered your email account settings yet."), MessageBox::No);
    sendNow()->click();
    // The count was taken after the card was opened, so the extra render comes from Send Now
    // itself. It happens even though publishing stops at the question about the mail account.
    EXPECT_EQ(w->previewRenderCount(1), renders + 1);
}

}

namespace {

// Adding, opening, hiding, deleting and setting up cards from the card list, over the test's own
// templates "Zig" and "ant" and mailing lists "Members" and "board".
class CardList : public Cards
{
protected:
    void SetUp() override
    {
        Cards::SetUp();
        for (const char *table : {"Template", "MailingList"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Capital letters sort before small ones when compared by character code, so "Zig" would
        // come before "ant" and "Members" before "board". The rows are also added in that order,
        // so only a sort that ignores case puts "ant" and "board" first.
        zig = add("Template", "TemplateName", "Zig");
        ant = add("Template", "TemplateName", "ant");
        members = add("MailingList", "MailingListName", "Members");
        board = add("MailingList", "MailingListName", "board");
        w->LoadCards();
        // The hook is static and its function captures this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        frmCardSettings::setHelpHook([this](const QString &topic) { helped << topic; });
    }
    void TearDown() override
    {
        frmCardSettings::setHelpHook({});
        Cards::TearDown();
    }

    static qint32 add(const char *table, const char *field, const char *name)
    {
        return qint32(db().add(QLatin1String(table), {{QLatin1String(field), QLatin1String(name)}}));
    }
    QString settingsFile(qint32 publication) const
    {
        // Publication 12, for example, has its settings in Settings/p12.bvl under the working
        // folder.
        return QDir(w->m_sWorkingFolder).filePath(QStringLiteral("Settings/p%1.bvl").arg(publication));
    }
    std::pair<qint32, qint32> storedChoice(qint32 publication) const
    {
        // Reads through a new settings object, so the result is what was stored and not what the
        // window holds in memory. The folder is set before the id, because setting the id is what
        // fetches the stored values. The pair is mailing list first, template second.
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setPublicationID(publication);
        return {s.m_lDefaultMailingList, s.m_lDefaultTemplate};
    }
    static qint32 publicationOf(qint32 issue) { return field(issue, "PublicationID").toInt(); }
    // The next card settings dialog: what it showed, then the action given.
    struct Shown {
        // The two string lists hold all the entries of the boxes, and the two single strings hold
        // the chosen entry. The underscore is there because template is a reserved word.
        QString caption, name;
        QStringList templates, lists;
        QString template_, list;
    };
    void answerSettings(Shown &shown, std::function<void(frmCardSettings &)> act)
    {
        // Cleared first, so that a test cannot pass on what an earlier dialog showed if no new one
        // opens.
        shown = Shown();
        // The contents are copied before act runs, so shown keeps what the dialog opened with,
        // whatever act types into it. It is captured by reference and must outlive the dialog, and
        // act has to close the dialog or the call that opened it never returns.
        onNextModal([&shown, act](QDialog *dialog) {
            auto *d = qobject_cast<frmCardSettings *>(dialog);
            ASSERT_NE(d, nullptr);
            auto *templates = d->findChild<QComboBox *>(QStringLiteral("cboTemplate"));
            auto *lists = d->findChild<QComboBox *>(QStringLiteral("cboMailingList"));
            shown.caption = d->windowTitle();
            shown.name = d->findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->text();
            for (int i = 0; i < templates->count(); ++i)
                shown.templates << templates->itemText(i);
            for (int i = 0; i < lists->count(); ++i)
                shown.lists << lists->itemText(i);
            shown.template_ = templates->currentText();
            shown.list = lists->currentText();
            act(*d);
        });
    }
    QTreeWidgetItem *entry(qint32 issue) const
    {
        // Looks the entry up by key, because its text changes with a rename. Returns null when the
        // card is not listed, which the deletion test uses; select() must be given a listed card.
        for (int i = 0; i < cards()->topLevelItemCount(); ++i)
            if (NavigationTree::key(cards()->topLevelItem(i)) == key(issue))
                return cards()->topLevelItem(i);
        return nullptr;
    }
    void select(qint32 issue) const
    {
        cards()->setCurrentItem(entry(issue));
        entry(issue)->setSelected(true);
    }
    int cardCount() const
    {
        // Counts publications, not issues, so the fixture starts at 3 with "C" included, although
        // the list shows two cards.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Publication WHERE PublicationTypeID = 2")).toInt();
    }

    qint32 zig = 0, ant = 0, members = 0, board = 0;
    QStringList helped;
};

TEST_F(CardList, AddingACardTakesTheDialogsFirstChoicesOrNothingOnCancel)
{
    const int before = cardCount();
    Shown shown;
    answerSettings(shown, [](frmCardSettings &d) { d.reject(); });
    child<QToolButton>(w, "cmdAddGreetingCard")->click();
    EXPECT_EQ(cardCount(), before);
    EXPECT_FALSE(child<QWidget>(w, "picSnapshot")->isVisible());

    answerSettings(shown, [](frmCardSettings &d) { d.cmdOK_Click(); });
    child<QToolButton>(w, "cmdAddGreetingCard")->click();
    ASSERT_EQ(cardCount(), before + 1);
    EXPECT_EQ(shown.caption, QStringLiteral("New Card"));
    EXPECT_EQ(shown.name, QStringLiteral("New Card"));
    // Both lists in the platform's case-insensitive order, the first entry chosen.
    EXPECT_EQ(shown.templates, QStringList({"ant", "Zig"}));
    EXPECT_EQ(shown.lists, QStringList({"board", "Members"}));
    // The newest issue has the highest id, which is how the test finds the card that the dialog
    // made.
    const qint32 issue = db().scalar(QStringLiteral("SELECT MAX(IssueID) FROM Issue")).toInt();
    EXPECT_EQ(field(issue, "IssueName").toString(), QStringLiteral("New Card"));
    EXPECT_EQ(field(issue, "SubjectLine").toString(), QStringLiteral("New Card"));
    // Nothing was changed in the dialog, so its first template is taken: "ant", although "Zig" has
    // the lower id. The same choice must also be in the settings of the publication.
    EXPECT_EQ(field(issue, "TemplateID").toInt(), ant);
    EXPECT_EQ(storedChoice(publicationOf(issue)), std::make_pair(board, ant));
    // The new card is open: its node selected, its entry selected, Edit and Delete on.
    EXPECT_EQ(NavigationTree::key(w->TreeView1()->currentItem()), key(issue));
    EXPECT_EQ(NavigationTree::key(cards()->currentItem()), key(issue));
    EXPECT_TRUE(child<QToolButton>(w, "cmdEditGreetingCard")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(w, "txtCardName")->text(), QStringLiteral("New Card"));
}

TEST_F(CardList, AFailedSettingsFileLeavesNoCard)
{
    // The next publication's settings file cannot be written: a folder stands in its place.
    const int before = cardCount();
    const int issues = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Issue")).toInt();
    // Works out the id that the next publication will get: if the highest is 6, the dialog will
    // make 7. The folder has to stand at exactly that path for the write to fail.
    const qint32 next = db().scalar(QStringLiteral("SELECT MAX(PublicationID) FROM Publication")).toInt() + 1;
    ASSERT_TRUE(QDir().mkpath(settingsFile(next)));
    Shown shown;
    answerSettings(shown, [](frmCardSettings &d) { d.cmdOK_Click(); });
    expect(QStringLiteral(""), int(MessageBox::OK));
    child<QToolButton>(w, "cmdAddGreetingCard")->click();
    // Neither the publication nor the issue may remain once the settings could not be saved, and
    // the list must still show its two cards.
    EXPECT_EQ(cardCount(), before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Issue")).toInt(), issues);
    EXPECT_EQ(cards()->topLevelItemCount(), 2);
    EXPECT_FALSE(child<QWidget>(w, "picSnapshot")->isVisible());
}

TEST_F(CardList, DeletingAsksAndTakesOnlyTheCardsRows)
{
    // Read now, because it is looked up through the issue row, which is gone after the deletion.
    const qint32 publication = publicationOf(birthday);
    click(w, key(birthday)); // opening it makes its text
    ASSERT_EQ(placements(birthday), 1);
    select(birthday);
    // The first round answers No and must leave the row alone; the second answers Yes to the same
    // question.
    expect(QStringLiteral("Are you sure that you want to delete Birthday?"), int(MessageBox::No));
    w->cmdDeleteGreetingCard_Click();
    EXPECT_TRUE(field(birthday, "IssueID").isValid());

    expect(QStringLiteral("Are you sure that you want to delete Birthday?"), int(MessageBox::Yes));
    w->cmdDeleteGreetingCard_Click();
    EXPECT_FALSE(field(birthday, "IssueID").isValid());
    // The card's publication goes together with its issue, and so do the list entry and the tree
    // node.
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT PublicationID FROM Publication WHERE PublicationID = ?"), {publication}).isValid());
    EXPECT_EQ(entry(birthday), nullptr);
    EXPECT_EQ(w->node(key(birthday)), nullptr);
    // Its text stays, as the other cards do.
    EXPECT_EQ(placements(birthday), 1);
    EXPECT_TRUE(field(unnamed, "IssueID").isValid());
}

TEST_F(CardList, TheVisibleColumnHidesAndADoubleClickShowsAndOpens)
{
    // This pointer and the rectangle below are used again after the card is hidden and shown, so
    // those steps have to change the entry in place and not rebuild the list.
    QTreeWidgetItem *card = entry(birthday);
    ASSERT_NE(card, nullptr);
    const QRect name = cards()->visualItemRect(card);
    // A point inside the second column, 5 pixels from its left edge, at the height of Birthday's
    // row. A press there switches the card's visibility, while a press on the name does not.
    const QPoint visible(cards()->header()->sectionViewportPosition(1) + 5, name.center().y());
    w->lvwGreetingCards_MouseDown(1, visible);
    EXPECT_EQ(card->text(1), QStringLiteral("1"));
    EXPECT_EQ(w->node(key(birthday)), nullptr);
    EXPECT_TRUE(w->Views()->Archived(key(birthday)));

    select(birthday);
    const QPoint onName(5, name.center().y());
    // A double click begins with a press, so the press handler is called first, as it would be
    // with a real mouse. The card is still hidden at this point; the double click must show it,
    // put its node back and open it.
    w->lvwGreetingCards_MouseDown(1, onName);
    w->lvwGreetingCards_DblClick(onName);
    EXPECT_EQ(card->text(1), QStringLiteral("0"));
    EXPECT_FALSE(w->Views()->Archived(key(birthday)));
    ASSERT_NE(w->node(key(birthday)), nullptr);
    EXPECT_EQ(NavigationTree::key(w->TreeView1()->currentItem()), key(birthday));

    // Enter after a press on empty list space adds a card.
    const int before = cardCount();
    Shown shown;
    answerSettings(shown, [](frmCardSettings &d) { d.reject(); });
    // The point lies just above the bottom of the list area, below the two entries. The Enter
    // handler that follows depends on where the last press was.
    w->lvwGreetingCards_MouseDown(1, QPoint(5, cards()->viewport()->height() - 2));
    w->lvwGreetingCards_KeyPress(13);
    EXPECT_EQ(shown.caption, QStringLiteral("New Card"));
    EXPECT_EQ(cardCount(), before);
}

TEST_F(CardList, SettingsStoreTheChoiceAndRenameOnlyTheIssue)
{
    const qint32 publication = publicationOf(birthday);
    {
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setPublicationID(publication);
        s.m_lDefaultMailingList = members;
        // No template has this id, as the table holds only the two from SetUp.
        s.m_lDefaultTemplate = zig + 100; // a template since deleted
        s.SavePublication();
    }
    click(w, key(birthday));
    Shown shown;
    answerSettings(shown, [](frmCardSettings &d) {
        d.findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->setText(QStringLiteral("birthday"));
        d.cmdOK_Click();
    });
    child<QPushButton>(w, "cmdCardSettings")->click();
    EXPECT_EQ(shown.caption, QStringLiteral("Card Settings"));
    EXPECT_EQ(shown.name, QStringLiteral("Birthday"));
    EXPECT_EQ(shown.list, QStringLiteral("Members"));
    EXPECT_EQ(shown.template_, QString()); // the stored template is gone: nothing chosen
    // A case change is a change; the publication's name and the subject keep the old one.
    EXPECT_EQ(field(birthday, "IssueName").toString(), QStringLiteral("birthday"));
    // The issue had template id 0. With nothing chosen in the dialog, OK keeps the publication's
    // stored id and writes it to the issue, even though no such template exists.
    EXPECT_EQ(field(birthday, "TemplateID").toInt(), zig + 100);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PublicationName FROM Publication WHERE PublicationID = ?"), {publication}).toString(),
              QStringLiteral("B"));
    EXPECT_EQ(entry(birthday)->text(0), QStringLiteral("birthday"));
    EXPECT_EQ(w->node(key(birthday))->text(0), QStringLiteral("birthday"));
    EXPECT_EQ(child<QLineEdit>(w, "txtCardName")->text(), QStringLiteral("birthday"));
    EXPECT_EQ(storedChoice(publication), std::make_pair(members, zig + 100));

    // Choosing a template turns Send Now on; Cancel writes nothing.
    child<QComboBox>(w, "cboCardGroup")->setCurrentIndex(1); // "All Members"
    answerSettings(shown, [this](frmCardSettings &d) {
        auto *templates = d.findChild<QComboBox *>(QStringLiteral("cboTemplate"));
        // Found by id and not by position: the box is sorted, so Zig is its second entry although
        // it was added first.
        templates->setCurrentIndex(templates->findData(zig));
        d.cmdOK_Click();
    });
    child<QPushButton>(w, "cmdCardSettings")->click();
    EXPECT_EQ(field(birthday, "TemplateID").toInt(), zig);
    // All Members was chosen before the dialog opened, so the template was the only thing that
    // Send Now still lacked.
    EXPECT_TRUE(child<QPushButton>(w, "cmdCardSendNow")->isEnabled());
    answerSettings(shown, [](frmCardSettings &d) {
        d.findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->setText(QStringLiteral("Other"));
        d.reject();
    });
    child<QPushButton>(w, "cmdCardSettings")->click();
    EXPECT_EQ(field(birthday, "IssueName").toString(), QStringLiteral("birthday"));
}

TEST_F(CardList, SettingsFromTheListPopupActOnTheSelectedCard)
{
    // Leaves any open card, so the command has to take its card from the list selection.
    click(w, QStringLiteral("_cards"));
    select(unnamed);
    Shown shown;
    answerSettings(shown, [](frmCardSettings &d) {
        d.findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->setText(QStringLiteral("Thanks"));
        d.cmdOK_Click();
    });
    w->cmdCardSettings_Click();
    EXPECT_EQ(field(unnamed, "IssueName").toString(), QStringLiteral("Thanks"));
    EXPECT_EQ(field(birthday, "IssueName").toString(), QStringLiteral("Birthday"));
    EXPECT_EQ(entry(unnamed)->text(0), QStringLiteral("Thanks"));
}

TEST_F(CardList, TheDialogsHelpAndItsOwnIdsForOneName)
{
    // A second template named "ant" gives two entries with the same text, which only their ids can
    // tell apart.
    add("Template", "TemplateName", "ant");
    frmCardSettings d(w);
    d.setWorkingFolder(w->m_sWorkingFolder);
    onNextModal([](QDialog *dialog) {
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("txtPublicationName")), Qt::Key_F1);
        dialog->reject();
    });
    d.exec();
    EXPECT_EQ(helped, QStringList({"v2/publication_settings.htm"}));
    // After reject the dialog hands nothing back: the flag stays false and the name empty. The
    // caller's object outlives exec(), so its boxes can still be read below.
    EXPECT_FALSE(d.OKToSave);
    EXPECT_TRUE(d.PublicationName.isEmpty());
    auto *templates = d.findChild<QComboBox *>(QStringLiteral("cboTemplate"));
    ASSERT_EQ(templates->count(), 3);
    // Entries 0 and 1 are the two templates named "ant".
    EXPECT_NE(templates->itemData(0), templates->itemData(1));
}

TEST_F(CardList, CardContentOpensTheCardsOneTextAsBankContent)
{
    db().exec(QStringLiteral("UPDATE Issue SET TemplateID = ? WHERE IssueID = ?"), {zig, birthday});
    // Opening the card is what makes its content row, so it has to come before the id is looked
    // up.
    click(w, key(birthday));
    const qint32 contentId = db().scalar(QStringLiteral("SELECT ContentID FROM IssueContent WHERE IssueID = ?"), {birthday}).toInt();
    db().exec(QStringLiteral("UPDATE Content SET KeepFont = -1, UseWidths = -1, RTF = NULL WHERE ContentID = ?"), {contentId});
    struct Seen {
        QString caption, area, rtf;
        bool bank = false;
        qint32 useWidths = 0, preserveFont = 0, contentId = 0;
    } seen;
    bool save = false;
    // The content editor arrives as a custom request that carries the dialog itself, so this
    // function can read it and work it in place of a user. Both seen and save are captured by
    // reference, which lets the second run behave differently. Other requests go on to the
    // fixture's answer, which the spell check box below depends on.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmNewContent")) {
            auto *e = qobject_cast<frmNewContent *>(r.extra.value<QObject *>());
            // The values are assigned by position and must follow the order of the fields in Seen.
            seen = {e->MyCaption, e->ContentArea, e->RTF, e->ContentBank, e->UseWidths, e->PreserveFont, e->ContentID};
            if (save) {
                e->txtTitle->setText(QStringLiteral("Greetings"));
                e->TXTextControl1->setSelText(QStringLiteral("Many happy returns"));
                e->mnuSave_Click();
            }
            return QVariant();
        }
        return answer(r);
    });
    const int renders = w->previewRenderCount(1);
    child<QPushButton>(w, "cmdContent")->click();
    EXPECT_EQ(seen.caption, QStringLiteral("Card Content"));
    EXPECT_EQ(seen.area, QStringLiteral("(default)"));
    EXPECT_TRUE(seen.bank);
    // The row stores true as -1, but the editor receives 1; KeepFont in the row is PreserveFont in
    // the editor.
    EXPECT_EQ(seen.useWidths, 1);
    EXPECT_EQ(seen.preserveFont, 1);
    EXPECT_EQ(seen.contentId, contentId);
    EXPECT_TRUE(seen.rtf.isEmpty());
    EXPECT_EQ(w->previewRenderCount(1), renders); // closed without saving: nothing rendered

    save = true;
    expect(QStringLiteral("Spell check has completed"), int(MessageBox::OK));
    child<QPushButton>(w, "cmdContent")->click();
    EXPECT_EQ(w->previewRenderCount(1), renders + 1);
    // Saving must write the new title into the card's existing placement and leave its area, order
    // and colours as they were when it was made.
    const QSqlRecord row = *db().find(QStringLiteral("IssueContent"), {QStringLiteral("IssueID")}, {birthday});
    EXPECT_EQ(row.value(QStringLiteral("ContentArea")).toString(), QStringLiteral("(default)"));
    EXPECT_EQ(row.value(QStringLiteral("Order")).toInt(), 1);
    EXPECT_EQ(row.value(QStringLiteral("BackColor")).toInt(), -1);
    EXPECT_EQ(row.value(QStringLiteral("TextColor")).toInt(), -1);
    EXPECT_EQ(row.value(QStringLiteral("Title")).toString(), QStringLiteral("Greetings"));
    for (const char *flag : {"ShowTitle", "BackToTop", "DisplayInHTMLContentAreaList", "DisplayInTextContentAreaList"})
        EXPECT_EQ(row.value(QLatin1String(flag)).toInt(), 0) << flag;
}

}
