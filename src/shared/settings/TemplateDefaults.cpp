#include "shared/settings/TemplateDefaults.h"

#include <QStringList>

namespace TemplateDefaults {

namespace {

const char *const kColorsNewsletter =
    R"rtf({\colortbl;\red0\green0\blue0;\red255\green255\blue255;\red0\green0\blue0;\red0\green0\blue255;})rtf";
const char *const kColorsOther = R"rtf({\colortbl;\red0\green0\blue0;\red255\green255\blue255;})rtf";

// Six header lines, each ended by CR LF: font 0 is the template's font, style 0 is it at 12
// points.
QString rtfHeader(const char *colorTable)
{
    const QStringList lines = {
        QStringLiteral(R"rtf({\rtf1\ansi\ansicpg1252\uc0\deff0{\fonttbl)rtf"),
        QStringLiteral(R"rtf({\f0\fswiss\fcharset0\fprq2 bvn_fontname;})rtf"),
        QStringLiteral(R"rtf({\f1\froman\fcharset2\fprq2 Symbol;}})rtf"),
        QString::fromLatin1(colorTable),
        QStringLiteral(R"rtf({\stylesheet{\s0\f0\fs24 [Normal];}{\*\cs10\additive Default Paragraph Font;}})rtf"),
        QStringLiteral(R"rtf({\*\generator TX_RTF32 9.1.312.501;})rtf"),
    };
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The field data of the editor's hyperlink field: each character of the text and a closing
// NUL as four hexadecimal digits of its UTF-16 code, low byte first.
QString fieldData(const QString &text)
{
    QString out;
    const QString withNul = text + QChar(0);
    for (QChar c : withNul)
        out += QStringLiteral("%1%2").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0')).arg(c.unicode() >> 8, 2, 16, QLatin1Char('0'));
    return out;
}

// Pieces joined by one double quote, so that every attribute value stands in quotes.
QString quoted(const QStringList &pieces)
{
    return pieces.join(QLatin1Char('"'));
}

}

QString NewsletterBody()
{
    const QString text = QStringLiteral(
        R"rtf(\deftab1134\paperw12240\paperh15000\margl0\margt0\margr0\margb0\pard\plain\f0\fs24\b [bvn_publicationname]\par\plain\f0\fs20\b [bvn_issuename]\par [bvn_issuedate]\plain\f0\fs20\par\par Hi [bvn_data_Greeting]!\par\par\plain\f0\fs20\b In this issue, you'll read:\plain\f0\fs20\par [bvn_contentarealist]\par\par [bvn_contentarea]\par\par\pard\qc\plain\f0\fs16 To remove yourself from this mailing list, )rtf");
    const QString link =
        QStringLiteral(R"rtf({\txfielddef{\*\txfieldstart\txfieldtype1\txfieldflags0}{\*\txfielddatadef\txfielddatatype1\txfielddata )rtf") +
        fieldData(QStringLiteral("mailto://[bvn_responseemail]")) +
        QStringLiteral(R"rtf(}{\*\txfieldtext \plain\f0\fs16\ul\cf3 click here}{\field{\*\fldinst { HYPERLINK "mailto:[bvn_responseemail]" }}{\fldrslt{\plain\f0\fs16\ul\cf3 click here}}}})rtf");
    const QString end = QStringLiteral(R"rtf(\plain\f0\fs16 .\par\pard\qc\par })rtf");
    return rtfHeader(kColorsNewsletter) + text + link + end;
}

QString CalendarBody()
{
    return rtfHeader(kColorsOther) +
           QStringLiteral(
               R"rtf(\deftab1134\paperh15000\margl0\margt0\margr0\margb0\pard\qc\plain\f0\fs24\b Calendar of Events\par\par [bvn_title]\plain\f0\fs20\par\par [bvn_contentarea]\par })rtf");
}

QString CardBody()
{
    return rtfHeader(kColorsOther) +
           QStringLiteral(
               R"rtf(\deftab1134\paperh15000\margl0\margt0\margr0\margb0\pard\qc\plain\f0\fs24\b [bvn_title]\plain\f0\fs20\par\par [bvn_contentarea]\par })rtf");
}

QString ArchiveBody()
{
    return rtfHeader(kColorsOther) +
           QStringLiteral(
               R"rtf(\deftab1134\paperh15000\margl0\margt0\margr0\margb0\pard\plain\f0\fs24\b Previous Issues:\plain\f0\fs20\par\par [bvn_contentarea]\par })rtf");
}

QString HTMLNewsletterBody()
{
    const QString small = QStringLiteral("font-family:'bvn_fontname';font-size:8pt;");
    return quoted({QStringLiteral("<font style="), QStringLiteral("font-family:'bvn_fontname';font-size:12pt;"),
                   QStringLiteral("><b>[bvn_publicationname]<br></b></font><font style="),
                   QStringLiteral("font-family:'bvn_fontname';font-size:bvn_fontsizept;"),
                   QStringLiteral("><b>[bvn_issuename]<br>[bvn_issuedate]<p></b>Hi [bvn_data_Greeting]!<p><b>In this "
                                  "issue, you'll read:<br></b>[bvn_contentarealist]<p>[bvn_contentarea]<p></font><div align="),
                   QStringLiteral("center"), QStringLiteral("><font size="), QStringLiteral("2"), QStringLiteral(" style="),
                   small, QStringLiteral(">To remove yourself from this mailing list, </font><a href="),
                   QStringLiteral("mailto:[bvn_responseemail]"), QStringLiteral(" target="), QStringLiteral("_blank"),
                   QStringLiteral("><font size="), QStringLiteral("2"), QStringLiteral(" style="), small,
                   QStringLiteral(">click here</font></a><font size="), QStringLiteral("2"), QStringLiteral(" style="),
                   small, QStringLiteral(">.</font></div>")});
}

QString HTMLCalendarBody()
{
    return quoted({QStringLiteral("<div align="), QStringLiteral("center"), QStringLiteral("><font style="),
                   QStringLiteral("font-family:'bvn_fontname';font-size:12pt;"),
                   QStringLiteral("><b>Calendar of Events<p>[bvn_title]<p></b></font><font style="),
                   QStringLiteral("font-family:'bvn_fontname';font-size:bvn_fontsizept;"),
                   QStringLiteral(">[bvn_contentarea]</font></div>")});
}

QString HTMLCardBody()
{
    return quoted({QStringLiteral("<div align="), QStringLiteral("center"), QStringLiteral("><font style="),
                   QStringLiteral("font-family:'bvn_fontname';font-size:12pt;"),
                   QStringLiteral("><p><b>[bvn_title]</b><p></font><font style="),
                   QStringLiteral("font-family:'bvn_fontname';font-size:bvn_fontsizept;"),
                   QStringLiteral(">[bvn_contentarea]</font></div>")});
}

QString HTMLArchiveBody()
{
    return quoted({QStringLiteral("<font style="), QStringLiteral("font-family:'bvn_fontname';font-size:12pt;"),
                   QStringLiteral("><b>Previous Issues:<p></b></font><font style="),
                   QStringLiteral("font-family:'bvn_fontname';font-size:bvn_fontsizept;"),
                   QStringLiteral(">[bvn_contentarea]</font>")});
}

QString ArchiveOptions()
{
    return QStringLiteral("<!-- bvn_archive_issuedate bvn_archive_issuename bvn_archive_contentlist  -->");
}

}
