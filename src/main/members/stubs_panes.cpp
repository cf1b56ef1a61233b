// Temporary stand-ins for the member list's loaders until that work joins this branch.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/shell/NavigationTree.h"
#include "shared/util/modExtLib_Text.h"

#include <QTreeWidget>

void frmBrevant::LoadGroups(qint32 groupId)
{
    // The id has no effect: the overload without arguments does the work, then the members are
    // reloaded.
    Q_UNUSED(groupId)
    LoadGroups();
    LoadMembers(QString(), 0);
}

void frmBrevant::LoadMembers(const QString &condition, qint32 groupId)
{
    Q_UNUSED(condition)
    Q_UNUSED(groupId)
    QTreeWidget *members = m_ui->lvwMembers;
    // clear() deletes the old items, so pointers to them must not be kept across a reload.
    members->clear();
    const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
        QStringLiteral("SELECT MemberID, FirstName, LastName, Email, Greeting FROM Member WHERE MailingListID = ? "
                       "ORDER BY LastName, FirstName"),
        {m_lMailingListID});
    for (const QSqlRecord &r : rows) {
        auto *item = new QTreeWidgetItem(members);
        // Column c shows field c + 1, because field 0 is the MemberID, which goes into the tag
        // below.
        for (int c = 0; c < 4; ++c)
            item->setText(c, modExtLib::ValueOrDefault(r.value(c + 1), QString()).toString());
        NavigationTree::setTag(item, r.value(0));
    }
}
