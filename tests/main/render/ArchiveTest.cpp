/*
 * Builds the page of a publication's past issues from templates and checks the HTML, the file it
 * is written to and the records behind it. The fixture fills one Archive value with usable
 * defaults; a test changes the few fields it is about and calls BuildPage for the text or
 * CreateArchive for the file. Articles are fetched through a callback in that value, which also
 * logs the issue asked for. The last test uses no fixture but a database file of its own.
 */
#include "main/render/modRenderArchive.h"

#include "support/TestEnvironment.h"
#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

using modRenderArchive::Archive;
using modRenderArchive::Article;
using modRenderArchive::Issue;

namespace {

const QString kFixtures = QStringLiteral(BVN_TEST_FIXTURES_DIR "/render/archive/");
// Encloses the rows as a whole, not each row, and appears in a content area even when there are no
// issues.
const QString kTable = QStringLiteral("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td>");
const QString kTableEnd = QStringLiteral("</td></tr></table>");

// A file that cannot be opened reads as a marker text, so a failed comparison tells a missing file
// from an empty one.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString readFixture(const QString &name)
{
    return QString::fromUtf8(readBytes(kFixtures + name));
}

Issue issue(qint32 id, const QString &name, QDate date, const QString &location = QString(), const QString &file = QString())
{
    return Issue{id, name, date, location, file};
}

// GoogleTest makes a new object for each test, so changes to the members do not reach the next
// test; within one test they stay until set again.
class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Month names in the expected text, such as Jan, come from the default locale, so it is
        // fixed here rather than taken from the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        preview = TestEnvironment::home() + QStringLiteral("Preview/");
        QDir().mkpath(preview);
        in.previewFolder = preview;
        in.publicationId = 7;
        in.publicationName = QStringLiteral("Garden & Home");
        in.extension = QStringLiteral("htm");
        in.dateFormat = QStringLiteral("MMM d, yyyy");
        in.defaultFtpFolder = QStringLiteral("http://example.org/news");
        in.fontName = QStringLiteral("Arial");
        in.hasContentAreas = true;
        in.publicationExtension = QStringLiteral("htm");
        in.subscribeMailto = QStringLiteral("join@example.org?subject=Join");
        in.issues = {issue(2, QStringLiteral("Spring <Special>"), QDate(2004, 3, 15), QStringLiteral("3 http://site.org/past")),
                     issue(1, QStringLiteral("Winter"), QDate(2003, 1, 15), QString(), QStringLiteral("winter.htm"))};
        // The lambda reads articles when it is called, so the entries added below count. An issue
        // without an entry gives an empty list.
        in.articles = [this](qint32 issueId) {
            queried << issueId;
            return articles.value(issueId);
        };
        articles.insert(2, {Article{21, QStringLiteral("Roses & <Thorns>"), QStringLiteral("Prune\r\nearly.")},
                            Article{22, QStringLiteral("Bulbs"), QString()}});
        articles.insert(1, {Article{11, QStringLiteral("Frost"), QStringLiteral("Cover <them>.")}});
    }

    QString preview;
    Archive in;
    QHash<qint32, QList<Article>> articles;
    // Issue ids in the order the callback was asked for them, repeats included.
    QList<qint32> queried;
};

}

// Whole pages from the fixture templates: a wizard template whose archive section holds the
// options and the content area, and a template whose rows come from its row block.
TEST_F(ArchiveTest, PageMatchesFixtures)
{
    const struct { const char *templateFile; const char *fontName; const char *expected; } cases[] = {
        {"wizard.htm", "", "wizard.expected.htm"},    // font from the face before the content area
        {"rowblock.htm", "Verdana", "rowblock.expected.htm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templateFile);
        in.templateHtml = readFixture(QString::fromLatin1(c.templateFile));
        in.fontName = QString::fromLatin1(c.fontName);
        const QString path = modRenderArchive::CreateArchive(in);
        EXPECT_EQ(path, preview + QStringLiteral("-7_archive.htm"));
        EXPECT_EQ(readBytes(path), readBytes(kFixtures + QString::fromLatin1(c.expected)));
    }
}

TEST_F(ArchiveTest, OptionsGiveTheRow)
{
    // The braces copy Winter before the assignment replaces the list it is read from.
    in.issues = {in.issues.at(1)};
    const QString open = QStringLiteral("<p><font style=\"font-family:'Arial';font-size:10pt;\"><b><a href=\"http://example.org/news/winter.htm\">");
    const QString para = QStringLiteral("<p><font style=\"font-family:'Arial';font-size:10pt;\">");
    const QString link = QStringLiteral("<a href=\"http://example.org/news/winter.htm#content11\">Frost</a>");
    // The options are words in an HTML comment. Without any, the issue name is the link. Once a
    // word contains bvn_archive, the name has to be asked for; otherwise the date is the link.
    // With both, the name is the link and the date follows in its own font tag. The preview keeps
    // the article's full stop before the three dots, hence four.
    const struct { const char *options; QString row; } cases[] = {
        {"bvn_archive_issuedate bvn_archive_issuename bvn_archive_contentlist",
         open + "Winter</a><font style=\"font-family:'Arial';font-size:10pt;\">: Jan 15, 2003</font></b></font></p>" + para
             + "<blockquote>Frost</blockquote></font></p>"},
        {"bvn_archive_issuedate", open + "Jan 15, 2003</a></b></font></p>"},
        {"bvn_archive_issuename", open + "Winter</a></b></font></p>"},
        {"BVN_ARCHIVE_ISSUENAME bvn_archive_contentlist bvn_archive_contentlinks bvn_archive_contentpreviewlinks",
         open + "Winter</a></b></font></p>" + para + "<blockquote>" + link + "<br>Cover &lt;them&gt;....<br></blockquote></font></p>"},
        {"bvn_archive_contentlist bvn_archive_contentlinks",
         open + "Jan 15, 2003</a></b></font></p>" + para + "<blockquote>" + link + "</blockquote></font></p>"},
        {"xbvn_archivey", open + "Jan 15, 2003</a></b></font></p>"},     // any word holding it
        {"", QStringLiteral("<p><font style=\"font-family:'Arial';font-size:10pt;\"><b><a href=\"http://example.org/news/winter.htm\">Winter</a></b></font></p>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        const QString comment = QStringLiteral("<!-- %1 -->").arg(QString::fromLatin1(c.options));
        in.templateHtml = comment + QStringLiteral("[bvn_contentarea]");
        EXPECT_EQ(modRenderArchive::BuildPage(in), comment + kTable + c.row + kTableEnd);
    }
}

// The archive page is for visitors: its response link subscribes, and the system's removal
// sentence before it invites them to join.
TEST_F(ArchiveTest, TheRemovalSentenceBeforeTheLinkInvitesToJoin)
{
    in.templateHtml = QStringLiteral("[bvn_contentarea]<p>To remove yourself from this mailing list, "
                                     "<a href=\"mailto:[bvn_responseemail]\">click here</a>.</p>");
    const QString page = modRenderArchive::BuildPage(in);
    EXPECT_TRUE(page.endsWith(QStringLiteral("<p>To join this mailing list, <a href=\"mailto:join@example.org?subject=Join\">"
                                             "click here</a>.</p>")))
        << page.toStdString();
}

TEST_F(ArchiveTest, RowsAndPlacement)
{
    // A copy, not a reference, because the loop replaces in.issues.
    const Issue winter = in.issues.at(1);
    // sub has three states: nullopt means no subtemplate, an empty string that its file is
    // missing, which drops the row instead of using the built-in one, and other text is the row
    // layout, preferred to the row block. Without content areas the tag stays as it is, and the
    // rows go to the row block or, if there is none, after the page. Among the page tags, the name
    // is filled in exact case only, the response address in capitals too.
    const struct { const char *name; QString templateHtml; bool areas; std::optional<QString> sub; bool noIssues; QString expected; } cases[] = {
        {"no issue, content area", "<b>[bvn_contentarea]</b>", true, std::nullopt, true, "<b>" + kTable + kTableEnd + "</b>"},
        {"no issue, row block stays", "<!-- bvn_begin -->[bvn_issuename]<!-- bvn_end -->[bvn_contentarea]", true, std::nullopt, true,
         "<!-- bvn_begin -->[bvn_issuename]<!-- bvn_end -->" + kTable + kTableEnd},
        {"subtemplate before row block", "<!-- bvn_begin -->x<!-- bvn_end -->|[bvn_contentarea]", true,
         QStringLiteral("<i>[bvn_issuename] [bvn_issuedate] [bvn_issueanchor]</i>"), false,
         "<!-- bvn_begin -->x<!-- bvn_end -->|" + kTable + "<i>Winter Jan 15, 2003 http://example.org/news/winter.htm</i>" + kTableEnd},
        {"subtemplate file missing", "[bvn_contentarea]", true, QString(), false, kTable + kTableEnd},
        {"no content areas: rows after the page", "<html>[bvn_contentarea]</html>", false, std::nullopt, false,
         "<html>[bvn_contentarea]</html>" + kTable
             + "<p><font style=\"font-family:'Arial';font-size:10pt;\"><b><a href=\"http://example.org/news/winter.htm\">Winter</a></b></font></p>"
             + kTableEnd},
        {"no content areas, row block", "a<!-- bvn_begin -->[bvn_issuename]<!-- bvn_end -->b", false, std::nullopt, false,
         "a" + kTable + "Winter" + kTableEnd + "b"},
        {"end marker before the block", "<!-- bvn_end -->a<!-- bvn_begin -->[bvn_issuename]<!-- bvn_end -->b", true, std::nullopt, false,
         "<!-- bvn_end -->a" + kTable + "Winter" + kTableEnd + "b"},
        {"page tags", "[bvn_publicationname][BVN_PUBLICATIONNAME][BVN_RESPONSEEMAIL][bvn_responseactivity][bvn_issuesubtitle]",
         true, std::nullopt, true,
         "Garden &amp; Home[BVN_PUBLICATIONNAME]join@example.org?subject=Joinstart my subscription[bvn_issuesubtitle]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        in.templateHtml = c.templateHtml;
        in.hasContentAreas = c.areas;
        in.subtemplateRow = c.sub;
        in.issues = c.noIssues ? QList<Issue>() : QList<Issue>{winter};
        EXPECT_EQ(modRenderArchive::BuildPage(in), c.expected);
    }
}

// Without a template font the rows take the face of the nearest font tag at or before the
// content area; a font tag after it does not count.
TEST_F(ArchiveTest, FontFromTheTemplate)
{
    in.issues = {in.issues.at(1)};
    in.fontName.clear();
    // The nearest font tag decides even if it has no face: in the first row the color tag stands
    // between Georgia and the content area, so the font is empty and the search goes no further
    // back. A face in single quotes is read too, and it is escaped.
    const struct { const char *templateHtml; const char *font; } cases[] = {
        {"<font face=\"Georgia\"><font color=red>x</font>\n<p>[bvn_contentarea]</p><font face=\"Tahoma\">", ""},
        {"<font face=\"Georgia\">x</font>\n<p>[bvn_contentarea]</p><font face=\"Tahoma\">", "Georgia"},
        {"<p>[bvn_contentarea]</p><font face=\"Tahoma\">", ""},
        {"<font face='A&B'>[bvn_contentarea]", "A&amp;B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templateHtml);
        in.templateHtml = QString::fromLatin1(c.templateHtml);
        EXPECT_TRUE(modRenderArchive::BuildPage(in).contains(
            QStringLiteral("<p><font style=\"font-family:'%1';font-size:10pt;\"><b>").arg(QString::fromLatin1(c.font))));
    }
}

TEST_F(ArchiveTest, WizardSectionsWrittenBackToFront)
{
    // The wizard marker goes, and so does the card section with both its markers. The newsletter
    // markers stand end before start, so they enclose nothing and stay in the page; only d is
    // lost.
    in.issues.clear();
    in.templateHtml = QStringLiteral("<!-- bvn_templatewizard -->a:bvn_endnewsletter -->b<!-- bvn_startnewsletter:c"
                                     "<!-- bvn_startcard:d:bvn_endcard -->e");
    EXPECT_EQ(modRenderArchive::BuildPage(in), QStringLiteral("a:bvn_endnewsletter -->b<!-- bvn_startnewsletter:ce"));
}

TEST_F(ArchiveTest, IssueAddress)
{
    const struct { const char *name; Issue issue; const char *folder; const char *extension; const char *expected; } cases[] = {
        {"site and folder", issue(1, "", QDate(2003, 1, 15), "3 http://a.org/x"), "http://f.org", "htm", "http://a.org/x/20030115.htm"},
        {"folder with slash", issue(1, "", QDate(2003, 1, 15), "3 http://a.org/x/", "p.htm"), "", "htm", "http://a.org/x/p.htm"},
        {"site id alone", issue(1, "", QDate(2003, 1, 15), "3"), "http://f.org", "htm", "20030115.htm"},
        {"archive folder", issue(1, "", QDate(2003, 1, 15)), "http://f.org", "htm", "http://f.org/20030115.htm"},
        {"nothing", issue(1, "", QDate(2003, 1, 15)), "", "", "20030115."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        in.defaultFtpFolder = QString::fromLatin1(c.folder);
        in.publicationExtension = QString::fromLatin1(c.extension);
        EXPECT_EQ(modRenderArchive::IssueAddress(c.issue, in), QString::fromLatin1(c.expected));
    }
}

TEST_F(ArchiveTest, ArticleLists)
{
    // 100 + 5 + 96 = 201 characters. The preview is first cut to 150 of them, 100 + 5 + 45, and
    // then \r\n becomes one blank, so 149 are left. Joining the lines before the cut would let a
    // 46th c through. A lone \r or \n stays.
    const QString text200 = QString(100, u'a') + QStringLiteral("\r\n\rb\n") + QString(96, u'c');
    const QList<Article> list = {Article{5, QString(), text200}, Article{6, QStringLiteral("<Six>"), QString()}};
    const QString address = QStringLiteral("http://a.org/p.htm?a=1&b=2");
    const QString preview = QString(100, u'a') + QStringLiteral(" \rb\n") + QString(45, u'c');
    // The tags are found in any letter case. A break goes before an article only if the list
    // already holds something: a bare empty title adds nothing, an empty title inside a link does.
    // In the second row both link tags are present and no preview is shown. An article without
    // text still gets its three dots.
    const struct { const char *row; QString expected; } cases[] = {
        {"[bvn_contentlist]", "<blockquote>&lt;Six&gt;</blockquote>"},     // an empty first title: no <br> yet
        {"[BVN_CONTENTLIST] [bvn_contentpreviewlinks] [bvn_contentlinks]",
         "<blockquote><a href=\"http://a.org/p.htm?a=1&amp;b=2#content5\"></a><br>"
         "<a href=\"http://a.org/p.htm?a=1&amp;b=2#content6\">&lt;Six&gt;</a></blockquote>"},
        {"[bvn_contentPreviewLinks] [bvn_contentlist]",
         "<blockquote><a href=\"http://a.org/p.htm?a=1&amp;b=2#content5\"></a><br>" + preview + "...<br><br>"
             "<a href=\"http://a.org/p.htm?a=1&amp;b=2#content6\">&lt;Six&gt;</a><br>...<br></blockquote>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(modRenderArchive::ArticleList(QString::fromLatin1(c.row), list, address), c.expected);
    }
}

TEST_F(ArchiveTest, ContentTagsFilledInExactCaseOnly)
{
    in.issues = {in.issues.at(1)};
    // ArticleList finds its tags in any letter case, but BuildPage replaces the exact spelling
    // only, so the capitals stay in the page.
    in.templateHtml = QStringLiteral("<!-- bvn_begin -->[bvn_contentlist]|[BVN_CONTENTLIST]<!-- bvn_end -->");
    EXPECT_EQ(modRenderArchive::BuildPage(in),
              kTable + "<blockquote>Frost</blockquote>|[BVN_CONTENTLIST]" + kTableEnd);
    in.templateHtml = QStringLiteral("<!-- bvn_begin -->[BVN_CONTENTLIST]<!-- bvn_end -->");
    EXPECT_EQ(modRenderArchive::BuildPage(in), kTable + "[BVN_CONTENTLIST]" + kTableEnd);
    in.templateHtml = QStringLiteral("<!-- bvn_begin -->[bvn_issuename]<!-- bvn_end -->");
    modRenderArchive::BuildPage(in);
    // Two entries from three builds: the tag in capitals is not filled in yet still causes a
    // query, and a row with both spellings causes just one.
    EXPECT_EQ(queried, QList<qint32>({1, 1}));     // the row without a content tag asks for nothing
}

TEST_F(ArchiveTest, FileNames)
{
    in.templateHtml = QStringLiteral("<p>[bvn_contentarea]</p>");
    // A null expected name means that CreateArchive has to throw, as it does for a name with
    // either kind of slash. A name keeps its own extension, so html does not alter back.htm;
    // without a name, an empty extension becomes htm.
    const struct { const char *webFileName; const char *extension; const char *expected; } cases[] = {
        {"", "", "-7_archive.htm"},
        {"", "html", "-7_archive.html"},
        {"back.htm", "html", "-7_back.htm"},
        {"../back.htm", "", nullptr},
        {"a/back.htm", "", nullptr},
        {"a\\back.htm", "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.webFileName);
        in.webFileName = QString::fromLatin1(c.webFileName);
        in.extension = QString::fromLatin1(c.extension);
        if (!c.expected) {
            EXPECT_THROW(modRenderArchive::CreateArchive(in), BvnError);
            continue;
        }
        const QString path = modRenderArchive::CreateArchive(in);
        EXPECT_EQ(path, preview + QString::fromLatin1(c.expected));
        // CreateArchive puts the charset tag in front; BuildPage returns the page without it.
        EXPECT_TRUE(readBytes(path).startsWith("<meta charset=\"utf-8\"><p><table"));
    }
    // This is where ../back.htm would land, one level above the preview folder.
    EXPECT_FALSE(QFile::exists(TestEnvironment::home() + QStringLiteral("back.htm")));
}

TEST_F(ArchiveTest, EarlierPagesOfThePublicationGo)
{
    // The underscore closes the number, so -70_archive.htm does not belong to publication 7. What
    // follows it is free: -7_old goes too, without an extension.
    const QStringList names = {"-7_archive.htm", "-7_old", "-70_archive.htm", "7_archive.htm", "-8_archive.htm"};
    for (const QString &name : names) {
        QFile f(preview + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    modRenderArchive::DeleteEarlierPages(preview, 7);
    QStringList left;
    for (const QString &name : names)
        if (QFile::exists(preview + name))
            left << name;
    EXPECT_EQ(left, QStringList({"-70_archive.htm", "7_archive.htm", "-8_archive.htm"}));
}

TEST(ArchiveRecords, IssuesAndArticles)
{
    Db::OpenOptions options;
    options.create = true;
    Db db = Db::open(TestEnvironment::home() + QStringLiteral("bvn.mdb"), QStringLiteral("test.render.archive"), options);
    modSchema::CreateMainDatabase(db);
    // Issues 2, 5 and 1 are expected, newest first, which is not the order of their ids. Issue 3
    // is not archived and issue 4 belongs to publication 8. A yes is stored as -1.
    const struct { int id; int publication; const char *date; bool archived; } issues[] = {
        {1, 7, "2003-01-15T00:00:00", true}, {2, 7, "2004-03-15T00:00:00", true}, {3, 7, "2005-01-01T00:00:00", false},
        {4, 8, "2006-01-01T00:00:00", true}, {5, 7, "2003-06-01T00:00:00", true},
    };
    for (const auto &i : issues)
        db.exec(QStringLiteral("INSERT INTO Issue (IssueID, PublicationID, IssueName, IssueDate, PreviousIssuesPage) VALUES (?, ?, ?, ?, ?)"),
                {i.id, i.publication, QStringLiteral("Issue %1").arg(i.id), QString::fromLatin1(i.date), i.archived ? -1 : 0});
    QList<qint32> ids;
    QList<QDate> dates;
    for (const Issue &i : modRenderArchive::LoadIssues(db, 7)) {
        ids << i.issueId;
        dates << i.issueDate;
    }
    EXPECT_EQ(ids, QList<qint32>({2, 5, 1}));
    EXPECT_EQ(dates.first(), QDate(2004, 3, 15));

    for (int id = 1; id <= 3; ++id)
        db.exec(QStringLiteral("INSERT INTO Content (ContentID, Text) VALUES (?, ?)"), {id, QStringLiteral("t%1").arg(id)});
    // A NULL area and (default) are the same area. Order decides the sequence: content 2 with
    // order 1 comes before content 1 with order 2.
    const struct { int content; QVariant area; int order; } placements[] = {
        {1, QVariant(), 2}, {2, QStringLiteral("(default)"), 1}, {3, QStringLiteral("Side"), 0}, {9, QVariant(), 0},
    };
    for (const auto &p : placements)
        db.exec(QStringLiteral("INSERT INTO IssueContent (IssueID, ContentID, Title, ContentArea, [Order]) VALUES (2, ?, ?, ?, ?)"),
                {p.content, QStringLiteral("T%1").arg(p.content), p.area, p.order});
    QStringList got;
    for (const Article &a : modRenderArchive::LoadArticles(db, 2))
        got << QStringLiteral("%1 %2 %3").arg(a.contentId).arg(a.title, a.text);
    // The named area and the placement whose article is gone are left out.
    EXPECT_EQ(got, QStringList({"2 T2 t2", "1 T1 t1"}));
}
