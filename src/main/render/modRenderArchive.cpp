/*
 * Builds a publication's archive page from its template and writes it to the Preview folder. The
 * caller fills an Archive, with LoadIssues and LoadArticles as the database readers for it, and
 * passes it to CreateArchive. BuildPage strips the template, makes one row per issue, puts the
 * rows into the page as a single table and then fills the page-wide tags. The articles come
 * through a callback that is asked just for rows holding an article list tag. The order of these
 * steps matters, because later ones search text that earlier ones put in or took out.
 */
#include "main/render/modRenderArchive.h"

#include "main/render/clsContent.h"
#include "main/render/modRender.h"
#include "main/render/modRenderHtml.h"
#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Html.h"

#include <QStringList>

namespace modRenderArchive {

namespace {

// The markers are compared as whole strings without regard to letter case, so their blanks count:
// "<!--bvn_begin-->" is not recognised.
const QString kBegin = QStringLiteral("<!-- bvn_begin -->");
const QString kEnd = QStringLiteral("<!-- bvn_end -->");
const QString kContentLinks = QStringLiteral("[bvn_contentlinks]");
const QString kContentPreviewLinks = QStringLiteral("[bvn_contentpreviewlinks]");
const QString kContentList = QStringLiteral("[bvn_contentlist]");

bool has(const QString &text, const QString &what)
{
    return text.contains(what, Qt::CaseInsensitive);
}

// Cuts every section of that kind, markers and all. A start marker without an end marker
// after it stops the cut, so a section written back to front is left alone.
void cutAll(QString &page, const QString &kind)
{
    // The start marker is left open, so whatever follows the kind is cut along with it: for
    // "card", "A<!-- bvn_startcard:x:bvn_endcard -->B" becomes "AB". Each pass removes at least
    // one start marker, so the loop ends.
    const QString start = QStringLiteral("<!-- bvn_start") + kind;
    const QString end = QStringLiteral("bvn_end") + kind + QStringLiteral(" -->");
    while (true) {
        const qsizetype s = page.indexOf(start, 0, Qt::CaseInsensitive);
        if (s < 0)
            return;
        const qsizetype e = page.indexOf(end, s, Qt::CaseInsensitive);
        if (e < 0)
            return;
        page = page.left(s) + page.mid(e + end.size());
    }
}

void cutSections(QString &page)
{
    // A template without this marker keeps all its sections and comments as written.
    if (!has(page, QStringLiteral("<!-- bvn_templatewizard -->")))
        return;
    page.remove(QStringLiteral("<!-- bvn_templatewizard -->"));
    cutAll(page, QStringLiteral("newsletter"));
    cutAll(page, QStringLiteral("calendar"));
    cutAll(page, QStringLiteral("card"));
    // The archive section sits inside one HTML comment. Removing the two halves of that comment
    // brings its content into the page: "<!-- bvn_startarchive:rows:bvn_endarchive -->" leaves
    // "rows".
    page.remove(QStringLiteral("<!-- bvn_startarchive:"));
    page.remove(QStringLiteral(":bvn_endarchive -->"));
}

// The template's font, else the face of the nearest font tag at or before the content area.
QString fontName(const Archive &in, const QString &page)
{
    if (!in.fontName.isEmpty())
        return in.fontName;
    QString html = page;
    const QStringList lines = modExtLib::SplitHtmlLines(html).split(QStringLiteral("\r\n"));
    // Without a content area tag the search stays on the first line. Splitting gives at least one
    // line, so index 0 exists even for an empty page.
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (has(lines.at(i), QStringLiteral("[bvn_contentarea]"))) {
            at = i;
            break;
        }
    }
    // Going backwards finds the nearest font tag first, and that line decides the result even when
    // its tag has no face.
    for (qsizetype i = at; i >= 0; --i)
        if (has(lines.at(i), QStringLiteral("<font")))
            return modExtLib::GetAttribute(lines.at(i), QStringLiteral("face"));
    return QString();
}

// The row block: what stands between the first begin marker and the first end marker after it.
std::optional<QString> rowBlock(const QString &page)
{
    // No value means that a marker is missing; markers with nothing between them give an empty
    // block, which still counts as a block in BuildPage.
    const qsizetype b = page.indexOf(kBegin, 0, Qt::CaseInsensitive);
    if (b < 0)
        return std::nullopt;
    const qsizetype e = page.indexOf(kEnd, b + kBegin.size(), Qt::CaseInsensitive);
    if (e < 0)
        return std::nullopt;
    return page.mid(b + kBegin.size(), e - b - kBegin.size());
}

// What the row builders share during one BuildPage call. It holds the archive by reference, so it
// must not outlive it.
struct Build {
    const Archive &in;
    QString font;        // escaped, ready for the style attribute
    // It stops before the ">" of the font tag, which the row builders add themselves.
    QString opening;     // the font paragraph's opening
};

QString dateText(const Archive &in, const Issue &issue)
{
    // The capitals rule is off, so a pattern with "MMM" does not turn archive dates into capitals.
    return modRender::DateText(issue.issueDate, in.dateFormat, false).toHtmlEscaped();
}

QString plainRow(const Build &b, const Issue &issue)
{
    return b.opening + QStringLiteral("><b><a href=\"") + IssueAddress(issue, b.in).toHtmlEscaped() + QStringLiteral("\">")
           + issue.issueName.toHtmlEscaped() + QStringLiteral("</a></b></font></p>");
}

QString optionsRow(const Build &b, const QString &page, const Issue &issue)
{
    QString row = b.opening + QStringLiteral("><b><a href=\"") + IssueAddress(issue, b.in).toHtmlEscaped()
                  + QStringLiteral("\">");
    // The options are words looked for anywhere in the page, not in a row, so they hold for every
    // issue. With both, an issue "Spring" reads "Spring: Mar 5, 2024" with just the name linked;
    // with neither, the date is the link.
    const bool name = has(page, QStringLiteral("bvn_archive_issuename"));
    if (name && has(page, QStringLiteral("bvn_archive_issuedate")))
        row += issue.issueName.toHtmlEscaped() + QStringLiteral("</a><font style=\"font-family:'") + b.font
               + QStringLiteral("';font-size:10pt;\">: ") + dateText(b.in, issue) + QStringLiteral("</font>");
    else if (name)
        row += issue.issueName.toHtmlEscaped() + QStringLiteral("</a>");
    else
        row += dateText(b.in, issue) + QStringLiteral("</a>");
    row += QStringLiteral("</b></font></p>");
    // At most one list is added, and the preview form wins when several are asked for. The row
    // receives just the tag, which finishRow fills afterwards.
    if (has(page, QStringLiteral("bvn_archive_contentpreviewlinks")))
        row += b.opening + QStringLiteral(">[bvn_contentpreviewlinks]</font></p>");
    else if (has(page, QStringLiteral("bvn_archive_contentlinks")))
        row += b.opening + QStringLiteral(">[bvn_contentlinks]</font></p>");
    else if (has(page, QStringLiteral("bvn_archive_contentlist")))
        row += b.opening + QStringLiteral(">[bvn_contentlist]</font></p>");
    return row;
}

// The issue tags and the article list when the row asks for one.
QString finishRow(const Archive &in, const Issue &issue, QString row)
{
    const QString address = IssueAddress(issue, in);
    // The issue tags are filled before the list goes in, so an article title that happens to
    // contain "[bvn_issuename]" is not changed by them.
    modRender::ReplaceTag(row, QStringLiteral("[bvn_issueanchor]"), address.toHtmlEscaped());
    modRender::ReplaceTag(row, QStringLiteral("[bvn_issuename]"), issue.issueName.toHtmlEscaped());
    modRender::ReplaceTag(row, QStringLiteral("[bvn_issuedate]"), dateText(in, issue));
    if (has(row, kContentLinks) || has(row, kContentPreviewLinks) || has(row, kContentList)) {
        // The list is made while the row still holds its tags, because ArticleList reads the
        // wanted form from them. An unset callback counts as no articles and gives an empty
        // blockquote.
        const QString list = ArticleList(row, in.articles ? in.articles(issue.issueId) : QList<Article>(), address);
        // Only the tags in exactly this case are filled.
        row.replace(kContentLinks, list);
        row.replace(kContentPreviewLinks, list);
        row.replace(kContentList, list);
    }
    return row;
}

// The first 150 characters of the text, never half a character, each CR LF made one blank.
QString preview(const QString &text)
{
    qsizetype n = qMin<qsizetype>(150, text.size());
    // When the 150th unit is the first half of a surrogate pair, 149 units are kept. Text that
    // fits whole is not shortened.
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
        --n;
    // The line ends are replaced after the cut, so 150 units with two CR LF pairs come out as 148.
    return text.left(n).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

}

QList<Issue> LoadIssues(const Db &db, qint32 publicationId)
{
    QList<Issue> issues;
    // Issues of one date keep the order they were made in.
    for (const QSqlRecord &row : db.rows(
             QStringLiteral("SELECT IssueID, IssueName, IssueDate, LocationOnline, WebFileName FROM Issue"
                            " WHERE PublicationID = ? AND PreviousIssuesPage <> 0 ORDER BY IssueDate DESC, IssueID"),
             {publicationId})) {
        Issue i;
        i.issueId = row.value(0).toInt();
        i.issueName = row.value(1).toString();
        // The stored value may carry a time; the page uses just the date.
        i.issueDate = VB::FromIsoDateTime(row.value(2).toString()).date();
        i.locationOnline = row.value(3).toString();
        i.webFileName = row.value(4).toString();
        issues.append(i);
    }
    return issues;
}

QList<Article> LoadArticles(const Db &db, qint32 issueId)
{
    QList<Article> articles;
    // The inner join drops a placement whose content row is gone, where modRender::PlacedArticles
    // throws. Rows without an area name belong to the default area.
    for (const QSqlRecord &row : db.rows(
             QStringLiteral("SELECT ic.ContentID, ic.Title, c.Text FROM IssueContent ic JOIN Content c ON c.ContentID = ic.ContentID"
                            " WHERE ic.IssueID = ? AND (ic.ContentArea = '(default)' OR ic.ContentArea IS NULL)"
                            " ORDER BY ic.[Order]"),
             {issueId}))
        articles.append({row.value(0).toInt(), row.value(1).toString(), row.value(2).toString()});
    return articles;
}

QString ArchiveFileName(const Archive &in)
{
    const QString name = in.webFileName.isEmpty()
                             ? QStringLiteral("archive.") + (in.extension.isEmpty() ? QStringLiteral("htm") : in.extension)
                             : in.webFileName;
    // A name of the publication's own and one built from the extension are both checked, since
    // both come from settings.
    if (!modTemplateTags::IsPlainFileName(name))
        throw BvnError(modRender::BadFileName, QStringLiteral("Bad file name or number"), QStringLiteral("modRenderArchive"));
    return name;
}

QString IssueAddress(const Issue &issue, const Archive &in)
{
    const QString folder = modRender::PublishFolder(issue.locationOnline, in.defaultFtpFolder);
    QString file = issue.webFileName;
    if (file.isEmpty())
        file = issue.issueDate.toString(QStringLiteral("yyyyMMdd")) + u'.' + in.publicationExtension;
    return folder + file;
}

QString ArticleList(const QString &row, const QList<Article> &articles, const QString &address)
{
    enum Form { Links, PreviewLinks, Titles };
    // The order of these tests settles a row with several list tags: links first, then previews,
    // and titles for the rest. finishRow puts this one list in place of each of the tags.
    const Form form = has(row, kContentLinks) ? Links : has(row, kContentPreviewLinks) ? PreviewLinks : Titles;
    const QString open = QStringLiteral("<blockquote>");
    // The fragment has to match the anchor that modRenderAreas writes into the issue page,
    // "content" and the content's number.
    const QString href = address.toHtmlEscaped() + QStringLiteral("#content");
    QString list = open;
    for (const Article &a : articles) {
        // The list still has its opening length until something is added, so no break stands
        // before the first entry.
        if (list.size() != open.size())
            list += QStringLiteral("<br>");
        const QString title = a.title.toHtmlEscaped();
        if (form == Titles) {
            list += title;
            continue;
        }
        list += QStringLiteral("<a href=\"") + href + QString::number(a.contentId) + QStringLiteral("\">") + title
                + QStringLiteral("</a>");
        // The preview is cut first and escaped afterwards, so the cut cannot fall inside an
        // entity. The dots follow short texts as well.
        if (form == PreviewLinks)
            list += QStringLiteral("<br>") + preview(a.text).toHtmlEscaped() + QStringLiteral("...<br>");
    }
    // The list closes its own indent, so that it nests wherever the row puts it.
    return list + QStringLiteral("</blockquote>");
}

void DeleteEarlierPages(const QString &previewFolder, qint32 publicationId)
{
    // The pattern repeats the prefix that CreateArchive gives its files. The "_" ends the number,
    // so publication 1 matches "-1_*" and leaves "-12_archive.htm" alone.
    modExtLib::DeleteFiles(previewFolder, u'-' + QString::number(publicationId) + QStringLiteral("_*"));
}

QString BuildPage(const Archive &in)
{
    QString page = in.templateHtml;
    // This comes before the font, the row block and the options are looked for, because a section
    // that is cut may hold such markers of its own.
    cutSections(page);
    Build b{in, fontName(in, page).toHtmlEscaped(), QString()};
    b.opening = QStringLiteral("<p><font style=\"font-family:'") + b.font + QStringLiteral("';font-size:10pt;\"");

    QString rows;
    // Decides where the table goes: in place of the row block when true, at [bvn_contentarea] when
    // false.
    bool rowBlockFlag = false;
    const std::optional<QString> block = rowBlock(page);
    for (const Issue &issue : in.issues) {
        QString row;
        if (in.hasContentAreas) {
            // A subtemplate wins over a row block in the page. A present but empty one gives empty
            // rows and does not fall back to the other forms.
            if (in.subtemplateRow) {
                row = *in.subtemplateRow;
            } else if (block) {
                row = *block;
                rowBlockFlag = true;
            } else if (has(page, QStringLiteral("bvn_archive"))) {
                row = optionsRow(b, page, issue);
            } else {
                row = plainRow(b, issue);
            }
        } else {
            row = block ? *block : plainRow(b, issue);
            rowBlockFlag = true;
        }
        rows += finishRow(in, issue, row);
    }

    const QString table = QStringLiteral("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td>") + rows
                          + QStringLiteral("</td></tr></table>");
    if (rowBlockFlag) {
        const qsizetype bAt = page.indexOf(kBegin, 0, Qt::CaseInsensitive);
        // The end marker that closes the block, so no text is given twice.
        const qsizetype eAt = page.indexOf(kEnd, bAt < 0 ? 0 : bAt + kBegin.size(), Qt::CaseInsensitive);
        // Without a begin marker the whole page stays in front of the table.
        const QString before = bAt < 0 ? page : page.left(bAt);
        const QString after = eAt < 0 ? QString() : page.mid(eAt + kEnd.size());
        page = before + table + after;
    } else {
        page.replace(QStringLiteral("[bvn_contentarea]"), table);
    }

    // The page-wide tags are filled after the rows are in place, so those that a subtemplate or
    // row block brought in are filled too.
    page.replace(QStringLiteral("[bvn_publicationname]"), in.publicationName.toHtmlEscaped());
    // This has to run before [bvn_responseemail] is filled below, since it recognises the link by
    // that tag.
    modRender::InviteToJoin(page);
    modRender::ReplaceTag(page, QStringLiteral("[bvn_responseactivity]"), QStringLiteral("start my subscription"));
    modRender::ReplaceTag(page, QStringLiteral("[bvn_responseaction]"), QStringLiteral("start my subscription"));
    modRender::ReplaceTag(page, QStringLiteral("[bvn_responseemail]"), in.subscribeMailto.toHtmlEscaped());
    return page;
}

QString CreateArchive(const Archive &in)
{
    // The folder and the name are joined without a separator, so the folder must end in "/":
    // publication 12 gives "-12_archive.htm" inside it. A refused file name throws here, before
    // anything is built or written.
    const QString path = in.previewFolder + u'-' + QString::number(in.publicationId) + u'_' + ArchiveFileName(in);
    // The declared charset has to agree with WriteText, which encodes as UTF-8.
    modRender::WriteText(path, modRenderHtml::DeclareUtf8(BuildPage(in)));
    return path;
}

}
