/*
 * Builds one popup menu and turns a choice in it into a call on NavigationCommands. An opener
 * first sets which entries show, from the node's key for the tree or from the list's object name
 * for a list, and then pops the menu up. A chosen entry stores its command number and starts a
 * short timer, whose handler runs the matching PopupMenu method. That method decides what to do
 * from the key of the tree's current node and from m_bListPopup, because the same node can mean
 * the node itself or a row in its pane. Failures inside the commands are caught by guarded() and
 * passed to ReportError.
 */
#include "main/ground/NavigationMenu.h"

#include "main/ground/ImageList1.h"
#include "main/ground/NavigationCommands.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/clsViews.h"
#include "platform/BvnError.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

namespace {

// One row of the menu table, read once by the constructor.
struct MenuEntry {
    // Becomes the action's object name, the key by which entry(), setVisible() and showOnly() find
    // it.
    const char *name;
    const char *caption; // nullptr: a separator
    // The starting state; showOnly() and setVisible() change it when the menu is opened.
    bool shown;
};

// Rows appear in the menu in this order, whatever order an opener names them in. The names are
// repeated in the handler table and in the openers, so a renamed row has to be renamed there too.
const MenuEntry Entries[] = {
    {"mnuPopupNew", "&New...", true},
    {"mnuEditMember", "&Edit Member", false},
    {"mnuPopupCardContent", "&Card Content...", false},
    {"mnuPopupCheckForNewMail", "Check for New &Mail", false},
    {"mnuPopupDashStandard", nullptr, true},
    {"mnuPopupShow", "S&how", true},
    {"mnuPopupHide", "&Hide", false},
    {"mnuRename", "&Rename", true},
    {"mnuPopupDelete", "&Delete", false},
    {"mnuPopupDashSettings", nullptr, true},
    {"mnuPopupSettings", "&Settings...", false},
    {"mnuPopupWebSite", "&Web Site Settings...", false},
    {"mnuPopupEmail", "&Mailing List Settings...", false},
};

// The kinds that can be hidden: their list, their parent root, key prefix and icons.
struct HideKind {
    const char *list;
    // Null for issues: they have no fixed root, and PopupMenuShow puts them under the publication
    // node that is selected.
    const char *root;
    // Joined with the item's tag to form the node key, so a template with tag 7 gets "!template7".
    const char *prefix;
    int shownIcon;
    int hiddenIcon;
};

const HideKind Calendars{"lvwCalendars", "_calendars", "!calendar", ImageList1::Calendar, ImageList1::CalendarHidden};
const HideKind MailingLists{"lvwMailingLists", "_mailinglists", "!mailinglist", ImageList1::MailingList,
                            ImageList1::MailingListHidden};
const HideKind Templates{"lvwTemplates", "_templates", "!template", ImageList1::Template, ImageList1::TemplateHidden};
const HideKind Issues{"lvwIssues", nullptr, "!issue", ImageList1::Issue, ImageList1::IssueHidden};
const HideKind Cards{"lvwGreetingCards", "_cards", "!card", ImageList1::Card, ImageList1::CardHidden};

// Matches anywhere in the key: "!calendar3" has "!calendar", but the root "_calendars" does not,
// since the leading mark differs. This is how single items and their roots are told apart
// throughout.
bool has(const QString &key, const char *part)
{
    return key.contains(QLatin1String(part));
}

// Qt keeps the current item and the selection apart, so a current row need not be selected. The
// current row wins if it is selected, else the first selected row is taken, and null means that
// nothing is selected or there is no list.
QTreeWidgetItem *selectedItem(QTreeWidget *list)
{
    if (!list)
        return nullptr;
    QTreeWidgetItem *item = list->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// A list item's Visible cell reads as the number 0 while the item shows in the tree.
bool shownInTree(const QTreeWidgetItem *item)
{
    // Column 1 is the cell that PopupMenuHide sets to 1 and PopupMenuShow sets back to 0.
    return VB::Val(item->text(1)) == 0;
}

}

// The tree is the Qt parent of this object and of the menu, so both are deleted with it and m_tree
// stays valid for as long as this object is used.
NavigationMenu::NavigationMenu(NavigationTree *tree) : QObject(tree), m_tree(tree)
{
    m_menu = new QMenu(tree);
    m_menu->setObjectName(QStringLiteral("mnuEditPopUp"));
    m_menu->setTitle(QStringLiteral("EditPopUp"));
    // Qt would otherwise drop leading, trailing and doubled separators by itself; with this off, a
    // separator shows exactly when its own visibility says so.
    m_menu->setSeparatorsCollapsible(false);
    for (const MenuEntry &e : Entries) {
        QAction *action = e.caption ? m_menu->addAction(QLatin1String(e.caption)) : m_menu->addSeparator();
        action->setObjectName(QLatin1String(e.name));
        action->setVisible(e.shown);
    }
    // Each captioned row of Entries has a handler here; the two separators have none.
    const std::pair<const char *, void (NavigationMenu::*)()> handlers[] = {
        {"mnuPopupNew", &NavigationMenu::mnuPopupNew_Click},
        {"mnuEditMember", &NavigationMenu::mnuEditMember_Click},
        {"mnuPopupCardContent", &NavigationMenu::mnuPopupCardContent_Click},
        {"mnuPopupCheckForNewMail", &NavigationMenu::mnuPopupCheckForNewMail_Click},
        {"mnuPopupShow", &NavigationMenu::mnuPopupShow_Click},
        {"mnuPopupHide", &NavigationMenu::mnuPopupHide_Click},
        {"mnuRename", &NavigationMenu::mnuRename_Click},
        {"mnuPopupDelete", &NavigationMenu::mnuPopupDelete_Click},
        {"mnuPopupSettings", &NavigationMenu::mnuPopupSettings_Click},
        {"mnuPopupWebSite", &NavigationMenu::mnuPopupWebSite_Click},
        {"mnuPopupEmail", &NavigationMenu::mnuPopupEmail_Click},
    };
    // entry() returns null for a name that is not in Entries, and connect() would then make no
    // connection, so a misspelt name leaves its menu entry without effect.
    for (const auto &[name, handler] : handlers)
        connect(entry(QLatin1String(name)), &QAction::triggered, this, handler);
    // Edit Member is offered only for the one opening from the member list.
    connect(m_menu, &QMenu::aboutToHide, this, [this] { setVisible(QStringLiteral("mnuEditMember"), false); });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer2"));
    // One start gives one run. Starting it again before it fires restarts the interval, so
    // commands do not queue up.
    m_timer->setSingleShot(true);
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &NavigationMenu::Timer2_Timer);
}

NavigationMenu::~NavigationMenu() = default;

// Searches the actions by object name; an unknown name gives null, which setVisible() ignores.
QAction *NavigationMenu::entry(const QString &name) const
{
    for (QAction *action : m_menu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void NavigationMenu::setVisible(const QString &name, bool visible)
{
    if (QAction *action = entry(name))
        action->setVisible(visible);
}

// Sets the visibility of every action, separators included, so nothing is left over from the last
// opening. setVisible() by contrast changes one entry and leaves the others as they were.
void NavigationMenu::showOnly(const QStringList &names)
{
    for (QAction *action : m_menu->actions())
        action->setVisible(names.contains(action->objectName()));
}

void NavigationMenu::setNewCaption(const QString &caption)
{
    // Uses the result of entry() unchecked, so the mnuPopupNew row must stay in Entries.
    entry(QStringLiteral("mnuPopupNew"))->setText(caption);
}

QTreeWidget *NavigationMenu::list(const QString &name) const
{
    return m_tree->listView(name);
}

// ---- Entries and placement ----------------------------------------------------------------------

bool NavigationMenu::SetTreeEntries(QTreeWidgetItem *node)
{
    if (!node)
        return false;
    // m_bListPopup is not touched here. OpenForList sets it and setListPopup(false) clears it;
    // while it is still set, the commands treat a choice made on a node as one made in a list.
    const QString key = NavigationTree::key(node);
    static const std::pair<const char *, const char *> roots[] = {
        {"_publications", "&New Publication..."}, {"_contentbank", "&New Content..."},
        {"_cards", "&New Greeting Card..."},      {"_calendars", "&New Calendar..."},
        {"_mailinglists", "&New Mailing List..."}, {"_templates", "&New Template..."},
    };
    // The home node has only the two settings entries, and is handled before the roots because it
    // has no New.
    if (key == QLatin1String("_home")) {
        showOnly({QStringLiteral("mnuPopupWebSite"), QStringLiteral("mnuPopupEmail")});
        return true;
    }
    for (const auto &[root, caption] : roots) {
        // An exact comparison, so that only the root itself gets the menu with the single New
        // entry.
        if (key == QLatin1String(root)) {
            showOnly({QStringLiteral("mnuPopupNew")});
            setNewCaption(QLatin1String(caption));
            return true;
        }
    }
    const QString newEntry = QStringLiteral("mnuPopupNew"), dash = QStringLiteral("mnuPopupDashStandard"),
                  hide = QStringLiteral("mnuPopupHide"), rename = QStringLiteral("mnuRename"),
                  remove = QStringLiteral("mnuPopupDelete"), dashSettings = QStringLiteral("mnuPopupDashSettings"),
                  settings = QStringLiteral("mnuPopupSettings");
    // From here on the keys belong to single items. New means adding a child, so its caption names
    // the child: an issue for a publication, an article for an issue. Show is in none of these
    // sets; it is offered by the lists, where hidden items still have a row.
    if (has(key, "!publication")) {
        showOnly({newEntry, dash, rename, remove, dashSettings, settings});
        setNewCaption(QStringLiteral("&New Issue..."));
    } else if (has(key, "!issue")) {
        showOnly({newEntry, dash, hide, rename, remove});
        setNewCaption(QStringLiteral("&New Article..."));
    } else if (has(key, "!card")) {
        // A card has no New entry, so the caption is left alone; Card Content takes its place at
        // the top.
        showOnly({QStringLiteral("mnuPopupCardContent"), dash, hide, rename, remove, dashSettings, settings});
    } else if (has(key, "!calendar")) {
        showOnly({newEntry, dash, hide, rename, remove, dashSettings, settings});
        setNewCaption(QStringLiteral("&New Activity..."));
    } else if (has(key, "!mailinglist")) {
        QStringList shown{newEntry, dash, hide, rename, remove, dashSettings, settings};
        // The extra name may be appended at the end because showOnly() just tests for membership;
        // the entry still appears in its place from Entries.
        if (m_tree->commands()->MailingListTabCount() == 4)
            shown << QStringLiteral("mnuPopupCheckForNewMail");
        showOnly(shown);
        setNewCaption(QStringLiteral("&New Member..."));
    } else if (has(key, "!template")) {
        showOnly({hide, rename, remove});
    } else {
        // Reached before any entry was changed, so the menu keeps its previous state.
        return false;
    }
    return true;
}

void NavigationMenu::ShowPopUpMenu()
{
    QTreeWidgetItem *caret = m_tree->currentItem();
    if (!caret)
        return;
    // The value -100 marks that there is no mouse position to use.
    if (m_tree->mouseX() == -100) {
        // Asked for with the keyboard: level with the node's row, three quarters across the tree.
        QWidget *window = m_tree->window();
        const QPoint treeAt = m_tree->mapTo(window, QPoint(0, 0));
        const QRect row = m_tree->visualItemRect(caret);
        // visualItemRect() counts from the viewport, not from the tree widget, so the row's top is
        // mapped to the tree before the tree's own offset is added.
        const int rowTop = m_tree->viewport()->mapTo(m_tree, row.topLeft()).y();
        // For a tree at (10, 40) in the window, 200 pixels wide, with the row 60 pixels down, this
        // gives (10 + 150, 40 + 60) = (160, 100).
        const QPoint at(treeAt.x() + qRound(m_tree->width() * 0.75), treeAt.y() + rowTop);
        popupAt(window->mapToGlobal(at));
    } else {
        popupAt(QCursor::pos());
    }
}

void NavigationMenu::popupAt(const QPoint &global)
{
    m_lastPopupPoint = global;
    // popup() returns at once, unlike exec(), so the caller goes on running while the menu is
    // open.
    m_menu->popup(global);
}

bool NavigationMenu::OpenForList(QTreeWidget *lvw)
{
    if (!lvw)
        return false;
    const QString name = lvw->objectName();
    // These two lists open the menu at the mouse pointer, even for the menu key; the others open
    // it beside the selected row.
    const bool atPointer = name == QLatin1String("lvwMembers") || name == QLatin1String("lvwNever");
    // May be null after the next test, but only for lvwMembers; the branches for the other lists
    // rely on a row being there.
    QTreeWidgetItem *item = selectedItem(lvw);
    // An empty list offers nothing to act on; only the member list offers New without a row.
    if (!item && name != QLatin1String("lvwMembers"))
        return false;

    // Set after the early returns, so a list that is refused does not change the flag.
    // PopupMenuNew, PopupMenuDelete, PopupMenuHide and PopupMenuSettings read it later, when the
    // timer fires.
    m_bListPopup = true;
    // These four are common to the lists. Entries that neither this block nor the list's branch
    // names, such as Rename, keep the state of the last opening.
    setVisible(QStringLiteral("mnuPopupDashSettings"), true);
    setVisible(QStringLiteral("mnuPopupDelete"), true);
    setVisible(QStringLiteral("mnuPopupEmail"), false);
    setVisible(QStringLiteral("mnuPopupWebSite"), false);

    // A call without a caption hides New, as for cards and templates; any other call shows it
    // under that caption.
    auto newEntry = [this](const QString &caption) {
        setVisible(QStringLiteral("mnuPopupNew"), !caption.isEmpty());
        if (!caption.isEmpty())
            setNewCaption(caption);
    };
    // Shows exactly one of Hide and Show, by the row's Visible cell. It reads the selected row
    // without a null check, so it must not be called for lvwMembers, which can get here without
    // one.
    auto hideOrShow = [&] {
        const bool shown = shownInTree(item);
        setVisible(QStringLiteral("mnuPopupHide"), shown);
        setVisible(QStringLiteral("mnuPopupShow"), !shown);
    };
    auto hideAll = [this](const QStringList &names) {
        for (const QString &n : names)
            setVisible(n, false);
    };
    const QString settings = QStringLiteral("mnuPopupSettings"), cardContent = QStringLiteral("mnuPopupCardContent"),
                  hide = QStringLiteral("mnuPopupHide"), show = QStringLiteral("mnuPopupShow"),
                  checkMail = QStringLiteral("mnuPopupCheckForNewMail");

    // Where the menu opens, in the window's coordinates: beside the selected row.
    QWidget *window = lvw->window();
    // A list without a parent counts as its own pane; it is then also the window, and the left
    // offset is 0.
    QWidget *pane = lvw->parentWidget() ? lvw->parentWidget() : lvw;
    const int paneLeft = pane == window ? 0 : pane->mapTo(window, QPoint(0, 0)).x();
    // Stays 0 when no row is selected, which only happens for the member list, and that one opens
    // at the pointer anyway.
    int rowTop = 0;
    if (item)
        rowTop = lvw->viewport()->mapTo(lvw, lvw->visualItemRect(item).topLeft()).y();
    const int y = lvw->mapTo(window, QPoint(0, 0)).y() + rowTop;
    const QFontMetrics windowFont(window->font());
    // The right edge of the first column plus a gap of 30 twips, a 48th of an inch. With the pane
    // at 100 and an unscrolled column 150 wide, the edge is at 250. Scrolling sideways makes the
    // section position negative, and the menu moves left along with the column.
    const int besideFirstColumn = paneLeft + lvw->header()->sectionViewportPosition(0) + lvw->columnWidth(0) +
                                  Twips::toPixelsX(30);
    int x = besideFirstColumn;

    if (name == QLatin1String("lvwPublications")) {
        newEntry(QStringLiteral("&New Issue..."));
        setVisible(settings, true);
        hideAll({cardContent, hide, checkMail});
        // Placed by the width of the publication's name instead of the column's, measured in the
        // window's font.
        x = paneLeft + windowFont.horizontalAdvance(item->text(0));
    } else if (name == QLatin1String("lvwIssues")) {
        newEntry(QStringLiteral("&New Article..."));
        hideOrShow();
        hideAll({cardContent, settings, checkMail});
    } else if (name == QLatin1String("lvwGreetingCards")) {
        newEntry(QString());
        setVisible(cardContent, true);
        setVisible(settings, true);
        hideOrShow();
        hideAll({checkMail});
    } else if (name == QLatin1String("lvwCalendars")) {
        newEntry(QStringLiteral("&New Activity..."));
        setVisible(settings, true);
        hideOrShow();
        hideAll({cardContent, checkMail});
    } else if (name == QLatin1String("lvwMailingLists")) {
        newEntry(QStringLiteral("&New Member..."));
        setVisible(settings, true);
        hideOrShow();
        // Set in both directions, because an earlier opening may have left the entry visible.
        setVisible(checkMail, m_tree->commands()->MailingListTabCount() == 4);
        hideAll({cardContent});
    } else if (name == QLatin1String("lvwTemplates")) {
        newEntry(QString());
        hideOrShow();
        hideAll({cardContent, settings, checkMail});
    } else if (name == QLatin1String("lvwContent")) {
        newEntry(QStringLiteral("New Content..."));
        hideAll({cardContent, settings, hide, checkMail});
        // A fixed distance, the width of 25 letters N in the window's font, whatever the row's
        // text is.
        x = paneLeft + windowFont.horizontalAdvance(QString(25, QLatin1Char('N')));
    } else if (name == QLatin1String("lvwMembers")) {
        newEntry(QStringLiteral("&New Member..."));
        // Edit Member needs a selected row and a last mouse press that landed on a row. A press on
        // the empty space below the rows leaves only the entries that need no hit, even if a row
        // is still selected.
        const bool onItem = lvw->itemAt(m_lastListPress) != nullptr && item;
        setVisible(QStringLiteral("mnuEditMember"), onItem);
        hideAll({settings, show, hide, cardContent, checkMail});
    } else if (name == QLatin1String("lvwNever")) {
        newEntry(QStringLiteral("&New Email Address..."));
        hideAll({settings, show, hide, cardContent, checkMail});
    } else {
        // A list with any other name has no menu, so nothing is popped up.
        return false;
    }

    if (atPointer)
        popupAt(QCursor::pos());
    else
        popupAt(window->mapToGlobal(QPoint(x, y)));
    return true;
}

void NavigationMenu::attachList(QTreeWidget *lvw)
{
    // Key events go to the list widget itself and mouse events to its viewport, so the filter has
    // to be on both.
    lvw->installEventFilter(this);
    lvw->viewport()->installEventFilter(this);
}

bool NavigationMenu::eventFilter(QObject *watched, QEvent *event)
{
    // The watched object is either the list or its viewport. The viewport is a child of the list,
    // so its parent is tried second.
    QTreeWidget *lvw = qobject_cast<QTreeWidget *>(watched);
    if (!lvw && watched->parent())
        lvw = qobject_cast<QTreeWidget *>(watched->parent());
    // Events count only for a list that the tree returns under that same name; others pass through
    // untouched.
    if (!lvw || m_tree->listView(lvw->objectName()) != lvw)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Positions are taken from the viewport alone, which is the coordinate system that
        // itemAt() expects in OpenForList. Presses of all buttons are recorded, and the lists
        // share this one point.
        if (watched == lvw->viewport())
            m_lastListPress = static_cast<QMouseEvent *>(event)->position().toPoint();
        break;
    case QEvent::MouseButtonRelease:
        // The menu opens on release, after the press has been recorded and passed on to the list,
        // which can move its selection in between.
        if (watched == lvw->viewport() && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            guarded("frmBrevant_ListView_KeyUp", [&] { OpenForList(lvw); });
        break;
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key held down sends repeated releases; those are skipped, so the menu opens once, when
        // the key is really let go.
        if (watched == lvw && key->key() == Qt::Key_Menu && !key->isAutoRepeat())
            guarded("frmBrevant_ListView_KeyUp", [&] { OpenForList(lvw); });
        break;
    }
    default: break;
    }
    // The event is never consumed, so the list goes on handling its own mouse and key input.
    return false;
}

// ---- Choices and their dispatch -----------------------------------------------------------------

void NavigationMenu::storeCommand(int command)
{
    // Stored before the timer starts, since the handler reads it. A second choice made before the
    // timer fires replaces the first one.
    m_lPopupCommand = command;
    m_timer->start();
}

void NavigationMenu::mnuRename_Click()
{
    m_tree->StartLabelEdit();
}

void NavigationMenu::mnuEditMember_Click()
{
    // Runs the same command as a double click in the member list.
    guarded("frmBrevant_mnuEditMember_Click", [&] { m_tree->commands()->lvwMembers_DblClick(); });
}

void NavigationMenu::Timer2_Timer()
{
    // The timer is single-shot, so this matters when the method is called directly: the pending
    // run is cancelled and the command is not carried out twice.
    m_timer->stop();
    switch (m_lPopupCommand) {
    case CardContent: PopupMenuCardContent(); break;
    case CheckForNewMail: PopupMenuCheckForNewMail(); break;
    case Delete: PopupMenuDelete(); break;
    case Email: PopupMenuEmail(); break;
    case Hide: PopupMenuHide(); break;
    case New: PopupMenuNew(); break;
    case Settings: PopupMenuSettings(); break;
    case Show: PopupMenuShow(); break;
    case WebSite: PopupMenuWebSite(); break;
    // Covers the initial value -1, when no command has been chosen yet.
    default: break;
    }
}

void NavigationMenu::PopupMenuCardContent()
{
    guarded("frmBrevant_PopupMenuCardContent", [&] { m_tree->commands()->cmdContent_Click(); });
}

void NavigationMenu::PopupMenuCheckForNewMail()
{
    guarded("frmBrevant_PopupMenuCheckForNewMail", [&] { m_tree->commands()->cmdGetNewMail_Click(); });
}

void NavigationMenu::PopupMenuEmail()
{
    guarded("frmBrevant_PopupMenuEmail", [&] {
        // Lets waiting events, such as repaints, be handled before the command starts.
        QCoreApplication::processEvents();
        m_tree->commands()->cmdEmailSetup_Click();
    });
}

void NavigationMenu::PopupMenuWebSite()
{
    guarded("frmBrevant_PopupMenuWebSite", [&] { m_tree->commands()->cmdFTP_Click(); });
}

void NavigationMenu::PopupMenuNew()
{
    guarded("frmBrevant_PopupMenuNew", [&] {
        NavigationCommands *c = m_tree->commands();
        // The key is read when the timer fires, not when the menu opened, so it is the node that
        // is current now that counts.
        const QString key = NavigationTree::key(m_tree->currentItem());
        const bool fromTree = !m_bListPopup;
        if (key == QLatin1String("_publications")) {
            // The same node means two things. On the tree's root, New adds a publication; on a row
            // of the publication list that the root's pane holds, it adds an issue. The captions
            // set by the two openers follow the same split.
            fromTree ? c->cmdAddPublication_Click() : c->cmdAddIssue_Click();
        } else if (has(key, "!publication")) {
            // One level further down: the publication's node adds an issue, a row in its issue
            // list adds an article.
            fromTree ? c->cmdAddIssue_Click() : c->ctlIssueContent_cmdAddArticle_Click();
        } else if (key == QLatin1String("_cards")) {
            c->cmdAddGreetingCard_Click();
        } else if (has(key, "!calendar")) {
            c->ctlActivities_cmdAddActivity_Click();
        } else if (has(key, "!mailinglist")) {
            // Two lists belong to a mailing list node, the members and lvwNever. The flag cannot
            // tell them apart, so the visible frame decides.
            if (fromTree || c->IsPaneVisible(QStringLiteral("fraMembers")))
                c->cmdAddMember_Click();
            else
                c->cmdAddNever_Click();
        } else if (has(key, "!issue")) {
            // The tab is switched before the article is added, and only if another one is active,
            // so a tab that is already open is not set again.
            if (c->IssueTab() != 1)
                c->SetIssueTab(1);
            c->ctlIssueContent_cmdAddArticle_Click();
        } else if (key == QLatin1String("_contentbank")) {
            c->cmdAddContent_Click();
        } else if (key == QLatin1String("_mailinglists")) {
            // From the root a mailing list is added; from a row in the list of mailing lists, a
            // member.
            fromTree ? c->cmdAddMailingList_Click() : c->cmdAddMember_Click();
        } else if (key == QLatin1String("_templates")) {
            c->cmdAddTemplate_Click();
        } else if (key == QLatin1String("_calendars")) {
            if (fromTree) {
                c->cmdAddCalendar_Click();
            } else {
                // Handles the selected row as a clicked calendar before the activity command runs,
                // so the order matters. The row is looked up now, and null is passed if none is
                // selected any more.
                c->lvwCalendars_ItemClick(selectedItem(list(QStringLiteral("lvwCalendars"))));
                c->ctlActivities_cmdAddActivity_Click();
            }
        }
    });
}

void NavigationMenu::PopupMenuDelete()
{
    // guarded() absorbs the errors it reports, so the pane is refreshed below even when the
    // removal failed.
    guarded("frmBrevant_PopupMenuDelete", [&] {
        NavigationCommands *c = m_tree->commands();
        const QString key = NavigationTree::key(m_tree->currentItem());
        const bool fromList = m_bListPopup;
        if (key == QLatin1String("_publications")) {
            c->cmdRemovePublication_Click();
        } else if (has(key, "!publication")) {
            // Unlike at the root, where both openings remove a publication, the list on this
            // node's pane holds issues.
            fromList ? c->cmdRemoveIssue_Click() : c->cmdRemovePublication_Click();
        } else if (has(key, "!calendar") || key == QLatin1String("_calendars")) {
            c->cmdRemoveCalendar_Click();
        } else if (has(key, "!mailinglist") || key == QLatin1String("_mailinglists")) {
            // Three lists can be meant here. A choice in the tree, or one made while
            // fraMailingLists shows, removes the mailing list; otherwise fraMembers decides
            // between a member and an entry of lvwNever.
            if (!fromList || c->IsPaneVisible(QStringLiteral("fraMailingLists")))
                c->cmdRemoveMailingList_Click();
            else if (c->IsPaneVisible(QStringLiteral("fraMembers")))
                c->cmdDeleteMember_Click();
            else
                c->cmdRemoveNever_Click();
        } else if (has(key, "!template") || key == QLatin1String("_templates")) {
            c->cmdDeleteTemplate_Click();
        } else if (has(key, "!issue")) {
            c->cmdRemoveIssue_Click();
        } else if (has(key, "!card") || key == QLatin1String("_cards")) {
            c->cmdDeleteGreetingCard_Click();
        } else if (has(key, "_contentbank")) {
            c->cmdDeleteContent_Click();
        }
    });
    // Whatever was removed, the pane of the node now selected is shown.
    if (QTreeWidgetItem *selected = m_tree->currentItem())
        m_tree->NodeClick(selected);
}

void NavigationMenu::PopupMenuSettings()
{
    guarded("frmBrevant_PopupMenuSettings", [&] {
        NavigationCommands *c = m_tree->commands();
        const QString key = NavigationTree::key(m_tree->currentItem());
        // Tree and list openings need no distinction here, as both lead to the same settings
        // command. Issues and templates match no branch, so nothing happens for them.
        if (key == QLatin1String("_publications") || has(key, "!publication"))
            c->cmdPublicationSettings_Click();
        else if (key == QLatin1String("_calendars") || has(key, "!calendar"))
            c->ctlActivities_cmdCalendarSettings_Click();
        else if (key == QLatin1String("_mailinglists") || has(key, "!mailinglist"))
            c->cmdMailingListSettings_Click();
        else if (has(key, "!card") || (key == QLatin1String("_cards") && m_bListPopup))
            c->cmdCardSettings_Click(); // from the card list: the card selected there
    });
}

// ---- Hide and Show ------------------------------------------------------------------------------

void NavigationMenu::PopupMenuHide()
{
    guarded("frmBrevant_PopupMenuHide", [&] {
        const QString key = NavigationTree::key(m_tree->currentItem());
        const HideKind *kind = nullptr;
        // An item and its root lead to the same kind, since the root's pane lists those items.
        // Issues have no root, so their list is reached through the publication node as well.
        if (has(key, "!calendar") || key == QLatin1String("_calendars"))
            kind = &Calendars;
        else if (has(key, "!mailinglist") || key == QLatin1String("_mailinglists"))
            kind = &MailingLists;
        else if (has(key, "!template") || key == QLatin1String("_templates"))
            kind = &Templates;
        else if (has(key, "!issue") || has(key, "!publication"))
            kind = &Issues;
        else if (has(key, "!card") || key == QLatin1String("_cards"))
            kind = &Cards;
        // Leaves only the step, not the method; the refresh after guarded() still runs.
        if (!kind)
            return;
        QTreeWidget *lvw = list(QLatin1String(kind->list));
        QTreeWidgetItem *item = nullptr;
        QString itemKey;
        // The prefix test keeps a publication node out of this branch: its kind is Issues, and
        // "!publication5" does not start with "!issue", so the row selected in the issue list is
        // used instead.
        if (!m_bListPopup && key.startsWith(QLatin1String(kind->prefix))) {
            // Opened on the item's own node: hide that item, whatever its list holds or has
            // selected (the issue list may show another publication's issues).
            itemKey = key;
            // If the list is missing or does not hold the item, item stays null. The row is then
            // not marked, but the item is still archived and its node removed.
            for (int i = 0; lvw && i < lvw->topLevelItemCount(); ++i)
                if (NavigationTree::key(lvw->topLevelItem(i)) == key)
                    item = lvw->topLevelItem(i);
        } else {
            item = selectedItem(lvw);
            if (!item)
                return;
            itemKey = NavigationTree::key(item);
        }
        if (item) {
            // The row stays in the list with the hidden icon, so that Show can later be chosen on
            // it.
            NavigationTree::setImage(item, kind->hiddenIcon);
            item->setText(1, QStringLiteral("1"));
        }
        // Without a views object nothing is stored, and the change is made on screen only.
        if (clsViews *views = m_tree->views()) {
            views->Archived(itemKey); // an item listed without its flag gets one, so the change lasts
            views->SetArchived(itemKey, true);
        }
        // Uses itemKey, not the current node's key: when the choice came from a list, the current
        // node is the root or the publication and must stay.
        m_tree->removeNode(itemKey);
    });
    // Removing the current node changes the selection, so it is read afresh here. This also runs
    // when nothing was hidden.
    if (QTreeWidgetItem *selected = m_tree->currentItem())
        m_tree->NodeClick(selected);
}

void NavigationMenu::PopupMenuShow()
{
    guarded("frmBrevant_PopupMenuShow", [&] {
        QTreeWidgetItem *selected = m_tree->currentItem();
        const QString key = NavigationTree::key(selected);
        const HideKind *kind = nullptr;
        QString parentKey;
        // Roots are compared exactly and single items are left out, because Show is chosen on a
        // row in a list, while the tree stands on the root or the publication that the list
        // belongs to.
        if (key == QLatin1String("_calendars"))
            kind = &Calendars;
        else if (key == QLatin1String("_mailinglists"))
            kind = &MailingLists;
        else if (key == QLatin1String("_templates"))
            kind = &Templates;
        else if (has(key, "!publication"))
            kind = &Issues;
        else if (key == QLatin1String("_cards"))
            kind = &Cards;
        if (!kind)
            return;
        // For issues the selected publication node itself becomes the parent.
        parentKey = kind->root ? QLatin1String(kind->root) : key;
        QTreeWidgetItem *item = selectedItem(list(QLatin1String(kind->list)));
        if (!item)
            return;
        // The row and the stored flag are changed before the node is added, the reverse of what
        // PopupMenuHide did.
        NavigationTree::setImage(item, kind->shownIcon);
        item->setText(1, QStringLiteral("0"));
        if (clsViews *views = m_tree->views()) {
            views->Archived(NavigationTree::key(item));
            views->SetArchived(NavigationTree::key(item), false);
        }
        const QVariant tag = NavigationTree::tag(item);
        // For a template with tag 7 this is "!template7", to be placed under "_templates".
        const QString nodeKey = QLatin1String(kind->prefix) + tag.toString();
        // A hidden template or list may be in the tree for the moment, greyed and bold: it
        // becomes the item's ordinary node rather than a second node with the same key.
        QTreeWidgetItem *added = m_tree->node(nodeKey);
        // Reusing the node keeps keys unique. Its icon, bold mark, text and tag are set again, so
        // it ends up like a newly added one.
        if (added) {
            NavigationTree::setImage(added, kind->shownIcon);
            NavigationTree::setBold(added, false);
            added->setText(0, item->text(0));
            NavigationTree::setTag(added, tag);
        } else {
            added = m_tree->addNode(parentKey, nodeKey, item->text(0), kind->shownIcon, tag);
        }
        // The node is made current before its click is handled, so that code reading currentItem()
        // already finds the new node.
        m_tree->setCurrentItem(added);
        m_tree->NodeClick(added);
    });
}

// Runs a step and turns its exceptions into a report. Qt does not support exceptions passing
// through its event loop, and the steps run from timer, action and event handlers. Types other
// than the two caught here still pass through.
template <typename Step>
void NavigationMenu::guarded(const char *source, Step step)
{
    try {
        step();
    } catch (const BvnError &error) {
        // A source already set in the error is kept, as it is nearer to the failure; only an empty
        // one is replaced by the name given by the caller.
        m_tree->commands()->ReportError(
            error.source().isEmpty() ? BvnError(error.number(), error.description(), QLatin1String(source)) : error);
    } catch (const std::exception &error) {
        // Standard exceptions carry no error number or source, so they get the invalid procedure
        // call number and the caller's name; the text is decoded with the system's 8-bit encoding.
        m_tree->commands()->ReportError(
            BvnError(BvnErr::InvalidProcedureCall, QString::fromLocal8Bit(error.what()), QLatin1String(source)));
    }
}
