// The main window's member list commands: the list's mouse and keys, its popup, sorting,
// editing and deleting members, and the export.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/members/PaneEventHook.h"
#include "main/members/clsMemberListModel.h"
#include "main/members/frmGroups.h"
#include "main/members/frmSelectGroups.h"
#include "main/members/modMemberExport.h"
#include "main/ground/NavigationMenu.h"
#include "platform/VbInput.h"
#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Window.h"
#include "shared/settings/Db.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSet>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

void frmBrevant::setupMemberCommands()
{
    Ui::frmBrevant &ui = *m_ui;
    connect(ui.cboGroupView, &QComboBox::activated, this, [this] { cboGroupView_Click(); });
    connect(ui.cmdFindMember, &QToolButton::clicked, this, &frmBrevant::cmdFindMember_Click);
    connect(ui.cmdRemoveFilter, &QToolButton::clicked, this, &frmBrevant::cmdRemoveFilter_Click);
    connect(ui.cmdEditMember, &QToolButton::clicked, this, &frmBrevant::cmdEditMember_Click);
    connect(ui.cmdDeleteMember, &QToolButton::clicked, this, &frmBrevant::cmdDeleteMember_Click);
    connect(ui.cmdExportMembers, &QToolButton::clicked, this, &frmBrevant::cmdExportMembers_Click);
    connect(ui.cmdAddToGroup, &QToolButton::clicked, this, &frmBrevant::cmdAddToGroup_Click);
    connect(ui.cmdGroups, &QToolButton::clicked, this, &frmBrevant::cmdGroups_Click);
    connect(ui.cmdImportMembers, &QToolButton::clicked, this, &frmBrevant::cmdImportMembers_Click);
    connect(ui.cmdAddMember, &QToolButton::clicked, this, [this] { cmdAddMember_Click(); });
    connect(ui.lvwMembers->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmBrevant::lvwMembers_ColumnClick);
    ui.cmdEditMember->setEnabled(false);
    ui.cmdDeleteMember->setEnabled(false);
    ui.cmdRemoveFilter->setEnabled(false);
    const auto handler = [this](QObject *watched, QEvent *event) { return memberListEvent(watched, event); };
    PaneEventHook::attach(m_oPaneHooks.get(), ui.lvwMembers, handler);
    PaneEventHook::attach(m_oPaneHooks.get(), ui.lvwMembers->viewport(), handler);
}

bool frmBrevant::memberListEvent(QObject *watched, QEvent *event)
{
    QTableView *list = m_ui->lvwMembers;
    const bool onRows = watched == list->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (onRows) {
            const QPointF at = static_cast<QMouseEvent *>(event)->position();
            m_sngMouseX = float(at.x());
            m_sngMouseY = float(at.y());
        }
        break;
    case QEvent::MouseButtonRelease:
        if (onRows && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            ErrorTrap::call(QStringLiteral("frmBrevant_lvwMembers_MouseUp"), [&] { showMemberPopup(); });
        break;
    case QEvent::MouseButtonDblClick:
        if (onRows && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const QPointF at = static_cast<QMouseEvent *>(event)->position();
            m_sngMouseX = float(at.x());
            m_sngMouseY = float(at.y());
            lvwMembers_DblClick();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == list) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ErrorTrap::call(QStringLiteral("frmBrevant_lvwMembers_KeyPress"), [&] { cmdEditMember_Click(); });
                return true;
            }
        }
        break;
    case QEvent::KeyRelease:
        if (watched == list) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->isAutoRepeat())
                break;
            const int code = VbInput::keyCode(key);
            if (code == VbInput::KeyDelete)
                ErrorTrap::call(QStringLiteral("frmBrevant_lvwMembers_KeyUp"), [&] { cmdDeleteMember_Click(); });
            else if (code == VbInput::KeyApps)
                ErrorTrap::call(QStringLiteral("frmBrevant_lvwMembers_KeyUp"), [&] { showMemberPopup(); });
        }
        break;
    default: break;
    }
    return false;
}

void frmBrevant::showMemberPopup()
{
    NavigationMenu *popup = PopupMenu();
    popup->setListPopup(true);
    auto show = [popup](const char *name, bool visible) {
        if (QAction *a = popup->entry(QLatin1String(name)))
            a->setVisible(visible);
    };
    if (QAction *add = popup->entry(QStringLiteral("mnuPopupNew"))) {
        add->setText(QStringLiteral("&New Member..."));
        add->setVisible(true);
    }
    for (const char *hidden : {"mnuPopupCardContent", "mnuPopupCheckForNewMail", "mnuPopupShow", "mnuPopupHide",
                               "mnuPopupSettings", "mnuPopupWebSite", "mnuPopupEmail"})
        show(hidden, false);
    show("mnuPopupDelete", true);
    show("mnuPopupDashSettings", true);
    QTableView *list = m_ui->lvwMembers;
    const bool onRow = list->indexAt(QPoint(int(m_sngMouseX), int(m_sngMouseY))).isValid();
    show("mnuEditMember", onRow && list->currentIndex().isValid());
    QMenu *menu = popup->menu();
    // The entry is hidden again once the menu has closed and its choice has run.
    connect(menu, &QMenu::aboutToHide, this, [show] { QTimer::singleShot(0, [show] { show("mnuEditMember", false); }); },
            Qt::SingleShotConnection);
    menu->popup(QCursor::pos());
}

void frmBrevant::lvwMembers_ColumnClick(int column)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwMembers_ColumnClick"), [&] {
        m_oMemberList->sortByColumn(column);
        m_ui->lvwMembers->horizontalHeader()->setSortIndicatorShown(false);
    });
}

void frmBrevant::lvwMembers_DblClick()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwMembers_DblClick"), [&] {
        QTableView *list = m_ui->lvwMembers;
        if (!list->indexAt(QPoint(int(m_sngMouseX), int(m_sngMouseY))).isValid()) {
            cmdAddMember_Click();
            return;
        }
        if (list->currentIndex().isValid())
            cmdEditMember_Click();
    });
}

void frmBrevant::cmdEditMember_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdEditMember_Click"), [&] {
        const QModelIndex current = m_ui->lvwMembers->currentIndex();
        if (!current.isValid())
            return;
        EditMember(m_oMemberList->memberId(current.row()));
    });
}

QList<qint32> frmBrevant::SelectedMemberIDs() const
{
    QList<int> rows;
    const QItemSelection selection = m_ui->lvwMembers->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection)
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<qint32> ids;
    ids.reserve(rows.size());
    for (int r : rows)
        if (const qint32 id = m_oMemberList->memberId(r))
            ids << id;
    return ids;
}

void frmBrevant::cmdDeleteMember_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdDeleteMember_Click"));
    QProgressBar *progress = m_ui->ProgressBar1;
    const int answer = MessageBox::show(QStringLiteral("Are you sure that you want to delete the selected members?"),
                                        MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                        QStringLiteral("Delete Members?"), this);
    if (answer != MessageBox::Yes)
        return;
    trap.steps({
        [&] {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            progress->setValue(0);
            progress->setMaximum(100);
            progress->setVisible(true);
        },
        [&] {
            const QList<qint32> ids = SelectedMemberIDs();
            const Db &db = modBrevant::m_oMainDatabase;
            // A member and its group memberships go together, or neither goes; many members go a
            // batch at a time, so that Brevsend and Brevwatch write between the batches. Should a
            // batch fail, the members deleted before it stay deleted and the pane shows so.
            DbBatch batch(db);
            const int n = ids.size();
            for (int i = 0; i < n; ++i) {
                db.exec(QStringLiteral("DELETE FROM [GroupMember] WHERE [MemberID] = ?"), {ids.at(i)});
                db.remove(QStringLiteral("Member"), QStringLiteral("MemberID"), ids.at(i));
                batch.next();
                progress->setValue(int(qint64(i + 1) * 100 / n));
            }
            batch.commit();
            progress->setValue(100);
        },
        [&] {
            QComboBox *combo = m_ui->cboGroupView;
            LoadMembers(QString(), combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0);
        },
        [&] {
            if (isVisible())
                m_ui->lvwMembers->setFocus();
        },
        [&] {
            progress->setVisible(false);
            progress->setValue(0);
            progress->setMaximum(100);
            QGuiApplication::restoreOverrideCursor();
        },
    });
    if (trap.hasLeft()) {
        QGuiApplication::restoreOverrideCursor();
        // The batches written before a failure stay: the pane shows the members left.
        QComboBox *combo = m_ui->cboGroupView;
        LoadMembers(QString(), combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0);
    }
}

void frmBrevant::cmdAddToGroup_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdAddToGroup_Click"), snapshotReporter());
    frmSelectGroups picker(this);
    trap.steps({
        [&] {
            TakeSnapshot();
            picker.MailingListID = selectedMailingListID();
            picker.exec();
        },
        [&] {
            const qint32 groupId = picker.GroupID;
            if (groupId <= 0)
                return;
            {
                const modExtLib::Hourglass hourglass;
                const Db &db = modBrevant::m_oMainDatabase;
                QSet<qint32> inGroup;
                for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT MemberID FROM [GroupMember] WHERE GroupID = ?"), {groupId}))
                    inGroup.insert(r.value(0).toInt());
                // Each membership stands on its own: many are written a batch at a time.
                try {
                    DbBatch batch(db);
                    for (const qint32 memberId : SelectedMemberIDs()) {
                        if (inGroup.contains(memberId))
                            continue;
                        db.add(QStringLiteral("GroupMember"),
                               {{QStringLiteral("GroupID"), groupId}, {QStringLiteral("MemberID"), memberId}});
                        inGroup.insert(memberId);
                        batch.next();
                    }
                    batch.commit();
                } catch (...) {
                    // The batches written before the failure stay: the pane shows the group so.
                    LoadGroups(groupId);
                    throw;
                }
            }
            LoadGroups(groupId);
        },
        [&] { HideSnapshotAfterDialog(); },
    });
}

void frmBrevant::cmdGroups_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdGroups_Click"), snapshotReporter());
    frmGroups groups(this);
    trap.steps({
        [&] {
            TakeSnapshot();
            groups.MailingListID = selectedMailingListID();
            groups.exec();
        },
        [&] { LoadGroups(0); },
        [&] { HideSnapshotAfterDialog(); },
    });
}

void frmBrevant::cmdExportMembers_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdExportMembers_Click"));
    QString path;
    if (!trap.run([&] {
            path = modCustomRoutines::GetSaveFileName(QStringLiteral("Export File Name"), QStringLiteral("Text Files (*.txt)") + QChar(0) + QStringLiteral("*.txt") + QChar(0),
                                                      QString(), QStringLiteral("txt"), QString(), this);
        }))
        return;
    if (path.isEmpty())
        return;
    QProgressBar *progress = m_ui->ProgressBar1;
    const modExtLib::Hourglass hourglass;
    trap.steps({
        [&] {
            progress->setValue(0);
            progress->setMaximum(100);
            progress->setVisible(true);
        },
        [&] {
            modMemberExport::ExportMembers(
                modBrevant::m_oMainDatabase, path, m_oMemberList->rowCount(),
                [this](int row) { return m_oMemberList->memberId(row); }, [progress](int percent) { progress->setValue(percent); });
        },
        [&] {
            progress->setVisible(false);
            progress->setValue(0);
            progress->setMaximum(100);
        },
    });
}
