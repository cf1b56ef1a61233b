// The New Template wizard's preview: the template of the current choices, generated into
// "~preview.htm" in the hand-over folder and filled with a sample issue.
#include "main/templates/frmNewTemplate.h"

#include "main/render/PreviewBrowser.h"
#include "main/templates/clsPreview.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSaveFile>

namespace {

// Both the article headings in sampleArticles and the links built in ShowHTMLTemplate read these
// titles as n - 1 for n from 1 to 3. The array size and the two loop limits have to change
// together.
const QString SampleTitles[3] = {QStringLiteral("Our Latest News"), QStringLiteral("Sales Reach New Heights"),
                                 QStringLiteral("Introducing Our Newest Team Member")};

// The result goes inside a style attribute in double quotes, so the font name is HTML-escaped and
// set in single quotes. "Arial" with 8 gives font-family:'Arial';font-size:8pt;
QString fontStyle(const QString &font, int points)
{
    return QStringLiteral("font-family:'%1';font-size:%2pt;").arg(font.toHtmlEscaped()).arg(points);
}

}

// The text keeps its bracketed tags. It passes through BuildTemplate like a real newsletter body,
// and ShowHTMLTemplate puts the sample values in afterwards.
QString frmNewTemplate::sampleBody(const QString &font) const
{
    const QString small = QStringLiteral("<font size=\"2\" style=\"") + fontStyle(font, 8) + QStringLiteral("\">");
    return QStringLiteral("<font size=\"4\" style=\"") + fontStyle(font, 12)
        + QStringLiteral("\"><b>[bvn_publicationname]<br></b></font>") + QStringLiteral("<font style=\"") + fontStyle(font, 10)
        + QStringLiteral("\"><b>[bvn_issuename]<br>[bvn_issuedate]<p></b>Hi [bvn_data_Greeting]!<p><b>In this issue, "
                         "you'll read:<br></b>[bvn_contentarealist]<p>[bvn_contentarea]<p></font>")
        + QStringLiteral("<div align=\"center\">") + small + QStringLiteral("To remove yourself from this mailing list, </font>")
        + QStringLiteral("<a href=\"mailto:[bvn_responseemail]\" target=\"_blank\">") + small
        + QStringLiteral("click here</font></a>") + small + QStringLiteral(".</font></div>");
}

// One table holds all the articles. Each pass writes into the cell that is already open, closes it
// after the filler text, and opens a new row for the "Back to top" link and the next article.
// After the third pass one cell is still open, which the return line closes.
QString frmNewTemplate::sampleArticles(const QString &font) const
{
    QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td>");
    for (int n = 1; n <= 3; ++n) {
        QStringList filler;
        for (int i = 0; i < 4; ++i)
            filler << modExtLib::MakeRandomSentence();
        html += QStringLiteral("<font style=\"") + fontStyle(font, 10) + QStringLiteral("\">");
        // The anchors content1 to content3 are the targets of the "#content" links in the article
        // list, so both sides must number alike.
        html += QStringLiteral("<a name=\"content%1\"></a>").arg(n);
        html += QStringLiteral("<b>") + SampleTitles[n - 1] + QStringLiteral("</b><br>");
        html += QStringLiteral("<font style=\"") + fontStyle(font, 10) + QStringLiteral("\">") + filler.join(u' ')
            + QStringLiteral("</font></td></tr><tr><td><br>");
        html += QStringLiteral("<font style=\"") + fontStyle(font, 8)
            + QStringLiteral("\"><a href=\"#backtotop\">Back to top</a></font><br><br>");
    }
    return html + QStringLiteral("</td></tr></table>");
}

void frmNewTemplate::ShowHTMLTemplate()
{
    // Nothing is drawn while the wizard is still being set up.
    if (!isVisible())
        return;
    ErrorTrap::call(QStringLiteral("frmNewTemplate_ShowHTMLTemplate"), [&] {
        const QString font = cboFont->currentText();
        clsPreview generator;
        generator.MyFontName = font;
        generator.MyFontSize = QStringLiteral("10");
        // The order in m_lColors is fixed: 0 background, 1 accent, 2 text, 3 link.
        generator.BVNBackColor = m_lColors[0];
        generator.BVNAccentColor = m_lColors[1];
        generator.BVNTextColor = m_lColors[2];
        generator.BVNLinkColor = m_lColors[3];
        generator.BVNBackground = cboBackground->currentText();
        // The length of the name serves as the flag: an empty choice gives 0, and a name such as
        // "sky.gif" gives 7. The logo below works the same way.
        generator.BVNUseBackground = qint32(generator.BVNBackground.size());
        generator.BVNLogo = cboImages->currentText();
        generator.BVNUseLogo = qint32(generator.BVNLogo.size());
        generator.BVNLogoLink = txtHyperlink->text();
        generator.BVNIncludeLink = 1;
        generator.setBVNHTMLNewsletterBody(sampleBody(font));
        // The style counts from 1, so the first entry gives 1 and a box without a selection (-1)
        // gives 0. The alignment below is passed on counted from 0.
        generator.BVNSelection = cboStyle->currentIndex() + 1;
        generator.BVNLogoAlignment = cboAlignment->currentIndex();

        const QString file = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm");
        generator.BuildTemplate(file);
        QString html = modExtLib::ReadTextFile(file);

        QStringList list;
        for (int n = 1; n <= 3; ++n)
            list << QStringLiteral("<a href=\"#content%1\">").arg(n) + SampleTitles[n - 1] + QStringLiteral("</a>");
        const QString date = VB::FormatDate(Clock::now().date().addDays(-7), QStringLiteral("Short Date"));
        // The pairs are applied from top to bottom, so a value put in early is searched again for
        // the later tags. Taking out the first two markers removes the comment's opening and
        // closing and leaves the text between them as ordinary page content. The two content tags
        // do not disturb each other, because the closing bracket keeps "[bvn_contentarea]" from
        // matching within "[bvn_contentarealist]". A tag the page lacks changes nothing.
        const std::pair<QString, QString> samples[] = {
            {QStringLiteral("<!-- bvn_startnewsletter:"), QString()},
            {QStringLiteral(":bvn_endnewsletter -->"), QString()},
            {QStringLiteral("[bvn_publicationname]"), QStringLiteral("Your Newsletter")},
            {QStringLiteral("[bvn_issuename]"), QStringLiteral("Issue 1")},
            {QStringLiteral("[bvn_issuesubtitle]"), QStringLiteral("Going for the Gold!")},
            {QStringLiteral("[bvn_issuedate]"), date},
            {QStringLiteral("[bvn_data_Greeting]"), QStringLiteral("Chris")},
            {QStringLiteral("[bvn_contentarealist]"), list.join(QStringLiteral("<br>"))},
            {QStringLiteral("[bvn_contentarea]"), sampleArticles(font)},
            {QStringLiteral("[bvn_responseaction]"), QStringLiteral("Stop my subscription")},
            {QStringLiteral("[bvn_responseemail]"), QStringLiteral("remove@example.com")},
        };
        for (const auto &sample : samples)
            html.replace(sample.first, sample.second, Qt::CaseSensitive);

        // The filled page replaces the generated one whole, or not at all.
        QSaveFile out(file);
        // A failed open, write or commit leaves the generated page in the file with its tags
        // unfilled. The throw then skips the navigation and the count below.
        if (!out.open(QIODevice::WriteOnly) || out.write(html.toUtf8()) < 0 || !out.commit())
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + file,
                           QStringLiteral("frmNewTemplate_ShowHTMLTemplate"));
        WebBrowser1->Navigate(file);
        ++m_previewCount;
    });
}
