#include "main/shell/BrevantFixture.h"

#include "main/render/PreviewBrowser.h"
#include "main/shell/MyTab.h"
#include "shared/settings/clsSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>

namespace {

class Preview : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
    }

    frmBrevant *w = nullptr;
};

}

// The sample issue on the preview tab: its pages, text body and feed are built into Preview,
// the preview shows the e-mail version and the text box the text body.
TEST_F(Preview, ThePreviewTabBuildsTheIssuesFiles)
{
    const qint32 issue = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Sample Issue'")).toInt();
    const qint32 publication = db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
    const qint32 templateId = db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
    // The issue's template: a cached copy, its Cache row and its settings naming it.
    QDir().mkpath(dataFolder() + QStringLiteral("/Cache"));
    QFile copy(dataFolder() + QStringLiteral("/Cache/tpl.htm"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("<html><head><title>[bvn_issuename]</title></head><body><h1>[bvn_issuename]</h1>"
               "[bvn_contentarea]<p>[bvn_responseaction]</p></body></html>");
    copy.close();
    db().exec(QStringLiteral("INSERT INTO Cache (CacheName, CacheType, MachineName, SourceLocation, SourceName)"
                             " VALUES ('tpl.htm', 2, 'elsewhere', '/nowhere', 'tpl.htm')"));
    {
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setTemplateID(templateId);
        settings.m_sHTMLFile = QStringLiteral("tpl.htm");
        settings.SaveTemplate();
    }
    click(w, QStringLiteral("!issue%1").arg(issue));
    child<MyTab>(w, "tabIssue")->setActiveTab(2);

    const QDir preview(dataFolder() + QStringLiteral("/Preview"));
    const QStringList email = preview.entryList({QStringLiteral("%1_email_*.htm*").arg(publication)}, QDir::Files);
    ASSERT_EQ(email.size(), 1) << preview.entryList().join(u' ').toStdString();
    const QString page = preview.filePath(email.first());
    EXPECT_EQ(QFileInfo(child<PreviewBrowser>(w, "webPreviewHTML")->LocationURL().toLocalFile()).canonicalFilePath(),
              QFileInfo(page).canonicalFilePath());

    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QLatin1StringView("charset=\"utf-8\"")) || html.contains(QLatin1StringView("charset=utf-8")));
    EXPECT_TRUE(html.contains(QLatin1StringView("Sample Issue")));
    EXPECT_FALSE(html.contains(QLatin1StringView("[bvn_issuename]"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QLatin1StringView("[bvn_contentarea]"), Qt::CaseInsensitive));

    EXPECT_EQ(preview.entryList({QStringLiteral("%1_email_*.txt").arg(publication)}, QDir::Files).size(), 1);
    EXPECT_FALSE(child<QTextEdit>(w, "txtPreviewText")->toPlainText().isEmpty());
}

// An issue of its own HTML shows that HTML without a template: the warning is for issues made
// from a template.
TEST_F(Preview, OwnHtmlNeedsNoTemplate)
{
    const qint32 issue = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Sample Issue'")).toInt();
    db().exec(QStringLiteral("UPDATE Issue SET TemplateID = 0, ContentStyle = 1, HTML = '<p>own \u03a9</p>' WHERE IssueID = ?"),
              {issue});
    click(w, QStringLiteral("!issue%1").arg(issue));
    child<MyTab>(w, "tabIssue")->setActiveTab(2);
    EXPECT_TRUE(child<QWidget>(w, "picWarning")->isHidden());
    EXPECT_FALSE(child<QWidget>(w, "webPreviewHTML")->isHidden());
    const QString shown = child<PreviewBrowser>(w, "webPreviewHTML")->LocationURL().toLocalFile();
    EXPECT_TRUE(QFileInfo(shown).fileName().contains(QLatin1StringView("_email_"))) << shown.toStdString();
}

// The archive page of the sample issue's publication: built from the archive settings'
// template into Preview under its default name; without a cached template nothing is
// written and the earlier page is gone.
TEST_F(Preview, TheArchivePageListsTheMarkedIssues)
{
    const qint32 issue = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Sample Issue'")).toInt();
    const qint32 publication = db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
    db().exec(QStringLiteral("UPDATE Issue SET PreviousIssuesPage = -1, WebFileName = 'sample.htm', LocationOnline = NULL"
                             " WHERE IssueID = ?"), {issue});
    QDir().mkpath(dataFolder() + QStringLiteral("/Cache"));
    QFile copy(dataFolder() + QStringLiteral("/Cache/archive.htm"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("<html><body><h1>[bvn_publicationname]</h1>[bvn_contentarea]</body></html>");
    copy.close();
    {
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setPublicationID(-publication);
        settings.m_lDefaultTemplate = 9001;
        settings.m_sDefaultFTPFolder = QStringLiteral("http://example.org/past");
        settings.SavePublication();
        settings.setTemplateID(9001);
        settings.m_sHTMLFile = QStringLiteral("archive.htm");
        settings.SaveTemplate();
    }
    click(w, QStringLiteral("!issue%1").arg(issue));
    ASSERT_EQ(w->CreateArchive(), 1);
    const QString page = dataFolder() + QStringLiteral("/Preview/-%1_archive.htm").arg(publication);
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(html.contains(QLatin1StringView("<a href=\"http://example.org/past/sample.htm\">Sample Issue</a>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1StringView("[bvn_publicationname]")));

    QFile::remove(dataFolder() + QStringLiteral("/Cache/archive.htm"));
    EXPECT_EQ(w->CreateArchive(), 0);
    EXPECT_FALSE(QFile::exists(page));
}
