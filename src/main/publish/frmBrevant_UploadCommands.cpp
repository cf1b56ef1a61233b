// The main window's upload-settings commands: the Tools menu's Upload Settings and the home
// page's button of the same name.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/publish/frmFTPSettings.h"
#include "main/publish/frmListFTP.h"
#include "shared/settings/ErrorTrap.h"

void frmBrevant::mnuFTPSettings_Click()
{
    ErrorTrap(QStringLiteral("frmBrevant_mnuFTPSettings_Click")).steps({
        [&] { TakeSnapshot(); },
        [&] {
            // Without a web site yet, the editor of a first one; else the list of them.
            if (modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT COUNT(*) FROM FTP")).toInt() == 0) {
                frmFTPSettings site(this);
                site.exec();
            } else {
                frmListFTP sites(this);
                sites.exec();
            }
        },
        [&] { HideSnapshotAfterDialog(); },
    });
}

void frmBrevant::cmdFTP_Click()
{
    mnuFTPSettings_Click();
}
