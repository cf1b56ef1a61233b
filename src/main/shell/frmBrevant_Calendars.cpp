// The main window's calendar list pane: adding, opening, hiding, showing and deleting calendars,
// the list's keys and presses, and the name the calendar pane reports.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/calendar/frmCalendarSettings.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PaneListLoader.h"
#include "main/ground/VisibleListDelegate.h"
#include "main/ground/clsViews.h"
#include "platform/VBCompat.h"
#include "platform/VbInput.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Text.h"

#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

using PaneListLoader::Calendars;

// Runs the calendar list and keeps three things in step: the Publication rows read through
// m_oCalendars, the list entries and the tree nodes. A list entry carries the publication id as
// its tag and a key built from that id, and the tree node has the same key, so the id leads to all
// three. Buttons, keys and double clicks end in the same few routines for adding, opening and
// deleting. Clicking an entry moves m_oCalendars to its row and loads the activities pane; when
// the pane reports a new name, its calendar id leads back to the row and the labels.
QTreeWidgetItem *selectedCalendar(QTreeWidget *list)
{
    return PaneListLoader::SelectedItem(list, false);
}

}

void frmBrevant::connectCalendarPanes()
{
    // Qt adds another connection when the same connect is repeated, so without this flag a second
    // call would make one click on Add run the command twice.
    if (m_bCalendarPanesConnected)
        return;
    m_bCalendarPanesConnected = true;
    Ui::frmBrevant &ui = *m_ui;
    ui.cmdAddCalendar->setToolTip(QStringLiteral("Add a Calendar"));
    ui.cmdEditCalendar->setToolTip(QStringLiteral("Edit the selected Calendar"));
    ui.cmdRemoveCalendar->setToolTip(QStringLiteral("Delete the selected Calendar"));
    connect(ui.cmdAddCalendar, &QToolButton::clicked, this, &frmBrevant::cmdAddCalendar_Click);
    connect(ui.cmdEditCalendar, &QToolButton::clicked, this, &frmBrevant::cmdEditCalendar_Click);
    connect(ui.cmdRemoveCalendar, &QToolButton::clicked, this, &frmBrevant::cmdRemoveCalendar_Click);
    connect(ui.lvwCalendars, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { lvwCalendars_ItemClick(item); });
    // The popup menu (right button, context-menu key) watches the list by itself.
    hookPaneList(ui.lvwCalendars, &frmBrevant::lvwCalendars_MouseDown, &frmBrevant::lvwCalendars_DblClick,
                 &frmBrevant::lvwCalendars_KeyPress, &frmBrevant::lvwCalendars_KeyUp);
    connect(ui.ctlActivities1, &ctlActivities::ChangeName, this, &frmBrevant::ctlActivities1_ChangeName);
}

// The steps are joined by &&, so once one returns false no later one runs. HideSnapshotAfterDialog
// stands outside the chain and is called wherever it stopped. The dialog, id and name are declared
// out here because later steps read what earlier ones set.
void frmBrevant::cmdAddCalendar_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdAddCalendar_Click"));
    std::unique_ptr<frmCalendarSettings> dialog;
    qint32 id = 0;
    QString name;
    askNewItem(trap, dialog) && snapshotStep(trap, [&] {
        offerTemplate(dialog->m_lDefaultTemplate);
        // An empty name from the dialog is stored as "New Calendar", and the same string then
        // labels the node and the list entry.
        name = dialog->PublicationName.isEmpty() ? QStringLiteral("New Calendar") : dialog->PublicationName;
        id = qint32(m_oCalendars.AddNew({{QStringLiteral("PublicationName"), name}, {QStringLiteral("PublicationTypeID"), 1}}));
    }) && snapshotStep(trap, [&] {
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        // The settings are filed under the id that AddNew returned, so the row has to be added
        // before this step.
        settings.setPublicationID(id);
        settings.m_lDefaultFTP = dialog->m_lDefaultFTP;
        settings.m_lDefaultMailingList = 0;
        settings.m_lDefaultTemplate = dialog->m_lDefaultTemplate;
        settings.m_sDefaultFTPFolder = dialog->m_sDefaultFTPFolder;
        settings.m_sExtension = dialog->m_sExtension;
        settings.m_sDateFormat = dialog->m_sDateFormat;
        settings.m_sWebFileName = dialog->m_sWebFileName;
        settings.m_lCalendarMonths = dialog->m_lCalendarMonths;
        settings.SavePublication();
    }) && snapshotStep(trap, [&] {
        // Node and entry must share this key: deleting finds the node by the entry's key, and
        // renaming looks up both by it.
        const QString key = PaneListLoader::Key(Calendars, id);
        TreeView1()->addNode(QStringLiteral("_calendars"), key, name, ImageList1::Calendar, id);
        QTreeWidgetItem *entry =
            NavigationTree::addListItem(ui.lvwCalendars, key, id, name, ImageList1::Calendar, QStringLiteral("0"));
        ConfigureColumnWidth(QStringLiteral("calendars"));
        ui.lvwCalendars->setCurrentItem(entry);
        showNode(key);
        enableEntryCommands(ui.lvwCalendars, ui.cmdEditCalendar, ui.cmdRemoveCalendar);
    });
    HideSnapshotAfterDialog();
}

void frmBrevant::cmdEditCalendar_Click()
{
    // With nothing selected, Edit starts a new calendar instead.
    if (!selectedCalendar(m_ui->lvwCalendars)) {
        cmdAddCalendar_Click();
        return;
    }
    openSelectedCalendar();
}

// The Edit button, Enter and a double click on an entry open a calendar through here, so all of
// them run under the double click's trap name.
void frmBrevant::openSelectedCalendar()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwCalendars_DblClick"), [&] {
        QTreeWidgetItem *entry = selectedCalendar(m_ui->lvwCalendars);
        if (!entry)
            return;
        showEntryInTree(entry, Calendars); // a hidden calendar opened is shown again first
        showNode(NavigationTree::key(entry), Unfold::Node);
    });
}

void frmBrevant::lvwCalendars_MouseDown(int button, const QPoint &at)
{
    // The toggle goes by the point alone, whichever button was pressed. The point is kept in the
    // same member that the card list uses for its own presses.
    Q_UNUSED(button)
    m_lastListPress = at;
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwCalendars_MouseDown"), [&] { toggleVisibleEntry(m_ui->lvwCalendars, at, Calendars); });
}

void frmBrevant::lvwCalendars_DblClick(const QPoint &at)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwCalendars_DblClick"), [&] {
        paneListDblClick(m_ui->lvwCalendars, at, &frmBrevant::cmdAddCalendar_Click, &frmBrevant::openSelectedCalendar);
    });
}

// 13 is the carriage return. Enter opens the selected calendar wherever the last press fell, while
// the card list's Enter goes by that press.
void frmBrevant::lvwCalendars_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        openSelectedCalendar();
}

void frmBrevant::lvwCalendars_KeyUp(int keyCode)
{
    if (keyCode == VbInput::KeyDelete)
        cmdRemoveCalendar_Click();
}

void frmBrevant::cmdRemoveCalendar_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdRemoveCalendar_Click"), [&] {
        QTreeWidgetItem *entry = selectedCalendar(ui.lvwCalendars);
        if (!entry)
            return;
        if (!askDelete(entry, QStringLiteral("Delete Calendar?")))
            return;
        // Id and key are copied first because the entry they come from is deleted below. The row
        // goes before the node and the entry, so if removing it throws, the calendar is still
        // listed.
        const qint32 id = NavigationTree::tag(entry).toInt();
        const QString key = NavigationTree::key(entry);
        modBrevant::m_oMainDatabase.remove(QStringLiteral("Publication"), QStringLiteral("PublicationID"), id);
        if (m_oCalendars.isOpen())
            m_oCalendars.requery();
        TreeView1()->removeNode(key);
        delete entry;
        ConfigureColumnWidth(QStringLiteral("calendars"));
        enableEntryCommands(ui.lvwCalendars, ui.cmdEditCalendar, ui.cmdRemoveCalendar);
    });
}

void frmBrevant::lvwCalendars_ItemClick(QTreeWidgetItem *item)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwCalendars_ItemClick"), [&] {
        if (!item)
            return;
        const qint32 id = NavigationTree::tag(item).toInt();
        // Leaves the recordset on the clicked calendar, so a rename from the pane usually finds
        // its row without a search.
        m_oCalendars.FindFirst(QStringLiteral("PublicationID"), id);
        m_ui->ctlActivities1->setCalendarID(id);
        m_ui->ctlActivities1->setCalendarName(item->text(0));
    });
}

void frmBrevant::ctlActivities_cmdAddActivity_Click()
{
    m_ui->ctlActivities1->cmdAddActivity_Click();
}

void frmBrevant::ctlActivities_cmdCalendarSettings_Click()
{
    // From the list the pane may still hold the calendar clicked before: a right press selects
    // another one without loading it.
    QTreeWidgetItem *current = TreeView1()->currentItem();
    if (current && NavigationTree::key(current) == QLatin1String("_calendars")) {
        QTreeWidgetItem *entry = selectedCalendar(m_ui->lvwCalendars);
        if (!entry)
            return;
        lvwCalendars_ItemClick(entry);
    }
    m_ui->ctlActivities1->cmdCalendarSettings_Click();
}

void frmBrevant::ctlActivities1_ChangeName(const QString &name)
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap::call(QStringLiteral("frmBrevant_ctlActivities1_ChangeName"), [&] {
        const qint32 id = ui.ctlActivities1->CalendarID();
        if (!m_oCalendars.isOpen() || id == 0)
            return;
        // The recordset may be past its end, so EOF_ is tested before a value is read. It may also
        // stand on another calendar: with the pane on 7 and the recordset on 9, FindFirst moves to
        // 7, and without it the new name would go to 9.
        if (m_oCalendars.EOF_() || m_oCalendars.value(QStringLiteral("PublicationID")).toInt() != id)
            m_oCalendars.FindFirst(QStringLiteral("PublicationID"), id);
        if (m_oCalendars.NoMatch())
            return;
        // The row is written first, so an error here leaves the old name in the list, the tree and
        // the heading.
        m_oCalendars.Update({{QStringLiteral("PublicationName"), name}});
        const QString key = PaneListLoader::Key(Calendars, id);
        for (int i = 0; i < ui.lvwCalendars->topLevelItemCount(); ++i)
            if (NavigationTree::key(ui.lvwCalendars->topLevelItem(i)) == key)
                ui.lvwCalendars->topLevelItem(i)->setText(0, name);
        if (QTreeWidgetItem *n = node(key))
            n->setText(0, name);
        ui.labActive->setText(name);
    });
}
