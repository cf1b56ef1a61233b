/*
 * Exercises the navigation menu through NavigationFixture: which entries it offers for a tree node
 * or a list row, where it opens, and which command a choice ends in. The usual path is to select
 * something, open the menu with a right click or OpenForList(), compare the visible entry names,
 * and close it again. A choice made through the timer is first stored as popupCommand() and then
 * carried out by Timer2_Timer(), so tests either wait for the timer to stop or call that slot
 * themselves. Whether a command acts on the tree's node or on the row of a list hangs on the
 * listPopup() flag, which the opening sets and the dispatch tests set by hand. The results are
 * read from the call log in commands, which has to be cleared after the setup clicks because those
 * are logged too.
 */
#include "NavigationFixture.h"

#include "main/ground/ImageList1.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

using Menu = NavigationFixture;

// Object names in menu order. Tests find entries by these names because the names stay fixed while
// captions change: the entry named New starts as "&New..." and reads "&New Issue..." for a
// publication. Dash and DashSettings are the two separators.
const QString New = "mnuPopupNew", EditMember = "mnuEditMember", CardContent = "mnuPopupCardContent",
              CheckMail = "mnuPopupCheckForNewMail", Dash = "mnuPopupDashStandard", Show = "mnuPopupShow",
              Hide = "mnuPopupHide", Rename = "mnuRename", Delete = "mnuPopupDelete",
              DashSettings = "mnuPopupDashSettings", Settings = "mnuPopupSettings", WebSite = "mnuPopupWebSite",
              Email = "mnuPopupEmail";

// Reads the entries before anything has been opened, because opening the menu changes captions and
// visibility. Hidden entries are part of this list as well, which is why Show and Hide both
// appear.
TEST_F(Menu, EntriesStartAsTheMenuDefinesThem)
{
    QStringList names, captions;
    for (QAction *a : menu()->menu()->actions()) {
        names << a->objectName();
        // A separator is recorded as "-" so that its place is compared too: it has to be the fifth
        // and the tenth of the thirteen entries.
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(names, QStringList({New, EditMember, CardContent, CheckMail, Dash, Show, Hide, Rename, Delete,
                                  DashSettings, Settings, WebSite, Email}));
    EXPECT_EQ(captions, QStringList({"&New...", "&Edit Member", "&Card Content...", "Check for New &Mail", "-", "S&how",
                                     "&Hide", "&Rename", "&Delete", "-", "&Settings...", "&Web Site Settings...",
                                     "&Mailing List Settings..."}));
    EXPECT_EQ(menu()->menu()->objectName(), "mnuEditPopUp");
    EXPECT_EQ(menu()->menu()->title(), "EditPopUp");
    // The waits in later tests build on this interval. A pause of 40 ms covers two intervals of
    // 20, and a test waiting for a command watches for the timer to become inactive.
    EXPECT_EQ(menu()->timer()->interval(), 20);
    EXPECT_FALSE(menu()->timer()->isActive());
}

// One right click per row of the table, comparing the whole set of visible entries, so an entry
// left over from the row before fails the test just as a missing one does.
TEST_F(Menu, RightClickOnANodeShowsTheEntriesOfItsKind)
{
    // The entries in shown follow menu order, because they are compared as one joined string. The
    // caption is null in the rows where New is not offered, and the caption check is then skipped.
    struct Case {
        const char *key;
        int tabs;
        QStringList shown;
        const char *caption;
    };
    // The mailing list rows show what tabs changes: with 2 there is no CheckMail, with 4 it
    // appears between New and Dash. Other differences to keep are that a publication has no Hide,
    // an issue has no Settings, and a template has neither separator.
    const Case cases[] = {
        {"_home", 2, {WebSite, Email}, nullptr},
        {"_publications", 2, {New}, "&New Publication..."},
        {"_contentbank", 2, {New}, "&New Content..."},
        {"_cards", 2, {New}, "&New Greeting Card..."},
        {"_calendars", 2, {New}, "&New Calendar..."},
        {"_mailinglists", 2, {New}, "&New Mailing List..."},
        {"_templates", 2, {New}, "&New Template..."},
        {"!publication1", 2, {New, Dash, Rename, Delete, DashSettings, Settings}, "&New Issue..."},
        {"!issue1", 2, {New, Dash, Hide, Rename, Delete}, "&New Article..."},
        {"!card3", 2, {CardContent, Dash, Hide, Rename, Delete, DashSettings, Settings}, nullptr},
        {"!calendar2", 2, {New, Dash, Hide, Rename, Delete, DashSettings, Settings}, "&New Activity..."},
        {"!mailinglist1", 2, {New, Dash, Hide, Rename, Delete, DashSettings, Settings}, "&New Member..."},
        {"!mailinglist3", 4, {New, CheckMail, Dash, Hide, Rename, Delete, DashSettings, Settings}, "&New Member..."},
        {"!template1", 2, {Hide, Rename, Delete}, nullptr},
    };
    for (const Case &c : cases) {
        // Has to be set before the click, since the click opens the menu and the entries are
        // settled at that moment.
        commands.mailingListTabs = c.tabs;
        click(QLatin1String(c.key), 2);
        EXPECT_TRUE(menu()->menu()->isVisible()) << c.key;
        EXPECT_EQ(shownEntries(), joined(c.shown)) << c.key;
        if (c.caption) {
            EXPECT_EQ(newCaption(), QLatin1String(c.caption)) << c.key;
        }
        // The flag must be false after an opening from the tree. The commands read it to choose
        // between the node and a list row, so a stale true would make New on a publication add an
        // article instead of an issue.
        EXPECT_FALSE(menu()->listPopup());
        // The remembered button is back at 0 once the menu is open, so a later key press is not
        // taken for another right click.
        EXPECT_EQ(tree->treeButton(), 0);
        closeMenu();
    }
    // A left click opens nothing.
    click("!template2", 1);
    EXPECT_FALSE(menu()->menu()->isVisible());
}

TEST_F(Menu, ContextMenuKeyOpensBesideTheNodeAndARightClickAtThePointer)
{
    // Selects the node without any mouse event, so the menu can only take its position from the
    // node's row.
    tree->setCurrentItem(node("!mailinglist1"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &press);
    QCoreApplication::sendEvent(tree, &release);
    ASSERT_TRUE(menu()->menu()->isVisible());
    const QRect row = tree->visualItemRect(node("!mailinglist1"));
    // visualItemRect() answers in viewport coordinates. Mapping to the tree adds whatever lies
    // between the tree's edge and its viewport, which would otherwise shift the expected point.
    const int rowTop = tree->viewport()->mapTo(tree, row.topLeft()).y();
    // The x part is fixed at 190 while y follows the row. A row top of 40 gives the window point
    // (190, 70), which is then mapped to the screen.
    EXPECT_EQ(menu()->lastPopupPoint(), window->mapToGlobal(QPoint(10 + 180, 30 + rowTop)));
    EXPECT_EQ(tree->mouseX(), 0);
    EXPECT_EQ(tree->treeButton(), 0);
    closeMenu();

    // The click goes to the viewport, where an item view receives its mouse events, and lands on a
    // node other than the current one. That way the next checks also show that a right click
    // selects what it hits.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(node("_templates")).center());
    ASSERT_TRUE(menu()->menu()->isVisible());
    EXPECT_EQ(NavigationTree::key(tree->currentItem()), "_templates");
    // The expected point is the pointer's position as QCursor reports it, not the centre of the
    // clicked row.
    EXPECT_EQ(menu()->lastPopupPoint(), QCursor::pos());
    EXPECT_EQ(shownEntries(), joined(QStringList{New}));
    closeMenu();
}

// Rename is visible in every row here because the tree's menu for a publication, opened at the
// start of each round, left it visible. The list openers set the other entries and do not touch
// that one.
TEST_F(Menu, ListOpenersSetTheirEntriesAndLeaveRenameAlone)
{
    // These three lists get a row by hand so that there is something to select. OpenForList()
    // returns false for a list without a selection.
    NavigationTree::addListItem(lists.value("lvwContent"), "!content1", 1, "Recipe", ImageList1::ContentBank);
    NavigationTree::addListItem(lists.value("lvwMembers"), "!member1", 1, "Ann", 0);
    NavigationTree::addListItem(lists.value("lvwNever"), "!never1", 1, "spam@example.com", 0);
    click("!publication1"); // fills lvwIssues
    // visibleCell is the text for column 1 of the row, which says whether the item is hidden: "0"
    // leads to Hide and "1" to Show. With tabs the same row can be opened as two kinds of mailing
    // list.
    struct Case {
        const char *list, *item;
        const char *visibleCell; // nullptr: as loaded
        int tabs;
        QStringList shown;
        const char *caption;
    };
    // The lists differ from the tree for the same item. An issue gets DashSettings here but none
    // in the tree, and a template gets both separators here. The caption for lvwContent has no
    // "&", unlike the others.
    const Case cases[] = {
        {"lvwPublications", "!publication1", nullptr, 2, {New, Dash, Rename, Delete, DashSettings, Settings}, "&New Issue..."},
        {"lvwIssues", "!issue1", "0", 2, {New, Dash, Hide, Rename, Delete, DashSettings}, "&New Article..."},
        {"lvwIssues", "!issue1", "1", 2, {New, Dash, Show, Rename, Delete, DashSettings}, "&New Article..."},
        {"lvwGreetingCards", "!card3", "0", 2, {CardContent, Dash, Hide, Rename, Delete, DashSettings, Settings}, nullptr},
        {"lvwCalendars", "!calendar2", "1", 2, {New, Dash, Show, Rename, Delete, DashSettings, Settings}, "&New Activity..."},
        {"lvwMailingLists", "!mailinglist1", "0", 2, {New, Dash, Hide, Rename, Delete, DashSettings, Settings}, "&New Member..."},
        {"lvwMailingLists", "!mailinglist1", "0", 4, {New, CheckMail, Dash, Hide, Rename, Delete, DashSettings, Settings}, "&New Member..."},
        {"lvwTemplates", "!template2", "0", 2, {Dash, Hide, Rename, Delete, DashSettings}, nullptr},
        {"lvwContent", "!content1", nullptr, 2, {New, Dash, Rename, Delete, DashSettings}, "New Content..."},
        {"lvwMembers", "!member1", nullptr, 2, {New, Dash, Rename, Delete, DashSettings}, "&New Member..."},
        {"lvwNever", "!never1", nullptr, 2, {New, Dash, Rename, Delete, DashSettings}, "&New Email Address..."},
    };
    for (const Case &c : cases) {
        // Gives each round the same start. Without it the Show left visible by the "1" row of
        // lvwIssues could leak into a later row.
        click("!publication1", 2); // the tree's entries for a publication, Show hidden
        closeMenu();
        commands.mailingListTabs = c.tabs;
        selectIn(QLatin1String(c.list), QLatin1String(c.item));
        // Written after the row is selected and before the menu opens, because the opener reads
        // the cell to decide between Show and Hide.
        if (c.visibleCell)
            listItem(QLatin1String(c.list), QLatin1String(c.item))->setText(1, QLatin1String(c.visibleCell));
        // An assertion that stops the test, since after a failed opening the checks below would
        // judge the entries of the previous menu.
        ASSERT_TRUE(menu()->OpenForList(lists.value(QLatin1String(c.list)))) << c.list;
        EXPECT_TRUE(menu()->listPopup()) << c.list;
        // visibleCell may be null in this message. Google Test prints a null pointer as "(null)",
        // so the rows without a cell text need no special case.
        EXPECT_EQ(shownEntries(), joined(c.shown)) << c.list << " " << c.visibleCell;
        if (c.caption) {
            EXPECT_EQ(newCaption(), QLatin1String(c.caption)) << c.list;
        }
        closeMenu();
    }
}

// A menu opened for a list row takes its height from the row and its x from a rule that differs
// per list, so the expected points are computed from the live widgets.
TEST_F(Menu, ListMenusOpenBesideTheSelectedRow)
{
    NavigationTree::addListItem(lists.value("lvwContent"), "!content1", 1, "Recipe", ImageList1::ContentBank);
    // Text widths depend on the font of the machine, so the test measures with the window's own
    // font instead of using fixed pixel numbers.
    const QFontMetrics font(window->font());
    // Adds the top of the list within the window to the top of the row within the list. A list at
    // 100 with its viewport 24 lower and the row 20 further down gives 100 + 44 = 144.
    auto rowY = [&](const char *list, const char *key) {
        QTreeWidget *l = lists.value(QLatin1String(list));
        const QRect r = l->visualItemRect(listItem(QLatin1String(list), QLatin1String(key)));
        return l->mapTo(window.get(), QPoint(0, 0)).y() + l->viewport()->mapTo(l, r.topLeft()).y();
    };
    struct Case {
        const char *list, *item;
        int x;
    };
    // Three different rules for x: the width of a text, the place of the first column plus 202,
    // and the width of twenty-five N. With the first column at 0 the template menu opens at 300 +
    // 0 + 202 = 502.
    const Case cases[] = {
        {"lvwPublications", "!publication4", 300 + font.horizontalAdvance("Weekly")},
        {"lvwTemplates", "!template2", 300 + lists.value("lvwTemplates")->header()->sectionViewportPosition(0) + 200 + 2},
        {"lvwContent", "!content1", 300 + font.horizontalAdvance(QString(25, 'N'))},
    };
    for (const Case &c : cases) {
        selectIn(QLatin1String(c.list), QLatin1String(c.item));
        ASSERT_TRUE(menu()->OpenForList(lists.value(QLatin1String(c.list))));
        EXPECT_EQ(menu()->lastPopupPoint(), window->mapToGlobal(QPoint(c.x, rowY(c.list, c.item)))) << c.list;
        closeMenu();
    }
    // The member and excluded-address lists open at the pointer.
    NavigationTree::addListItem(lists.value("lvwNever"), "!never1", 1, "spam@example.com", 0);
    selectIn(QLatin1String("lvwNever"), QLatin1String("!never1"));
    ASSERT_TRUE(menu()->OpenForList(lists.value("lvwNever")));
    EXPECT_EQ(menu()->lastPopupPoint(), QCursor::pos());
    closeMenu();
    // A list with nothing selected opens no menu, the excluded addresses included.
    for (const char *name : {"lvwCalendars", "lvwNever"}) {
        // Qt keeps the selection and the current item apart, so both have to be cleared before the
        // list counts as having nothing selected.
        lists.value(name)->clearSelection();
        lists.value(name)->setCurrentItem(nullptr);
        EXPECT_FALSE(menu()->OpenForList(lists.value(name))) << name;
    }
}

// Mouse and key reach a list by different routes, the viewport and the widget itself, and both
// have to end in the same list menu.
TEST_F(Menu, ARightButtonReleaseOrTheMenuKeyOverAListOpensIt)
{
    QTreeWidget *templates = lists.value("lvwTemplates");
    selectIn("lvwTemplates", "!template1");
    const QPoint onRow = templates->visualItemRect(listItem("lvwTemplates", "!template1")).center();
    QTest::mouseClick(templates->viewport(), Qt::RightButton, {}, onRow);
    EXPECT_TRUE(menu()->menu()->isVisible());
    EXPECT_TRUE(menu()->listPopup());
    closeMenu();
    // Sending the release without a press shows that the release is what opens the menu over a
    // list.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    // The right click above has already set the flag. Resetting it makes the later check prove
    // that the key set it again.
    menu()->setListPopup(false);
    QCoreApplication::sendEvent(templates, &release);
    EXPECT_TRUE(menu()->menu()->isVisible());
    EXPECT_TRUE(menu()->listPopup());
    closeMenu();
}

// Edit Member depends on where the last press landed, not on the selection alone. The test opens
// the menu twice with the same member selected and changes just the place of the press.
TEST_F(Menu, EditMemberIsOfferedOnlyAfterAPressOnAMember)
{
    QTreeWidget *members = lists.value("lvwMembers");
    NavigationTree::addListItem(members, "!member1", 1, "Ann", 0);
    selectIn("lvwMembers", "!member1");
    const QPoint onRow = members->visualItemRect(members->topLevelItem(0)).center();
    // Presses two pixels above the bottom edge, below the rows. In a viewport 150 high that is y =
    // 148, where no member lies.
    QTest::mousePress(members->viewport(), Qt::LeftButton, {}, QPoint(onRow.x(), members->viewport()->height() - 2));
    QTest::mouseRelease(members->viewport(), Qt::LeftButton, {}, QPoint(onRow.x(), members->viewport()->height() - 2));
    // Selects the member again, whatever the press on empty space did to the selection. Without a
    // selected row OpenForList() would return false and the entry check would not be reached.
    selectIn("lvwMembers", "!member1");
    ASSERT_TRUE(menu()->OpenForList(members));
    EXPECT_EQ(shownEntries().find("mnuEditMember"), std::string::npos);
    closeMenu();

    QTest::mousePress(members->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseRelease(members->viewport(), Qt::LeftButton, {}, onRow);
    ASSERT_TRUE(menu()->OpenForList(members));
    EXPECT_NE(shownEntries().find("mnuEditMember"), std::string::npos);
    // This entry skips popupCommand() and the timer: the double-click command is already logged
    // while the menu is still open.
    menu()->entry(EditMember)->trigger(); // acts at once
    EXPECT_EQ(joined(commands.commandCalls()), joined(QStringList{"lvwMembers_DblClick"}));
    EXPECT_FALSE(menu()->timer()->isActive());
    closeMenu();
    // Closing withdraws the offer, so the next opening depends on a new press on a member.
    EXPECT_FALSE(menu()->entry(EditMember)->isVisible());
}

// Choosing an entry stores the command and starts the timer, and the command runs from the timer.
// Were it run inside trigger(), it would start while the menu is still on screen.
TEST_F(Menu, AChosenCommandRunsOnlyAfterTheMenuHasClosed)
{
    click("_templates", 2);
    // The right click has logged calls of its own. They are dropped here so that the log holds
    // what the choice causes.
    commands.calls.clear();
    menu()->entry(New)->trigger();
    EXPECT_EQ(menu()->popupCommand(), NavigationMenu::New);
    EXPECT_TRUE(menu()->timer()->isActive());
    EXPECT_TRUE(commands.commandCalls().isEmpty());
    closeMenu();
    // qWaitFor() keeps the event loop turning, which the timer needs in order to fire. The 10000
    // ms are an upper limit for slow machines; the wait ends as soon as the timer has stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu()->timer()->isActive(); }, 10000));
    EXPECT_EQ(joined(commands.commandCalls()), joined(QStringList{"cmdAddTemplate_Click"}));

    // A second choice before the timer fires replaces the first.
    commands.calls.clear();
    click("!mailinglist1", 2);
    // There is one place for a pending command. Delete is stored first and Settings overwrites it,
    // so one call is logged and the mailing list is not removed.
    menu()->entry(Delete)->trigger();
    menu()->entry(Settings)->trigger();
    closeMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu()->timer()->isActive(); }, 10000));
    EXPECT_EQ(joined(commands.commandCalls()), joined(QStringList{"cmdMailingListSettings_Click"}));

    // Closing without a choice runs nothing.
    commands.calls.clear();
    click("_cards", 2);
    closeMenu();
    // Twice the timer's interval of 20 ms, long enough for a timer started by mistake to fire and
    // show up in the log.
    QTest::qWait(40);
    EXPECT_TRUE(commands.commandCalls().isEmpty());
}

// The key uses the same stored command and timer as the menu entry, but without a menu. A root
// such as _templates must not even start the timer.
TEST_F(Menu, TheDeleteKeyActsOnItemNodesOnly)
{
    // Selects the node in code and sends just the key release to the tree, so no click and no menu
    // take part.
    auto releaseDelete = [&](const char *key) {
        tree->setCurrentItem(node(QLatin1String(key)));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(tree, &release);
    };
    releaseDelete("_templates");
    EXPECT_FALSE(menu()->timer()->isActive());
    releaseDelete("!template2");
    EXPECT_TRUE(menu()->timer()->isActive());
    EXPECT_EQ(menu()->popupCommand(), NavigationMenu::Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu()->timer()->isActive(); }, 10000));
    EXPECT_EQ(joined(commands.commandCalls()), joined(QStringList{"cmdDeleteTemplate_Click"}));
}

// One row for the three dispatch tests below: the node selected in the tree, whether the menu is
// taken to come from a list, the panes reported as visible, and the calls expected in that order.
// An empty expected means that nothing may run.
struct DispatchCase {
    const char *key;
    bool fromList;
    QStringList panes;
    QStringList expected;
};

// Calls the handler directly, without menu or timer. From a list, New mostly works one level below
// the node: _publications adds a publication from the tree but an issue from the list.
TEST_F(Menu, NewRunsTheAddCommandOfTheSelectedNodeAndItsList)
{
    // For !mailinglist1 the visible pane decides between its two lists: with fraMembers New adds a
    // member, without it an excluded address. _calendars from the list first clicks the selected
    // calendar, because the activity has to go into that one, and _templates adds a template from
    // its list as well.
    const DispatchCase cases[] = {
        {"_publications", false, {}, {"cmdAddPublication_Click"}},
        {"_publications", true, {}, {"cmdAddIssue_Click"}},
        {"!publication1", false, {}, {"cmdAddIssue_Click"}},
        {"!publication1", true, {}, {"ctlIssueContent_cmdAddArticle_Click"}},
        {"_cards", false, {}, {"cmdAddGreetingCard_Click"}},
        {"!calendar2", false, {}, {"ctlActivities_cmdAddActivity_Click"}},
        {"!mailinglist1", false, {}, {"cmdAddMember_Click"}},
        {"!mailinglist1", true, {"fraMembers"}, {"cmdAddMember_Click"}},
        {"!mailinglist1", true, {}, {"cmdAddNever_Click"}},
        {"!issue1", false, {}, {"SetIssueTab 1", "ctlIssueContent_cmdAddArticle_Click"}},
        {"_contentbank", false, {}, {"cmdAddContent_Click"}},
        {"_mailinglists", false, {}, {"cmdAddMailingList_Click"}},
        {"_mailinglists", true, {}, {"cmdAddMember_Click"}},
        {"_templates", true, {}, {"cmdAddTemplate_Click"}},
        {"_calendars", false, {}, {"cmdAddCalendar_Click"}},
        {"_calendars", true, {}, {"lvwCalendars_ItemClick !calendar5", "ctlActivities_cmdAddActivity_Click"}},
        {"_home", false, {}, {}},
    };
    // The row for _calendars from the list acts on this selection; its expected item click names
    // !calendar5.
    selectIn("lvwCalendars", "!calendar5");
    for (const DispatchCase &c : cases) {
        commands.calls.clear();
        commands.visiblePanes = c.panes;
        // Puts the issue on another tab before every row, so that the row for !issue1 has to
        // switch to tab 1 before it may add the article.
        commands.issueTab = 0;
        tree->setCurrentItem(node(QLatin1String(c.key)));
        menu()->setListPopup(c.fromList);
        menu()->PopupMenuNew();
        EXPECT_EQ(joined(commands.commandCalls()), joined(c.expected)) << c.key << " from list " << c.fromList;
    }
    // On the Content tab already, New adds the article straight away.
    commands.calls.clear();
    commands.issueTab = 1;
    // The list flag is still false from the last row of the table, so New acts on the issue node
    // itself.
    tree->setCurrentItem(node("!issue1"));
    menu()->PopupMenuNew();
    EXPECT_EQ(joined(commands.commandCalls()), joined(QStringList{"ctlIssueContent_cmdAddArticle_Click"}));
}

// Delete is followed by a click on the node that is current, so that its pane is shown afresh.
// This holds for _home too, where no remove command exists.
TEST_F(Menu, DeleteRunsTheRemoveCommandThenTheNodeClick)
{
    // As with New, the list flag moves the target: !publication1 loses an issue from the list but
    // is removed itself from the tree. For !mailinglist1 from the list, fraMembers again separates
    // members from excluded addresses.
    const DispatchCase cases[] = {
        {"_publications", false, {}, {"cmdRemovePublication_Click"}},
        {"!publication1", true, {}, {"cmdRemoveIssue_Click"}},
        {"!publication1", false, {}, {"cmdRemovePublication_Click"}},
        {"!calendar2", false, {}, {"cmdRemoveCalendar_Click"}},
        {"_calendars", true, {}, {"cmdRemoveCalendar_Click"}},
        {"!mailinglist1", false, {}, {"cmdRemoveMailingList_Click"}},
        {"_mailinglists", true, {"fraMailingLists"}, {"cmdRemoveMailingList_Click"}},
        {"!mailinglist1", true, {"fraMembers"}, {"cmdDeleteMember_Click"}},
        {"!mailinglist1", true, {}, {"cmdRemoveNever_Click"}},
        {"!template1", false, {}, {"cmdDeleteTemplate_Click"}},
        {"_templates", true, {}, {"cmdDeleteTemplate_Click"}},
        {"!issue1", false, {}, {"cmdRemoveIssue_Click"}},
        {"!card3", false, {}, {"cmdDeleteGreetingCard_Click"}},
        {"_cards", true, {}, {"cmdDeleteGreetingCard_Click"}},
        {"_contentbank", true, {}, {"cmdDeleteContent_Click"}},
        {"_home", false, {}, {}},
    };
    for (const DispatchCase &c : cases) {
        click("!calendar5"); // a node no case selects, so the node click after Delete shows a new pane
        commands.calls.clear();
        commands.visiblePanes = c.panes;
        tree->setCurrentItem(node(QLatin1String(c.key)));
        menu()->setListPopup(c.fromList);
        menu()->PopupMenuDelete();
        EXPECT_EQ(joined(commands.commandCalls()), joined(c.expected)) << c.key << " from list " << c.fromList;
        // Looks in calls, not in commandCalls(), because the latter leaves out the pane calls.
        // That is also why the check above can expect the remove command alone.
        EXPECT_TRUE(commands.calls.contains("ShowNodePane " + QLatin1String(c.key))) << c.key;
    }
}

// Settings leads to the same command for a root and for its items. A template has no settings, so
// its row expects an empty log.
TEST_F(Menu, SettingsAndTheOtherCommandsRunTheirOneAction)
{
    const DispatchCase cases[] = {
        {"_publications", false, {}, {"cmdPublicationSettings_Click"}},
        {"!publication4", true, {}, {"cmdPublicationSettings_Click"}},
        {"_calendars", true, {}, {"ctlActivities_cmdCalendarSettings_Click"}},
        {"!calendar2", false, {}, {"ctlActivities_cmdCalendarSettings_Click"}},
        {"_mailinglists", true, {}, {"cmdMailingListSettings_Click"}},
        {"!mailinglist2", false, {}, {"cmdMailingListSettings_Click"}},
        {"!card3", false, {}, {"cmdCardSettings_Click"}},
        {"_cards", true, {}, {"cmdCardSettings_Click"}}, // the card selected in the list
        {"!template1", false, {}, {}},
    };
    for (const DispatchCase &c : cases) {
        commands.calls.clear();
        tree->setCurrentItem(node(QLatin1String(c.key)));
        menu()->setListPopup(c.fromList);
        menu()->PopupMenuSettings();
        EXPECT_EQ(joined(commands.commandCalls()), joined(c.expected)) << c.key;
    }
    const std::pair<NavigationMenu::Command, const char *> others[] = {
        {NavigationMenu::CardContent, "cmdContent_Click"},
        {NavigationMenu::CheckForNewMail, "cmdGetNewMail_Click"},
        {NavigationMenu::Email, "cmdEmailSetup_Click"},
        {NavigationMenu::WebSite, "cmdFTP_Click"},
    };
    tree->setCurrentItem(node("_home"));
    // Each handler just stores its command, as the check of popupCommand() shows. The timer slot
    // is then called by hand, which avoids waiting and also shows that the slot stops the timer.
    for (const auto &[command, expected] : others) {
        commands.calls.clear();
        switch (command) {
        case NavigationMenu::CardContent: menu()->mnuPopupCardContent_Click(); break;
        case NavigationMenu::CheckForNewMail: menu()->mnuPopupCheckForNewMail_Click(); break;
        case NavigationMenu::Email: menu()->mnuPopupEmail_Click(); break;
        default: menu()->mnuPopupWebSite_Click(); break;
        }
        EXPECT_EQ(menu()->popupCommand(), int(command));
        menu()->Timer2_Timer();
        EXPECT_FALSE(menu()->timer()->isActive());
        EXPECT_EQ(joined(commands.commandCalls()), joined(QStringList{QLatin1String(expected)}));
    }
}

TEST_F(Menu, RenameStartsEditingTheSelectedItemNodeAtOnce)
{
    click("!template1", 2);
    menu()->entry(Rename)->trigger();
    // An item view places its editor inside the viewport, so a QLineEdit found there means that
    // editing has begun.
    EXPECT_TRUE(tree->viewport()->findChild<QLineEdit *>());
    EXPECT_FALSE(menu()->timer()->isActive());
}

// ---- Hiding and showing -----------------------------------------------------------------------

TEST_F(Menu, AHiddenCalendarStaysOutOfTheTreeAcrossARestartUntilShown)
{
    click("!calendar2", 2);
    choose("mnuPopupHide");
    // Hiding removes the node, while the list item stays with a greyed icon and "1" in column 1.
    // That item is the way back, since Show can be chosen from it.
    EXPECT_FALSE(node("!calendar2"));
    QTreeWidgetItem *item = listItem("lvwCalendars", "!calendar2");
    EXPECT_EQ(NavigationTree::image(item), ImageList1::CalendarHidden);
    EXPECT_EQ(item->text(1), "1");
    EXPECT_TRUE(views.Archived("!calendar2"));
    // The hidden node was the selected one. The tree must move to another node, because the
    // commands start from the current item.
    EXPECT_TRUE(tree->currentItem());

    restart();
    EXPECT_FALSE(node("!calendar2"));
    // Looked up again, so that no item pointer from before the restart is used.
    item = listItem("lvwCalendars", "!calendar2");
    ASSERT_TRUE(item);
    EXPECT_EQ(NavigationTree::image(item), ImageList1::CalendarHidden);
    EXPECT_EQ(item->text(1), "1");

    // Shown again from the calendar list.
    click("_calendars");
    selectIn("lvwCalendars", "!calendar2");
    ASSERT_TRUE(menu()->OpenForList(lists.value("lvwCalendars")));
    EXPECT_EQ(shownEntries(), joined(QStringList({New, Dash, Show, Rename, Delete, DashSettings, Settings})));
    // Cleared here so that the pane call found below comes from Show and not from the click on
    // _calendars.
    commands.calls.clear();
    choose("mnuPopupShow");
    // Show has to rebuild the node fully: the right parent, the ordinary icon, the number 2 from
    // its key as the tag, and the text. It then becomes current and its pane is shown.
    QTreeWidgetItem *shown = node("!calendar2");
    ASSERT_TRUE(shown);
    EXPECT_EQ(NavigationTree::key(shown->parent()), "_calendars");
    EXPECT_EQ(NavigationTree::image(shown), ImageList1::Calendar);
    EXPECT_EQ(NavigationTree::tag(shown).toInt(), 2);
    EXPECT_EQ(shown->text(0), "Events");
    EXPECT_EQ(tree->currentItem(), shown);
    EXPECT_TRUE(commands.calls.contains("ShowNodePane !calendar2"));
    EXPECT_EQ(listItem("lvwCalendars", "!calendar2")->text(1), "0");
    EXPECT_EQ(NavigationTree::image(listItem("lvwCalendars", "!calendar2")), ImageList1::Calendar);

    // The second restart shows that the cleared flag is stored as well, not just the set one.
    restart();
    EXPECT_TRUE(node("!calendar2"));
}

// Hiding from a list removes a node that is not the current one, so the tree has no reason to move
// or to load a pane again. The list item is changed in place instead.
TEST_F(Menu, HidingFromAListKeepsTheTreeOnItsRoot)
{
    click("_templates");
    selectIn("lvwTemplates", "!template2");
    ASSERT_TRUE(menu()->OpenForList(lists.value("lvwTemplates")));
    commands.calls.clear();
    choose("mnuPopupHide");
    EXPECT_EQ(NavigationTree::key(tree->currentItem()), "_templates");
    EXPECT_TRUE(commands.commandCalls().isEmpty());
    EXPECT_FALSE(commands.calls.contains("ShowNodePane _templates")); // nothing reloads
    EXPECT_FALSE(node("!template2"));
    EXPECT_EQ(listItem("lvwTemplates", "!template2")->text(1), "1");
    EXPECT_EQ(NavigationTree::image(listItem("lvwTemplates", "!template2")), ImageList1::TemplateHidden);
}

TEST_F(Menu, AnIssueShownAgainReturnsUnderItsPublication)
{
    // Leaves !issue4 selected in the list while !issue1 is hidden from the tree. A Hide that
    // looked at the list's selection would hit the wrong issue, which the checks on !issue4 would
    // reveal.
    click("!publication4"); // the issue list shows another publication's issues
    selectIn("lvwIssues", "!issue4");
    click("!issue1", 2);
    choose("mnuPopupHide");
    EXPECT_FALSE(node("!issue1"));
    EXPECT_TRUE(node("!issue4"));
    EXPECT_FALSE(views.Archived("!issue4"));
    // Fills the issue list with this publication's issues again, which is where the hidden one can
    // be selected.
    click("!publication1");
    EXPECT_EQ(NavigationTree::image(listItem("lvwIssues", "!issue1")), ImageList1::IssueHidden);
    selectIn("lvwIssues", "!issue1");
    ASSERT_TRUE(menu()->OpenForList(lists.value("lvwIssues")));
    choose("mnuPopupShow");
    ASSERT_TRUE(node("!issue1"));
    // An issue belongs under its publication and not under a root, so Show has to find that parent
    // again.
    EXPECT_EQ(NavigationTree::key(node("!issue1")->parent()), "!publication1");
    EXPECT_EQ(NavigationTree::image(node("!issue1")), ImageList1::Issue);
    EXPECT_FALSE(views.Archived("!issue1"));
}

TEST_F(Menu, HiddenMailingListsAndTemplatesKeepOnlyTheirListItemsAfterARestart)
{
    click("!mailinglist3", 2);
    choose("mnuPopupHide");
    click("!template1", 2);
    choose("mnuPopupHide");
    restart();
    // The loaders leave out hidden items when they build the tree but still fill the lists with
    // them, marked by "1" and the greyed icon.
    EXPECT_FALSE(node("!mailinglist3"));
    EXPECT_FALSE(node("!template1"));
    EXPECT_EQ(listItem("lvwMailingLists", "!mailinglist3")->text(1), "1");
    EXPECT_EQ(NavigationTree::image(listItem("lvwMailingLists", "!mailinglist3")), ImageList1::MailingListHidden);
    EXPECT_EQ(listItem("lvwTemplates", "!template1")->text(1), "1");
    // An issue on view that uses the hidden template shows it for the moment, greyed and bold.
    click("!issue1");
    ASSERT_TRUE(node("!template1"));
    EXPECT_EQ(NavigationTree::image(node("!template1")), ImageList1::TemplateHidden);
    EXPECT_TRUE(NavigationTree::isBold(node("!template1")));
}

// Show meets a node that is already there, placed by BoldTreeItem() for display. It must turn that
// node into an ordinary one and not add a second with the same key.
TEST_F(Menu, ShowingAListThatIsInTheTreeForTheMomentKeepsOneNode)
{
    click("!mailinglist3", 2);
    choose("mnuPopupHide");
    click("_mailinglists");
    tree->BoldTreeItem("!mailinglist3"); // greyed and bold, as a loader shows it
    selectIn("lvwMailingLists", "!mailinglist3");
    ASSERT_TRUE(menu()->OpenForList(lists.value("lvwMailingLists")));
    choose("mnuPopupShow");
    // Counts over the nodes themselves because node() returns a single match and could not reveal
    // a duplicate. Each comparison adds 0 or 1.
    int count = 0;
    for (QTreeWidgetItem *n : tree->nodesInCollectionOrder())
        count += NavigationTree::key(n) == "!mailinglist3";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(NavigationTree::image(node("!mailinglist3")), ImageList1::MailingList);
    click("_home");
    EXPECT_TRUE(node("!mailinglist3")); // an ordinary node now: the next click keeps it
}

}
