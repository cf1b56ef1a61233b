/*
 * Turns RTF, or a QTextDocument built by hand, into HTML and compares the result with fixed
 * substrings, so attribute order, quoting and the spelling of entities are all pinned. The sample
 * article goes from RTF through a QTextDocument to the writer; the tests that need markup
 * characters, a picture on disk or writer options add these to a document of their own. Files go
 * under TestEnvironment::home(), to which names are joined without a slash, so its path has to end
 * in one. The last test hands a saved page to xmllint.
 */
#include "RichTextDump.h"
#include "RichTextSamples.h"

#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RichTextDoc.h"
#include "platform/richtext/RtfReader.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QString htmlOf(const QByteArray &rtf)
{
    QTextDocument doc;
    RtfReader::read(rtf, &doc);
    return QString::fromUtf8(HtmlWriter::write(&doc));
}

}

// What the editors' clean-up looks for in the exported HTML.
TEST(HtmlWriter, WritesTheDialectTheCleanUpReads)
{
    const QString html = htmlOf(RichTextSamples::article());
    // The bytes outside ASCII are written as hex escapes and decoded with fromUtf8, so the
    // encoding of the source does not matter. Widths follow 15 twips to a pixel: 292 pixels are
    // 4380 twips.
    const struct { const char *text; const char *why; } cases[] = {
        {"<!-- written by TX_HTML32", "the exporter comment"},
        {"charset=utf-8", "the page says its encoding"},
        {"<body>\r\n", "one body tag ended by CR LF"},
        {"<span style=\"font-family:'Arial';font-size:14pt;font-weight:bold;\">Title \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xce\xa9\xe4\xb8\xad</span>",
         "a span whose style ends in ';', text in UTF-8"},
        {"<a href=\"http://example.org/a?b=1&amp;c=&quot;q&quot;\"><span", "a link around its spans, its address escaped"},
        {"<a href=\"#top\">", "an anchor link"},
        {"<table ", "a table tag"},
        {"<td width=\"292\" valign=\"top\" bgcolor=\"#FFFF00\" style=\"border-left:1px solid #000000;", "td width in pixels first"},
        {"<td width=\"16\" valign=\"top\">", "the divider cell: 240 twips are 16 pixels"},
        {"</tr>", "rows closed"},
        {"</table>", "tables closed"},
        {"<img src=\"data:image/png;base64,", "a picture held only in the document"},
        {"alt=\"[image]\" width=\"48\" height=\"24\">", "the picture's size in pixels"},
        {"color:#FF0000;", "text colour"},
        {"background-color:#FFFF00;", "background colour"},
        {"text-decoration:underline;", "underline"},
        {"{}\\ tab\tend", "braces and backslash are plain text in HTML"},
    };
    // EXPECT rather than ASSERT lets one run report every missing piece.
    for (const auto &c : cases)
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.text))) << c.why << "\n" << html.toStdString();
    // One body tag, one exporter comment.
    EXPECT_EQ(html.count(QStringLiteral("<body")), 1);
    EXPECT_EQ(html.count(QStringLiteral("TX_HTML32")), 1);
}

TEST(HtmlWriter, EscapesTextAndAttributes)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // HTML folds a run of spaces into one, so the second of the two spaces before "two" has to
    // come out as &nbsp;.
    c.insertText(QStringLiteral("<script>alert('x')</script> & \"q\"  two"));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("http://x.org/\"><script>bad()</script>"));
    link.setProperty(RichTextDoc::FieldId, RichTextDoc::newFieldId());
    // The quotes, the semicolon and the angle brackets would end the font name or the style
    // attribute. They are dropped while } and / stay, which leaves Evil}/styleb.
    link.setFontFamilies({QStringLiteral("Evil'\";}</style><b>")});
    c.insertText(QStringLiteral("here"), link);
    const QString html = QString::fromUtf8(HtmlWriter::write(&doc));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert('x')&lt;/script&gt; &amp; &quot;q&quot; &nbsp;two")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"http://x.org/&quot;&gt;&lt;script&gt;bad()&lt;/script&gt;\">")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-family:'Evil}/styleb';"))) << html.toStdString();

    // Read back, the text and the address are what was typed.
    QTextDocument back;
    back.setHtml(html);
    EXPECT_TRUE(back.toPlainText().startsWith(QStringLiteral("<script>alert('x')</script> & \"q\"")));
    // Qt's HTML reader knows nothing of the FieldId property, so the ids must be assigned before
    // the loop looks for one.
    RichTextDoc::assignFieldIds(&back);
    bool found = false;
    for (auto it = back.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().anchorHref() == QStringLiteral("http://x.org/\"><script>bad()</script>"))
            found = it.fragment().charFormat().intProperty(RichTextDoc::FieldId) != 0;
    EXPECT_TRUE(found);
}

TEST(HtmlWriter, PicturesFromFilesAreNamedAndOthersWrittenBeside)
{
    const QString cache = TestEnvironment::home() + QStringLiteral("Cache/");
    QDir().mkpath(cache);
    // The space and the # must be percent-encoded in the address; a bare # would start a fragment
    // and cut the file name short.
    QFile f(cache + QStringLiteral("a b#1.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RichTextDump::picture("PNG", 8, 8, Qt::red));
    f.close();
    QTextDocument doc;
    RtfReader::read(RichTextSamples::article(), &doc);
    // A new cursor stands at position 0, so this picture comes before the article's text.
    QTextCursor c(&doc);
    QTextImageFormat img;
    img.setName(f.fileName());
    c.insertImage(img);
    HtmlWriter::Options o;
    // With a folder set, the picture held only in the document becomes a file there instead of a
    // data: address.
    o.pictureFolder = TestEnvironment::home();
    const QString html = QString::fromUtf8(HtmlWriter::write(&doc, o));
    // arg() replaces just the lowest-numbered marker, here %1, so %20 and %23 reach the comparison
    // as they are.
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"file://%1a%20b%231.png\" alt=\"[image]\">").arg(cache))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"file://%1~picture1.png\"").arg(TestEnvironment::home())));
    EXPECT_TRUE(QFile::exists(TestEnvironment::home() + QStringLiteral("~picture1.png")));
}

TEST(HtmlWriter, XmllintParsesOurHtmlWithoutErrors)
{
    QTextDocument doc;
    RtfReader::read(RichTextSamples::article(), &doc);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("<script>x</script> \"quoted\" & more"));
    const QString path = TestEnvironment::home() + QStringLiteral("article.htm");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(HtmlWriter::write(&doc));
    // Closing flushes the page to disk before another process reads it.
    f.close();
    const RichTextSamples::ToolRun r = RichTextSamples::runTool(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), path});
    // An exit code of -1 stands for a tool that did not run, so it is sorted out before the code
    // is compared with 0.
    if (r.exitCode == -1)
        GTEST_SKIP() << "xmllint is not installed (scripts/setup.sh installs it)";
    EXPECT_EQ(r.exitCode, 0);
    // xmllint recovers from much faulty HTML, so a silent error stream is checked besides the exit
    // code.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}
