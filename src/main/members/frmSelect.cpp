/*
 * Two lists backed by clsMemberIdModel let the user move member ids from those that can be sent to
 * into an ordered choice. Members holds that choice and the recipients model mirrors it, so adding
 * and removing change Members first and the model after it. exec() runs Form_Load before the modal
 * loop, and MailingListID has to be set by then because each load uses it. A filter reloads the
 * sending list only, so recipients picked earlier stay. Keys and double clicks reach the dialog
 * through the event filter it installs on its child controls, and OK copies the recipients' ids
 * into Choice.
 */
#include "main/members/frmSelect.h"
#include "ui_frmSelect.h"

#include "main/members/clsMemberIdModel.h"
#include "main/members/frmSelectMember.h"
#include "main/members/modGroups.h"
#include "main/members/modMemberCriteria.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>

#include <vector>

namespace {

// Read anew at each use, so the dialog keeps no handle of its own between calls.
Db db()
{
    return modBrevant::m_oMainDatabase;
}

// The width is only a floor: a wider minimum set earlier survives, while the height is simply
// replaced. A twip is 1/1440 inch, so at 96 dpi 1290 by 390 comes to 86 by 26 pixels.
void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(std::max(w->minimumWidth(), Twips::toPixelsX(width)), Twips::toPixelsY(height));
}

// The selected rows of a list, top to bottom, from the selection's ranges (a Select All over
// a long list is one range, not a row each).
QList<int> selectedRows(const QTreeView *view)
{
    const int count = view->model()->rowCount();
    // One flag per row makes the result independent of the order in which ranges were selected and
    // counts a row once. With ten rows and the ranges 5-6 and 1-2 the result is 1, 2, 5, 6.
    std::vector<char> marked(size_t(count), 0);
    // The bounds are clamped to the rows the model has now, so no range can index outside the
    // flags; an invalid range (top and bottom -1) marks nothing.
    for (const QItemSelectionRange &range : view->selectionModel()->selection())
        for (int r = std::max(0, range.top()); r <= range.bottom() && r < count; ++r)
            marked[size_t(r)] = 1;
    QList<int> rows;
    for (int r = 0; r < count; ++r)
        if (marked[size_t(r)])
            rows.append(r);
    return rows;
}

}

// Sets up all that needs no database; the lists stay empty until Form_Load. Both models are
// children of the dialog and go with it.
frmSelect::frmSelect(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmSelect>())
    , m_oSending(new clsMemberIdModel(this))
    , m_oRecipients(new clsMemberIdModel(this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The models come before the header calls below: a header has sections to resize only once its
    // model supplies columns.
    m_ui->lvwSending->setModel(m_oSending);
    m_ui->lvwRecipients->setModel(m_oRecipients);
    m_ui->cmdFindMember->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->cmdRemoveFilter->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));

    // Each column holds nineteen capitals of the window's font; a list shows both columns whole.
    const int column = fontMetrics().horizontalAdvance(QString(19, QLatin1Char('X')))
                       + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    for (QTreeView *list : {m_ui->lvwSending, m_ui->lvwRecipients}) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionsMovable(false);
        list->header()->resizeSection(clsMemberIdModel::Name, column);
        list->header()->resizeSection(clsMemberIdModel::Email, column);
        // Two columns, the frame and room for a vertical scroll bar, so no horizontal scrolling is
        // needed at the smallest size. It has to precede minimumTwips, which keeps the larger of
        // this width and its own.
        list->setMinimumWidth(2 * column + 2 * list->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        minimumTwips(list, 4440, 4440);
    }
    for (QWidget *b : {static_cast<QWidget *>(m_ui->cmdAdd), static_cast<QWidget *>(m_ui->cmdRemove)})
        minimumTwips(b, 600, 390);
    for (QWidget *b : {static_cast<QWidget *>(m_ui->cmdFindMember), static_cast<QWidget *>(m_ui->cmdRemoveFilter)})
        minimumTwips(b, 390, 390);
    for (QWidget *b : {static_cast<QWidget *>(m_ui->cmdSelectAll), static_cast<QWidget *>(m_ui->cmdUnselectAll),
                       static_cast<QWidget *>(m_ui->cmdOK), static_cast<QWidget *>(m_ui->cmdCancel),
                       static_cast<QWidget *>(m_ui->cmdHelp)})
        minimumTwips(b, 1290, 390);

    connect(m_ui->cmdAdd, &QPushButton::clicked, this, &frmSelect::cmdAdd_Click);
    connect(m_ui->cmdRemove, &QPushButton::clicked, this, &frmSelect::cmdRemove_Click);
    connect(m_ui->cmdSelectAll, &QPushButton::clicked, this, &frmSelect::cmdSelectAll_Click);
    connect(m_ui->cmdUnselectAll, &QPushButton::clicked, this, &frmSelect::cmdUnselectAll_Click);
    connect(m_ui->cmdFindMember, &QToolButton::clicked, this, &frmSelect::cmdFindMember_Click);
    connect(m_ui->cmdRemoveFilter, &QToolButton::clicked, this, &frmSelect::cmdRemoveFilter_Click);
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &frmSelect::cmdOK_Click);
    // Cancel goes straight to reject(): OK and Choice keep their values, but Members already
    // carries whatever was added or removed. A caller therefore has to test OK before it uses
    // Members.
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cmdHelp, &QPushButton::clicked, this, &frmSelect::cmdHelp_Click);
    // A click on an item offers the arrow of its list (moving with the keys does too, see handleKey).
    connect(m_ui->lvwSending, &QTreeView::clicked, this, [this] { m_ui->cmdAdd->setEnabled(true); });
    connect(m_ui->lvwRecipients, &QTreeView::clicked, this, [this] { m_ui->cmdRemove->setEnabled(true); });
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// Defined here because the header only declares Ui::frmSelect, and unique_ptr needs the complete
// type to delete it.
frmSelect::~frmSelect() = default;

int frmSelect::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmSelect::Form_Load()
{
    // The layout settles the window's own size before it is placed.
    adjustSize();
    // The order of the steps counts: Members is cut down to the list before showRecipients copies
    // it into the model, and enableOK then reads that model's row count.
    ErrorTrap(QStringLiteral("frmSelect_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { LoadMembers(QString()); },
        [&] {
            // Only members of the list are offered and handed back.
            const QList<qint32> kept = modGroups::MembersOfList(db(), MailingListID, Members.Ids());
            // Equal counts mean that nothing was dropped, and Members is left alone. If 4, 9 and
            // 12 come in and 9 is no longer in the list, kept has two ids and Members is refilled
            // with 4 and 12.
            if (kept.size() != Members.Count()) {
                Members.Clear();
                for (const qint32 id : kept)
                    Members.Add(id);
            }
        },
        [&] { showRecipients(); },
        [&] { enableOK(); },
        [&] { m_ui->lvwSending->setFocus(); },
    });
}

// accept(), reject() and the title bar's close button all end here, so the position is saved
// whichever way the dialog closes, and before the window is hidden.
void frmSelect::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmSelect_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmSelect::LoadMembers(const QString &criteria)
{
    ErrorTrap trap(QStringLiteral("frmSelect_LoadMembers"));
    // A named object, so that it lasts until the method returns, also when it leaves early.
    const modExtLib::Hourglass hourglass;
    trap.run([&] {
        const Db d = db();
        // The ids are read in full before the model is touched; a query that throws here leaves
        // the list as it was.
        const QList<qint32> ids = modGroups::SendableMemberIds(d, MailingListID, modMemberCriteria::Translate(d, criteria));
        m_oSending->setIds(d, ids);
        if (!ids.isEmpty()) {
            const QModelIndex first = m_oSending->index(0, 0);
            // The first row becomes current and is selected across both columns, so the add button
            // works without a click. Selecting from code does not emit clicked(), hence the
            // explicit setEnabled below.
            m_ui->lvwSending->selectionModel()->setCurrentIndex(
                first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_ui->cmdAdd->setEnabled(true);
        }
    });
}

// Rebuilds the whole recipients model from Members. Opening and removal use it; cmdAdd_Click
// appends just the new ids instead.
void frmSelect::showRecipients()
{
    m_oRecipients->setIds(db(), Members.Ids());
}

// Counts the model's rows, not Members, so it has to be called after the model was brought up to
// date.
void frmSelect::enableOK()
{
    m_ui->cmdOK->setEnabled(m_oRecipients->rowCount() > 0);
}

// Copies the selected members to the end of the recipients; they stay in the sending list and can
// be selected again.
void frmSelect::cmdAdd_Click()
{
    ErrorTrap trap(QStringLiteral("frmSelect_cmdAdd_Click"));
    const modExtLib::Hourglass hourglass;
    trap.steps({
        [&] {
            const QList<int> rows = selectedRows(m_ui->lvwSending);
            if (rows.isEmpty())
                return;
            QList<qint32> chosen;
            chosen.reserve(rows.size());
            for (const int r : rows) {
                const qint32 id = m_oSending->memberId(r);
                // Add() tells whether the id was taken, and only those ids reach the model, which
                // keeps it in step with Members. With 4 and 9 chosen and the rows of 9 and 12
                // selected, only 12 is appended, giving 4, 9, 12.
                if (Members.Add(id))
                    chosen.append(id);
            }
            m_oRecipients->append(chosen);
            if (m_oRecipients->rowCount() > 0)
                m_ui->cmdRemove->setEnabled(true);
            enableOK();
        },
    });
}

void frmSelect::cmdRemove_Click()
{
    ErrorTrap trap(QStringLiteral("frmSelect_cmdRemove_Click"));
    const modExtLib::Hourglass hourglass;
    trap.steps({
        [&] {
            const QList<int> rows = selectedRows(m_ui->lvwRecipients);
            if (rows.isEmpty())
                return;
            // Rows are turned into ids before anything is deleted, since row numbers would shift
            // while entries disappear. The set lets Members drop all of them in one call.
            QSet<qint32> gone;
            gone.reserve(rows.size());
            for (const int r : rows)
                gone.insert(m_oRecipients->memberId(r));
            Members.Delete(gone);
            showRecipients();
            enableOK();
            // The rebuilt list starts without an offered removal; a click or a navigation key in
            // it switches the button on again.
            m_ui->cmdRemove->setEnabled(false);
        },
    });
}

// Changes the selection only; the members move when cmdAdd_Click runs.
void frmSelect::cmdSelectAll_Click()
{
    m_ui->lvwSending->selectAll();
    m_ui->cmdAdd->setEnabled(true);
}

void frmSelect::cmdUnselectAll_Click()
{
    m_ui->lvwSending->clearSelection();
    m_ui->cmdAdd->setEnabled(false);
}

void frmSelect::cmdFindMember_Click()
{
    ErrorTrap::call(QStringLiteral("frmSelect_cmdFindMember_Click"), [&] {
        frmSelectMember filter(this);
        // Only criteria lines: the dialog's choice of a group view has no place here.
        filter.GroupID = -10;
        filter.MailingListID = MailingListID;
        filter.showModal();
        // The filter dialog is new each time and fills Criteria only on an OK that passes its
        // checks, so an empty string means it was cancelled and the current list stands. A new
        // filter replaces the earlier one instead of narrowing it.
        if (filter.Criteria.isEmpty())
            return;
        LoadMembers(filter.Criteria);
        m_ui->cmdRemoveFilter->setEnabled(true);
    });
}

void frmSelect::cmdRemoveFilter_Click()
{
    LoadMembers(QString());
    m_ui->cmdRemoveFilter->setEnabled(false);
}

// OK and Choice are set before accept(), which ends the modal run. The order is that of the
// recipients model: 4, 12 and 9 become "4", Tab, "12", Tab, "9".
void frmSelect::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmSelect_cmdOK_Click"), [&] {
        OK = true;
        QStringList ids;
        ids.reserve(m_oRecipients->rowCount());
        for (const qint32 id : m_oRecipients->ids())
            ids.append(QString::number(id));
        Choice = ids.join(QLatin1Char('\t'));
        accept();
    });
}

void frmSelect::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmSelect_cmdHelp_Click"), [&] { modGroups::ShowHelp(QLatin1String(HelpTopic)); });
}

// Returns true when the key is used up and must not travel further. It serves both the event
// filter, where watched is the control, and the dialog's own key handlers, where it is the dialog.
bool frmSelect::handleKey(QObject *watched, QKeyEvent *key)
{
    // Help opens on the release of F1, and the releases that auto-repeat produces are swallowed,
    // so holding the key does not open it again and again.
    if (key->type() == QEvent::KeyRelease && key->key() == Qt::Key_F1) {
        if (!key->isAutoRepeat())
            cmdHelp_Click();
        return true;
    }
    // Of the four modifiers exactly Ctrl must be down; Ctrl+Shift+A goes on to the control. With
    // the focus anywhere but in the recipients, the sending list is the one selected.
    if (key->type() == QEvent::KeyPress && key->key() == Qt::Key_A
        && (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier))
               == Qt::ControlModifier) {
        // Only the selection changes; the arrows keep their state.
        if (watched == m_ui->lvwRecipients || watched == m_ui->lvwRecipients->viewport())
            m_ui->lvwRecipients->selectAll();
        else
            m_ui->lvwSending->selectAll();
        return true;
    }
    // These keys only switch on the button of a list that has rows. The result stays false, so the
    // list still handles the key and moves its selection.
    if (key->type() == QEvent::KeyPress) {
        switch (key->key()) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Space:
            if (watched == m_ui->lvwSending && m_oSending->rowCount() > 0)
                m_ui->cmdAdd->setEnabled(true);
            else if (watched == m_ui->lvwRecipients && m_oRecipients->rowCount() > 0)
                m_ui->cmdRemove->setEnabled(true);
            break;
        default: break;
        }
    }
    return false;
}

// Keys are compared with the view, which holds the focus, but double clicks with its viewport,
// which receives the mouse. The double click is not consumed, so the view gets it afterwards.
bool frmSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (handleKey(watched, static_cast<QKeyEvent *>(event)))
            return true;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click moves the selection whether the arrow is offered or not.
        if (watched == m_ui->lvwSending->viewport())
            cmdAdd_Click();
        else if (watched == m_ui->lvwRecipients->viewport())
            cmdRemove_Click();
    }
    return QDialog::eventFilter(watched, event);
}

// The filter sits on the child controls only; keys delivered to the dialog itself come through
// here and keyReleaseEvent.
void frmSelect::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(this, event))
        QDialog::keyPressEvent(event);
}

void frmSelect::keyReleaseEvent(QKeyEvent *event)
{
    if (!handleKey(this, event))
        QDialog::keyReleaseEvent(event);
}
