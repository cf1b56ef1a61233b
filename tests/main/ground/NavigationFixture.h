/*
 * Supplies the shared ground for navigation tests: a command recorder and a fixture that builds a
 * window with the tree, its lists and a small SQLite database. SetUp() fills the database, then
 * build() wires the tree to the connection, view flags, commands and lists before the roots and
 * loaders run. Tests act through helpers such as click(), choose() and selectIn(), then compare
 * the recorded calls or the node keys. Errors reported on the way are gathered and fail the test
 * in TearDown().
 */
#pragma once

#include "main/ground/PublicationLoader.h"
#include "main/ground/MailingListLoader.h"
#include "main/ground/NavigationCommands.h"
#include "main/ground/NavigationMenu.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/clsViews.h"
#include "platform/BvnError.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Lists compared as one text, so a failure reads plainly.
inline std::string joined(const QStringList &list)
{
    return list.join(", ").toStdString();
}

// Stands in for the main window: records every command the tree and its menu call, and
// answers their questions about the panes from fields the test sets.
class RecordingCommands : public NavigationCommands
{
public:
    // Calls in the order they came, with an argument appended where there is one, as in
    // "SetIssueTab 1".
    QStringList calls;
    QHash<qint32, qint32> defaultMailingList; // publication -> list
    QHash<qint32, qint32> defaultTemplate;    // calendar -> template
    qint32 calendarTemplate = 0;
    int mailingListTabs = 2;
    QStringList visiblePanes;
    int issueTab = 0;
    // Not checked here: the fixture's TearDown() turns each entry into a test failure, so a test
    // that expects an error has to clear it.
    QList<BvnError> errors;

    // Unlike the click commands below, this one and LoadMailingList() go on to the base class
    // after recording, so the base behaviour still takes place.
    void ShowNodePane(QTreeWidgetItem *node) override
    {
        calls << "ShowNodePane " + NavigationTree::key(node);
        NavigationCommands::ShowNodePane(node);
    }
    void LoadMailingList() override
    {
        calls << "LoadMailingList";
        NavigationCommands::LoadMailingList();
    }
    // QHash::value() gives 0 for an id that is not in the table, so 0 is the answer for a
    // publication without a default.
    qint32 PublicationDefaultMailingList(qint32 id) override { return defaultMailingList.value(id); }
    qint32 PublicationDefaultTemplate(qint32 id) override { return defaultTemplate.value(id); }
    qint32 CalendarTemplateID() override { return calendarTemplate; }
    int MailingListTabCount() override { return mailingListTabs; }
    bool IsPaneVisible(const QString &frame) override { return visiblePanes.contains(frame); }
    int IssueTab() override { return issueTab; }
    // Stores the tab as well as recording it, so a later IssueTab() answers with the new value.
    void SetIssueTab(int tab) override
    {
        calls << QStringLiteral("SetIssueTab %1").arg(tab);
        issueTab = tab;
    }
    void ReportError(const BvnError &error) override { errors << error; }

// #name turns the method's name into the recorded text, so the entry and the method cannot differ.
// With override, a name the base class does not declare as virtual fails to compile.
#define RECORD(name) \
    void name() override { calls << QStringLiteral(#name); }
    RECORD(cmdAddPublication_Click)
    RECORD(cmdAddIssue_Click)
    RECORD(cmdRemovePublication_Click)
    RECORD(cmdRemoveIssue_Click)
    RECORD(cmdPublicationSettings_Click)
    RECORD(ctlIssueContent_cmdAddArticle_Click)
    RECORD(cmdAddTemplate_Click)
    RECORD(cmdDeleteTemplate_Click)
    RECORD(cmdAddCalendar_Click)
    RECORD(cmdRemoveCalendar_Click)
    RECORD(ctlActivities_cmdAddActivity_Click)
    RECORD(ctlActivities_cmdCalendarSettings_Click)
    RECORD(cmdAddGreetingCard_Click)
    RECORD(cmdDeleteGreetingCard_Click)
    RECORD(cmdCardSettings_Click)
    RECORD(cmdContent_Click)
    RECORD(cmdAddContent_Click)
    RECORD(cmdDeleteContent_Click)
    RECORD(cmdAddMailingList_Click)
    RECORD(cmdRemoveMailingList_Click)
    RECORD(cmdMailingListSettings_Click)
    RECORD(cmdAddMember_Click)
    RECORD(cmdDeleteMember_Click)
    RECORD(lvwMembers_DblClick)
    RECORD(cmdAddNever_Click)
    RECORD(cmdRemoveNever_Click)
    RECORD(cmdGetNewMail_Click)
    RECORD(cmdEmailSetup_Click)
    RECORD(cmdFTP_Click)
#undef RECORD
    void lvwCalendars_ItemClick(QTreeWidgetItem *item) override
    {
        // Written out by hand because it takes an item, whose key goes into the entry.
        calls << "lvwCalendars_ItemClick " + NavigationTree::key(item);
    }

    // The calls other than pane showing, which every node click makes.
    QStringList commandCalls() const
    {
        QStringList result;
        // ShowNodePane entries end in a node key and are matched by their start; LoadMailingList
        // has no argument and is matched whole. From "ShowNodePane _home" and "cmdAddIssue_Click"
        // only the second is kept.
        for (const QString &c : calls)
            if (!c.startsWith(QLatin1String("ShowNodePane")) && c != QLatin1String("LoadMailingList"))
                result << c;
        return result;
    }
};

// A main window's worth of navigation: the tree, the nine lists in their panes, the view
// flags and a bvn.mdb with a few publications, issues, cards, calendars, lists and templates.
class NavigationFixture : public ::testing::Test
{
protected:
    // Object names and keys of the lists map at once: build() makes one pane and one list for
    // each, and listItem() finds a list by the same name.
    static inline const char *const ListNames[] = {"lvwPublications", "lvwIssues",       "lvwGreetingCards",
                                                   "lvwCalendars",    "lvwMailingLists", "lvwTemplates",
                                                   "lvwContent",      "lvwMembers",      "lvwNever"};

    void SetUp() override
    {
        // The counter gives each test its own connection name, as addDatabase() replaces a
        // connection that already has the name.
        m_connection = QStringLiteral("nav-%1").arg(++s_counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        // No separator is added, so home() has to end in one. The CREATE TABLE statements below
        // need a file that does not hold these tables yet.
        db.setDatabaseName(TestEnvironment::home() + "bvn.mdb");
        ASSERT_TRUE(db.open());
        exec("CREATE TABLE Publication (PublicationID INTEGER PRIMARY KEY AUTOINCREMENT, PublicationName TEXT, "
             "PublicationTypeID INTEGER DEFAULT 0)");
        exec("CREATE TABLE Issue (IssueID INTEGER PRIMARY KEY AUTOINCREMENT, PublicationID INTEGER, IssueName TEXT, "
             "IssueDate TEXT, TemplateID INTEGER)");
        exec("CREATE TABLE MailingList (MailingListID INTEGER PRIMARY KEY AUTOINCREMENT, MailingListName TEXT)");
        exec("CREATE TABLE Template (TemplateID INTEGER PRIMARY KEY AUTOINCREMENT, TemplateName TEXT)");
        // The ids follow the insert order from 1, and other rows and tests refer to them: Classic
        // is 1, Modern 2, Old 3, and the row without a name 4.
        exec("INSERT INTO Template (TemplateName) VALUES ('Classic'), ('Modern'), ('Old'), (NULL)");
        exec("INSERT INTO MailingList (MailingListName) VALUES ('Customers'), (NULL), ('Staff')");
        exec("INSERT INTO Publication (PublicationName, PublicationTypeID) VALUES ('Monthly News', 0), ('Events', 1), "
             "('Cards', 2), ('Weekly', 0), ('Meetings', 1)");
        // The first column points at the publications above: two issues for Monthly News (1), one
        // for Cards (3) and one for Weekly (4). Events and Meetings have none.
        exec("INSERT INTO Issue (PublicationID, IssueName, IssueDate, TemplateID) VALUES "
             "(1, 'May Issue', '2004-05-01 00:00:00', 1), (1, 'June Issue', '2004-06-01 00:00:00', 2), "
             "(3, 'Birthday', '2004-01-01 00:00:00', 1), (4, 'First', '2004-02-01 00:00:00', 2)");
        // Publication 1 gets Customers and 4 gets Staff, while the calendar Events (2) gets
        // Classic. Set before build(), so the answers are ready when the tree first asks.
        commands.defaultMailingList = {{1, 1}, {4, 3}};
        commands.defaultTemplate = {{2, 1}};
        build();
    }

    void TearDown() override
    {
        for (const BvnError &e : commands.errors)
            ADD_FAILURE() << "Reported error " << e.number() << " in " << e.source().toStdString() << ": "
                          << e.description().toStdString();
        // The tree works on this connection, so the window goes first. removeDatabase() then wants
        // no live handle; the one used for close() is a temporary and is gone by that time.
        window.reset();
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    // The main window's start: lists, roots, the panes' loaders.
    void build()
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 800, 600);
        tree = new NavigationTree(window.get());
        tree->setGeometry(10, 30, 240, 500);
        // The connection, view flags and commands are set before CreateRoots() and load(), which
        // work on the tree.
        tree->setDatabase(m_connection);
        tree->setViews(&views);
        tree->setCommands(&commands);
        // Panes are 60 high and 62 apart, so the ninth starts at 30 + 8 * 62 = 526 and ends at
        // 586, inside the window's 600.
        int paneTop = 30;
        for (const char *name : ListNames) {
            auto *pane = new QWidget(window.get());
            pane->setObjectName(QStringLiteral("pane_") + QLatin1String(name));
            pane->setGeometry(300, paneTop, 450, 60);
            auto *list = new QTreeWidget(pane);
            list->setObjectName(QLatin1String(name));
            list->setColumnCount(2);
            list->setRootIsDecorated(false);
            list->setGeometry(5, 4, 440, 52);
            list->setColumnWidth(0, 200);
            tree->setListView(list);
            // insert() replaces the entry of an earlier build, so after restart() the map points
            // at the new lists.
            lists.insert(QLatin1String(name), list);
            paneTop += 62;
        }
        tree->CreateRoots();
        load();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The loaders are handed nothing but the tree, so build() has to prepare it first.
    void load()
    {
        PublicationLoader::LoadPublications(*tree);
        PublicationLoader::LoadCards(*tree);
        MailingListLoader::LoadMailingLists(*tree);
        PublicationLoader::LoadCalendars(*tree);
        PublicationLoader::LoadTemplates(*tree);
    }

    // Closes the main window the way its unload does and starts it again.
    void restart()
    {
        // Both saves come before the window is destroyed, since the tree goes with it. The
        // database stays open and keeps the rows a test has changed.
        views.WriteViewItems(viewFile());
        tree->SetTreeSettings();
        window.reset();
        // Blank flags make sure that what is seen afterwards came from the file.
        views = clsViews();
        views.LoadViewItems(viewFile());
        // Only the calls are cleared; errors from before the restart still fail the test.
        commands.calls.clear();
        build();
        // Comes after build(), when the loaded nodes exist for the settings to apply to.
        tree->GetTreeSettings();
    }

    QString viewFile() const { return clsViews::viewFile(TestEnvironment::home() + "data"); }

    void exec(const char *sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_connection));
        // A failed assertion leaves only this function: the test is marked as failed, but the
        // caller carries on with its next statement.
        ASSERT_TRUE(q.exec(QLatin1String(sql))) << q.lastError().text().toStdString();
    }

    QTreeWidgetItem *node(const QString &key) const { return tree->node(key); }

    // Looks at top-level items only and gives nullptr when no key matches. The list name has to be
    // one of ListNames, because the looked-up pointer is used directly.
    QTreeWidgetItem *listItem(const QString &list, const QString &key) const
    {
        QTreeWidget *l = lists.value(list);
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            if (NavigationTree::key(l->topLevelItem(i)) == key)
                return l->topLevelItem(i);
        return nullptr;
    }

    void click(const QString &key, int button = 1)
    {
        QTreeWidgetItem *n = node(key);
        ASSERT_TRUE(n) << key.toStdString();
        // No mouse event is sent. The current item and the button are set first because
        // NodeClick() receives just the node.
        tree->setCurrentItem(n);
        tree->setTreeButton(button);
        tree->NodeClick(n);
    }

    QStringList boldKeys() const
    {
        QStringList keys;
        // Follows the tree's collection order, which expected lists have to follow as well.
        for (QTreeWidgetItem *n : tree->nodesInCollectionOrder())
            if (NavigationTree::isBold(n))
                keys << NavigationTree::key(n);
        return keys;
    }

    QStringList childKeys(const QString &key) const
    {
        QStringList keys;
        QTreeWidgetItem *parent = node(key);
        // A missing parent ends the loop at once, so an unknown key and a node without children
        // both give an empty list.
        for (int i = 0; parent && i < parent->childCount(); ++i)
            keys << NavigationTree::key(parent->child(i));
        return keys;
    }

    // Clears every mark and every greyed node, as a click on another node does.
    void resetMarks()
    {
        // The first click has to land on a node other than the current one: from _cards it goes to
        // _calendars, from elsewhere to _cards. The click on _home is thus a change of node too,
        // even if _home was current at the start.
        click(NavigationTree::key(tree->currentItem()) == "_cards" ? "_calendars" : "_cards");
        click("_home");
    }

    NavigationMenu *menu() const { return tree->popupMenu(); }

    // The names of the visible entries, in menu order.
    std::string shownEntries() const
    {
        QStringList names;
        for (QAction *a : menu()->menu()->actions())
            if (a->isVisible())
                names << a->objectName();
        return names.join(", ").toStdString();
    }

    QString newCaption() const { return menu()->entry("mnuPopupNew")->text(); }

    void closeMenu()
    {
        menu()->menu()->hide();
        QCoreApplication::processEvents();
    }

    // Chooses an entry and lets the deferred command run.
    void choose(const char *entry)
    {
        menu()->entry(QLatin1String(entry))->trigger();
        closeMenu();
        // The command runs from the menu's timer, not inside trigger(). The wait ends as soon as
        // the timer stops, or fails after ten seconds, so calls may be checked once this returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu()->timer()->isActive(); }, 10000));
    }

    void selectIn(const QString &list, const QString &key)
    {
        QTreeWidgetItem *item = listItem(list, key);
        ASSERT_TRUE(item) << key.toStdString();
        // Selects in the pane's list and leaves the tree's current node to click().
        lists.value(list)->setCurrentItem(item);
    }

    // Commands and views are declared before window and so outlive it, which matters because the
    // tree holds pointers to both.
    RecordingCommands commands;
    clsViews views;
    std::unique_ptr<QWidget> window;
    // Owned by window through Qt's parent link, like the lists below; restart() replaces them all,
    // so a test must fetch its item pointers again afterwards.
    NavigationTree *tree = nullptr;
    QHash<QString, QTreeWidget *> lists;

private:
    QString m_connection;
    // Shared by the tests of one process and raised before use, so the first connection is nav-1.
    static inline int s_counter = 0;
};
