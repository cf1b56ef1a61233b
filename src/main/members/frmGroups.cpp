/*
 * Runs the window that manages one mailing list's groups and their members. exec() fills it before
 * it shows: Form_Load calls LoadGroups, which selects the first group, and that selection loads
 * the group's members, so MailingListID has to be set beforehand. The handlers take the group from
 * the tree's selection, with its GroupID kept in the row's user data, make the change through
 * modGroups and then bring the two lists into line. m_bSorted and m_iSortColumn carry the member
 * order from a header click to later loads, until adding members ends it.
 */
#include "main/members/frmGroups.h"
#include "ui_frmGroups.h"

#include "main/members/clsMemberIdModel.h"
#include "main/members/frmGroup.h"
#include "main/members/frmSelect.h"
#include "main/members/modGroups.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStyle>

namespace {

Db db()
{
    return modBrevant::m_oMainDatabase;
}

// The width is only ever raised, the height is set outright. It therefore has to run after the
// list widths worked out from the font are set. At 15 twips to the pixel, 6240 twips is 416
// pixels: a list that already needs 450 keeps 450, one that needs 369 gets 416.
void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(std::max(w->minimumWidth(), Twips::toPixelsX(width)), Twips::toPixelsY(height));
}

// The word is also read back: cmdEditGroup_Click compares the cell with "Yes" to learn the flag,
// so the two places must change together.
QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

}

frmGroups::frmGroups(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmGroups>())
    , m_oMembers(new clsMemberIdModel(this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_ui->lvwMembers->setModel(m_oMembers);
    m_ui->cmdAddGroup->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_ui->cmdEditGroup->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->cmdDeleteGroup->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_ui->cmdAddToGroup->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_ui->cmdDeleteMembers->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));

    // The columns are as wide as their sample texts in the window's font; a list shows them whole.
    const QFontMetrics metrics = fontMetrics();
    const int name = metrics.horizontalAdvance(QStringLiteral("  XXXXXXXX XXXXXXXXXXXX  "));
    const int preview = metrics.horizontalAdvance(QStringLiteral("  Used as a Preview Group  "));
    const int email = metrics.horizontalAdvance(QStringLiteral("  XXXXXXXX@XXXXXXXXXXXX.XXX  "));
    // Room for a vertical scroll bar, so that both columns still fit once a long list shows one.
    const int extra = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QHeaderView *groupHeader = m_ui->lvwGroups->header();
    // With the last section stretching, the header would size that column to the space left over
    // and not to its sample text.
    groupHeader->setStretchLastSection(false);
    groupHeader->resizeSection(0, name);
    groupHeader->resizeSection(1, preview);
    m_ui->lvwGroups->setMinimumWidth(name + preview + 2 * m_ui->lvwGroups->frameWidth() + extra);
    QHeaderView *memberHeader = m_ui->lvwMembers->header();
    memberHeader->setStretchLastSection(false);
    memberHeader->setSectionsClickable(true);
    memberHeader->resizeSection(clsMemberIdModel::Name, name);
    memberHeader->resizeSection(clsMemberIdModel::Email, email);
    m_ui->lvwMembers->setMinimumWidth(name + email + 2 * m_ui->lvwMembers->frameWidth() + extra);
    minimumTwips(m_ui->lvwGroups, 6240, 1965);
    minimumTwips(m_ui->lvwMembers, 6240, 4065);
    for (QWidget *b : {static_cast<QWidget *>(m_ui->cmdAddGroup), static_cast<QWidget *>(m_ui->cmdEditGroup),
                       static_cast<QWidget *>(m_ui->cmdDeleteGroup), static_cast<QWidget *>(m_ui->cmdAddToGroup),
                       static_cast<QWidget *>(m_ui->cmdDeleteMembers)})
        minimumTwips(b, 390, 390);
    minimumTwips(m_ui->cmdCancel, 1290, 390);
    minimumTwips(m_ui->cmdHelp, 1290, 390);

    connect(m_ui->cmdAddGroup, &QToolButton::clicked, this, &frmGroups::cmdAddGroup_Click);
    connect(m_ui->cmdEditGroup, &QToolButton::clicked, this, &frmGroups::cmdEditGroup_Click);
    connect(m_ui->cmdDeleteGroup, &QToolButton::clicked, this, &frmGroups::cmdDeleteGroup_Click);
    connect(m_ui->cmdAddToGroup, &QToolButton::clicked, this, &frmGroups::cmdAddToGroup_Click);
    connect(m_ui->cmdDeleteMembers, &QToolButton::clicked, this, &frmGroups::cmdDeleteMembers_Click);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cmdHelp, &QPushButton::clicked, this, &frmGroups::cmdHelp_Click);
    // A current item of null means the tree has no current row, and there is nothing to load for
    // it.
    connect(m_ui->lvwGroups, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            lvwGroups_ItemClick();
    });
    // The item and column of the double click are dropped: the handler takes no arguments and
    // edits the selected row.
    connect(m_ui->lvwGroups, &QTreeWidget::itemDoubleClicked, this, &frmGroups::cmdEditGroup_Click);
    connect(memberHeader, &QHeaderView::sectionClicked, this, &frmGroups::lvwMembers_ColumnClick);
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// Defined here because destroying m_ui needs the full Ui::frmGroups type, which the header only
// declares.
frmGroups::~frmGroups() = default;

int frmGroups::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmGroups::Form_Load()
{
    // The layout settles the window's own size before it is placed.
    adjustSize();
    ErrorTrap(QStringLiteral("frmGroups_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { LoadGroups(); },
    });
}

// Cancel, Escape and the close button all end in done(), so this one place saves the position, and
// does so before the base class hides the window.
void frmGroups::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmGroups_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

// Goes by the selection, not the current item, and returns null when no row is selected. The tree
// owns the row: a pointer kept across LoadGroups is dangling, because the tree is cleared there.
QTreeWidgetItem *frmGroups::selectedGroup() const
{
    const QList<QTreeWidgetItem *> selected = m_ui->lvwGroups->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// 0 stands for "no group selected"; cmdAddToGroup_Click tests for it before it does anything.
qint32 frmGroups::selectedGroupID() const
{
    QTreeWidgetItem *row = selectedGroup();
    return row ? row->data(0, Qt::UserRole).toInt() : 0;
}

// Switches only the commands that need a group to work on. Adding a group stays possible in an
// empty list, and the button that removes members is switched separately.
void frmGroups::enableGroupCommands(bool any)
{
    m_ui->cmdDeleteGroup->setEnabled(any);
    m_ui->cmdEditGroup->setEnabled(any);
    m_ui->cmdAddToGroup->setEnabled(any);
}

// Needs at least one row, which both callers check first. The signal is blocked and the load
// called directly, so the members are read once whether or not row 0 was already current; relying
// on the signal would load nothing when the current row does not change.
void frmGroups::selectFirstGroup()
{
    {
        const QSignalBlocker quiet(m_ui->lvwGroups);
        m_ui->lvwGroups->setCurrentItem(m_ui->lvwGroups->topLevelItem(0));
    }
    lvwGroups_ItemClick();
}

void frmGroups::LoadGroups()
{
    ErrorTrap(QStringLiteral("frmGroups_LoadGroups")).steps({
        [&] {
            const QSignalBlocker quiet(m_ui->lvwGroups);
            m_ui->lvwGroups->clear();
        },
        [&] {
            const QSignalBlocker quiet(m_ui->lvwGroups);
            // Group is an SQL keyword, hence the brackets around the table's name.
            QSqlQuery q = db().exec(QStringLiteral("SELECT GroupID, GroupName, PreviewGroup FROM [Group] WHERE MailingListID = ? "
                                                   "ORDER BY GroupName"),
                                    {MailingListID});
            while (q.next()) {
                // The constructor appends the row to the tree, which owns it from then on, so the
                // rows follow the order of the query.
                auto *row = new QTreeWidgetItem(m_ui->lvwGroups);
                // Only a null name gets this text; an empty one is shown as it is. The text exists
                // in the row alone, not in the database.
                row->setText(0, q.value(1).isNull() ? QStringLiteral("Unnamed Group") : q.value(1).toString());
                row->setToolTip(0, row->text(0));
                // Null and 0 read "No"; any other number, 1 or -1 alike, reads "Yes".
                row->setText(1, yesNo(!q.value(2).isNull() && q.value(2).toInt() != 0));
                row->setData(0, Qt::UserRole, q.value(0).toInt());
            }
        },
        [&] {
            // Without a group LoadMembers does not run, so the button it would have switched is
            // turned off here.
            if (m_ui->lvwGroups->topLevelItemCount() > 0)
                selectFirstGroup();
            else
                m_ui->cmdDeleteMembers->setEnabled(false);
        },
        [&] { enableGroupCommands(m_ui->lvwGroups->topLevelItemCount() > 0); },
    });
}

// Does nothing without a selected row, so LoadMembers is not asked for the members of group 0 from
// here.
void frmGroups::lvwGroups_ItemClick()
{
    if (selectedGroup())
        LoadMembers();
}

void frmGroups::LoadMembers()
{
    ErrorTrap trap(QStringLiteral("frmGroups_LoadMembers"));
    const modExtLib::Hourglass hourglass;
    trap.steps({
        [&] {
            // Until a header is clicked the members come by last name, whatever m_iSortColumn
            // holds. After a click on column 1 it is Email, after one on column 0 Name, and that
            // choice also holds for the next group selected.
            const modGroups::MemberOrder order = !m_bSorted ? modGroups::MemberOrder::LastName
                                                 : m_iSortColumn == clsMemberIdModel::Email ? modGroups::MemberOrder::Email
                                                                                            : modGroups::MemberOrder::Name;
            m_oMembers->setIds(db(), modGroups::GroupMemberIds(db(), selectedGroupID(), order));
        },
        [&] {
            const bool any = m_oMembers->rowCount() > 0;
            // The Rows flag selects the whole row. selectedRows() reports only rows selected in
            // all their columns, and cmdDeleteMembers_Click depends on it.
            if (any)
                m_ui->lvwMembers->selectionModel()->setCurrentIndex(m_oMembers->index(0, 0), QItemSelectionModel::ClearAndSelect
                                                                                                  | QItemSelectionModel::Rows);
            m_ui->cmdDeleteMembers->setEnabled(any);
        },
    });
}

void frmGroups::cmdAddGroup_Click()
{
    ErrorTrap trap(QStringLiteral("frmGroups_cmdAddGroup_Click"));
    frmGroup dialog(this);
    // An empty GroupName means the dialog was cancelled, so nothing reaches the database.
    if (!trap.run([&] { dialog.showModal(); }) || dialog.GroupName.isEmpty())
        return;
    qint32 id = 0;
    trap.steps({
        // A name the list has (letter case aside) or a blank one adds nothing, silently.
        [&] { id = modGroups::AddGroup(db(), MailingListID, dialog.GroupName, dialog.Preview); },
        [&] {
            // id is still 0 when nothing was added, and the lists then stay untouched. Otherwise
            // the full reload puts the new group in its place by name and selects the first row,
            // not the new one.
            if (id > 0)
                LoadGroups();
        },
    });
}

void frmGroups::cmdEditGroup_Click()
{
    ErrorTrap trap(QStringLiteral("frmGroups_cmdEditGroup_Click"));
    QTreeWidgetItem *row = selectedGroup();
    if (!row)
        return;
    const qint32 id = row->data(0, Qt::UserRole).toInt();
    frmGroup dialog(this);
    if (!trap.run([&] {
            // Read from the table, not from the row: a group without a name shows "Unnamed Group"
            // there, and the edit box would offer that as its real name. For such a group the box
            // opens empty.
            const QString stored = db().scalar(QStringLiteral("SELECT GroupName FROM [Group] WHERE GroupID = ?"), {id}).toString();
            const bool preview = row->text(1) == QLatin1String("Yes");
            // The group dialog shows the name and flag it is given.
            if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("txtGroupName")))
                name->setText(stored);
            if (auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("chkPreviewGroup")))
                box->setChecked(preview);
            dialog.GroupName = stored;
            dialog.Preview = preview;
            dialog.showModal();
        }))
        return;
    if (dialog.GroupName.isEmpty())
        return;
    trap.run([&] {
        // Renaming to a name another group of the list has is refused, as adding is.
        if (!modGroups::RenameGroup(db(), MailingListID, id, dialog.GroupName, dialog.Preview))
            return;
        // The row takes the name in its stored form and is changed in place, so the selection and
        // the member list stay as they are. It also keeps its position until the groups are loaded
        // again.
        row->setText(0, modGroups::StoredName(dialog.GroupName));
        row->setToolTip(0, row->text(0));
        row->setText(1, yesNo(dialog.Preview));
    });
}

void frmGroups::cmdDeleteGroup_Click()
{
    ErrorTrap trap(QStringLiteral("frmGroups_cmdDeleteGroup_Click"));
    QTreeWidgetItem *row = selectedGroup();
    if (!row)
        return;
    // Starts as No, so that a question that never got an answer counts as a refusal.
    int answer = MessageBox::No;
    trap.steps({
        [&] {
            // The second button, No, is the default: pressing Enter straight away deletes nothing.
            answer = MessageBox::show(QStringLiteral("Are you certain that you want to delete ") + row->text(0)
                                          + QStringLiteral(" from the list of groups?"),
                                      MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                      QStringLiteral("Delete Group"), this);
        },
    });
    if (trap.hasLeft() || answer != MessageBox::Yes)
        return;
    // The order matters: the database goes first because the ID is read from the row, then the row
    // is deleted, and the later steps no longer touch it.
    trap.steps({
        [&] { modGroups::DeleteGroup(db(), row->data(0, Qt::UserRole).toInt()); },
        [&] {
            // Deleting the current row makes the tree pick another one and signal it. Blocked,
            // that causes no load of its own; the next step selects the first group and loads its
            // members once.
            const QSignalBlocker quiet(m_ui->lvwGroups);
            delete row;
        },
        [&] {
            if (m_ui->lvwGroups->topLevelItemCount() > 0)
                selectFirstGroup();
            else
                m_oMembers->clear();
        },
        [&] {
            const bool any = m_ui->lvwGroups->topLevelItemCount() > 0;
            enableGroupCommands(any);
            m_ui->cmdDeleteMembers->setEnabled(any);
        },
    });
}

void frmGroups::cmdAddToGroup_Click()
{
    ErrorTrap trap(QStringLiteral("frmGroups_cmdAddToGroup_Click"));
    const qint32 groupId = selectedGroupID();
    if (groupId <= 0)
        return;
    frmSelect select(this);
    QList<qint32> chosen;
    if (!trap.run([&] {
            select.MailingListID = MailingListID;
            select.exec();
            // Choice holds the member IDs separated by tabs: "12", tab, "15", tab gives 12 and 15,
            // since the empty piece after the last tab is skipped. An empty Choice gives no IDs,
            // and the handler ends below.
            for (const QString &piece : select.Choice.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
                chosen.append(piece.toInt());
        }))
        return;
    if (chosen.isEmpty())
        return;
    // Dropping m_bSorted also means that the next LoadMembers reads the group by last name again.
    trap.steps({
        [&] {
            // Rows added now go to the end; the list is in no column's order until the next click.
            m_bSorted = false;
            m_ui->lvwMembers->header()->setSortIndicatorShown(false);
        },
        [&] {
            const modExtLib::Hourglass hourglass;
            // Members already in the group are left out; the rest go in as one change.
            m_oMembers->append(modGroups::AddMembers(db(), groupId, chosen));
        },
        [&] { m_ui->cmdDeleteMembers->setEnabled(true); },
    });
}

void frmGroups::cmdDeleteMembers_Click()
{
    ErrorTrap trap(QStringLiteral("frmGroups_cmdDeleteMembers_Click"));
    // One index for each fully selected row; with none there is nothing to ask about.
    const QModelIndexList selected = m_ui->lvwMembers->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    int answer = MessageBox::No;
    trap.run([&] {
        answer = MessageBox::show(QStringLiteral("Are you certain that you want to remove the selected members from this group?"),
                                  MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                  QStringLiteral("Remove Members?"), this);
    });
    if (trap.hasLeft() || answer != MessageBox::Yes)
        return;
    trap.steps({
        [&] {
            const modExtLib::Hourglass hourglass;
            // The IDs are gathered while the model still has the rows the indexes point at;
            // LoadMembers replaces those rows in the next step.
            QList<qint32> ids;
            ids.reserve(selected.size());
            for (const QModelIndex &i : selected)
                ids.append(m_oMembers->memberId(i.row()));
            modGroups::RemoveMembers(db(), selectedGroupID(), ids);
        },
        [&] { LoadMembers(); },
    });
}

// The order is always ascending: a second click on the same column does not reverse it. m_bSorted
// and m_iSortColumn are set so that LoadMembers goes on using the order.
void frmGroups::lvwMembers_ColumnClick(int column)
{
    ErrorTrap::call(QStringLiteral("frmGroups_lvwMembers_ColumnClick"), [&] {
        if (column != clsMemberIdModel::Name && column != clsMemberIdModel::Email)
            return;
        m_iSortColumn = column;
        m_bSorted = true;
        QHeaderView *header = m_ui->lvwMembers->header();
        header->setSortIndicator(column, Qt::AscendingOrder);
        header->setSortIndicatorShown(true);
        // The rows are put in the column's order; the selected ones stay selected.
        const QModelIndexList selected = m_ui->lvwMembers->selectionModel()->selectedRows();
        // The selection is remembered by member ID, because row numbers mean other members once
        // setIds has put the rows in a new order.
        QSet<qint32> keep;
        for (const QModelIndex &i : selected)
            keep.insert(m_oMembers->memberId(i.row()));
        const modExtLib::Hourglass hourglass;
        m_oMembers->setIds(db(), modGroups::GroupMemberIds(db(), selectedGroupID(),
                                                           column == clsMemberIdModel::Email ? modGroups::MemberOrder::Email
                                                                                             : modGroups::MemberOrder::Name));
        // Neighbouring rows are joined into one range, so that a selection of a whole large group
        // is one range and not thousands. With IDs 7, 3, 9, 4 and 3 and 9 to keep, r stops at 1,
        // end runs on to 2, and rows 1 to 2 are selected together; the loop then goes on at row 3.
        QItemSelection again;
        const QList<qint32> &ids = m_oMembers->ids();
        for (int r = 0; r < ids.size(); ++r) {
            if (!keep.contains(ids.at(r)))
                continue;
            int end = r;
            while (end + 1 < ids.size() && keep.contains(ids.at(end + 1)))
                ++end;
            // The range reaches the last column, so that selectedRows() counts these rows as whole
            // ones.
            again.select(m_oMembers->index(r, 0), m_oMembers->index(end, clsMemberIdModel::ColumnCount - 1));
            r = end;
        }
        m_ui->lvwMembers->selectionModel()->select(again, QItemSelectionModel::ClearAndSelect);
    });
}

void frmGroups::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmGroups_cmdHelp_Click"), [&] { modGroups::ShowHelp(QLatin1String(HelpTopic)); });
}

// Sees the keys of the controls before they do. The press and the release of a handled key are
// both swallowed, while the command runs on just one of them; repeats of a held key are ignored,
// so holding it down runs the command once.
bool frmGroups::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool press = event->type() == QEvent::KeyPress;
    QWidget *groups = m_ui->lvwGroups;
    QWidget *members = m_ui->lvwMembers;
    if (key->key() == Qt::Key_F1) {
        if (!press && !key->isAutoRepeat())
            cmdHelp_Click();
        return true;
    }
    // Swallowed even when it repeats, so that Enter in the group list cannot go on to the dialog
    // and press its default button.
    if (watched == groups && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        if (press && !key->isAutoRepeat())
            cmdEditGroup_Click();
        return true;
    }
    // Acts on release, and on what the focused list holds: the group itself or the selected
    // members of it.
    if (key->key() == Qt::Key_Delete && (watched == groups || watched == members)) {
        if (!press && !key->isAutoRepeat()) {
            if (watched == groups)
                cmdDeleteGroup_Click();
            else
                cmdDeleteMembers_Click();
        }
        return true;
    }
    // Ctrl+A in either list selects every member of the group shown.
    if (press && key->key() == Qt::Key_A && (watched == groups || watched == members)
        && (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier))
               == Qt::ControlModifier) {
        m_ui->lvwMembers->selectAll();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The filter sits on the controls and not on the window itself, so an F1 released while the window
// has the focus arrives here.
void frmGroups::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (!event->isAutoRepeat())
            cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
