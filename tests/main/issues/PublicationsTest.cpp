/*
 * Exercises the newsletter and issue lists of a started main window, from filling them to
 * renaming, hiding, opening, removing and creating entries. Set-up stores two newsletters and
 * three issues and reloads the window; the tests then act through mouse, keyboard, buttons or
 * handlers and compare the database, the lists and the tree afterwards. Clicking a publication's
 * node is what fills the issue list, so most tests on issues begin there. Answers to message boxes
 * and handlers for dialogs have to be queued before the action that opens them, because they are
 * used up while that action is still running.
 */
#include "main/shell/BrevantFixture.h"

#include "main/issues/frmPublicationSettings.h"
#include "main/members/clsMembers.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationMenu.h"
#include "main/ground/NavigationTree.h"
#include "shared/settings/clsSettings.h"
#include "support/TryCheck.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A started main window with two newsletters of the test's own: "Gazette" with three issues
// (one without a name) and "Almanac" without a name or issues.
class Publications : public BrevantTest
{
protected:
    // Ends with a reload, since the window was started before the test's rows existed. Tests that
    // add newsletters or issues afterwards have to reload again themselves.
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        // Only the test's own newsletters, without the set-up's sample.
        for (const char *table : {"IssueContent", "Content", "IssueMember", "Session", "Issue", "Publication"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        gazette = addPublication(QStringLiteral("Gazette"));
        // Stored with a Null name, so on screen this newsletter reads "New Publication", not
        // "Almanac".
        almanac = addPublication(QVariant());
        // Inserted as March, June, December of the year before. Newest first they read June,
        // March, December, so sorting by date cannot be confused with sorting by id.
        spring = addIssue(gazette, QStringLiteral("Spring"), QStringLiteral("2025-03-01 00:00:00"));
        summer = addIssue(gazette, QVariant(), QStringLiteral("2025-06-01 00:00:00"));
        winter = addIssue(gazette, QStringLiteral("Winter"), QStringLiteral("2024-12-01 00:00:00"));
        w->LoadPublications();
    }

    // Type 0 makes the row a newsletter. An empty QVariant as the name stores Null.
    static qint32 addPublication(const QVariant &name)
    {
        return qint32(db().add(QStringLiteral("Publication"),
                               {{QStringLiteral("PublicationName"), name}, {QStringLiteral("PublicationTypeID"), 0}}));
    }
    static qint32 addIssue(qint32 publication, const QVariant &name, const QString &date)
    {
        return qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publication},
                                                         {QStringLiteral("IssueName"), name},
                                                         {QStringLiteral("IssueDate"), date}}));
    }

    static QString key(const char *prefix, qint32 id) { return QLatin1String(prefix) + QString::number(id); }

    QTreeWidget *publications() const { return child<QTreeWidget>(w, "lvwPublications"); }
    QTreeWidget *issues() const { return child<QTreeWidget>(w, "lvwIssues"); }

    static QStringList texts(QTreeWidget *list, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }
    // An unknown parent gives an empty list, just like a parent without children.
    QStringList childTexts(const QString &parentKey) const
    {
        QStringList out;
        QTreeWidgetItem *p = w->node(parentKey);
        for (int i = 0; p && i < p->childCount(); ++i)
            out << p->child(i)->text(0);
        return out;
    }
    // Finds an entry by its key rather than its text, as names change and may be Null. Returns
    // null for an unlisted key; the entry itself belongs to the list and must be fetched again
    // after a restart of the window.
    static QTreeWidgetItem *entry(QTreeWidget *list, const QString &k)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (NavigationTree::key(list->topLevelItem(i)) == k)
                return list->topLevelItem(i);
        return nullptr;
    }
    // Qt keeps the current item and the selection apart, so both are set to match what a user's
    // click would leave.
    static void select(QTreeWidget *list, QTreeWidgetItem *item)
    {
        list->setCurrentItem(item);
        item->setSelected(true);
    }

    // A press or double-click in a column of an entry, or below the last entry.
    static QPoint at(QTreeWidget *list, QTreeWidgetItem *item, int column)
    {
        // The middle of the column: one that starts at 100 and is 60 wide gives x = 130.
        const int x = list->header()->sectionViewportPosition(column) + list->header()->sectionSize(column) / 2;
        if (!item) {
            // On an empty list the index is -1, for which Qt returns null; the point then lies 5
            // pixels below the top instead of 5 below the last row.
            const QTreeWidgetItem *last = list->topLevelItem(list->topLevelItemCount() - 1);
            const int below = last ? list->visualItemRect(last).bottom() + 5 : 5;
            return QPoint(x, below);
        }
        return QPoint(x, list->visualItemRect(item).center().y());
    }

    static int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }
    // The stored name of a publication.
    static QVariant row(qint32 publication)
    {
        return db().scalar(QStringLiteral("SELECT PublicationName FROM Publication WHERE PublicationID = ?"), {publication});
    }
    // An article placed in the issue, a member who received it and a sending run.
    static void addPlacementAndHistory(qint32 issue)
    {
        // The content row stands on its own and the placement merely links it to the issue.
        // Removing an issue can therefore be checked to drop the link and keep the content.
        const qint64 content = db().add(QStringLiteral("Content"), {{QStringLiteral("ContentName"), QStringLiteral("Article")}});
        db().add(QStringLiteral("IssueContent"), {{QStringLiteral("IssueID"), issue}, {QStringLiteral("ContentID"), content}});
        db().add(QStringLiteral("IssueMember"), {{QStringLiteral("IssueID"), issue}, {QStringLiteral("Email"), QStringLiteral("a@example.com")}});
        db().add(QStringLiteral("Session"), {{QStringLiteral("IssueID"), issue}, {QStringLiteral("Successful"), 1}});
    }

    // A double-click as the platform delivers it: press, release, a second press with the
    // double-click, release.
    void doubleClick(QTreeWidget *list, const QPoint &point) const
    {
        // Sent to the top-level window, not to the list, so the point has to be translated from
        // viewport to window coordinates.
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(w, point));
        QCoreApplication::processEvents();
    }

    QString currentNode() const { return NavigationTree::key(w->TreeView1()->currentItem()); }

    // Filled by the menu helper of the last test. That helper uses ASSERT macros, which require a
    // function returning void, so it hands its result over here.
    QStringList menuTexts;
    frmBrevant *w = nullptr;
    qint32 gazette = 0, almanac = 0, spring = 0, summer = 0, winter = 0;
};

// Covers the tree and both lists: the tree shows issues as soon as the newsletters are loaded, the
// issue list after a publication is clicked.
TEST_F(Publications, StartUpListsEveryNewsletterWithItsIssuesNewestFirst)
{
    EXPECT_EQ(texts(publications()), QStringList({"New Publication", "Gazette"})); // a Null name sorts first
    EXPECT_EQ(childTexts(key("!publication", gazette)), QStringList({"New Issue", "Spring", "Winter"}));
    EXPECT_EQ(childTexts(key("!publication", almanac)), QStringList());
    EXPECT_EQ(NavigationTree::tag(w->node(key("!issue", spring))).toInt(), spring);
    EXPECT_TRUE(child(w, "cmdEditPublication")->isEnabled());

    click(w, key("!publication", gazette));
    EXPECT_EQ(texts(issues()), QStringList({"New Issue", "Spring", "Winter"}));
    // Column 1 is the hidden flag; nothing has been hidden yet.
    EXPECT_EQ(texts(issues(), 1), QStringList({"0", "0", "0"}));
    EXPECT_EQ(child<QLineEdit>(w, "txtPublicationTitle")->text(), QStringLiteral("Gazette"));
    EXPECT_TRUE(child(w, "cmdEditIssue")->isEnabled());
    // The step from three issues to none shows that the list is cleared and the issue buttons go
    // off with it.
    click(w, key("!publication", almanac));
    EXPECT_EQ(child<QLineEdit>(w, "txtPublicationTitle")->text(), QStringLiteral("New Publication"));
    EXPECT_EQ(issues()->topLevelItemCount(), 0);
    EXPECT_FALSE(child(w, "cmdEditIssue")->isEnabled());
    EXPECT_FALSE(child(w, "cmdRemoveIssue")->isEnabled());

    // A second run shows every entry once.
    w->LoadPublications();
    EXPECT_EQ(publications()->topLevelItemCount(), 2);
    EXPECT_EQ(childTexts(key("!publication", gazette)).size(), 3);
}

// One click in the list prepares the publication's pane without bringing it forward, so the frame
// with the list must stay visible and the other one hidden.
TEST_F(Publications, AClickOnAPublicationLoadsItsPaneBehindTheListWithItsMailingListInBold)
{
    const qint32 list = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Readers")}}));
    clsSettings s;
    s.setWorkingFolder(w->m_sWorkingFolder);
    s.setPublicationID(gazette);
    s.m_lDefaultMailingList = list;
    s.SavePublication();
    // Gives the new mailing list its node in the tree; without one there would be nothing to set
    // in bold.
    w->LoadMailingLists();
    click(w, QStringLiteral("_publications"));
    QTreeWidgetItem *item = entry(publications(), key("!publication", gazette));
    QTest::mouseClick(publications()->viewport(), Qt::LeftButton, {}, at(publications(), item, 0));
    EXPECT_TRUE(child(w, "fraPublications")->isVisible());
    EXPECT_FALSE(child(w, "fraPublication")->isVisible());
    EXPECT_EQ(child<QLineEdit>(w, "txtPublicationTitle")->text(), QStringLiteral("Gazette"));
    EXPECT_EQ(texts(issues()), QStringList({"New Issue", "Spring", "Winter"}));
    QTreeWidgetItem *listNode = w->node(key("!mailinglist", list));
    ASSERT_NE(listNode, nullptr);
    EXPECT_TRUE(listNode->font(0).bold());
}

TEST_F(Publications, WithoutNewslettersTheEditAndRemoveButtonsAreOff)
{
    // Issues go first because they refer to their publication.
    db().exec(QStringLiteral("DELETE FROM Issue"));
    db().exec(QStringLiteral("DELETE FROM Publication"));
    w->LoadPublications();
    EXPECT_EQ(publications()->topLevelItemCount(), 0);
    EXPECT_FALSE(child(w, "cmdEditPublication")->isEnabled());
    EXPECT_FALSE(child(w, "cmdRemovePublication")->isEnabled());
}

// Follows the hidden flag from a mouse press through a restart and back, comparing list and tree
// at each stage.
TEST_F(Publications, APressInTheVisibleColumnHidesAndShowsAnIssueAndHidingLastsPastARestart)
{
    click(w, key("!publication", gazette));
    QTreeWidgetItem *item = entry(issues(), key("!issue", spring));
    QTest::mouseClick(issues()->viewport(), Qt::LeftButton, {}, at(issues(), item, 1));
    EXPECT_EQ(item->text(1), QStringLiteral("1"));
    EXPECT_EQ(NavigationTree::image(item), ImageList1::IssueHidden);
    EXPECT_EQ(w->node(key("!issue", spring)), nullptr);
    // A press in the name column leaves the issue as it is.
    QTest::mouseClick(issues()->viewport(), Qt::LeftButton, {}, at(issues(), item, 0));
    EXPECT_EQ(item->text(1), QStringLiteral("1"));

    // Closing and starting again discards everything held by the window, so a flag that is still
    // set must have been stored.
    close(w);
    w = start();
    EXPECT_EQ(childTexts(key("!publication", gazette)), QStringList({"New Issue", "Winter"}));
    click(w, key("!publication", gazette));
    // The earlier pointer belonged to the closed window's list, so the entry is looked up anew.
    item = entry(issues(), key("!issue", spring));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(1), QStringLiteral("1"));
    EXPECT_EQ(NavigationTree::image(item), ImageList1::IssueHidden);

    // Shown again, it takes its place by date.
    QTest::mouseClick(issues()->viewport(), Qt::LeftButton, {}, at(issues(), item, 1));
    EXPECT_EQ(item->text(1), QStringLiteral("0"));
    // Spring (March) returns between the unnamed issue (June) and Winter (December), not at the
    // end.
    EXPECT_EQ(childTexts(key("!publication", gazette)), QStringList({"New Issue", "Spring", "Winter"}));
}

TEST_F(Publications, TheTitleBoxRenamesOnLeavingButNeverStoresAnEmptyOrUnchangedTitle)
{
    struct Case {
        const char *why;
        bool nullName;
        QString typed;
        QVariant stored;
    };
    // In the last case the text equals what is shown but not what is stored: the row holds Null,
    // so leaving the box writes "New Publication". The unchanged "Gazette" matches its row, so
    // nothing needs writing.
    const Case cases[] = {
        {"a new title is stored and shown", false, QStringLiteral("Daily Gazette"), QStringLiteral("Daily Gazette")},
        {"a change of case alone is a change", false, QStringLiteral("GAZETTE"), QStringLiteral("GAZETTE")},
        {"an emptied title stores nothing and shows the stored one again", false, QString(), QStringLiteral("Gazette")},
        {"an unchanged title stores nothing", false, QStringLiteral("Gazette"), QStringLiteral("Gazette")},
        {"a Null name left as shown stores the default", true, QStringLiteral("New Publication"),
         QStringLiteral("New Publication")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Puts the name back before each case, so no case depends on what the previous one stored.
        db().update(QStringLiteral("Publication"), QStringLiteral("PublicationID"), gazette,
                    {{QStringLiteral("PublicationName"), c.nullName ? QVariant() : QVariant(QStringLiteral("Gazette"))}});
        w->LoadPublications();
        click(w, QStringLiteral("_publications")); // a click on the node on view loads nothing
        click(w, key("!publication", gazette));
        // Taken before the box is edited, as this is the text that has to return when the title is
        // emptied.
        const QString shown = entry(publications(), key("!publication", gazette))->text(0);
        auto *title = child<QLineEdit>(w, "txtPublicationTitle");
        title->setText(c.typed);
        // Called directly, so the outcome does not depend on the test window really having and
        // losing the focus.
        w->txtPublicationTitle_LostFocus();
        EXPECT_EQ(row(gazette), c.stored);
        const QString expected = c.typed.isEmpty() ? shown : c.typed;
        // Title box, list entry and tree node all show the name, so a rename has to reach the
        // three of them.
        EXPECT_EQ(title->text(), expected);
        EXPECT_EQ(entry(publications(), key("!publication", gazette))->text(0), expected);
        EXPECT_EQ(w->node(key("!publication", gazette))->text(0), expected);
    }
}

TEST_F(Publications, EnterInTheTitleBoxMovesOnAndStoresTheTitle)
{
    click(w, key("!publication", gazette));
    auto *title = child<QLineEdit>(w, "txtPublicationTitle");
    title->setFocus();
    // The typing below relies on this selection: with the whole title selected, "Weekly" replaces
    // "Gazette" instead of being added to it.
    TRY_ASSERT_EQ(title->selectedText(), QStringLiteral("Gazette")); // by keyboard: the whole title
    QTest::keyClicks(title, QStringLiteral("Weekly"));
    QTest::keyClick(title, Qt::Key_Return);
    // Leaving the box is what stores the title, so the database is read after the focus has gone.
    TRY_ASSERT(!title->hasFocus());
    EXPECT_EQ(title->text(), QStringLiteral("Weekly"));
    EXPECT_EQ(row(gazette), QVariant(QStringLiteral("Weekly")));
    EXPECT_EQ(child<QLabel>(w, "labActive")->text(), QStringLiteral("Weekly"));
}

// The same opening is reached by key, by handler and by button, with an entry and without one.
TEST_F(Publications, EnterAndTheEditButtonsOpenTheSelectedEntryAndNothingWithoutOne)
{
    click(w, key("!publication", gazette));
    // Nothing selected: no pane changes and no new item is started.
    issues()->clearSelection();
    // Clearing the selection does not reset the current item, so both have to go before the list
    // counts as having no chosen entry.
    issues()->setCurrentItem(nullptr);
    w->cmdEditIssue_Click();
    QTest::keyClick(issues(), Qt::Key_Return);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(currentNode(), key("!publication", gazette));

    select(issues(), entry(issues(), key("!issue", winter)));
    QTest::keyClick(issues(), Qt::Key_Return);
    // Opening an issue moves the tree to its node, which makes the current node the evidence of
    // what was opened.
    EXPECT_EQ(currentNode(), key("!issue", winter));
    EXPECT_TRUE(child(w, "fraIssue")->isVisible());

    click(w, QStringLiteral("_publications"));
    publications()->clearSelection();
    publications()->setCurrentItem(nullptr);
    w->cmdEditPublication_Click();
    EXPECT_EQ(currentNode(), QStringLiteral("_publications"));
    EXPECT_TRUE(dialogs.empty());
    select(publications(), entry(publications(), key("!publication", gazette)));
    child<QToolButton>(w, "cmdEditPublication")->click();
    EXPECT_EQ(currentNode(), key("!publication", gazette));
    EXPECT_TRUE(w->node(key("!publication", gazette))->isExpanded());
    EXPECT_TRUE(child(w, "fraPublication")->isVisible());
}

TEST_F(Publications, ADoubleClickOpensTheEntryUnderThePointOrStartsANewItem)
{
    click(w, key("!publication", gazette));
    // In the Visible column: the press toggles once and nothing opens.
    QTreeWidgetItem *item = entry(issues(), key("!issue", spring));
    // A double-click holds two presses. Toggling on both would bring the flag back to "0", so "1"
    // proves that one of them was left out.
    doubleClick(issues(), at(issues(), item, 1));
    EXPECT_EQ(item->text(1), QStringLiteral("1"));
    EXPECT_EQ(currentNode(), key("!publication", gazette));
    // On the name of the hidden issue: shown again, then opened.
    doubleClick(issues(), at(issues(), item, 0));
    // A hidden issue has no node that could be opened, so it must be shown before the tree can
    // move to it.
    EXPECT_EQ(currentNode(), key("!issue", spring));
    EXPECT_NE(w->node(key("!issue", spring)), nullptr);

    // Below the last issue: a new issue.
    click(w, key("!publication", gazette));
    // Without a handler the dialog is still noted by name and dismissed. It is registered first
    // because the double-click does not return while the dialog is open.
    onNextModal();
    doubleClick(issues(), at(issues(), nullptr, 0));
    // Compares the entire record, so the double-clicks before this one are shown to have opened no
    // dialog.
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("frmNewIssue")}));
    // Below the last publication: a new publication.
    click(w, QStringLiteral("_publications"));
    onNextModal();
    doubleClick(publications(), at(publications(), nullptr, 0));
    EXPECT_EQ(dialogs.back(), QStringLiteral("frmPublicationSettings"));
}

TEST_F(Publications, TheDeleteKeyAsksAndTheMenuKeyDeletesNothing)
{
    click(w, key("!publication", gazette));
    select(issues(), entry(issues(), key("!issue", winter)));
    // The number of boxes seen so far; an unchanged number after the menu key means that nothing
    // was asked.
    const size_t before = seen.size();
    QTest::keyClick(issues(), Qt::Key_Menu);
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
    EXPECT_EQ(seen.size(), before);
    expect(QStringLiteral("Are you sure that you want to delete Winter?"), int(MessageBox::No));
    QTest::keyClick(issues(), Qt::Key_Delete);
    EXPECT_EQ(seen.back().title, QStringLiteral("Delete Issue?"));
    // The second button of a Yes/No box is No, so confirming by habit deletes nothing.
    EXPECT_EQ(seen.back().style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Issue WHERE IssueID = ?"), {winter}), 1);
}

TEST_F(Publications, RemovingAnIssueTakesItsPlacementsAndLeavesWhatItSent)
{
    // Winter will be removed and Spring serves as the control, each with one placement, one
    // recipient and one sending run.
    addPlacementAndHistory(winter);
    addPlacementAndHistory(spring);
    click(w, key("!publication", gazette));
    select(issues(), entry(issues(), key("!issue", winter)));
    expect(QStringLiteral("Are you sure that you want to delete Winter?"), int(MessageBox::Yes));
    child<QToolButton>(w, "cmdRemoveIssue")->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Issue WHERE IssueID = ?"), {winter}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE IssueID = ?"), {winter}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE IssueID = ?"), {spring}), 1);
    // One content row came from each helper call; both remain although Winter's placement is gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content")), 2);
    // The record of who received the issue and of the sending run outlives the issue itself.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueMember WHERE IssueID = ?"), {winter}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Session WHERE IssueID = ?"), {winter}), 1);
    EXPECT_EQ(texts(issues()), QStringList({"New Issue", "Spring"}));
    EXPECT_EQ(childTexts(key("!publication", gazette)), QStringList({"New Issue", "Spring"}));

    // A hidden issue goes from the list and leaves the tree as it was; the last one turns the buttons off.
    QTreeWidgetItem *hidden = entry(issues(), key("!issue", spring));
    QTest::mouseClick(issues()->viewport(), Qt::LeftButton, {}, at(issues(), hidden, 1));
    for (const QString &name : {QStringLiteral("Spring"), QStringLiteral("New Issue")}) {
        // Takes the last entry each time: first Spring, now hidden, then the unnamed issue. The
        // expected names follow that order, since a box is matched on part of its text.
        select(issues(), issues()->topLevelItem(issues()->topLevelItemCount() - 1));
        expect(name, int(MessageBox::Yes));
        w->cmdRemoveIssue_Click();
    }
    EXPECT_EQ(issues()->topLevelItemCount(), 0);
    EXPECT_EQ(childTexts(key("!publication", gazette)), QStringList());
    EXPECT_FALSE(child(w, "cmdEditIssue")->isEnabled());
    EXPECT_FALSE(child(w, "cmdRemoveIssue")->isEnabled());
}

TEST_F(Publications, RemovingAPublicationTakesItsIssuesAndPlacementsAtOnce)
{
    addPlacementAndHistory(winter);
    // An issue of the other newsletter with data of its own, there to show that the deletion stops
    // at Gazette.
    const qint32 other = addIssue(almanac, QStringLiteral("Other"), QStringLiteral("2025-01-01 00:00:00"));
    addPlacementAndHistory(other);
    w->LoadPublications();
    click(w, QStringLiteral("_publications"));
    select(publications(), entry(publications(), key("!publication", gazette)));
    expect(QStringLiteral("Are you sure that you want to delete Gazette?"), int(MessageBox::No));
    QTest::keyClick(publications(), Qt::Key_Delete);
    // After the answer No all three issues are still stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Issue WHERE PublicationID = ?"), {gazette}), 3);

    // Matched on the caption this time, where the box before was matched on its question.
    expect(QStringLiteral("Delete Publication?"), int(MessageBox::Yes));
    child<QToolButton>(w, "cmdRemovePublication")->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Publication WHERE PublicationID = ?"), {gazette}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Issue WHERE PublicationID = ?"), {gazette}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE IssueID = ?"), {winter}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE IssueID = ?"), {other}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content")), 2);
    // One recipient row belongs to Winter and one to the other issue; both stay, as do the two
    // sending runs.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueMember")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Session")), 2);
    EXPECT_EQ(w->node(key("!publication", gazette)), nullptr);
    EXPECT_EQ(w->node(key("!issue", winter)), nullptr);
    EXPECT_EQ(texts(publications()), QStringList({"New Publication"}));

    // The remaining newsletter is the one stored without a name. Removing it empties the list,
    // which must switch the buttons off.
    select(publications(), publications()->topLevelItem(0));
    expect(QStringLiteral("Delete Publication?"), int(MessageBox::Yes));
    w->cmdRemovePublication_Click();
    EXPECT_FALSE(child(w, "cmdEditPublication")->isEnabled());
    EXPECT_FALSE(child(w, "cmdRemovePublication")->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Publication")), 0);
}

// Follows a new newsletter from the dialog to its row, settings file, list entry, node and pane.
TEST_F(Publications, ANewPublicationIsStoredWithItsSettingsAndOpened)
{
    // Named to come first in their lists, before the samples of the first start.
    const qint32 list = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Club Readers")}}));
    const qint32 plain = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Basic")}}));
    // Arbitrary picks, put in so that the zero counts at the end prove that creating a publication
    // empties both selections.
    w->Recipients()->Add(7);
    w->ProofRecipients()->Add(8);
    // The handler fills in the name and nothing else. The mailing list and template found in the
    // settings later are therefore the ones the dialog offered by itself, the first of each list.
    onNextModal([](QDialog *d) {
        auto *dialog = qobject_cast<frmPublicationSettings *>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Publication"));
        dialog->findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->setText(QStringLiteral("Bulletin"));
        dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    child<QToolButton>(w, "cmdAddPublication")->click();
    // The click returns no id, so the new row is looked up by its name, and a second row of that
    // name would fail the test.
    const QList<QSqlRecord> rows = db().rows(QStringLiteral("SELECT * FROM Publication WHERE PublicationName = 'Bulletin'"));
    ASSERT_EQ(rows.size(), 1);
    const qint32 id = rows.first().value("PublicationID").toInt();
    EXPECT_EQ(rows.first().value("PublicationTypeID").toInt(), 0);
    clsSettings s;
    // A fresh object reads the values back from storage, so they are not just left over in the
    // window.
    s.setWorkingFolder(w->m_sWorkingFolder);
    s.setPublicationID(id);
    EXPECT_EQ(s.m_lDefaultMailingList, list);
    EXPECT_EQ(s.m_lDefaultTemplate, plain);
    // The template chosen in the dialog, made after the start, joins the template list.
    EXPECT_NE(entry(child<QTreeWidget>(w, "lvwTemplates"), key("!template", plain)), nullptr);
    EXPECT_EQ(s.m_sExtension, QStringLiteral("htm"));
    EXPECT_EQ(s.m_sDateFormat, QStringLiteral("mmm d, yyyy"));
    EXPECT_EQ(s.m_lArticleEntry, 0);
    // The file is named after the publication's id: for id 12 it would be Settings/p12.bvl.
    EXPECT_TRUE(QFile::exists(w->m_sWorkingFolder + QStringLiteral("Settings/p%1.bvl").arg(id)));
    // Shown at once, among the nodes by name.
    EXPECT_EQ(currentNode(), key("!publication", id));
    EXPECT_TRUE(child(w, "fraPublication")->isVisible());
    EXPECT_EQ(child<QLineEdit>(w, "txtPublicationTitle")->text(), QStringLiteral("Bulletin"));
    EXPECT_EQ(child<QLabel>(w, "labActive")->text(), QStringLiteral("Publication - Bulletin"));
    QStringList nodes = childTexts(QStringLiteral("_publications"));
    // The content bank sits under the same root without being a publication, so it is dropped
    // before the names are compared. The leading space is part of its text.
    nodes.removeAll(QStringLiteral(" Content Bank"));
    EXPECT_EQ(nodes, QStringList({"Bulletin", "Gazette", "New Publication"}));
    EXPECT_NE(entry(publications(), key("!publication", id)), nullptr);
    EXPECT_EQ(w->Recipients()->Count(), 0);
    EXPECT_EQ(w->ProofRecipients()->Count(), 0);
}

TEST_F(Publications, ANewPublicationNeverGetsAnEmptyNameAndCancelMakesNothing)
{
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM Publication"));
    // Dismissed without OK, which stands for cancelling: neither a row nor a list entry may
    // appear.
    onNextModal();
    w->cmdAddPublication_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Publication")), before);
    EXPECT_EQ(publications()->topLevelItemCount(), 2);

    onNextModal([](QDialog *d) {
        // Empties the name field before OK; the row must then be stored under the default name.
        d->findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->clear();
        d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    w->cmdAddPublication_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Publication WHERE PublicationName = 'New Publication'")), 1);
    // The one row counted here is the unnamed newsletter from set-up; a second would mean that the
    // new one was stored without a name.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Publication WHERE PublicationName IS NULL OR PublicationName = ''")), 1);
}

TEST_F(Publications, SettingsRenameThePublicationAndRewriteItsFile)
{
    // The names place these two at indexes 0 and 1 of the dialog's combo box, the numbers used in
    // the cases below.
    const qint32 first = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("A list")}}));
    const qint32 second = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("B list")}}));
    clsSettings stored;
    stored.setWorkingFolder(w->m_sWorkingFolder);
    stored.setPublicationID(gazette);
    stored.m_lDefaultMailingList = first;
    // A setting this test leaves alone in the dialog. Finding 3 after every OK shows that
    // rewriting the file keeps the other values.
    stored.m_lCalendarMonths = 3;
    stored.SavePublication();
    click(w, key("!publication", gazette));
    w->Recipients()->Add(7);

    struct Case {
        const char *why;
        QString typed;
        int mailingListIndex;
        QString name;
        int recipients;
    };
    // The cases build on one another, since name, mailing list and picked member carry over. Only
    // the third changes the list from index 0 to 1, and with it the count drops from one to zero.
    const Case cases[] = {
        {"the same list keeps the picked members", QStringLiteral("Gazette"), 0, QStringLiteral("Gazette"), 1},
        {"an emptied name keeps the old one", QString(), 0, QStringLiteral("Gazette"), 1},
        {"a new name and list: renamed, picks emptied", QStringLiteral("The Gazette"), 1, QStringLiteral("The Gazette"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        onNextModal([&](QDialog *d) {
            // The dialog has to open with the title now on screen, which after an emptied name is
            // still the old one.
            EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->text(), w->findChild<QLineEdit *>(QStringLiteral("txtPublicationTitle"))->text());
            d->findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->setText(c.typed);
            d->findChild<QComboBox *>(QStringLiteral("cboMailingList"))->setCurrentIndex(c.mailingListIndex);
            d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        child<QPushButton>(w, "cmdPublicationSettings")->click();
        EXPECT_EQ(row(gazette), QVariant(c.name));
        EXPECT_EQ(child<QLineEdit>(w, "txtPublicationTitle")->text(), c.name);
        EXPECT_EQ(w->node(key("!publication", gazette))->text(0), c.name);
        EXPECT_EQ(w->Recipients()->Count(), c.recipients);
        // Setting the same id again rereads the file the dialog has just written; the fields would
        // otherwise keep their earlier values.
        stored.setPublicationID(gazette);
        EXPECT_EQ(stored.m_lDefaultMailingList, c.mailingListIndex == 0 ? first : second);
        EXPECT_EQ(stored.m_lCalendarMonths, 3);
    }
    // Cancel changes nothing.
    onNextModal([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->setText(QStringLiteral("Never"));
        d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    w->cmdPublicationSettings_Click();
    // "Never" was typed but cancelled, so the name from the third case stands.
    EXPECT_EQ(row(gazette), QVariant(QStringLiteral("The Gazette")));
    EXPECT_EQ(currentNode(), key("!publication", gazette));
}

TEST_F(Publications, EachListsPopupMenuActsOnItsSelectedEntry)
{
    // Opens the menu by a right-click, notes the visible captions and then triggers the named
    // command. Its ASSERT macros leave just this helper, not the test around it.
    auto chooseFromMenu = [&](QTreeWidget *list, QTreeWidgetItem *item, const char *entryName) {
        select(list, item);
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at(list, item, 0));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction *chosen = nullptr;
        QStringList shown;
        for (QAction *a : menu->actions()) {
            if (a->isVisible() && !a->isSeparator())
                shown << a->text();
            // Commands are found by object name, so the choice does not hang on the caption, which
            // differs from list to list.
            if (a->objectName() == QLatin1String(entryName))
                chosen = a;
        }
        menuTexts = shown;
        // Closed before the command is triggered. The actions still exist afterwards, since
        // closing only hides the menu.
        menu->close();
        ASSERT_NE(chosen, nullptr);
        chosen->trigger();
        // The command runs from the menu's timer, after the menu has closed.
        TRY_ASSERT(!w->PopupMenu()->timer()->isActive());
    };

    click(w, key("!publication", gazette));
    chooseFromMenu(issues(), entry(issues(), key("!issue", spring)), "mnuPopupHide");
    EXPECT_TRUE(menuTexts.contains(QStringLiteral("&New Article...")));
    EXPECT_TRUE(menuTexts.contains(QStringLiteral("&Hide")));
    // Hide and Show exclude each other, and a visible issue gets Hide. Settings is missing for an
    // issue but present for a publication further down.
    EXPECT_FALSE(menuTexts.contains(QStringLiteral("S&how")));
    EXPECT_FALSE(menuTexts.contains(QStringLiteral("&Settings...")));
    EXPECT_EQ(entry(issues(), key("!issue", spring))->text(1), QStringLiteral("1"));
    EXPECT_EQ(w->node(key("!issue", spring)), nullptr);

    click(w, QStringLiteral("_publications"));
    // Queued before the helper runs, because the question comes up while the helper waits for the
    // menu's timer.
    expect(QStringLiteral("Are you sure that you want to delete Gazette?"), int(MessageBox::Yes));
    chooseFromMenu(publications(), entry(publications(), key("!publication", gazette)), "mnuPopupDelete");
    EXPECT_TRUE(menuTexts.contains(QStringLiteral("&New Issue...")));
    EXPECT_TRUE(menuTexts.contains(QStringLiteral("&Settings...")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Publication WHERE PublicationID = ?"), {gazette}), 0);
    EXPECT_TRUE(child(w, "fraPublications")->isVisible());

    // An empty issue list offers no menu.
    click(w, key("!publication", almanac));
    // This newsletter has no issues, so the click meets bare viewport and there is no entry that a
    // menu could act on.
    QTest::mouseClick(issues()->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}
