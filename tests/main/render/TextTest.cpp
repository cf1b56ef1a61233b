/*
 * Checks how the text part of an issue's mail is made, and the file names and dates that go with
 * it. The fixture describes one issue with three articles; its tests call CreateText, which
 * returns the text and writes it to the preview folder, or MergeTemplate, which is checked by its
 * returned string alone. Several tests first put web and e-mail pages into that folder, because
 * CreateText falls back on the e-mail page when it has no template or own text to use. The last
 * two tests call IssueFileName and DateText directly and need no fixture.
 */
#include "main/render/modRender.h"
#include "main/render/modRenderText.h"

#include "support/TestEnvironment.h"
#include "platform/BvnError.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

using modRenderText::Article;
using modRenderText::Issue;

namespace {

const QString kFixtures = QStringLiteral(BVN_TEST_FIXTURES_DIR "/render/text/");

// An unreadable file gives "<missing>", which cannot be mistaken for a file that was written
// empty.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper: the
// calling test goes on. The QFile closes when it goes out of scope, so the bytes are on disk
// before the caller continues.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        preview = TestEnvironment::home() + QStringLiteral("Preview/");
        QDir().mkpath(preview);
        issue.previewFolder = preview;
        issue.publicationId = 7;
        issue.publicationName = QString::fromUtf8("Caf\xC3\xA9 News");
        issue.issueDate = QDate(2002, 7, 7);
        issue.issueName = QStringLiteral("Summer");
        issue.issueSubtitle = QString::fromUtf8("\xCE\xA9 and \xE4\xB8\xAD");
        issue.responseEmail = QStringLiteral("leave@example.org");
        // Titles and bodies hold angle brackets, an ampersand and tags of the template markup, so
        // the expected files also pin what the merge does with such text inside an article.
        issue.articles = {
            {QStringLiteral("Hello <world>"), true, QStringLiteral("Line one\r\nA < B & C\r\n[bvn_issuename] [bvn_publicationname]")},
            {QStringLiteral("No text"), true, QString()},            // no block, still numbered
            {QStringLiteral("Third [bvn_content]"), false, QStringLiteral("Body C")}, // not listed
        };
    }

    QString preview;
    Issue issue;
};

}

// The returned text and the written file must agree byte for byte in UTF-8, besides matching the
// expected file.
TEST_F(TextTest, TemplateMergeMatchesFixtures)
{
    const struct { const char *templ; const char *expected; } cases[] = {
        {"plain.txt", "plain.expected.txt"},   // no markup: the template passes as it stands
        {"html.txt", "html.expected.txt"},     // HTML: converted before the articles go in
    };
    for (const auto &c : cases) {
        issue.textFile = kFixtures + c.templ;
        const QString text = modRenderText::CreateText(issue);
        const QByteArray written = readBytes(preview + QStringLiteral("7_email_20020707.txt"));
        EXPECT_EQ(written, readBytes(kFixtures + c.expected)) << c.templ;
        EXPECT_EQ(text.toUtf8(), written) << c.templ;
    }
}

// The article is neither listed nor has a body, so both tags are replaced by nothing and "xyz"
// closes up. One tag is in small letters and one in capitals, and both are recognised.
TEST_F(TextTest, NoArticleWithTextLeavesTheAreaEmpty)
{
    issue.articles = {{QStringLiteral("A"), false, QString()}};
    EXPECT_EQ(modRenderText::MergeTemplate(QStringLiteral("x[bvn_contentarea]y[BVN_CONTENTAREALIST]z"), issue),
              QStringLiteral("xyz"));
}

// Six words with their blanks make 29 characters, and a seventh would make 34, so the line breaks
// before it at width 30. The last line ends up with 38 characters and still stays whole.
TEST_F(TextTest, WrapsBeforeTheResponseTags)
{
    issue.textWidth = 30;
    issue.articles.clear();
    issue.responseEmail = QStringLiteral("a-long-removal-address@example.org");
    const QString text = modRenderText::MergeTemplate(
        QStringLiteral("word word word word word word word\r\nto: [bvn_responseemail]"), issue);
    // The address comes in after the wrapping: its line is not cut again.
    EXPECT_EQ(text, QStringLiteral("word word word word word word\r\nword\r\nto: a-long-removal-address@example.org"));
}

// Each row sets the content style, the issue's own text and the pages that exist, then checks the
// returned text and the file separately. They can differ: with no source the text is empty while
// the file keeps "older", and in some rows the file ends with a line break that the returned text
// lacks.
TEST_F(TextTest, ChoosesTheSourceByContentStyle)
{
    const QString web = preview + QStringLiteral("7_20020707.htm");
    const QString email = preview + QStringLiteral("7_email_20020707.htm");
    const QString out = preview + QStringLiteral("7_email_20020707.txt");
    const struct {
        const char *why;
        int style;
        const char *ownText;
        bool webExists, emailExists;
        const char *text;
        const char *file;
    } cases[] = {
        // The text part belongs to the mail: the web page, made for visitors, is never its source.
        {"template missing: the e-mail version converted", 0, "", true, true, "mail", "mail"},
        {"no template, no web version: the e-mail version", 0, "", false, true, "mail", "mail"},
        {"no template, only a web version: nothing", 0, "", true, false, "", "older"},
        {"own text as it stands", 1, "own [bvn_issuename]", true, true, "own [bvn_issuename]", "own [bvn_issuename]"},
        {"no own text: the e-mail version", 1, "", true, true, "mail", "mail"},
        {"text e-mail with its text", 2, "plain", true, true, "plain", "plain"},
        {"text e-mail without text: the e-mail version", 2, "", true, true, "mail", "mail\r\n"},
        {"nothing at all: the older file stays", 2, "", false, false, "", "older"},
        {"unknown style: the e-mail version", 5, "own", true, true, "mail", "mail\r\n"},
    };
    for (const auto &c : cases) {
        // Pages from the row before would otherwise still be found and hide a wrong choice.
        QFile::remove(web);
        QFile::remove(email);
        // The known old content shows whether CreateText wrote the file at all.
        writeBytes(out, "older");
        if (c.webExists)
            writeBytes(web, "<html><body>web</body></html>");
        if (c.emailExists)
            writeBytes(email, "<html><body>mail</body></html>");
        issue.contentStyle = c.style;
        issue.ownText = QString::fromUtf8(c.ownText);
        // The template is missing in every row, so style 0 also has to look for another source.
        issue.textFile = kFixtures + QStringLiteral("missing.txt");
        EXPECT_EQ(modRenderText::CreateText(issue), QString::fromUtf8(c.text)) << c.why;
        EXPECT_EQ(readBytes(out), QByteArray(c.file)) << c.why;
    }
}

// Without a text template the text part is made from the mail itself: the sender fills the
// member tags as it does in the HTML part, and the link asks to remove, not to subscribe.
TEST_F(TextTest, TheTextPartKeepsTheMailsMemberTagsAndRemovalLink)
{
    // The web page is a decoy: it has no member tag and its link says "Subscribe", so taking the
    // text from it would fail all three checks below.
    writeBytes(preview + QStringLiteral("7_20020707.htm"),
               "<body><p>Hi !</p><a href=\"mailto:news@example.org?subject=Subscribe\">start my subscription</a></body>");
    writeBytes(preview + QStringLiteral("7_email_20020707.htm"),
               "<body><p>Hi [bvn_data_Greeting]!</p><a href=\"mailto:news@example.org?subject=remove\">stop my "
               "subscription</a></body>");
    issue.textFile.clear();
    const QString text = modRenderText::CreateText(issue);
    EXPECT_TRUE(text.contains(QStringLiteral("Hi [bvn_data_Greeting]!"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("mailto:news@example.org?subject=remove"))) << text.toStdString();
    // The word "subscription" in the mail does not match, since it parts from "subscribe" after
    // "subscri".
    EXPECT_FALSE(text.contains(QStringLiteral("Subscribe"), Qt::CaseInsensitive)) << text.toStdString();
}

// The name news.htm leads to the page 7_email_news.htm, while the output name still comes from the
// issue date. A name with a path in it must throw, as it could lead out of the preview folder.
TEST_F(TextTest, AWebFileNameReadsThatPageButWritesByDate)
{
    writeBytes(preview + QStringLiteral("7_email_news.htm"), "<body>named</body>");
    issue.webFileName = QStringLiteral("news.htm");
    EXPECT_EQ(modRenderText::CreateText(issue), QStringLiteral("named"));
    EXPECT_EQ(readBytes(preview + QStringLiteral("7_email_20020707.txt")), QByteArray("named"));

    issue.webFileName = QStringLiteral("../news.htm");
    EXPECT_THROW(modRenderText::CreateText(issue), BvnError);
}

// Without a name of its own the issue gets its date as yyyyMMdd plus the extension, or "htm" if
// that is empty. Path separators, ".." and line breaks in the name throw, and so does a slash in
// the extension.
TEST(RenderNames, IssueFileName)
{
    const QDate d(2002, 7, 7);
    const struct { const char *web; const char *ext; const char *name; } cases[] = {
        {"", "", "20020707.htm"},          // the default extension
        {"", "html", "20020707.html"},
        {"news.htm", "html", "news.htm"},  // the issue's own name wins
    };
    for (const auto &c : cases)
        EXPECT_EQ(modRender::IssueFileName(c.web, d, c.ext), QString(c.name)) << c.web;
    for (const char *bad : {"../x.htm", "a/b.htm", "a\\b.htm", "..", "x\ny"})
        EXPECT_THROW(modRender::IssueFileName(bad, d, "htm"), BvnError) << bad;
    EXPECT_THROW(modRender::IssueFileName("", d, "/etc"), BvnError);
}

// Small "mmm" means the month too. With the rule on, three capital M's in a row raise the whole
// date text, so "Jul 7, 2002" becomes "JUL 7, 2002"; with the rule off the same pattern keeps
// "Jul".
TEST(RenderNames, DateTextCapitals)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate d(2002, 7, 7);
    const struct { const char *pattern; bool rule; const char *text; } cases[] = {
        {"", true, "Jul 7, 2002"},                // the default pattern
        {"mmm d, yyyy", true, "Jul 7, 2002"},
        {"MMM d, yyyy", true, "JUL 7, 2002"},     // "MMM": all in capitals
        {"MMMM d, yyyy", true, "JULY 7, 2002"},
        {"Mmm d, yyyy", true, "Jul 7, 2002"},     // only a first capital: no
        {"m/d/yyyy", true, "7/7/2002"},
        {"MMM d, yyyy", false, "Jul 7, 2002"},    // archive page and feed: no capitals rule
    };
    for (const auto &c : cases)
        EXPECT_EQ(modRender::DateText(d, c.pattern, c.rule), QString(c.text)) << c.pattern;
}
