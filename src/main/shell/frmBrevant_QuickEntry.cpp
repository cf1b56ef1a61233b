// The main window's quick entry command: the quick entry window for the selected list, then
// the members it added into the group chosen there.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/members/frmQuick.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"

// Opens the quick entry window on the selected list, then writes one GroupMember row for each
// member id it returns and reloads the groups. The dialog object carries the state between the
// steps, so MailingListID goes in before showModal, and GroupID and Members are read after it.
void frmBrevant::cmdQuickEntry_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdQuickEntry_Click"), snapshotReporter());
    frmQuick quick(this);
    trap.steps({
        [&] {
            TakeSnapshot();
            quick.MailingListID = selectedMailingListID();
            quick.showModal();
        },
        [&] {
            // Splitting an empty text would still yield one entry, read as id 0, so empty Members
            // must stop here.
            if (quick.GroupID <= 0 || quick.Members.isEmpty())
                return;
            const Db &db = modBrevant::m_oMainDatabase;
            DbBatch batch(db);
            for (const QString &id : quick.Members.split(QChar(2))) {
                db.add(QStringLiteral("GroupMember"), {{QStringLiteral("GroupID"), quick.GroupID},
                                                       {QStringLiteral("MemberID"), id.toInt()}});
                batch.next();
            }
            batch.commit();
        },
        [&] { LoadGroups(quick.GroupID); },
        [&] { HideSnapshotAfterDialog(); },
    });
}

ErrorTrap::Reporter frmBrevant::snapshotReporter()
{
    return [this](qint32 number, const QString &description, const QString &procedure, const QString &extra) {
        // The snapshot picture goes first, so it no longer covers the window while the error is
        // reported.
        m_ui->picSnapshot->setVisible(false);
        return modBrevant::ReportError(number, description, procedure, extra);
    };
}
