// The publish panel's local previews and the preview pane's clipboard copies: what publishing
// would send, looked at or taken away without publishing. The copies take what the last
// rendering left; the previews render first.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/render/PreviewBrowser.h"
#include "main/render/modRender.h"
#include "main/render/modRenderArchive.h"
#include "main/ground/NavigationTree.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "platform/BvnError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// The name under which the renderer writes the issue's pages: the issue's own file name, else
// its date and the publication's extension.
QString issueFileName(const QString &webFileName, const QDate &issueDate, const QString &extension)
{
    if (!webFileName.isEmpty())
        return webFileName;
    return issueDate.toString(QStringLiteral("yyyyMMdd")) + u'.' + (extension.isEmpty() ? QStringLiteral("htm") : extension);
}

// A page the desktop could not show is named, so the user can open it another way.
void showPage(const QString &path, QWidget *owner)
{
    if (ShellOpen::open(path))
        return;
    MessageBox::show(QStringLiteral("No web browser is set up on this computer to show the page. It was saved as:\r\n\r\n%1")
                         .arg(QDir::toNativeSeparators(path)),
                     MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Preview Not Shown"), owner);
}

}

QString frmBrevant::issuePagePath(bool emailVersion)
{
    QTreeWidgetItem *publication = m_ui->lvwPublications->currentItem();
    if (!publication)
        throw BvnError(91, QStringLiteral("Object variable or With block variable not set"), QStringLiteral("lvwPublications"));
    const qint32 publicationId = NavigationTree::tag(publication).toInt();
    clsSettings settings;
    settings.setWorkingFolder(m_sWorkingFolder);
    settings.setPublicationID(publicationId);
    QString webFileName;
    const qint32 issueId = m_ui->ctlIssue1->IssueID();
    if (issueId != 0 && m_oIssues.isOpen() && m_oIssues.FindFirst(QStringLiteral("IssueID"), issueId))
        webFileName = modExtLib::ValueOrDefault(m_oIssues.value(QStringLiteral("WebFileName")), QString()).toString();
    return m_sWorkingFolder + QStringLiteral("Preview/") + QString::number(publicationId)
           + (emailVersion ? QStringLiteral("_email_") : QStringLiteral("_"))
           + issueFileName(webFileName, m_ui->ctlIssue1->IssueDate().date(), settings.m_sExtension);
}

void frmBrevant::cmdCopyHTML_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdCopyHTML_Click"), [&] {
        const QString path = issuePagePath(false);
        if (modExtLib::FileExists(path) == 0) {
            MessageBox::show(QStringLiteral("The HTML for this issue has not been copied to the clipboard."),
                             MessageBox::Exclamation, QStringLiteral("HTML Not Found"), this);
            return;
        }
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(modRender::ReadText(path));
        MessageBox::show(QStringLiteral("The HTML for this issue has been copied to the clipboard."),
                         MessageBox::Information, QStringLiteral("HTML Copied to Clipboard"), this);
    });
}

void frmBrevant::cmdCopyText_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdCopyText_Click"), [&] {
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(m_ui->txtPreviewText->toPlainText());
        MessageBox::show(QStringLiteral("The Text for this issue has been copied to the clipboard."),
                         MessageBox::Information, QStringLiteral("Text Copied to Clipboard"), this);
    });
}

void frmBrevant::cmdPreviewUploadIssue_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdPreviewUploadIssue_Click"), [&] {
        CreateHTML(0);
        const QString path = issuePagePath(false);
        // Only the page this rendering wrote opens: a page left by an earlier rendering would
        // show the issue as it no longer stands.
        if (m_sRenderedEmailPage.isEmpty()
            || QFileInfo(m_sRenderedEmailPage).absoluteFilePath() != QFileInfo(issuePagePath(true)).absoluteFilePath()
            || !QFileInfo(path).isFile())
            return;
        showPage(path, this);
    });
}

void frmBrevant::cmdPreviewUploadArchive_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdPreviewUploadArchive_Click"), [&] {
        if (CreateArchive() == 1) {
            QTreeWidgetItem *publication = m_ui->lvwPublications->currentItem();
            if (!publication)
                return;
            const qint32 publicationId = NavigationTree::tag(publication).toInt();
            clsSettings archive;
            archive.setWorkingFolder(m_sWorkingFolder);
            archive.setPublicationID(-publicationId);
            // The name the archive page was written under, with its default when the settings name none.
            modRenderArchive::Archive page;
            page.webFileName = archive.m_sWebFileName;
            page.extension = archive.m_sExtension;
            showPage(m_sWorkingFolder + QStringLiteral("Preview/-") + QString::number(publicationId) + u'_'
                         + modRenderArchive::ArchiveFileName(page),
                     this);
            return;
        }
        // The blank page goes out from Preview, where the programs' own pages are opened from;
        // the program folder's copy is not handed to the desktop.
        const QString folder = m_sWorkingFolder + QStringLiteral("Preview/");
        QDir().mkpath(folder);
        const QString blank = folder + QStringLiteral("bv_blank.htm");
        QFile::remove(blank);
        QFile::copy(PreviewBrowser::BlankPage(), blank);
        showPage(blank, this);
    });
}
