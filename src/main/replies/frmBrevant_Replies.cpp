// The main window's reply pages: the category filters of the new-mail and old-mail grids.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/replies/DataControl.h"
#include "main/shell/NavigationTree.h"
#include "shared/settings/ErrorTrap.h"

#include <QComboBox>
#include <QTreeWidget>

namespace {

// The replies of the selected list, processed or not, newest first; one category unless "All".
void filterReplies(QTreeWidget *lists, QComboBox *filter, DataControl *data, bool processed)
{
    QTreeWidgetItem *entry = lists->currentItem();
    if (!entry)
        return;
    QString sql = QStringLiteral("SELECT * FROM Activity WHERE MailingListID = ? AND Processed = ?");
    QVariantList values = {NavigationTree::tag(entry), processed ? -1 : 0};
    if (filter->currentIndex() > 0) {
        sql += QStringLiteral(" AND EmailTypeID = ?");
        values << filter->currentData();
    }
    sql += QStringLiteral(" ORDER BY Received DESC");
    data->setRecordSource(sql, values);
    data->Refresh();
}

}

void frmBrevant::cboSort_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboSort_Click"),
                    [&] { filterReplies(m_ui->lvwMailingLists, m_ui->cboSort, dtaNewMail(), false); });
}

void frmBrevant::cboSortOldMail_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboSortOldMail_Click"),
                    [&] { filterReplies(m_ui->lvwMailingLists, m_ui->cboSortOldMail, dtaOldMail(), true); });
}
