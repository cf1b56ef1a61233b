/*
 * Sends real key presses to a started window and checks what each key does on the view then shown:
 * changing tabs, selecting, finding, rendering a preview or opening help. The fixture prepares the
 * data, starts and activates the window, and records the help topics asked for. A test adds its
 * rows, opens a view by clicking a tree node, presses keys with the focus on a chosen widget, and
 * reads the result from the widgets or counters. Rows are added before the view is opened, so that
 * opening it loads them.
 */
#include "BrevantFixture.h"

#include "main/replies/ReplyGrid.h"
#include "main/ground/MyTab.h"
#include "main/templates/ctlTemplate.h"
#include "shared/settings/clsSettings.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace {

class Keys : public BrevantTest
{
protected:
    // Focus, and with it the keys, works only in an active window, so a window that does not
    // become active ends the test here. The help hook takes the place of the help viewer and notes
    // each topic.
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        frmBrevant::setHelpHook([this](const QString &topic) { topics << topic; });
        listId = db().scalar(QStringLiteral("SELECT MailingListID FROM MailingList")).toInt();
    }

    // The hook refers to this fixture, so it is removed before the fixture goes.
    void TearDown() override
    {
        frmBrevant::setHelpHook({});
        BrevantTest::TearDown();
    }

    // A key pressed and released where the focus is.
    void key(QWidget *focus, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The events that follow the change of focus are run before the key is sent, so that the
        // key meets a settled window.
        focus->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(focus, k, modifiers);
    }

    // The setting is saved before the list is opened, since it decides the number of tabs: two
    // without replies, four with them. The step by way of _home makes the list a new choice in the
    // tree even if it was already on view, so that it is loaded afresh.
    void showList(bool readsReplies = false)
    {
        clsSettings settings;
        settings.setWorkingFolder(w->m_sWorkingFolder);
        settings.setMailingListID(listId);
        settings.m_lSubscriptionUseBVN = readsReplies ? 1 : 0;
        settings.SaveMailingList();
        click(w, QStringLiteral("_home"));
        click(w, QStringLiteral("!mailinglist%1").arg(listId));
    }

    QString issueKey() const
    {
        return QStringLiteral("!issue%1")
            .arg(db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt());
    }

    frmBrevant *w = nullptr;
    qint32 listId = 0;
    QStringList topics;
};

}

TEST_F(Keys, TabGoesRoundTheTabsOfTheIssueAndMailingListViews)
{
    click(w, issueKey());
    MyTab *issueTabs = child<MyTab>(w, "tabIssue");
    QWidget *tree = w->TreeView1();
    // Starting from tab 0 of four, each Tab goes one further, and after tab 3 the next is 0 again.
    for (int expected : {1, 2, 3, 0}) {
        key(tree, Qt::Key_Tab);
        EXPECT_EQ(issueTabs->ActiveTab(), expected);
        EXPECT_EQ(QApplication::focusWidget(), tree); // the key was taken, the focus stayed
    }
    key(tree, Qt::Key_Backtab, Qt::ShiftModifier); // Shift+Tab goes forward too
    EXPECT_EQ(issueTabs->ActiveTab(), 1);

    // While a settings dialog owns Tab, the key passes.
    w->m_bNoTab = true;
    // The flag is held for this one key: the strip stays at 1, where Shift+Tab left it.
    key(tree, Qt::Key_Tab);
    EXPECT_EQ(issueTabs->ActiveTab(), 1);
    w->m_bNoTab = false;

    showList();
    MyTab *listTabs = child<MyTab>(w, "tabMailingList");
    ASSERT_EQ(listTabs->NumberOfTabs(), 2);
    key(tree, Qt::Key_Tab);
    EXPECT_EQ(listTabs->ActiveTab(), 1);
    // The page has to follow the strip. The check asks whether the page itself was hidden,
    // whatever its parents' state.
    EXPECT_FALSE(child(w, "fraNever")->isHidden());
    key(tree, Qt::Key_Tab);
    EXPECT_EQ(listTabs->ActiveTab(), 0);

    // Elsewhere Tab moves the focus as usual.
    click(w, QStringLiteral("_templates"));
    key(tree, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), tree);
    // Both strips keep the tab they had while another view is shown, so the key did not reach a
    // strip out of sight.
    EXPECT_EQ(listTabs->ActiveTab(), 0);
    EXPECT_EQ(issueTabs->ActiveTab(), 1);
}

TEST_F(Keys, PageDownAndUpSwitchThePreviewsOnlyWhileTheyShow)
{
    click(w, issueKey());
    // The previews lie on tab 2 of the issue. Unlike Tab, the page keys stop at the ends: a second
    // Page Down on preview 1 leaves it at 1.
    child<MyTab>(w, "tabIssue")->setActiveTab(2);
    MyTab *preview = child<MyTab>(w, "tabPreview");
    QWidget *tree = w->TreeView1();
    key(tree, Qt::Key_PageDown);
    EXPECT_EQ(preview->ActiveTab(), 1);
    EXPECT_FALSE(child(w, "txtPreviewText")->isHidden());
    key(tree, Qt::Key_PageDown);
    EXPECT_EQ(preview->ActiveTab(), 1);
    key(tree, Qt::Key_PageUp);
    EXPECT_EQ(preview->ActiveTab(), 0);
    EXPECT_FALSE(child(w, "webPreviewHTML")->isHidden());

    click(w, QStringLiteral("_home"));
    // The strip is at 0 here, so a Page Down that still reached it would show as 1.
    key(tree, Qt::Key_PageDown);
    EXPECT_EQ(preview->ActiveTab(), 0);
}

TEST_F(Keys, CtrlASelectsTheTextAndTheRowsOfThePageOnView)
{
    for (const char *address : {"a@example.com", "b@example.com", "c@example.com"})
        db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), listId}, {QStringLiteral("Email"), QLatin1String(address)}});
    db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), listId}, {QStringLiteral("Email"), QStringLiteral("x@example.com")}});
    showList();
    QAbstractItemView *members = child<QAbstractItemView>(w, "lvwMembers");
    // One member comes with the prepared data and one was added above. The three removals are not
    // members and are counted on the other page.
    ASSERT_EQ(members->model()->rowCount(), 2);

    // Members page: only with the focus in a list; Ctrl with Shift does nothing.
    key(child(w, "cboGroupView"), Qt::Key_A, Qt::ControlModifier);
    EXPECT_LE(members->selectionModel()->selectedRows().size(), 1); // the load's own first row at most
    key(members, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_LE(members->selectionModel()->selectedRows().size(), 1);
    key(members, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(members->selectionModel()->selectedRows().size(), 2);

    // Excluded page: the title box's text and every excluded address, whatever has the focus.
    child<MyTab>(w, "tabMailingList")->setActiveTab(1);
    auto *title = child<QLineEdit>(w, "txtMailingListTitle");
    // Cleared first, so that the selection checked below can only be the key's doing.
    title->deselect();
    key(title, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(title->selectedText(), title->text());
    EXPECT_EQ(child<QTreeWidget>(w, "lvwNever")->selectedItems().size(), 3);
}

TEST_F(Keys, CtrlASelectsEveryReplyOfTheNewMailPage)
{
    // The replies go into the response database, not into the one the members are read from, and
    // are marked as not yet processed.
    for (int i = 0; i < 3; ++i)
        modBrevant::m_oResponseDatabase.add(QStringLiteral("Activity"),
                                            {{QStringLiteral("MailingListID"), listId},
                                             {QStringLiteral("Subject"), QStringLiteral("reply %1").arg(i)},
                                             {QStringLiteral("EmailTypeID"), 3},
                                             {QStringLiteral("Processed"), false}});
    showList(true);
    MyTab *tabs = child<MyTab>(w, "tabMailingList");
    ASSERT_EQ(tabs->NumberOfTabs(), 4);
    tabs->setActiveTab(2);
    auto *grid = child<ReplyGrid>(w, "ssgNewMail");
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->rowStyleSet(0), QStringLiteral("Subscribed"));
    // The focus is in the tree, not in the grid: on this page the key reaches the rows from there,
    // while the members page wants the focus in a list.
    key(w->TreeView1(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 3);
}

TEST_F(Keys, FindAndFindNextLookThroughTheMembers)
{
    for (const char *name : {"Findley", "Other", "Finder"})
        db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), listId},
                                             {QStringLiteral("LastName"), QLatin1String(name)},
                                             {QStringLiteral("Email"), QStringLiteral("%1@example.com").arg(QLatin1String(name))}});
    showList();
    QAbstractItemView *members = child<QAbstractItemView>(w, "lvwMembers");
    QWidget *tree = w->TreeView1();
    // Gives the last name in column 1 of the selected row, or an empty string unless exactly one
    // row is selected, so a search that selects two rows fails the comparison too.
    const auto selectedName = [&] {
        const QModelIndexList s = members->selectionModel()->selectedRows(1);
        return s.size() == 1 ? s.first().data().toString() : QString();
    };

    // F3 before any search asks for the text.
    int asked = 0;
    // Only the find box is answered here, with the text to look for. Other boxes go on to the
    // fixture's answer, so that expect() still works for the message below.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (r.formName == QLatin1String("frmFind")) {
            ++asked;
            return QStringLiteral("find");
        }
        return answer(r);
    });
    // The text is typed in lower case and still finds Finder, so case does not count. The next F3
    // goes on from there to Findley, without asking again.
    key(tree, Qt::Key_F3);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(selectedName(), QStringLiteral("Finder")); // rows by last name: Finder, Findley, Member, Other
    key(members, Qt::Key_F3);
    EXPECT_EQ(selectedName(), QStringLiteral("Findley"));
    key(members, Qt::Key_F3, Qt::ShiftModifier); // with a modifier, nothing
    EXPECT_EQ(selectedName(), QStringLiteral("Findley"));
    expect(QStringLiteral("No further matches for 'find' can be found in the members displayed."), int(MessageBox::OK));
    key(members, Qt::Key_F3);
    EXPECT_EQ(seen.back().title, QStringLiteral("Not Found"));
    // After a search that ran out, the start is set back, so the next one begins at the top of the
    // list and finds Finder again.
    EXPECT_EQ(w->m_lFindStart, 1);
    key(tree, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(selectedName(), QStringLiteral("Finder"));
}

TEST_F(Keys, F1OpensHelpAndF5RendersThePreviewOnView)
{
    key(w->TreeView1(), Qt::Key_F1);
    EXPECT_FALSE(topics.isEmpty());
    EXPECT_EQ(topics.last(), QStringLiteral("v2/contents.htm"));

    click(w, issueKey());
    const int issueRenders = w->previewRenderCount(0);
    key(w->TreeView1(), Qt::Key_F5); // the details tab has no preview
    EXPECT_EQ(w->previewRenderCount(0), issueRenders);
    // Changing to the preview tab may render by itself, so the count is taken anew before the key.
    // Shift does not stop F5, as it does F3.
    child<MyTab>(w, "tabIssue")->setActiveTab(2);
    const int afterTab = w->previewRenderCount(0);
    key(w->TreeView1(), Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(w->previewRenderCount(0), afterTab + 1);

    // A card is a row of the Issue table like an issue; only the node's prefix and the counter, 1
    // instead of 0, differ.
    click(w, QStringLiteral("!card%1").arg(
                 db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Thank You'")).toInt()));
    const int cardRenders = w->previewRenderCount(1);
    key(w->TreeView1(), Qt::Key_F5);
    EXPECT_EQ(w->previewRenderCount(1), cardRenders + 1);

    click(w, QStringLiteral("!template%1").arg(db().scalar(QStringLiteral("SELECT TemplateID FROM Template")).toInt()));
    auto *editor = child<ctlTemplate>(w, "ctlTemplate1");
    const int templateRenders = editor->previewCount();
    key(w->TreeView1(), Qt::Key_F5);
    EXPECT_EQ(editor->previewCount(), templateRenders + 1);
}

TEST_F(Keys, EachKeyRunsItsCommandOnceEvenWhenTheCommandTakesTheFocus)
{
    db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), listId},
                                         {QStringLiteral("LastName"), QStringLiteral("Findley")},
                                         {QStringLiteral("Email"), QStringLiteral("findley@example.com")}});
    showList();
    QAbstractItemView *members = child<QAbstractItemView>(w, "lvwMembers");
    QWidget *tree = w->TreeView1();
    // As a modal box does, every command here opens a window that takes the focus and runs
    // events while it is open; the main window gets the focus back only after the box closed.
    const auto takeFocus = [] {
        QWidget box;
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
    };
    int finds = 0;
    int deletes = 0;
    // The find box gets no text back, so no search is ever stored and F3 still has to ask in the
    // third case. The question about deleting is answered with No, so the member stays for the
    // cases that follow.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        takeFocus();
        if (r.formName == QLatin1String("frmFind")) {
            ++finds;
            return QVariant();
        }
        ++deletes;
        return int(MessageBox::No);
    });
    int helps = 0;
    frmBrevant::setHelpHook([&](const QString &) {
        ++helps;
        takeFocus();
    });
    const struct {
        const char *why;
        QWidget *focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int *count;
    } cases[] = {
        {"Ctrl+F in the member list", members, Qt::Key_F, Qt::ControlModifier, &finds},
        {"Ctrl+F in the tree", tree, Qt::Key_F, Qt::ControlModifier, &finds},
        {"F3 before any search", members, Qt::Key_F3, Qt::NoModifier, &finds},
        {"F1 in the member list (the menu's shortcut too)", members, Qt::Key_F1, Qt::NoModifier, &helps},
        {"F1 in the tree", tree, Qt::Key_F1, Qt::NoModifier, &helps},
        {"Delete in the member list", members, Qt::Key_Delete, Qt::NoModifier, &deletes},
    };
    for (const auto &c : cases) {
        // The cases share three counters, so each looks only at what its own key added.
        const int before = *c.count;
        key(c.focus, c.key, c.modifiers);
        // A second run that was only queued by the key comes now, before the count is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(*c.count - before, 1) << c.why;
    }
}
