// The main window's member list: its model, the view box and its views, the filter, the
// member find and the status-bar counts.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/editor/frmScheduled.h"
#include "main/members/clsMemberListModel.h"
#include "main/members/frmFind.h"
#include "main/members/frmSelectMember.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PanelStatusBar.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Window.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Text.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString FilterMarker = QStringLiteral(" (filtered)");

// The hourglass for as long as a procedure runs, however it leaves.
}

void frmBrevant::setupMemberColumns()
{
    const struct {
        int column;
        QString sample;
    } widths[] = {
        {0, QStringLiteral("  ") + QString(9, QLatin1Char('X')) + QStringLiteral("  ")},
        {1, QStringLiteral("  ") + QString(14, QLatin1Char('X')) + QStringLiteral("  ")},
        {2, QStringLiteral("  ") + QString(11, QLatin1Char('X')) + QLatin1Char('@') + QString(11, QLatin1Char('X')) +
                QStringLiteral("  ")},
        {3, QStringLiteral("  ") + QString(8, QLatin1Char('X')) + QStringLiteral("  ")},
        // As wide as the longest status text, so that a member removed for returned mail shows whole.
        {4, QStringLiteral("  %1  ").arg(clsMemberListModel::StatusText(2))},
    };
    QTableView *list = m_ui->lvwMembers;
    if (!m_oMemberList) {
        m_oMemberList = new clsMemberListModel(this);
        list->setModel(m_oMemberList);
    }
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(false);
    list->setWordWrap(false);
    list->setTabKeyNavigation(false);
    list->verticalHeader()->hide();
    // Rows of one height: the view then never measures rows it does not draw.
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->horizontalHeader()->setStretchLastSection(false);
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->setSectionsClickable(true);
    for (const auto &w : widths)
        list->setColumnWidth(w.column, fontMetrics().horizontalAdvance(w.sample));
    m_ui->lvwNever->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setupMemberCommands();
}

qint32 frmBrevant::selectedMailingListID() const
{
    QTreeWidgetItem *entry = selectedMailingListItem();
    if (!entry)
        throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
    return NavigationTree::tag(entry).toInt();
}

void frmBrevant::setMemberButtons(bool any)
{
    Ui::frmBrevant &ui = *m_ui;
    for (QWidget *button : {static_cast<QWidget *>(ui.cmdEditMember), static_cast<QWidget *>(ui.cmdDeleteMember),
                            static_cast<QWidget *>(ui.cmdAddToGroup), static_cast<QWidget *>(ui.cmdFind),
                            static_cast<QWidget *>(ui.cmdFindMember), static_cast<QWidget *>(ui.cmdExportMembers)})
        button->setEnabled(any);
}

void frmBrevant::selectMemberRow(int row)
{
    QTableView *list = m_ui->lvwMembers;
    const QModelIndex at = m_oMemberList->index(row, 0);
    list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(at);
}

void frmBrevant::LoadMembers(const QString &condition, qint32 groupId)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadMembers"), [&] {
        const modExtLib::Hourglass hourglass;
        m_lRemovedCount = 0;
        m_lMemberCount = 0;
        const qint32 listId = selectedMailingListID();
        if (groupId != 0 && groupId != -1 && m_ui->cboGroupView->findData(groupId) < 0) {
            m_bIgnoreViewClick = true;
            LoadGroups(groupId);
            m_bIgnoreViewClick = false;
        }
        const Db &db = modBrevant::m_oMainDatabase;
        m_oMemberList->load(db, listId, modMemberCriteria::Translate(db, condition), groupId);
        m_lMemberCount = m_oMemberList->memberCount();
        m_lRemovedCount = m_oMemberList->removedCount();
        setMemberButtons(m_lMemberCount > 0);
        m_ui->lvwMembers->scrollToTop();
        if (m_lMemberCount > 0)
            selectMemberRow(0);
        ShowMemberCounts();
    });
}

void frmBrevant::ShowMemberCounts()
{
    m_ui->StatusBar1->setPanelText(2, QStringLiteral("%1 %2: %3 subscribed / %4 removed")
                                          .arg(m_lMemberCount)
                                          .arg(modExtLib::Pluralize(m_lMemberCount, QStringLiteral("Member")))
                                          .arg(m_lMemberCount - m_lRemovedCount)
                                          .arg(m_lRemovedCount));
}

void frmBrevant::RefreshMemberItem(qint32 memberId)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_RefreshMemberItem"), [&] { m_oMemberList->refreshMember(memberId); });
}

void frmBrevant::LoadGroups(qint32 groupId)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadGroups"), [&] {
        QComboBox *combo = m_ui->cboGroupView;
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem(QStringLiteral("All Members"), 0);
        combo->addItem(QStringLiteral("New Members since..."), 0);
        combo->addItem(QStringLiteral("Bouncebacks"), 0);
        combo->addItem(QStringLiteral("All Members not in any Group"), -1);
        int widest = fontMetrics().horizontalAdvance(QStringLiteral(" All Members not in any group (filtered) "));
        const QList<QSqlRecord> groups = modBrevant::m_oMainDatabase.rows(
            QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? ORDER BY GroupName"),
            {selectedMailingListID()});
        for (const QSqlRecord &g : groups) {
            const QString name = g.value(1).isNull() ? QString() : g.value(1).toString();
            widest = qMax(widest, fontMetrics().horizontalAdvance(QStringLiteral(" '%1' Group (filtered) ").arg(name)));
            combo->addItem(QStringLiteral("'%1' Group").arg(name), g.value(0).toInt());
        }
        const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        m_lGroupViewWidth = Twips::fromPixelsX(widest) + Twips::fromPixelsX(thumb + 6);
        const int room = m_ui->fraMembers->width() - combo->x();
        const int wanted = Twips::toPixelsX(m_lGroupViewWidth);
        combo->resize(room > wanted ? wanted : qMax(0, room), combo->height());

        const int at = combo->findData(groupId);
        combo->setCurrentIndex(at);
        if (at >= 0 && !m_bIgnoreViewClick)
            cboGroupView_Click();
    });
}

void frmBrevant::cboGroupView_Click()
{
    if (m_bIgnoreViewClick)
        return;
    ErrorTrap::call(QStringLiteral("frmBrevant_cboGroupView_Click"), [&] {
        QComboBox *combo = m_ui->cboGroupView;
        const int at = combo->currentIndex();
        if (at < 0)
            return;
        const qint32 group = combo->itemData(at).toInt();
        if (group != 0) {
            LoadMembers(QString(), group);
            return;
        }
        switch (at) {
        case 0: LoadMembers(QString(), 0); break;
        case 1: {
            frmScheduled day(this);
            day.SelectionStyle = 1;
            day.showModal();
            if (day.ScheduledDate.isValid())
                LoadMembers(QStringLiteral("[_DateEntered] >= #%1#").arg(modExtLib::FormatSortDate(day.ScheduledDate.date())), 0);
            break;
        }
        case 2: LoadMembers(QStringLiteral("[_Status] >= 1"), 0); break;
        default: break;
        }
    });
}

void frmBrevant::FindMember()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_FindMember"), [&] {
        int found = -1;
        {
            const modExtLib::Hourglass hourglass;
            m_ui->lvwMembers->clearSelection();
            found = m_oMemberList->findNext(m_sFindText, m_lFindStart - 1);
            if (found >= 0) {
                QTableView *list = m_ui->lvwMembers;
                const QModelIndex at = m_oMemberList->index(found, 0);
                list->selectionModel()->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                list->scrollTo(at);
                m_lFindStart = found + 2;
            }
        }
        if (found >= 0)
            return;
        if (m_lFindStart == 1) {
            MessageBox::show(QStringLiteral("'%1' was not found.").arg(m_sFindText), MessageBox::OKOnly | MessageBox::Information,
                             QStringLiteral("Not Found"), this);
        } else {
            MessageBox::show(QStringLiteral("No further matches for '%1' can be found in the members displayed.").arg(m_sFindText),
                             MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Not Found"), this);
            m_lFindStart = 1;
        }
    });
}

void frmBrevant::cmdFind_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdFind_Click"), [&] {
        frmFind find(this);
        find.showModal();
        if (find.FindText.isEmpty())
            return;
        QTableView *members = m_ui->lvwMembers;
        members->setFocus();
        members->scrollToTop();
        m_sFindText = find.FindText;
        m_lFindStart = 1;
        FindMember();
    });
}

void frmBrevant::cmdFindMember_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdFindMember_Click"));
    trap.run([&] { TakeSnapshot(); });
    if (trap.hasLeft())
        return;
    trap.run([&] {
        // The tree is uncovered before an error is reported.
        try {
            QComboBox *combo = m_ui->cboGroupView;
            frmSelectMember filter(this);
            filter.ItemCriteria = m_sItemCriteria;
            filter.MailingListID = selectedMailingListID();
            filter.GroupID = combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
            filter.showModal();
            if (filter.Criteria.isEmpty()) {
                // No lines: what was typed is looked for as a find text.
                if (!filter.Search.isEmpty()) {
                    m_sFindText = filter.Search;
                    m_lFindStart = 1;
                    FindMember();
                }
                return;
            }
            const qint32 shown = combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
            if (filter.GroupID != shown) {
                m_bIgnoreViewClick = true;
                const int at = combo->findData(filter.GroupID);
                for (int i = 0; i < combo->count(); ++i) {
                    const QString text = combo->itemText(i);
                    if (i == at && !text.endsWith(FilterMarker))
                        combo->setItemText(i, text + FilterMarker);
                    else if (i != at && text.endsWith(FilterMarker))
                        combo->setItemText(i, text.left(text.size() - FilterMarker.size()));
                }
                if (at >= 0) {
                    const QSignalBlocker quiet(combo);
                    combo->setCurrentIndex(at);
                }
                m_bIgnoreViewClick = false;
            } else if (combo->currentIndex() >= 0 && !combo->currentText().endsWith(FilterMarker)) {
                combo->setItemText(combo->currentIndex(), combo->currentText() + FilterMarker);
            }
            m_sItemCriteria = filter.ItemCriteria;
            LoadMembers(filter.Criteria, combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0);
            m_ui->cmdRemoveFilter->setEnabled(true);
        } catch (...) {
            m_bIgnoreViewClick = false;
            m_ui->picSnapshot->setVisible(false);
            throw;
        }
    });
    HideSnapshotAfterDialog();
}

void frmBrevant::cmdRemoveFilter_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdRemoveFilter_Click"));
    QComboBox *combo = m_ui->cboGroupView;
    trap.steps({
        [&] { m_sItemCriteria.clear(); },
        [&] { LoadMembers(QString(), combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0); },
        [&] { m_ui->cmdRemoveFilter->setEnabled(false); },
        [&] {
            for (int i = 0; i < combo->count(); ++i) {
                const QString text = combo->itemText(i);
                if (text.endsWith(FilterMarker))
                    combo->setItemText(i, text.left(text.size() - FilterMarker.size()));
            }
        },
    });
}
