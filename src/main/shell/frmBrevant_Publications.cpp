// The main window's publication and issue panes: their lists, the rows they keep, and what
// showing one of their items loads.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/ground/PublicationLoader.h"
#include "main/issues/frmPublicationSettings.h"
#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/members/PaneEventHook.h"
#include "main/members/clsMembers.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/ImageList1.h"
#include "main/ground/MyTab.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PaneListLoader.h"
#include "main/ground/VisibleListDelegate.h"
#include "main/ground/clsViews.h"
#include "main/templates/ctlTemplate.h"
#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "platform/VbInput.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using PaneListLoader::ListItem;
using PaneListLoader::Publications;

// The list's selected entry only: the caret alone selects nothing.
QTreeWidgetItem *selectedOnly(QTreeWidget *list)
{
    return PaneListLoader::SelectedItem(list, false);
}

// Unlike selectedOnly, this leaves SelectedItem's second argument at its default and doesn't hand
// a null entry back: a list without a usable entry ends the caller's step with error 91. Call it
// inside an ErrorTrap::call, as LoadPublication does.
QTreeWidgetItem *requireEntry(QTreeWidget *list)
{
    QTreeWidgetItem *item = PaneListLoader::SelectedItem(list);
    if (!item)
        throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
    return item;
}

}

// Opens the publication recordset and keeps it open. LoadPublication, the title box and the add,
// settings and remove commands all read or write through m_oNewsletters, so this has to run before
// any of them.
void frmBrevant::LoadPublications()
{
    // Safe to repeat on every load, because the connecting method returns at once after its first
    // full run.
    connectPublicationPanes();
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadPublications"), [&] {
        // Type 0 is also what cmdAddPublication_Click writes into a new row, so an added
        // publication belongs to this selection.
        m_oNewsletters.open(modBrevant::m_oMainDatabase, QStringLiteral("Publication"), QStringLiteral("PublicationID"),
                            QStringLiteral("SELECT * FROM Publication WHERE PublicationTypeID = 0 ORDER BY PublicationName"));
        PublicationLoader::LoadPublications(*TreeView1());
        // Runs after the list is filled, since whether there is anything to edit or remove depends
        // on its entries.
        enableEntryCommands(m_ui->lvwPublications, m_ui->cmdEditPublication, m_ui->cmdRemovePublication);
    });
}

// Works from the list's entry, not from the tree's node: the id in the entry's tag drives the
// issue list, the current row of m_oNewsletters, the title box and the issue recordset, so all
// four speak of the same publication.
void frmBrevant::LoadPublication()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadPublication"), [&] {
        QTreeWidgetItem *entry = requireEntry(m_ui->lvwPublications);
        const qint32 id = NavigationTree::tag(entry).toInt();
        // The issue list and the bold mark of the publication's default mailing list.
        PublicationLoader::LoadPublication(*TreeView1(), id);
        // The row found here stays current after the method ends. Leaving the title box writes to
        // that row, and the settings command compares its PublicationID with the selected entry.
        m_oNewsletters.FindFirst(QStringLiteral("PublicationID"), id);
        QString name = modExtLib::ValueOrDefault(m_oNewsletters.value(QStringLiteral("PublicationName")), QString()).toString();
        m_ui->txtPublicationTitle->setText(name.isEmpty() ? QStringLiteral("New Publication") : name);
        // The recordset holds the issues of this one publication, newest first. The remove
        // commands requery it when it is open, so it has to be opened anew whenever another
        // publication is loaded.
        m_oIssues.open(modBrevant::m_oMainDatabase, QStringLiteral("Issue"), QStringLiteral("IssueID"),
                       QStringLiteral("SELECT * FROM Issue WHERE PublicationID = ? ORDER BY IssueDate DESC"), {id});
        enableEntryCommands(m_ui->lvwIssues, m_ui->cmdEditIssue, m_ui->cmdRemoveIssue);
    });
}

// ---- The publication list pane and the publication pane ----------------------------------------

void frmBrevant::connectPublicationPanes()
{
    // A second round of connects would make each click run its slot twice, and a second set of
    // hooks would handle each event twice.
    if (m_bPublicationPanesConnected)
        return;
    connectIssuePane();
    m_bPublicationPanesConnected = true;
    Ui::frmBrevant &ui = *m_ui;
    ui.cmdAddPublication->setToolTip(QStringLiteral("Add a new Publication"));
    ui.cmdEditPublication->setToolTip(QStringLiteral("Edit the selected Publication"));
    ui.cmdRemovePublication->setToolTip(QStringLiteral("Delete the selected Publication"));
    ui.cmdPublicationSettings->setToolTip(QStringLiteral("Edit the settings for this Publication"));
    ui.cmdAddIssue->setToolTip(QStringLiteral("Add a new Issue"));
    ui.cmdEditIssue->setToolTip(QStringLiteral("Edit the selected Issue"));
    ui.cmdRemoveIssue->setToolTip(QStringLiteral("Delete the selected Issue"));
    ui.Label2_5->setText(QStringLiteral("Titl&e"));
    // The label's Alt+E shortcut needs a buddy to pass the focus to; without this line the
    // ampersand in the text would do nothing useful.
    ui.Label2_5->setBuddy(ui.txtPublicationTitle);
    // The limit holds for text set by code as well as for typed text.
    ui.txtPublicationTitle->setMaxLength(100);

    QLineEdit *title = ui.txtPublicationTitle;
    title->setProperty("Tag", QString());
    // The hook mostly watches: returning false lets the box handle the press, the focus change or
    // the key itself. Only Enter is reported as used up.
    PaneEventHook::attach(m_oPaneHooks.get(), title, [this](QObject *, QEvent *event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: txtPublicationTitle_MouseDown(); break;
        case QEvent::FocusIn:
            // After the box has taken the focus, so that the selection is not undone by it.
            QTimer::singleShot(0, this, [this] { txtPublicationTitle_GotFocus(); });
            break;
        case QEvent::FocusOut: txtPublicationTitle_LostFocus(); break;
        case QEvent::KeyPress: {
            const int qtKey = static_cast<QKeyEvent *>(event)->key();
            // The main Enter key and the one on the number pad both become 13, the one code
            // txtPublicationTitle_KeyPress acts on.
            if (qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter)
                return false;
            int key = 13;
            txtPublicationTitle_KeyPress(key);
            // The handler answers through its reference argument: it sets 13 to 0 when it has
            // taken the key, and that zero becomes the true that ends the event here.
            return key == 0;
        }
        default: break;
        }
        return false;
    });

    hookPaneList(ui.lvwPublications, &frmBrevant::lvwPublications_MouseDown, &frmBrevant::lvwPublications_DblClick,
             &frmBrevant::lvwPublications_KeyPress, &frmBrevant::lvwPublications_KeyUp);
    hookPaneList(ui.lvwIssues, &frmBrevant::lvwIssues_MouseDown, &frmBrevant::lvwIssues_DblClick,
             &frmBrevant::lvwIssues_KeyPress, &frmBrevant::lvwIssues_KeyUp);
    // itemClicked comes when the button is released, after the press has been through the
    // MouseDown handler. For an issue this means that hiding or showing it is finished before
    // LoadIssue runs.
    connect(ui.lvwPublications, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { lvwPublications_ItemClick(item); });
    connect(ui.lvwIssues, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { lvwIssues_ItemClick(item); });

    connect(ui.cmdAddPublication, &QToolButton::clicked, this, &frmBrevant::cmdAddPublication_Click);
    connect(ui.cmdEditPublication, &QToolButton::clicked, this, &frmBrevant::cmdEditPublication_Click);
    connect(ui.cmdRemovePublication, &QToolButton::clicked, this, &frmBrevant::cmdRemovePublication_Click);
    connect(ui.cmdPublicationSettings, &QPushButton::clicked, this, &frmBrevant::cmdPublicationSettings_Click);
    connect(ui.cmdEditIssue, &QToolButton::clicked, this, &frmBrevant::cmdEditIssue_Click);
    connect(ui.cmdRemoveIssue, &QToolButton::clicked, this, &frmBrevant::cmdRemoveIssue_Click);
}

// Each list: its presses, double-clicks and keys; the popup menu watches them by itself.
void frmBrevant::hookPaneList(QTreeWidget *list, void (frmBrevant::*mouseDown)(int, const QPoint &),
                              void (frmBrevant::*dblClick)(const QPoint &), void (frmBrevant::*keyPress)(int),
                              void (frmBrevant::*keyUp)(int))
{
    // The mouse events of a scrolling list arrive at its viewport, not at the list itself, and
    // itemAt expects viewport coordinates, so the position can be passed on as it is.
    PaneEventHook::attach(m_oPaneHooks.get(), list->viewport(), [this, mouseDown, dblClick](QObject *, QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            // A press soon after the last one, close to it, is the second of a double-click.
            const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
            const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
            // A last press time of 0 means there is no press to pair with. With an interval of 400
            // ms, a press at 1000 is a first one and a press at 1200 close by is the second of a
            // pair.
            m_bSecondPressOfDoubleClick = m_lastIssuePressTime != 0 &&
                                          mouse->timestamp() - m_lastIssuePressTime < quint64(interval) &&
                                          (at - m_lastIssuePressAt).manhattanLength() <= distance;
            // The second press clears the time so that a third cannot pair with it: after presses
            // at 1000 and 1200, one at 1300 counts as a first press again.
            m_lastIssuePressTime = m_bSecondPressOfDoubleClick ? 0 : mouse->timestamp();
            m_lastIssuePressAt = at;
            (this->*mouseDown)(VbInput::button(mouse->button()), at);
            // The flag holds only while the MouseDown handler runs; left set, it would make a
            // later reader ignore an ordinary press.
            m_bSecondPressOfDoubleClick = false;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Double-clicks of the other buttons are left to the list and neither open nor add
            // anything.
            if (mouse->button() != Qt::LeftButton)
                return false;
            // A double-click arrives as its own event type and does not pass through the MouseDown
            // handlers, which otherwise keep this position.
            m_lastListPress = mouse->position().toPoint();
            (this->*dblClick)(m_lastListPress);
            return true;
        }
        return false;
    });
    // The two callbacks speak different codes: keyPress gets a character code, where Enter is 13,
    // and keyUp gets a key code such as VbInput::KeyDelete.
    PaneEventHook::attachListKeys(
        m_oPaneHooks.get(), list, [this, keyPress](int keyAscii) { (this->*keyPress)(keyAscii); },
        [this, keyUp](int keyCode) { (this->*keyUp)(keyCode); });
}

void frmBrevant::txtPublicationTitle_MouseDown()
{
    m_ui->txtPublicationTitle->setProperty("Tag", QStringLiteral("m"));
}

void frmBrevant::txtPublicationTitle_GotFocus()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_txtPublicationTitle_GotFocus"),
                    [&] { modExtLib::SelectAllText(m_ui->txtPublicationTitle, false); });
}

void frmBrevant::txtPublicationTitle_KeyPress(int &keyAscii)
{
    if (keyAscii != 13)
        return;
    // Zero tells the hook that the key is used up, so the box doesn't handle Enter a second time.
    keyAscii = 0;
    // Enter moves on as Tab does once this key is done with; leaving the box stores the title.
    modExtLib::MoveOnAsTab(this);
}

// Stores an edited title in the current row of m_oNewsletters, whatever the list has selected by
// now. When the user clicks another entry, the focus leaves at the press while LoadPublication
// waits for the release, so the current row is still the one the text belongs to.
void frmBrevant::txtPublicationTitle_LostFocus()
{
    QLineEdit *title = m_ui->txtPublicationTitle;
    title->setProperty("Tag", QString());
    // Without an open recordset or a current row there is nothing to compare with or write to, for
    // example before the first publication has been loaded.
    if (!m_oNewsletters.isOpen() || m_oNewsletters.EOF_())
        return;
    ErrorTrap::call(QStringLiteral("frmBrevant_txtPublicationTitle_LostFocus"), [&] {
        const QString text = title->text();
        const QString stored =
            modExtLib::ValueOrDefault(m_oNewsletters.value(QStringLiteral("PublicationName")), QString()).toString();
        // Just passing through the box writes nothing to the database.
        if (text == stored)
            return;
        if (text.isEmpty()) {
            // A publication keeps a name: the emptied box shows the stored one again, as it does
            // when the publication is opened.
            title->setText(stored.isEmpty() ? QStringLiteral("New Publication") : stored);
            return;
        }
        // The list entry and the tree node share one key, the prefix followed by the id:
        // publication 7 is "!publication7" in both. Either lookup may find nothing, hence the
        // tests below.
        const QString key = QStringLiteral("!publication") + m_oNewsletters.value(QStringLiteral("PublicationID")).toString();
        m_oNewsletters.Update({{QStringLiteral("PublicationName"), text}});
        // The publication's own entry and node, whichever are selected now.
        if (QTreeWidgetItem *entry = ListItem(m_ui->lvwPublications, key))
            entry->setText(0, text);
        if (QTreeWidgetItem *n = node(key))
            n->setText(0, text);
        m_ui->labActive->setText(text);
    });
}

void frmBrevant::lvwPublications_MouseDown(int button, const QPoint &at)
{
    Q_UNUSED(button)
    m_lastListPress = at;
}

void frmBrevant::lvwPublications_ItemClick(QTreeWidgetItem *item)
{
    // LoadPublication reads the list's own selection and not this item, so it relies on the click
    // having selected the entry.
    if (item)
        LoadPublication();
}

void frmBrevant::lvwPublications_DblClick(const QPoint &at)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwPublications_DblClick"), [&] {
        // A double-click on the empty part of the list adds a publication; one on an entry opens
        // it.
        if (!m_ui->lvwPublications->itemAt(at)) {
            cmdAddPublication_Click();
            return;
        }
        openSelectedPublication();
    });
}

// The shared way in for the double-click, Enter and the edit button, so an error is reported under
// the edit button's name whichever was used. With nothing selected it does nothing.
void frmBrevant::openSelectedPublication()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdEditPublication_Click"), [&] {
        if (QTreeWidgetItem *entry = selectedOnly(m_ui->lvwPublications))
            showNode(NavigationTree::key(entry), Unfold::Node);
    });
}

void frmBrevant::lvwPublications_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        openSelectedPublication();
}

void frmBrevant::lvwPublications_KeyUp(int keyCode)
{
    // The context-menu key and the right button open the shared popup through the menu's own
    // watch on the list.
    if (keyCode == VbInput::KeyDelete)
        cmdRemovePublication_Click();
}

void frmBrevant::cmdEditPublication_Click()
{
    openSelectedPublication();
}

void frmBrevant::lvwIssues_MouseDown(int button, const QPoint &at)
{
    Q_UNUSED(button)
    m_lastListPress = at;
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwIssues_MouseDown"), [&] {
        QTreeWidget *issues = m_ui->lvwIssues;
        QTreeWidgetItem *item = issues->itemAt(at);
        // Only a press on an entry, within the column that shows its visibility, switches the
        // issue. The second press of a double-click is left out, or it would undo what the first
        // one did.
        if (!item || !VisibleListDelegate::inVisibleColumn(issues, at) || m_bSecondPressOfDoubleClick)
            return;
        // Column 1 holds "1" for a hidden issue; any other text, also an empty one, counts as
        // shown. A press on "0" gives hide = true and writes "1", and the next press on that "1"
        // gives false and writes "0".
        const bool hide = VB::Val(item->text(1)) != 1;
        const qint32 id = NavigationTree::tag(item).toInt();
        const QString key = QStringLiteral("!issue") + QString::number(id);
        Views()->Archived(key); // an issue the flags do not know yet gets its flag, so the change lasts
        Views()->SetArchived(key, hide);
        item->setText(1, hide ? QStringLiteral("1") : QStringLiteral("0"));
        if (hide) {
            NavigationTree::setImage(item, ImageList1::IssueHidden);
            // Only the tree loses the issue. Its entry stays in the list, which is where it can be
            // shown again.
            TreeView1()->removeNode(key);
        } else {
            NavigationTree::setImage(item, ImageList1::Issue);
            PublicationLoader::InsertIssue(*TreeView1(), id);
        }
        // Repaints the list so that the changed column and image appear at once.
        issues->viewport()->update();
    });
}

void frmBrevant::lvwIssues_ItemClick(QTreeWidgetItem *item)
{
    if (item)
        LoadIssue();
}

void frmBrevant::lvwIssues_DblClick(const QPoint &at)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwIssues_DblClick"), [&] {
        paneListDblClick(m_ui->lvwIssues, at, &frmBrevant::cmdAddIssue_Click, &frmBrevant::openSelectedIssue);
    });
}

void frmBrevant::openSelectedIssue()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdEditIssue_Click"), [&] {
        QTreeWidgetItem *entry = selectedOnly(m_ui->lvwIssues);
        if (!entry)
            return;
        // The id is needed to put the issue back into the tree, the key to find its flag and its
        // node.
        const qint32 id = NavigationTree::tag(entry).toInt();
        const QString key = NavigationTree::key(entry);
        // showNode needs a node to go to, and hiding an issue removed it. The flag, the list entry
        // and the node are therefore restored before showNode is called.
        if (VB::Val(entry->text(1)) == 1) {
            // A hidden issue opened is shown again first.
            entry->setText(1, QStringLiteral("0"));
            NavigationTree::setImage(entry, ImageList1::Issue);
            Views()->Archived(key);
            Views()->SetArchived(key, false);
            PublicationLoader::InsertIssue(*TreeView1(), id);
        }
        showNode(key);
    });
}

void frmBrevant::lvwIssues_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        openSelectedIssue();
}

void frmBrevant::lvwIssues_KeyUp(int keyCode)
{
    if (keyCode == VbInput::KeyDelete)
        cmdRemoveIssue_Click();
}

void frmBrevant::cmdEditIssue_Click()
{
    openSelectedIssue();
}

// ---- New publication and publication settings ---------------------------------------------------

namespace {

// The dialog's answers into a publication's settings file; what the dialog does not show keeps
// its stored value.
void copySettings(const frmPublicationSettings &dialog, clsSettings &settings)
{
    // The name is not among these fields: it is kept in the Publication table and written by the
    // callers. Both callers set the working folder and the publication id on the settings object
    // before calling this.
    settings.m_lDefaultFTP = dialog.m_lDefaultFTP;
    settings.m_lDefaultMailingList = dialog.m_lDefaultMailingList;
    settings.m_lDefaultTemplate = dialog.m_lDefaultTemplate;
    settings.m_sDefaultFTPFolder = dialog.m_sDefaultFTPFolder;
    settings.m_sExtension = dialog.m_sExtension;
    settings.m_sDateFormat = dialog.m_sDateFormat;
    settings.m_sWebFileName = dialog.m_sWebFileName;
    settings.m_lArticleEntry = dialog.m_lArticleEntry;
}

}

void frmBrevant::cmdAddPublication_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdAddPublication_Click"));
    // Declared outside the steps because askNewItem fills it and later steps still read the
    // answers from it.
    std::unique_ptr<frmPublicationSettings> dialog;
    qint32 id = 0;
    QString name;
    // The steps are joined by &&, so each one runs only if those before it returned true. The row
    // comes first because its new id is needed for the settings file and for the key of the list
    // entry and the tree node.
    askNewItem(trap, dialog) && snapshotStep(trap, [&] {
        offerTemplate(dialog->m_lDefaultTemplate);
        // No empty name is stored: the dialog's own default stands in for it.
        name = dialog->PublicationName.isEmpty() ? QStringLiteral("New Publication") : dialog->PublicationName;
        id = qint32(m_oNewsletters.AddNew({{QStringLiteral("PublicationName"), name},
                                           {QStringLiteral("PublicationTypeID"), 0}}));
    }) && snapshotStep(trap, [&] {
        // Members picked for another publication's mailing must not carry over to the new one.
        Recipients()->Clear();
        ProofRecipients()->Clear();
    }) && snapshotStep(trap, [&] {
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setPublicationID(id);
        copySettings(*dialog, settings);
        settings.SavePublication();
    }) && snapshotStep(trap, [&] {
        // One key serves the list entry and the node, so that opening, renaming and removing can
        // go from one to the other. The node has to exist before showNode(key) is called.
        const QString key = PaneListLoader::Key(Publications, id);
        TreeView1()->addNode(QStringLiteral("_publications"), key, name, ImageList1::Publication, id);
        NavigationTree::addListItem(ui.lvwPublications, key, id, name, ImageList1::Publication);
        ConfigureColumnWidth(QStringLiteral("publications"));
        showNode(key);
        enableEntryCommands(ui.lvwPublications, ui.cmdEditPublication, ui.cmdRemovePublication);
    });
    // Stands outside the chain, so it also runs when the dialog was cancelled or a step stopped
    // the rest.
    HideSnapshotAfterDialog();
}

void frmBrevant::cmdPublicationSettings_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdPublicationSettings_Click"));
    std::unique_ptr<frmPublicationSettings> dialog;
    qint32 id = 0;
    QString oldName;
    bool issueCase = false;
    // A return inside a step ends only that step's lambda and doesn't by itself stop the chain.
    // This flag does so when no publication is selected; it also guarantees that the dialog exists
    // before OKToSave is read.
    bool chosen = false;
    snapshotStep(trap, [&] {
        TakeSnapshot();
        dialog = std::make_unique<frmPublicationSettings>(this);
        dialog->setWorkingFolder(m_sWorkingFolder);
        QTreeWidgetItem *selected = TreeView1()->currentItem();
        // The command can run with an issue as the current node. The publication is then the
        // node's parent, and the list's selection is not consulted.
        issueCase = selected && NavigationTree::key(selected).contains(QLatin1String("!issue"), Qt::CaseInsensitive);
        if (issueCase) {
            // Run by the publish check from an issue: the issue's publication.
            id = NavigationTree::tag(selected->parent()).toInt();
            QTreeWidgetItem *entry = ListItem(ui.lvwPublications, PaneListLoader::Key(Publications, id));
            oldName = entry ? entry->text(0) : QString();
        } else {
            QTreeWidgetItem *entry = selectedOnly(ui.lvwPublications);
            if (!entry)
                return;
            id = NavigationTree::tag(entry).toInt();
            // The title box holds the name of the publication last loaded into the pane; an entry
            // picked in the list by the right button alone has not been loaded.
            oldName = m_oNewsletters.value(QStringLiteral("PublicationID")).toInt() == id ? ui.txtPublicationTitle->text()
                                                                                          : entry->text(0);
        }
        chosen = true;
        dialog->PublicationName = oldName;
        dialog->m_lPublicationID = id;
        dialog->exec();
    }) && chosen && dialog->OKToSave && snapshotStep(trap, [&] {
        // The template is offered at one of two points: here when started from an issue, or as the
        // last step when started from the publication pane. The two conditions exclude each other.
        if (issueCase)
            offerTemplate(dialog->m_lDefaultTemplate);
    }) && snapshotStep(trap, [&] {
        // An emptied name keeps the old one.
        const QString newName = dialog->PublicationName;
        // Leaves the renaming step only; the settings are still saved by the steps that follow.
        if (newName.isEmpty() || newName == oldName)
            return;
        // Update writes to the current row, which may belong to another publication: the one last
        // loaded rather than the one selected by the right button or owning the issue.
        if (m_oNewsletters.value(QStringLiteral("PublicationID")).toInt() != id)
            m_oNewsletters.FindFirst(QStringLiteral("PublicationID"), id);
        // Checked again because the search may find no such row. The name is then left alone
        // instead of being written to a different publication.
        if (m_oNewsletters.value(QStringLiteral("PublicationID")).toInt() != id)
            return;
        m_oNewsletters.Update({{QStringLiteral("PublicationName"), newName}});
        const QString key = PaneListLoader::Key(Publications, id);
        // Started from an issue, the renaming reaches the table, the list and the tree, but the
        // title box and the heading label keep their text.
        if (!issueCase)
            ui.txtPublicationTitle->setText(newName);
        if (QTreeWidgetItem *entry = ListItem(ui.lvwPublications, key))
            entry->setText(0, newName);
        if (QTreeWidgetItem *n = node(key))
            n->setText(0, newName);
        if (!issueCase)
            ui.labActive->setText(newName);
    }) && snapshotStep(trap, [&] {
        // The stored mailing list must be compared before copySettings overwrites it. If list 3
        // was stored and the dialog says 5, the picks are dropped; if it still says 3, they are
        // kept.
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setPublicationID(id);
        // The picked recipients came from the default mailing list; another list makes them void.
        if (settings.m_lDefaultMailingList != dialog->m_lDefaultMailingList) {
            Recipients()->Clear();
            ProofRecipients()->Clear();
        }
        copySettings(*dialog, settings);
        settings.SavePublication();
    }) && snapshotStep(trap, [&] {
        if (!issueCase)
            offerTemplate(dialog->m_lDefaultTemplate);
    });
    HideSnapshotAfterDialog();
}

// ---- Removing issues and publications ------------------------------------------------------------

void frmBrevant::cmdRemoveIssue_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdRemoveIssue_Click"), [&] {
        QTreeWidgetItem *entry = selectedOnly(ui.lvwIssues);
        if (!entry)
            return;
        // A true answer from askDelete means the user did not agree, so nothing has been touched
        // yet.
        if (!askDelete(entry, QStringLiteral("Delete Issue?")))
            return;
        const qint32 id = NavigationTree::tag(entry).toInt();
        // The database goes first: if this throws, the rest of the lambda is skipped and the entry
        // and its node stay in view.
        PublicationLoader::RemoveIssue(modBrevant::m_oMainDatabase, id);
        if (m_oIssues.isOpen())
            m_oIssues.requery();
        // A hidden issue, marked "1", has no node in the tree, so only a shown one is taken out
        // there.
        if (VB::Val(entry->text(1)) == 0)
            TreeView1()->removeNode(NavigationTree::key(entry));
        // Deleting the item also takes it out of the list. Its tag, text and key must be read
        // before this line, and the column width and the commands are brought up to date after it,
        // from the shortened list.
        delete entry;
        ConfigureColumnWidth(QStringLiteral("issues"));
        enableEntryCommands(ui.lvwIssues, ui.cmdEditIssue, ui.cmdRemoveIssue);
    });
}

void frmBrevant::cmdRemovePublication_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdRemovePublication_Click"), [&] {
        QTreeWidgetItem *entry = selectedOnly(ui.lvwPublications);
        if (!entry)
            return;
        if (!askDelete(entry, QStringLiteral("Delete Publication?")))
            return;
        const qint32 id = NavigationTree::tag(entry).toInt();
        // As with an issue, the rows go first and the entry and node after them, so a failure here
        // leaves the display as it was.
        PublicationLoader::RemovePublication(modBrevant::m_oMainDatabase, id);
        m_oNewsletters.requery();
        // The issue recordset is open only once a publication has been loaded. It may hold the
        // issues of the one just removed, so it is read again too.
        if (m_oIssues.isOpen())
            m_oIssues.requery();
        // The key is taken from the entry, so the node has to be removed before the entry is
        // deleted.
        TreeView1()->removeNode(NavigationTree::key(entry));
        delete entry;
        ConfigureColumnWidth(QStringLiteral("publications"));
        enableEntryCommands(ui.lvwPublications, ui.cmdEditPublication, ui.cmdRemovePublication);
    });
}
