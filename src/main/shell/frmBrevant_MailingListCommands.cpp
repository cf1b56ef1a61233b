// The main window's mailing-list commands: a new list, removing the selected list, the Tools
// menu's settings of the selected list, and the member search.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/ground/MailingListLoader.h"
#include "main/ground/PaneListLoader.h"

#include "main/members/clsMembers.h"
#include "main/members/frmFind.h"
#include "main/members/frmMailingListSettings.h"
#include "main/members/modMailingLists.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationTree.h"
#include "shared/settings/ErrorTrap.h"

#include <QToolButton>
#include <QTreeWidget>

void frmBrevant::setupMailingListCommands()
{
    connect(m_ui->cmdAddMailingList, &QToolButton::clicked, this, &frmBrevant::cmdAddMailingList_Click);
    connect(m_ui->cmdRemoveMailingList, &QToolButton::clicked, this, &frmBrevant::cmdRemoveMailingList_Click);
}

bool frmBrevant::snapshotStep(ErrorTrap &trap, const std::function<void()> &body)
{
    // The tree's picture never stays over the tree, whatever step fails.
    return trap.run([&] {
        try {
            body();
        } catch (...) {
            m_ui->picSnapshot->setVisible(false);
            throw;
        }
    });
}

QTreeWidgetItem *frmBrevant::selectedMailingListItem() const
{
    return PaneListLoader::SelectedItem(m_ui->lvwMailingLists);
}

void frmBrevant::cmdAddMailingList_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdAddMailingList_Click"));
    const auto step = [&](const std::function<void()> &body) { return snapshotStep(trap, body); };
    bool store = false;
    qint32 id = 0;
    QString name;
    MailingListFields fields;
    step([&] { TakeSnapshot(); });
    if (!trap.hasLeft()) {
        step([&] { store = frmMailingListSettings::AskNewList(this, m_sWorkingFolder, name, fields); });
    }
    if (store && !trap.hasLeft()) {
        step([&] {
            id = modMailingLists::CreateMailingList(m_sWorkingFolder, name, fields);
            m_oMailingLists.requery();
            m_oMailingLists.FindFirst(QStringLiteral("MailingListID"), id);
        });
        if (!trap.hasLeft() && id != 0) {
            QTreeWidget *lists = m_ui->lvwMailingLists;
            const QString key = QStringLiteral("!mailinglist") + QString::number(id);
            step([&] { InsertTreeNode(QStringLiteral("Mailing List"), id); });
            step([&] {
                const QString stored = m_oMailingLists.value(QStringLiteral("MailingListName")).toString();
                MailingListLoader::AddListItem(lists, id, stored);
            });
            step([&] { showNode(key); });
            step([&] {
                enableEntryCommands(lists, m_ui->cmdEditMailingList, m_ui->cmdRemoveMailingList);
            });
        }
    }
    if (!trap.hasLeft())
        step([&] { HideSnapshotAfterDialog(); });
    m_ui->picSnapshot->setVisible(false);
}

void frmBrevant::cmdRemoveMailingList_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdRemoveMailingList_Click"), [&] {
        QTreeWidget *lists = m_ui->lvwMailingLists;
        QTreeWidgetItem *entry = selectedMailingListItem();
        if (!entry)
            return;
        const qint32 id = NavigationTree::tag(entry).toInt();
        if (!modMailingLists::ConfirmAndRemove(m_sWorkingFolder, id, false, this))
            return;
        m_oMailingLists.requery();
        Recipients()->Clear();
        ProofRecipients()->Clear();
        // A hidden list has no node.
        if (entry->text(1) == QLatin1String("0"))
            TreeView1()->removeNode(NavigationTree::key(entry));
        delete entry;
        const bool any = lists->topLevelItemCount() > 0;
        m_ui->cmdEditMailingList->setEnabled(any);
        m_ui->cmdRemoveMailingList->setEnabled(any);
    });
}

void frmBrevant::mnuMailingListSettings_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_mnuMailingListSettings_Click"), [&] { cmdMailingListSettings_Click(); });
}
