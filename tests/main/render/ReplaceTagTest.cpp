#include "main/render/modRender.h"
#include "main/render/modRenderAreas.h"
#include "shared/util/modExtLib_Html.h"

#include <gtest/gtest.h>

#include <ostream>

// A tag is replaced at every place, found without regard to letter case, in one pass: what the
// value brings in is not searched again.
TEST(ReplaceTag, EveryPlaceInOnePass)
{
    const struct {
        const char *why;
        const char *text;
        const char *tag;
        const char *value;
        const char *out;
    } cases[] = {
        {"any letter case", "a[BVN_X]b[bvn_x]c[Bvn_X]", "[bvn_x]", "-", "a-b-c-"},
        {"side by side, at both ends", "[bvn_x][bvn_x]", "[bvn_x]", "v", "vv"},
        {"the value is not searched again", "[bvn_x]", "[bvn_x]", "[bvn_x][bvn_x]", "[bvn_x][bvn_x]"},
        {"a tag cut short at the end", "ab[bvn_x", "[bvn_x]", "v", "ab[bvn_x"},
        {"a bracket inside a near miss", "[[bvn_x]]", "[bvn_x]", "v", "[v]"},
        {"a tag that opens with a letter", "Backtotop BACKTOTOP", "backtotop", "up", "up up"},
        {"a comment marker", "<p><!-- BVN_BEGIN -->x<!-- bvn_begin -->", "<!-- bvn_begin -->", "", "<p>x"},
        {"nothing to replace", "plain text", "[bvn_x]", "v", "plain text"},
        {"text beyond Latin-1 around the tag", "\u03a9[bvn_X]\u4e2d", "[bvn_x]", "\u0142", "\u03a9\u0142\u4e2d"},
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.text);
        modRender::ReplaceTag(text, QString::fromUtf8(c.tag), QString::fromUtf8(c.value));
        EXPECT_EQ(text, QString::fromUtf8(c.out)) << c.why;
        // The same as the library's own replacement without regard to case.
        QString reference = QString::fromUtf8(c.text);
        reference.replace(QString::fromUtf8(c.tag), QString::fromUtf8(c.value), Qt::CaseInsensitive);
        EXPECT_EQ(text, reference) << c.why;
    }
    EXPECT_EQ(modRender::FindTag(u"x[BVN_A] [bvn_a]", u"[bvn_a]", 2), 9);
    EXPECT_EQ(modRender::FindTag(u"x[bvn_a", u"[bvn_a]"), -1);
}

// The font family of an article's font tags becomes the template's, the HTML coming back as
// the line splitter leaves it (line breaks gone, blanks single, text before the first tag
// dropped), for every kind of input.
TEST(ReplaceTag, FontFamilyAsTheLineSplitterLeavesIt)
{
    const auto reference = [](const QString &html, const QString &font) {
        QString text = html;
        const QStringList lines = modExtLib::SplitHtmlLines(text).split(QStringLiteral("\r\n"));
        QString out;
        for (QString line : lines) {
            if (line.contains(QLatin1StringView("<font"), Qt::CaseInsensitive)) {
                const QString marker = QStringLiteral("font-family:'");
                const qsizetype at = line.indexOf(marker, 0, Qt::CaseInsensitive);
                if (at >= 0) {
                    const qsizetype close = line.indexOf(u'\'', at + marker.size());
                    const QString old = line.mid(at + marker.size(), close < 0 ? -1 : close - at - marker.size());
                    if (!old.isEmpty())
                        line.replace(old, font, Qt::CaseInsensitive);
                }
            }
            out += line;
        }
        return out;
    };
    const char *inputs[] = {
        "",
        "no tags at all,  two  blanks",
        "lead text <b>bold</b> tail",
        "<p>one</p>\r\n<p>two  words</p>",
        "<FONT style=\"FONT-FAMILY:'Times'\">Times and times</FONT><font style=\"font-family:'';\">x</font>",
        "<font style=\"font-family:'Arial\">unclosed quote</font>",
        "<p>a > b</p><font style=\"font-family:'Courier';\">c</font><",
        "text <without end",
        "<br><br>",
    };
    for (const char *in : inputs) {
        const QString html = QString::fromUtf8(in);
        EXPECT_EQ(modRenderAreas::ReplaceFontFamily(html, QStringLiteral("Georgia")), reference(html, QStringLiteral("Georgia")))
            << in;
    }
}
