#include "main/shell/BrevantFixture.h"

#include "main/members/clsMembers.h"
#include "main/members/frmSelect.h"
#include "main/shell/ImageList1.h"
#include "main/shell/NavigationTree.h"
#include "main/shell/clsViews.h"
#include "shared/settings/clsSettings.h"

#include <QComboBox>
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
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        for (const char *table : {"IssueContent", "Content", "IssueMember", "Session", "Issue", "Publication"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        const qint32 b = addPublication(QStringLiteral("B"));
        const qint32 a = addPublication(QStringLiteral("A"));
        addPublication(QStringLiteral("C"));
        birthday = addIssue(b, QStringLiteral("Birthday"));
        unnamed = addIssue(a, QVariant());
    }

    static qint32 addPublication(const QString &name)
    {
        return qint32(db().add(QStringLiteral("Publication"),
                               {{QStringLiteral("PublicationName"), name}, {QStringLiteral("PublicationTypeID"), 2}}));
    }
    static qint32 addIssue(qint32 publication, const QVariant &name)
    {
        return qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publication},
                                                         {QStringLiteral("IssueName"), name},
                                                         {QStringLiteral("SubjectLine"), QVariant()},
                                                         {QStringLiteral("TemplateID"), 0}}));
    }
    static QString key(qint32 issue) { return QStringLiteral("!card") + QString::number(issue); }
    QTreeWidget *cards() const { return child<QTreeWidget>(w, "lvwGreetingCards"); }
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
    const struct {
        qint32 issue;
        const char *text;
    } rows[] = {{unnamed, "New Greeting Card"}, {birthday, "Birthday"}};
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem *e = list->topLevelItem(i);
        EXPECT_EQ(NavigationTree::key(e), key(rows[i].issue));
        EXPECT_EQ(NavigationTree::tag(e).toInt(), rows[i].issue);
        EXPECT_EQ(e->text(0), QLatin1String(rows[i].text));
        EXPECT_EQ(e->text(1), QStringLiteral("0"));
        QTreeWidgetItem *n = w->node(key(rows[i].issue));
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
    w->Views()->Add(key(birthday), true);
    w->LoadCards();
    EXPECT_EQ(w->node(key(birthday)), nullptr);
    QTreeWidgetItem *e = cards()->topLevelItem(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(1), QStringLiteral("1"));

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
    w->Recipients()->Add(1);
    w->ProofRecipients()->Add(2);
    click(w, key(unnamed));
    EXPECT_EQ(w->Recipients()->Count(), 0);
    EXPECT_EQ(w->ProofRecipients()->Count(), 0);
    EXPECT_EQ(child<QLineEdit>(w, "txtCardName")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(w, "txtSubjectLine")->text(), QString());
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

    click(w, key(birthday));
    click(w, key(unnamed));
    EXPECT_EQ(placements(unnamed), 1);
    EXPECT_EQ(placements(birthday), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Content")).toInt(), 2);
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
        db().update(QStringLiteral("Issue"), QStringLiteral("IssueID"), birthday,
                    {{QStringLiteral("IssueName"), QStringLiteral("Birthday")}});
        w->LoadCards();
        click(w, key(birthday));
        auto *box = child<QLineEdit>(w, "txtCardName");
        box->setText(c.typed);
        w->txtCardName_LostFocus();
        EXPECT_EQ(field(birthday, "IssueName"), c.stored);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(cards()->topLevelItem(1)->text(0), c.shown);
        EXPECT_EQ(w->node(key(birthday))->text(0), c.shown);
    }
    // A Null name left empty writes nothing.
    click(w, key(unnamed));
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
    for (const Case &c : {Case{"txtCardName", "IssueName", "Party"}, Case{"txtSubjectLine", "SubjectLine", "Hello"}}) {
        SCOPED_TRACE(c.box);
        // The card pane's own box: the issue panels have a hidden box of the same name.
        auto *box = child<QLineEdit>(child(w, "fraGreetingCard"), c.box);
        box->setFocus();
        QTest::qWait(20);
        EXPECT_EQ(box->selectedText(), box->text()); // by keyboard: the whole text
        QTest::keyClicks(box, QLatin1String(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::qWait(50);
        EXPECT_FALSE(box->hasFocus());
        EXPECT_EQ(box->text(), QLatin1String(c.typed));
        EXPECT_EQ(field(birthday, c.field), QVariant(QLatin1String(c.typed)));
    }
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
        for (const char *table : {"GroupMember", "[Group]", "Member", "MailingList"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        zeta = list(QStringLiteral("Zeta"), QStringLiteral("proof@zeta.org"));
        alpha = list(QStringLiteral("Alpha"), QString());
        for (const char *name : {"Beta", "Alpha"})
            group(QLatin1String(name), false);
        group(QStringLiteral("Proof"), true);
        for (const char *address : {"ann@zeta.org", "bob@zeta.org"})
            db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), zeta},
                                                {QStringLiteral("Email"), QLatin1String(address)},
                                                {QStringLiteral("_Status"), 0}});
        w->LoadCards();
    }

    qint32 list(const QString &name, const QString &proof)
    {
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
        db().exec(QStringLiteral("INSERT INTO [Group] (GroupName, MailingListID, PreviewGroup) VALUES (?, ?, ?)"),
                  {name, alpha, preview ? -1 : 0});
    }
    QComboBox *lists() const { return child<QComboBox>(w, "cboCardMailingList"); }
    QComboBox *groups() const { return child<QComboBox>(w, "cboCardGroup"); }
    QPushButton *sendNow() const { return child<QPushButton>(w, "cmdCardSendNow"); }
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
    QStringList expected = {QStringLiteral("=0"), QStringLiteral("All Members=0"), QStringLiteral("Birthdays in the next week=-1")};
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
    const Step steps[] = {
        {"another recipient entry", [&] { groups()->setCurrentIndex(1); }, "All Members", true},
        {"a list with a proof address", [&] { lists()->setCurrentIndex(1); }, "proof@zeta.org", true},
        {"typing does not judge the text", [&] { groups()->setEditText(QString()); }, "", true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.why);
        s.act();
        EXPECT_EQ(groups()->currentText(), QLatin1String(s.recipients));
        EXPECT_EQ(sendNow()->isEnabled(), s.send);
    }
    EXPECT_EQ(groups()->count(), 3);
}

TEST_F(CardSending, WithoutAnyMailingListNothingIsChosenAndSendNowIsOff)
{
    click(w, key(birthday));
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
    pickEveryone();
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("frmSelect")}));
    EXPECT_EQ(groups()->currentText(), QStringLiteral("Selected Members"));
    EXPECT_EQ(w->Recipients()->Count(), 2);
    EXPECT_TRUE(sendNow()->isEnabled());

    pickEveryone(); // again while chosen: no second entry, the set replaced
    EXPECT_EQ(groups()->findText(QStringLiteral("Selected Members")), groups()->count() - 1);
    EXPECT_EQ(groups()->count(), 4);
    EXPECT_EQ(w->Recipients()->Count(), 2);

    // Another list takes the entry away but keeps the picks for the next Select Members.
    lists()->setCurrentIndex(0);
    lists()->setCurrentIndex(1);
    EXPECT_EQ(groups()->findText(QStringLiteral("Selected Members")), -1);
    EXPECT_EQ(w->Recipients()->Count(), 2);

    pickEveryone();
    groups()->setCurrentIndex(1); // All Members
    EXPECT_EQ(groups()->findText(QStringLiteral("Selected Members")), -1);
    EXPECT_EQ(w->Recipients()->Count(), 0);
}

TEST_F(CardSending, SendNowRendersTheCardAndHandsItToPublishing)
{
    click(w, key(birthday));
    lists()->setCurrentIndex(1);
    const int renders = w->previewRenderCount(1);
    // The publishing road takes over: its pre-flight check finds the list has no mail account.
    expect(QStringLiteral("You haven't entered your email account settings yet."), MessageBox::No);
    sendNow()->click();
    EXPECT_EQ(w->previewRenderCount(1), renders + 1);
}

}
