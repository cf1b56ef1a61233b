/*
 * Checks the functions that take HTML text apart without a parser: splitting it into tags and
 * text, reading attributes, listing colours and background images, finding and stripping tags, and
 * turning relative addresses into full ones. Inputs are short literals, and results of several
 * parts are compared as text joined with CR LF, which the lines helper builds. Many inputs are
 * named variables because the functions take the caller's string by reference, and SplitHtmlLines
 * rewrites it.
 */
#include "shared/util/modExtLib_Html.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace modExtLib;

namespace {

// Puts CR LF between the parts and none after the last, the form in which the functions return
// their lists.
QString lines(std::initializer_list<const char *> parts)
{
    QStringList l;
    for (const char *p : parts)
        l << QString::fromLatin1(p);
    return l.join(QStringLiteral("\r\n"));
}

}

TEST(modExtLib_Html, SplitHtmlLinesGivesOneTagOrTextRunPerLine)
{
    QString html = QStringLiteral("Hi <b>bold</b> text");
    EXPECT_EQ(SplitHtmlLines(html), lines({"<b>", "bold", "</b>", " text"})); // "Hi " yields nothing

    QString plain = QStringLiteral("plain text");
    EXPECT_EQ(SplitHtmlLines(plain, QStringLiteral("zzz")), "plain text"); // no "<": no filter

    // A lone blank between two tags is kept as a line of its own.
    QString spaced = QStringLiteral("<p> <i>x</i></p>");
    EXPECT_EQ(SplitHtmlLines(spaced), lines({"<p>", " ", "<i>", "x", "</i>", "</p>"}));

    // A tag without its closing ">" is dropped, while the text before it is kept.
    QString unclosed = QStringLiteral("<p>a<b");
    EXPECT_EQ(SplitHtmlLines(unclosed), lines({"<p>", "a"}));

    // The second argument keeps just the tags that begin with it. Case is ignored in the
    // comparison, and the tags keep their own spelling.
    QString filtered = QStringLiteral("<IMG src=a.gif><p>x</p><img src=b.gif>");
    EXPECT_EQ(SplitHtmlLines(filtered, QStringLiteral("<img")), lines({"<IMG src=a.gif>", "<img src=b.gif>"}));
}

TEST(modExtLib_Html, SplitHtmlLinesNormalisesTheCallersText)
{
    // Runs of blanks shrink to one. The break inside the tag vanishes, so "a" and "href" run
    // together.
    QString html = QStringLiteral("<a\r\nhref=x>  two    spaces\n</a>");
    EXPECT_EQ(SplitHtmlLines(html), lines({"<ahref=x>", " two spaces", "</a>"}));
    EXPECT_EQ(html, "<ahref=x> two spaces</a>"); // line breaks removed, not made spaces
}

TEST(modExtLib_Html, GetAttributeReadsQuotedAndBareValues)
{
    // Blanks around "=" are allowed and names ignore case. A quoted value runs to its closing
    // quote and may hold blanks; a bare one ends at a blank or ">". In the last case the word
    // "background" inside the style value must not be taken for the attribute.
    const struct { const char *tag, *name, *value; } cases[] = {
        {"<font color = #FF0000>", "color", "#FF0000"},
        {"<img src='a.gif'>", "src", "a.gif"},
        {"<img SRC=\"a b.gif\" alt=x>", "src", "a b.gif"},
        {"<td width=5>", "height", ""},
        {"<td width=5>", "WIDTH", "5"},
        {"<td width=5 height=7>", "height", "7"},
        {"<a href=\"x\">", "", ""},
        // A name must stand as a whole attribute name, whichever stands first.
        {"<body vlink=#111111 link=#222222>", "link", "#222222"},
        {"<body vlink=\"#111111\" link=\"#222222\">", "link", "#222222"},
        {"<body bgcolor='#FFFFFF' color='#000000'>", "color", "#000000"},
        {"<body vlink=#111111>", "link", ""},
        {"<td style=\"background:red\" background=x.gif>", "background", "x.gif"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetAttribute(QString::fromLatin1(c.tag), QString::fromLatin1(c.name)), QString::fromLatin1(c.value))
            << c.tag << " / " << c.name;
}

TEST(modExtLib_Html, ListHtmlColorsGivesEachColourOnce)
{
    // Values are packed with red lowest: #0000FF is 255 * 65536 = 16711680 and #FF0000 is 255.
    QString page = QStringLiteral("<html><body bgcolor=#FFFFFF link=#0000FF><font color=#FF0000>x</font></body>");
    EXPECT_EQ(ListHtmlColors(page), "16777215;16711680;255");

    // vlink standing before link does not hide link's own colour.
    QString links = QStringLiteral("<body vlink=#00FF00 link=#0000FF alink=#FF0000>");
    EXPECT_EQ(ListHtmlColors(links), "65280;255;16711680"); // in the order bgcolor, vlink, alink, link

    // Black (0) after blue (16711680): whole numbers are compared, not digits inside others.
    QString black = QStringLiteral("<font color=#0000FF>a</font><font color=#000000>b</font><font color=#0000ff>c</font>");
    EXPECT_EQ(ListHtmlColors(black), "16711680;0");

    // A colour name and a value with five digits are both passed over.
    QString named = QStringLiteral("<body bgcolor=white><font color=\"#12345\">");
    EXPECT_EQ(ListHtmlColors(named), ""); // only six-character values count
    QString empty;
    EXPECT_EQ(ListHtmlColors(empty), "");
}

TEST(modExtLib_Html, ListBackgroundImages)
{
    // The first td has "background" in its style but no such attribute. It still takes its place
    // in the list, as an empty line.
    QString page = QStringLiteral(
        "<body background=\"bg.gif\"><table background='t.jpg'><td style=\"color:red; background:x\">"
        "<td background=c.png></table>");
    EXPECT_EQ(ListBackgroundImages(page), lines({"bg.gif", "t.jpg", "", "c.png"}));

    QString leadingEmpty = QStringLiteral("<td style=\"a; background:x\"><td background=c.png>");
    EXPECT_EQ(ListBackgroundImages(leadingEmpty), "c.png"); // no empty line before the first value
    QString none = QStringLiteral("<p>text</p>");
    EXPECT_EQ(ListBackgroundImages(none), "");
}

TEST(modExtLib_Html, FindTagBeforeSearchesBackFromTheAnchor)
{
    // The nearest match before the anchor wins: the blue tag, not the earlier red one, and never
    // the green one behind it. Case is ignored in both the tag and the anchor.
    QString html = QStringLiteral("<font color=red><p>intro</p><font color=blue><b>[ARTICLE]</b><font color=green>");
    EXPECT_EQ(FindTagBefore(html, QStringLiteral("<FONT"), QStringLiteral("[article]")), "<font color=blue>");
    EXPECT_EQ(FindTagBefore(html, QStringLiteral("<b>"), QStringLiteral("[article]")), "<b>");
    EXPECT_EQ(FindTagBefore(html, QStringLiteral("<table"), QStringLiteral("[article]")), "");
    // Without the anchor only the first line is looked at.
    EXPECT_EQ(FindTagBefore(html, QStringLiteral("<font"), QStringLiteral("missing")), "<font color=red>");
    // "<p>" does occur in the text, but not in the first line, so nothing is found.
    EXPECT_EQ(FindTagBefore(html, QStringLiteral("<p>"), QStringLiteral("missing")), "");
}

TEST(modExtLib_Html, StripHtmlTags)
{
    QString html = QStringLiteral("<p>a</p><b>b</b>");
    EXPECT_EQ(StripHtmlTags(html), lines({"a", "b"}));
    // With a filter, lines that contain it are removed, again ignoring case. "B>" hits both "<b>"
    // and "</b>", while the p tags stay.
    EXPECT_EQ(StripHtmlTags(html, QStringLiteral("B>")), lines({"<p>", "a", "</p>", "b"}));
    QString plain = QStringLiteral("no tags");
    EXPECT_EQ(StripHtmlTags(plain), "no tags");
}

TEST(modExtLib_Html, HasStyleSheetLooksInTheHeadOfTextOrFile)
{
    EXPECT_TRUE(HasStyleSheet(QStringLiteral("<head><link href=style.CSS></head><body>")));
    // The text has a head, so the .css in the body doesn't count.
    EXPECT_FALSE(HasStyleSheet(QStringLiteral("<head></head><body><a href=x.css>")));
    EXPECT_TRUE(HasStyleSheet(QStringLiteral("<body><a href=x.css>"))); // no head: the whole text

    const QString path = TestEnvironment::home() + "page.htm";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><HEAD><link rel=stylesheet href=\"s.css\"></HEAD></html>");
    // Closing writes out the buffer; otherwise the function could find an empty file under this
    // path.
    f.close();
    EXPECT_TRUE(HasStyleSheet(path));
    EXPECT_FALSE(HasStyleSheet(TestEnvironment::home() + "missing.htm")); // no such file: the path is read as text
}

TEST(modExtLib_Html, StripUrlFileName)
{
    // The slash before the file name goes with it, and text that is nothing but a file name
    // becomes empty.
    const struct { const char *in, *out; } cases[] = {
        {"http://h.com/dir/page.htm", "http://h.com/dir"},
        {"http://h.com/dir", "http://h.com/dir"},
        {"http://h.com/dir/archive.tar.gz", "http://h.com/dir/archive.tar.gz"},
        {"http://h.com/dir/a.b", "http://h.com/dir/a.b"}, // a one-letter extension is no file name
        // A host name is never taken for a file name.
        {"http://example.com", "http://example.com"},
        {"page.htm", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripUrlFileName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(modExtLib_Html, ResolveParentPaths)
{
    // Each ".." removes the nearest segment still standing before it. In "/p/q/../x/../y.gif" the
    // first removes q and the second x, leaving "/p/y.gif". In the first case b and a go, and the
    // third ".." has nothing left but the host, so it just disappears. An address inside a tag is
    // handled in the same way.
    const struct { const char *in, *out; } cases[] = {
        {"http://h/a/b/../../../c.gif", "http://h/c.gif"}, // the host is never removed
        {"http://h/a/b/../c.gif", "http://h/a/c.gif"},
        {"http://h/a/b/c.gif", "http://h/a/b/c.gif"},
        {"http://h/a/b/..", "http://h/a/"},
        {"http://h/a/../b/../c.gif", "http://h/c.gif"},
        {"http://h/p/q/../x/../y.gif", "http://h/p/y.gif"},  // a "../" after a plain segment removes that one
        {"http://h/a/file..name.gif", "http://h/a/file..name.gif"}, // ".." inside a name is no segment
        {"<img src=\"file:///C:/Docs/../pic.gif\">", "<img src=\"file:///C:/pic.gif\">"},
        {"no-slash..", "no-slash.."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveParentPaths(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(modExtLib_Html, GetTagUrlMakesPictureAddressesAbsolute)
{
    const QString page = QStringLiteral("http://h.com/a/b/page.htm");
    // The page's file name is dropped and the picture's address is added to what remains; a host
    // without a path gets a slash first. "../" is then resolved, so from /a/b/ it leads to /a/.
    // Full addresses pass unchanged. Where a tag has both, BACKGROUND is used and not src, and a
    // tag with neither gives empty text.
    const struct { const char *page, *tag, *url; } cases[] = {
        {"http://h.com/a/b/page.htm", "<img src=../pic.gif>", "http://h.com/a/pic.gif"},
        {"http://h.com/a/b/page.htm", "<img src=/img/x.gif>", "http://h.com/a/b/img/x.gif"},
        {"http://h.com/a/b/page.htm", "<img src=\"http://o.org/y.gif\">", "http://o.org/y.gif"},
        {"http://h.com/a/b/page.htm", "<td BACKGROUND='bg.gif' src=no.gif>", "http://h.com/a/b/bg.gif"},
        {"http://h.com/a/b/", "<img src=x.gif>", "http://h.com/a/b/x.gif"},
        {"http://h.com", "<img src=logo.gif>", "http://h.com/logo.gif"},
        {"", "<img src=\"../pics/a.gif\">", "pics/a.gif"}, // nothing above the start to go up to
        {"", "<img src=\"file:///C:/Docs/pic.gif\">", "file:///C:/Docs/pic.gif"},
        {"http://h.com/a/page.htm", "<img alt=x>", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTagUrl(QString::fromLatin1(c.page), QString::fromLatin1(c.tag)), QString::fromLatin1(c.url))
            << c.page << " " << c.tag;
    EXPECT_EQ(GetTagUrl(page, QStringLiteral("<img src=pic.gif>")), "http://h.com/a/b/pic.gif");
}

TEST(modExtLib_Html, GetSourceUrlReadsSrcOrRefresh)
{
    // The address comes from src or from the "url=" part of a refresh tag, in either case of
    // letters and with blanks around "=". It ends before the closing quote. Full addresses are
    // kept, and a tag with neither source gives empty text.
    const struct { const char *page, *tag, *url; } cases[] = {
        {"http://h.com/a/index.html", "<meta content='0; url=next.htm'>", "http://h.com/a/next.htm"},
        {"http://h.com/a/index.html", "<meta http-equiv=refresh content=\"0; URL = /next.htm\">", "http://h.com/a/next.htm"},
        {"http://h.com/a/index.html", "<frame SRC = \"left.htm\" name=l>", "http://h.com/a/left.htm"},
        {"http://h.com/a/", "<frame src=left.htm>", "http://h.com/a/left.htm"},
        {"http://h.com/a/index.html", "<frame src=\"https://x.org/f.htm\">", "https://x.org/f.htm"},
        {"http://h.com/a/b/index.html", "<frame src=../f.htm>", "http://h.com/a/b/../f.htm"}, // not resolved here
        {"http://h.com", "<frame src=f.htm>", "http://h.com/f.htm"},
        {"http://h.com/a/index.html", "<frameset rows=2>", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetSourceUrl(QString::fromLatin1(c.page), QString::fromLatin1(c.tag)), QString::fromLatin1(c.url))
            << c.page << " " << c.tag;
}
