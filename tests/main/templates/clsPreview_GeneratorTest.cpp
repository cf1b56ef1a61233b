// The template generator: whole pages compared byte for byte for each border style, logo
// position, logo link, background and the "Published with" paragraph; the section texts and
// their defaults; the file written in one piece over an old one; addresses that try to leave
// their attribute.

#include "main/templates/clsPreview.h"

#include "main/shell/frmBrevant.h"
#include "platform/BvnError.h"
#include "shared/settings/TemplateDefaults.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

// Builds whole template pages with the generator and compares them with pages put together from
// the constant pieces here. The fixture gives the generator distinct colours, a font and a web
// domain; a test then sets the look it needs, and build() writes the page to a file in a temporary
// folder and reads it back. Since build() uses a single path, later builds in a test also replace
// an earlier file. The default section texts are taken from TemplateDefaults, so the page
// comparisons fix the frame around the bodies, while the last test pins the length of each
// default.
constexpr qint32 Red = 0x0000FF;   // FF0000
constexpr qint32 Green = 0x00FF00; // 00FF00
constexpr qint32 Blue = 0xFF0000;  // 0000FF
// Grey has equal bytes, so it reads the same in either byte order; red and blue are the ones that
// show a swap.
constexpr qint32 Grey = 0x808080;

// The sections every page shares: the four default bodies filled with Verdana at 10 points, the
// archive options before the archive section.
QString sections()
{
    // The placeholders are filled with the same font and size that SetUp gives the generator;
    // change one and the other must follow.
    auto fill = [](QString s) {
        return s.replace(QStringLiteral("bvn_fontname"), QStringLiteral("Verdana")).replace(QStringLiteral("bvn_fontsize"), QStringLiteral("10"));
    };
    // The order is newsletter, calendar, archive, card, with the archive options as the only text
    // between sections. The options go in as they are, not through fill.
    return QStringLiteral("<!-- bvn_startnewsletter:") + fill(TemplateDefaults::HTMLNewsletterBody()) + QStringLiteral(":bvn_endnewsletter -->")
           + QStringLiteral("<!-- bvn_startcalendar:") + fill(TemplateDefaults::HTMLCalendarBody()) + QStringLiteral(":bvn_endcalendar -->")
           + TemplateDefaults::ArchiveOptions() + QStringLiteral("<!-- bvn_startarchive:") + fill(TemplateDefaults::HTMLArchiveBody())
           + QStringLiteral(":bvn_endarchive -->") + QStringLiteral("<!-- bvn_startcard:") + fill(TemplateDefaults::HTMLCardBody())
           + QStringLiteral(":bvn_endcard -->");
}

const QString kHead = QStringLiteral(R"(<html><head><meta charset="utf-8"><title>[bvn_publicationname]</title></head><!-- bvn_templatewizard -->)");
// The two spaces after the tag name are the place of the background attribute, which is absent
// here. One link colour serves link, alink and vlink.
const QString kBodyPlain = QStringLiteral(R"(<body  bgcolor="#FF0000" text="#0000FF" link="#808080" alink="#808080" vlink="#808080" topmargin="0" leftmargin="0"><a name="backtotop"></a>)");
const QString kFrame = QStringLiteral(R"(<table border="0" cellspacing="0" width="100%" cellpadding="10"><tr>)");
const QString kLeftBar = QStringLiteral(R"(<td valign="top" width="20" bgcolor="#00FF00"></td>)");
const QString kCell = QStringLiteral(R"(<td valign="top">)");
// The address is built from the web domain that SetUp stores, and the font is the generator's own.
const QString kPublished = QStringLiteral(R"(<p align="center"><font style="font-family:'Verdana';font-size:10pt;">Published with <a href="http://www.brevant.example" target="_blank">Brevant</a></font></p>)");
const QString kRightBarEnd = QStringLiteral(R"(</td><td valign="top" width="20" bgcolor="#00FF00">&nbsp;</td></tr></table></body></html>)");
const QString kPlainEnd = QStringLiteral("</td></tr></table></body></html>");
const QString kStripe = QStringLiteral(R"(<table border="0" cellspacing="0" width="100%" cellpadding="10"><tr><td valign="top" width="100%" bgcolor="00FF00">&nbsp;</td></tr></table>)");

// GoogleTest makes a new fixture for each test, so the generator and the folder start fresh.
// Within a test, g keeps its values from one build to the next, which is why the loops set each
// field they vary in every case.
class Generator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modBrevant::m_sWebDomain = QStringLiteral("brevant.example");
        g.BVNBackColor = Red;
        g.BVNAccentColor = Green;
        g.BVNTextColor = Blue;
        g.BVNLinkColor = Grey;
        g.MyFontName = QStringLiteral("Verdana");
        g.MyFontSize = QStringLiteral("10");
        // 1 asks for the "Published with" paragraph; 2, used further down, leaves it out.
        g.BVNIncludeLink = 1;
    }
    QString build()
    {
        const QString path = dir.filePath(QStringLiteral("t.htm"));
        g.BuildTemplate(path);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir dir;
    clsPreview g;
};

TEST_F(Generator, EachBorderStyleGivesItsWholePage)
{
    // Without a logo the sections stand in a paragraph of their own.
    const QString paragraph = QStringLiteral("<p>") + sections() + QStringLiteral("</p>");
    // The Plain and bar pages share head, body and frame: the left bar is a cell added before the
    // content, the right bar a longer ending. Style 4 is both of these around the same content
    // cell.
    const QString plain = kHead + kBodyPlain + kFrame + kCell + paragraph + kPublished + kPlainEnd;
    const QString leftBar = kHead + kBodyPlain + kFrame + kLeftBar + kCell + paragraph + kPublished + kPlainEnd;
    const QString rightBar = kHead + kBodyPlain + kFrame + kCell + paragraph + kPublished + kRightBarEnd;
    const QString bothBars = kHead + kBodyPlain + kFrame + kLeftBar + kCell + paragraph + kPublished + kRightBarEnd;
    // The Box swaps the roles of two colours: the accent goes to the whole page and the back
    // colour, FF0000, to the content cell, which is framed by a stripe above and below and a bar
    // on each side.
    QString boxBody = kBodyPlain;
    boxBody.replace(QStringLiteral("bgcolor=\"#FF0000\""), QStringLiteral("bgcolor=\"#00FF00\""));
    const QString box = kHead + boxBody + kStripe + kFrame + kLeftBar + QStringLiteral(R"(<td valign="top" bgcolor="FF0000">)")
                        + paragraph + kPublished
                        + QStringLiteral(R"(</td><td valign="top" width="20" bgcolor="#00FF00">&nbsp;</td></tr></table>)") + kStripe
                        + QStringLiteral("</body></html>");
    const struct {
        qint32 style;
        QString page;
        const char *why;
    } cases[] = {
        {1, plain, "Plain: no bars"},
        {2, leftBar, "a bar on the left only"},
        {3, rightBar, "a bar on the right only, which holds a blank"},
        {4, bothBars, "the default look of the wizard"},
        {5, box, "Box: page in the accent colour, stripes and content cell without '#'"},
        {6, box, "6 is a Box as well"},
        {0, plain, "an unknown style is Plain"},
        {7, plain, "an unknown style is Plain"},
        {-1, plain, "an unknown style is Plain"},
    };
    for (const auto &c : cases) {
        g.BVNSelection = c.style;
        EXPECT_EQ(build(), c.page) << c.why;
    }
}

// A logo stands in a paragraph of its own, or in sections of its own: no paragraph is left open
// for the sections, and none is closed after them.
TEST_F(Generator, LogoPositionsAndLink)
{
    g.BVNSelection = 1;
    g.BVNLogo = QStringLiteral("http://example.com/logo.gif");
    const QString img = QStringLiteral(R"(<img src="http://example.com/logo.gif" hspace="10" vspace="10" border="0">)");
    const QString imgR = QStringLiteral(R"(<img src="http://example.com/logo.gif" align="right" hspace="10" vspace="10" border="0">)");
    const QString linkOpen = QStringLiteral(R"(<a href="https://example.com/"target="_blank">)");
    // On the right the logo goes into each of the four sections, so it shows with whichever one is
    // uncovered. In newsletter and archive the picture itself is aligned, so text can flow beside
    // it; in calendar and card a right-aligned paragraph holds the unaligned picture.
    auto right = [](const QString &i, const QString &iR) {
        return QStringLiteral("<!-- bvn_startnewsletter:") + iR + QStringLiteral(":bvn_endnewsletter --><!-- bvn_startarchive:") + iR
               + QStringLiteral(":bvn_endarchive -->") + QStringLiteral(R"(<!-- bvn_startcalendar:<p align="right">)") + i
               + QStringLiteral("</p>:bvn_endcalendar -->") + QStringLiteral(R"(<!-- bvn_startcard:<p align="right">)") + i
               + QStringLiteral("</p>:bvn_endcard -->");
    };
    const struct {
        qint32 alignment;
        QString link;
        QString logoPiece;
        const char *why;
    } cases[] = {
        {1, {}, QStringLiteral(R"(<p align="center">)") + img + QStringLiteral("</p>"), "centred: one paragraph outside the sections"},
        {0, {}, QStringLiteral(R"(<p align="left">)") + img + QStringLiteral("</p>"), "left: one paragraph outside the sections"},
        {2, {}, right(img, imgR), "right: four logo sections"},
        {3, {}, right(img, imgR), "any other value is right"},
        {-1, {}, right(img, imgR), "any other value is right"},
        {1, QStringLiteral("https://example.com/"), QStringLiteral(R"(<p align="center">)") + linkOpen + img + QStringLiteral("</a></p>"),
         "a link wraps the picture, target joined to the quote; https is kept"},
        {2, QStringLiteral("https://example.com/"),
         right(linkOpen + img + QStringLiteral("</a>"), linkOpen + imgR + QStringLiteral("</a>")), "every picture piece is linked"},
    };
    for (const auto &c : cases) {
        g.BVNLogoAlignment = c.alignment;
        g.BVNLogoLink = c.link;
        // With a logo the sections follow it directly, without the paragraph that encloses them in
        // the border style test.
        EXPECT_EQ(build(), kHead + kBodyPlain + kFrame + kCell + c.logoPiece + sections() + kPublished + kPlainEnd) << c.why;
    }
}

TEST_F(Generator, BackgroundPictureAndPublishedWith)
{
    g.BVNSelection = 5;
    // A coloured cell would be painted over the body's picture, so the Box is expected to give up
    // its cell colour here.
    g.BVNBackground = QStringLiteral("back.jpg");
    g.BVNIncludeLink = 2;
    const QString page = build();
    EXPECT_TRUE(page.contains(QStringLiteral(R"(<body background="back.jpg" bgcolor="#00FF00")"))) << "right after '<body '";
    EXPECT_TRUE(page.contains(kLeftBar + kCell)) << "with a background the Box content cell has no colour";
    EXPECT_TRUE(page.contains(QStringLiteral("</p></td><td valign"))) << "without the paragraph the close follows </p>";
    EXPECT_FALSE(page.contains(QStringLiteral("Published with")));
}

TEST_F(Generator, FontPlaceholdersAnyCase)
{
    g.setBVNHTMLCardBody(QStringLiteral("<font face='BVN_FONTNAME' size=BVN_FontSize>x</font>"));
    EXPECT_TRUE(build().contains(QStringLiteral("<font face='Verdana' size=10>x</font>")));
    // The stored body still has its placeholders, so the second build can fill them with the new,
    // empty font name.
    g.MyFontName.clear();
    const QString page = build();
    EXPECT_TRUE(page.contains(QStringLiteral("<font face='' size=10>"))) << "an empty font name removes the placeholder";
    EXPECT_FALSE(page.contains(QStringLiteral("bvn_fontname"), Qt::CaseInsensitive));
}

TEST_F(Generator, LongerOldFileIsReplacedWhole)
{
    QFile old(dir.filePath(QStringLiteral("t.htm")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // This is far longer than the page, so writing over the start without truncating would leave a
    // tail of x after the closing tags.
    old.write(QByteArray(100000, 'x'));
    old.close();
    const QString page = build();
    EXPECT_TRUE(page.endsWith(QStringLiteral("</body></html>")));
    EXPECT_FALSE(page.contains(QStringLiteral("xx")));
    EXPECT_FALSE(page.contains(QLatin1Char('\n')));
}

TEST_F(Generator, MissingFolderThrowsAndLeavesNothing)
{
    // The generator does not create the folder; it reports the failure as a BvnError.
    EXPECT_THROW(g.BuildTemplate(dir.filePath(QStringLiteral("none/t.htm"))), BvnError);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("none"))).exists());
}

TEST_F(Generator, UnwritableTargetThrowsAndKeepsWhatStoodThere)
{
    // A folder where the template should go: nothing can replace it, and it stays as it was.
    const QString path = dir.filePath(QStringLiteral("t.htm"));
    // The inner folder keeps t.htm from being empty, so a plain rename or remove cannot clear it
    // away, and its survival shows that the target was left alone.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    EXPECT_THROW(g.BuildTemplate(path), BvnError);
    EXPECT_TRUE(QDir(path + QStringLiteral("/inside")).exists());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "no temporary file stays";
}

TEST_F(Generator, AddressesStayInsideTheirAttribute)
{
    g.BVNLogoAlignment = 1;
    const struct {
        QString logo, link, background, font;
        const char *why;
    } cases[] = {
        {QStringLiteral(R"(x.gif" onerror="alert(1))"), {}, {}, QStringLiteral("Verdana"), "a quote cannot add an attribute"},
        {QStringLiteral("x.gif"), QStringLiteral("javascript:alert(1)"), {}, QStringLiteral("Verdana"), "a script link is dropped"},
        {QStringLiteral("x.gif"), QStringLiteral(" JavaScript :alert(1)"), {}, QStringLiteral("Verdana"), "in any spelling"},
        {{}, {}, QStringLiteral(R"(b.jpg"><script>alert(1)</script>)"), QStringLiteral("Verdana"), "the background cannot open a tag"},
        {{}, {}, {}, QStringLiteral(R"(Arial';}</style><script>alert(1)</script>)"), "the font name cannot leave its style"},
    };
    for (const auto &c : cases) {
        // All four texts are set in each case, and all the checks run on each page, not just the
        // one the case is named for.
        g.BVNLogo = c.logo;
        g.BVNLogoLink = c.link;
        g.BVNBackground = c.background;
        g.MyFontName = c.font;
        const QString page = build();
        EXPECT_FALSE(page.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << c.why;
        EXPECT_FALSE(page.contains(QStringLiteral("\" onerror"), Qt::CaseInsensitive)) << c.why;
        // A script link must vanish completely: the word itself may not appear, whatever its case
        // or the blanks around it.
        EXPECT_FALSE(page.contains(QStringLiteral("javascript"), Qt::CaseInsensitive)) << c.why;
        EXPECT_FALSE(page.contains(QStringLiteral("'Arial'")) && page.contains(QStringLiteral("}</style>"))) << c.why;
    }
}

TEST_F(Generator, UnicodeIsWrittenAsUtf8)
{
    // None of the non-ASCII characters in this test exist in Latin-1, so a page written in that
    // encoding would not read back the same. In the address the character stays as it is and is
    // not percent-encoded.
    g.BVNLogo = QStringLiteral("http://example.com/\u4e2d.gif");
    g.setBVNHTMLNewsletterBody(QStringLiteral("\u03a9 \u0142 \u20ac"));
    const QString page = build();
    EXPECT_TRUE(page.contains(QStringLiteral("\u03a9 \u0142 \u20ac")));
    EXPECT_TRUE(page.contains(QStringLiteral("\u4e2d.gif")));
}

TEST_F(Generator, ReaderOfOneKindHoldsOneBodyAndOneLogo)
{
    g.BVNLogo = QStringLiteral("logo.gif");
    // Right alignment is the case with a logo in each section, so a page that is not cut down
    // holds it four times.
    g.BVNLogoAlignment = 2;
    QString page = g.TemplateText();
    for (const QString &other : {QStringLiteral("newsletter"), QStringLiteral("archive"), QStringLiteral("card")}) {
        // Each kind occurs twice, once around the logo and once around the body: the first two
        // passes remove those sections, and the third finds none and leaves the loop.
        for (;;) {
            const int start = page.indexOf(QStringLiteral("<!-- bvn_start") + other, 0, Qt::CaseInsensitive);
            const QString endMarker = QStringLiteral("bvn_end") + other + QStringLiteral(" -->");
            const int end = page.indexOf(endMarker, start, Qt::CaseInsensitive);
            if (start < 0 || end < 0)
                break;
            page.remove(start, end + endMarker.size() - start);
        }
    }
    // remove() takes out every match, which uncovers the calendar's logo section and its body
    // section together.
    page.remove(QStringLiteral("<!-- bvn_startcalendar:")).remove(QStringLiteral(":bvn_endcalendar -->"));
    EXPECT_EQ(page.count(QStringLiteral("logo.gif")), 1);
    EXPECT_EQ(page.count(QStringLiteral("Calendar of Events")), 1);
    EXPECT_FALSE(page.contains(QStringLiteral("bvn_start")));
}

TEST(DefaultBodies, DefaultsUntilSetAndEachPropertyOnItsOwn)
{
    clsPreview p;
    // The nine lengths are all different, so a getter that returned another property's text would
    // show up here as well.
    const struct {
        QString (clsPreview::*get)() const;
        void (clsPreview::*set)(const QString &);
        int length;
    } cases[] = {
        {&clsPreview::BVNNewsletterBody, &clsPreview::setBVNNewsletterBody, 1155},
        {&clsPreview::BVNCardBody, &clsPreview::setBVNCardBody, 436},
        {&clsPreview::BVNCalendarBody, &clsPreview::setBVNCalendarBody, 463},
        {&clsPreview::BVNArchiveBody, &clsPreview::setBVNArchiveBody, 438},
        {&clsPreview::BVNArchiveOptions, &clsPreview::setBVNArchiveOptions, 77},
        {&clsPreview::BVNHTMLNewsletterBody, &clsPreview::setBVNHTMLNewsletterBody, 675},
        {&clsPreview::BVNHTMLCalendarBody, &clsPreview::setBVNHTMLCalendarBody, 223},
        {&clsPreview::BVNHTMLCardBody, &clsPreview::setBVNHTMLCardBody, 205},
        {&clsPreview::BVNHTMLArchiveBody, &clsPreview::setBVNHTMLArchiveBody, 181},
    };
    for (const auto &c : cases) {
        EXPECT_EQ((p.*c.get)().size(), c.length);
        (p.*c.set)(QStringLiteral("   "));
        EXPECT_EQ((p.*c.get)(), QStringLiteral("   ")) << "blanks are a text of their own";
        // The other eight must still have their default lengths, which holds only because each
        // round ends by putting its own text back to the default.
        for (const auto &other : cases)
            if (other.get != c.get) {
                EXPECT_EQ((p.*other.get)().size(), other.length) << "setting one text leaves the others";
            }
        (p.*c.set)(QString());
        EXPECT_EQ((p.*c.get)().size(), c.length) << "an empty text gives the default again";
    }
    p.setBVNHTMLCardBody(QStringLiteral("bvn_fontname"));
    EXPECT_EQ(p.BVNHTMLCardBody(), QStringLiteral("bvn_fontname")) << "stored unfilled";
}

}
