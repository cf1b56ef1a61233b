/*
 * Drives the main window's commands for adding, removing, renaming and setting up mailing lists,
 * and checks the database, the settings files and the controls after each. A list appears in two
 * places, the navigation tree and the list of lists, and the tests look at both because a command
 * has to keep them in step. Answers to dialogs and message boxes are queued before the command
 * that asks, since the command does not return until they are closed. List 1, named My Mailing
 * List, exists from the start.
 */
#include "ListsFixture.h"

#include "main/members/frmMLList.h"
#include "main/members/modMailingLists.h"
#include "main/ground/MyTab.h"
#include "main/ground/PictureBox.h"
#include "main/ground/clsViews.h"

#include "main/members/clsMembers.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class ListCommands : public Lists
{
protected:
    QTreeWidget *lists() const { return child<QTreeWidget>(w, "lvwMailingLists"); }
    // Finds an entry by the id kept in its tag, not by its name, which the tests change. A null
    // result means that the list is not shown here, and removal tests check for exactly that.
    QTreeWidgetItem *item(qint32 id) const
    {
        for (int i = 0; i < lists()->topLevelItemCount(); ++i)
            if (NavigationTree::tag(lists()->topLevelItem(i)).toInt() == id)
                return lists()->topLevelItem(i);
        return nullptr;
    }
    // For list 3 this gives !mailinglist3, the name of its tree node and also of its view when it
    // is archived.
    static QString key(qint32 id) { return QStringLiteral("!mailinglist%1").arg(id); }
    bool snapshotShown() const { return child<QWidget>(w, "picSnapshot")->isVisible(); }
};

TEST_F(ListCommands, ANewListIsStoredShownAndSelected)
{
    // Leaves one known phrase, so that the count for the new list can be checked exactly.
    dropDefaultPhrases();
    addPhrase(1, 2, QStringLiteral("subscribe"));
    proofAnswer = QStringLiteral("mine@example.com");
    confirmSettings([](frmMailingListSettings *s) { in<QLineEdit>(s, "txtMailingListName")->setText(QStringLiteral("Friends")); });
    w->cmdAddMailingList_Click();
    // The newest list has the highest id; being above 1 shows that it is not the list that was
    // there before.
    const qint32 id = db().scalar(QStringLiteral("SELECT MAX(MailingListID) FROM MailingList")).toInt();
    ASSERT_GT(id, 1);
    EXPECT_EQ(modMailingLists::ListName(id), QStringLiteral("Friends"));
    expectNewListFile(id, QStringLiteral("mine@example.com"));
    EXPECT_EQ(phraseCount(id), 1);
    ASSERT_NE(w->node(key(id)), nullptr);
    EXPECT_EQ(w->TreeView1()->currentItem(), w->node(key(id)));
    QTreeWidgetItem *entry = item(id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(0), QStringLiteral("Friends"));
    EXPECT_EQ(entry->text(1), QStringLiteral("0"));
    EXPECT_EQ(lists()->currentItem(), entry);
    EXPECT_TRUE(child<QWidget>(w, "fraMailingList")->isVisible());
    EXPECT_TRUE(child<QWidget>(w, "cmdEditMailingList")->isEnabled());
    EXPECT_TRUE(child<QWidget>(w, "cmdRemoveMailingList")->isEnabled());
    EXPECT_FALSE(snapshotShown());
}

// A new list joins the pane where the next start would show it: by name, letter case aside.
TEST_F(ListCommands, ANewListJoinsThePaneInNameOrder)
{
    // Together with My Mailing List the order must be apple, Mango, My Mailing List, sample
    // mailing list, Zebra. A comparison by character code would put apple and sample after Zebra.
    for (const char *name : {"Zebra", "apple", "Mango", "sample mailing list"}) {
        proofAnswer = QStringLiteral("mine@example.com");
        confirmSettings([name](frmMailingListSettings *s) {
            in<QLineEdit>(s, "txtMailingListName")->setText(QLatin1String(name));
        });
        w->cmdAddMailingList_Click();
    }
    const auto shown = [&] {
        QStringList names;
        for (int i = 0; i < lists()->topLevelItemCount(); ++i)
            names << lists()->topLevelItem(i)->text(0);
        return names;
    };
    const QStringList added = shown();
    EXPECT_EQ(added.size(), 5);
    w->LoadMailingLists();
    const QStringList loaded = shown();
    // Compares where each add placed its entry with where a full reload places it, so the two ways
    // of filling the pane cannot drift apart.
    EXPECT_EQ(added, loaded);
    EXPECT_EQ(loaded.mid(0, 2), QStringList({QStringLiteral("apple"), QStringLiteral("Mango")}));
    EXPECT_EQ(loaded.last(), QStringLiteral("Zebra"));
}

TEST_F(ListCommands, AnUnconfirmedNewListWritesNothing)
{
    // An invalid QVariant as the address stands for a cancelled question. Only the last case gets
    // as far as the settings dialog.
    const struct {
        const char *name;
        QVariant address;
        bool settingsShown;
    } cases[] = {{"address cancelled", QVariant(), false}, {"address invalid", QStringLiteral("nobody"), false},
                 {"settings cancelled", QStringLiteral("a@example.com"), true}};
    for (const auto &c : cases) {
        // Emptied for each case, so that the size checked below counts only the dialogs of this
        // one.
        dialogs.clear();
        proofAnswer = c.address;
        if (c.settingsShown)
            onNextModal([](QDialog *d) {
                in<QLineEdit>(d, "txtMailingListName")->setText(QStringLiteral("Typed"));
                d->close();
            });
        w->cmdAddMailingList_Click();
        EXPECT_EQ(dialogs.size(), c.settingsShown ? 1u : 0u) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList")), 1) << c.name;
        EXPECT_EQ(lists()->topLevelItemCount(), 1) << c.name;
        EXPECT_FALSE(snapshotShown()) << c.name;
    }
}

// The sample address given at the first start is offered when a list is added, from the pane
// and from the Mailing Lists dialog; cancelling it still makes no list.
TEST_F(ListCommands, ANewListOffersTheSampleAddressGivenAtTheFirstStart)
{
    const struct {
        const char *where;
        std::function<void()> add;
    } cases[] = {
        {"the pane's Add", [&] { w->cmdAddMailingList_Click(); }},
        {"the Mailing Lists dialog's Add",
         [&] {
             // Runs while the Mailing Lists dialog is open: it presses Add there and then rejects
             // the dialog, without which cmdEmailSetup_Click would not return.
             onNextModal([](QDialog *d) {
                 if (auto *lists = qobject_cast<frmMLList *>(d))
                     lists->cmdAdd_Click();
                 else
                     ADD_FAILURE() << "not the Mailing Lists dialog";
                 d->reject();
             });
             w->cmdEmailSetup_Click();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        proofAnswer = QVariant(); // the user cancels
        // Taken before the add, so the check below shows that the address was asked for exactly
        // once in this case.
        const int asked = proofQuestions;
        c.add();
        ASSERT_EQ(proofQuestions, asked + 1);
        // Searches from the newest request back, so a question left over from the case before is
        // not mistaken for this one.
        const auto offered = std::find_if(seen.rbegin(), seen.rend(), [](const MessageBox::Request &r) {
            return r.formName == QLatin1String("frmEmail");
        });
        ASSERT_NE(offered, seen.rend());
        EXPECT_EQ(offered->defaultText, QStringLiteral("proof@example.com"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList")), 1);
    }
}

TEST_F(ListCommands, RemovalAsksWithTheCountThenTakesTheListAway)
{
    const qint32 id = addList(QStringLiteral("Old"));
    const qint32 p1 = addPublication(QStringLiteral("Weekly"), id);
    // Belongs to list 1, so it must neither be counted in the question nor lose its default list.
    const qint32 other = addPublication(QStringLiteral("Monthly"), 1);
    db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), id}, {QStringLiteral("Email"), QStringLiteral("m@example.com")}});
    w->LoadMailingLists();
    click(w, key(id));
    // A recipient chosen earlier, there to show that removing the list also empties the selection.
    w->Recipients()->Add(5);

    expect(QStringLiteral("This mailing list is used by 1 Publication. Are you sure that you want to delete the "
                          "selected Mailing List from use?"),
           int(MessageBox::No));
    w->cmdRemoveMailingList_Click();
    // Answering No leaves the list, its entry and the publication's default as they were.
    EXPECT_NE(item(id), nullptr);
    EXPECT_EQ(publicationDefaultList(p1), id);

    expect(QStringLiteral("used by 1 Publication."), int(MessageBox::Yes));
    w->cmdRemoveMailingList_Click();
    EXPECT_EQ(seen.back().title, QStringLiteral("Delete Mailing List?"));
    // The publication itself stays; its default list becomes 0.
    EXPECT_EQ(publicationDefaultList(p1), 0);
    EXPECT_EQ(publicationDefaultList(other), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList WHERE MailingListID = ?"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE MailingListID = ?"), {id}), 0);
    EXPECT_EQ(item(id), nullptr);
    EXPECT_EQ(w->node(key(id)), nullptr);
    EXPECT_EQ(w->Recipients()->Count(), 0);
    // Another list remains, so the button stays usable; with no list left it is disabled, as the
    // next test shows.
    EXPECT_TRUE(child<QWidget>(w, "cmdRemoveMailingList")->isEnabled());
}

TEST_F(ListCommands, RemovingAHiddenAndThenTheLastList)
{
    // An archived list loses its tree node but keeps its entry in the list of lists, so it has to
    // be picked there.
    w->Views()->SetArchived(key(1), true);
    w->LoadMailingLists();
    ASSERT_EQ(w->node(key(1)), nullptr);
    lists()->setCurrentItem(item(1));
    item(1)->setSelected(true);
    // With no publication using the list, the question leaves out the sentence with the count.
    expect(QStringLiteral("Are you sure that you want to delete the selected Mailing List from use?"), int(MessageBox::Yes));
    w->cmdRemoveMailingList_Click();
    EXPECT_EQ(lists()->topLevelItemCount(), 0);
    EXPECT_FALSE(child<QWidget>(w, "cmdEditMailingList")->isEnabled());
    EXPECT_FALSE(child<QWidget>(w, "cmdRemoveMailingList")->isEnabled());
    // The list's settings file goes along with its row.
    EXPECT_FALSE(hasListFile(1));
}

TEST_F(ListCommands, PaneSettingsRenameEverywhereAndFollowMonitoring)
{
    click(w, key(1));
    MyTab *tabs = child<MyTab>(w, "tabMailingList");
    ASSERT_EQ(tabs->NumberOfTabs(), 2);
    confirmSettings([](frmMailingListSettings *s) {
        in<QLineEdit>(s, "txtMailingListName")->setText(QStringLiteral("sample mailing list"));
        // Stands in for the account dialog, which would fill these fields. The check box is
        // enabled by hand so that monitoring can be switched on.
        s->SendingSMTPServer = "smtp.example.com";
        s->SendingLoginName = "me";
        s->SendingPOPServer = "pop.example.com";
        s->SendingEmail = "me@example.com";
        in<QCheckBox>(s, "chkUseBrevant")->setEnabled(true);
        in<QCheckBox>(s, "chkUseBrevant")->setChecked(true);
    });
    EXPECT_TRUE(w->ShowMailingListSettings(1, 1));
    EXPECT_EQ(modMailingLists::ListName(1), QStringLiteral("sample mailing list"));
    EXPECT_EQ(item(1)->text(0), QStringLiteral("sample mailing list"));
    EXPECT_EQ(w->node(key(1))->text(0), QStringLiteral("sample mailing list"));
    EXPECT_EQ(child<QLineEdit>(w, "txtMailingListTitle")->text(), QStringLiteral("sample mailing list"));
    // Monitoring adds two tabs to the two already there, so the tabs run from 0 to 3 and the last
    // is Old Mail.
    EXPECT_EQ(tabs->NumberOfTabs(), 4);
    EXPECT_EQ(listSettings(1)->m_lSubscriptionUseBVN, 1);

    // Monitoring off while Old Mail is on view: Members comes forward before the tabs go.
    tabs->setActiveTab(3);
    confirmSettings([](frmMailingListSettings *s) { in<QCheckBox>(s, "chkUseBrevant")->setChecked(false); });
    EXPECT_TRUE(w->ShowMailingListSettings(1, 1));
    // Back to two tabs, so tab 3 no longer exists and the active one must be a tab that stays.
    EXPECT_EQ(tabs->NumberOfTabs(), 2);
    EXPECT_EQ(tabs->ActiveTab(), 0);
    EXPECT_TRUE(child<QWidget>(w, "fraMembers")->isVisible());
}

TEST_F(ListCommands, ARenameThroughTheSettingsNamesTheListsOwnNodeWhateverIsSelected)
{
    const qint32 second = addList(QStringLiteral("Second"));
    w->LoadMailingLists();
    ASSERT_NE(w->node(key(second)), nullptr);
    QLabel *header = child<QLabel>(w, "labActive");
    const auto rename = [this](const QString &name) {
        confirmSettings([name](frmMailingListSettings *s) { in<QLineEdit>(s, "txtMailingListName")->setText(name); });
    };

    // The pane holds the first list; the home node is selected and the second list's entry,
    // as a user who picked it in the list of lists and then went home would leave them.
    click(w, key(1));
    click(w, QStringLiteral("_home"));
    // The entry picked here decides which list the settings command opens, even though the pane
    // still holds the first list and the tree stands on home.
    lists()->setCurrentItem(item(second));
    const QString longer = QStringLiteral("Second List With A Much Longer Name");
    rename(longer);
    child<QAction>(w, "mnuMailingListSettings")->trigger();
    EXPECT_EQ(modMailingLists::ListName(second), longer);
    EXPECT_EQ(w->node(key(second))->text(0), longer);
    EXPECT_EQ(item(second)->text(0), longer);
    // The rename must find its node by the list's key. Renaming the selected node would have
    // changed home, and renaming the pane's list would have changed the first one.
    EXPECT_EQ(w->node(QStringLiteral("_home"))->text(0), QStringLiteral("Brevant"));
    EXPECT_EQ(w->node(key(1))->text(0), QStringLiteral("My Mailing List"));
    EXPECT_EQ(header->text(), QStringLiteral("Brevant"));
    // The title box would store what it shows into the list the pane holds.
    EXPECT_EQ(child<QLineEdit>(w, "txtMailingListTitle")->text(), QStringLiteral("My Mailing List"));

    // On the list's own pane the title box shows the new name, and the header takes the whole
    // of a name longer than the one it showed.
    click(w, key(second));
    EXPECT_EQ(child<QLineEdit>(w, "txtMailingListTitle")->text(), longer);
    const QString longest = longer + QStringLiteral(" Than Any Before");
    rename(longest);
    child<QAbstractButton>(w, "cmdMailingListSettings")->click();
    EXPECT_EQ(w->node(key(second))->text(0), longest);
    EXPECT_EQ(header->text(), longest);
    // The label has to grow with the text, or the end of the longer name would be cut off.
    EXPECT_GE(header->width(), header->fontMetrics().horizontalAdvance(longest));
    EXPECT_EQ(child<QLineEdit>(w, "txtMailingListTitle")->text(), longest);
}

TEST_F(ListCommands, SettingsFromPublishingTouchNoControlAndCancelWritesNothing)
{
    click(w, key(1));
    // Comparing the raw bytes catches any rewrite that changes the file, whichever setting it
    // touches.
    const QByteArray before = SettingsFileFixture::fileBytes(listFile(1));
    onNextModal([](QDialog *d) {
        auto *s = qobject_cast<frmMailingListSettings *>(d);
        s->SendingSMTPServer = "smtp.example.com"; // as a sub-dialog would
        in<QLineEdit>(s, "txtMailingListName")->setText(QStringLiteral("Typed"));
        // Cancelling must drop both the typed name and the server set on the dialog object.
        press(s, "cmdCancel");
    });
    EXPECT_FALSE(w->ShowMailingListSettings(1, 0));
    EXPECT_EQ(SettingsFileFixture::fileBytes(listFile(1)), before);
    EXPECT_EQ(modMailingLists::ListName(1), QStringLiteral("My Mailing List"));

    confirmSettings([](frmMailingListSettings *s) { in<QLineEdit>(s, "txtMailingListName")->setText(QStringLiteral("Other")); });
    // With 0 as the second argument the call returns false even though the settings were confirmed
    // and the new name stored, so the return value does not tell whether anything was saved.
    EXPECT_FALSE(w->ShowMailingListSettings(1, 0));
    EXPECT_EQ(modMailingLists::ListName(1), QStringLiteral("Other"));
    // The database already says Other, but the entry keeps the old name because this call leaves
    // the window's controls alone.
    EXPECT_EQ(item(1)->text(0), QStringLiteral("My Mailing List"));
    EXPECT_FALSE(w->m_bNoTab);
    EXPECT_FALSE(snapshotShown());
}

TEST_F(ListCommands, HomePageSetUpOpensTheListsOrMakesTheFirst)
{
    // With a list: the Mailing Lists dialog; a list added there shows once it has closed.
    onNextModal([](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmMLList"));
        // Written while the dialog is open; the window must load its lists again after it closes
        // to reach the count of 2.
        addList(QStringLiteral("Added meanwhile"));
        d->reject();
    });
    w->cmdEmailSetup_Click();
    EXPECT_EQ(lists()->topLevelItemCount(), 2);

    // Without any: "My Mailing List" with a sample member, its settings at once. OK without a
    // sending server stores nothing but the list.
    db().exec(QStringLiteral("DELETE FROM MailingList"));
    // The row was deleted behind the window's back, so the lists are loaded again before the
    // command looks for one.
    w->LoadMailingLists();
    QString shownName;
    confirmSettings([&](frmMailingListSettings *s) { shownName = s->MailingListName; });
    w->cmdEmailSetup_Click();
    EXPECT_EQ(shownName, QStringLiteral("My Mailing List"));
    const qint32 id = db().scalar(QStringLiteral("SELECT MailingListID FROM MailingList")).toInt();
    // The sample member is recognised by its birthday, 4 November.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE MailingListID = ? AND BirthMonth = 11 AND BirthDay = 4"), {id}), 1);
    // The settings were confirmed without a sending server, so the list row exists but no file was
    // written for it.
    EXPECT_FALSE(hasListFile(id));
    EXPECT_EQ(lists()->topLevelItemCount(), 1);
    EXPECT_NE(w->node(key(id)), nullptr);
    EXPECT_FALSE(snapshotShown());
}

}
