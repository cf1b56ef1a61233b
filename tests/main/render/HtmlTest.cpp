/*
 * Runs modRenderHtml over one prepared Page and compares strings and written files exactly. The
 * fixture fills a complete newsletter issue, and each test alters the fields it is about and calls
 * either CreateHTML, which writes the e-mail and web files, or a single step such as
 * ChooseSection, IssueTags, EmailVersion or WebVersion. File names derive from the publication id
 * and issue date, so the dates set in the fixture reappear in the expected paths. The steps are
 * also tested alone, so a difference in the full pages can be narrowed down to one of them.
 */
#include "main/render/modRenderHtml.h"

#include "support/TestEnvironment.h"
#include "platform/BvnError.h"
#include "shared/settings/TemplateDefaults.h"
#include "shared/util/modExtLib_Files.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

using modRenderHtml::Page;

namespace {

const QString kFixtures = QStringLiteral(BVN_TEST_FIXTURES_DIR "/render/html/");

// An unopenable file yields a marker text instead of empty bytes, so a check for a zero-length
// file cannot pass when the file was never written.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// GoogleTest builds a new object for each TEST_F, so changes a test makes to page end with it.
// Files written to the folders and the default locale live outside the object.
class HtmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Month names in expected dates such as "JAN 15, 2004" are English, so the locale is fixed
        // instead of taken from the machine. The setting is process-wide.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        page.previewFolder = TestEnvironment::home() + QStringLiteral("Preview/");
        page.handOverFolder = TestEnvironment::home() + QStringLiteral("Temp/");
        QDir().mkpath(page.previewFolder);
        QDir().mkpath(page.handOverFolder);
        page.publicationId = 3;
        page.publicationName = QStringLiteral("Tom & Jerry's");
        page.templateId = 5;
        page.issueDate = QDate(2004, 1, 15);
        page.issueName = QStringLiteral("Winter");
        // Angle brackets around a two-byte UTF-8 character test two things at once: the brackets
        // must come out as &lt; and &gt;, the character unchanged.
        page.issueSubtitle = QString::fromUtf8("<\xCE\xA9>");
        // One day after issueDate, so a mix-up of [bvn_today] and [bvn_issuedate] shows as 16
        // against 15.
        page.now = QDateTime(QDate(2004, 1, 16), QTime(9, 30));
        page.dateFormat = QStringLiteral("MMM d, yyyy");
        page.defaultFtpFolder = QStringLiteral("http://example.org/news");
        page.removeMailto = QStringLiteral("leave@example.org");
        page.subscribeMailto = QStringLiteral("join@example.org");
        page.mergeFields = {QStringLiteral("Greeting"), QStringLiteral("Company")};
        // Greeting has a default, under a lower-case key although the field is capitalised;
        // Company has none. The web version tests need both situations.
        page.mergeDefaults = {{QStringLiteral("greeting"), QStringLiteral("Dear reader")}};
        page.templateHtml = modExtLib::ReadTextFile(kFixtures + QStringLiteral("wizard.htm"));
        modRenderAreas::Row row;
        row.contentId = 4;
        // The title carries an ampersand and an issue tag, so the full-page comparison covers
        // titles that need escaping and contain a tag.
        row.title = QStringLiteral("Ice & [bvn_issuename]");
        row.listed = row.link = true;
        // The article body brings a non-ASCII character, a script element and a merge tag through
        // the whole rendering.
        row.html = QString::fromUtf8("<p>Cold \xE2\x80\x94 <script>alert(1)</script> [bvn_data_Greeting]</p>");
        row.keepFont = true;
        modRenderAreas::Area area;
        area.name = QStringLiteral("(default)");
        area.rows = {row};
        page.areas = {area};
    }

    Page page;
};

}

TEST_F(HtmlTest, PagesMatchFixtures)
{
    const QString result = modRenderHtml::CreateHTML(page);
    // The name is publication id, "_email_", then the issue date as yyyymmdd: 3 and 2004-01-15
    // give 3_email_20040115.htm. CreateHTML returns the e-mail file's path; the web file beside it
    // lacks the "email_" part.
    EXPECT_EQ(result, page.previewFolder + QStringLiteral("3_email_20040115.htm"));
    EXPECT_EQ(readBytes(result), readBytes(kFixtures + QStringLiteral("wizard.email.htm")));
    EXPECT_EQ(readBytes(page.previewFolder + QStringLiteral("3_20040115.htm")), readBytes(kFixtures + QStringLiteral("wizard.web.htm")));
}

TEST_F(HtmlTest, SectionChoice)
{
    // Lower-case letters lie outside the sections and must survive; each capital is the body of
    // one section. For a newsletter N stays and A, C and K go with their markers, leaving
    // "aNbcde"; for a card only K stays, leaving "abcdKe".
    const QString all = QStringLiteral("a<!-- bvn_startnewsletter:N:bvn_endnewsletter -->b<!-- bvn_startarchive:A:bvn_endarchive -->"
                                       "c<!-- bvn_startcalendar:C:bvn_endcalendar -->d<!-- bvn_startcard:K:bvn_endcard -->e");
    const struct { const char *why; QString in; bool card; QString out; } cases[] = {
        {"newsletter", all, false, QStringLiteral("aNbcde")},
        {"card", all, true, QStringLiteral("abcdKe")},
        {"no sections", QStringLiteral("<p>x</p>"), false, QStringLiteral("<p>x</p>")},
        {"capital markers: found for cutting, kept when opening",
         QStringLiteral("<!-- BVN_STARTNEWSLETTER:N:BVN_ENDNEWSLETTER --><!-- BVN_STARTCARD:K:BVN_ENDCARD -->"), false,
         QStringLiteral("<!-- BVN_STARTNEWSLETTER:N:BVN_ENDNEWSLETTER -->")},
        {"a start without an end cuts nothing", QStringLiteral("x<!-- bvn_startarchive:A y"), false,
         QStringLiteral("x<!-- bvn_startarchive:A y")},
        {"an end before the start cuts nothing", QStringLiteral("bvn_endarchive --> x <!-- bvn_startarchive:"), false,
         QStringLiteral("bvn_endarchive --> x <!-- bvn_startarchive:")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modRenderHtml::ChooseSection(c.in, c.card), c.out) << c.why;
}

TEST_F(HtmlTest, IssueTags)
{
    const struct { const char *why; const char *in; const char *location; const char *out; } cases[] = {
        {"any letter case", "[Bvn_IssueDate]|[BVN_ISSUENAME]", "", "JAN 15, 2004|Winter"},
        {"text is escaped", "[bvn_publicationname] [bvn_issuesubtitle]", "", "Tom &amp; Jerry's &lt;\xCE\xA9&gt;"},
        {"today", "[bvn_today]", "", "JAN 16, 2004"},
        {"anchor from the publication's folder", "[bvn_issueanchor]", "", "http://example.org/news/20040115.htm"},
        {"anchor from where the issue went", "[bvn_issueanchor]", "2 http://x.org/a", "http://x.org/a/20040115.htm"},
        {"a place without a blank: the file name alone", "[bvn_issueanchor]", "2", "20040115.htm"},
    };
    for (const auto &c : cases) {
        page.locationOnline = c.location;
        QString text = QString::fromUtf8(c.in);
        modRenderHtml::IssueTags(text, page);
        EXPECT_EQ(text, QString::fromUtf8(c.out)) << c.why;
    }

    // The steps see what earlier steps brought in, not what later ones bring.
    page.publicationName = QStringLiteral("[bvn_issuename]");
    // The publication name brings in [bvn_issuename], which a later step turns into [bvn_today].
    // The step for today has already run by then, so that tag is left as text. Reordering the
    // steps in IssueTags would change this result.
    page.issueName = QStringLiteral("[bvn_today]");
    QString text = QStringLiteral("[bvn_publicationname]");
    modRenderHtml::IssueTags(text, page);
    EXPECT_EQ(text, QStringLiteral("[bvn_today]"));

    // The fixture's subtitle is still set here, so the empty result comes from isCard and not from
    // a missing value.
    page.isCard = true;
    text = QStringLiteral("[bvn_issuesubtitle]");
    modRenderHtml::IssueTags(text, page);
    EXPECT_EQ(text, QString());
}

TEST_F(HtmlTest, EmailAndWebVersions)
{
    // MemberID is deliberately not among page.mergeFields. The four links differ in case, quote
    // style and blanks around the equals sign, to pin down which spellings of the target attribute
    // are recognised.
    const QString in = QStringLiteral("[bvn_data_Greeting]|[bvn_data_Company]|[bvn_data_MemberID]|[bvn_responseaction]|"
                                      "[bvn_responseemail]|<a href=x target=\"_blank\"><a TARGET=\"_BLANK\">"
                                      "<a target='_blank'><a target = \"_blank\">");
    // The mail keeps its merge tags, even Greeting, which has a default. The response tags become
    // the removal wording and address, and link targets stay.
    EXPECT_EQ(modRenderHtml::EmailVersion(in, page),
              QStringLiteral("[bvn_data_Greeting]|[bvn_data_Company]|[bvn_data_MemberID]|stop my subscription|leave@example.org|"
                             "<a href=x target=\"_blank\"><a TARGET=\"_BLANK\"><a target='_blank'><a target = \"_blank\">"));
    // Greeting takes its default, Company is a known field without one and becomes empty, and the
    // unknown MemberID keeps its tag. A target goes, along with the blank before it, only when
    // written with double quotes and no blanks around the equals sign, in either letter case.
    EXPECT_EQ(modRenderHtml::WebVersion(in, page, false),
              QStringLiteral("Dear reader||[bvn_data_MemberID]|start my subscription|join@example.org|"
                             "<a href=x><a><a target='_blank'><a target = \"_blank\">"));
    // Own HTML: a field without a default keeps its tag; nothing but defaults and targets changes.
    EXPECT_EQ(modRenderHtml::WebVersion(in, page, true),
              QStringLiteral("Dear reader|[bvn_data_Company]|[bvn_data_MemberID]|[bvn_responseaction]|[bvn_responseemail]|"
                             "<a href=x><a><a target='_blank'><a target = \"_blank\">"));
}

// The words before the response link say what the link does: the system's own removal sentence
// reads as an invitation to join in the web version, whose link subscribes, and stays in the mail,
// whose link removes. Words of the template's own stay as written in both.
TEST_F(HtmlTest, TheWordsBeforeTheResponseLinkSayWhatItDoes)
{
    const QString span = QStringLiteral("<span style=\"font-family:'bvn_fontname';font-size:8pt;\">");
    const struct {
        const char *why;
        QString in;
        bool joins;
    } cases[] = {
        {"the default body", TemplateDefaults::HTMLNewsletterBody(), true},
        {"the default body as the body editor writes it back",
         QStringLiteral("<p style=\"margin-top:0px;margin-bottom:0px;\" align=\"center\">") + span
             + QStringLiteral("To remove yourself from this mailing list, </span><a href=\"mailto:[bvn_responseemail]\" "
                              "target=\"_blank\">")
             + span + QStringLiteral("click here</span></a>") + span + QStringLiteral(".</span></p>"),
         true},
        {"over lines, in capitals, the link's address in single quotes",
         QStringLiteral("TO REMOVE YOURSELF\r\nFROM THIS MAILING LIST,&nbsp;\r\n<A HREF='mailto:[BVN_RESPONSEEMAIL]'>here</A>"), true},
        {"words of the template's own before the link",
         QStringLiteral("Leave the list: <a href=\"mailto:[bvn_responseemail]\">here</a>"), false},
        {"the sentence before another link",
         QStringLiteral("To remove yourself from this mailing list, <a href=\"http://example.org/leave\">click here</a> "
                        "or <a href=\"mailto:[bvn_responseemail]\">write</a>"),
         false},
        {"words of the template's own between the sentence and the link",
         QStringLiteral("To remove yourself from this mailing list, write to <a href=\"mailto:[bvn_responseemail]\">us</a>"),
         false},
    };
    const QString joining = QStringLiteral("To join this mailing list,");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Tells apart inputs that contain the removal sentence from those that never did. With the
        // sentence before another link, removal is true and joins false, so the web page must
        // still say "remove yourself"; with "Leave the list:" both are false and neither sentence
        // may appear.
        const bool removal = c.in.contains(QLatin1String("remove yourself"), Qt::CaseInsensitive);
        const QString web = modRenderHtml::WebVersion(c.in, page, false);
        EXPECT_EQ(web.contains(joining), c.joins) << web.toStdString();
        EXPECT_EQ(web.contains(QLatin1String("remove yourself"), Qt::CaseInsensitive), removal && !c.joins) << web.toStdString();
        // The address must switch to the subscribe one in every case, even where the words before
        // the link are left alone.
        EXPECT_TRUE(web.contains(QLatin1String("mailto:join@example.org"))) << web.toStdString();
        const QString mail = modRenderHtml::EmailVersion(c.in, page);
        EXPECT_FALSE(mail.contains(joining)) << mail.toStdString();
        EXPECT_EQ(mail.contains(QLatin1String("remove yourself"), Qt::CaseInsensitive), removal) << mail.toStdString();
        EXPECT_TRUE(mail.contains(QLatin1String("mailto:leave@example.org"))) << mail.toStdString();
    }
    // The user's own HTML keeps its words on the web as well.
    const QString own = modRenderHtml::WebVersion(TemplateDefaults::HTMLNewsletterBody(), page, true);
    EXPECT_TRUE(own.contains(QLatin1String("To remove yourself from this mailing list, </font>"))) << own.toStdString();
    EXPECT_FALSE(own.contains(joining)) << own.toStdString();
}

TEST_F(HtmlTest, RoadsAndFiles)
{
    const QString email = page.previewFolder + QStringLiteral("3_email_20040115.htm");
    const QString web = page.previewFolder + QStringLiteral("3_20040115.htm");
    const QString handOver = page.handOverFolder + QStringLiteral("3_email_20040115.htm");

    page.contentStyle = 2;
    EXPECT_EQ(modRenderHtml::CreateHTML(page), QString());
    page.contentStyle = 0;
    page.templateId = 0;
    EXPECT_EQ(modRenderHtml::CreateHTML(page), QString());
    page.templateId = 5;
    page.templateHtml.clear();
    EXPECT_EQ(modRenderHtml::CreateHTML(page), QString());
    // Each of the three refusals above, an unhandled content style, no template id and an empty
    // template, returns an empty path and must leave nothing behind. These checks need a Preview
    // folder that holds neither file beforehand.
    EXPECT_FALSE(QFile::exists(email));
    EXPECT_FALSE(QFile::exists(web));

    page.templateHtml = QStringLiteral("<p>[bvn_issuename]</p>");
    // With emailOnly the mail goes to the hand-over folder and the returned path points there; the
    // Preview folder gets no e-mail file.
    page.emailOnly = true;
    EXPECT_EQ(modRenderHtml::CreateHTML(page), handOver);
    // A template without section markers is used whole. Having no head element, it gets the
    // charset declaration at its very front.
    EXPECT_EQ(readBytes(handOver), QByteArray("<meta charset=\"utf-8\"><p>Winter</p>"));
    EXPECT_FALSE(QFile::exists(email));

    page.emailOnly = false;
    // Style 1 takes ownHtml in place of the template. Issue tags stay as typed in both files, and
    // the Greeting default is filled in only on the web page.
    page.contentStyle = 1;
    page.ownHtml = QStringLiteral("<html><head></head><p>[bvn_issuename] [bvn_data_Greeting]</p></html>");
    EXPECT_EQ(modRenderHtml::CreateHTML(page), email);
    EXPECT_EQ(readBytes(email), QByteArray("<html><head><meta charset=\"utf-8\"></head><p>[bvn_issuename] [bvn_data_Greeting]</p></html>"));
    EXPECT_EQ(readBytes(web), QByteArray("<html><head><meta charset=\"utf-8\"></head><p>[bvn_issuename] Dear reader</p></html>"));

    // The e-mail-only step left a file here. Removing it means the empty bytes read below can only
    // come from a file this next call creates.
    QFile::remove(handOver);
    // Empty own HTML gives a zero-length file in the hand-over folder, without even a charset
    // declaration, although emailOnly is off.
    page.ownHtml.clear();
    EXPECT_EQ(modRenderHtml::CreateHTML(page), handOver);
    EXPECT_EQ(readBytes(handOver), QByteArray());

    // A given web file name takes the place of the date part in both names, still behind the
    // publication id: 3_email_spring.htm and 3_spring.htm.
    page.webFileName = QStringLiteral("spring.htm");
    page.ownHtml = QStringLiteral("x");
    EXPECT_EQ(modRenderHtml::CreateHTML(page), page.previewFolder + QStringLiteral("3_email_spring.htm"));
    EXPECT_TRUE(QFile::exists(page.previewFolder + QStringLiteral("3_spring.htm")));
    // A name that would climb out of the folder raises BvnError instead of returning an empty path
    // like the refusals above.
    page.webFileName = QStringLiteral("../spring.htm");
    EXPECT_THROW(modRenderHtml::CreateHTML(page), BvnError);
}

// The user's own HTML reaches the e-mail file and the page byte for byte when it names its
// charset; only a page that names none gets the declaration.
TEST_F(HtmlTest, OwnHtmlKeepsTheCharsetItDeclares)
{
    const QString email = page.previewFolder + QStringLiteral("3_email_20040115.htm");
    const QString web = page.previewFolder + QStringLiteral("3_20040115.htm");
    // A null written value means the files must equal the input exactly; only the last two cases
    // expect an inserted declaration.
    const struct { const char *why; const char *own; const char *written; } cases[] = {
        {"a meta charset", "<html><head><meta charset=\"utf-8\"></head><p>\u00e9</p></html>", nullptr},
        {"another charset named", "<HTML><HEAD><META CHARSET='iso-8859-1'></HEAD></HTML>", nullptr},
        {"the http-equiv form", "<head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=windows-1252\"></head>", nullptr},
        {"a quoted value with a blank", "<head><meta charset=\" utf-8\"></head>", nullptr},
        {"an XML declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?><html><head></head></html>", nullptr},
        {"none named", "<html><head><title>t</title></head></html>",
         "<html><head><meta charset=\"utf-8\"><title>t</title></head></html>"},
        {"a fragment", "<p>x</p>", "<meta charset=\"utf-8\"><p>x</p>"},
    };
    page.contentStyle = 1;
    for (const auto &c : cases) {
        page.ownHtml = QString::fromUtf8(c.own);
        // All cases write to the same two paths, so a failed call must end the test: the reads
        // below would otherwise see the previous case's files.
        ASSERT_EQ(modRenderHtml::CreateHTML(page), email) << c.why;
        const QByteArray expected(c.written ? c.written : c.own);
        EXPECT_EQ(readBytes(email), expected) << c.why;
        EXPECT_EQ(readBytes(web), expected) << c.why;
    }
}

TEST(HtmlCharset, DeclareUtf8)
{
    // Unlike own HTML in CreateHTML, a charset already named is rewritten to utf-8 here, keeping
    // the quotes and letter case around it. Without one, the declaration goes right after the
    // complete head tag, attributes included, or to the front when there is no head.
    const struct { const char *in; const char *out; } cases[] = {
        {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head>",
         "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"},
        {"<HEAD><META CHARSET='iso-8859-1'></HEAD>", "<HEAD><META CHARSET='utf-8'></HEAD>"},
        {"<html><head lang=en><title>t</title></head>", "<html><head lang=en><meta charset=\"utf-8\"><title>t</title></head>"},
        {"<p>fragment</p>", "<meta charset=\"utf-8\"><p>fragment</p>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modRenderHtml::DeclareUtf8(c.in), QString(c.out)) << c.in;
}
