#include "main/render/modRenderAreas.h"

#include "main/render/modRender.h"
#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Html.h"

namespace modRenderAreas {

namespace {

const QString kDefault = QStringLiteral("(default)");
const QChar kQuote(u'"');

struct Markers {
    QString areaTag, listTag, blockStart, blockEnd;
};

Markers markersOf(const QString &name)
{
    if (name == kDefault)
        return {QStringLiteral("[bvn_contentarea]"), QStringLiteral("[bvn_contentarealist]"), QStringLiteral("<!-- bvn_begin -->"),
                QStringLiteral("<!-- bvn_end -->")};
    return {QStringLiteral("[bvn_contentarea_") + name + u']', QStringLiteral("[bvn_contentarealist_") + name + u']',
            QStringLiteral("<!-- bvn_begin_") + name + QStringLiteral(" -->"), QStringLiteral("<!-- bvn_end_") + name + QStringLiteral(" -->")};
}

QString fontTag(const Area &area)
{
    QString tag = QStringLiteral("<font style=") + kQuote + QStringLiteral("font-family:'") + area.fontName.toHtmlEscaped()
                  + QStringLiteral("';font-size:") + QString::number(area.fontSize) + QStringLiteral("pt;") + kQuote;
    if (area.textColor >= 0)
        tag += QStringLiteral(" color=") + kQuote + u'#' + modExtLib::ColorToHex(area.textColor) + kQuote;
    return tag + u'>';
}

// The inline block's bounds: the first start marker and the first end marker after it.
bool findBlock(const QString &page, const Markers &m, qsizetype *start, qsizetype *end)
{
    *start = modRender::FindTag(page, m.blockStart);
    if (*start < 0)
        return false;
    *end = modRender::FindTag(page, m.blockEnd, *start + m.blockStart.size());
    return *end >= 0;
}

QString layoutTitle(const Row &row)
{
    return row.titleNull ? QStringLiteral("New Content") : row.title;
}

QString contentLink(const Row &row, const Context &c)
{
    QString folder = c.defaultFtpFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + modRender::IssueFileName(c.webFileName, c.issueDate, c.extension) + QStringLiteral("#content")
           + QString::number(row.contentId);
}

// The stored creation time as the article shows it. Only its fields are shown, so the stored
// form is read without asking the time zone, which the system answers by reading its zone file
// again for every article.
QDateTime createdAt(const QString &stored)
{
    if (stored.size() == 19 && stored.at(10) == u' ') {
        const QDate date = QDate::fromString(QStringView(stored).left(10), Qt::ISODate);
        const QTime time = QTime::fromString(QStringView(stored).mid(11).toString(), Qt::ISODate);
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    return VB::FromIsoDateTime(stored);
}

QString builtInLayout(const Row &row, const QString &font, bool pageHasBackToTop)
{
    QString trailer;
    if (row.backToTop && pageHasBackToTop)
        trailer = font + QStringLiteral("<br><br><a href=\"#backtotop\">Back to top</a></font><br><br>");
    else if (!row.text.isEmpty())
        trailer = QStringLiteral("<br><br>");
    const QString anchor = QStringLiteral("<a name=\"[bvn_contentanchor]\"></a>");
    if (row.showTitle)
        return font + anchor + QStringLiteral("<b>[bvn_contenttitle]</b><br><br>[bvn_content]</font>") + trailer;
    return anchor + QStringLiteral("[bvn_content]") + trailer;
}

// The date texts of an area's articles, by date: many articles share a date, and each date
// text asks the time zone.
using DateTexts = QHash<QDate, QString>;

void fillArticle(QString &layout, const Row &row, const Context &c, DateTexts &dates)
{
    const QString title = layoutTitle(row);
    QString date;
    if (row.created.isValid()) {
        const auto known = dates.constFind(row.created.date());
        date = known != dates.constEnd()
                   ? known.value()
                   : *dates.insert(row.created.date(),
                                   modRender::DateText(row.created.date(), c.dateFormat, false).toHtmlEscaped());
    }
    modRender::ReplaceTag(layout, QStringLiteral("[bvn_contentdate]"), date);
    modRender::ReplaceTag(layout, QStringLiteral("[bvn_contenttime]"),
                          row.created.isValid() ? VB::FormatDate(row.created, QStringLiteral("h:nn AM/PM")) : QString());
    if (row.author)
        modRender::ReplaceTag(layout, QStringLiteral("[bvn_author]"), row.author->toHtmlEscaped());
    modRender::ReplaceTag(layout, QStringLiteral("[bvn_contentanchor]"), QStringLiteral("content") + QString::number(row.contentId));
    modRender::ReplaceTag(layout, QStringLiteral("[bvn_contentlink]"), contentLink(row, c).toHtmlEscaped());
    modRender::ReplaceTag(layout, QStringLiteral("[bvn_contenttitle]"), title.toHtmlEscaped());
    modRender::ReplaceTag(layout, QStringLiteral("[bvn_contentreply]"), QString(title).replace(u' ', QStringLiteral("%20")).toHtmlEscaped());
    const QString html = FillFontPlaceholders(row.keepFont ? row.html : ReplaceFontFamily(row.html, c.templateFont),
                                              c.templateFont, c.templateFontSize);
    modRender::ReplaceTag(layout, QStringLiteral("[bvn_content]"), html);
}

void fillArea(QString &page, const Area &area, const Context &c)
{
    const Markers m = markersOf(area.name);
    const QString font = fontTag(area);
    QString areaHtml;
    QString list;
    DateTexts dates;
    // Each area starts afresh: how the last article of an earlier area was laid out says
    // nothing about this one.
    bool inlineFlag = false;
    const bool wantsList = modRender::FindTag(page, m.listTag) >= 0;
    // The page stays as it is while the area's articles are laid out: what the articles look
    // for in it is looked for once, not once per article over a page that grows area by area.
    const bool hasBackToTop = page.contains(QLatin1StringView("backtotop"), Qt::CaseInsensitive);
    qsizetype blockStart = 0, blockEnd = 0;
    const bool hasBlock = findBlock(page, m, &blockStart, &blockEnd);
    const QString block = hasBlock ? page.mid(blockStart + m.blockStart.size(), blockEnd - blockStart - m.blockStart.size())
                                   : QString();

    for (const Row &row : area.rows) {
        if (c.isCard) {
            modRender::ReplaceTag(page, QStringLiteral("[bvn_title]"), row.titleNull ? QString() : row.title.toHtmlEscaped());
            // The card's text stands where the template puts it, aligned as the template aligns it.
            areaHtml = FillFontPlaceholders(row.keepFont ? row.html : ReplaceFontFamily(row.html, c.templateFont),
                                            c.templateFont, c.templateFontSize);
            continue;
        }
        if (wantsList && row.listed) {
            const QString title = layoutTitle(row).toHtmlEscaped();
            const QString entry = row.link ? QStringLiteral("<a href=\"#content") + QString::number(row.contentId) + QStringLiteral("\">")
                                                 + title + QStringLiteral("</a>")
                                           : title;
            list = list.isEmpty() ? entry : list + QStringLiteral("<br>") + entry;
        }
        inlineFlag = false;
        QString layout;
        if (!row.subtemplate.isEmpty() && c.subtemplateHtml)
            layout = c.subtemplateHtml(row.subtemplate);
        if (layout.isEmpty()) {
            if (hasBlock) {
                layout = block;
                inlineFlag = true;
            } else {
                layout = builtInLayout(row, font, hasBackToTop);
            }
        }
        fillArticle(layout, row, c, dates);
        areaHtml += layout;
    }

    if (modExtLib::HasStyleSheet(page)) {
        areaHtml = modExtLib::StripHtmlTags(areaHtml, QStringLiteral("<font"));
        areaHtml = modExtLib::StripHtmlTags(areaHtml, QStringLiteral("</font"));
        // The remaining tags and text runs join without separators.
        areaHtml.remove(u'\r');
        areaHtml.remove(u'\n');
    }
    modRender::ReplaceTag(page, m.listTag, list);
    qsizetype s = 0, e = 0;
    if (area.rows.isEmpty() && !c.isCard) {
        // An area without articles shows nothing: neither its block nor its tag.
        if (findBlock(page, m, &s, &e))
            page = page.left(s) + page.mid(e + m.blockEnd.size());
        modRender::ReplaceTag(page, m.areaTag, QString());
    } else if (inlineFlag && findBlock(page, m, &s, &e)) {
        page = page.left(s) + areaHtml + page.mid(e + m.blockEnd.size());
    } else {
        modRender::ReplaceTag(page, m.areaTag, areaHtml);
    }
}

}

QList<Row> LoadRows(const Db &db, qint32 issueId, const QString &areaName)
{
    QString sql = QStringLiteral(
        "SELECT ic.ContentID, ic.Title, ic.HTMLSubtemplate, ic.DisplayInHTMLContentAreaList, ic.Link, ic.BackToTop, ic.ShowTitle,"
        " c.ContentID AS Found, c.HTML, c.Text, c.DateCreated, c.KeepFont, a.AuthorName"
        " FROM IssueContent ic LEFT JOIN Content c ON c.ContentID = ic.ContentID"
        " LEFT JOIN Author a ON a.AuthorID = c.AuthorID AND c.AuthorID > 0"
        " WHERE ic.IssueID = ? AND (ic.ContentArea = ? COLLATE NOCASE");
    sql += areaName == kDefault ? QStringLiteral(" OR ic.ContentArea IS NULL)") : QStringLiteral(")");
    sql += QStringLiteral(" ORDER BY ic.[Order], ic.IssueContentID");
    QList<Row> rows;
    for (const QSqlRecord &r : modRender::PlacedArticles(db, sql, {issueId, areaName})) {
        Row row;
        row.contentId = r.value(QStringLiteral("ContentID")).toInt();
        row.titleNull = r.value(QStringLiteral("Title")).isNull();
        row.title = r.value(QStringLiteral("Title")).toString();
        row.subtemplate = r.value(QStringLiteral("HTMLSubtemplate")).toString();
        row.listed = r.value(QStringLiteral("DisplayInHTMLContentAreaList")).toInt() != 0;
        row.link = r.value(QStringLiteral("Link")).toInt() != 0;
        row.backToTop = r.value(QStringLiteral("BackToTop")).toInt() != 0;
        row.showTitle = r.value(QStringLiteral("ShowTitle")).toInt() != 0;
        // An article saved by an earlier version may still carry the editor's own properties.
        row.html = modExtLib::WithoutQtProperties(r.value(QStringLiteral("HTML")).toString());
        row.text = r.value(QStringLiteral("Text")).toString();
        if (!r.value(QStringLiteral("DateCreated")).isNull())
            row.created = createdAt(r.value(QStringLiteral("DateCreated")).toString());
        row.keepFont = r.value(QStringLiteral("KeepFont")).toInt() != 0;
        if (!r.value(QStringLiteral("AuthorName")).isNull())
            row.author = r.value(QStringLiteral("AuthorName")).toString();
        rows.append(row);
    }
    return rows;
}

QString FillFontPlaceholders(const QString &html, const QString &fontName, qint32 fontSize)
{
    if (!html.contains(QLatin1StringView("bvn_font"), Qt::CaseInsensitive))
        return html;
    QString text = html;
    text.replace(QStringLiteral("bvn_fontname"), fontName.toHtmlEscaped(), Qt::CaseInsensitive);
    text.replace(QStringLiteral("bvn_fontsize"), QString::number(fontSize > 0 ? fontSize : 10), Qt::CaseInsensitive);
    return text;
}

QString ReplaceFontFamily(const QString &html, const QString &fontName)
{
    // The lines of modExtLib::SplitHtmlLines (each tag, and each run of text after a tag, on a
    // line of its own), walked in place: an issue of many articles passes here once per article.
    QString text = html;
    text.remove(u'\r');
    text.remove(u'\n');
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    QString out;
    out.reserve(text.size());
    const QString marker = QStringLiteral("font-family:'");
    // A line is copied as it stands unless it holds a font tag.
    // A tag stands alone on its line and text holds no "<", so a font tag opens its line.
    const auto put = [&](QStringView line) {
        if (line.size() < 5 || line.front() != u'<' || line.mid(1, 4).compare(QLatin1StringView("font"), Qt::CaseInsensitive) != 0) {
            out += line;
            return;
        }
        QString changed = line.toString();
        const qsizetype at = changed.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            const qsizetype from = at + marker.size();
            const qsizetype close = changed.indexOf(u'\'', from);
            const QString old = changed.mid(from, close < 0 ? -1 : close - from);
            if (!old.isEmpty())
                changed.replace(old, fontName, Qt::CaseInsensitive);
        }
        out += changed;
    };
    if (!text.contains(u'<')) {
        put(text);
        return out;
    }
    const QStringView all(text);
    QString tag;
    qsizetype from = 0;
    while (from <= all.size()) {
        qsizetype next = all.indexOf(u'<', from);
        if (next < 0)
            next = all.size();
        const QStringView chunk = all.mid(from, next - from);
        const qsizetype close = chunk.indexOf(u'>');
        if (close >= 0) {
            tag.clear();
            tag += u'<';
            tag += chunk.left(close);
            tag += u'>';
            put(tag);
            if (close + 1 < chunk.size())
                put(chunk.mid(close + 1));
        }
        from = next + 1;
    }
    return out;
}

void FillAreas(QString &page, const QList<Area> &areas, const Context &context)
{
    for (const Area &area : areas)
        fillArea(page, area, context);
}

}
