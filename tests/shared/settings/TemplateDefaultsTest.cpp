// The default section bodies of a template: what the sample templates, the cleared settings
// object, the generator and the body editors all start from. These are the details a
// hand-edited text gets wrong without anyone noticing in a preview.

#include "shared/settings/TemplateDefaults.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct RtfCase {
    const char *section;
    QString rtf;
    bool paperWidth;     // only the newsletter sets one
    bool fourColours;    // only the newsletter has the table with the link colour
};

TEST(TemplateDefaultBodies, RtfPagesAndColourTables)
{
    const RtfCase cases[] = {
        {"newsletter", TemplateDefaults::NewsletterBody(), true, true},
        {"calendar", TemplateDefaults::CalendarBody(), false, false},
        {"card", TemplateDefaults::CardBody(), false, false},
        {"archive", TemplateDefaults::ArchiveBody(), false, false},
    };
    for (const RtfCase &c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(c.rtf.contains(QLatin1String("\\paperw12240")), c.paperWidth);
        EXPECT_EQ(c.rtf.contains(QLatin1String("\\paperw")), c.paperWidth);
        EXPECT_TRUE(c.rtf.contains(QLatin1String("\\deftab1134")));
        EXPECT_TRUE(c.rtf.contains(QLatin1String("\\paperh15000\\margl0\\margt0\\margr0\\margb0\\pard")));
        EXPECT_EQ(c.rtf.contains(QLatin1String("\\red0\\green0\\blue255;}")), c.fourColours);
        EXPECT_TRUE(c.rtf.contains(QLatin1String("{\\f0\\fswiss\\fcharset0\\fprq2 bvn_fontname;}")));
        // Seven lines: six header lines ended by CR LF, the document without a line end.
        const QStringList lines = c.rtf.split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.size(), 7);
        EXPECT_FALSE(lines.last().contains(QLatin1Char('\n')) || lines.last().contains(QLatin1Char('\r')));
        EXPECT_TRUE(c.rtf.endsWith(QLatin1String("\\par }")));
    }
}

TEST(TemplateDefaultBodies, NewsletterLinkUsesTheSecondBlackUnderlined)
{
    const QString rtf = TemplateDefaults::NewsletterBody();
    // Colour 0 is the automatic one of the empty entry, so \cf3 is the second black; the blue
    // fourth entry stays unused.
    EXPECT_EQ(rtf.count(QLatin1String("\\ul\\cf3 click here")), 2);
    EXPECT_FALSE(rtf.contains(QLatin1String("\\cf4")));
    // The field data holds "mailto://" with two slashes, the instruction "mailto:" without.
    const QRegularExpression data(QStringLiteral("\\\\txfielddata ([0-9a-f]+)\\}"));
    const QRegularExpressionMatch m = data.match(rtf);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1).size(), 116);
    QString decoded;
    for (int i = 0; i + 4 <= m.captured(1).size(); i += 4)
        decoded += QChar(m.captured(1).mid(i, 2).toUShort(nullptr, 16) | m.captured(1).mid(i + 2, 2).toUShort(nullptr, 16) << 8);
    EXPECT_EQ(decoded, QStringLiteral("mailto://[bvn_responseemail]") + QChar(0));
    EXPECT_TRUE(rtf.contains(QLatin1String("HYPERLINK \"mailto:[bvn_responseemail]\" }")));
}

TEST(TemplateDefaultBodies, HtmlIsOneLineWithQuotedAttributes)
{
    const std::pair<const char *, QString> bodies[] = {
        {"newsletter", TemplateDefaults::HTMLNewsletterBody()},
        {"calendar", TemplateDefaults::HTMLCalendarBody()},
        {"card", TemplateDefaults::HTMLCardBody()},
        {"archive", TemplateDefaults::HTMLArchiveBody()},
    };
    for (const auto &[section, html] : bodies) {
        SCOPED_TRACE(section);
        EXPECT_FALSE(html.contains(QLatin1Char('\n')) || html.contains(QLatin1Char('\r')));
        EXPECT_FALSE(html.contains(QLatin1String("> <")));
        EXPECT_FALSE(html.contains(QLatin1String("='")) || html.contains(QRegularExpression(QStringLiteral("=[^\"]"))));
        EXPECT_TRUE(html.contains(QLatin1String("font-family:'bvn_fontname';font-size:bvn_fontsizept;")));
        EXPECT_TRUE(html.contains(QLatin1String("font-family:'bvn_fontname';font-size:12pt;")));
    }
    EXPECT_TRUE(TemplateDefaults::HTMLNewsletterBody().contains(
        QLatin1String("<a href=\"mailto:[bvn_responseemail]\" target=\"_blank\">")));
    EXPECT_TRUE(TemplateDefaults::HTMLArchiveBody().startsWith(QLatin1String("<font ")));
    EXPECT_TRUE(TemplateDefaults::HTMLCardBody().startsWith(QLatin1String("<div align=\"center\">")));
}

TEST(TemplateDefaultBodies, ApostropheIsPlainInBothForms)
{
    for (const QString &body : {TemplateDefaults::NewsletterBody(), TemplateDefaults::HTMLNewsletterBody()}) {
        EXPECT_TRUE(body.contains(QLatin1String("In this issue, you'll read:")));
        EXPECT_FALSE(body.contains(QChar(0x2019)));
        EXPECT_FALSE(body.contains(QLatin1String("\\'92")));
        EXPECT_FALSE(body.contains(QLatin1String("&#")));
    }
}

TEST(TemplateDefaultBodies, ArchiveOptionsKeepTwoBlanksBeforeTheEnd)
{
    const QString options = TemplateDefaults::ArchiveOptions();
    EXPECT_EQ(options, QStringLiteral("<!-- bvn_archive_issuedate bvn_archive_issuename bvn_archive_contentlist  -->"));
    EXPECT_TRUE(options.endsWith(QLatin1String("contentlist  -->")));
    EXPECT_FALSE(options.contains(QLatin1String("contentlinks")) || options.contains(QLatin1String("previewlinks")));
}

}
