// The upload part of the publish frame: where the issue page and the archive page go, their
// addresses online, the choices stored for the issue, and the repairs of targets whose web site
// was removed or never set; the two address links; and the print copy of the issue on view.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/render/modRender.h"
#include "main/render/modRenderRtf.h"
#include "main/ground/NavigationTree.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_Text.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QUrl>

namespace {

// The issue's number is appended directly, so the trailing backslash must stay: issue 57 keeps its
// choices in a key of its own, named 57.
const QString kIssueChoices = QStringLiteral("Software\\BVN\\2.0\\Issue\\Publish Settings\\");

QString text(const QVariant &v)
{
    return modExtLib::ValueOrDefault(v, QString()).toString();
}

// An id of 0 stands for no web site and is answered without a query. Any other id is looked up
// again on each call, so a stored id whose row has since been deleted counts as missing.
bool siteExists(qint32 ftpId)
{
    return ftpId != 0
           && modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT COUNT(*) FROM FTP WHERE FTPID = ?"), {ftpId}).toInt() > 0;
}

// The web site a location names ("<FTPID> <folder>"): 0 when its first word is no id.
qint32 siteOf(const QString &location)
{
    // A first word that doesn't parse as a number yields 0, which siteExists then rejects, so
    // callers need no separate check for a malformed location.
    bool ok = false;
    const qint32 id = modExtLib::TextBefore(location, QStringLiteral(" ")).trimmed().toInt(&ok);
    return ok ? id : 0;
}

// The folders are one tab-separated string, of which the first serves as the default. The site's
// id must be set on the settings before this is called, or the folders read are not that site's.
QString firstFolder(const clsSettings &site)
{
    return modExtLib::TextBefore(site.m_sFolders, QStringLiteral("\t"));
}

// A stored upload choice of the issue: 1 ticked, anything else unticked.
Qt::CheckState storedChoice(qint32 issueId, const QString &name)
{
    // The default of 0 makes a choice that was never stored come out unticked.
    const QVariant value =
        modExtLib::ValueOrDefault(modExtLib::ReadMachineRegValue(kIssueChoices + QString::number(issueId), name), 0);
    return value.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
}

// The label's text is more than display: the link's click handler reads it back as the address to
// open, so nothing but the address may be put there.
void available(QCheckBox *box, QLabel *link, const QString &address, Qt::CheckState stored)
{
    box->setEnabled(true);
    link->setVisible(true);
    link->setText(address);
    box->setCheckState(stored);
}

// Emptying the label also disarms the link, since openAddress ignores text without a host. The box
// is unticked as well as disabled, so no tick remains on an upload that has no target.
void unavailable(QCheckBox *box, QLabel *link)
{
    box->setEnabled(false);
    link->setVisible(false);
    link->setText(QString());
    box->setCheckState(Qt::Unchecked);
}

// Only web addresses leave the program from a link: a folder address is text the user typed.
void openAddress(const QString &address)
{
    // Strict parsing rejects a malformed address instead of correcting it. A bare folder such as
    // news/2004/ parses, but has neither scheme nor host, so the click does nothing.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return;
    ShellOpen::open(url.toString());
}

}

// Sets the upload boxes and links, and writes to the database while doing so: it may change the
// issue's LocationOnline and the saved settings of the publication and its archive page. For the
// issue page it tries the issue's own location, then the publication's default site, then the site
// with the lowest id, and stops at the first that yields a folder.
void frmBrevant::ValidateFTP()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_ValidateFTP"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        const Db &db = modBrevant::m_oMainDatabase;
        const qint32 issueId = ui.ctlIssue1->IssueID();
        const bool anySite = db.scalar(QStringLiteral("SELECT COUNT(*) FROM FTP")).toInt() > 0;
        std::optional<QSqlRecord> issue;
        if (anySite) {
            // The row is read only when some web site exists, so issue stays empty otherwise and
            // must be tested before use further down. If the row is not found, the method returns
            // with the controls as they were.
            issue = db.find(QStringLiteral("Issue"), {QStringLiteral("IssueID")}, {issueId});
            if (!issue)
                return;
        }
        if (!anySite) {
            unavailable(ui.chkUploadIssue, ui.labUploadIssue);
            unavailable(ui.chkUploadArchive, ui.labUploadArchive);
        } else {
            const qint32 publicationId = issue->value(QStringLiteral("PublicationID")).toInt();
            // Serves as the fallback for both the issue page and the archive page. At least one
            // row exists in this branch, so the minimum is a real id.
            const qint32 firstSite = db.scalar(QStringLiteral("SELECT MIN(FTPID) FROM FTP")).toInt();
            QString location = text(issue->value(QStringLiteral("LocationOnline")));
            const QString webFileName = text(issue->value(QStringLiteral("WebFileName")));
            const QDate issueDate = VB::FromIsoDateTime(text(issue->value(QStringLiteral("IssueDate")))).date();

            // The issue's location goes into its row; the issue list's copy of the row follows.
            const auto storeLocation = [&](const QString &value) {
                // The local copy changes along with the row, because the default-site step tests
                // location afterwards to learn whether a folder was found.
                location = value;
                // The update goes through m_oIssues when it is open and holds the issue. The
                // direct UPDATE covers the remaining cases.
                if (m_oIssues.isOpen() && m_oIssues.FindFirst(QStringLiteral("IssueID"), issueId))
                    m_oIssues.Update({{QStringLiteral("LocationOnline"), value}});
                else
                    db.exec(QStringLiteral("UPDATE Issue SET LocationOnline = ? WHERE IssueID = ?"), {value, issueId});
            };

            clsSettings settings;
            settings.setWorkingFolder(m_sWorkingFolder);
            settings.setPublicationID(publicationId);
            const QString extension = settings.m_sExtension.isEmpty() ? QStringLiteral("htm") : settings.m_sExtension;
            const auto issueAddress = [&](const QString &folder) {
                // With no web file name, an issue dated 5 March 2004 and no extension set, the
                // file part is 20040305.htm.
                return modExtLib::AddSlash(folder)
                       + (webFileName.isEmpty() ? issueDate.toString(QStringLiteral("yyyyMMdd")) + u'.' + extension
                                                : webFileName);
            };

            // The issue page.
            enum { Shown, ByDefault, BySite, Unavailable } issueStep = ByDefault;
            // An empty location skips this block and leaves issueStep at ByDefault. So does a
            // location whose site is gone or has no folder; only a complete target sets Shown.
            if (!location.isEmpty()) {
                const qint32 site = siteOf(location);
                if (!siteExists(site)) {
                    // Its web site was removed: the publication's default applies again.
                    storeLocation(QString());
                } else {
                    // Selecting the site comes first because firstFolder reads the folder list
                    // held in settings.
                    settings.setFTPID(site);
                    if (settings.m_sDefaultFTPFolder.isEmpty())
                        settings.m_sDefaultFTPFolder = firstFolder(settings);
                    // The default folder only decides here whether the site is usable. The address
                    // shown is built from the folder in the issue's own location.
                    if (!settings.m_sDefaultFTPFolder.isEmpty()) {
                        // A publication without a default site adopts the one this issue already
                        // uses; an existing default is left alone.
                        if (settings.m_lDefaultFTP == 0) {
                            settings.m_lDefaultFTP = site;
                            settings.SavePublication();
                        }
                        available(ui.chkUploadIssue, ui.labUploadIssue,
                                  issueAddress(modExtLib::TextAfter(location, QStringLiteral(" "))),
                                  storedChoice(issueId, QStringLiteral("UploadIssue")));
                        issueStep = Shown;
                    }
                }
            }
            if (issueStep == ByDefault) {
                // Set in advance, so that every way this step can fail leads on to the first site.
                issueStep = BySite;
                if (siteExists(settings.m_lDefaultFTP)) {
                    settings.setFTPID(settings.m_lDefaultFTP);
                    if (settings.m_sDefaultFTPFolder.isEmpty())
                        settings.m_sDefaultFTPFolder = firstFolder(settings);
                    // Site 2 with the folder news/ is stored as "2 news/", the form siteOf reads
                    // back. Without a folder the location is stored empty, and the test below then
                    // lets the next step run.
                    storeLocation(settings.m_sDefaultFTPFolder.isEmpty()
                                      ? QString()
                                      : QString::number(settings.m_lDefaultFTP) + u' ' + settings.m_sDefaultFTPFolder);
                    if (!location.isEmpty()) {
                        available(ui.chkUploadIssue, ui.labUploadIssue, issueAddress(settings.m_sDefaultFTPFolder),
                                  storedChoice(issueId, QStringLiteral("UploadIssue")));
                        issueStep = Shown;
                    }
                }
            }
            // Reached when the publication's default site doesn't exist or has no folder. The
            // first site replaces it as the saved default.
            if (issueStep == BySite) {
                settings.setFTPID(firstSite);
                settings.m_lDefaultFTP = firstSite;
                settings.SavePublication();
                if (settings.m_sDefaultFTPFolder.isEmpty())
                    settings.m_sDefaultFTPFolder = firstFolder(settings);
                if (settings.m_sDefaultFTPFolder.isEmpty()) {
                    issueStep = Unavailable;
                } else {
                    available(ui.chkUploadIssue, ui.labUploadIssue, issueAddress(settings.m_sDefaultFTPFolder),
                              storedChoice(issueId, QStringLiteral("UploadIssue")));
                    issueStep = Shown;
                }
            }
            if (issueStep == Unavailable)
                unavailable(ui.chkUploadIssue, ui.labUploadIssue);

            // The archive page.
            settings.ClearAllSettings();
            // The archive page's settings are kept under the negated publication id: publication
            // 12 uses -12. The clearing before this keeps the issue page's values from carrying
            // over.
            settings.setPublicationID(-publicationId);
            if (settings.m_lDefaultTemplate < 1)
                settings.m_lDefaultTemplate = issue->value(QStringLiteral("TemplateID")).toInt();
            bool repaired = false;
            if (!siteExists(settings.m_lDefaultFTP)) {
                // Its web site was removed or never set: the first one takes its place, with that
                // site's first folder below, so that the address shows at once.
                settings.m_lDefaultFTP = firstSite;
                // The old folder belonged to the missing site. Emptying it is what makes the
                // folder test below pick one from the new site.
                settings.m_sDefaultFTPFolder.clear();
                repaired = true;
            }
            settings.setFTPID(settings.m_lDefaultFTP);
            if (settings.m_sDefaultFTPFolder.isEmpty()) {
                settings.m_sDefaultFTPFolder = firstFolder(settings);
                repaired = true;
            }
            // One save covers both repairs, and it waits until site and folder are both settled so
            // that they are stored as a pair.
            if (repaired)
                settings.SavePublication();
            if (!settings.m_sDefaultFTPFolder.isEmpty()) {
                const QString archiveExtension =
                    settings.m_sExtension.isEmpty() ? QStringLiteral("htm") : settings.m_sExtension;
                // Without a web file name and extension the page is named archive.htm.
                const QString address = modExtLib::AddSlash(settings.m_sDefaultFTPFolder)
                                        + (settings.m_sWebFileName.isEmpty() ? QStringLiteral("archive.") + archiveExtension
                                                                             : settings.m_sWebFileName);
                available(ui.chkUploadArchive, ui.labUploadArchive, address,
                          storedChoice(issueId, QStringLiteral("UploadArchive")));
            } else {
                unavailable(ui.chkUploadArchive, ui.labUploadArchive);
            }
        }

        // Include on the archive page.
        const bool include = ui.chkUploadIssue->isEnabled() || ui.chkUploadArchive->isEnabled();
        ui.chkPreviousIssuesPage->setEnabled(include);
        // The issue test guards the dereference, as no row is read when there are no web sites.
        ui.chkPreviousIssuesPage->setChecked(include && issue
                                             && issue->value(QStringLiteral("PreviousIssuesPage")).toInt() != 0);

        // Runs last, once the boxes above have their state.
        ApplyPublishRule();
    });
}

// True when either the given id or the site named in the location exists: "3 news" with id 0
// depends on site 3 alone. The folder is not checked.
bool frmBrevant::IsValidFTP(const QString &location, qint32 ftpId) const
{
    return siteExists(ftpId) || siteExists(siteOf(location));
}

void frmBrevant::labUploadIssue_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_labUploadIssue_Click"), [&] { openAddress(m_ui->labUploadIssue->text()); });
}

void frmBrevant::labUploadArchive_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_labUploadArchive_Click"),
                    [&] { openAddress(m_ui->labUploadArchive->text()); });
}

// Returns the path only after the renderer reports success; written is empty until then.
QString frmBrevant::CreateRTF()
{
    QString written;
    ErrorTrap::call(QStringLiteral("frmBrevant_CreateRTF"), [&] {
        QTreeWidgetItem *publication = m_ui->lvwPublications->currentItem();
        if (!publication)
            throw BvnError(91, QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("lvwPublications"));
        modRenderRtf::Copy copy;
        copy.previewFolder = m_sWorkingFolder + QStringLiteral("Preview/");
        QDir().mkpath(copy.previewFolder);
        copy.publicationId = NavigationTree::tag(publication).toInt();
        copy.publicationName = publication->text(0);
        copy.issueDate = m_ui->ctlIssue1->IssueDate().date();
        copy.issueName = m_ui->ctlIssue1->IssueName();
        copy.issueSubtitle = m_ui->ctlIssue1->IssueSubtitle();
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setPublicationID(copy.publicationId);
        // The mailing list's id comes from the publication's settings, so the publication must be
        // set first.
        settings.setMailingListID(settings.m_lDefaultMailingList);
        copy.dateFormat = settings.m_sDateFormat;
        copy.responseEmail = settings.RemoveMailto();
        copy.articles = modRenderRtf::LoadArticles(modBrevant::m_oMainDatabase, m_ui->ctlIssue1->IssueID());
        // The copy of an earlier build goes first: a copy that cannot be built now is not shown
        // in its place.
        const QString path = modRenderRtf::CopyFilePath(copy);
        // If the old copy can't be deleted, for instance because another program holds it open,
        // the error is raised before anything is rendered.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw BvnError(75, QStringLiteral("Path/File access error"), path);
        if (modRenderRtf::CreateRTF(copy))
            written = path;
    });
    return written;
}

void frmBrevant::cmdPrintCopy_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdPrintCopy_Click"), [&] {
        const QString path = CreateRTF();
        // A returned path is not enough: the file must also be on disk before it is opened.
        if (path.isEmpty() || modExtLib::FileExists(path) == 0) {
            MessageBox::show(QStringLiteral("The print copy of this issue could not be written. Check that the print "
                                            "template %1 is there.")
                                 .arg(QDir::toNativeSeparators(modRenderRtf::TemplatePath())),
                             MessageBox::Exclamation, QStringLiteral("Print Copy Not Written"), this);
            return;
        }
        ShellOpen::open(path);
    });
}
