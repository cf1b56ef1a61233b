// The main window's mailing-list panes: the list of mailing lists, one list with its members,
// groups, excluded addresses and reply pages, and the member search.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/members/MailingListLoader.h"
#include "main/replies/DataControl.h"
#include "main/shell/MyTab.h"
#include "main/shell/NavigationTree.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Text.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The current item can lack the selection, so a selected current item wins, then the first
// selected one, then the unselected current item. The result is null only when the list has
// neither, and callers have to test for that.
QTreeWidgetItem *selectedEntry(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? item : selected.first();
}

}

// Reopens the record set in name order, which LoadMailingList later searches by ID. An existing
// current entry is left alone; only a filled list without one gets its first entry chosen.
void frmBrevant::LoadMailingLists()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadMailingLists"), [&] {
        m_oMailingLists.open(modBrevant::m_oMainDatabase, QStringLiteral("MailingList"), QStringLiteral("MailingListID"),
                             QStringLiteral("SELECT * FROM MailingList ORDER BY MailingListName"));
        MailingListLoader::LoadMailingLists(*TreeView1());
        // The list view's own default: its first entry selected.
        QTreeWidget *list = m_ui->lvwMailingLists;
        if (list->topLevelItemCount() > 0 && !list->currentItem()) {
            list->setCurrentItem(list->topLevelItem(0));
            list->topLevelItem(0)->setSelected(true);
        }
    });
}

void frmBrevant::LoadMailingList()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadMailingList"), [&] {
        QTreeWidgetItem *entry = selectedEntry(m_ui->lvwMailingLists);
        if (!entry)
            throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
        const qint32 id = NavigationTree::tag(entry).toInt();
        // The title box carries the ID of the list it shows. Calling again for the same list skips
        // the title, groups, excluded addresses and sorted panes, while the bold marks and the tab
        // count below are renewed on every call that gets this far.
        if (m_ui->txtMailingListTitle->property("MailingListID").toInt() != id) {
            m_oMailingLists.FindFirst(QStringLiteral("MailingListID"), id);
            const QString name =
                modExtLib::ValueOrDefault(m_oMailingLists.value(QStringLiteral("MailingListName")), QString()).toString();
            // A NULL or empty name is shown as "New List"; the stored name is not touched.
            m_ui->txtMailingListTitle->setText(name.isEmpty() ? QStringLiteral("New List") : name);
            m_ui->txtMailingListTitle->setProperty("MailingListID", id);

            LoadGroups(0);
            LoadNever();
            cboSort_Click();
            cboSortOldMail_Click();
        }
        MailingListLoader::BoldPublicationsOfList(*TreeView1(), id);

        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setMailingListID(id);
        MyTab *tabs = m_ui->tabMailingList;
        if (settings.m_lSubscriptionUseBVN == 1) {
            tabs->setNumberOfTabs(4);
        } else {
            // Tabs count from 0, so two tabs leave only 0 and 1. An active tab 2 or 3 has to be
            // left before the count shrinks, or the active page would be one that no longer has a
            // tab.
            if (tabs->ActiveTab() > 1)
                tabs->setActiveTab(0);
            tabs->setNumberOfTabs(2);
        }
    });
}

// Without a selected list the box is emptied and both buttons go off, the same result as for a
// list with no excluded addresses.
void frmBrevant::LoadNever()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadNever"), [&] {
        QTreeWidget *never = m_ui->lvwNever;
        never->clear();
        bool any = false;
        if (QTreeWidgetItem *entry = selectedEntry(m_ui->lvwMailingLists)) {
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT RemovalID, Email FROM Removal WHERE MailingListID = ? ORDER BY Email"),
                {NavigationTree::tag(entry)});
            for (const QSqlRecord &r : rows) {
                auto *item = new QTreeWidgetItem(never);
                item->setText(0, modExtLib::ValueOrDefault(r.value(1), QString()).toString());
                // The RemovalID travels with the item, so an entry can be traced to its row even
                // when its address is NULL and shows as empty text.
                NavigationTree::setTag(item, r.value(0));
            }
            any = !rows.isEmpty();
        }
        m_ui->cmdEditNever->setEnabled(any);
        m_ui->cmdRemoveNever->setEnabled(any);
    });
}

void frmBrevant::tabMailingList_AfterTabChange(int tab)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_tabMailingList_AfterTabChange"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        // Hiding all four pages first means at most one is visible afterwards; a tab number
        // outside 0 to 3 leaves them all hidden.
        for (QWidget *page : {ui.fraMembers, ui.fraNever, ui.fraNewMail, ui.fraOldMail})
            page->setVisible(false);
        switch (tab) {
        case 0: ui.fraMembers->setVisible(true); break;
        case 1: ui.fraNever->setVisible(true); break;
        case 2:
            // Refreshed before the page is shown, so it opens with newly read data.
            dtaNewMail()->Refresh();
            ui.fraNewMail->setVisible(true);
            break;
        case 3: ui.fraOldMail->setVisible(true); break;
        default: break;
        }
    });
}
