/*
 * Runs CleanEditorHTML on exported editor HTML and compares what comes back with the fragment that
 * should be stored. The fixture opens a main database in a fresh data folder and fills its Cache
 * table, because the cleaning looks pictures up there and takes no database argument. One test
 * walks a table of small bodies wrapped in the control's page frame, and two more feed pages with
 * a different frame. The last builds a QTextDocument, exports it through HtmlWriter and cleans the
 * result, so writer and cleaner are checked as a pair.
 */
#include "main/editor/modBrevant_CleanEditorHTML.h"

#include "platform/richtext/HtmlWriter.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

using modBrevant::CleanEditorHTML;

namespace {

// A document as the control exports it, around the body given.
QString exported(const QString &body)
{
    // The line breaks after the opening body tag and before the closing one belong to the frame.
    // The expected strings have neither, so each worked case also checks that the cut removes
    // them.
    return QStringLiteral("<!DOCTYPE HTML>\n<html>\n<head>\n<!-- written by TX_HTML32 Brevant -->\n<title></title>\n"
                          "</head>\n<body>\r\n") +
           body + QStringLiteral("\n</body>\n</html>\n");
}

// The main database of a fresh data folder with a few pictures in its library.
class CleanEditorHTMLTest : public ::testing::Test
{
protected:
    // The folder is prepared first because the database is opened inside it. The handle goes into
    // the shared modBrevant::m_oMainDatabase, the place where the cleaning finds it.
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase =
            Db::open(data + modSchema::MainDatabaseName, QStringLiteral("clean.main"));
        addPicture("Logo.JPG", "http://ex.org/?a=1&b=\"2\"", "http://ex.org/img/", "logo.jpg");
        addPicture("logo.jpg", "http://second.org/", "http://second.org", "never.jpg"); // a later row of the same name
        // A null link means the picture gets no anchor around it. A location with back-slashes is
        // joined with a back-slash: "C:\Pub" and "p.gif" give "C:\Pub\p.gif".
        addPicture("plain.gif", QVariant(), "C:\\Pub", "p.gif");
        // The location tries to close the src attribute and open a tag; it has to come out as
        // &quot;&gt;&lt;script&gt; inside the attribute.
        addPicture("evil.png", QVariant(), "http://ex.org\"><script>", "x.png");
        // The first worked case uses a picture of this name. Its CacheType is 2, not 1, so the
        // picture must count as outside the library and keep its own address.
        modBrevant::m_oMainDatabase.add(QStringLiteral("Cache"), {{"CacheName", "other.jpg"}, {"CacheType", 2}});
    }

    // SetUp opens the connection under the same name for every test, so the old one is closed
    // here.
    void TearDown() override { modBrevant::m_oMainDatabase.close(); }

    // Writes a row of CacheType 1, the type that the lookup accepts as a library picture. Nothing
    // stops two rows whose names differ only in case; the earlier one wins.
    static void addPicture(const char *name, const QVariant &link, const char *location, const char *publishName)
    {
        modBrevant::m_oMainDatabase.add(QStringLiteral("Cache"), {{"CacheName", QString::fromUtf8(name)},
                                                                  {"CacheType", 1},
                                                                  {"Link", link},
                                                                  {"PublishLocation", QString::fromUtf8(location)},
                                                                  {"PublishName", QString::fromUtf8(publishName)}});
    }

    // Used as a bare prefix for file names, so it has to end in a separator.
    QString data;
};

}

TEST_F(CleanEditorHTMLTest, CleansTheWorkedCases)
{
    // Colours carry red in the low byte: a link colour of 0x0000FF is written as #FF0000.
    const QString red = QStringLiteral("<font color=\"#FF0000\">");
    // The text in "plain" is not matched against the body; "x" merely says that there is some. An
    // empty one selects the branch that keeps the pictures and drops all else. A linkColor of -1
    // leaves links without a font tag.
    const struct {
        const char *what;
        QString body;
        QString plain;
        bool exact;
        qint32 linkColor;
        QString expected;
    } cases[] = {
        {"a picture outside the library keeps its tag, resolved",
         R"(<p><img src="file:///C:/x/../pics/other.jpg" alt="[image]" width="10">Hi</p>)", "Hi", false, -1,
         R"(<p><img src="file:///C:/pics/other.jpg" border="0" width="10">Hi</p>)"},
        {"a library picture with a link, followed by text, found without regard to case",
         R"(<p><img src="file:///C:\Data\Cache\logo.jpg" alt="[image]" width="10" height="5">Hi there</p>)", "Hi", false,
         -1,
         R"(<p><a href="http://ex.org/?a=1&amp;b=&quot;2&quot;" target="_blank"><img src="http://ex.org/img//logo.jpg" border="0" hspace="5" align="left"></a>Hi there</p>)"},
        {"a library picture without a link in a local folder, followed by a tag",
         R"(<p><img src="file:///C:/Data/Cache/plain.gif" alt="[image]"></p>)", "x", false, -1,
         R"(<p><img src="C:\Pub\p.gif" border="0"></p>)"},
        {"a library value cannot leave its attribute",
         R"(<p><img src="file:///C:/Data/Cache/evil.png" alt="[image]"></p>)", "x", false, -1,
         R"(<p><img src="http://ex.org&quot;&gt;&lt;script&gt;/x.png" border="0"></p>)"},
        {"without text only the pictures stay", R"(<p><span style="a;">text</span><img src="file:///c/plain.gif" alt="[image]"></p>)",
         "", false, -1, R"(<img src="C:\Pub\p.gif" border="0">)"},
        {"neither text nor pictures", R"(<p><span style="a;"> </span></p>)", "", false, -1, ""},
        {"back-slashes and %20 change in addresses, never in the text",
         R"(<p><a href="file:///C:\my%20files\x.htm">C:\dir a%20b</a></p>)", "x", false, -1,
         R"(<p><a href="file:///C:/my files/x.htm" target="_blank">C:\dir a%20b</a></p>)"},
        {"links without a colour", R"(<p><a href="http://a.org">A </a>and <a href="##top">B</a></p>)", "x", false, -1,
         R"(<p><a href="http://a.org" target="_blank">A</A> and <a href="#top">B</a></p>)"}, // the space moves out
        {"links in a colour", R"(<p><a href="http://a.org">A</a> and <a href="##top">B</a></p>)", "x", false, 0x0000FF,
         R"(<p><a href="http://a.org" target="_blank">)" + red + R"(A</font></a> and <a href="#top">)" + red +
             "B</font></a></p>"},
        {"a bold link moves its weight to the span",
         R"(<p><span style="font-size:12pt;"><a style=" font-weight: bold;" href="http://b.org">B</a></span></p>)", "x",
         false, -1,
         R"(<p><span style="font-size:12pt;font-weight: bold;"><a href="http://b.org" target="_blank">B</a></span></p>)"},
        {"widths in percent of the first row",
         R"(<table border="0"><tr><td width="100">a</td><td width="300">b</td></tr><tr><td width="50">c</td><td width="50">d</td></tr></table>)",
         "x", false, -1,
         R"(<table cellspacing="0" border="0" width="100%"><tr><td width="25%">a</td><td width="75%">b</td></tr><tr><td width="12%">c</td><td width="12%">d</td></tr></table>)"},
        {"halves go to the even neighbour; other attributes keep their digits",
         R"(<table><tr><td width="1" colspan="1">a</td><td width="7" style="border:1px">b</td></tr></table>)", "x", false,
         -1,
         R"(<table><tr><td width="12%" colspan="1">a</td><td width="88%" style="border:1px">b</td></tr></table>)"},
        {"a first row of no width keeps its widths",
         R"(<table border="0"><tr><td width="0">a</td><td width="0">b</td></tr></table>)", "x", false, -1,
         R"(<table cellspacing="0" border="0" width="100%"><tr><td width="0">a</td><td width="0">b</td></tr></table>)"},
        {"exact widths keep the pixels",
         R"(<table border="0" cellspacing="1"><tr><td width="100">a</td></tr></table>)", "x", true, -1,
         R"(<table border="0" cellspacing="0"><tr><td width="100">a</td></tr></table>)"},
        {"a spacing anywhere selects the first branch",
         R"(<table cellspacing="2"><tr><td>a</td></tr></table><table border="0"><tr><td>b</td></tr></table>)", "x", true,
         -1, R"(<table cellspacing="2"><tr><td>a</td></tr></table><table border="0"><tr><td>b</td></tr></table>)"},
        {"the empty paragraph's mark for Qt's reader goes, the line stays; typed text keeps its letters",
         R"(<p style="-qt-paragraph-type:empty;margin-top:0px;margin-bottom:0px;" align="center"><br></p><p><span style="a;">-qt-x:y; as typed</span></p>)",
         "x", false, -1,
         R"(<p style="margin-top:0px;margin-bottom:0px;" align="center"><br></p><p><span style="a;">-qt-x:y; as typed</span></p>)"},
        {"characters outside Windows-1252 become references", QStringLiteral("<p>\u20AC \u03A9 \U0001F600 a  b</p>"), "x",
         false, -1, QStringLiteral("<p>\u20AC &#937; &#128512; a b</p>")},
    };
    // Widths are shares of the first row's sum. With 100 and 300 the sum is 400, giving 25% and
    // 75%, and a later cell of 50 gives 12.5, rounded to the even 12. With 1 and 7 the shares 12.5
    // and 87.5 become 12 and 88. A sum of 0 leaves the widths alone, which also avoids a division
    // by zero.
    for (const auto &c : cases)
        EXPECT_EQ(CleanEditorHTML(exported(c.body), c.plain, c.exact, false, 0xFF0000, c.linkColor), c.expected)
            << c.what;
}

TEST_F(CleanEditorHTMLTest, CutsAtTheFirstTagWithoutABody)
{
    // With no body tag the cut falls after the first tag of any kind: the opening div goes, while
    // its closing tag stays at the end.
    EXPECT_EQ(CleanEditorHTML(QStringLiteral("<div><p>a</p></div>"), QStringLiteral("a"), false, false, 0xFF0000, -1),
              QStringLiteral("<p>a</p></div>"));
}

TEST_F(CleanEditorHTMLTest, TakesRelativePicturesToTheBaseAddress)
{
    // Only the relative address is joined to the base; the file address is already absolute.
    // Neither picture has the "[image]" alt text, and neither gains the border attribute seen in
    // the worked cases.
    const QString html = QStringLiteral("<html><head><base href=\"http://site.org/\"></head><body>\r\n"
                                        "<img src=\"a.gif\"><img src=\"file:///C:/l.gif\">t</body></html>");
    EXPECT_EQ(CleanEditorHTML(html, QStringLiteral("t"), false, false, 0xFF0000, -1),
              QStringLiteral("<img src=\"http://site.org/a.gif\"><img src=\"file:///C:/l.gif\">t"));
}

// What our own writer exports for a text with a link, a table and a library picture comes out
// as the stored HTML. Every run of text is in a span; the picture that the span of "after"
// follows still has text beside it and floats.
TEST_F(CleanEditorHTMLTest, CleansTheWritersExport)
{
    // The space and the # in the file name make the writer percent-encode the address, so the
    // cleaning must decode it before it can find the Cache row.
    const QString cache = data + QStringLiteral("Cache/");
    QDir().mkpath(cache);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(cache + QStringLiteral("my pic#1.png")));
    addPicture("my pic#1.png", "http://shop.org/?x=1&y=2", "http://pub.org/pics", "pic1.png");

    QTextDocument doc;
    QTextCursor c(&doc);
    // The back-slash and %20 sit in typed text here and must survive, although both are changed
    // inside addresses.
    c.insertText(QStringLiteral("Price 5 \u20AC \u03A9 C:\\folder a%20b "));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("http://a.org/p?q=1&r=2"));
    c.insertText(QStringLiteral("here"), link);
    // The empty format is passed explicitly; without it the text would take on the format of the
    // link before it.
    c.insertText(QStringLiteral(" end"), QTextCharFormat());
    QTextImageFormat img;
    img.setName(cache + QStringLiteral("my pic#1.png"));
    c.insertImage(img);
    c.insertText(QStringLiteral("after"));
    c.insertBlock();
    c.insertBlock(); // the paragraph before stays empty
    c.insertTable(2, 2);
    const QString html = QString::fromUtf8(HtmlWriter::write(&doc));
    // Guards the picture check further down: without an encoded name in the export, finding the
    // row would prove nothing about decoding.
    ASSERT_TRUE(html.contains(QStringLiteral("%20pic%231.png"))) << html.toStdString();

    const QString clean = CleanEditorHTML(html, doc.toPlainText(), false, false, 0xFF0000, -1);
    EXPECT_FALSE(clean.contains(u'\r') || clean.contains(u'\n'));
    EXPECT_FALSE(clean.contains(QLatin1String("TX_HTML32")) || clean.contains(QLatin1String("<body")) ||
                 clean.contains(QLatin1String("</html")));
    EXPECT_TRUE(clean.startsWith(QLatin1String("<p "))) << clean.toStdString();
    // The euro sign exists in Windows-1252 and stays a character; U+03A9 does not and becomes its
    // decimal reference, 937.
    EXPECT_TRUE(clean.contains(QStringLiteral("Price 5 \u20AC &#937; C:\\folder a%20b "))) << clean.toStdString();
    EXPECT_TRUE(clean.contains(QStringLiteral("<a href=\"http://a.org/p?q=1&amp;r=2\" target=\"_blank\">"))) << clean.toStdString();
    // The picture is wrapped in the link of its Cache row and floats to the left because "after"
    // follows it.
    EXPECT_TRUE(clean.contains(QStringLiteral("<a href=\"http://shop.org/?x=1&amp;y=2\" target=\"_blank\"><img "
                                              "src=\"http://pub.org/pics/pic1.png\" border=\"0\" hspace=\"5\" align=\"left\"></a>")))
        << clean.toStdString();
    EXPECT_TRUE(clean.contains(QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"))) << clean.toStdString();
    // Two equal columns give 50% each, in two rows of two cells.
    EXPECT_EQ(clean.count(QStringLiteral("<td width=\"50%\"")), 4) << clean.toStdString();
    // The empty paragraph keeps its line in standard HTML and CSS alone.
    EXPECT_TRUE(clean.contains(QStringLiteral("<p style=\"margin-top:0px;margin-bottom:0px;\"><br></p>"))) << clean.toStdString();
    // No typed text in this document contains the mark, so searching the whole result is exact.
    EXPECT_FALSE(clean.contains(QLatin1String("-qt-"))) << clean.toStdString();
}
