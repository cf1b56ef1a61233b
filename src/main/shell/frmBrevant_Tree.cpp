// The navigation tree on the main window: its set-up, and the pane a selected node shows.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/issues/ctlIssue.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/ImageList1.h"
#include "main/ground/MyTab.h"
#include "main/ground/NavigationMenu.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/NodeLabelDelegate.h"
#include "main/ground/PanelStatusBar.h"
#include "main/ground/clsViews.h"
#include "main/templates/ctlTemplate.h"
#include "platform/BvnError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Text.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The match is a case-insensitive substring test, so "!issue12" and "!ISSUE12" both count as
// "!issue". Callers keep the "!" in the kind, which stops a root such as "_publications" from
// passing as "!publication".
bool has(const QString &key, const char *kind)
{
    return key.contains(QLatin1String(kind), Qt::CaseInsensitive);
}

}

NavigationTree *frmBrevant::TreeView1() const
{
    return m_ui->TreeView1;
}

NavigationMenu *frmBrevant::PopupMenu() const
{
    return m_ui->TreeView1->popupMenu();
}

QTimer *frmBrevant::Timer2() const
{
    return PopupMenu()->timer();
}

// Needs m_ui to be built already. The window hands itself to the tree as its command target, so
// the two call each other: clicks go into the tree, and the tree comes back for panes and
// settings.
void frmBrevant::setupTree()
{
    NavigationTree *tree = TreeView1();
    tree->setViews(Views());
    tree->setCommands(this);
    for (QTreeWidget *list : {m_ui->lvwPublications, m_ui->lvwIssues, m_ui->lvwGreetingCards, m_ui->lvwCalendars,
                              m_ui->lvwMailingLists, m_ui->lvwTemplates, m_ui->lvwContent,
                              m_ui->lvwNever})
        tree->setListView(list);
    // setItemDelegate takes no ownership, so the tree is passed as parent and deletes the delegate
    // with itself. The lambda turns the bool& of TreeView1_AfterLabelEdit into a return value,
    // where true means the edit is refused.
    tree->setItemDelegate(new NodeLabelDelegate(tree, [this](const QString &newString) {
        bool cancel = false;
        TreeView1_AfterLabelEdit(cancel, newString);
        return cancel;
    }));
    connect(tree, &QTreeWidget::itemCollapsed, this, &frmBrevant::TreeView1_Collapse);
}

void frmBrevant::buildTreeRoots()
{
    TreeView1()->CreateRoots();
}

// These are the widgets showOnly hides. A new pane has to be listed here as well as given a branch
// in ShowNodePane; otherwise it stays on screen when another node is chosen. The template and
// calendar controls are panes themselves, with no frame of their own in the list.
QList<QWidget *> frmBrevant::panes() const
{
    const Ui::frmBrevant &ui = *m_ui;
    return {ui.picWizard,       ui.fraPublications, ui.fraPublication,  ui.fraIssue,     ui.fraGreetingCards,
            ui.fraGreetingCard, ui.fraContent,      ui.fraMailingLists, ui.fraMailingList, ui.fraTemplates,
            ui.fraCalendars,    ui.ctlTemplate1,    ui.ctlActivities1};
}

QTreeWidgetItem *frmBrevant::node(const QString &key) const
{
    return TreeView1()->node(key);
}

// Selects a node from code and gives it the same treatment as a click. An unknown key returns
// false before anything has changed. With Unfold::Parent a root node is left as it is, since it
// has no parent to open.
bool frmBrevant::showNode(const QString &key, Unfold unfold)
{
    QTreeWidgetItem *n = node(key);
    if (!n)
        return false;
    TreeView1()->setCurrentItem(n);
    if (unfold == Unfold::Node)
        n->setExpanded(true);
    else if (unfold == Unfold::Parent && n->parent())
        n->parent()->setExpanded(true);
    // Called after the node is current, because making it current and handling a click are
    // separate steps: the pane is reached through this call.
    TreeView1_NodeClick(n);
    return true;
}

void frmBrevant::TreeView1_NodeClick(QTreeWidgetItem *clicked)
{
    // A preview still loading stops whenever a node is clicked.
    m_ui->webPreviewHTML->Stop();
    m_ui->webPreviewCard->Stop();
    TreeView1()->NodeClick(clicked);
}

void frmBrevant::GetTreeSettings()
{
    TreeView1()->GetTreeSettings();
}

void frmBrevant::SetTreeSettings()
{
    TreeView1()->SetTreeSettings();
}

void frmBrevant::InsertTreeNode(const QString &kind, qint32 id)
{
    TreeView1()->InsertTreeNode(kind, id);
}

void frmBrevant::BoldTreeItem(const QString &key)
{
    TreeView1()->BoldTreeItem(key);
}

// ---- The pane of a node -------------------------------------------------------------------------

void frmBrevant::showOnly(QWidget *pane)
{
    // Hides the others but does not show the given pane. Callers do that themselves, mostly as a
    // late step, so a pane can be filled before it appears. A pane that is already visible stays
    // so throughout, without flicker from hiding and showing.
    for (QWidget *p : panes())
        if (p != pane)
            p->setVisible(false);
}

void frmBrevant::selectListEntry(QTreeWidget *list, QTreeWidgetItem *forNode)
{
    // Rows and tree nodes are paired by tag, not by text, so two items with the same name are told
    // apart. The first match wins; when no row matches, the list keeps whatever current row it
    // had.
    const QVariant tag = NavigationTree::tag(forNode);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entry = list->topLevelItem(i);
        if (NavigationTree::tag(entry) == tag) {
            list->setCurrentItem(entry);
            // Current and selected are separate states in Qt, and what setCurrentItem selects
            // depends on the list's selection mode, so the selection is set explicitly.
            entry->setSelected(true);
            return;
        }
    }
}

// Works from the node's key in two stages: the common work first (previews, flags, header), then
// one branch for the kind of node. Root nodes have fixed keys such as "_templates"; items have a
// kind marked by "!" followed by their id.
void frmBrevant::ShowNodePane(QTreeWidgetItem *clicked)
{
    ErrorTrap trap(QStringLiteral("frmBrevant_TreeView1_NodeClick"));
    const QString key = NavigationTree::key(clicked);
    const QString text = clicked->text(0);
    // If this common part reports false, the method ends here and the panes stay as they were.
    if (!trap.steps({
            [&] {
                // Repeats the stop in TreeView1_NodeClick, so the previews also end when a pane is
                // shown without passing through that handler.
                m_ui->webPreviewHTML->Stop();
                m_ui->webPreviewCard->Stop();
            },
            [&] {
                // Both flags go down for every node and come up again as the last step of the
                // calendar or template branch, after that control has been filled and made
                // visible.
                m_ui->ctlTemplate1->Displayed = false;
                m_ui->ctlActivities1->Displayed = false;
            },
            [&] { m_ui->StatusBar1->setPanelText(2, QString()); },
            [&] {
                // The header names the view: the kind and the item's name, or the root's name.
                QString caption = m_ui->labActive->text();
                // A key "!issue12" with the text "Spring" gives "Issue - Spring"; the root
                // "_templates" gives just its own text. An item whose kind is not in the table
                // leaves the header as it was.
                if (key.contains(QLatin1Char('!'))) {
                    const std::pair<const char *, const char *> kinds[] = {
                        {"!issue", "Issue - "},         {"!publication", "Publication - "},
                        {"!calendar", "Calendar - "},   {"!mailinglist", "Mailing List - "},
                        {"!card", "Greeting Card - "},  {"!template", "Template - "}};
                    for (const auto &[kind, prefix] : kinds) {
                        if (has(key, kind)) {
                            caption = QLatin1String(prefix) + text;
                            break;
                        }
                    }
                } else {
                    caption = text;
                }
                m_ui->labActive->setText(caption);
                m_ui->labActive->adjustSize();
            },
        }))
        return;

    Ui::frmBrevant &ui = *m_ui;
    // The first matching branch wins. Roots are compared exactly and items through has(). A key
    // that fits no branch changes the header at most and leaves the panes alone.
    if (key == QLatin1String("_publications")) {
        trap.steps({[&] { showOnly(ui.fraPublications); }, [&] { ui.fraPublications->setVisible(true); }});
    } else if (has(key, "!publication")) {
        // The frame is made visible last, after LoadPublication, so it comes up with this
        // publication's data in it.
        trap.steps({
            [&] { showOnly(ui.fraPublication); },
            [&] { selectListEntry(ui.lvwPublications, clicked); },
            [&] { LoadPublication(); },
            [&] { NavigationTree::setBold(node(key), true); },
            [&] { ui.fraPublication->setVisible(true); },
        });
    } else if (key == QLatin1String("_cards")) {
        trap.steps({[&] { showOnly(ui.fraGreetingCards); }, [&] { ui.fraGreetingCards->setVisible(true); }});
    } else if (has(key, "!calendar")) {
        trap.steps({
            [&] { showOnly(ui.ctlActivities1); }, // the calendar control itself is left as it is
            [&] { selectListEntry(ui.lvwCalendars, clicked); },
            [&] {
                // A missing row is raised as an error here, before the recordset is moved.
                QTreeWidgetItem *entry = ui.lvwCalendars->currentItem();
                if (!entry)
                    throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
                // Puts m_oCalendars on this calendar's row. A later rename in
                // TreeView1_AfterLabelEdit writes through the same recordset without searching
                // again, so it relies on this position.
                m_oCalendars.FindFirst(QStringLiteral("PublicationID"), NavigationTree::tag(entry));
            },
            [&] { NavigationTree::setBold(node(key), true); },
            [&] {
                QTreeWidgetItem *entry = ui.lvwCalendars->currentItem();
                ui.ctlActivities1->setCalendarID(NavigationTree::tag(entry).toInt());
                ui.ctlActivities1->setCalendarName(entry->text(0));
            },
            [&] { ui.ctlActivities1->setVisible(true); },
            [&] { ui.ctlActivities1->Displayed = true; },
        });
    } else if (has(key, "!mailinglist")) {
        // The tree loads the list right after its pane is shown (LoadMailingList).
        trap.steps({
            [&] { showOnly(ui.fraMailingList); },
            [&] { selectListEntry(ui.lvwMailingLists, clicked); },
            [&] { ui.fraMailingList->setVisible(true); },
            [&] { NavigationTree::setBold(node(key), true); },
        });
    } else if (has(key, "!template")) {
        trap.steps({
            [&] { showOnly(ui.ctlTemplate1); },
            [&] { selectListEntry(ui.lvwTemplates, clicked); },
            [&] { LoadTemplate(); },
            [&] { NavigationTree::setBold(node(key), true); },
            [&] { ui.ctlTemplate1->setVisible(true); },
            [&] { ui.ctlTemplate1->Displayed = true; },
        });
    } else if (has(key, "!issue")) {
        // Runs as a single step, unlike the lists of steps above: an exception anywhere in
        // showIssueNode skips the rest of that method.
        trap.run([&] { showIssueNode(clicked); });
    } else if (has(key, "!card")) {
        trap.run([&] { showCardNode(clicked); });
    } else if (key == QLatin1String("_contentbank")) {
        // The one root that loads its content on each click; the other roots just bring their
        // frame forward.
        trap.steps({[&] { showOnly(ui.fraContent); }, [&] { LoadContent(); }, [&] { ui.fraContent->setVisible(true); }});
    } else if (key == QLatin1String("_mailinglists")) {
        trap.steps({[&] { showOnly(ui.fraMailingLists); }, [&] { ui.fraMailingLists->setVisible(true); }});
    } else if (key == QLatin1String("_templates")) {
        trap.steps({[&] { showOnly(ui.fraTemplates); }, [&] { ui.fraTemplates->setVisible(true); }});
    } else if (key == QLatin1String("_calendars")) {
        trap.steps({[&] { showOnly(ui.fraCalendars); }, [&] { ui.fraCalendars->setVisible(true); }});
    } else if (key == QLatin1String("_home")) {
        trap.steps({[&] { showOnly(ui.picWizard); }, [&] { ui.picWizard->setVisible(true); }});
    }
}

// Moves from the issue up to its publication, then down to all issues of that publication, so that
// both recordsets and both lists agree with the clicked node.
void frmBrevant::showIssueNode(QTreeWidgetItem *clicked)
{
    Ui::frmBrevant &ui = *m_ui;
    const QString key = NavigationTree::key(clicked);
    showOnly(ui.fraIssue);
    ui.fraIssue->setVisible(true);
    // An issue node has to sit directly under its publication, because the parent's tag is used as
    // the PublicationID.
    QTreeWidgetItem *publication = clicked->parent();
    const QVariant publicationTag = NavigationTree::tag(publication);
    m_oNewsletters.FindFirst(QStringLiteral("PublicationID"), publicationTag);
    // Rebuilds the publication's key from its tag, so a tag of 7 gives "!publication7", and looks
    // for the list row with exactly that key.
    const QString publicationKey = QStringLiteral("!publication") + publicationTag.toString();
    for (int i = 0; i < ui.lvwPublications->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entry = ui.lvwPublications->topLevelItem(i);
        if (NavigationTree::key(entry) == publicationKey) {
            ui.lvwPublications->setCurrentItem(entry);
            entry->setSelected(true);
            break;
        }
    }
    // Reopened for this publication alone, newest issue first. The list below is filled from these
    // rows and so has the same order.
    m_oIssues.open(modBrevant::m_oMainDatabase, QStringLiteral("Issue"), QStringLiteral("IssueID"),
                   QStringLiteral("SELECT * FROM Issue WHERE PublicationID = ? ORDER BY IssueDate DESC"),
                   {m_oNewsletters.value(QStringLiteral("PublicationID"))});
    ui.lvwIssues->clear();
    for (const QSqlRecord &row : m_oIssues.rows()) {
        const qint32 id = row.value(QStringLiteral("IssueID")).toInt();
        const QString entryKey = QStringLiteral("!issue") + QString::number(id);
        // Archived issues stay in the list and differ by their image and by the "1" in the last
        // argument.
        const bool archived = Views()->Archived(entryKey);
        NavigationTree::addListItem(ui.lvwIssues, entryKey, id,
                                    modExtLib::ValueOrDefault(row.value(QStringLiteral("IssueName")),
                                                              QStringLiteral("New Issue"))
                                        .toString(),
                                    archived ? ImageList1::IssueHidden : ImageList1::Issue,
                                    archived ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Has to follow the refill: clear() deleted the old rows and the current one with them.
    selectListEntry(ui.lvwIssues, clicked);
    LoadIssue();
    NavigationTree::setBold(node(key), true);
    // With the preview open its three forms are made again for the new issue. isHidden() looks at
    // the frame's own state, so the answer does not depend on whether its parents are on screen.
    if (!ui.fraPreview->isHidden()) {
        CreateHTML(0);
        CreateText();
        CreateRSS();
    } else {
        // The tab itself has not changed, so the handler is called by hand with the active tab to
        // bring that tab up to date for the new issue.
        tabIssue_AfterTabChange(ui.tabIssue->ActiveTab());
        ui.fraIssue->setVisible(true);
    }
}

// A card node's tag is an IssueID, while the card's own record is found by PublicationID. The path
// is therefore issue, then publication, then the issues of that publication.
void frmBrevant::showCardNode(QTreeWidgetItem *clicked)
{
    Ui::frmBrevant &ui = *m_ui;
    const QString key = NavigationTree::key(clicked);
    const Db &db = modBrevant::m_oMainDatabase;
    // Opened over all issues because the publication is not known yet. The same recordset is
    // narrowed below, so the PublicationID must be read from it before that second open.
    m_oIssues.open(db, QStringLiteral("Issue"), QStringLiteral("IssueID"), QStringLiteral("SELECT * FROM Issue"));
    m_oIssues.FindFirst(QStringLiteral("IssueID"), NavigationTree::tag(clicked));
    m_oCards.requery();
    m_oCards.FindFirst(QStringLiteral("PublicationID"),
                       modExtLib::ValueOrDefault(m_oIssues.value(QStringLiteral("PublicationID")), 0));
    const QVariant cardPublication = m_oCards.value(QStringLiteral("PublicationID"));
    m_oIssues.open(db, QStringLiteral("Issue"), QStringLiteral("IssueID"),
                   QStringLiteral("SELECT * FROM Issue WHERE PublicationID = ? ORDER BY IssueName"), {cardPublication});
    if (m_oIssues.RecordCount() == 0) {
        // A card publication always has its one issue row: made here when it is missing.
        m_oIssues.AddNew({{QStringLiteral("PublicationID"), cardPublication},
                          {QStringLiteral("IssueName"),
                           modExtLib::ValueOrDefault(m_oCards.value(QStringLiteral("PublicationName")), QString())},
                          {QStringLiteral("SubjectLine"), QString()},
                          {QStringLiteral("TemplateID"), 0}});
    }
    selectListEntry(ui.lvwGreetingCards, clicked);
    LoadCard();
    NavigationTree::setBold(node(key), true);
    CreateHTML(1);
    // The switch comes after loading and rendering, so the former pane stays up meanwhile, and
    // also if one of the earlier calls throws.
    showOnly(ui.fraGreetingCard);
    ui.fraGreetingCard->setVisible(true);
}

// ---- Renaming and the home node -------------------------------------------------------------------

void frmBrevant::TreeView1_AfterLabelEdit(bool &cancel, const QString &newString)
{
    // An empty name is the one case that sets cancel, and it returns before the header or the
    // database is touched.
    cancel = false;
    if (newString.isEmpty()) {
        cancel = true;
        return;
    }
    ErrorTrap trap(QStringLiteral("frmBrevant_TreeView1_AfterLabelEdit"));
    Ui::frmBrevant &ui = *m_ui;
    // The delegate passes just the new text, so the edited node is taken to be the tree's current
    // item.
    QString key;
    if (!trap.steps({
            [&] {
                ui.labActive->setText(newString);
                ui.labActive->adjustSize();
            },
            [&] { key = NavigationTree::key(TreeView1()->currentItem()); },
        }))
        return;

    // The name is stored as typed, through the recordset that stands on the item's row.
    const auto rename = [&](Dynaset &rows, const char *field, QTreeWidget *list, const std::function<void()> &nameBox) {
        // The stored row is updated first, then the list entry, then the name box of the open
        // pane. A list without a current row is skipped, and the other two steps do not depend on
        // it.
        trap.steps({
            [&] { rows.Update({{QLatin1String(field), newString}}); },
            [&] {
                if (QTreeWidgetItem *entry = list->currentItem())
                    entry->setText(0, newString);
            },
            [&] { nameBox(); },
        });
    };
    // Here the kind must stand at the start of the key and in this exact case, stricter than
    // has(). A root key matches nothing, so no record is written for it.
    if (key.startsWith(QLatin1String("!publication"))) {
        rename(m_oNewsletters, "PublicationName", ui.lvwPublications, [&] { ui.txtPublicationTitle->setText(newString); });
    } else if (key.startsWith(QLatin1String("!issue"))) {
        rename(m_oIssues, "IssueName", ui.lvwIssues, [&] { ui.ctlIssue1->setIssueName(newString); });
    } else if (key.startsWith(QLatin1String("!calendar"))) {
        // A calendar is found by PublicationID and keeps its name in PublicationName, as a
        // newsletter does, but through its own recordset.
        rename(m_oCalendars, "PublicationName", ui.lvwCalendars, [&] { ui.ctlActivities1->setCalendarName(newString); });
    } else if (key.startsWith(QLatin1String("!template"))) {
        rename(m_oTemplates, "TemplateName", ui.lvwTemplates, [&] { ui.ctlTemplate1->setTemplateName(newString); });
    } else if (key.startsWith(QLatin1String("!card"))) {
        // A card is a card publication with its one issue: both carry the name.
        trap.steps({
            [&] { m_oCards.Update({{QStringLiteral("PublicationName"), newString}}); },
            [&] {
                if (QTreeWidgetItem *entry = ui.lvwGreetingCards->currentItem())
                    entry->setText(0, newString);
            },
            [&] { m_oIssues.Update({{QStringLiteral("IssueName"), newString}}); },
            [&] { ui.txtCardName->setText(newString); },
        });
    } else if (key.startsWith(QLatin1String("!mailinglist"))) {
        rename(m_oMailingLists, "MailingListName", ui.lvwMailingLists, [&] { ui.txtMailingListTitle->setText(newString); });
    }
}

void frmBrevant::TreeView1_Collapse(QTreeWidgetItem *collapsed)
{
    // Qt reports a collapse after it has happened, so the home node is opened again rather than
    // kept from closing. Expanding raises a different signal, so this does not call itself in a
    // loop.
    ErrorTrap::call(QStringLiteral("frmBrevant_TreeView1_Collapse"), [&] {
        if (NavigationTree::key(collapsed) == QLatin1String("_home"))
            collapsed->setExpanded(true);
    });
}

// ---- What the tree asks of the window ------------------------------------------------------------

qint32 frmBrevant::PublicationDefaultMailingList(qint32 publicationId)
{
    // A short-lived settings object, read for one value and dropped without saving. The working
    // folder goes in before setPublicationID, which loads the stored settings of that publication.
    clsSettings settings;
    settings.setWorkingFolder(m_sWorkingFolder);
    settings.setPublicationID(publicationId);
    return settings.m_lDefaultMailingList;
}

qint32 frmBrevant::PublicationDefaultTemplate(qint32 publicationId)
{
    // Follows the same order as PublicationDefaultMailingList: folder first, then the id, then the
    // value is read.
    clsSettings settings;
    settings.setWorkingFolder(m_sWorkingFolder);
    settings.setPublicationID(publicationId);
    return settings.m_lDefaultTemplate;
}

qint32 frmBrevant::CalendarTemplateID()
{
    // Takes no id: the answer belongs to whichever calendar the control currently holds, which
    // ShowNodePane sets when a calendar node is shown.
    return m_ui->ctlActivities1->TemplateID();
}

int frmBrevant::MailingListTabCount()
{
    return m_ui->tabMailingList->NumberOfTabs();
}

bool frmBrevant::IsPaneVisible(const QString &frameName)
{
    // Searches all descendants by object name, and a name that is not found counts as not visible.
    // isHidden() tells the pane's own state, so a pane left showing inside a hidden parent still
    // gives true.
    const QWidget *w = findChild<QWidget *>(frameName);
    return w && !w->isHidden();
}

int frmBrevant::IssueTab()
{
    return m_ui->tabIssue->ActiveTab();
}

void frmBrevant::SetIssueTab(int tab)
{
    m_ui->tabIssue->setActiveTab(tab);
}

void frmBrevant::ReportError(const BvnError &error)
{
    // Splits the error into number, description and source, with the number narrowed to 32 bits.
    modBrevant::ReportError(qint32(error.number()), error.description(), error.source());
}
