#include "main/shell/BrevantFixture.h"

#include "main/render/PreviewBrowser.h"
#include "main/ground/MyTab.h"
#include "platform/ShellOpen.h"
#include "shared/settings/clsSettings.h"

#include <QApplication>
#include <QClipboard>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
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

    void TearDown() override
    {
        ShellOpen::setOpener({});
        BrevantTest::TearDown();
    }

    // A template's cached copy under Cache/<name>, with its Cache row when registered (a copy
    // made on another machine), and the template's settings naming it.
    void cacheTemplate(qint32 templateId, const QString &name, const QByteArray &html, bool registered = true)
    {
        QDir().mkpath(dataFolder() + QStringLiteral("/Cache"));
        QFile copy(dataFolder() + QStringLiteral("/Cache/") + name);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(html);
        copy.close();
        if (registered)
            db().exec(QStringLiteral("INSERT INTO Cache (CacheName, CacheType, MachineName, SourceLocation, SourceName)"
                                     " VALUES (?, 2, 'elsewhere', '/nowhere', ?)"),
                      {name, name});
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setTemplateID(templateId);
        settings.m_sHTMLFile = name;
        settings.SaveTemplate();
    }

    // The sample issue's template as a cached copy, with its Cache row and its settings.
    void cacheIssueTemplate(qint32 issue)
    {
        cacheTemplate(db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {issue}).toInt(),
                      QStringLiteral("tpl.htm"), "<html><body><h1>[bvn_issuename]</h1>[bvn_contentarea]</body></html>");
    }

    // Records what the previews hand to the desktop instead of opening it.
    void recordOpens()
    {
        ShellOpen::setOpener([this](const QUrl &url) {
            opened << QFileInfo(url.toLocalFile()).fileName();
            return true;
        });
    }

    qint32 sampleIssue()
    {
        return db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
    }
    qint32 publicationOf(qint32 issue)
    {
        return db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
    }

    frmBrevant *w = nullptr;
    QStringList opened;
};

}

// The sample issue on the preview tab: its pages, text body and feed are built into Preview,
// the preview shows the e-mail version and the text box the text body.
TEST_F(Preview, ThePreviewTabBuildsTheIssuesFiles)
{
    const qint32 issue = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
    const qint32 publication = db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
    const qint32 templateId = db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
    // The issue's template: a cached copy, its Cache row and its settings naming it.
    cacheTemplate(templateId, QStringLiteral("tpl.htm"),
                  "<html><head><title>[bvn_issuename]</title></head><body><h1>[bvn_issuename]</h1>"
                  "[bvn_contentarea]<p>[bvn_responseaction]</p></body></html>");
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
    EXPECT_TRUE(html.contains(QLatin1StringView("Issue 1")));
    EXPECT_FALSE(html.contains(QLatin1StringView("[bvn_issuename]"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QLatin1StringView("[bvn_contentarea]"), Qt::CaseInsensitive));

    EXPECT_EQ(preview.entryList({QStringLiteral("%1_email_*.txt").arg(publication)}, QDir::Files).size(), 1);
    EXPECT_FALSE(child<QTextEdit>(w, "txtPreviewText")->toPlainText().isEmpty());
}

// An issue of its own HTML shows that HTML without a template: the warning is for issues made
// from a template.
TEST_F(Preview, OwnHtmlNeedsNoTemplate)
{
    const qint32 issue = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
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
    const qint32 issue = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
    const qint32 publication = db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
    db().exec(QStringLiteral("UPDATE Issue SET PreviousIssuesPage = -1, WebFileName = 'sample.htm', LocationOnline = NULL"
                             " WHERE IssueID = ?"), {issue});
    cacheTemplate(9001, QStringLiteral("archive.htm"), "<html><body><h1>[bvn_publicationname]</h1>[bvn_contentarea]</body></html>", false);
    {
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setPublicationID(-publication);
        settings.m_lDefaultTemplate = 9001;
        settings.m_sDefaultFTPFolder = QStringLiteral("http://example.org/past");
        settings.SavePublication();
    }
    click(w, QStringLiteral("!issue%1").arg(issue));
    ASSERT_EQ(w->CreateArchive(), 1);
    const QString page = dataFolder() + QStringLiteral("/Preview/-%1_archive.htm").arg(publication);
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(html.contains(QLatin1StringView("<a href=\"http://example.org/past/sample.htm\">Issue 1</a>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1StringView("[bvn_publicationname]")));

    QFile::remove(dataFolder() + QStringLiteral("/Cache/archive.htm"));
    EXPECT_EQ(w->CreateArchive(), 0);
    EXPECT_FALSE(QFile::exists(page));
}

// The HTML copy takes the web version the last rendering left under the issue's own file name;
// before any rendering it says so and leaves the clipboard as it was.
TEST_F(Preview, TheHtmlCopyTakesTheWebVersionOfTheLastRendering)
{
    const qint32 issue = sampleIssue();
    const qint32 publication = publicationOf(issue);
    db().exec(QStringLiteral("UPDATE Issue SET WebFileName = 'own-name.htm' WHERE IssueID = ?"), {issue});
    cacheIssueTemplate(issue);
    click(w, QStringLiteral("!issue%1").arg(issue));
    QDir(dataFolder() + QStringLiteral("/Preview")).removeRecursively();

    QApplication::clipboard()->setText(QStringLiteral("kept"));
    expect(QStringLiteral("has not been copied"), int(MessageBox::OK));
    w->cmdCopyHTML_Click();
    EXPECT_EQ(seen.back().title, QStringLiteral("HTML Not Found"));
    EXPECT_EQ(seen.back().style, int(MessageBox::Exclamation));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));

    child<MyTab>(w, "tabIssue")->setActiveTab(2);
    const QString web = dataFolder() + QStringLiteral("/Preview/%1_own-name.htm").arg(publication);
    ASSERT_TRUE(QFile::exists(web));
    ASSERT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/Preview/%1_email_own-name.htm").arg(publication)));
    // The copy reads the file as it lies, without rendering again.
    {
        QFile f(web);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>web \xce\xa9</p>");
    }
    expect(QStringLiteral("has been copied"), int(MessageBox::OK));
    w->cmdCopyHTML_Click();
    EXPECT_EQ(seen.back().title, QStringLiteral("HTML Copied to Clipboard"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("<p>web \u03a9</p>"));
}

// The text copy takes the text box as it stands, an empty one too.
TEST_F(Preview, TheTextCopyTakesTheTextBoxAsItStands)
{
    auto *text = child<QTextEdit>(w, "txtPreviewText");
    for (const QString &shown : {QStringLiteral("Line one\nLine \u03a9"), QString()}) {
        text->setPlainText(shown);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        expect(QStringLiteral("The Text for this issue has been copied to the clipboard."), int(MessageBox::OK));
        w->cmdCopyText_Click();
        EXPECT_EQ(seen.back().title, QStringLiteral("Text Copied to Clipboard"));
        EXPECT_EQ(QApplication::clipboard()->text(), shown);
    }
}

// The issue preview renders and opens the web version.
TEST_F(Preview, TheIssuePreviewOpensTheRenderedWebVersion)
{
    const qint32 issue = sampleIssue();
    const qint32 publication = publicationOf(issue);
    db().exec(QStringLiteral("UPDATE Issue SET WebFileName = 'seen.htm' WHERE IssueID = ?"), {issue});
    cacheIssueTemplate(issue);
    click(w, QStringLiteral("!issue%1").arg(issue));
    recordOpens();
    w->cmdPreviewUploadIssue_Click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("%1_seen.htm").arg(publication)});
    EXPECT_TRUE(child<QWidget>(w, "picWarning")->isHidden());
}

// An issue that cannot be rendered shows the warning and opens nothing, not the page an earlier
// rendering left under the same name.
TEST_F(Preview, TheIssuePreviewOpensNoEarlierPage)
{
    const qint32 issue = sampleIssue();
    const qint32 publication = publicationOf(issue);
    db().exec(QStringLiteral("UPDATE Issue SET WebFileName = 'seen.htm', TemplateID = 0 WHERE IssueID = ?"), {issue});
    QDir().mkpath(dataFolder() + QStringLiteral("/Preview"));
    QFile earlier(dataFolder() + QStringLiteral("/Preview/%1_seen.htm").arg(publication));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("<p>earlier</p>");
    earlier.close();
    click(w, QStringLiteral("!issue%1").arg(issue));
    recordOpens();
    w->cmdPreviewUploadIssue_Click();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
    EXPECT_FALSE(child<QWidget>(w, "picWarning")->isHidden());
}

// The archive preview opens the page it built, or the blank page when the archive has no template.
TEST_F(Preview, TheArchivePreviewOpensTheBuiltPageOrTheBlankOne)
{
    const qint32 issue = sampleIssue();
    const qint32 publication = publicationOf(issue);
    cacheTemplate(9001, QStringLiteral("archive.htm"), "<html><body>[bvn_contentarea]</body></html>", false);
    {
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setPublicationID(-publication);
        settings.m_lDefaultTemplate = 9001;
        settings.SavePublication();
    }
    click(w, QStringLiteral("!issue%1").arg(issue));
    recordOpens();
    w->cmdPreviewUploadArchive_Click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("-%1_archive.htm").arg(publication)});

    opened.clear();
    QFile::remove(dataFolder() + QStringLiteral("/Cache/archive.htm"));
    w->cmdPreviewUploadArchive_Click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("bv_blank.htm")});
}

// Without a web browser the desktop shows nothing: both previews say so and name the page.
TEST_F(Preview, APreviewWithoutABrowserSaysSo)
{
    const qint32 issue = sampleIssue();
    const qint32 publication = publicationOf(issue);
    db().exec(QStringLiteral("UPDATE Issue SET WebFileName = 'seen.htm' WHERE IssueID = ?"), {issue});
    cacheIssueTemplate(issue);
    click(w, QStringLiteral("!issue%1").arg(issue));
    ShellOpen::setOpener([](const QUrl &) { return false; });
    const struct {
        const char *button;
        QString page;
    } cases[] = {
        {"cmdPreviewUploadIssue", QStringLiteral("Preview/%1_seen.htm").arg(publication)},
        {"cmdPreviewUploadArchive", QStringLiteral("Preview/-%1_").arg(publication)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        const size_t before = seen.size();
        expect(QStringLiteral("No web browser is set up on this computer to show the page."), int(MessageBox::OK));
        child<QPushButton>(w, c.button)->click();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().title, QStringLiteral("Preview Not Shown"));
        EXPECT_EQ(seen.back().style, MessageBox::OKOnly | MessageBox::Exclamation);
        EXPECT_TRUE(seen.back().text.contains(QDir::toNativeSeparators(w->m_sWorkingFolder + c.page)))
            << seen.back().text.toStdString();
    }
}

// A greeting card renders its card section, its name and its one content item, without a
// subtitle, into Preview, and the card preview shows the e-mail version; a card without a
// template shows the blank page.
TEST_F(Preview, TheCardPreviewRendersTheCardSection)
{
    const qint32 templateId = db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
    cacheTemplate(templateId, QStringLiteral("card.htm"),
                  "<html><body><!-- bvn_templatewizard --><!-- bvn_startnewsletter:<p>NEWSLETTER</p>:bvn_endnewsletter -->"
                  "<!-- bvn_startcard:<h1>[bvn_issuename]</h1><h2>[bvn_issuesubtitle]</h2>[bvn_contentarea]:bvn_endcard -->"
                  "</body></html>");
    const qint32 cardPublication = qint32(db().add(QStringLiteral("Publication"),
                                                   {{QStringLiteral("PublicationName"), QStringLiteral("Cards & more")},
                                                    {QStringLiteral("PublicationTypeID"), 2}}));
    const qint32 card = qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), cardPublication},
                                                                 {QStringLiteral("IssueName"), QStringLiteral("Happy <Day>")},
                                                                 {QStringLiteral("IssueSubtitle"), QStringLiteral("never shown")},
                                                                 {QStringLiteral("IssueDate"), QStringLiteral("2026-12-24 00:00:00")},
                                                                 {QStringLiteral("TemplateID"), templateId}}));
    const qint32 plainPublication = qint32(db().add(QStringLiteral("Publication"),
                                                    {{QStringLiteral("PublicationName"), QStringLiteral("Plain cards")},
                                                     {QStringLiteral("PublicationTypeID"), 2}}));
    const qint32 blank = qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), plainPublication},
                                                                  {QStringLiteral("IssueName"), QStringLiteral("Plain")},
                                                                  {QStringLiteral("IssueDate"), QStringLiteral("2026-12-25 00:00:00")},
                                                                  {QStringLiteral("TemplateID"), 0}}));
    w->LoadCards();
    const int before = w->previewRenderCount(1);
    click(w, QStringLiteral("!card%1").arg(card));
    EXPECT_EQ(w->previewRenderCount(1), before + 1);

    const QString page = dataFolder() + QStringLiteral("/Preview/%1_email_20261224.htm").arg(cardPublication);
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QLatin1StringView("<h1>Happy &lt;Day&gt;</h1><h2></h2>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1StringView("NEWSLETTER")));
    EXPECT_FALSE(html.contains(QLatin1StringView("bvn_")));
    auto *browser = child<PreviewBrowser>(w, "webPreviewCard");
    EXPECT_FALSE(browser->isHidden());
    EXPECT_EQ(QFileInfo(browser->LocationURL().toLocalFile()).canonicalFilePath(), QFileInfo(page).canonicalFilePath());
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/Preview/%1_20261224.htm").arg(cardPublication)))
        << "the web version beside it";

    // A card without a template: nothing rendered, the blank page shown.
    click(w, QStringLiteral("!card%1").arg(blank));
    EXPECT_EQ(QFileInfo(browser->LocationURL().toLocalFile()).canonicalFilePath(),
              QFileInfo(PreviewBrowser::BlankPage()).canonicalFilePath());
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Preview/%1_email_20261225.htm").arg(plainPublication)));
}
