// The main window's upload-settings commands: the Tools menu's Upload Settings and the home
// page's button of the same name (the web sites), and the publish frame's two "Settings..."
// buttons (where the archive page and the issue page go). After a stored change the upload part
// of the publish frame is worked out again.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/issues/ctlIssue.h"
#include "main/calendar/ctlActivities.h"
#include "main/issues/frmArchiveSettings.h"
#include "main/publish/frmFTPSettings.h"
#include "main/publish/frmListFTP.h"
#include "main/publish/frmUpload.h"
#include "main/publish/modFtpSites.h"
#include "main/ground/NavigationTree.h"
#include "platform/BvnError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Text.h"

#include <QTreeWidget>

namespace {

qint32 selectedPublication(const QTreeWidget *list)
{
    const QTreeWidgetItem *entry = list->currentItem();
    if (!entry)
        throw BvnError(91, QStringLiteral("Object variable or With block variable not set"), QStringLiteral("lvwPublications"));
    return NavigationTree::tag(entry).toInt();
}

// A publication or archive page without a default folder takes the new web site and its first
// folder; one that has a folder keeps its settings.
void defaultWhereUnset(clsSettings &settings, qint32 publicationId, qint32 ftpId, const QString &folder)
{
    settings.setPublicationID(publicationId);
    if (!settings.m_sDefaultFTPFolder.isEmpty())
        return;
    settings.m_lDefaultFTP = ftpId;
    settings.m_sDefaultFTPFolder = folder;
    settings.SavePublication();
}

// A publish-frame "Settings..." command: the dialog runs as one step behind the tree's still
// picture, with the tabs held off while it is up; a failure hides the picture before its report.
void settingsDialogStep(frmBrevant &w, const QString &source, const std::function<void()> &dialog)
{
    ErrorTrap trap(source, w.snapshotReporter());
    const auto step = [&](const std::function<void()> &body) { return w.snapshotStep(trap, body); };
    step([&] {
        w.TakeSnapshot();
        w.m_bNoTab = true;
    });
    if (!trap.hasLeft())
        step(dialog);
    w.m_bNoTab = false;
    if (!trap.hasLeft())
        step([&] { w.HideSnapshotAfterDialog(); });
}

}

void frmBrevant::mnuFTPSettings_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_mnuFTPSettings_Click"), snapshotReporter());
    const auto step = [&](const std::function<void()> &body) { return snapshotStep(trap, body); };
    const Db &db = modBrevant::m_oMainDatabase;
    std::unique_ptr<frmFTPSettings> site;
    step([&] { TakeSnapshot(); });
    if (!trap.hasLeft()) {
        step([&] {
            // Without a web site yet, the editor of a first one; else the list of them, which
            // stores its own changes.
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM FTP")).toInt() > 0) {
                frmListFTP sites(this);
                sites.setWorkingFolder(m_sWorkingFolder);
                sites.exec();
                return;
            }
            site = std::make_unique<frmFTPSettings>(this);
            site->m_sWorkingFolder = m_sWorkingFolder;
            site->exec();
        });
    }
    // A name means the wizard set a site up, whichever button then closed the editor.
    if (site && !site->m_sSettingsName.isEmpty() && !trap.hasLeft()) {
        step([&] {
            clsSettings settings;
            settings.setWorkingFolder(m_sWorkingFolder);
            const qint32 ftpId = qint32(db.add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), site->m_sSettingsName}}));
            settings.setFTPID(ftpId);
            settings.m_lFTP_PVN_ID = site->m_lFTP_PVN_ID;
            modFtpSites::CopySiteFields(*site, settings);
            settings.SaveFTP();

            const QString folder = modFtpSites::DefaultFolder(site->m_sFolders, site->m_sHomePage);
            for (const QSqlRecord &publication :
                 db.rows(QStringLiteral("SELECT PublicationID, PublicationTypeID FROM Publication ORDER BY PublicationID"))) {
                const qint32 id = publication.value(0).toInt();
                // Only newsletters have an archive page.
                if (publication.value(1).toInt() == 0)
                    defaultWhereUnset(settings, -id, ftpId, folder);
                defaultWhereUnset(settings, id, ftpId, folder);
            }
        });
    }
    if (!trap.hasLeft())
        step([&] { ValidateFTP(); });
    // The calendar shown may have lost its web site or folder, or gained one.
    if (!trap.hasLeft())
        step([&] { m_ui->ctlActivities1->ValidateCalendarFTP(); });
    if (!trap.hasLeft())
        step([&] { HideSnapshotAfterDialog(); });
}

void frmBrevant::cmdFTP_Click()
{
    mnuFTPSettings_Click();
}

void frmBrevant::cmdUploadArchiveSettings_Click()
{
    settingsDialogStep(*this, QStringLiteral("frmBrevant_cmdUploadArchiveSettings_Click"), [&] {
        const qint32 publicationId = selectedPublication(m_ui->lvwPublications);
        frmArchiveSettings dialog(this);
        dialog.setWorkingFolder(m_sWorkingFolder);
        dialog.m_lPublicationID = -publicationId;
        dialog.exec();
        if (!dialog.OKToSave)
            return;
        // Loaded first, so that what the dialog does not set keeps its stored value.
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setPublicationID(-publicationId);
        settings.m_lDefaultFTP = dialog.m_lDefaultFTP;
        settings.m_sDefaultFTPFolder = dialog.m_sDefaultFTPFolder;
        settings.m_lDefaultTemplate = dialog.m_lDefaultTemplate;
        settings.m_sWebFileName = dialog.m_sWebFileName;
        settings.SavePublication();
        ValidateFTP();
    });
}

void frmBrevant::cmdUploadIssueSettings_Click()
{
    settingsDialogStep(*this, QStringLiteral("frmBrevant_cmdUploadIssueSettings_Click"), [&] {
        const qint32 publicationId = selectedPublication(m_ui->lvwPublications);
        const qint32 issueId = m_ui->ctlIssue1->IssueID();
        if (!m_oIssues.isOpen() || !m_oIssues.FindFirst(QStringLiteral("IssueID"), issueId))
            throw BvnError(3021, QStringLiteral("No current record."), QStringLiteral("frmBrevant"));
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setPublicationID(publicationId);

        frmUpload dialog(this);
        dialog.setWorkingFolder(m_sWorkingFolder);
        dialog.LoadFTPs();
        const QString location =
            modExtLib::ValueOrDefault(m_oIssues.value(QStringLiteral("LocationOnline")), QString()).toString();
        // The site goes in before the folder: choosing a site refills the folder list.
        if (location.isEmpty()) {
            dialog.setDefaultFTPID(settings.m_lDefaultFTP);
            dialog.setFTPFolder(settings.m_sDefaultFTPFolder);
        } else {
            bool ok = false;
            const qint32 site = modExtLib::TextBefore(location, QStringLiteral(" ")).toInt(&ok);
            if (!ok)
                throw BvnError(13, QStringLiteral("Type mismatch"), QStringLiteral("frmBrevant"));
            dialog.setDefaultFTPID(site);
            dialog.setFTPFolder(modExtLib::TextAfter(location, QStringLiteral(" ")));
        }
        const QString webFileName =
            modExtLib::ValueOrDefault(m_oIssues.value(QStringLiteral("WebFileName")), QString()).toString();
        const QString extension = settings.m_sExtension.isEmpty() ? QStringLiteral("htm") : settings.m_sExtension;
        dialog.setWebFileName(!webFileName.isEmpty()
                                  ? webFileName
                                  : m_ui->ctlIssue1->IssueDate().date().toString(QStringLiteral("yyyyMMdd")) + u'.'
                                        + extension);
        dialog.exec();
        if (!dialog.OK)
            return;
        m_oIssues.Update({{QStringLiteral("LocationOnline"), dialog.LocationOnline()},
                          {QStringLiteral("WebFileName"), dialog.WebFileName()}});
        ValidateFTP();
    });
}
