/*
 * Builds the HTML pages of an issue from the values in a Page; the disk is written in CreateHTML
 * alone. An issue made of articles goes through filledTemplate once: the section for its kind is
 * opened, the areas are filled, then the issue tags. The e-mail and web versions are made from
 * copies of that one text, and the charset declaration goes in last. An issue with its own HTML
 * skips the template steps. WebPage takes the same path as CreateHTML for the web side and hands
 * the text back.
 */
#include "main/render/modRenderHtml.h"

#include "main/render/modRender.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace modRenderHtml {

namespace {

// Cuts a section out: from its start marker to its end marker. A start marker without an end
// marker after it cuts nothing.
void cut(QString &page, const QString &kind)
{
    // The start marker is matched without its colon, the end marker with the close of the HTML
    // comment, so the whole comment goes: for "card", "A<!-- bvn_startcard:x:bvn_endcard -->B"
    // becomes "AB".
    const QString start = QStringLiteral("<!-- bvn_start") + kind;
    const QString end = QStringLiteral("bvn_end") + kind + QStringLiteral(" -->");
    const qsizetype s = page.indexOf(start, 0, Qt::CaseInsensitive);
    if (s < 0)
        return;
    // Searching from s keeps an end marker that stands before the start marker from being paired
    // with it.
    const qsizetype e = page.indexOf(end, s, Qt::CaseInsensitive);
    if (e < 0)
        return;
    page = page.left(s) + page.mid(e + end.size());
}

QString issueFileName(const Page &in)
{
    return modRender::IssueFileName(in.webFileName, in.issueDate, in.extension);
}

QString anchor(const Page &in)
{
    // No separator is added here, so the folder has to come back ready to take a file name.
    const QString folder = modRender::PublishFolder(in.locationOnline, in.defaultFtpFolder);
    return folder + issueFileName(in);
}

// The names of the member tags in the text, case-folded.
void noteMemberTags(const QString &text, QSet<QString> &names)
{
    static const QString opening = QStringLiteral("[bvn_data_");
    for (qsizetype at = text.indexOf(opening, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(opening, at + 1, Qt::CaseInsensitive)) {
        const qsizetype from = at + opening.size();
        const qsizetype close = text.indexOf(u']', from);
        // Without a closing bracket here there is none further on either, so the scan can end.
        if (close < 0)
            return;
        // From "[bvn_data_FirstName]" this notes "firstname", the form in which mergeDefaults asks
        // for it.
        names.insert(text.mid(from, close - from).toCaseFolded());
    }
}

// Alters the page in place, field by field in column order. The order matters: a default may
// itself carry the tag of a later column, which is then filled when its turn comes.
void mergeDefaults(QString &page, const Page &in, bool ownHtml)
{
    // A field whose tag is not in the page (nor brought in by a default put in before it) is
    // passed over: a page is searched once, not once for every member field.
    QSet<QString> present;
    noteMemberTags(page, present);
    for (const QString &field : in.mergeFields) {
        if (!present.contains(field.toCaseFolded()))
            continue;
        const QString tag = QStringLiteral("[bvn_data_") + field + u']';
        // The lower-case key matches the way MergeDefaults stores the names, so "FirstName" finds
        // the default kept under "firstname".
        const auto it = in.mergeDefaults.constFind(field.toLower());
        if (it != in.mergeDefaults.constEnd()) {
            modRender::ReplaceTag(page, tag, it.value());
            // A default can bring in tags the page did not have; unless they are noted, the check
            // at the top of the loop would pass over them.
            noteMemberTags(it.value(), present);
        } else if (!ownHtml) {
            // On a template page a field without a default becomes empty text, since the bare tag
            // would otherwise show to the reader.
            modRender::ReplaceTag(page, tag, QString());
        }
    }
}

}

QStringList MergeFields(const Db &db)
{
    QStringList fields;
    for (const Db::Field &f : db.fields(QStringLiteral("Member"))) {
        if (f.name.startsWith(u'_') || f.name == u"MailingListID" || f.name == u"DateOfBirth" || f.name == u"MemberID")
            continue;
        fields << f.name;
    }
    return fields;
}

// When two rows name the same field, in whatever letter case, the later one replaces the earlier,
// as the hash holds one value per key.
QHash<QString, QString> MergeDefaults(const Db &db, qint32 templateId)
{
    QHash<QString, QString> defaults;
    for (const QSqlRecord &row : db.rows(
             QStringLiteral("SELECT MergeDefaultField, MergeDefaultValue FROM MergeDefault WHERE TemplateID = ?"), {templateId}))
        defaults.insert(row.value(0).toString().toLower(), row.value(1).toString());
    return defaults;
}

// A section lies in the template as one HTML comment, hidden from the browser. The cuts take other
// kinds out with their content; removing the two markers of the page's own kind turns its content
// into live markup. On a card, "<!-- bvn_startcard:Hello:bvn_endcard -->" becomes "Hello", while
// on a newsletter the same text is cut whole.
QString ChooseSection(const QString &page, bool isCard)
{
    QString text = page;
    if (text.isEmpty())
        return text;
    cut(text, QStringLiteral("archive"));
    if (isCard) {
        cut(text, QStringLiteral("newsletter"));
        cut(text, QStringLiteral("calendar"));
        text.remove(QStringLiteral("<!-- bvn_startcard:"));
        text.remove(QStringLiteral(":bvn_endcard -->"));
    } else {
        cut(text, QStringLiteral("calendar"));
        cut(text, QStringLiteral("card"));
        text.remove(QStringLiteral("<!-- bvn_startnewsletter:"));
        text.remove(QStringLiteral(":bvn_endnewsletter -->"));
    }
    return text;
}

// Fills the page in place. filledTemplate calls it once the areas are in, so these tags also work
// inside article HTML and subtemplates.
void IssueTags(QString &page, const Page &in)
{
    // Names and dates are text: they go into the page escaped.
    modRender::ReplaceTag(page, QStringLiteral("[bvn_publicationname]"), in.publicationName.toHtmlEscaped());
    modRender::ReplaceTag(page, QStringLiteral("[bvn_issuedate]"),
                          modRender::DateText(in.issueDate, in.dateFormat, true).toHtmlEscaped());
    const QString pattern = in.dateFormat.isEmpty() ? QStringLiteral("mmm d, yyyy") : in.dateFormat;
    QString today = VB::FormatDate(in.now, pattern);
    // A capital "MMM" in the pattern raises the whole text, not the month alone: "Mar 5, 2024"
    // becomes "MAR 5, 2024". The fallback pattern has small letters and is left as formatted.
    if (pattern.contains(QLatin1StringView("MMM")))
        today = today.toUpper();
    modRender::ReplaceTag(page, QStringLiteral("[bvn_today]"), today.toHtmlEscaped());
    modRender::ReplaceTag(page, QStringLiteral("[bvn_issuename]"), in.issueName.toHtmlEscaped());
    modRender::ReplaceTag(page, QStringLiteral("[bvn_issuesubtitle]"),
                          in.isCard ? QString() : in.issueSubtitle.toHtmlEscaped());
    modRender::ReplaceTag(page, QStringLiteral("[bvn_issueanchor]"), anchor(in).toHtmlEscaped());
}

// Works on a copy, as CreateHTML goes on to make the web version from the same filled page.
// WebVersion gives the same three tags other words, so they must still be open when the two
// versions part.
QString EmailVersion(const QString &page, const Page &in)
{
    QString text = page;
    modRender::ReplaceTag(text, QStringLiteral("[bvn_responseactivity]"), QStringLiteral("stop my subscription"));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_responseaction]"), QStringLiteral("stop my subscription"));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_responseemail]"), in.removeMailto.toHtmlEscaped());
    return text;
}

QString WebVersion(const QString &page, const Page &in, bool ownHtml)
{
    QString text = page;
    // The defaults go in first, so a response tag carried by a default is still filled below on a
    // template page.
    mergeDefaults(text, in, ownHtml);
    if (!ownHtml) {
        modRender::InviteToJoin(text);
        modRender::ReplaceTag(text, QStringLiteral("[bvn_responseactivity]"), QStringLiteral("start my subscription"));
        modRender::ReplaceTag(text, QStringLiteral("[bvn_responseaction]"), QStringLiteral("start my subscription"));
        modRender::ReplaceTag(text, QStringLiteral("[bvn_responseemail]"), in.subscribeMailto.toHtmlEscaped());
    }
    text.remove(QStringLiteral(" target=\"_blank\""), Qt::CaseInsensitive);
    return text;
}

QString DeclareUtf8(const QString &html)
{
    // The first group runs from the meta tag up to the charset's value and the second is the
    // value, so the short form and the http-equiv form both match: "text/html;
    // charset=windows-1252" becomes "text/html; charset=utf-8". Only the first match is changed.
    static const QRegularExpression charset(QStringLiteral("(<meta\\b[^>]*?\\bcharset\\s*=\\s*[\"']?)([A-Za-z0-9_:.-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    const QRegularExpressionMatch m = charset.match(text);
    if (m.hasMatch()) {
        text.replace(m.capturedStart(2), m.capturedLength(2), QStringLiteral("utf-8"));
        return text;
    }
    // The word boundary keeps a "<header>" tag from being taken for the head tag.
    static const QRegularExpression head(QStringLiteral("<head\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch h = head.match(text);
    const QString meta = QStringLiteral("<meta charset=\"utf-8\">");
    if (h.hasMatch())
        text.insert(h.capturedEnd(), meta);
    else
        text.prepend(meta);
    return text;
}

QString DeclareCharsetIfMissing(const QString &html)
{
    // A charset named by a meta tag (either form) or by an XML declaration at the top.
    static const QRegularExpression declared(
        QStringLiteral("<meta\\b[^>]*\\bcharset\\s*=|^\\s*<\\?xml\\b[^>]*\\bencoding\\s*="),
        QRegularExpression::CaseInsensitiveOption);
    // DeclareUtf8 is reached here only by pages whose meta tags name no charset, so for them it
    // inserts a tag and does not rewrite one.
    return declared.match(html).hasMatch() ? html : DeclareUtf8(html);
}

namespace {

// The template filled with the issue's areas and tags, before the versions part: none for an
// issue that is not made of articles, or without its template.
std::optional<QString> filledTemplate(const Page &in)
{
    if (in.contentStyle != 0 || in.templateId <= 0 || in.templateHtml.isEmpty())
        return std::nullopt;
    QString page = in.templateHtml;
    if (page.contains(QLatin1StringView("<!-- bvn_templatewizard -->"), Qt::CaseInsensitive))
        page.remove(QStringLiteral("<!-- bvn_templatewizard -->"));
    // The section is chosen before the areas are filled, so the cuts act on the template's own
    // text and not on markers inside an article.
    page = ChooseSection(page, in.isCard);
    modRenderAreas::Context context;
    context.templateFont = in.templateFont;
    context.templateFontSize = in.templateFontSize;
    context.dateFormat = in.dateFormat;
    context.defaultFtpFolder = in.defaultFtpFolder;
    context.extension = in.extension;
    context.webFileName = in.webFileName;
    context.issueDate = in.issueDate;
    context.isCard = in.isCard;
    context.subtemplateHtml = in.subtemplateHtml;
    modRenderAreas::FillAreas(page, in.areas, context);
    IssueTags(page, in);
    return page;
}

QString webVersionOf(const QString &filled, const Page &in)
{
    return DeclareUtf8(WebVersion(filled, in, false));
}

QString ownWebVersion(const Page &in)
{
    return DeclareCharsetIfMissing(WebVersion(in.ownHtml, in, true));
}

}

// Publication 12 and the file name "news.htm" give "12_news.htm".
QString WebPageName(const Page &in)
{
    return QString::number(in.publicationId) + u'_' + issueFileName(in);
}

std::optional<QString> WebPage(const Page &in)
{
    // Own HTML needs no template, so it is settled before filledTemplate, which turns away content
    // styles other than 0.
    if (in.contentStyle == 1)
        return in.ownHtml.isEmpty() ? std::nullopt : std::optional<QString>(ownWebVersion(in));
    const std::optional<QString> filled = filledTemplate(in);
    if (!filled)
        return std::nullopt;
    return webVersionOf(*filled, in);
}

QString CreateHTML(const Page &in)
{
    const QString name = issueFileName(in);
    const QString prefix = QString::number(in.publicationId);
    const QString emailPath = in.previewFolder + prefix + QStringLiteral("_email_") + name;
    const QString webPath = in.previewFolder + WebPageName(in);

    if (in.contentStyle == 1) {
        // Without own HTML an empty file is still written to the hand-over folder and its path
        // returned, so the caller does not get the "" that stands for nothing rendered.
        if (in.ownHtml.isEmpty()) {
            const QString path = in.handOverFolder + prefix + QStringLiteral("_email_") + name;
            modRender::WriteText(path, QString());
            return path;
        }
        // The e-mail side keeps the user's text with its member tags; the defaults go into the web
        // side alone.
        modRender::WriteText(emailPath, DeclareCharsetIfMissing(in.ownHtml));
        modRender::WriteText(webPath, ownWebVersion(in));
        return emailPath;
    }
    const std::optional<QString> page = filledTemplate(in);
    if (!page)
        return QString();
    const QString email = DeclareUtf8(EmailVersion(*page, in));
    // Here nothing goes to Preview and no web version is made.
    if (in.emailOnly) {
        const QString path = in.handOverFolder + prefix + QStringLiteral("_email_") + name;
        modRender::WriteText(path, email);
        return path;
    }
    modRender::WriteText(emailPath, email);
    modRender::WriteText(webPath, webVersionOf(*page, in));
    return emailPath;
}

}
