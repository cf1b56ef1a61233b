/*
 * Drives a started main window over rows written straight into the database and compares what its
 * template, calendar, content, newsletter and card lists show with what was stored. A test
 * arranges rows and hidden flags first, runs load(), and then reads list entries, tree nodes, the
 * issue content pane and the buttons. Entries and nodes are matched by keys made of a prefix and a
 * row id, so the ids kept during set-up tie the database, the lists and the tree together. The
 * later tests act on the loaded window: they pick a template, verify one, open popup menus, and
 * hide and show an entry.
 */
#include "main/shell/BrevantFixture.h"

#include "main/calendar/ctlActivities.h"
#include "main/issues/ctlIssueContent.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationMenu.h"
#include "main/ground/clsViews.h"
#include "main/templates/ctlTemplate.h"
#include "shared/settings/clsSettings.h"
#include "support/TryCheck.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A started main window whose template, calendar, content and publication rows are the test's
// own: the templates "Plain", "Fancy" and one without a name; the calendars "Events" and
// "Agenda"; a newsletter "Gazette" with two issues on Plain; a card "Birthday" on Plain; three
// content items.
class Lists : public BrevantTest
{
protected:
    // The window is started before the tables are emptied and refilled, so its lists do not stand
    // for the test's rows until load() has run. Hidden flags belong before that call too.
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        // Tables holding references go before the tables they refer to: IssueContent before
        // Content and Issue, Issue before Publication and Template. No step leaves a row pointing
        // at one already deleted.
        for (const char *table : {"IssueContent", "Content", "IssueMember", "Session", "Issue", "Publication", "Template"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Inserted in the reverse of their name order (Null, Fancy, Plain), so a list that merely
        // followed the ids would not pass as sorted.
        plain = add("Template", {{"TemplateName", QStringLiteral("Plain")}});
        fancy = add("Template", {{"TemplateName", QStringLiteral("Fancy")}});
        unnamed = add("Template", {{"TemplateName", QVariant()}});
        // Newsletters, calendars and cards share the Publication table and differ in
        // PublicationTypeID: 0 for Gazette, 1 for Events and Agenda, 2 for Birthday.
        events = add("Publication", {{"PublicationName", QStringLiteral("Events")}, {"PublicationTypeID", 1}});
        agenda = add("Publication", {{"PublicationName", QStringLiteral("Agenda")}, {"PublicationTypeID", 1}});
        gazette = add("Publication", {{"PublicationName", QStringLiteral("Gazette")}, {"PublicationTypeID", 0}});
        const qint32 card = add("Publication", {{"PublicationName", QStringLiteral("Birthday")}, {"PublicationTypeID", 2}});
        // The two issues use different templates, so picking Plain and picking Fancy must mark
        // different issue nodes.
        first = add("Issue", {{"PublicationID", gazette}, {"IssueName", QStringLiteral("First")}, {"TemplateID", plain},
                              {"IssueDate", QStringLiteral("2025-01-01 00:00:00")}});
        second = add("Issue", {{"PublicationID", gazette}, {"IssueName", QStringLiteral("Second")}, {"TemplateID", fancy},
                               {"IssueDate", QStringLiteral("2025-02-01 00:00:00")}});
        // The id of this Issue row, not that of the Publication row above, goes into the "!card"
        // key, which is why it is the one kept in a member.
        birthday = add("Issue", {{"PublicationID", card}, {"IssueName", QStringLiteral("Birthday")}, {"TemplateID", plain}});
        // Name order and date order differ on purpose: by name Almanac comes before Recipe, by
        // date Recipe (2024) comes before Almanac (2025).
        add("Content", {{"ContentName", QStringLiteral("Recipe")}, {"DateCreated", QStringLiteral("2024-03-09 10:00:00")}});
        add("Content", {{"ContentName", QVariant()}, {"DateCreated", QStringLiteral("2023-12-31 23:00:00")}});
        add("Content", {{"ContentName", QStringLiteral("Almanac")}, {"DateCreated", QStringLiteral("2025-11-02 08:00:00")}});
        // Agenda's default template is Plain; Events has none.
        clsSettings s;
        // The folder and the id come before the field is changed, because setting the id reads the
        // publication's stored settings; a value assigned earlier would be replaced.
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setPublicationID(agenda);
        s.m_lDefaultTemplate = plain;
        s.SavePublication();
    }

    // Returns the new row's id narrowed to 32 bits, the width used for keys and tags here. Passing
    // an empty QVariant stores Null, which is how the rows without a name are made.
    static qint32 add(const char *table, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        Db::Values v;
        for (const auto &[field, value] : values)
            v.push_back({QLatin1String(field), value});
        return qint32(db().add(QLatin1String(table), v));
    }

    // The start-up's loaders, once more over the test's rows.
    void load()
    {
        w->LoadPublications();
        w->LoadCards();
        w->LoadCalendars();
        w->LoadContent();
        w->LoadTemplates();
    }

    QTreeWidget *list(const char *name) const { return child<QTreeWidget>(w, name); }
    // Keeps the order on screen, so comparing the result checks sorting as well as content.
    static QStringList texts(QTreeWidget *list, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }
    // A root that is not in the tree gives an empty list, the same as a root without children.
    QStringList children(const char *root) const
    {
        QStringList out;
        QTreeWidgetItem *r = w->node(QLatin1String(root));
        for (int i = 0; r && i < r->childCount(); ++i)
            out << r->child(i)->text(0);
        return out;
    }
    // The result is sorted as plain text, so expected lists must be written in that order:
    // "!calendar" before "!card" before "!issue" before "!template".
    QStringList boldKeys() const
    {
        QStringList out;
        for (QTreeWidgetItem *n : w->TreeView1()->nodesInCollectionOrder())
            if (NavigationTree::isBold(n))
                out << NavigationTree::key(n);
        out.sort();
        return out;
    }
    // The search starts at the issue content pane, so a combo box outside it cannot be returned.
    QComboBox *paneTemplates() const { return child<QComboBox>(child(w, "ctlIssueContent1"), "cboTemplate"); }
    // Joins prefix and number without a separator: key("!template", 5) gives "!template5".
    static QString key(const char *prefix, qint32 id) { return QLatin1String(prefix) + QString::number(id); }

    frmBrevant *w = nullptr;
    qint32 plain = 0, fancy = 0, unnamed = 0, events = 0, agenda = 0, gazette = 0;
    qint32 first = 0, second = 0, birthday = 0;
};

// Loading twice is the point: a loader that appended without clearing would leave six templates
// instead of three and four issue nodes instead of two.
TEST_F(Lists, TemplatesAndCalendarsListByNameAndShowEachOnceAfterASecondLoad)
{
    // The flag true marks the entry as hidden. It must be recorded before load(), since the
    // loaders decide from it whether to make a tree node.
    w->Views()->Add(key("!template", fancy), true);
    w->Views()->Add(key("!calendar", agenda), true);
    load();
    load();

    QTreeWidget *templates = list("lvwTemplates");
    // Stops the test on a wrong count, because the loop below uses three entries without checking
    // for null.
    ASSERT_EQ(templates->topLevelItemCount(), 3);
    // A Null name sorts first and shows as "New Template"; the hidden one keeps its entry.
    const struct {
        qint32 id;
        const char *text;
        const char *visible;
        int image;
    } rows[] = {{unnamed, "New Template", "0", ImageList1::Template},
                {fancy, "Fancy", "1", ImageList1::TemplateHidden},
                {plain, "Plain", "0", ImageList1::Template}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].text);
        QTreeWidgetItem *e = templates->topLevelItem(i);
        EXPECT_EQ(NavigationTree::key(e), key("!template", rows[i].id));
        EXPECT_EQ(NavigationTree::tag(e).toInt(), rows[i].id);
        EXPECT_EQ(e->text(0), QLatin1String(rows[i].text));
        // Column 1 carries the hidden flag as text: "1" for hidden, "0" for shown.
        EXPECT_EQ(e->text(1), QLatin1String(rows[i].visible));
        EXPECT_EQ(NavigationTree::image(e), rows[i].image);
    }
    EXPECT_EQ(children("_templates"), QStringList({"New Template", "Plain"}));
    // Hiding takes the template out of the tree alone; its list entry was found in the loop above.
    EXPECT_EQ(w->node(key("!template", fancy)), nullptr);
    // Every template, the hidden one too, is offered once in the issue content pane.
    for (qint32 id : {plain, fancy, unnamed})
        EXPECT_EQ(paneTemplates()->findData(id) >= 0, true) << id;
    // All three ids were found, so a count of exactly three leaves no room for a duplicate.
    EXPECT_EQ(paneTemplates()->count(), 3);
    EXPECT_TRUE(child<QToolButton>(w, "cmdEditTemplate")->isEnabled());

    EXPECT_EQ(texts(list("lvwCalendars")), QStringList({"Agenda", "Events"}));
    // Read in the same order as the names: Agenda is hidden ("1"), Events is shown ("0").
    EXPECT_EQ(texts(list("lvwCalendars"), 1), QStringList({"1", "0"}));
    EXPECT_EQ(children("_calendars"), QStringList({"Events"}));
    // The calendar pane holds the first calendar by name, though it is hidden.
    EXPECT_EQ(child<ctlActivities>(w, "ctlActivities1")->CalendarID(), agenda);
    EXPECT_TRUE(child<QToolButton>(w, "cmdRemoveCalendar")->isEnabled());

    // The newsletters, their issues and the cards once each too.
    EXPECT_EQ(texts(list("lvwPublications")), QStringList({"Gazette"}));
    ASSERT_NE(w->node(key("!publication", gazette)), nullptr);
    EXPECT_EQ(w->node(key("!publication", gazette))->childCount(), 2);
    EXPECT_EQ(texts(list("lvwGreetingCards")), QStringList({"Birthday"}));
    EXPECT_EQ(children("_cards"), QStringList({"Birthday"}));

    // Keys without a flag were recorded as shown.
    EXPECT_TRUE(w->Views()->contains(key("!template", plain)));
    EXPECT_TRUE(w->Views()->contains(key("!calendar", events)));
}

// The lists may still hold what the start put there, so zero entries also means that the loaders
// clear a list for which they find no rows.
TEST_F(Lists, EmptyTablesLeaveEmptyListsAndDisabledButtons)
{
    db().exec(QStringLiteral("DELETE FROM Template"));
    // Limited to the calendars; the newsletter and the card stay in the same table and must not
    // turn up in the calendar list.
    db().exec(QStringLiteral("DELETE FROM Publication WHERE PublicationTypeID = 1"));
    db().exec(QStringLiteral("DELETE FROM Content"));
    // Set to 0 beforehand so that the last check can tell whether loading without calendars gives
    // the pane an id.
    child<ctlActivities>(w, "ctlActivities1")->setCalendarID(0);
    load();
    for (const char *name : {"lvwTemplates", "lvwCalendars", "lvwContent"})
        EXPECT_EQ(list(name)->topLevelItemCount(), 0) << name;
    EXPECT_TRUE(children("_templates").isEmpty());
    EXPECT_TRUE(children("_calendars").isEmpty());
    for (const char *button : {"cmdEditTemplate", "cmdDeleteTemplate", "cmdEditCalendar", "cmdRemoveCalendar",
                               "cmdEditContent", "cmdDeleteContent"})
        EXPECT_FALSE(child<QToolButton>(w, button)->isEnabled()) << button;
    EXPECT_EQ(child<ctlActivities>(w, "ctlActivities1")->CalendarID(), 0); // the calendar pane is left alone
}

TEST_F(Lists, TheContentBankListsItsItemsOnceWithASortableDate)
{
    load();
    w->LoadContent(); // opening the content bank reloads the list
    QTreeWidget *content = list("lvwContent");
    ASSERT_EQ(content->topLevelItemCount(), 3);
    EXPECT_EQ(texts(content), QStringList({"New Content", "Almanac", "Recipe"}));
    // The date as eight digits, year first: 2023-12-31 23:00:00 becomes "20231231". With a fixed
    // width, text order and date order agree.
    EXPECT_EQ(texts(content, 2), QStringList({"20231231", "20251102", "20240309"}));
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem *e = content->topLevelItem(i);
        EXPECT_EQ(NavigationTree::key(e), QStringLiteral("!Content") + NavigationTree::tag(e).toString());
        // The visible date is only required to be present; its format is not pinned down.
        EXPECT_FALSE(e->text(1).isEmpty());
    }
    // Sorting by the hidden column orders the items by date, whatever the short date shows.
    content->sortItems(2, Qt::AscendingOrder);
    EXPECT_EQ(texts(content), QStringList({"New Content", "Recipe", "Almanac"}));
    EXPECT_TRUE(child<QToolButton>(w, "cmdEditContent")->isEnabled());
}

// Users are found in two ways: issues and cards through the TemplateID of their row, calendars
// through the default template in their settings. Agenda has Plain there, Events has none and
// stays unmarked.
TEST_F(Lists, APickedTemplateShowsItsUsersInBold)
{
    load();
    struct Case {
        const char *why;
        qint32 templateId;
        QStringList bold;
    };
    // Both cases run on one window, so the second also proves that the marks left by picking Plain
    // are removed.
    const Case cases[] = {
        {"an issue and a card by their own template, a calendar by its default one", plain,
         {key("!calendar", agenda), key("!card", birthday), key("!issue", first), key("!template", plain)}},
        {"picking another template leaves only its users bold", fancy,
         {key("!issue", second), key("!template", fancy)}},
    };
    // Fancy is visible here so that it has a node to pick.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        click(w, key("!template", c.templateId));
        EXPECT_EQ(boldKeys(), c.bold);
        auto *pane = child<ctlTemplate>(w, "ctlTemplate1");
        EXPECT_EQ(pane->TemplateID(), c.templateId);
        EXPECT_EQ(pane->TemplateName(), c.templateId == plain ? QStringLiteral("Plain") : QStringLiteral("Fancy"));
        EXPECT_TRUE(pane->isVisible());
    }
}

TEST_F(Lists, UsersWithoutANodeAreMarkedQuietly)
{
    // The three remain users of Plain in the database, but being hidden before load() they get no
    // node. That leaves the picked template as the sole bold one.
    w->Views()->Add(key("!issue", first), true);
    w->Views()->Add(key("!calendar", agenda), true);
    w->Views()->Add(key("!card", birthday), true);
    load();
    click(w, key("!template", plain)); // no box: a hidden user simply has no node to mark
    EXPECT_EQ(boldKeys(), QStringList({key("!template", plain)}));
}

TEST_F(Lists, VerifyTemplateListsAChosenTemplateOnce)
{
    load();
    // Added after load(), so neither the list nor the pane knows this row until VerifyTemplate is
    // given its id.
    const qint32 made = add("Template", {{"TemplateName", QStringLiteral("Made in a dialog")}});
    // The pane lacks Plain until the check puts it back.
    child<ctlIssueContent>(w, "ctlIssueContent1")->RemoveTemplate(QStringLiteral("Plain"));
    struct Case {
        const char *why;
        qint32 id;
        QStringList listed;
        bool offered;
    };
    // The order matters, since the cases share one list: the second appends the fourth entry, and
    // the later ones check that it is neither repeated nor joined by another.
    const Case cases[] = {
        {"a listed template keeps its entry, text and place", plain, {"New Template", "Fancy", "Plain"}, true},
        {"a new template is appended as shown, without a node", made,
         {"New Template", "Fancy", "Plain", "Made in a dialog"}, true},
        {"the same template again adds nothing", made, {"New Template", "Fancy", "Plain", "Made in a dialog"}, true},
        {"no template chosen adds nothing", 0, {"New Template", "Fancy", "Plain", "Made in a dialog"}, false},
        {"a template deleted since adds nothing", 9999, {"New Template", "Fancy", "Plain", "Made in a dialog"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Ids 0 and 9999 match no template row; the call must then leave the list and the pane as
        // they are.
        w->VerifyTemplate(c.id);
        EXPECT_EQ(texts(list("lvwTemplates")), c.listed);
        EXPECT_EQ(paneTemplates()->findData(c.id) >= 0, c.offered);
    }
    QTreeWidgetItem *appended = list("lvwTemplates")->topLevelItem(3);
    EXPECT_EQ(NavigationTree::key(appended), key("!template", made));
    EXPECT_EQ(appended->text(1), QStringLiteral("0"));
    EXPECT_EQ(NavigationTree::image(appended), ImageList1::Template);
    EXPECT_EQ(w->node(key("!template", made)), nullptr);
    // Three loaded templates plus the new one: Plain, removed above, came back once.
    EXPECT_EQ(paneTemplates()->count(), 4);
}

TEST_F(Lists, EachListOpensThePopupMenuForItsSelectedEntry)
{
    load();
    // A null newCaption means that the menu has no "new" command for that list, so its text is not
    // compared.
    const struct {
        const char *list;
        QStringList shown;
        const char *newCaption;
    } cases[] = {
        {"lvwTemplates", {"mnuPopupHide", "mnuPopupDelete"}, nullptr},
        {"lvwCalendars", {"mnuPopupNew", "mnuPopupHide", "mnuPopupDelete", "mnuPopupSettings"}, "&New Activity..."},
        {"lvwContent", {"mnuPopupNew", "mnuPopupDelete"}, "New Content..."},
        {"lvwGreetingCards", {"mnuPopupCardContent", "mnuPopupHide", "mnuPopupDelete", "mnuPopupSettings"}, nullptr},
    };
    NavigationMenu *menu = w->PopupMenu();
    // Collecting in this fixed order makes the result comparable with the expected lists. It also
    // covers commands expected nowhere, such as mnuPopupShow, which must stay out of sight for
    // entries that are not hidden.
    const QStringList offered = {"mnuPopupNew", "mnuPopupCardContent", "mnuPopupCheckForNewMail", "mnuPopupShow",
                                 "mnuPopupHide", "mnuPopupDelete", "mnuPopupSettings"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        QTreeWidget *lvw = list(c.list);
        QTreeWidgetItem *entry = lvw->topLevelItem(0);
        ASSERT_NE(entry, nullptr);
        lvw->setCurrentItem(entry);
        entry->setSelected(true);
        // A right-button release over the list opens the menu.
        const QPoint at = lvw->visualItemRect(entry).center();
        // Item views receive mouse events on their viewport, so the position is in viewport
        // coordinates and the events are sent there.
        QMouseEvent press(QEvent::MouseButtonPress, at, lvw->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        // The released button is named as the cause, while the set of buttons still held is
        // already empty, as Qt reports a release.
        QMouseEvent release(QEvent::MouseButtonRelease, at, lvw->viewport()->mapToGlobal(at), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lvw->viewport(), &press);
        QCoreApplication::sendEvent(lvw->viewport(), &release);
        EXPECT_TRUE(menu->menu()->isVisible());
        EXPECT_TRUE(menu->listPopup());
        QStringList shown;
        for (const QString &name : offered)
            if (menu->entry(name)->isVisible())
                shown << name;
        EXPECT_EQ(shown, c.shown);
        if (c.newCaption) {
            EXPECT_EQ(menu->entry(QStringLiteral("mnuPopupNew"))->text(), QLatin1String(c.newCaption));
        }
        // Closed by hand so that the next list starts without an open menu.
        menu->menu()->hide();
    }
}

// Calls the menu's own methods in place of mouse events: OpenForList prepares it for the list's
// selected entry, then the click handler starts the command.
TEST_F(Lists, HidingATemplateFromItsMenuTakesItsNodeAwayAndShowingBringsItBack)
{
    load();
    QTreeWidget *templates = list("lvwTemplates");
    QTreeWidgetItem *entry = templates->topLevelItem(2); // Plain
    templates->setCurrentItem(entry);
    entry->setSelected(true);
    // The tree's current node is deliberately a different one, so the command has to act on the
    // entry selected in the list.
    w->TreeView1()->setCurrentItem(w->node(QStringLiteral("_templates")));
    NavigationMenu *menu = w->PopupMenu();
    ASSERT_TRUE(menu->OpenForList(templates));
    menu->menu()->hide();
    menu->mnuPopupHide_Click();
    TRY_ASSERT(!menu->timer()->isActive()); // the command runs from Timer2 after the menu has closed
    EXPECT_EQ(entry->text(1), QStringLiteral("1"));
    EXPECT_EQ(w->node(key("!template", plain)), nullptr);
    EXPECT_TRUE(w->Views()->Archived(key("!template", plain)));

    // Opened afresh because the offered commands depend on the entry's present state: now that
    // Plain is hidden, Show must appear.
    ASSERT_TRUE(menu->OpenForList(templates));
    EXPECT_TRUE(menu->entry(QStringLiteral("mnuPopupShow"))->isVisible());
    menu->menu()->hide();
    menu->mnuPopupShow_Click();
    TRY_ASSERT(!menu->timer()->isActive());
    EXPECT_EQ(entry->text(1), QStringLiteral("0"));
    EXPECT_NE(w->node(key("!template", plain)), nullptr);
}

}
