/*
 * Lists the groups of one mailing list by name and hands back the id and name of the selected one.
 * exec() loads the rows before the window shows, each row carrying its GroupID as hidden item
 * data, and cmdOK_Click reads the choice back from the selected row. A new group goes through
 * frmGroup and modGroups::AddGroup, and its row is added and selected without reloading the list.
 * MailingListID must be set before exec(), since both the query and the new group use it.
 */
#include "main/members/frmSelectGroups.h"
#include "ui_frmSelectGroups.h"

#include "main/members/frmGroup.h"
#include "main/members/modGroups.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QStyle>

namespace {

Db db()
{
    return modBrevant::m_oMainDatabase;
}

// Raises the width if it is smaller, but always sets the height.
void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(std::max(w->minimumWidth(), Twips::toPixelsX(width)), Twips::toPixelsY(height));
}

}

frmSelectGroups::frmSelectGroups(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmSelectGroups>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The column holds thirty-one capitals between two blanks on each side.
    const int column = fontMetrics().horizontalAdvance(QStringLiteral("  ") + QString(31, QLatin1Char('X')) + QStringLiteral("  "));
    m_ui->ListView1->header()->setStretchLastSection(true);
    m_ui->ListView1->header()->resizeSection(0, column);
    m_ui->ListView1->setMinimumWidth(column + 2 * m_ui->ListView1->frameWidth()
                                     + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Called after setMinimumWidth, so the larger of the text-based width and 6540 twips wins. At
    // 96 dpi the latter is 436 pixels, and the height of 5190 twips is 346.
    minimumTwips(m_ui->ListView1, 6540, 5190);
    for (QWidget *b : {static_cast<QWidget *>(m_ui->cmdQuickAdd), static_cast<QWidget *>(m_ui->cmdOK),
                       static_cast<QWidget *>(m_ui->cmdCancel), static_cast<QWidget *>(m_ui->cmdHelp)})
        minimumTwips(b, 1290, 390);

    connect(m_ui->cmdOK, &QPushButton::clicked, this, &frmSelectGroups::cmdOK_Click);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cmdQuickAdd, &QPushButton::clicked, this, &frmSelectGroups::cmdQuickAdd_Click);
    connect(m_ui->cmdHelp, &QPushButton::clicked, this, &frmSelectGroups::cmdHelp_Click);
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// Here rather than in the header, where Ui::frmSelectGroups is incomplete and unique_ptr could not
// delete it.
frmSelectGroups::~frmSelectGroups() = default;

int frmSelectGroups::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmSelectGroups::Form_Load()
{
    // The layout settles the window's own size before it is placed.
    adjustSize();
    ErrorTrap(QStringLiteral("frmSelectGroups_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { LoadGroups(); },
    });
}

// Every way of closing passes through done(), so OK and Cancel both keep the window's position.
void frmSelectGroups::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmSelectGroups_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmSelectGroups::LoadGroups()
{
    ErrorTrap::call(QStringLiteral("frmSelectGroups_LoadGroups"), [&] {
        m_ui->ListView1->clear();
        // The rows read before a failure stay listed.
        QSqlQuery q = db().exec(QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? ORDER BY GroupName"),
                                {MailingListID});
        while (q.next()) {
            // Constructing the item with the list as its parent adds it at once, so the rows
            // follow the query's ORDER BY.
            auto *row = new QTreeWidgetItem(m_ui->ListView1);
            row->setText(0, modExtLib::ValueOrDefault(q.value(1), QString()).toString());
            // The id is kept beside the text under UserRole; cmdOK_Click depends on this role and
            // column to find it.
            row->setData(0, Qt::UserRole, q.value(0).toInt());
        }
    });
}

void frmSelectGroups::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmSelectGroups_cmdOK_Click"), [&] {
        const QList<QTreeWidgetItem *> selected = m_ui->ListView1->selectedItems();
        // With nothing selected the dialog still closes as accepted and both fields keep what they
        // held. A caller tells a choice by GroupID, not by the dialog's result.
        if (!selected.isEmpty()) {
            GroupID = selected.first()->data(0, Qt::UserRole).toInt();
            GroupName = selected.first()->text(0);
        }
        accept();
    });
}

// Two stages: frmGroup collects the name and preview, then the group is stored and shown.
void frmSelectGroups::cmdQuickAdd_Click()
{
    ErrorTrap trap(QStringLiteral("frmSelectGroups_cmdQuickAdd_Click"));
    frmGroup dialog(this);
    // A failed dialog or an empty name ends here, before the database is touched.
    if (!trap.run([&] { dialog.showModal(); }) || dialog.GroupName.isEmpty())
        return;
    trap.steps({
        [&] {
            const qint32 id = modGroups::AddGroup(db(), MailingListID, dialog.GroupName, dialog.Preview);
            if (id <= 0)
                return; // a name the list has: nothing is stored and the selection stays
            // The row shows the name as StoredName gives it, not as typed, so the GroupName handed
            // back by OK matches the stored group.
            const QString stored = modGroups::StoredName(dialog.GroupName);
            auto *row = new QTreeWidgetItem(m_ui->ListView1);
            row->setText(0, stored);
            row->setData(0, Qt::UserRole, id);
            // The new row replaces any earlier selection, and the next step moves the focus to OK,
            // so pressing Enter right away picks the new group.
            m_ui->ListView1->clearSelection();
            m_ui->ListView1->setCurrentItem(row);
            m_ui->ListView1->scrollToItem(row);
        },
        [&] { m_ui->cmdOK->setFocus(); },
    });
}

void frmSelectGroups::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmSelectGroups_cmdHelp_Click"), [&] { modGroups::ShowHelp(QLatin1String(HelpTopic)); });
}

// Installed on the child controls. F1 releases are consumed whether or not they open help, so the
// dialog's own handler does not see them a second time.
bool frmSelectGroups::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            cmdHelp_Click();
        return true;
    }
    // A double click anywhere in the list is OK, also in an empty list.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_ui->ListView1->viewport()) {
        // Mouse events of a list arrive at its viewport, hence the test above. The event is
        // consumed because the dialog has been accepted by then.
        cmdOK_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Covers F1 when the dialog itself has the focus, as the filter watches only its children.
void frmSelectGroups::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (!event->isAutoRepeat())
            cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
