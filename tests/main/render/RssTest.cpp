/*
 * Checks how modRenderRss turns a Feed and its articles into an RSS file: the text BuildFeed
 * makes, the name FeedFilePath gives, the bytes EncodeFeed writes and the cases where CreateRSS
 * refuses. The fixture fills one feed with two articles before each test, and a test changes only
 * the fields it is about. Output is compared with stored files or literal strings, and partly read
 * back with an XML reader to show that it is well-formed.
 */
#include "main/render/modRenderRss.h"

#include "support/TestEnvironment.h"
#include "platform/BvnError.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using modRenderRss::Article;
using modRenderRss::Feed;

namespace {

const QString kFixtures = QStringLiteral(BVN_TEST_FIXTURES_DIR "/render/rss/");

// A file that cannot be opened gives a marker text, so that it is not mistaken for an empty file.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The text of every element of that name, as an XML reader gives it back.
QStringList elementTexts(const QByteArray &xml, const QString &name, QString *error)
{
    QXmlStreamReader r(xml);
    QStringList out;
    // atEnd() also turns true on an error, so malformed XML ends the loop, and the caller must
    // look at error as well as at the list. The name is compared with its prefix, as in
    // "content:encoded".
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.qualifiedName() == name)
            out << r.readElementText();
    }
    *error = r.hasError() ? r.errorString() : QString();
    return out;
}

class RssTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Month names and AM/PM that follow the default locale come out in English, whatever the
        // machine is set to.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        preview = TestEnvironment::home() + QStringLiteral("Preview/");
        QDir().mkpath(preview);
        feed.previewFolder = preview;
        feed.publicationId = 7;
        feed.issueDate = QDate(2004, 3, 15);
        feed.today = QDate(2004, 3, 16);
        feed.rssFile = kFixtures + QStringLiteral("feed.rdf");
        feed.dateFormat = QStringLiteral("MMM d, yyyy");
        feed.defaultFtpFolder = QStringLiteral("http://example.org/news");
        feed.extension = QStringLiteral("htm");
        Article a;
        a.contentId = 12;
        a.title = QStringLiteral("Fish & <Chips>");
        // Each part is a trap for the writer: Omega is not in Latin-1, "]]>" would end a CDATA
        // section early, "&" needs escaping, and the last character takes two UTF-16 units.
        a.text = QString::fromUtf8("\xCE\xA9 ]]> done & more \xF0\x9F\x98\x80");
        a.dateCreated = QDateTime(QDate(2004, 3, 15), QTime(14, 5));
        a.author = QStringLiteral("Ann \"A\" Lee");
        Article b;
        b.contentId = 13;
        b.title = QStringLiteral("Two words");
        b.text = QString(400, u'x');
        b.dateCreated = QDateTime(QDate(2004, 3, 1), QTime(0, 30));
        feed.articles = {a, b};
    }

    QString preview;
    Feed feed;
};

}

TEST_F(RssTest, FeedMatchesFixturesAndReadsBack)
{
    const struct { const char *feedTemplate; const char *itemTemplate; const char *expected; } cases[] = {
        {"feed.rdf", "", "feed.expected.rdf"},                 // the built-in item, UTF-8
        {"latin1.rdf", "item.xml", "latin1.expected.rdf"},     // an item file, written as ISO-8859-1
    };
    for (const auto &c : cases) {
        feed.rssFile = kFixtures + c.feedTemplate;
        feed.itemFile = *c.itemTemplate ? kFixtures + c.itemTemplate : QString();
        ASSERT_TRUE(modRenderRss::CreateRSS(feed));
        // The name comes from publication 7 and the issue date, since no web file name is set.
        // Both cases write to this path, so the second has to replace the first one's file.
        const QByteArray written = readBytes(preview + QStringLiteral("7_20040315.rdf"));
        EXPECT_EQ(written, readBytes(kFixtures + c.expected)) << c.feedTemplate;

        // Well-formed, and the values come back as stored.
        QString error;
        // The first title in the file belongs to the feed itself, so mid(1) leaves the titles of
        // the articles.
        EXPECT_EQ(elementTexts(written, QStringLiteral("title"), &error).mid(1),
                  QStringList({QStringLiteral("Fish & <Chips>"), QStringLiteral("Two words")}));
        EXPECT_EQ(error, QString()) << c.feedTemplate;
        const QStringList encoded = elementTexts(written, QStringLiteral("content:encoded"), &error);
        ASSERT_EQ(encoded.size(), 2);
        // The dots follow even this text, which is far shorter than the 150 characters looked for
        // in the second article.
        EXPECT_TRUE(encoded[0].contains(QString::fromUtf8("\xCE\xA9 ]]> done & more \xF0\x9F\x98\x80..."))) << encoded[0].toStdString();
        EXPECT_TRUE(encoded[1].contains(QString(150, u'x') + QStringLiteral("..."))) << c.feedTemplate;
    }
}

TEST_F(RssTest, ItemTags)
{
    feed.articles.resize(1);
    feed.articles[0].author.reset();
    // The title carries a tag of its own, which shows the order of the steps. For
    // [bvn_contentreply] the title goes in first as "A%20[bvn_content]%20b", then the content step
    // turns the inner tag into "short...". Filling the content before the title would leave that
    // tag standing.
    feed.articles[0].title = QStringLiteral("A [bvn_content] b");
    feed.articles[0].text = QStringLiteral("short");
    const struct { const char *item; const char *out; } cases[] = {
        {"[bvn_contentreply]", "A%20short...%20b"},          // blanks only; later steps see what it brings
        {"[bvn_contenttitle]", "A short... b"},              // a tag in a title meets later steps
        {"[BVN_AUTHOR]|[bvn_contentanchor]", "[BVN_AUTHOR]|content12"}, // no author: the tag stays
        {"[bvn_contentdate] [bvn_contenttime]", "Mar 15, 2004 2:05 PM"}, // no capitals in the feed
        {"[bvn_contentlink]", "http://example.org/news/20040315.htm#content12"},
        {"[bvn_today]", "[bvn_today]"},                      // feed tags are not item tags
    };
    for (const auto &c : cases)
        EXPECT_EQ(modRenderRss::BuildFeed(QStringLiteral("[bvn_contentarea]"), c.item, feed), QString(c.out)) << c.item;

    // A web file name takes the place of the dated page name in the link, and without a folder the
    // link starts at the file name, with no slash before it.
    feed.webFileName = QStringLiteral("news.htm");
    feed.defaultFtpFolder.clear();
    EXPECT_EQ(modRenderRss::BuildFeed(QStringLiteral("[bvn_today]:[bvn_contentarea]"), QStringLiteral("[bvn_contentlink]"), feed),
              QStringLiteral("Mar 16, 2004:news.htm#content12"));
    feed.articles.clear();
    EXPECT_EQ(modRenderRss::BuildFeed(QStringLiteral("<a>[bvn_contentarea]</a>"), QString(), feed), QStringLiteral("<a></a>"));
}

TEST_F(RssTest, FeedFileName)
{
    // The base is what stands before the last ".", so "news.v2.htm" gives "news.v2" behind the
    // publication's "7_".
    const struct { const char *web; const char *name; } cases[] = {
        {"", "7_20040315.rdf"},
        {"news.htm", "7_news.rdf"},
        {"news.v2.htm", "7_news.v2.rdf"},
        {"news", "7_.rdf"},        // no "." in the page name: an empty base
    };
    for (const auto &c : cases) {
        feed.webFileName = c.web;
        EXPECT_EQ(modRenderRss::FeedFilePath(feed), preview + c.name) << c.web;
    }
    // Appended to the prefix, this name would lead out of the preview folder's own level into a
    // folder "7_..", so an exception is expected instead of a path.
    feed.webFileName = QStringLiteral("../news.htm");
    EXPECT_THROW(modRenderRss::FeedFilePath(feed), BvnError);
}

TEST_F(RssTest, NothingWrittenWithoutArticlesOrTemplate)
{
    const QString out = preview + QStringLiteral("7_20040315.rdf");
    const struct { const char *why; int style; const char *feedTemplate; } cases[] = {
        {"own HTML", 1, "feed.rdf"},
        {"text e-mail", 2, "feed.rdf"},
        {"feed template missing", 0, "missing.rdf"},
    };
    // The older file is written anew for each case. It must survive a refusal, so CreateRSS has to
    // decide before it opens the output for writing, which would empty the file.
    for (const auto &c : cases) {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older");
        f.close();
        feed.contentStyle = c.style;
        feed.rssFile = kFixtures + c.feedTemplate;
        EXPECT_FALSE(modRenderRss::CreateRSS(feed)) << c.why;
        EXPECT_EQ(readBytes(out), QByteArray("older")) << c.why;
    }
}

TEST(RssEncoding, WrittenInTheDeclaredEncoding)
{
    // A character the declared encoding lacks becomes a decimal reference: Omega is U+03A9, which
    // is 937. Inside CDATA a reference would be read as plain text, so the section is closed
    // before it and opened again after it. For koi8-r the declaration itself is changed, to agree
    // with the UTF-8 bytes that follow.
    const struct { const char *why; const char *text; QByteArray bytes; } cases[] = {
        {"no declaration: UTF-8", "<a>\xCE\xA9</a>", "<a>\xCE\xA9</a>"},
        {"Latin-1 lacks Omega", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9\xCE\xA9</a>",
         "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9&#937;</a>"},
        {"in CDATA the reference stands outside it", "<?xml version=\"1.0\" encoding=\"us-ascii\"?><a><![CDATA[\xC3\xA9]]></a>",
         "<?xml version=\"1.0\" encoding=\"us-ascii\"?><a><![CDATA[]]>&#233;<![CDATA[]]></a>"},
        {"Windows-1252 has the euro", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xE2\x82\xAC\xCE\xA9</a>",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80&#937;</a>"},
        {"an encoding we cannot write becomes UTF-8", "<?xml version=\"1.0\" encoding=\"koi8-r\"?><a>\xCE\xA9</a>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xCE\xA9</a>"},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = modRenderRss::EncodeFeed(QString::fromUtf8(c.text));
        EXPECT_EQ(bytes, c.bytes) << c.why;
        // The reader decodes by the declaration in the bytes, so a mismatch such as a lone \xE9
        // under UTF-8 ends as an error here.
        QXmlStreamReader r(bytes);
        QString back;
        while (!r.atEnd())
            if (r.readNext() == QXmlStreamReader::Characters)
                back += r.text();
        EXPECT_FALSE(r.hasError()) << c.why << " " << r.errorString().toStdString();
    }
}
