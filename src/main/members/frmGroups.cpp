#include "main/members/frmGroups.h"

#include "main/members/frmGroup.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmGroups::frmGroups(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGroups"));
    setWindowTitle(QStringLiteral("Groups"));
    auto *layout = new QHBoxLayout(this);
    m_lvwGroups = frmGroup::GroupList(this);
    layout->addWidget(m_lvwGroups);
    auto *column = new QVBoxLayout;
    layout->addLayout(column);
    const auto button = [&](const char *name, const QString &caption, void (frmGroups::*handler)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        column->addWidget(b);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    button("cmdAdd", QStringLiteral("&Add..."), &frmGroups::cmdAdd_Click);
    button("cmdRename", QStringLiteral("&Rename..."), &frmGroups::cmdRename_Click);
    button("cmdDelete", QStringLiteral("&Delete"), &frmGroups::cmdDelete_Click);
    column->addStretch();
    button("cmdClose", QStringLiteral("&Close"), &frmGroups::cmdClose_Click);
    connect(m_lvwGroups, &QTreeWidget::itemDoubleClicked, this, [this] { cmdRename_Click(); });
}

void frmGroups::showEvent(QShowEvent *event)
{
    if (!m_bLoaded) {
        m_bLoaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void frmGroups::Form_Load()
{
    ErrorTrap::call(QStringLiteral("frmGroups_Form_Load"), [&] { LoadGroups(0); });
}

void frmGroups::LoadGroups(qint32 selectGroupID)
{
    frmGroup::ListGroups(m_lvwGroups, MailingListID, selectGroupID);
}

QTreeWidgetItem *frmGroups::selectedGroup() const
{
    const QList<QTreeWidgetItem *> selected = m_lvwGroups->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void frmGroups::cmdAdd_Click()
{
    ErrorTrap::call(QStringLiteral("frmGroups_cmdAdd_Click"), [&] {
        const frmGroup::Made made = frmGroup::NewGroup(this, MailingListID);
        if (made.GroupID > 0)
            LoadGroups(made.GroupID);
    });
}

void frmGroups::cmdRename_Click()
{
    ErrorTrap::call(QStringLiteral("frmGroups_cmdRename_Click"), [&] {
        QTreeWidgetItem *item = selectedGroup();
        if (!item)
            return;
        const qint32 id = item->data(0, Qt::UserRole).toInt();
        bool ok = false;
        const QString name = MessageBox::input(QStringLiteral("Group Name:"), QStringLiteral("Rename Group"), item->text(0),
                                               &ok, this)
                                 .left(50);
        if (!ok || name.trimmed().isEmpty() || name == item->text(0) || frmGroup::NameTaken(MailingListID, name, id))
            return;
        modBrevant::m_oMainDatabase.exec(QStringLiteral("UPDATE [Group] SET GroupName = ? WHERE GroupID = ?"), {name, id});
        LoadGroups(id);
    });
}

void frmGroups::cmdDelete_Click()
{
    ErrorTrap::call(QStringLiteral("frmGroups_cmdDelete_Click"), [&] {
        QTreeWidgetItem *item = selectedGroup();
        if (!item)
            return;
        const int answer = MessageBox::show(QStringLiteral("Are you sure that you want to delete the ") + item->text(0)
                                                + QStringLiteral(" group? Its members stay on the mailing list."),
                                            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                            QStringLiteral("Delete Group?"), this);
        if (answer != MessageBox::Yes)
            return;
        const qint32 id = item->data(0, Qt::UserRole).toInt();
        const Db &db = modBrevant::m_oMainDatabase;
        // Memberships of a group that is gone would point at nothing. Those of a large group go
        // a batch at a time first, so that Brevsend and Brevwatch write between the batches;
        // the group goes with its last memberships.
        {
            DbBatch batch(db);
            while (db.exec(QStringLiteral("DELETE FROM [GroupMember] WHERE rowid IN (SELECT rowid FROM [GroupMember] "
                                          "WHERE GroupID = ? LIMIT 1000)"),
                           {id})
                       .numRowsAffected() == 1000)
                batch.next();
            db.exec(QStringLiteral("DELETE FROM [Group] WHERE GroupID = ?"), {id});
            batch.commit();
        }
        LoadGroups(0);
    });
}

void frmGroups::cmdClose_Click()
{
    accept();
}
