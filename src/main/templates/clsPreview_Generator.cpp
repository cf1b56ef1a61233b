/*
 * Builds the HTML page of a newsletter template from colours, pictures, a border style, a font and
 * the body texts, and writes it to a file. BuildFromSettings fills a fresh generator from a
 * clsSettings and calls BuildTemplate, which takes the page from TemplateText and saves it as
 * UTF-8. The body texts sit in one array, m_sBodies, where an empty slot stands for the built-in
 * default. One page carries the newsletter, calendar, archive and card together, each between its
 * own bvn_start and bvn_end markers. Addresses and font values pass through the helpers below
 * before they enter the markup.
 */
#include "main/templates/clsPreview.h"

#include "main/ground/WebDomain.h"
#include "platform/BvnError.h"
#include "platform/WholeFile.h"
#include "shared/settings/TemplateDefaults.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Colors.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A picture or link address goes into a double-quoted attribute of a page mailed to every
// member: it may not close the attribute, open a tag or run a script when clicked or loaded.
QString attributeAddress(const QString &address)
{
    // Control characters go first, because the scheme test works on what is left: "java", a tab
    // and "script:x" is tested as "javascript:x".
    QString plain;
    for (QChar c : address)
        if (c.unicode() >= 32 && c.unicode() != 127)
            plain += c;
    // The scheme is the text before the first colon, compared in lower case and without spaces, so
    // " JavaScript :x" yields "javascript" and the address comes back empty. Callers treat an
    // empty result as no picture or no link.
    QString scheme = plain.trimmed().section(QLatin1Char(':'), 0, 0).toLower();
    scheme.remove(QLatin1Char(' '));
    // Without a colon, section() returns the whole address, so this test keeps a relative file
    // named "data" from being taken for a scheme.
    if (plain.contains(QLatin1Char(':'))
        && (scheme == QLatin1String("javascript") || scheme == QLatin1String("vbscript") || scheme == QLatin1String("data")))
        return QString();
    // Escaping comes last, so that the scheme test sees the raw characters and not entities.
    return plain.toHtmlEscaped();
}

// The font name stands inside a quoted CSS string inside a double-quoted style attribute:
// quotes, separators and brackets would end one of them.
QString cssFontName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127)
            continue;
        // The characters are dropped, not escaped: "O'Neil; Sans" becomes "ONeil Sans".
        if (QStringLiteral("'\"\\;<>{}&").contains(c))
            continue;
        out += c;
    }
    return out;
}

// Points as digits (and one decimal point); anything else would leave the style.
QString cssFontSize(const QString &size)
{
    QString out;
    // A unit typed with the size falls away, "10 pt" giving "10"; the markup adds its own "pt".
    for (QChar c : size.trimmed())
        if (c.isDigit() || c == QLatin1Char('.'))
            out += c;
    return out;
}

// Returns the stored body or, when it is empty, the default. The fallback is passed as a function,
// so the default text is fetched only when needed. The index must lie within 0 to 8, as the
// array's operator[] checks nothing.
QString text(const std::array<QString, 9> &bodies, int index, QString (*fallback)())
{
    return bodies[size_t(index)].isEmpty() ? fallback() : bodies[size_t(index)];
}

}

// The getters and setters are not symmetrical: setting an empty text makes the getter return the
// default again, so a body can't be stored as deliberately blank.
QString clsPreview::BVNNewsletterBody() const { return text(m_sBodies, NewsletterRtf, TemplateDefaults::NewsletterBody); }
void clsPreview::setBVNNewsletterBody(const QString &value) { m_sBodies[NewsletterRtf] = value; }
QString clsPreview::BVNCardBody() const { return text(m_sBodies, CardRtf, TemplateDefaults::CardBody); }
void clsPreview::setBVNCardBody(const QString &value) { m_sBodies[CardRtf] = value; }
QString clsPreview::BVNCalendarBody() const { return text(m_sBodies, CalendarRtf, TemplateDefaults::CalendarBody); }
void clsPreview::setBVNCalendarBody(const QString &value) { m_sBodies[CalendarRtf] = value; }
QString clsPreview::BVNArchiveBody() const { return text(m_sBodies, ArchiveRtf, TemplateDefaults::ArchiveBody); }
void clsPreview::setBVNArchiveBody(const QString &value) { m_sBodies[ArchiveRtf] = value; }
QString clsPreview::BVNArchiveOptions() const { return text(m_sBodies, ArchiveOpts, TemplateDefaults::ArchiveOptions); }
void clsPreview::setBVNArchiveOptions(const QString &value) { m_sBodies[ArchiveOpts] = value; }
QString clsPreview::BVNHTMLNewsletterBody() const
{
    return text(m_sBodies, NewsletterHtml, TemplateDefaults::HTMLNewsletterBody);
}
void clsPreview::setBVNHTMLNewsletterBody(const QString &value) { m_sBodies[NewsletterHtml] = value; }
QString clsPreview::BVNHTMLCalendarBody() const { return text(m_sBodies, CalendarHtml, TemplateDefaults::HTMLCalendarBody); }
void clsPreview::setBVNHTMLCalendarBody(const QString &value) { m_sBodies[CalendarHtml] = value; }
QString clsPreview::BVNHTMLCardBody() const { return text(m_sBodies, CardHtml, TemplateDefaults::HTMLCardBody); }
void clsPreview::setBVNHTMLCardBody(const QString &value) { m_sBodies[CardHtml] = value; }
QString clsPreview::BVNHTMLArchiveBody() const { return text(m_sBodies, ArchiveHtml, TemplateDefaults::HTMLArchiveBody); }
void clsPreview::setBVNHTMLArchiveBody(const QString &value) { m_sBodies[ArchiveHtml] = value; }

// Assembles the page strictly from top to bottom, so every cell or paragraph opened in the first
// half has its matching close in the second. The same flags (box, rightBar, an empty logo) decide
// both ends and must be changed together.
QString clsPreview::TemplateText() const
{
    // Border styles by BVNSelection: 2 is a left bar, 3 a right bar, 4 both, 5 and 6 a box; other
    // values draw no bars. A box is both side bars plus a stripe above and below.
    const bool box = BVNSelection == 5 || BVNSelection == 6;
    const bool leftBar = box || BVNSelection == 2 || BVNSelection == 4;
    const bool rightBar = BVNSelection == 3 || BVNSelection == 4;
    const QString back = modExtLib::ColorToHex(BVNBackColor);
    const QString accent = modExtLib::ColorToHex(BVNAccentColor);
    const QString textColour = modExtLib::ColorToHex(BVNTextColor);
    const QString link = modExtLib::ColorToHex(BVNLinkColor);
    // In a box the accent colour fills the page behind everything, and the content cell gets the
    // back colour further down, unless a background picture is to show through that cell.
    const QString page = box ? accent : back;
    const QString background = attributeAddress(BVNBackground);
    const QString logo = attributeAddress(BVNLogo);
    const QString logoLink = attributeAddress(BVNLogoLink);
    const QString size = cssFontSize(MyFontSize);
    const QString stripe = QStringLiteral(R"(<table border="0" cellspacing="0" width="100%" cellpadding="10"><tr><td valign="top" width="100%" bgcolor=")")
                           + accent + QStringLiteral(R"(">&nbsp;</td></tr></table>)");

    QString html = QStringLiteral(R"(<html><head><meta charset="utf-8"><title>[bvn_publicationname]</title></head><!-- bvn_templatewizard -->)");
    html += QStringLiteral("<body ");
    if (!background.isEmpty())
        html += QStringLiteral(R"(background=")") + background + QLatin1Char('"');
    // The three-argument arg() fills all places in one pass, so the link colour serves link, alink
    // and vlink alike.
    html += QStringLiteral(R"( bgcolor="#%1" text="#%2" link="#%3" alink="#%3" vlink="#%3" topmargin="0" leftmargin="0"><a name="backtotop"></a>)")
                .arg(page, textColour, link);
    if (box)
        html += stripe;
    html += QStringLiteral(R"(<table border="0" cellspacing="0" width="100%" cellpadding="10"><tr>)");
    if (leftBar)
        html += QStringLiteral(R"(<td valign="top" width="20" bgcolor="#%1"></td>)").arg(accent);
    if (box && background.isEmpty())
        html += QStringLiteral(R"(<td valign="top" bgcolor="%1">)").arg(back);
    else
        html += QStringLiteral(R"(<td valign="top">)");

    // Without a logo the paragraph opened here stays open around the bodies and is closed after
    // them.
    if (logo.isEmpty()) {
        html += QStringLiteral("<p>");
    } else {
        QString img = QStringLiteral(R"(<img src=")") + logo + QStringLiteral(R"(" hspace="10" vspace="10" border="0">)");
        QString imgRight = QStringLiteral(R"(<img src=")") + logo + QStringLiteral(R"(" align="right" hspace="10" vspace="10" border="0">)");
        if (!logoLink.isEmpty()) {
            const QString open = QStringLiteral(R"(<a href=")") + logoLink + QStringLiteral(R"("target="_blank">)");
            img = open + img + QStringLiteral("</a>");
            imgRight = open + imgRight + QStringLiteral("</a>");
        }
        // Alignment 1 is centred, 0 is left, and any other value counts as right.
        if (BVNLogoAlignment == 1) {
            html += QStringLiteral(R"(<p align="center">)") + img + QStringLiteral("</p>");
        } else if (BVNLogoAlignment == 0) {
            html += QStringLiteral(R"(<p align="left">)") + img + QStringLiteral("</p>");
        } else {
            // A right-hand logo differs by kind of page, so it goes inside the markers: newsletter
            // and archive get an image with align="right", which text flows around, while calendar
            // and card get a right-aligned paragraph of its own.
            html += QStringLiteral("<!-- bvn_startnewsletter:") + imgRight + QStringLiteral(":bvn_endnewsletter -->");
            html += QStringLiteral("<!-- bvn_startarchive:") + imgRight + QStringLiteral(":bvn_endarchive -->");
            html += QStringLiteral(R"(<!-- bvn_startcalendar:<p align="right">)") + img + QStringLiteral("</p>:bvn_endcalendar -->");
            html += QStringLiteral(R"(<!-- bvn_startcard:<p align="right">)") + img + QStringLiteral("</p>:bvn_endcard -->");
        }
    }

    html += QStringLiteral("<!-- bvn_startnewsletter:") + BVNHTMLNewsletterBody() + QStringLiteral(":bvn_endnewsletter -->");
    html += QStringLiteral("<!-- bvn_startcalendar:") + BVNHTMLCalendarBody() + QStringLiteral(":bvn_endcalendar -->");
    // The archive options go in without markers of their own, between the calendar and archive
    // sections.
    html += BVNArchiveOptions();
    html += QStringLiteral("<!-- bvn_startarchive:") + BVNHTMLArchiveBody() + QStringLiteral(":bvn_endarchive -->");
    html += QStringLiteral("<!-- bvn_startcard:") + BVNHTMLCardBody() + QStringLiteral(":bvn_endcard -->");
    // Only the bare paragraph of a page without a logo is still open here: a logo's paragraph
    // closes itself, and a </p> after it would close nothing on every page made from the template.
    if (logo.isEmpty())
        html += QStringLiteral("</p>");

    if (BVNIncludeLink == 1)
        html += QStringLiteral(R"(<p align="center"><font style="font-family:'bvn_fontname';font-size:%1pt;">Published with <a href="http://www.%2" target="_blank">Brevant</a></font></p>)")
                    .arg(size, modBrevant::m_sWebDomain.toHtmlEscaped());

    // With a right bar or a box this closes the content cell, adds the bar and ends the table, so
    // the first two branches below add no table end. Styles without a right bar, such as 2, close
    // cell, row and table in the last branch.
    if (rightBar || box)
        html += QStringLiteral(R"(</td><td valign="top" width="20" bgcolor="#%1">&nbsp;</td></tr></table>)").arg(accent);
    if (box)
        html += stripe + QStringLiteral("</body></html>");
    else if (rightBar)
        html += QStringLiteral("</body></html>");
    else
        html += QStringLiteral("</td></tr></table></body></html>");

    // The placeholders are filled last, so those inside the body texts are replaced along with
    // those in the link line above. The cleaned values are used because the names stand inside
    // style attributes.
    html.replace(QStringLiteral("bvn_fontname"), cssFontName(MyFontName), Qt::CaseInsensitive);
    html.replace(QStringLiteral("bvn_fontsize"), size, Qt::CaseInsensitive);
    return html;
}

void clsPreview::BuildTemplate(const QString &p_sFile) const
{
    // The page is complete before the disk is touched. A missing folder then raises PathNotFound,
    // and nothing is created on the way.
    const QByteArray bytes = TemplateText().toUtf8();
    if (!QFileInfo(p_sFile).absoluteDir().exists())
        throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found"), QStringLiteral("clsPreview_BuildTemplate"));
    // A write that fails says which file and why, a full disk as a full disk.
    WholeFile::save(p_sFile, bytes, QStringLiteral("clsPreview_BuildTemplate"));
}

void clsPreview::BuildFromSettings(clsSettings &settings, const QString &path)
{
    // A local generator starts from the class's initial values, so a picture that is switched off
    // below simply isn't copied. Alignment and link are copied only together with a logo.
    clsPreview generator;
    generator.BVNBackColor = settings.BVNBackColor;
    generator.BVNAccentColor = settings.BVNAccentColor;
    generator.BVNTextColor = settings.BVNTextColor;
    generator.BVNLinkColor = settings.BVNLinkColor;
    if (settings.BVNUseBackground == 1 && !settings.BVNBackground.isEmpty())
        generator.BVNBackground = settings.BVNBackground;
    if (settings.BVNUseLogo == 1 && !settings.BVNLogo.isEmpty()) {
        generator.BVNLogo = settings.BVNLogo;
        generator.BVNLogoAlignment = settings.BVNLogoAlignment;
        generator.BVNLogoLink = settings.BVNLogoLink;
    }
    generator.BVNSelection = settings.BVNSelection;
    clsContentAreas &areas = settings.ContentAreas();
    if (areas.Count() > 0) {
        // The "(default)" area supplies the page font; without one the first area does, counted
        // from 1. The Count() test above keeps Item(1) from being asked of an empty list.
        const auto area = areas.IsContentArea(QStringLiteral("(default)")) ? areas.Item(QStringLiteral("(default)")) : areas.Item(1);
        generator.MyFontName = area->FontName;
        generator.MyFontSize = QString::number(area->FontSize);
    } else {
        generator.MyFontName = QStringLiteral("Arial");
        generator.MyFontSize = QStringLiteral("10");
    }
    generator.BVNIncludeLink = settings.BVNIncludeLink == 1 ? 1 : 0;
    // Bodies left empty in the settings are passed on as they are and turn into the defaults when
    // TemplateText reads them.
    generator.setBVNHTMLNewsletterBody(settings.BVNHTMLNewsletterBody);
    generator.setBVNHTMLCalendarBody(settings.BVNHTMLCalendarBody);
    generator.setBVNHTMLArchiveBody(settings.BVNHTMLArchiveBody);
    generator.setBVNHTMLCardBody(settings.BVNHTMLCardBody);
    generator.setBVNArchiveOptions(settings.BVNArchiveOptions);
    generator.BuildTemplate(path);
}
