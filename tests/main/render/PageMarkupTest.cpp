#include "main/calendar/modCalendarPages.h"
#include "main/render/modRenderArchive.h"
#include "main/render/modRenderHtml.h"
#include "main/render/modRenderRss.h"
#include "main/templates/clsPreview.h"

#include "support/TestEnvironment.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

// ---- What a strict parser finds wrong with a page's tags ----------------------------------------
//
// libxml2's HTML parser reads the page and reports every end tag that closes nothing and every
// element an outer end tag had to close. HTML's own rules are not faults: void elements (<br>,
// <img>) have no end tag, <p>, <li>, <td> and the like may end where their container ends, and
// where the parser's content rules end an element at a later start tag (a <p> before a <table>,
// a <font> before a <center>), the element's own end tag that follows is still its own. Such an
// element is owed its end tag: a close tag of that name is taken as its, and one never written
// by the end of the page is a fault. An element that a start tag of its own name ends (<p> at
// the next <p>) is owed nothing, so a </p> after both closes nothing, as a browser reads it.

bool mayEndUnwritten(const QByteArray &name)
{
    static const QSet<QByteArray> names = {"p",  "li",    "dt",    "dd",    "option",   "optgroup", "tr",
                                           "td", "th",    "thead", "tbody", "tfoot",    "colgroup", "caption",
                                           "html", "head", "body", "rb",    "rt",       "rtc",      "rp"};
    return names.contains(name);
}

bool isVoid(const xmlChar *name)
{
    const htmlElemDesc *desc = htmlTagLookup(name);
    return desc && desc->empty;
}

bool nameChar(xmlChar c)
{
    return std::isalnum(c) || c == ':' || c == '-' || c == '_';
}

struct TagCheck {
    QHash<QByteArray, int> owed;
    QStringList faults;
};

QByteArray lowerName(const xmlChar *name)
{
    return QByteArray(reinterpret_cast<const char *>(name)).toLower();
}

// A few characters of the page on either side of where the parser stands, for the report.
QString around(const xmlParserCtxt *ctxt)
{
    const xmlParserInput *in = ctxt ? ctxt->input : nullptr;
    if (!in || !in->cur)
        return QString();
    const xmlChar *from = std::max(in->base, in->cur - 60);
    const xmlChar *to = std::min(in->end, in->cur + 20);
    return QStringLiteral(" near \"") + QString::fromUtf8(reinterpret_cast<const char *>(from), to - from) + u'"';
}

// The name of the end tag written just before the parser's place, lower case; empty when the
// text there is not an end tag.
QByteArray endTagBefore(const xmlParserInput *in)
{
    const xmlChar *p = in->cur;
    if (p == in->base || p[-1] != '>')
        return {};
    --p;
    while (p > in->base && std::isspace(p[-1]))
        --p;
    const xmlChar *nameEnd = p;
    while (p > in->base && nameChar(p[-1]))
        --p;
    if (p == nameEnd || p - in->base < 2 || p[-1] != '/' || p[-2] != '<')
        return {};
    return QByteArray(reinterpret_cast<const char *>(p), nameEnd - p).toLower();
}

// The name of the start tag the parser stands at, or right after whose name it stands, lower
// case; empty when it stands at none.
QByteArray startTagName(const xmlParserInput *in)
{
    const xmlChar *from = in->cur;
    if (from + 1 < in->end && from[0] == '<' && std::isalpha(from[1])) {
        ++from;
    } else {
        while (from > in->base && nameChar(from[-1]))
            --from;
        if (from == in->cur || from == in->base || from[-1] != '<')
            return {};
    }
    const xmlChar *to = from;
    while (to < in->end && nameChar(*to))
        ++to;
    return QByteArray(reinterpret_cast<const char *>(from), to - from).toLower();
}

void onEndElement(void *ctx, const xmlChar *name)
{
    auto *ctxt = static_cast<xmlParserCtxt *>(ctx);
    auto *check = static_cast<TagCheck *>(ctxt->_private);
    const xmlParserInput *in = ctxt->input;
    const QByteArray element = lowerName(name);
    if (!isVoid(name)) {
        const QByteArray endTag = endTagBefore(in);
        // An element closed by an outer end tag is reported once the parser has read on to
        // the next tag: the end tag just read is what closed it.
        const QByteArray startTag = endTag.isEmpty() ? startTagName(in) : QByteArray();
        if (endTag == element) {
            // Its own end tag.
        } else if (startTag == element) {
            // A <p> that the next <p> ends (an <li> the next <li>, ...) was ended by the page
            // itself: an end tag of its name after that closes nothing.
        } else if (!startTag.isEmpty()) {
            ++check->owed[element];
        } else if (!mayEndUnwritten(element)) {
            check->faults << (endTag.isEmpty() ? QStringLiteral("<%1> is never closed").arg(QString::fromUtf8(element))
                                               : QStringLiteral("<%1> is left open at </%2>")
                                                     .arg(QString::fromUtf8(element), QString::fromUtf8(endTag)))
                                 + around(ctxt);
        }
    }
    xmlSAX2EndElement(ctx, name);
}

void onError(void *data, xmlErrorPtr error)
{
    auto *check = static_cast<TagCheck *>(data);
    if (error->code != XML_ERR_TAG_NAME_MISMATCH)
        return;
    // "Unexpected end tag : x" and "Opening and ending tag mismatch: x and y" name the end tag first.
    const QByteArray endTag = QByteArray(error->str1).toLower();
    if (check->owed.value(endTag) > 0) {
        --check->owed[endTag];
        return;
    }
    check->faults << QString::fromUtf8(error->message).trimmed() + around(static_cast<xmlParserCtxt *>(error->ctxt));
}

// The unbalanced tags of an HTML page, as a list of faults; empty when every tag is balanced.
QStringList unbalancedTags(const QByteArray &page)
{
    TagCheck check;
    htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
    ctxt->_private = &check;
    ctxt->sax->endElement = onEndElement;
    xmlSetStructuredErrorFunc(&check, onError);
    htmlDocPtr doc = htmlCtxtReadMemory(ctxt, page.constData(), int(page.size()), "page.htm", "UTF-8",
                                        HTML_PARSE_NONET | HTML_PARSE_NOWARNING);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (doc)
        xmlFreeDoc(doc);
    htmlFreeParserCtxt(ctxt);
    for (auto it = check.owed.cbegin(); it != check.owed.cend(); ++it)
        if (it.value() > 0 && !mayEndUnwritten(it.key()))
            check.faults << QStringLiteral("<%1> is never closed").arg(QString::fromUtf8(it.key()));
    return check.faults;
}

void onXmlError(void *data, xmlErrorPtr error)
{
    static_cast<QStringList *>(data)->append(QString::fromUtf8(error->message).trimmed()
                                             + QStringLiteral(" (line %1)").arg(error->line));
}

// What keeps an XML document from being well-formed; empty when it is.
QStringList xmlFaults(const QByteArray &document)
{
    QStringList faults;
    xmlSetStructuredErrorFunc(&faults, onXmlError);
    xmlDocPtr doc = xmlReadMemory(document.constData(), int(document.size()), "feed.rdf", nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (doc)
        xmlFreeDoc(doc);
    else if (faults.isEmpty())
        faults << QStringLiteral("not parsed");
    return faults;
}

}

// The check itself: what it must find, and what HTML allows that it must let pass.
TEST(PageMarkupCheck, FindsUnbalancedTagsOnly)
{
    const struct { const char *why; const char *html; bool balanced; } cases[] = {
        {"balanced nesting", "<html><body><p><font><b>x</b></font></p></body></html>", true},
        {"void and optional end tags", "<html><body><p>a<br><img src=x><p>b<ul><li>c<li>d</ul><table><tr><td>e<td>f</table>",
         true},
        {"elements a later block ends early, then closed",
         "<html><body><p><center>x</center></p><table><tr><td><font><center>y</center></font></td></tr></table></body></html>",
         true},
        {"a close tag never opened", "<html><body><table><tr><td><b>3</b></font></td></tr></table></body></html>", false},
        {"a tag left open inside its parent", "<html><body><center><font>x</center></body></html>", false},
        {"crossed nesting", "<html><body><p><font><blockquote>x</font></p></blockquote></body></html>", false},
        {"ended early by a block and never closed", "<html><body><font><center>y</center></body></html>", false},
        {"paragraphs and items the next one ends", "<html><body><p>a<p>b</p><ul><li>c<li>d</li></ul></body></html>", true},
        {"a </p> after a paragraph the next one ended", "<html><body><p>a<p>b</p></p></body></html>", false},
        {"a </p> after the paragraph a font closed", "<html><body><font><p>a<p></font></p></body></html>", false},
    };
    for (const auto &c : cases) {
        const QStringList faults = unbalancedTags(c.html);
        EXPECT_EQ(faults.isEmpty(), c.balanced) << c.why << ": " << faults.join(u'\n').toStdString();
    }
}

namespace {

// The template the wizard writes for a new user (the look of the first-run samples: boxed, a
// centred logo, the "Published with" line), with its default section bodies.
QString wizardTemplate()
{
    clsPreview wizard;
    wizard.BVNSelection = 5;
    wizard.BVNBackColor = 0xFFFFFF;
    wizard.BVNAccentColor = 0x996633;
    wizard.BVNLinkColor = 0x996633;
    wizard.BVNLogo = QStringLiteral("http://example.org/clipart/logo.jpg");
    wizard.BVNLogoAlignment = 1;
    wizard.BVNIncludeLink = 1;
    wizard.MyFontName = QStringLiteral("Arial");
    wizard.MyFontSize = QStringLiteral("10");
    return wizard.TemplateText();
}

// An article as the content editor stores it.
const QString kArticle = QStringLiteral("<p><font style=\"font-family:'Arial';font-size:10pt;\">Snow &amp; <b>ice</b> "
                                        "on the <i>hills</i>.</font></p><p><font style=\"font-family:'Arial';"
                                        "font-size:10pt;\">Bring a coat.</font></p>");

// Every page kind, generated from the wizard's template (and, for the calendar, without one),
// then read by a strict parser. A fault named here is in the markup the program adds: the
// template is checked on its own first.
class PageMarkupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        preview = TestEnvironment::home() + QStringLiteral("Preview/");
        QDir().mkpath(preview);
        QDir().mkpath(TestEnvironment::home() + QStringLiteral("Cache"));
        QDir().mkpath(TestEnvironment::home() + QStringLiteral("Temp"));
        wizard = wizardTemplate();
        ASSERT_EQ(templateFaults(wizard), QStringList());
    }

    // With every section's markers taken out, each section stands as its page shows it.
    static QStringList templateFaults(const QString &html)
    {
        static const QRegularExpression markers(QStringLiteral("<!-- bvn_start[a-z]+:|:bvn_end[a-z]+ -->"));
        return unbalancedTags(QString(html).remove(markers).toUtf8());
    }

    // The faults of every page the run wrote into Preview, by file.
    QStringList faultsOfPreview() const
    {
        QStringList faults;
        for (const QString &name : QDir(preview).entryList(QDir::Files, QDir::Name))
            for (const QString &fault : unbalancedTags(TestEnvironment::readFile(preview + name)))
                faults << name + QStringLiteral(": ") + fault;
        return faults;
    }

    modRenderHtml::Page issuePage(bool card) const
    {
        modRenderHtml::Page page;
        page.previewFolder = preview;
        page.handOverFolder = TestEnvironment::home() + QStringLiteral("Temp/");
        page.publicationId = 3;
        page.publicationName = QStringLiteral("Hill & Dale");
        page.templateId = 5;
        page.issueDate = QDate(2004, 1, 15);
        page.issueName = card ? QStringLiteral("Happy Birthday") : QStringLiteral("Winter <news>");
        page.issueSubtitle = card ? QString() : QStringLiteral("Snow");
        page.isCard = card;
        page.now = QDateTime(QDate(2004, 1, 16), QTime(9, 30));
        page.dateFormat = QStringLiteral("mmm d, yyyy");
        page.extension = QStringLiteral("htm");
        page.defaultFtpFolder = QStringLiteral("http://example.org/news");
        page.removeMailto = QStringLiteral("leave@example.org");
        page.subscribeMailto = QStringLiteral("join@example.org");
        page.mergeFields = {QStringLiteral("Greeting")};
        page.mergeDefaults = {{QStringLiteral("greeting"), QStringLiteral("friend")}};
        page.templateHtml = wizard;
        modRenderAreas::Area area;
        area.name = QStringLiteral("(default)");
        modRenderAreas::Row row;
        row.contentId = 4;
        row.title = card ? QStringLiteral("Many happy returns") : QStringLiteral("Ice & snow");
        row.html = card ? QStringLiteral("<div align=\"center\"><font style=\"font-family:'Arial';font-size:10pt;\">"
                                         "Have a wonderful day!</font></div>")
                        : kArticle;
        row.text = QStringLiteral("Snow & ice on the hills.");
        row.created = QDateTime(QDate(2004, 1, 14), QTime(8, 0), Qt::UTC);
        row.listed = row.link = row.showTitle = row.backToTop = !card;
        area.rows << row;
        if (!card) {
            row.contentId = 6;
            row.title = QStringLiteral("Dates");
            row.showTitle = false;
            area.rows << row;
        }
        page.areas = {area};
        return page;
    }

    QString preview;
    QString wizard;
};

}

TEST_F(PageMarkupTest, IssueAndCardPages)
{
    for (const bool card : {false, true}) {
        QDir(preview).removeRecursively();
        QDir().mkpath(preview);
        ASSERT_FALSE(modRenderHtml::CreateHTML(issuePage(card)).isEmpty());
        EXPECT_EQ(QDir(preview).entryList(QDir::Files).size(), 2);
        EXPECT_EQ(faultsOfPreview(), QStringList()) << (card ? "card" : "issue");
    }
}

// The card templates that the first start writes, each on its own and as the card page made
// from it.
TEST_F(PageMarkupTest, FirstStartSampleCards)
{
    const QString data = modSetup::PrepareDataFolder().folder;
    modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("test.page.markup.cards"));
    clsPreview firstStart;
    firstStart.WorkingFolder = data;
    const bool made = firstStart.InitialSetup();
    modBrevant::m_oMainDatabase.close();
    ASSERT_TRUE(made);
    const QString appData = modBrevant::GetFolder(modBrevant::AppDataFolder);
    for (const char *file : {"birthday.htm", "thanks.htm", "getwell.htm"}) {
        SCOPED_TRACE(file);
        const QString html = QString::fromUtf8(TestEnvironment::readFile(appData + QLatin1String(file)));
        ASSERT_TRUE(html.contains(QLatin1String("bvn_startcard"))) << html.toStdString();
        EXPECT_EQ(templateFaults(html), QStringList());
        QDir(preview).removeRecursively();
        QDir().mkpath(preview);
        modRenderHtml::Page card = issuePage(true);
        card.templateHtml = html;
        ASSERT_FALSE(modRenderHtml::CreateHTML(card).isEmpty());
        EXPECT_EQ(faultsOfPreview(), QStringList());
    }
}

TEST_F(PageMarkupTest, ArchivePage)
{
    const struct { const char *why; const char *options; } cases[] = {
        {"the wizard's rows: name, date and the titles", "<!-- bvn_archive_issuedate bvn_archive_issuename bvn_archive_contentlist -->"},
        {"linked titles with a preview", "<!-- bvn_archive_issuename bvn_archive_contentpreviewlinks -->"},
        {"rows without a list", "<!-- bvn_archive_issuename -->"},
    };
    for (const auto &c : cases) {
        modRenderArchive::Archive in;
        in.previewFolder = preview;
        in.publicationId = 3;
        in.publicationName = QStringLiteral("Hill & Dale");
        in.templateHtml = QString(wizard).replace(
            QStringLiteral("<!-- bvn_archive_issuedate bvn_archive_issuename bvn_archive_contentlist  -->"),
            QString::fromLatin1(c.options));
        in.extension = in.publicationExtension = QStringLiteral("htm");
        in.dateFormat = QStringLiteral("mmm d, yyyy");
        in.defaultFtpFolder = QStringLiteral("http://example.org/news");
        in.fontName = QStringLiteral("Arial");
        in.hasContentAreas = true;
        in.subscribeMailto = QStringLiteral("join@example.org");
        in.issues = {{2, QStringLiteral("Spring"), QDate(2004, 3, 15), QString(), QString()},
                     {1, QStringLiteral("Winter <news>"), QDate(2004, 1, 15), QString(), QString()}};
        in.articles = [](qint32 issueId) {
            return QList<modRenderArchive::Article>{{issueId * 10, QStringLiteral("Ice & snow"), QStringLiteral("Snow on the hills.")},
                                                    {issueId * 10 + 1, QStringLiteral("Dates"), QString()}};
        };
        EXPECT_EQ(unbalancedTags(modRenderArchive::BuildPage(in).toUtf8()), QStringList()) << c.why;
    }
}

// January 2005 with activities in its day cells: one with a text, a place and times on two
// days, a plain one on the first of them, and one with a place only in February.
TEST_F(PageMarkupTest, CalendarPages)
{
    Db::OpenOptions options;
    options.create = true;
    Db db = Db::open(TestEnvironment::home() + QStringLiteral("bvn.mdb"), QStringLiteral("test.page.markup"), options);
    modSchema::CreateMainDatabase(db);
    db.exec(QStringLiteral("INSERT INTO Content (ContentID, HTML) VALUES (5, ?)"), {kArticle});
    db.exec(QStringLiteral("INSERT INTO Activity (ActivityID, PublicationID, ContentID, ActivityName, Location, ActivityTime, "
                           "ActivityEndTime) VALUES (1, 12, 5, 'Choir & songs', 'Town hall', '7 pm', '9 pm'), "
                           "(2, 12, 0, 'Bake sale', NULL, NULL, NULL), (3, 12, 0, 'Walk', 'Park', NULL, NULL)"));
    db.exec(QStringLiteral("INSERT INTO ActivityInstance (ActivityInstanceID, ActivityID, ActivityDate) VALUES "
                           "(57, 1, '2005-01-03 19:00:00'), (58, 2, '2005-01-03 00:00:00'), (59, 1, '2005-01-17 00:00:00'), "
                           "(60, 3, '2005-02-14 00:00:00')"));
    QFile file(TestEnvironment::home() + QStringLiteral("Cache/cal.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wizard.toUtf8());
    file.close();

    modCalendarPages::Calendar cal;
    cal.calendarId = 12;
    cal.calendarName = QStringLiteral("Town & Country");
    cal.workingFolder = TestEnvironment::home();
    cal.webFileName = QStringLiteral("calendar.htm");
    cal.today = QDate(2005, 1, 20);
    for (const char *htmlFile : {"", "cal.html"}) {
        cal.htmlFile = QString::fromLatin1(htmlFile);
        modCalendarPages::CreateYear(db, cal, modCalendarPages::Run{true, false});
        // The index, two months, three days and three activity dates.
        EXPECT_EQ(QDir(preview).entryList(QDir::Files).size(), 9);
        EXPECT_EQ(faultsOfPreview(), QStringList()) << (*htmlFile ? "with the wizard's template" : "without a template");
    }
    db.close();
}

TEST_F(PageMarkupTest, RssFeed)
{
    modRenderRss::Feed feed;
    feed.previewFolder = preview;
    feed.publicationId = 3;
    feed.issueDate = QDate(2004, 1, 15);
    feed.today = QDate(2004, 1, 16);
    feed.rssFile = QStringLiteral(BVN_TEST_FIXTURES_DIR "/render/rss/feed.rdf");
    feed.dateFormat = QStringLiteral("mmm d, yyyy");
    feed.defaultFtpFolder = QStringLiteral("http://example.org/news");
    feed.extension = QStringLiteral("htm");
    modRenderRss::Article a;
    a.contentId = 4;
    a.title = QStringLiteral("Ice & <snow>");
    a.text = QStringLiteral("Snow ]]> & ice on the hills.");
    a.dateCreated = QDateTime(QDate(2004, 1, 14), QTime(8, 0));
    a.author = QStringLiteral("Ann <ann@example.org>");
    feed.articles = {a, a};
    ASSERT_TRUE(modRenderRss::CreateRSS(feed));
    EXPECT_EQ(xmlFaults(TestEnvironment::readFile(modRenderRss::FeedFilePath(feed))), QStringList());
}
