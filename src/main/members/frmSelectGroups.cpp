#include "main/members/frmSelectGroups.h"

#include "main/members/frmGroup.h"

#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"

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
    m_lvwGroups = new QTreeWidget(this);
    m_lvwGroups->setObjectName(QStringLiteral("lvwGroups"));
    m_lvwGroups->setRootIsDecorated(false);
    m_lvwGroups->setHeaderLabels({QStringLiteral("Group Name")});
    layout->addWidget(m_lvwGroups);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *newGroup = buttons->addButton(QStringLiteral("&New Group..."), QDialogButtonBox::ActionRole);
    newGroup->setObjectName(QStringLiteral("cmdNewGroup"));
    newGroup->setAutoDefault(false);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);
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
    ErrorTrap::call(QStringLiteral("frmSelectGroups_Form_Load"), [&] {
        m_lvwGroups->clear();
        const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
            QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? ORDER BY GroupName"), {MailingListID});
        for (const QSqlRecord &r : rows) {
            auto *item = new QTreeWidgetItem(m_lvwGroups);
            item->setText(0, modExtLib::ValueOrDefault(r.value(1), QString()).toString());
            item->setData(0, Qt::UserRole, r.value(0).toInt());
        }
    });
}

void frmSelectGroups::cmdNewGroup_Click()
{
    ErrorTrap::call(QStringLiteral("frmSelectGroups_cmdNewGroup_Click"), [&] {
        const frmGroup::Made made = frmGroup::NewGroup(this, MailingListID);
        if (made.GroupID <= 0)
            return;
        Form_Load();
        for (int i = 0; i < m_lvwGroups->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = m_lvwGroups->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toInt() == made.GroupID)
                m_lvwGroups->setCurrentItem(item);
        }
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
