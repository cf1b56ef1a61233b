/*
 * Fills the area tags of an issue's page or a card from hand-made articles and compares the
 * result, then loads such rows from a database. The fixture's fill hands a page, its areas and the
 * shared Context to FillAreas, and a test may alter the Context before it calls. The tests at the
 * end use no fixture: they write records to a database file of their own and read them back with
 * LoadRows.
 */
#include "main/render/modRenderAreas.h"

#include "support/TestEnvironment.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QLocale>

#include <gtest/gtest.h>

using modRenderAreas::Area;
using modRenderAreas::Context;
using modRenderAreas::Row;

namespace {

// keepFont is on so that an article's own font comes out as written; the tests about fonts turn it
// off.
Row row(qint32 id, const QString &title, const QString &html, const QString &text = QString())
{
    Row r;
    r.contentId = id;
    r.title = title;
    r.html = html;
    r.text = text;
    r.keepFont = true;
    return r;
}

// The area's Verdana at 9 differs from the template's Georgia, so the output tells which of the
// two was used.
Area area(const QString &name, QList<Row> rows)
{
    Area a;
    a.name = name;
    a.fontName = QStringLiteral("Verdana");
    a.fontSize = 9;
    a.rows = std::move(rows);
    return a;
}

class AreasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        context.templateFont = QStringLiteral("Georgia");
        context.dateFormat = QStringLiteral("MMM d, yyyy");
        context.defaultFtpFolder = QStringLiteral("http://example.org/news");
        context.extension = QStringLiteral("htm");
        // Links to the issue take their file name from this date: 20050102.htm.
        context.issueDate = QDate(2005, 1, 2);
    }

    QString fill(const QString &page, const QList<Area> &areas)
    {
        // FillAreas changes the text in place, so it works on a copy and the caller's page stays
        // as it was.
        QString text = page;
        modRenderAreas::FillAreas(text, areas, context);
        return text;
    }

    Context context;
};

}

TEST_F(AreasTest, BuiltInLayout)
{
    Row a = row(1, QStringLiteral("A"), QStringLiteral("<p>a</p>"), QStringLiteral("a"));
    a.showTitle = true;
    a.backToTop = true;
    Row b = row(2, QStringLiteral("B"), QStringLiteral("<p>b</p>"));   // no text: nothing follows it
    const QString font = QStringLiteral("<font style=\"font-family:'Verdana';font-size:9pt;\">");
    // A colour of -1 adds no attribute; otherwise the lowest byte is red, so 255 gives #FF0000.
    // The link back to the top is written only if the page has its anchor; without it the same
    // article is followed by bare line breaks. Article b, which has no text, gets neither the font
    // tag nor the breaks, and its title is left out because showTitle is off.
    const struct { const char *why; QString page; QList<Row> rows; qint32 colour; QString out; } cases[] = {
        {"title and back to top", QStringLiteral("<a name=backtotop></a>[bvn_contentarea]"), {a}, -1,
         QStringLiteral("<a name=backtotop></a>") + font + QStringLiteral("<a name=\"content1\"></a><b>A</b><br><br><p>a</p></font>")
             + font + QStringLiteral("<br><br><a href=\"#backtotop\">Back to top</a></font><br><br>")},
        {"no backtotop in the page", QStringLiteral("[bvn_contentarea]"), {a, b}, -1,
         font + QStringLiteral("<a name=\"content1\"></a><b>A</b><br><br><p>a</p></font><br><br>")
             + QStringLiteral("<a name=\"content2\"></a><p>b</p>")},
        {"red text", QStringLiteral("[BVN_CONTENTAREA]"), {a}, 255,
         QStringLiteral("<font style=\"font-family:'Verdana';font-size:9pt;\" color=\"#FF0000\"><a name=\"content1\"></a><b>A</b>"
                        "<br><br><p>a</p></font><br><br>")},
    };
    for (const auto &c : cases) {
        Area ar = area(QStringLiteral("(default)"), c.rows);
        ar.textColor = c.colour;
        EXPECT_EQ(fill(c.page, {ar}), c.out) << c.why;
    }
}

TEST_F(AreasTest, AreaList)
{
    // listed puts an article in the list, and link makes its entry a link to the article's anchor.
    // A null title is shown as New Content. The break stands between entries, not after the last.
    Row linked = row(1, QStringLiteral("One & two"), QString());
    linked.listed = linked.link = true;
    Row plain = row(2, QStringLiteral("Plain"), QString());
    plain.listed = true;
    Row untitled = row(3, QString(), QString());
    untitled.titleNull = untitled.listed = untitled.link = true;
    Row unlisted = row(4, QStringLiteral("Hidden"), QStringLiteral("h"));
    const QList<Row> rows = {linked, plain, untitled, unlisted};
    EXPECT_EQ(fill(QStringLiteral("[bvn_contentarealist_Side]|"), {area(QStringLiteral("Side"), rows)}),
              QStringLiteral("<a href=\"#content1\">One &amp; two</a><br>Plain<br><a href=\"#content3\">New Content</a>|"));
    // Only the named area's own tags are its.
    EXPECT_EQ(fill(QStringLiteral("[bvn_contentarealist]"), {area(QStringLiteral("Side"), rows)}),
              QStringLiteral("[bvn_contentarealist]"));
}

TEST_F(AreasTest, InlineBlocksAndSubtemplates)
{
    context.subtemplateHtml = [](const QString &path) {
        return path == QStringLiteral("sub.htm") ? QStringLiteral("<div>[bvn_contenttitle]</div>") : QString();
    };
    Row sub = row(1, QStringLiteral("S"), QString());
    sub.subtemplate = QStringLiteral("sub.htm");
    Row missing = row(2, QStringLiteral("M"), QString());
    missing.subtemplate = QStringLiteral("gone.htm");   // no cached copy: the block serves
    const QString block = QStringLiteral("x<!-- bvn_begin --><i>[bvn_contenttitle]</i><!-- bvn_end -->y[bvn_contentarea]z");
    // The last article decides where the whole area goes. If the block laid it out, all articles
    // take the block's place and the area tag stays. If it came from a subtemplate, they go to the
    // tag and the block stays in the page, although the article before it was still laid out by
    // that block. An empty area removes its block, its tag and its list tag, leaving xyz. The Side
    // markers match in any letter case.
    const struct { const char *why; QString page; QList<Area> areas; QString out; } cases[] = {
        {"block, last article from it", block, {area(QStringLiteral("(default)"), {sub, missing})},
         QStringLiteral("x<div>S</div><i>M</i>y[bvn_contentarea]z")},
        {"last article from a subtemplate: the tag", block, {area(QStringLiteral("(default)"), {missing, sub})},
         QStringLiteral("x<!-- bvn_begin --><i>[bvn_contenttitle]</i><!-- bvn_end -->y<i>M</i><div>S</div>z")},
        {"an area without articles shows nothing", block + QStringLiteral("[bvn_contentarealist]"),
         {area(QStringLiteral("(default)"), {})}, QStringLiteral("xyz")},
        {"the next area starts without the inline flag",
         QStringLiteral("<!-- BVN_BEGIN_Side -->[bvn_contenttitle]<!-- bvn_end_side -->|[bvn_contentarea]"),
         {area(QStringLiteral("Side"), {missing}), area(QStringLiteral("(default)"), {row(5, QStringLiteral("D"), QStringLiteral("d"))})},
         QStringLiteral("M|<a name=\"content5\"></a>d")},
        {"a start marker without an end: no block", QStringLiteral("<!-- bvn_begin -->[bvn_contentarea]"),
         {area(QStringLiteral("(default)"), {row(6, QStringLiteral("E"), QStringLiteral("e"))})},
         QStringLiteral("<!-- bvn_begin --><a name=\"content6\"></a>e")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fill(c.page, c.areas), c.out) << c.why;
}

TEST_F(AreasTest, ArticleTags)
{
    // The tag inside this HTML shows that inserted text is not searched again: it has to come out
    // as a tag, not as the title.
    Row r = row(12, QStringLiteral("Spring <News>"), QStringLiteral("<p>[bvn_contenttitle]</p>"));
    r.created = QDateTime(QDate(2004, 3, 5), QTime(21, 7));
    r.subtemplate = QStringLiteral("s");
    // 21:07 becomes 9:07 PM, without seconds. The reply tag gets blanks as %20 and angle brackets
    // as entities. The link is made of the folder, the issue date as 20050102, the extension and
    // the article's anchor, content12 for id 12.
    const struct { const char *layout; const char *out; } cases[] = {
        {"[bvn_contentdate] [bvn_contenttime]", "Mar 5, 2004 9:07 PM"},   // no capitals in the article date
        {"[bvn_contentreply]", "Spring%20&lt;News&gt;"},
        {"[bvn_contenttitle]", "Spring &lt;News&gt;"},
        {"[bvn_contentlink]", "http://example.org/news/20050102.htm#content12"},
        {"[bvn_author]|[bvn_contentanchor]", "[bvn_author]|content12"},   // no author: the tag stays
        {"[bvn_content]", "<p>[bvn_contenttitle]</p>"},                   // the article's own HTML is not searched
    };
    for (const auto &c : cases) {
        const QString layout = QString::fromUtf8(c.layout);
        context.subtemplateHtml = [layout](const QString &) { return layout; };
        EXPECT_EQ(fill(QStringLiteral("[bvn_contentarea]"), {area(QStringLiteral("(default)"), {r})}), QString::fromUtf8(c.out))
            << c.layout;
    }
    // An article without a date empties both tags, unlike one without an author, whose tag stays.
    r.created = QDateTime();
    r.author = QStringLiteral("Ann & Bo");
    context.subtemplateHtml = [](const QString &) { return QStringLiteral("[bvn_contentdate]|[bvn_contenttime]|[bvn_author]"); };
    EXPECT_EQ(fill(QStringLiteral("[bvn_contentarea]"), {area(QStringLiteral("(default)"), {r})}), QStringLiteral("||Ann &amp; Bo"));
}

TEST_F(AreasTest, FontsAndStyleSheets)
{
    // The family changes only inside the tag, so the word Arial in the text stays. The line break
    // and blanks in that text shrink to one blank. Matching ignores letter case, and the tag keeps
    // the case it had.
    const struct { const char *html; const char *out; } cases[] = {
        {"<font style=\"font-family:'Arial';\">Arial\r\n  text</font>", "<font style=\"font-family:'Georgia';\">Arial text</font>"}, // in the font tag only
        {"<font face=\"Arial\">x</font>", "<font face=\"Arial\">x</font>"},          // only font-family:'...' is read
        {"<FONT STYLE=\"FONT-FAMILY:'Times'\">x", "<FONT STYLE=\"FONT-FAMILY:'Georgia'\">x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modRenderAreas::ReplaceFontFamily(c.html, QStringLiteral("Georgia")), QString(c.out)) << c.html;

    Row kept = row(1, QStringLiteral("K"), QStringLiteral("<font style=\"font-family:'Arial';\">k</font>"));
    Row moved = kept;
    moved.contentId = 2;
    moved.keepFont = false;
    EXPECT_EQ(fill(QStringLiteral("[bvn_contentarea]"), {area(QStringLiteral("(default)"), {kept, moved})}),
              QStringLiteral("<a name=\"content1\"></a><font style=\"font-family:'Arial';\">k</font>"
                             "<a name=\"content2\"></a><font style=\"font-family:'Georgia';\">k</font>"));
    // A page with a style sheet: no font tags in the areas.
    EXPECT_EQ(fill(QStringLiteral("<head><link href=a.css></head>[bvn_contentarea]"), {area(QStringLiteral("(default)"), {kept})}),
              QStringLiteral("<head><link href=a.css></head><a name=\"content1\"></a>k"));
}

TEST_F(AreasTest, CardShowsItsContent)
{
    context.isCard = true;
    // The first article gives the card its title, and with two articles the HTML of the second
    // fills the area; that of the first does not appear. A card gets no anchor before the text.
    Row first = row(1, QStringLiteral("Happy <day>"), QStringLiteral("<p>first</p>"));
    Row second = row(2, QStringLiteral("Second"), QStringLiteral("<p>second</p>"));
    EXPECT_EQ(fill(QStringLiteral("[bvn_title]|[bvn_contentarea]"), {area(QStringLiteral("(default)"), {first, second})}),
              QStringLiteral("Happy &lt;day&gt;|<p>second</p>"));
}

// The sample articles that the first start of earlier versions wrote carry the template bodies'
// placeholders: an issue's page and a card show them in the template's font and size, whatever
// the article's font rule, and no placeholder reaches the page.
TEST_F(AreasTest, TheSizePlaceholderOfAnEarlierSampleArticleTakesTheTemplatesSize)
{
    context.templateFontSize = 14;
    const QString old = QStringLiteral("<font style=\"font-family:'bvn_fontname';font-size:bvn_fontsizept;\">Thanks</font>");
    // Both placeholders sit inside the style: bvn_fontname becomes Georgia, and in bvn_fontsizept
    // the placeholder gives way to 14 while pt stays, which makes 14pt and not the area's 9.
    // keepFont makes no difference here. This card has one article, and that article fills its
    // area.
    const struct {
        const char *why;
        bool card;
        bool keepFont;
        const char *out;
    } cases[] = {
        {"an issue's article", false, false,
         "<a name=\"content1\"></a><font style=\"font-family:'Georgia';font-size:14pt;\">Thanks</font>"},
        {"an article that keeps its font", false, true,
         "<a name=\"content1\"></a><font style=\"font-family:'Georgia';font-size:14pt;\">Thanks</font>"},
        {"a card's text", true, false, "<font style=\"font-family:'Georgia';font-size:14pt;\">Thanks</font>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        context.isCard = c.card;
        Row r = row(1, QStringLiteral("T"), old);
        r.keepFont = c.keepFont;
        EXPECT_EQ(fill(QStringLiteral("[bvn_contentarea]"), {area(QStringLiteral("(default)"), {r})}), QString::fromLatin1(c.out));
    }
}

TEST(AreaRows, SelectedByAreaName)
{
    Db::OpenOptions options;
    options.create = true;
    Db db = Db::open(TestEnvironment::home() + QStringLiteral("bvn.mdb"), QStringLiteral("test.render.areas"), options);
    modSchema::CreateMainDatabase(db);
    for (int id = 1; id <= 5; ++id)
        db.exec(QStringLiteral("INSERT INTO Content (ContentID, HTML, KeepFont) VALUES (?, ?, 0)"), {id, QStringLiteral("h%1").arg(id)});
    // Contents 5 and 3 differ in the case of the area's name but share an area, order 0 before
    // order 1. Contents 1 and 2 share the default area, and 4 belongs to neither, so it must not
    // turn up.
    const struct { int content; QVariant area; int order; } placements[] = {
        {1, QVariant(), 2}, {2, QStringLiteral("(default)"), 1}, {3, QStringLiteral("o'brien's"), 1},
        {4, QStringLiteral("Other"), 1}, {5, QStringLiteral("O'Brien's"), 0},
    };
    // Title is left out and so is NULL, which the last check of this test reads through titleNull.
    for (const auto &p : placements)
        db.exec(QStringLiteral("INSERT INTO IssueContent (IssueID, ContentID, ContentArea, [Order]) VALUES (9, ?, ?, ?)"),
                {p.content, p.area, p.order});
    const auto ids = [&](const QString &name) {
        QList<qint32> out;
        for (const Row &r : modRenderAreas::LoadRows(db, 9, name))
            out << r.contentId;
        return out;
    };
    EXPECT_EQ(ids(QStringLiteral("(default)")), QList<qint32>({2, 1}));     // no area counts as the default
    EXPECT_EQ(ids(QStringLiteral("O'Brien's")), QList<qint32>({5, 3}));     // any case, an apostrophe
    EXPECT_EQ(ids(QStringLiteral("Missing")), QList<qint32>());
    EXPECT_TRUE(modRenderAreas::LoadRows(db, 9, QStringLiteral("(default)")).first().titleNull);
}

// An article saved by an earlier version carries the editor's own mark of an empty paragraph:
// the page gets standard CSS only, and the article's words stay as they were typed.
TEST(AreaRows, AnArticleOfAnEarlierVersionGoesOutWithoutTheEditorsOwnProperties)
{
    Db::OpenOptions options;
    options.create = true;
    Db db = Db::open(TestEnvironment::home() + QStringLiteral("bvn.mdb"), QStringLiteral("test.render.qt"), options);
    modSchema::CreateMainDatabase(db);
    // The stored HTML has a -qt- property in a style and similar words between tags; only the one
    // in the style may go. The blank after it remains, hence the blank before margin-top in the
    // expected text.
    db.exec(QStringLiteral("INSERT INTO Content (ContentID, HTML, KeepFont) VALUES (1, ?, 0)"),
            {QStringLiteral("<p style=\"-qt-paragraph-type:empty; margin-top:0px;\"><br /></p><p>-qt-x:y; as typed</p>")});
    db.exec(QStringLiteral("INSERT INTO IssueContent (IssueID, ContentID, ContentArea, [Order]) VALUES (9, 1, NULL, 1)"));
    const QList<Row> rows = modRenderAreas::LoadRows(db, 9, QStringLiteral("(default)"));
    // The test stops here on any other count, because first() must not be called on an empty list.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().html, QStringLiteral("<p style=\" margin-top:0px;\"><br /></p><p>-qt-x:y; as typed</p>"));
}
