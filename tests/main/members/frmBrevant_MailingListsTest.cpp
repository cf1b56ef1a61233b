/*
 * Drives the mailing list pane of the main window and checks the outcome both in the widgets and
 * in the database. The fixture opens the window, tests add lists and open them, and then call the
 * window's handlers directly with the text, key or mouse position under test. Rows written
 * straight to the tables behind the window show whether opening a list reloaded the pane or left
 * it alone.
 */
#include "PanesFixture.h"

#include "main/ground/ImageList1.h"
#include "main/ground/MyTab.h"
#include "main/ground/clsViews.h"
#include "shared/settings/clsSettings.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

class MailingListPaneTest : public PanesTest
{
protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        openWindow();
        // These lookups need the window that openWindow() creates, so they come after it. The
        // pointers are then shared by the tests and helpers below.
        title = child<QLineEdit>(w, "txtMailingListTitle");
        tabs = child<MyTab>(w, "tabMailingList");
    }

    // Saves the setting to the working folder without telling the window, so call it before
    // openList() for the tabs to reflect it.
    void takeResponses(qint32 id)
    {
        clsSettings settings;
        settings.setWorkingFolder(w->m_sWorkingFolder);
        settings.setMailingListID(id);
        settings.m_lSubscriptionUseBVN = 1;
        settings.SaveMailingList();
    }

    // Reads the name back from the table, so a rename that reached the widgets alone would not
    // pass. A NULL name comes back as an empty string.
    QString storedName(qint32 id)
    {
        return db().scalar(QStringLiteral("SELECT MailingListName FROM MailingList WHERE MailingListID = ?"), {id}).toString();
    }

    // Types into the title box and leaves it.
    void rename(const QString &text)
    {
        // setText() moves no focus, so the leave handler has to be called by hand.
        title->setText(text);
        w->txtMailingListTitle_LostFocus();
    }

    // Returns nullptr when no top-level row carries the key; callers assert on that before using
    // the item.
    QTreeWidgetItem *listItem(const QString &key)
    {
        auto *lists = child<QTreeWidget>(w, "lvwMailingLists");
        for (int i = 0; i < lists->topLevelItemCount(); ++i)
            if (NavigationTree::key(lists->topLevelItem(i)) == key)
                return lists->topLevelItem(i);
        return nullptr;
    }

    QLineEdit *title = nullptr;
    MyTab *tabs = nullptr;
};

TEST_F(MailingListPaneTest, LoadingShowsTheNameAndTabsForTheListsResponses)
{
    const qint32 plain = addList(QVariant());
    const qint32 replies = addList(QStringLiteral("Replies"));
    takeResponses(replies);

    openList(plain);
    EXPECT_EQ(w->m_lMailingListID, plain);
    EXPECT_EQ(title->text(), QStringLiteral("New List"));
    EXPECT_EQ(tabs->NumberOfTabs(), 2);

    // Tab 1 exists with two tabs as well as with four, so it can carry over. Tab 3, chosen further
    // down, has no counterpart in the two-tab list, and the pane falls back to tab 0.
    tabs->setActiveTab(1);
    openList(replies);
    EXPECT_EQ(title->text(), QStringLiteral("Replies"));
    EXPECT_EQ(tabs->NumberOfTabs(), 4);
    EXPECT_EQ(tabs->ActiveTab(), 1); // the active tab carries over
    EXPECT_TRUE(child<QWidget>(w, "fraNever")->isVisibleTo(w));

    tabs->setActiveTab(3);
    openList(plain);
    EXPECT_EQ(tabs->ActiveTab(), 0);
    EXPECT_EQ(tabs->NumberOfTabs(), 2);
    EXPECT_TRUE(child<QWidget>(w, "fraMembers")->isVisibleTo(w));
    EXPECT_FALSE(child<QWidget>(w, "fraOldMail")->isVisibleTo(w));
}

TEST_F(MailingListPaneTest, OpeningTheLoadedListAgainReloadsNothing)
{
    const qint32 id = addList(QStringLiteral("Readers"));
    openList(id);
    // The row goes in behind the window, so lvwNever can show it only after a real reload. The
    // typed title serves the same purpose: a reload would overwrite it.
    db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), id}, {QStringLiteral("Email"), QStringLiteral("a@example.com")}});
    title->setText(QStringLiteral("typed"));
    openList(id);
    EXPECT_TRUE(items("lvwNever").isEmpty());
    EXPECT_EQ(title->text(), QStringLiteral("typed"));

    // Going through another list makes the next openList(id) a real load: the new exclusion
    // appears and the typed text, never stored, gives way to the stored name.
    const qint32 other = addList(QStringLiteral("Others"));
    openList(other);
    openList(id);
    EXPECT_EQ(items("lvwNever"), QStringList{"a@example.com"});
    EXPECT_EQ(title->text(), QStringLiteral("Readers"));
}

TEST_F(MailingListPaneTest, LeavingTheTitleStoresAChangedName)
{
    const qint32 id = addList(QStringLiteral("Readers"));
    const qint32 other = addList(QStringLiteral("Others"));
    openList(id);

    // The rows build on each other, as they all rename the same list. The empty text in the second
    // row is expected to leave the "Readers" of the first.
    struct Case {
        const char *typed;
        const char *stored;
    };
    const Case cases[] = {
        {"Readers", "Readers"},   // unchanged
        {"", "Readers"},          // empty stores nothing
        {"readers", "readers"},   // a change of case is a change
        {"Weekly Readers", "Weekly Readers"},
    };
    for (const Case &c : cases) {
        rename(QString::fromLatin1(c.typed));
        EXPECT_EQ(storedName(id), QString::fromLatin1(c.stored)) << c.typed;
    }
    // The tree node and the label must follow the last stored name, while the other list's row
    // stays untouched.
    EXPECT_EQ(w->node(QStringLiteral("!mailinglist%1").arg(id))->text(0), QStringLiteral("Weekly Readers"));
    EXPECT_EQ(child<QLabel>(w, "labActive")->text(), QStringLiteral("Weekly Readers"));
    EXPECT_EQ(storedName(other), QStringLiteral("Others"));

    // After the set was reopened elsewhere, the rename still reaches the loaded list's row.
    w->LoadMailingLists();
    rename(QStringLiteral("Again"));
    EXPECT_EQ(storedName(id), QStringLiteral("Again"));
    EXPECT_EQ(storedName(other), QStringLiteral("Others"));
}

TEST_F(MailingListPaneTest, ANullNameIsStoredAsNewListOnLeaving)
{
    const qint32 id = addList(QVariant());
    openList(id);
    // Nothing is typed here. The box shows "New List" for a NULL name, and leaving it is enough to
    // write that text to the row.
    w->txtMailingListTitle_LostFocus();
    EXPECT_EQ(storedName(id), QStringLiteral("New List"));
}

TEST_F(MailingListPaneTest, EnterInTheTitleIsSwallowed)
{
    // The handler takes the key by reference and sets it to 0 to drop it. 13 is the carriage
    // return; any other key, such as 'a', must come back unchanged.
    int key = 13;
    w->txtMailingListTitle_KeyPress(key);
    EXPECT_EQ(key, 0);
    key = 'a';
    w->txtMailingListTitle_KeyPress(key);
    EXPECT_EQ(key, 'a');
}

TEST_F(MailingListPaneTest, APressOnTheVisibleBoxHidesAndShowsTheList)
{
    const qint32 id = addList(QStringLiteral("Readers"));
    const QString key = QStringLiteral("!mailinglist%1").arg(id);
    auto *lists = child<QTreeWidget>(w, "lvwMailingLists");
    QTreeWidgetItem *item = listItem(key);
    ASSERT_NE(item, nullptr);
    // Both points take their height from the item's own row. They differ in x alone: 2 pixels into
    // column 1 for the box, 2 pixels from the left edge for the name.
    const QRect row = lists->visualItemRect(item);
    const QPoint onBox(lists->header()->sectionViewportPosition(1) + 2, row.center().y());
    const QPoint onName(2, row.center().y());

    w->lvwMailingLists_MouseDown(1, onName);
    EXPECT_EQ(item->text(1), QStringLiteral("0"));

    w->lvwMailingLists_MouseDown(1, onBox);
    // Column 1 holds "1" for a hidden list and "0" for a shown one. The icon, the tree node and
    // the archived flag have to change together with it.
    EXPECT_EQ(item->text(1), QStringLiteral("1"));
    EXPECT_EQ(NavigationTree::image(item), ImageList1::MailingListHidden);
    EXPECT_EQ(w->node(key), nullptr);
    EXPECT_TRUE(w->Views()->Archived(key));

    w->lvwMailingLists_MouseDown(1, onBox);
    EXPECT_EQ(item->text(1), QStringLiteral("0"));
    EXPECT_EQ(NavigationTree::image(item), ImageList1::MailingList);
    EXPECT_NE(w->node(key), nullptr);
    EXPECT_FALSE(w->Views()->Archived(key));
}

TEST_F(MailingListPaneTest, ADoubleClickOnAHiddenListsNameShowsAndOpensIt)
{
    const qint32 id = addList(QStringLiteral("Readers"));
    const QString key = QStringLiteral("!mailinglist%1").arg(id);
    w->Views()->SetArchived(key, true);
    w->LoadMailingLists();
    click(w, QStringLiteral("_mailinglists"));
    auto *lists = child<QTreeWidget>(w, "lvwMailingLists");
    QTreeWidgetItem *item = listItem(key);
    ASSERT_NE(item, nullptr);
    lists->setCurrentItem(item);
    item->setSelected(true);
    // The double-click handler receives no position, so a press on the name goes first, as it
    // would with a real mouse.
    w->lvwMailingLists_MouseDown(1, QPoint(2, lists->visualItemRect(item).center().y()));
    w->lvwMailingLists_DblClick();
    EXPECT_EQ(item->text(1), QStringLiteral("0"));
    ASSERT_NE(w->node(key), nullptr);
    EXPECT_EQ(w->TreeView1()->currentItem(), w->node(key));
    EXPECT_EQ(w->m_lMailingListID, id);
    EXPECT_EQ(title->text(), QStringLiteral("Readers"));
}
