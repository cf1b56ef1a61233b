// The main window's previews of the issue and the greeting card on view.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/render/clsContent.h"
#include "main/render/modIssuePage.h"
#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/render/PreviewBrowser.h"
#include "main/render/modRender.h"
#include "main/render/modRenderArchive.h"
#include "main/render/modRenderHtml.h"
#include "main/render/modRenderRss.h"
#include "main/render/modRenderText.h"
#include "main/ground/NavigationTree.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// The issue on view as the renderers take it: the row the window stands on, the publication
// selected, and the settings of the publication, its default list and the issue's template.
struct IssueOnView {
    qint32 publicationId = 0;
    QString publicationName;
    qint32 issueId = 0;
    QDate issueDate;
    QString issueName;
    QString issueSubtitle;
    qint32 contentStyle = 0;
    QString webFileName;
    QString text;
};

QString text(const QVariant &v)
{
    return modExtLib::ValueOrDefault(v, QString()).toString();
}

// Loads the settings in the renderers' order: data folder, publication, its default list,
// then the issue's template.
void loadSettings(clsSettings &settings, const QString &dataFolder, qint32 publicationId, qint32 templateId)
{
    settings.setWorkingFolder(dataFolder);
    settings.setPublicationID(publicationId);
    settings.setMailingListID(settings.m_lDefaultMailingList);
    settings.setTemplateID(templateId);
}

QString previewFolder(const QString &dataFolder)
{
    const QString folder = dataFolder + QStringLiteral("Preview/");
    QDir().mkpath(folder);
    return folder;
}

}

// False when no publication or no issue is on view.
static bool issueOnView(QTreeWidgetItem *publication, qint32 issueId, Dynaset &issues, IssueOnView &out)
{
    if (!publication || issueId == 0 || !issues.isOpen() || !issues.FindFirst(QStringLiteral("IssueID"), issueId))
        return false;
    out.publicationId = NavigationTree::tag(publication).toInt();
    out.publicationName = publication->text(0);
    out.issueId = issueId;
    out.issueDate = VB::FromIsoDateTime(text(issues.value(QStringLiteral("IssueDate")))).date();
    out.issueName = text(issues.value(QStringLiteral("IssueName")));
    out.issueSubtitle = text(issues.value(QStringLiteral("IssueSubtitle")));
    out.contentStyle = issues.value(QStringLiteral("ContentStyle")).toInt();
    out.webFileName = text(issues.value(QStringLiteral("WebFileName")));
    out.text = text(issues.value(QStringLiteral("Text")));
    return true;
}

// Renders an issue or a greeting card into Preview; the e-mail version's path, or "" when nothing
// was rendered. The page is made as the upload of the issue's page makes it.
static QString renderPage(const IssueOnView &issue, Dynaset &issues, const QString &dataFolder, qint32 templateId,
                          bool isCard)
{
    modIssuePage::Issue made;
    made.publicationId = issue.publicationId;
    made.publicationName = issue.publicationName;
    made.issueId = issue.issueId;
    made.issueDate = issue.issueDate;
    made.issueName = issue.issueName;
    made.issueSubtitle = isCard ? QString() : issue.issueSubtitle;
    made.contentStyle = issue.contentStyle;
    made.templateId = templateId;
    made.webFileName = issue.webFileName;
    made.locationOnline = text(issues.value(QStringLiteral("LocationOnline")));
    made.ownHtml = text(issues.value(QStringLiteral("HTML")));
    made.isCard = isCard;
    modRenderHtml::Page page = modIssuePage::PageOf(modBrevant::m_oMainDatabase, made, dataFolder);
    page.previewFolder = previewFolder(dataFolder);
    page.handOverFolder = modExtLib::AddBackslash(modBrevant::GetFolder(modBrevant::HandOverFolder));
    return modRenderHtml::CreateHTML(page);
}

// Renders the issue on view into Preview; the e-mail version's path, or "" when nothing was rendered.
static QString renderIssue(QTreeWidgetItem *publication, qint32 issueId, Dynaset &issues, const QString &dataFolder,
                           qint32 templateId)
{
    IssueOnView issue;
    if (!issueOnView(publication, issueId, issues, issue))
        return QString();
    return renderPage(issue, issues, dataFolder, templateId, false);
}

// The greeting card on view: the card publication's row and the card's issue row, which the
// tree's click positioned. A card without a template (0, or a Null that reads as 0) is drawn
// without one.
static QString renderCard(Dynaset &cards, Dynaset &issues, qint32 issueId, const QString &dataFolder)
{
    if (!cards.isOpen() || cards.EOF_() || !issues.isOpen() || !issues.FindFirst(QStringLiteral("IssueID"), issueId))
        throw BvnError(3021, QStringLiteral("No current record."), QStringLiteral("frmBrevant"));
    const qint32 templateId = issues.value(QStringLiteral("TemplateID")).toInt();
    IssueOnView card;
    card.publicationId = cards.value(QStringLiteral("PublicationID")).toInt();
    card.publicationName = text(cards.value(QStringLiteral("PublicationName")));
    card.issueId = issueId;
    card.issueDate = VB::FromIsoDateTime(text(issues.value(QStringLiteral("IssueDate")))).date();
    card.issueName = text(issues.value(QStringLiteral("IssueName")));
    card.webFileName = text(issues.value(QStringLiteral("WebFileName")));
    card.contentStyle = 0;
    return renderPage(card, issues, dataFolder, templateId, true);
}

// The text part of the card's mail, made as an issue's is: from the template's text file when
// it names one, else from the card's e-mail version without its markup. A card with no e-mail
// version leaves no text of an earlier card in its place.
static void renderCardText(Dynaset &cards, Dynaset &issues, qint32 issueId, const QString &dataFolder,
                           const QString &emailVersion)
{
    if (!cards.isOpen() || cards.EOF_() || !issues.isOpen() || !issues.FindFirst(QStringLiteral("IssueID"), issueId))
        return;
    clsSettings settings;
    loadSettings(settings, dataFolder, cards.value(QStringLiteral("PublicationID")).toInt(),
                 issues.value(QStringLiteral("TemplateID")).toInt());
    modRenderText::Issue in;
    in.previewFolder = previewFolder(dataFolder);
    in.publicationId = cards.value(QStringLiteral("PublicationID")).toInt();
    in.publicationName = text(cards.value(QStringLiteral("PublicationName")));
    // A card need have no date (New Card gives it none): its text is made all the same, named
    // as its page is, so that its mail never goes with the page's markup for a text part.
    in.issueDate = VB::FromIsoDateTime(text(issues.value(QStringLiteral("IssueDate")))).date();
    in.issueName = text(issues.value(QStringLiteral("IssueName")));
    in.contentStyle = 0;
    in.webFileName = text(issues.value(QStringLiteral("WebFileName")));
    in.textFile = settings.TemplateID() > 0 ? settings.m_sTextFile : QString();
    in.textWidth = settings.m_lTextWidth;
    in.dateFormat = settings.m_sDateFormat;
    in.extension = settings.m_sExtension;
    in.responseEmail = settings.RemoveMailto();
    if (emailVersion.isEmpty() || !QFileInfo(emailVersion).isFile()) {
        const QString stale = modRenderText::TextFilePath(in);
        if (QFileInfo::exists(stale) && !QFile::remove(stale))
            throw BvnError(75, QStringLiteral("Path/File access error"), stale);
        return;
    }
    in.articles = modRenderText::LoadArticles(modBrevant::m_oMainDatabase, issueId);
    modRenderText::CreateText(in);
}

void frmBrevant::CreateHTML(qint32 kind)
{
    ErrorTrap::call(QStringLiteral("frmNewsletters_CreateHTML"), [&] {
        if (kind == 0) {
            ++m_htmlRenders;
            m_sRenderedEmailPage.clear();
            // Without a template an issue of articles cannot be shown: the warning stands in its
            // place. An issue of its own HTML, or a text e-mail with its attachment, needs no
            // template: the first is shown as it stands, the second on the blank page.
            const qint32 templateId = m_ui->ctlIssueContent1->TemplateID();
            const qint32 issueId = m_ui->ctlIssue1->IssueID();
            const bool noTemplateNeeded = issueId != 0 && m_oIssues.isOpen()
                                          && m_oIssues.FindFirst(QStringLiteral("IssueID"), issueId)
                                          && m_oIssues.value(QStringLiteral("ContentStyle")).toInt() != 0;
            const bool showable = templateId > 0 || noTemplateNeeded;
            m_ui->picWarning->setVisible(!showable);
            m_ui->webPreviewHTML->setVisible(showable);
            if (!showable)
                return;
            const QString result = renderIssue(m_ui->lvwPublications->currentItem(), m_ui->ctlIssue1->IssueID(), m_oIssues,
                                               m_sWorkingFolder, templateId);
            if (!result.isEmpty() && QFileInfo(result).isFile())
                m_sRenderedEmailPage = result;
            m_ui->webPreviewHTML->Navigate(!result.isEmpty() && QFileInfo(result).isFile() ? result
                                                                                          : PreviewBrowser::BlankPage());
        } else {
            ++m_cardRenders;
            QTreeWidgetItem *cardNode = TreeView1()->currentItem();
            if (!cardNode)
                throw BvnError(91, QStringLiteral("Object variable or With block variable not set"),
                               QStringLiteral("TreeView1"));
            const qint32 cardId = NavigationTree::tag(cardNode).toInt();
            const QString result = renderCard(m_oCards, m_oIssues, cardId, m_sWorkingFolder);
            renderCardText(m_oCards, m_oIssues, cardId, m_sWorkingFolder, result);
            m_ui->webPreviewCard->Navigate(!result.isEmpty() && QFileInfo(result).isFile() ? result
                                                                                          : PreviewBrowser::BlankPage());
            m_ui->webPreviewCard->setVisible(true);
        }
    });
}

void frmBrevant::CreateText()
{
    QString result;
    ErrorTrap::call(QStringLiteral("frmBrevant_CreateText"), [&] {
        IssueOnView issue;
        if (!issueOnView(m_ui->lvwPublications->currentItem(), m_ui->ctlIssue1->IssueID(), m_oIssues, issue))
            return;
        clsSettings settings;
        loadSettings(settings, m_sWorkingFolder, issue.publicationId, m_ui->ctlIssueContent1->TemplateID());
        modRenderText::Issue in;
        in.previewFolder = previewFolder(m_sWorkingFolder);
        in.publicationId = issue.publicationId;
        in.publicationName = issue.publicationName;
        in.issueDate = issue.issueDate;
        in.issueName = issue.issueName;
        in.issueSubtitle = issue.issueSubtitle;
        in.contentStyle = issue.contentStyle;
        in.webFileName = issue.webFileName;
        in.ownText = issue.text;
        in.textFile = settings.m_sTextFile;
        in.textWidth = settings.m_lTextWidth;
        in.dateFormat = settings.m_sDateFormat;
        in.extension = settings.m_sExtension;
        in.responseEmail = settings.RemoveMailto();
        if (in.contentStyle == 0)
            in.articles = modRenderText::LoadArticles(modBrevant::m_oMainDatabase, issue.issueId);
        result = modRenderText::CreateText(in);
    });
    m_ui->txtPreviewText->setPlainText(result);
}

void frmBrevant::CreateRSS()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_CreateRSS"), [&] {
        IssueOnView issue;
        if (!issueOnView(m_ui->lvwPublications->currentItem(), m_ui->ctlIssue1->IssueID(), m_oIssues, issue))
            return;
        if (issue.contentStyle != 0)
            return;
        modIssuePage::Issue made;
        made.publicationId = issue.publicationId;
        made.issueId = issue.issueId;
        made.issueDate = issue.issueDate;
        made.contentStyle = issue.contentStyle;
        made.templateId = m_ui->ctlIssueContent1->TemplateID();
        made.webFileName = issue.webFileName;
        modRenderRss::Feed feed = modIssuePage::FeedOf(modBrevant::m_oMainDatabase, made, m_sWorkingFolder);
        feed.previewFolder = previewFolder(m_sWorkingFolder);
        if (feed.rssFile.isEmpty() || !QFileInfo::exists(feed.rssFile))
            return;
        modRenderRss::CreateRSS(feed);
    });
}

qint32 frmBrevant::CreateArchive()
{
    qint32 result = 0;
    ErrorTrap::call(QStringLiteral("frmBrevant_CreateArchive"), [&] {
        QTreeWidgetItem *publication = m_ui->lvwPublications->currentItem();
        if (!publication)
            throw BvnError(91, QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("lvwPublications"));
        const qint32 publicationId = NavigationTree::tag(publication).toInt();
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setPublicationID(publicationId);
        settings.setMailingListID(settings.m_lDefaultMailingList);
        clsSettings archive;
        archive.setWorkingFolder(m_sWorkingFolder);
        archive.setPublicationID(-publicationId);
        archive.setTemplateID(archive.m_lDefaultTemplate);

        const QString preview = previewFolder(m_sWorkingFolder);
        // The earlier page goes first, also when no page can be built now.
        modRenderArchive::DeleteEarlierPages(preview, publicationId);
        const QString templatePath = m_sWorkingFolder + QStringLiteral("Cache/") + archive.m_sHTMLFile;
        if (archive.m_sHTMLFile.isEmpty() || !QFileInfo(templatePath).isFile())
            return;
        result = 1;

        const Db &db = modBrevant::m_oMainDatabase;
        modRenderArchive::Archive in;
        in.previewFolder = preview;
        in.publicationId = publicationId;
        in.publicationName = publication->text(0);
        in.templateHtml = modRender::ReadText(templatePath);
        in.webFileName = archive.m_sWebFileName;
        in.extension = archive.m_sExtension;
        in.dateFormat = archive.m_sDateFormat;
        in.defaultFtpFolder = archive.m_sDefaultFTPFolder;
        in.fontName = archive.m_sFontName;
        in.hasContentAreas = archive.ContentAreas().Count() > 0;
        if (const auto area = archive.ContentAreas().Item(QStringLiteral("(default)"))) {
            if (const auto sub = area->DefaultSubtemplate()) {
                QString row;
                if (QFileInfo(sub->FileName).isFile())
                    row = modRender::ReadText(sub->FileName);
                in.subtemplateRow = row;
            }
        }
        in.publicationExtension = settings.m_sExtension;
        in.subscribeMailto = settings.SubscribeMailto();
        in.issues = modRenderArchive::LoadIssues(db, publicationId);
        in.articles = [&db](qint32 issueId) { return modRenderArchive::LoadArticles(db, issueId); };
        modRenderArchive::CreateArchive(in);
    });
    return result;
}
