// The main window's mailing-list commands that its frame runs: the home page's Mailing List
// Settings, the Tools menu's settings of the selected list, and the member search.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/members/frmFind.h"
#include "main/members/frmMLList.h"
#include "main/members/frmMailingListSettings.h"
#include "main/shell/NavigationTree.h"
#include "shared/settings/ErrorTrap.h"

#include <QTreeWidget>

void frmBrevant::cmdEmailSetup_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdEmailSetup_Click"));
    trap.steps({
        [&] { TakeSnapshot(); },
        [&] {
            const Db &db = modBrevant::m_oMainDatabase;
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM MailingList")).toInt() > 0) {
                frmMLList lists(this);
                lists.exec();
                return;
            }
            // The first list is made here, then its settings are asked for.
            const qint64 id = db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("New List")}});
            LoadMailingLists();
            frmMailingListSettings settings(qint32(id), this);
            settings.exec();
        },
        [&] { HideSnapshotAfterDialog(); },
    });
}

void frmBrevant::cmdMailingListSettings_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdMailingListSettings_Click"));
    QTreeWidgetItem *entry = m_ui->lvwMailingLists->currentItem();
    if (!entry)
        return;
    trap.steps({
        [&] { TakeSnapshot(); },
        [&] {
            // Tab belongs to the dialog's fields while it is up.
            m_bNoTab = true;
            frmMailingListSettings settings(NavigationTree::tag(entry).toInt(), this);
            settings.exec();
            m_bNoTab = false;
        },
        [&] { HideSnapshotAfterDialog(); },
    });
    m_bNoTab = false;
}

void frmBrevant::mnuMailingListSettings_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_mnuMailingListSettings_Click"), [&] { cmdMailingListSettings_Click(); });
}
