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

QTreeWidgetItem *selectedEntry(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? item : selected.first();
}

QString statusText(int status)
{
    switch (status) {
    case -1: return QStringLiteral("Removed");
    case 0: return QStringLiteral("Subscribed");
    case 1: return QStringLiteral("Subscribed");
    default: return QStringLiteral("Bounced");
    }
}

}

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
        if (m_ui->txtMailingListTitle->property("MailingListID").toInt() != id) {
            m_oMailingLists.FindFirst(QStringLiteral("MailingListID"), id);
            const QString name =
                modExtLib::ValueOrDefault(m_oMailingLists.value(QStringLiteral("MailingListName")), QString()).toString();
            m_ui->txtMailingListTitle->setText(name.isEmpty() ? QStringLiteral("New List") : name);
            m_ui->txtMailingListTitle->setProperty("MailingListID", id);

            QTreeWidget *members = m_ui->lvwMembers;
            members->clear();
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT MemberID, FirstName, LastName, Email, Greeting, _Status FROM Member "
                               "WHERE MailingListID = ? ORDER BY LastName, FirstName"),
                {id});
            for (const QSqlRecord &r : rows) {
                auto *item = new QTreeWidgetItem(members);
                for (int c = 0; c < 4; ++c)
                    item->setText(c, modExtLib::ValueOrDefault(r.value(c + 1), QString()).toString());
                item->setText(4, statusText(r.value(5).toInt()));
                NavigationTree::setTag(item, r.value(0));
            }
            LoadGroups();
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
            if (tabs->ActiveTab() > 1)
                tabs->setActiveTab(0);
            tabs->setNumberOfTabs(2);
        }
    });
}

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
                NavigationTree::setTag(item, r.value(0));
            }
            any = !rows.isEmpty();
        }
        m_ui->cmdEditNever->setEnabled(any);
        m_ui->cmdRemoveNever->setEnabled(any);
    });
}

void frmBrevant::LoadGroups()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadGroups"), [&] {
        QComboBox *combo = m_ui->cboGroupView;
        QStringList entries = {QStringLiteral("All Members"), QStringLiteral("All Members not in any group")};
        QStringList measured = {QStringLiteral(" All Members not in any group (filtered) ")};
        if (QTreeWidgetItem *entry = selectedEntry(m_ui->lvwMailingLists)) {
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT GroupName FROM [Group] WHERE MailingListID = ? ORDER BY GroupName"),
                {NavigationTree::tag(entry)});
            for (const QSqlRecord &r : rows) {
                const QString name = modExtLib::ValueOrDefault(r.value(0), QString()).toString();
                entries << QStringLiteral("'%1' Group").arg(name);
                measured << QStringLiteral(" '%1' Group (filtered) ").arg(name);
            }
        }
        {
            const QSignalBlocker quiet(combo);
            combo->clear();
            combo->addItems(entries);
            combo->setCurrentIndex(0);
        }
        int widest = 0;
        for (const QString &text : measured)
            widest = qMax(widest, fontMetrics().horizontalAdvance(text));
        const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        m_lGroupViewWidth = Twips::fromPixelsX(widest + thumb + 6);
        const int room = m_ui->fraMembers->width() - combo->x();
        combo->resize(qMin(Twips::toPixelsX(m_lGroupViewWidth), qMax(0, room)), combo->height());
    });
}

void frmBrevant::FindMember()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTreeWidget *members = m_ui->lvwMembers;
    members->clearSelection();
    const int count = members->topLevelItemCount();
    for (int row = m_lFindStart; row <= count; ++row) {
        QTreeWidgetItem *item = members->topLevelItem(row - 1);
        bool found = false;
        for (int c = 0; c < members->columnCount() && !found; ++c)
            found = item->text(c).contains(m_sFindText, Qt::CaseInsensitive);
        if (found) {
            item->setSelected(true);
            members->scrollToItem(item);
            m_lFindStart = row + 1;
            QGuiApplication::restoreOverrideCursor();
            return;
        }
    }
    QGuiApplication::restoreOverrideCursor();
    if (m_lFindStart == 1) {
        MessageBox::show(QStringLiteral("'%1' was not found.").arg(m_sFindText),
                         MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Not Found"), this);
    } else {
        MessageBox::show(
            QStringLiteral("No further matches for '%1' can be found in the members displayed.").arg(m_sFindText),
            MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Not Found"), this);
        m_lFindStart = 1;
    }
}

void frmBrevant::tabMailingList_AfterTabChange(int tab)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_tabMailingList_AfterTabChange"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        for (QWidget *page : {ui.fraMembers, ui.fraNever, ui.fraNewMail, ui.fraOldMail})
            page->setVisible(false);
        switch (tab) {
        case 0: ui.fraMembers->setVisible(true); break;
        case 1: ui.fraNever->setVisible(true); break;
        case 2:
            dtaNewMail()->Refresh();
            ui.fraNewMail->setVisible(true);
            break;
        case 3: ui.fraOldMail->setVisible(true); break;
        default: break;
        }
    });
}
