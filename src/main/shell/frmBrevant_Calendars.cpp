// The main window's calendar list pane: adding, opening, hiding, showing and deleting calendars,
// the list's keys and presses, and the name the calendar pane reports.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/calendar/frmCalendarSettings.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/VisibleListDelegate.h"
#include "main/ground/clsViews.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "platform/VbInput.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Text.h"

#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

const frmBrevant::PaneListKind CalendarEntries{"Calendar", "!calendar", ImageList1::Calendar, ImageList1::CalendarHidden};

QTreeWidgetItem *selectedCalendar(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QString calendarKey(qint32 id)
{
    return QStringLiteral("!calendar") + QString::number(id);
}

}

void frmBrevant::connectCalendarPanes()
{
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

void frmBrevant::cmdAddCalendar_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdAddCalendar_Click"));
    std::unique_ptr<frmCalendarSettings> dialog;
    qint32 id = 0;
    QString name;
    snapshotStep(trap, [&] {
        TakeSnapshot();
        dialog = std::make_unique<frmCalendarSettings>(this);
        dialog->setWorkingFolder(m_sWorkingFolder);
        dialog->exec();
    }) && dialog->OKToSave && snapshotStep(trap, [&] {
        VerifyTemplate(dialog->m_lDefaultTemplate);
        if (dialog->m_lDefaultTemplate > 0)
            InsertTreeNode(QStringLiteral("Template"), dialog->m_lDefaultTemplate);
        name = dialog->PublicationName.isEmpty() ? QStringLiteral("New Calendar") : dialog->PublicationName;
        id = qint32(m_oCalendars.AddNew({{QStringLiteral("PublicationName"), name}, {QStringLiteral("PublicationTypeID"), 1}}));
    }) && snapshotStep(trap, [&] {
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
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
        const QString key = calendarKey(id);
        TreeView1()->addNode(QStringLiteral("_calendars"), key, name, ImageList1::Calendar, id);
        QTreeWidgetItem *entry = NavigationTree::addListItem(ui.lvwCalendars, key, id, name, ImageList1::Calendar);
        entry->setText(1, QStringLiteral("0"));
        ConfigureColumnWidth(QStringLiteral("calendars"));
        ui.lvwCalendars->setCurrentItem(entry);
        if (QTreeWidgetItem *n = node(key)) {
            TreeView1()->setCurrentItem(n);
            TreeView1_NodeClick(n);
        }
        ui.cmdEditCalendar->setEnabled(true);
        ui.cmdRemoveCalendar->setEnabled(true);
    });
    HideSnapshotAfterDialog();
}

void frmBrevant::cmdEditCalendar_Click()
{
    if (!selectedCalendar(m_ui->lvwCalendars)) {
        cmdAddCalendar_Click();
        return;
    }
    openSelectedCalendar();
}

void frmBrevant::openSelectedCalendar()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwCalendars_DblClick"), [&] {
        QTreeWidgetItem *entry = selectedCalendar(m_ui->lvwCalendars);
        if (!entry)
            return;
        const QString key = NavigationTree::key(entry);
        showEntryInTree(entry, CalendarEntries); // a hidden calendar opened is shown again first
        if (QTreeWidgetItem *n = node(key)) {
            TreeView1()->setCurrentItem(n);
            n->setExpanded(true);
            TreeView1_NodeClick(n);
        }
    });
}

void frmBrevant::lvwCalendars_MouseDown(int button, const QPoint &at)
{
    Q_UNUSED(button)
    m_lastListPress = at;
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwCalendars_MouseDown"), [&] { toggleVisibleEntry(m_ui->lvwCalendars, at, CalendarEntries); });
}

void frmBrevant::lvwCalendars_DblClick(const QPoint &at)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwCalendars_DblClick"), [&] {
        QTreeWidget *calendars = m_ui->lvwCalendars;
        if (!calendars->itemAt(at)) {
            cmdAddCalendar_Click();
            return;
        }
        // A double-click in the "Visible" column has toggled the calendar on its press; it opens nothing.
        const int firstRight = calendars->header()->sectionViewportPosition(0) + calendars->header()->sectionSize(0);
        if (at.x() >= firstRight)
            return;
        openSelectedCalendar();
    });
}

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
        const int answer = MessageBox::show(
            QStringLiteral("Are you sure that you want to delete ") + entry->text(0) + QLatin1Char('?'),
            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2, QStringLiteral("Delete Calendar?"), this);
        if (answer != MessageBox::Yes)
            return;
        const qint32 id = NavigationTree::tag(entry).toInt();
        const QString key = NavigationTree::key(entry);
        modBrevant::m_oMainDatabase.remove(QStringLiteral("Publication"), QStringLiteral("PublicationID"), id);
        if (m_oCalendars.isOpen())
            m_oCalendars.requery();
        TreeView1()->removeNode(key);
        delete entry;
        ConfigureColumnWidth(QStringLiteral("calendars"));
        const bool any = ui.lvwCalendars->topLevelItemCount() > 0;
        ui.cmdEditCalendar->setEnabled(any);
        ui.cmdRemoveCalendar->setEnabled(any);
    });
}

void frmBrevant::lvwCalendars_ItemClick(QTreeWidgetItem *item)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwCalendars_ItemClick"), [&] {
        if (!item)
            return;
        const qint32 id = NavigationTree::tag(item).toInt();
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
        if (m_oCalendars.EOF_() || m_oCalendars.value(QStringLiteral("PublicationID")).toInt() != id)
            m_oCalendars.FindFirst(QStringLiteral("PublicationID"), id);
        if (m_oCalendars.NoMatch())
            return;
        m_oCalendars.Update({{QStringLiteral("PublicationName"), name}});
        const QString key = calendarKey(id);
        for (int i = 0; i < ui.lvwCalendars->topLevelItemCount(); ++i)
            if (NavigationTree::key(ui.lvwCalendars->topLevelItem(i)) == key)
                ui.lvwCalendars->topLevelItem(i)->setText(0, name);
        if (QTreeWidgetItem *n = node(key))
            n->setText(0, name);
        ui.labActive->setText(name);
    });
}
