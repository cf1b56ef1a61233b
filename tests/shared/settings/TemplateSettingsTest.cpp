/*
 * Drives clsSettings through loading and saving a template, whose data comes from two places: the
 * records of Settings/tN.bvl and the HTML file in Cache that the HTMLFile record names.
 * setTemplateID reads the records, matches the stored content areas against the markers in the
 * HTML and takes the link colour from its body tag. Both files therefore have to be written before
 * the ID is set. SaveTemplate writes the records back, and some tests load them again in a fresh
 * object.
 */
#include "support/SettingsFileFixture.h"

#include "shared/settings/clsContentAreas.h"
#include "platform/Codec1252.h"
#include "shared/settings/TemplateDefaults.h"
#include "shared/settings/clsSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace SettingsFileFixture;
using S = clsSettings;

namespace {

void writeTemplateFile(const QString &name, const QString &html)
{
    QDir().mkpath(dataFolder() + "Cache");
    QFile f(dataFolder() + "Cache/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Codec1252::fromUnicode(html));
}

// The folder comes first because setting the ID is what loads the file, and the path depends on
// the folder.
std::unique_ptr<clsSettings> templ(qint32 id)
{
    auto s = std::make_unique<clsSettings>();
    s->setWorkingFolder(dataFolder());
    s->setTemplateID(id);
    return s;
}

QStringList areaNames(clsSettings &s)
{
    QStringList out;
    for (const auto &a : s.ContentAreas())
        out << a->ContentAreaName;
    return out;
}

// Pointers to members let the round trip fill and compare the rows in a loop. The 20 texts here
// and the 24 numbers below, with ContentAreas and HTMLFile, make the 46 records of a saved file.
// Those two are set by hand because they have to agree with the template file.
const std::vector<QString S::*> kTexts = {&S::m_sTextFile, &S::m_sRSSFile, &S::m_sItemFile, &S::m_sFontName,
                                         &S::BVNLogo, &S::BVNLogoDisplay, &S::BVNLogoLink, &S::BVNBackground,
                                         &S::BVNBackgroundDisplay, &S::BVNGreetingPhrase, &S::BVNCalendarTitle,
                                         &S::BVNCalendarBody, &S::BVNCardBody, &S::BVNNewsletterBody,
                                         &S::BVNArchiveBody, &S::BVNArchiveOptions, &S::BVNHTMLCalendarBody,
                                         &S::BVNHTMLCardBody, &S::BVNHTMLNewsletterBody, &S::BVNHTMLArchiveBody};
const std::vector<qint32 S::*> kNumbers = {
    &S::m_lMaxIssues, &S::m_lTextWidth, &S::m_lFontSize, &S::m_lFontColor, &S::BVNSelection, &S::BVNBackColor,
    &S::BVNAccentColor, &S::BVNTextColor, &S::BVNLinkColor, &S::BVNUseLogo, &S::BVNUseBackground,
    &S::BVNLogoAlignment, &S::BVNPublicationName, &S::BVNIssueName, &S::BVNIssueSubtitle, &S::BVNIssueDate,
    &S::BVNArticleList, &S::BVNGreeting, &S::BVNArchiveIssueName, &S::BVNArchiveArticleLink,
    &S::BVNArchiveIssueDate, &S::BVNArchiveArticleList, &S::BVNSidebar, &S::BVNIncludeLink};

}

TEST(TemplateSettings, MissingFileGivesTheLoadDefaults)
{
    const auto s = templ(3);
    EXPECT_EQ(s->TemplateID(), 3);
    EXPECT_EQ(s->m_sFontName, "Arial");
    EXPECT_EQ(s->m_lFontSize, 10);
    EXPECT_EQ(s->BVNSelection, 2);
    EXPECT_EQ(s->BVNBackColor, 0);
    EXPECT_EQ(s->BVNLinkColor, 0);
    EXPECT_EQ(s->BVNUseLogo, 1);
    EXPECT_EQ(s->BVNUseBackground, 1);
    EXPECT_EQ(s->BVNLogoAlignment, 1);
    EXPECT_EQ(s->BVNCalendarTitle, "Calendar");
    EXPECT_EQ(s->m_sHTMLFile, QString());
    EXPECT_EQ(s->BVNLogo, QString());
    EXPECT_EQ(s->ContentAreas().Count(), 0);
    EXPECT_EQ(s->m_lLinkColor, -1);
    // A new object keeps its empty bodies: the load does not reset them.
    EXPECT_EQ(s->BVNNewsletterBody, QString());
    EXPECT_EQ(s->BVNIncludeLink, 0);
}

TEST(TemplateSettings, SaveAndLoadGiveBackEveryRow)
{
    // The markers name (default) and Side, the two areas added below. An area without a marker
    // would be dropped by the load, and the comparison of the area settings would fail.
    writeTemplateFile("t1.htm", "<html><body link=\"#FF0000\">[bvn_contentarea] [bvn_contentarea_Side]</body></html>");
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setTemplateID(1);
    s.m_sHTMLFile = "t1.htm";
    auto d = s.ContentAreas().Add("(default)");
    d->FontName = "Verdana";
    d->subTemplates.AddBySettings("/subs/a.hbv,255,-1,-1");
    auto side = s.ContentAreas().Add("Side");
    side->BackgroundColor = 65280;
    int n = 0;
    for (auto m : kTexts)
        s.*m = QString("text %1").arg(++n);
    // The counter runs on from 20, so the numbers go from -22 down to -45. Each row has a value of
    // its own, which exposes two rows that changed places.
    for (auto m : kNumbers)
        s.*m = -1 - ++n;
    s.SaveTemplate();

    const QStringList keys = keysInFile("t1.bvl");
    ASSERT_EQ(keys.size(), 46);
    EXPECT_EQ(keys[0], "ContentAreas");
    EXPECT_EQ(keys[1], "HTMLFile");
    EXPECT_EQ(keys[2], "TextFile");
    EXPECT_EQ(keys[35], "BVNSidebar");
    EXPECT_EQ(keys[36], "BVNCalendarBody");
    EXPECT_EQ(keys[40], "BVNArchiveOptions");
    EXPECT_EQ(keys[44], "BVNHTMLArchiveBody");
    EXPECT_EQ(keys[45], "BVNIncludeLink");

    const auto t = templ(1);
    for (auto m : kTexts)
        EXPECT_EQ(t.get()->*m, s.*m);
    for (auto m : kNumbers)
        EXPECT_EQ(t.get()->*m, s.*m);
    EXPECT_EQ(t->m_sHTMLFile, "t1.htm");
    EXPECT_EQ(t->ContentAreas().Settings(), s.ContentAreas().Settings());
    EXPECT_EQ(t->m_lLinkColor, 255);

    const QByteArray first = fileBytes("t1.bvl");
    t->SaveTemplate();
    EXPECT_EQ(fileBytes("t1.bvl"), first);
}

TEST(TemplateSettings, StoredValuesThatAreEmptyOrNoNumbers)
{
    // Text that is no number is not the same as no record: FontSize gives 0 here, but 10 when the
    // file is missing. The two empty flags read as 1, and an empty body brings in the default
    // body.
    writeRecords("t2.bvl", {{"FontSize", "abc"},
                            {"BVNSelection", "x"},
                            {"BVNLogoAlignment", "left"},
                            {"BVNUseLogo", ""},
                            {"BVNIncludeLink", ""},
                            {"BVNNewsletterBody", ""},
                            {"BVNHTMLCardBody", ""},
                            {"BVNArchiveOptions", ""},
                            {"fontname", "Courier"}});
    const auto s = templ(2);
    EXPECT_EQ(s->m_lFontSize, 0);
    EXPECT_EQ(s->BVNSelection, 0);
    EXPECT_EQ(s->BVNLogoAlignment, 0);
    EXPECT_EQ(s->BVNUseLogo, 1);
    EXPECT_EQ(s->BVNIncludeLink, 1);
    EXPECT_EQ(s->BVNNewsletterBody, TemplateDefaults::NewsletterBody());
    EXPECT_EQ(s->BVNNewsletterBody.size(), 1155);
    EXPECT_EQ(s->BVNHTMLCardBody, TemplateDefaults::HTMLCardBody());
    EXPECT_EQ(s->BVNArchiveOptions, TemplateDefaults::ArchiveOptions());
    EXPECT_EQ(s->BVNCalendarBody, QString()); // no record: not touched
    // The record is there under fontname, but keys are matched with their letter case, so FontName
    // counts as missing.
    EXPECT_EQ(s->m_sFontName, "Arial");
}

TEST(TemplateSettings, BodiesOfAnEarlierTemplateStayWhenTheNextHasNone)
{
    writeRecords("t1.bvl", {{"BVNCardBody", "card one"}, {"BVNArchiveOptions", "<!-- x -->"},
                            {"BVNIncludeLink", "0"}, {"FontName", "Tahoma"}});
    writeRecords("t2.bvl", {{"BVNSelection", "4"}});
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setTemplateID(1);
    s.setTemplateID(2);
    // These three records stand after BVNSidebar, the 36th, and a load changes them just when the
    // file has a record for them. An object used for several templates therefore carries them
    // over.
    EXPECT_EQ(s.BVNCardBody, "card one");
    EXPECT_EQ(s.BVNArchiveOptions, "<!-- x -->");
    EXPECT_EQ(s.BVNIncludeLink, 0);
    EXPECT_EQ(s.m_sFontName, "Arial"); // rows up to 36 are reset
    EXPECT_EQ(s.BVNSelection, 4);
}

TEST(TemplateSettings, StoredAreasMeetTheTemplateFile)
{
    // Areas are parted by $ContentArea$, the fields of an area by quotes, and its subtemplates
    // follow $Subtemplate$. Field 2 is the background colour and field 8 the font name, so Sidebar
    // has 255 and Georgia. An area may stop early, as (default) does after its 7.
    const QString stored = "Sidebar\"255\"1\"2\"0\"0\"0\"Georgia\"12$Subtemplate$/s/side.hbv,1,2,-1"
                           "$ContentArea$Gone\"5"
                           "$ContentArea$(default)\"7";
    writeTemplateFile("news.htm", "<body>[bvn_contentarealist]<!-- bvn_begin_Extra -->[bvn_contentarea]"
                                  "<!-- bvn_begin_sidebar -->[bvn_contentarea_SIDEBAR][bvn_contentarea_Tail]</body>");
    writeRecords("t4.bvl", {{"ContentAreas", stored}, {"HTMLFile", "news.htm"}});
    const auto s = templ(4);
    // Stored areas the file still names keep their settings, order and letter case; the
    // others are gone; new ones follow in the order found, comment markers first.
    EXPECT_EQ(areaNames(*s), QStringList({"Sidebar", "(default)", "Extra", "Tail"}));
    const auto side = s->ContentAreas().Item("Sidebar");
    EXPECT_EQ(side->BackgroundColor, 255);
    EXPECT_EQ(side->FontName, "Georgia");
    EXPECT_EQ(side->subTemplates.Count(), 1);
    EXPECT_EQ(s->ContentAreas().Item("(default)")->BackgroundColor, 7);
    EXPECT_EQ(s->ContentAreas().Item("Extra")->BackgroundColor, -1);
    EXPECT_EQ(s->ContentAreas().Item("Extra")->FontName, "Arial");

    s->SaveTemplate();
    EXPECT_FALSE(templ(4)->ContentAreas().IsContentArea("Gone"));
}

// No case stores a ContentAreas record, so the result comes from the markers alone. A comment
// marker needs a blank after its opening and before its closing, which is why A and B are not
// found. A name met twice keeps its first spelling, and a line break inside a name is dropped.
TEST(TemplateSettings, MarkersThatNameAreasAndMarkersThatDoNot)
{
    const struct {
        const char *html;
        QStringList areas;
    } cases[] = {
        {"<!-- bvn_begin -->x[bvn_contentarea]", {"(default)"}},
        {"[bvn_contentarealist][bvn_contentarea_News]", {"News"}},
        {"<!--bvn_begin_A -->[x]<!-- bvn_begin_B-->", {}},
        {"<!--   bvn_begin_Wide    -->", {"Wide"}},
        {"<!-- BVN_BEGIN_Loud --><!-- bvn_begin_x bvn_contentarealist -->", {"Loud"}},
        {"<!-- bvn_begin_Sidebar -->[bvn_contentarea_SIDEBAR]", {"Sidebar"}},
        {"[bvn_contentareaX][bvn_contentarea_]", {}},
        {"<!-- bvn_begin_Two\r\nLines -->", {"TwoLines"}},
    };
    for (const auto &c : cases) {
        writeTemplateFile("m.htm", c.html);
        writeRecords("t5.bvl", {{"HTMLFile", "m.htm"}});
        const auto s = templ(5);
        EXPECT_EQ(areaNames(*s), c.areas) << c.html;
    }
}

// Colours are kept with red in the lowest byte, the reverse of HTML: #0000FF becomes 0xFF0000,
// which is 16711680. Quotes, blanks round the equals sign and letter case make no difference, but
// the three-digit form is not accepted. -1 stands for no link colour found.
TEST(TemplateSettings, LinkColourOfTheBodyTag)
{
    const struct {
        const char *html;
        qint32 color;
    } cases[] = {
        {"<body link=\"#0000FF\">", 16711680},
        {"<BODY bgcolor=#FFFFFF LINK = '#00ff00' >", 65280},
        {"<body vlink=\"#FF0000\" link=\"#0000FF\">", 16711680},
        {"<body link=\"#00F\">", -1},
        {"<body vlink=\"#FF0000\">", -1},
        {"<p link=\"#FF0000\"><body>", -1},
    };
    for (const auto &c : cases) {
        writeTemplateFile("l.htm", c.html);
        writeRecords("t6.bvl", {{"HTMLFile", "l.htm"}});
        EXPECT_EQ(templ(6)->m_lLinkColor, c.color) << c.html;
    }
}

TEST(TemplateSettings, TemplateFileEmptyOrMissingFromCache)
{
    const QString stored = "News\"1$ContentArea$Side\"2";
    // No file name: nothing is named, so no areas.
    writeRecords("t7.bvl", {{"ContentAreas", stored}, {"HTMLFile", ""}});
    EXPECT_EQ(templ(7)->ContentAreas().Count(), 0);
    // A file record missing altogether: the stored areas stay as stored.
    writeRecords("t8.bvl", {{"ContentAreas", stored}});
    EXPECT_EQ(areaNames(*templ(8)), QStringList({"News", "Side"}));
    // The file named but missing from Cache: the stored areas stand and survive a save.
    writeRecords("t9.bvl", {{"ContentAreas", stored}, {"HTMLFile", "lost.htm"}});
    const auto s = templ(9);
    EXPECT_EQ(areaNames(*s), QStringList({"News", "Side"}));
    EXPECT_EQ(s->m_lLinkColor, -1);
    // A missing template file must not count as one without markers: the load would then drop both
    // areas, and this save would make the loss lasting.
    s->SaveTemplate();
    const auto again = templ(9);
    EXPECT_EQ(again->ContentAreas().Settings(), s->ContentAreas().Settings());
    EXPECT_EQ(again->ContentAreas().Item("Side")->BackgroundColor, 2);
}

TEST(TemplateSettings, ParseContentAreasRebuildsFromTheFile)
{
    writeTemplateFile("r.htm", "<body link=#112233>[bvn_contentarea_B]<!-- bvn_begin_A -->");
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.ContentAreas().Add("B")->BackgroundColor = 5;
    s.ContentAreas().Add("Old");
    s.m_sHTMLFile = "r.htm";
    // Unlike a load, this call starts from nothing: B loses its 5 and Old goes. A comes before B,
    // though it stands later in the file, because comment markers are collected ahead of bracket
    // markers. With a missing file the list ends up empty, where a load keeps the stored areas.
    s.ParseContentAreas();
    EXPECT_EQ(areaNames(s), QStringList({"A", "B"}));
    EXPECT_EQ(s.ContentAreas().Item("B")->BackgroundColor, -1);
    EXPECT_EQ(s.m_lLinkColor, 0x332211);
    s.m_sHTMLFile = "nowhere.htm";
    s.ParseContentAreas();
    EXPECT_EQ(s.ContentAreas().Count(), 0);
    EXPECT_EQ(s.m_lLinkColor, -1);
}

TEST(TemplateSettings, ColorArrayListsLookAreaAndSubtemplateColoursOnce)
{
    clsSettings s;
    s.BVNTextColor = 0;
    s.BVNBackColor = 255;
    s.BVNLinkColor = 255;
    s.BVNAccentColor = 77;
    s.m_lFontColor = 88;
    // Text gives 0 and background 255; the link colour repeats 255 and is left out. Black is 0 and
    // so is listed, while -1 means no colour. The accent and font colours, 77 and 88, take no
    // part.
    EXPECT_EQ(s.ColorArray(), "0\t255");
    s.BVNLinkColor = -1;
    EXPECT_EQ(s.ColorArray(), "0\t255");
    s.BVNTextColor = s.BVNBackColor = -1;
    EXPECT_EQ(s.ColorArray(), QString());

    auto a = s.ContentAreas().Add("A");
    a->BackgroundColor = 10;
    a->LinkColor = 11;
    a->TextColor = -1;
    a->subTemplates.AddBySettings("/x.hbv,-1,5,0");
    a->subTemplates.AddBySettings("/y.hbv,10,12,0");
    // The area gives 10 and 11, and its text colour of -1 is skipped. The first subtemplate adds
    // 5; the second repeats 10 and adds 12. The last number of a subtemplate is not listed, or 0
    // would appear.
    EXPECT_EQ(s.ColorArray(), "10\t11\t5\t12");

    // AddColor drops a repeat but takes -1 as it comes. The ColorArray calls above left nothing
    // behind in m_sColorArray.
    s.AddColor(3);
    s.AddColor(3);
    s.AddColor(-1);
    EXPECT_EQ(s.m_sColorArray, "3\t-1");
}

TEST(TemplateSettings, DamagedFileIsReported)
{
    QDir().mkpath(dataFolder() + "Settings");
    QFile f(settingsPath("t3.bvl"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1:x");
    f.close();
    // Has to be in place before the load, which reports from within setTemplateID. The font
    // checked at the end shows that the defaults are set even when the file cannot be read.
    ScopedReporter reporter;
    const auto s = templ(3);
    ASSERT_EQ(reporter.reports().size(), 1u);
    EXPECT_EQ(reporter.reports()[0].procedure, "clsSettings_TemplateID");
    EXPECT_EQ(s->m_sFontName, "Arial");
}
