/*
 * Checks what the main window puts on view when a node of the navigation tree is chosen. A test
 * clicks a node, then compares the one visible pane, the header label, the bold mark and the
 * record the window holds for that kind of item. Because the window lives through a whole test,
 * later clicks also show what the earlier pane gave up, such as its Displayed flag or its status
 * text. Preview counters tell a fresh rendering from a tab that is merely shown again. The last
 * test replays the event order of a click that leaves an editor with unsaved text.
 */
#include "BrevantFixture.h"

#include "main/calendar/ctlActivities.h"
#include "main/ground/ImageList1.h"
#include "main/ground/MyTab.h"
#include "main/ground/PanelStatusBar.h"
#include "main/ground/clsViews.h"
#include "main/templates/ctlTemplate.h"

#include <QLabel>
#include <QLineEdit>

namespace {

class Panes : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
    }

    // Uses isHidden(), which reports the pane's own state whatever its parents do. Two panes on
    // view record a failure and the later one is returned; with none on view the result is null,
    // so callers that cannot rule this out assert before they use it.
    QWidget *shownPane() const
    {
        QWidget *shown = nullptr;
        for (QWidget *pane : w->panes()) {
            if (!pane->isHidden()) {
                EXPECT_EQ(shown, nullptr) << "two panes shown: " << pane->objectName().toStdString();
                shown = pane;
            }
        }
        return shown;
    }

    QString header() const { return child<QLabel>(w, "labActive")->text(); }

    // Gives one number, or 0 when the value cannot be read as one.
    qint32 id(const char *sql) const { return db().scalar(QLatin1String(sql)).toInt(); }

    frmBrevant *w = nullptr;
};

}

TEST_F(Panes, EachRootShowsItsOwnPaneAndNamesIt)
{
    // Home comes last, after six other panes have been on view, so picWizard has to be brought
    // back by the click and cannot just be left over from the start.
    const struct {
        const char *key;
        const char *pane;
    } roots[] = {{"_publications", "fraPublications"}, {"_cards", "fraGreetingCards"},
                 {"_contentbank", "fraContent"},     {"_mailinglists", "fraMailingLists"},
                 {"_templates", "fraTemplates"},     {"_calendars", "fraCalendars"},
                 {"_home", "picWizard"}};
    for (const auto &r : roots) {
        click(w, QLatin1String(r.key));
        ASSERT_NE(shownPane(), nullptr) << r.key;
        EXPECT_EQ(shownPane()->objectName(), QLatin1String(r.pane)) << r.key;
        EXPECT_EQ(header(), w->node(QLatin1String(r.key))->text(0)) << r.key;
        // Bold is for item nodes; a root stays plain even while its pane is shown.
        EXPECT_FALSE(NavigationTree::isBold(w->node(QLatin1String(r.key)))) << r.key;
    }
}

TEST_F(Panes, AnItemNodeShowsAndLoadsItsPaneInBold)
{
    auto *status = child<PanelStatusBar>(w, "StatusBar1");
    const qint32 templateId = id("SELECT TemplateID FROM Template");
    const QString templateKey = QStringLiteral("!template%1").arg(templateId);
    // Filled beforehand, so that finding the panel empty after the click proves that loading the
    // template cleared it.
    status->setPanelText(2, QStringLiteral("12 members"));
    click(w, templateKey);
    EXPECT_EQ(shownPane()->objectName(), QStringLiteral("ctlTemplate1"));
    EXPECT_EQ(header(), QStringLiteral("Template - My Template"));
    EXPECT_TRUE(NavigationTree::isBold(w->node(templateKey)));
    EXPECT_TRUE(child<ctlTemplate>(w, "ctlTemplate1")->Displayed);
    EXPECT_EQ(child<ctlTemplate>(w, "ctlTemplate1")->TemplateName(), QStringLiteral("My Template"));
    EXPECT_EQ(w->m_oTemplates.value(QStringLiteral("TemplateID")).toInt(), templateId);
    EXPECT_EQ(status->panelText(2), QString());

    // Clicking the node on view again redoes nothing.
    status->setPanelText(2, QStringLiteral("kept"));
    // Loading clears the panel, as the first click showed, so text that survives means this click
    // loaded nothing.
    click(w, templateKey);
    EXPECT_EQ(status->panelText(2), QStringLiteral("kept"));

    // Calendars and newsletters are both rows of Publication, told apart by type 1 and type 0, so
    // a "!calendar" key carries a PublicationID.
    const qint32 calendarId = id("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 1");
    click(w, QStringLiteral("!calendar%1").arg(calendarId));
    auto *calendar = child<ctlActivities>(w, "ctlActivities1");
    EXPECT_EQ(shownPane(), calendar);
    EXPECT_TRUE(calendar->Displayed);
    // Leaving a pane must reset its flag as well as hide it, or two panes would count as displayed
    // at once.
    EXPECT_FALSE(child<ctlTemplate>(w, "ctlTemplate1")->Displayed);
    EXPECT_EQ(calendar->CalendarID(), calendarId);
    EXPECT_EQ(calendar->CalendarName(), QStringLiteral("My Calendar"));
    EXPECT_EQ(header(), QStringLiteral("Calendar - My Calendar"));
    EXPECT_EQ(w->m_oCalendars.value(QStringLiteral("PublicationID")).toInt(), calendarId);
    // Bold marks go with a change of node; the sample calendar's own template, this one, is marked anew.
    EXPECT_TRUE(NavigationTree::isBold(w->node(templateKey)));

    const qint32 listId = id("SELECT MailingListID FROM MailingList");
    click(w, QStringLiteral("!mailinglist%1").arg(listId));
    EXPECT_EQ(shownPane()->objectName(), QStringLiteral("fraMailingList"));
    EXPECT_EQ(child<QLineEdit>(w, "txtMailingListTitle")->text(), QStringLiteral("My Mailing List"));
    EXPECT_EQ(header(), QStringLiteral("Mailing List - My Mailing List"));
    EXPECT_EQ(child<QAbstractItemView>(w, "lvwMembers")->model()->rowCount(), 1);
    EXPECT_EQ(child<MyTab>(w, "tabMailingList")->NumberOfTabs(), 2); // the list reads no replies

    const qint32 newsletterId = id("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 0");
    click(w, QStringLiteral("!publication%1").arg(newsletterId));
    EXPECT_EQ(shownPane()->objectName(), QStringLiteral("fraPublication"));
    EXPECT_EQ(child<QLineEdit>(w, "txtPublicationTitle")->text(), QStringLiteral("My Newsletter"));
    EXPECT_EQ(child<QTreeWidget>(w, "lvwIssues")->topLevelItemCount(), 1);
    EXPECT_EQ(w->m_oNewsletters.value(QStringLiteral("PublicationID")).toInt(), newsletterId);
}

TEST_F(Panes, AnIssueNodeListsEveryIssueOfItsPublicationNewestFirst)
{
    const qint32 newsletterId = id("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 0");
    // The date in 2000 puts this issue last and the one in 2099 below puts that one first, with
    // the sample issue between them, so the expected order is index 0, 1 and 2 by falling date.
    const qint64 hidden = db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), newsletterId},
                                                             {QStringLiteral("IssueName"), QStringLiteral("Hidden")},
                                                             {QStringLiteral("IssueDate"), QDateTime(QDate(2000, 1, 1), QTime())}});
    // An issue whose name is NULL is listed as "New Issue", which the check on row 0 looks for.
    db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), newsletterId},
                                       {QStringLiteral("IssueName"), QVariant()},
                                       {QStringLiteral("IssueDate"), QDateTime(QDate(2099, 1, 1), QTime())}});
    // The hidden mark is set before the reload. The rows were added behind the window's back, so
    // the tree learns of both the issues and the mark from LoadPublications().
    w->Views()->Add(QStringLiteral("!issue%1").arg(hidden), true);
    w->LoadPublications();
    const qint32 sampleIssue = id("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'");
    const QString issueKey = QStringLiteral("!issue%1").arg(sampleIssue);
    click(w, issueKey);

    EXPECT_EQ(shownPane()->objectName(), QStringLiteral("fraIssue"));
    EXPECT_EQ(header(), QStringLiteral("Issue - Issue 1"));
    EXPECT_TRUE(NavigationTree::isBold(w->node(issueKey)));
    QTreeWidget *issues = child<QTreeWidget>(w, "lvwIssues");
    // Stops the test unless all three rows are there, since the lines below index them directly.
    ASSERT_EQ(issues->topLevelItemCount(), 3);
    EXPECT_EQ(issues->topLevelItem(0)->text(0), QStringLiteral("New Issue"));
    EXPECT_EQ(issues->topLevelItem(2)->text(0), QStringLiteral("Hidden"));
    // Column 1 holds the hidden mark as text, "1" for the hidden issue and "0" for the sample
    // issue. A hidden issue is still listed here, with an icon of its own.
    EXPECT_EQ(issues->topLevelItem(2)->text(1), QStringLiteral("1"));
    EXPECT_EQ(NavigationTree::image(issues->topLevelItem(2)), ImageList1::IssueHidden);
    EXPECT_EQ(issues->topLevelItem(1)->text(1), QStringLiteral("0"));
    EXPECT_EQ(NavigationTree::key(issues->currentItem()), issueKey);
    EXPECT_EQ(w->m_oIssues.value(QStringLiteral("IssueID")).toInt(), sampleIssue);
    EXPECT_FALSE(child(w, "ctlIssue1")->isHidden()); // the details tab

    // With the preview tab open, another issue is rendered rather than its tab shown again.
    child<MyTab>(w, "tabIssue")->setActiveTab(2);
    EXPECT_FALSE(child(w, "fraPreview")->isHidden());
    // The count is compared with its value before the step, so renderings made earlier in the test
    // do not matter. Index 0 is read for issues, index 1 in the greeting card test.
    const int rendered = w->previewRenderCount(0);
    // The first issue under the same publication. The assertion below makes sure it is a different
    // node, because choosing the same one again would not load anything.
    QTreeWidgetItem *other = w->node(issueKey)->parent()->child(0);
    ASSERT_NE(NavigationTree::key(other), issueKey);
    w->TreeView1()->setCurrentItem(other);
    // Makes the node current and calls the handler directly, in place of a mouse click.
    w->TreeView1_NodeClick(other);
    // Exactly one more: none would mean the old preview is still on view, two that the issue was
    // rendered twice.
    EXPECT_EQ(w->previewRenderCount(0), rendered + 1);
    EXPECT_FALSE(child(w, "fraPreview")->isHidden());
}

TEST_F(Panes, AGreetingCardNodeShowsTheCardWithItsPreview)
{
    // A card is a publication of type 2 with an issue, and its node key and the loaded record both
    // go by the IssueID. The checks below expect this row to be Get Well Soon.
    const qint32 cardIssue = id("SELECT IssueID FROM Issue JOIN Publication USING (PublicationID) WHERE PublicationTypeID = 2");
    const int rendered = w->previewRenderCount(1);
    click(w, QStringLiteral("!card%1").arg(cardIssue));
    EXPECT_EQ(shownPane()->objectName(), QStringLiteral("fraGreetingCard"));
    EXPECT_EQ(child<QLineEdit>(w, "txtCardName")->text(), QStringLiteral("Get Well Soon"));
    EXPECT_EQ(header(), QStringLiteral("Greeting Card - Get Well Soon"));
    EXPECT_EQ(w->previewRenderCount(1), rendered + 1);
    EXPECT_EQ(w->m_oIssues.value(QStringLiteral("IssueID")).toInt(), cardIssue);
}

// One click on another node, made while the focus is in the template editor, saves the editor
// and then shows the node clicked. Saving lets waiting window events run while the tree takes
// the focus from the press, before the press itself reaches it: the press's release, waiting
// in the queue here as it would come from the window system, then arrives first.
TEST_F(Panes, OneClickLeavesTheTemplateEditorSavedForTheNodeClicked)
{
    // Both ids are looked up by name before the loop, which renames My Template on its first pass.
    const qint32 templateId = id("SELECT TemplateID FROM Template WHERE TemplateName = 'My Template'");
    const QString templateKey = QStringLiteral("!template%1").arg(templateId);
    const qint32 otherId = id("SELECT TemplateID FROM Template WHERE TemplateName = 'Thanks!'");
    const struct {
        QString key;
        const char *pane;
        QString header;
    } cases[] = {
        {QStringLiteral("!mailinglist%1").arg(id("SELECT MailingListID FROM MailingList")), "fraMailingList",
         QStringLiteral("Mailing List - My Mailing List")},
        // Another template: the one left is saved before the editor loads this one.
        {QStringLiteral("!template%1").arg(otherId), "ctlTemplate1", QStringLiteral("Template - Thanks!")},
    };
    // A widget gets the keyboard focus only in an active window, and the save under test starts
    // from the focus leaving the editor.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    NavigationTree *tree = w->TreeView1();
    auto *editor = child<ctlTemplate>(w, "ctlTemplate1");
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("txtTemplateName"));
    ASSERT_NE(name, nullptr);
    // Scrolling can move the rows, so the point is worked out anew for each use and not kept
    // between clicks.
    const auto at = [&](const QString &key) {
        tree->scrollToItem(w->node(key));
        return tree->visualItemRect(w->node(key)).center();
    };
    for (const auto &c : cases) {
        // The name differs in each pass, "Left For fraMailingList" and then "Left For
        // ctlTemplate1", so the second pass cannot succeed on what the first one saved.
        const QString typed = QStringLiteral("Left For ") + c.pane;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(templateKey));
        ASSERT_EQ(shownPane(), editor) << c.pane;
        QTest::mouseClick(name, Qt::LeftButton);
        ASSERT_TRUE(name->hasFocus()) << c.pane;
        name->setText(typed);
        const QPoint target = at(c.key);
        // postEvent() takes ownership of the event, which must therefore come from new. It stays
        // queued until something runs the event loop, which may be the save in the middle of the
        // press below.
        QCoreApplication::postEvent(tree->viewport(),
                                    new QMouseEvent(QEvent::MouseButtonRelease, target, tree->viewport()->mapToGlobal(target),
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        // Only the press is sent, since its release is already in the queue.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, target);
        QCoreApplication::processEvents();
        EXPECT_EQ(NavigationTree::key(tree->currentItem()), c.key) << c.pane;
        ASSERT_NE(shownPane(), nullptr) << c.pane;
        EXPECT_EQ(shownPane()->objectName(), QString::fromLatin1(c.pane));
        EXPECT_EQ(header(), c.header) << c.pane;
        // The typed name must be stored under the template that was left, whichever template the
        // editor holds by now.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {templateId}).toString(),
                  typed);
        EXPECT_EQ(w->node(templateKey)->text(0), typed) << c.pane;
        // In the second pass the editor already shows this template, so a save that came after the
        // load would write the typed name here.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {otherId}).toString(),
                  QStringLiteral("Thanks!"));
    }
    EXPECT_EQ(editor->TemplateName(), QStringLiteral("Thanks!"));
}
