#include "main/members/frmSelectGroups.h"

#include "main/members/frmGroup.h"

#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmSelectGroups::frmSelectGroups(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectGroups"));
    setWindowTitle(QStringLiteral("Select Group"));
    auto *layout = new QVBoxLayout(this);
    m_lvwGroups = frmGroup::GroupList(this);
    layout->addWidget(m_lvwGroups);
    const modExtLib::OkCancelButtons buttons = modExtLib::AddOkCancel(this);
    QPushButton *newGroup = buttons.box->addButton(QStringLiteral("&New Group..."), QDialogButtonBox::ActionRole);
    newGroup->setObjectName(QStringLiteral("cmdNewGroup"));
    newGroup->setAutoDefault(false);
    QPushButton *ok = buttons.ok;
    QPushButton *cancel = buttons.cancel;
    layout->addWidget(buttons.box);
    connect(ok, &QPushButton::clicked, this, &frmSelectGroups::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(newGroup, &QPushButton::clicked, this, &frmSelectGroups::cmdNewGroup_Click);
    connect(m_lvwGroups, &QTreeWidget::itemDoubleClicked, this, &frmSelectGroups::lvwGroups_DblClick);
}

void frmSelectGroups::showEvent(QShowEvent *event)
{
    if (!m_bLoaded) {
        m_bLoaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void frmSelectGroups::Form_Load()
{
    ErrorTrap::call(QStringLiteral("frmSelectGroups_Form_Load"), [&] { frmGroup::ListGroups(m_lvwGroups, MailingListID); });
}

void frmSelectGroups::cmdNewGroup_Click()
{
    ErrorTrap::call(QStringLiteral("frmSelectGroups_cmdNewGroup_Click"), [&] {
        const frmGroup::Made made = frmGroup::NewGroup(this, MailingListID);
        if (made.GroupID <= 0)
            return;
        frmGroup::ListGroups(m_lvwGroups, MailingListID, made.GroupID);
    });
}

void frmSelectGroups::choose(QTreeWidgetItem *item)
{
    GroupID = item->data(0, Qt::UserRole).toInt();
    GroupName = item->text(0);
    accept();
}

void frmSelectGroups::cmdOK_Click()
{
    const QList<QTreeWidgetItem *> selected = m_lvwGroups->selectedItems();
    if (selected.isEmpty()) {
        reject();
        return;
    }
    choose(selected.first());
}

void frmSelectGroups::lvwGroups_DblClick(QTreeWidgetItem *item)
{
    if (item)
        choose(item);
}
