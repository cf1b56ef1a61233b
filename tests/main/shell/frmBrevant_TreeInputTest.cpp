/*
 * Drives the navigation tree with synthesized keys and mouse clicks and checks what then reaches
 * the window and the database. The sample data goes in before the window starts, and node keys are
 * built from ids read back with SQL. Renames run through the tree's own in-place editor: click the
 * node, press F2, type, end with Return or Escape. The popup tests right-click a node and read the
 * visible actions of one menu that serves the node kinds tested. The remaining tests cover a popup
 * command that waits for a timer and the root that cannot be collapsed.
 */
#include "BrevantFixture.h"

#include "main/calendar/ctlActivities.h"
#include "main/issues/ctlIssue.h"
#include "main/ground/NavigationMenu.h"
#include "main/templates/ctlTemplate.h"
#include "platform/Clock.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include "support/TryCheck.h"

namespace {

class TreeInput : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
    }

    // For queries that give one number. A result that is no number becomes 0, so the key built
    // from it, such as "!template0", would not name the sample's node.
    qint32 id(const char *sql) const { return db().scalar(QLatin1String(sql)).toInt(); }

    // Edits the label of the node with F2, as the user does, and ends with the key given.
    void editLabel(const QString &key, const QString &text, Qt::Key end = Qt::Key_Return)
    {
        click(w, key);
        NavigationTree *tree = w->TreeView1();
        tree->scrollToItem(w->node(key));
        QTest::keyClick(tree, Qt::Key_F2);
        // Item views make their editor a child of the viewport, so a line edit found there is the
        // label's editor, and null means F2 started no edit. The assertion leaves only this
        // helper; the calling test goes on.
        QLineEdit *editor = tree->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << key.toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // keyClicks() with an empty string sends no key, so the selected old label would still be
        // there when the edit ends.
        if (text.isEmpty())
            editor->clear();
        QTest::keyClick(editor, end);
        // The delegate queues its commit on Return, so the new text is stored only once events
        // run.
        QCoreApplication::processEvents();
        // processEvents() leaves deferred deletes alone here. Without this call a later
        // findChild() could return the editor of the edit before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the editor goes
    }

    // Lists the actions in menu order, going by each action's own visible flag, which stays set
    // even on separators that the menu does not draw.
    QStringList shownEntries() const
    {
        QStringList out;
        for (QAction *a : w->PopupMenu()->menu()->actions())
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    frmBrevant *w = nullptr;
};

}

TEST_F(TreeInput, ARenameReachesTheRowTheListTheNameBoxAndTheHeader)
{
    // The queries find their row by something the rename leaves alone, such as the type or the
    // subject line, because the old name is gone afterwards.
    const struct {
        QString key;
        const char *sql;
        const char *list;
        // Called after the edit, so it reads the pane as the rename left it.
        std::function<QString()> nameBox;
    } kinds[] = {
        {QStringLiteral("!publication%1").arg(id("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 0")),
         "SELECT PublicationName FROM Publication WHERE PublicationTypeID = 0", "lvwPublications",
         [&] { return child<QLineEdit>(w, "txtPublicationTitle")->text(); }},
        {QStringLiteral("!mailinglist%1").arg(id("SELECT MailingListID FROM MailingList")),
         "SELECT MailingListName FROM MailingList", "lvwMailingLists",
         [&] { return child<QLineEdit>(w, "txtMailingListTitle")->text(); }},
        {QStringLiteral("!template%1").arg(id("SELECT TemplateID FROM Template")), "SELECT TemplateName FROM Template",
         "lvwTemplates", [&] { return child<ctlTemplate>(w, "ctlTemplate1")->TemplateName(); }},
        {QStringLiteral("!issue%1").arg(id("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")),
         "SELECT IssueName FROM Issue WHERE SubjectLine = 'Our New Newsletter'", "lvwIssues",
         [&] { return child<ctlIssue>(w, "ctlIssue1")->IssueName(); }},
        {QStringLiteral("!calendar%1").arg(id("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 1")),
         "SELECT PublicationName FROM Publication WHERE PublicationTypeID = 1", "lvwCalendars",
         [&] { return child<ctlActivities>(w, "ctlActivities1")->CalendarName(); }},
    };
    for (const auto &k : kinds) {
        // For lvwIssues this gives "  Renamed lvwIssues " with two spaces before and one after;
        // trimming at any of the five places checked would fail the test.
        const QString name = QStringLiteral("  Renamed %1 ").arg(k.list); // kept exactly as typed
        editLabel(k.key, name);
        EXPECT_EQ(db().scalar(QLatin1String(k.sql)).toString(), name) << k.list;
        EXPECT_EQ(child<QTreeWidget>(w, k.list)->currentItem()->text(0), name) << k.list;
        EXPECT_EQ(k.nameBox(), name) << k.list;
        // After a rename the header is the bare name, without the kind that a click on an item
        // puts before it, as in "Issue - Issue 1".
        EXPECT_EQ(child<QLabel>(w, "labActive")->text(), name) << k.list;
        EXPECT_EQ(w->node(k.key)->text(0), name) << k.list;
    }
}

TEST_F(TreeInput, RenamingACardNamesItsPublicationAndItsIssue)
{
    // The key of a card holds an IssueID, yet its name is stored in two rows, the issue and its
    // publication. The id is read first because the rename removes the name searched for.
    const qint32 card = id("SELECT IssueID FROM Issue WHERE IssueName = 'Thank You'");
    editLabel(QStringLiteral("!card%1").arg(card), QStringLiteral("Season's Greetings"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PublicationName FROM Publication WHERE PublicationID = "
                                         "(SELECT PublicationID FROM Issue WHERE IssueID = ?)"), {card}).toString(),
              QStringLiteral("Season's Greetings"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT IssueName FROM Issue WHERE IssueID = ?"), {card}).toString(),
              QStringLiteral("Season's Greetings"));
    EXPECT_EQ(child<QLineEdit>(w, "txtCardName")->text(), QStringLiteral("Season's Greetings"));
}

TEST_F(TreeInput, AnEmptyOrEscapedEditAndTheRootsChangeNothing)
{
    const QString key = QStringLiteral("!template%1").arg(id("SELECT TemplateID FROM Template"));
    // Both edits must leave the label alone, so one check after the second is enough: an empty
    // text is refused even with Return, and Escape drops a valid one.
    editLabel(key, QString());
    editLabel(key, QStringLiteral("Never Stored"), Qt::Key_Escape);
    EXPECT_EQ(w->node(key)->text(0), QStringLiteral("My Template"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TemplateName FROM Template")).toString(), QStringLiteral("My Template"));

    click(w, QStringLiteral("_templates"));
    EXPECT_FALSE(w->TreeView1()->StartLabelEdit());
    // Relies on editLabel() having deleted its editors; one still waiting for deletion would be
    // found here.
    EXPECT_EQ(w->TreeView1()->viewport()->findChild<QLineEdit *>(), nullptr);
}

TEST_F(TreeInput, EachNodeKindOffersItsOwnPopupEntries)
{
    const QString dash = QStringLiteral("-");
    // Dashes are dropped from both sides before the comparison, so what counts is the texts and
    // their order. "_home" comes down to its two settings entries.
    const struct {
        QString key;
        QStringList entries;
    } kinds[] = {
        {QStringLiteral("_home"), {dash, dash, "&Web Site Settings...", "&Mailing List Settings..."}},
        {QStringLiteral("_publications"), {"&New Publication...", dash, dash}},
        {QStringLiteral("_cards"), {"&New Greeting Card...", dash, dash}},
        {QStringLiteral("_templates"), {"&New Template...", dash, dash}},
        {QStringLiteral("!publication%1").arg(id("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 0")),
         {"&New Issue...", dash, "&Rename", "&Delete", dash, "&Settings..."}},
        {QStringLiteral("!issue%1").arg(id("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")),
         {"&New Article...", dash, "&Hide", "&Rename", "&Delete", dash}},
        {QStringLiteral("!mailinglist%1").arg(id("SELECT MailingListID FROM MailingList")),
         {"&New Member...", dash, "&Hide", "&Rename", "&Delete", dash, "&Settings..."}},
        {QStringLiteral("!template%1").arg(id("SELECT TemplateID FROM Template")), {dash, "&Hide", "&Rename", "&Delete", dash}},
        {QStringLiteral("!card%1").arg(id("SELECT IssueID FROM Issue WHERE IssueName = 'Thank You'")),
         {"&Card Content...", dash, "&Hide", "&Rename", "&Delete", dash, "&Settings..."}},
    };
    NavigationTree *tree = w->TreeView1();
    QMenu *menu = w->PopupMenu()->menu();
    for (const auto &k : kinds) {
        QTreeWidgetItem *n = w->node(k.key);
        ASSERT_NE(n, nullptr) << k.key.toStdString();
        // visualItemRect() is in viewport coordinates, so the row has to be scrolled into view
        // before its centre can be clicked.
        tree->scrollToItem(n);
        const QPoint at = tree->visualItemRect(n).center();
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
        EXPECT_TRUE(menu->isVisible()) << k.key.toStdString();
        // Separators stay in the list whatever shows, so compare the entries with text.
        QStringList expectedText, shownText;
        for (const QString &e : k.entries)
            if (e != dash)
                expectedText << e;
        for (const QString &e : shownEntries())
            if (e != dash)
                shownText << e;
        EXPECT_EQ(shownText, expectedText) << k.key.toStdString();
        // Closed so that isVisible() in the next pass speaks for that pass's click.
        menu->hide();
    }
}

TEST_F(TreeInput, APopupCommandRunsOnlyAfterTheMenuHasClosed)
{
    Clock::TestClock clock;
    NavigationTree *tree = w->TreeView1();
    QTreeWidgetItem *home = w->node(QStringLiteral("_home"));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(home).center());
    QMenu *menu = w->PopupMenu()->menu();
    ASSERT_TRUE(menu->isVisible());
    // Starts as true, so the last check also fails if the dialog callback never runs.
    bool menuOpenAtDialog = true;
    onNextModal([&](QDialog *dialog) {
        menuOpenAtDialog = menu->isVisible();
        dialog->reject();
    });
    Clock::install(&clock);
    // Triggered while the menu is still open, the order in which a command must not yet open its
    // dialog.
    w->PopupMenu()->entry(QStringLiteral("mnuPopupWebSite"))->trigger();
    menu->hide();
    EXPECT_TRUE(dialogs.empty()); // not yet: the command waits for the timer
    TRY_ASSERT_EQ_WITH_TIMEOUT(dialogs.size(), size_t(1), 10000);
    Clock::install(nullptr);
    EXPECT_EQ(dialogs.front(), QStringLiteral("frmFTPSettings"));
    EXPECT_FALSE(menuOpenAtDialog);
    // The timer has stopped after one run, so the command does not repeat.
    EXPECT_FALSE(w->Timer2()->isActive());
}

TEST_F(TreeInput, TheHomeNodeStaysExpanded)
{
    NavigationTree *tree = w->TreeView1();
    tree->collapseItem(w->node(QStringLiteral("_home")));
    EXPECT_TRUE(w->node(QStringLiteral("_home"))->isExpanded());
    // The counterpart: collapsing works on another root, so the home node stays open by a rule of
    // its own.
    tree->collapseItem(w->node(QStringLiteral("_cards")));
    EXPECT_FALSE(w->node(QStringLiteral("_cards"))->isExpanded());
}
