/*
 * Fills the print template with an issue's values and its articles' rich text, and writes the
 * result as one RTF file. CreateRTF reads the template and passes it to BuildCopy, which takes a
 * default font from the template's style sheet and has PrepRTF cut each article's stored document
 * down to its body in that font. Plain values pass through EscapeRtf first, while article bodies
 * go in as the RTF they already are. No state is kept between calls; everything travels in the
 * Copy.
 */
#include "main/render/modRenderRtf.h"

#include "main/render/modRender.h"
#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "shared/settings/Db.h"

#include <QFileInfo>

namespace modRenderRtf {

namespace {

// RTF readers ignore a line break in the source, so the visible paragraphs come from the "\par"
// written beside it.
const QString kBreak = QStringLiteral("\r\n");

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts, which cannot
// form a control word's number.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The position after a whole number that follows "\f" at pos, or -1.
qsizetype fontNumberEnd(const QString &text, qsizetype pos, int *number)
{
    if (pos + 2 >= text.size() + 0 || text.at(pos) != u'\\' || (text.at(pos + 1) != u'f' && text.at(pos + 1) != u'F'))
        return -1;
    qsizetype k = pos + 2;
    int value = 0;
    // At most six digits are read, so the value cannot overflow an int.
    while (k < text.size() && isDigit(text.at(k)) && k - pos < 8) {
        value = value * 10 + text.at(k).digitValue();
        ++k;
    }
    // No digit means another control word, such as "\fs24"; a seventh digit rejects the number as
    // a whole.
    if (k == pos + 2 || (k < text.size() && isDigit(text.at(k))))
        return -1;
    *number = value;
    return k;
}

// The text after the marker up to the last "}" after it, trimmed; empty when either is missing.
QString bodyAfter(const QString &rtf, qsizetype markerEnd)
{
    const qsizetype close = rtf.lastIndexOf(u'}');
    // Also covers a text without any "}", where close is -1.
    if (close < markerEnd)
        return QString();
    return rtf.mid(markerEnd, close - markerEnd).trimmed();
}

}

QString TemplatePath()
{
    return Folders::resourcePath(QStringLiteral("bvndraft.rtf"));
}

// The left join keeps a placement whose article is gone, with Found null, instead of silently
// dropping it from the copy.
QList<Article> LoadArticles(const Db &db, qint32 issueId)
{
    const QList<QSqlRecord> rows = modRender::PlacedArticles(db,
        QStringLiteral("SELECT ic.ContentID, ic.Title, ic.DisplayInHTMLContentAreaList, c.ContentID AS Found, c.RTF"
                       " FROM IssueContent ic LEFT JOIN Content c ON c.ContentID = ic.ContentID"
                       " WHERE ic.IssueID = ? ORDER BY ic.[Order]"),
        {issueId});
    QList<Article> articles;
    for (const QSqlRecord &row : rows) {
        Article a;
        a.title = row.value(QStringLiteral("Title")).toString();
        a.listed = row.value(QStringLiteral("DisplayInHTMLContentAreaList")).toInt() != 0;
        a.rtf = row.value(QStringLiteral("RTF")).toString();
        articles.append(a);
    }
    return articles;
}

QString CopyFilePath(const Copy &copy)
{
    // An invalid date would format as empty text and give a name like "12_.rtf"; a valid one gives
    // "12_20240305.rtf".
    if (!copy.issueDate.isValid())
        throw BvnError(13, QStringLiteral("Type mismatch"), QStringLiteral("IssueDate"));
    return copy.previewFolder + QString::number(copy.publicationId) + u'_' + copy.issueDate.toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral(".rtf");
}

QString FindDefaultFont(const QString &templateText)
{
    const QString marker = QStringLiteral("{\\stylesheet");
    const qsizetype start = templateText.indexOf(marker, 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    const qsizetype from = start + marker.size();
    const qsizetype end = templateText.indexOf(u'}', from);
    // The first "}" ends the first style; without one, the rest of the template is searched.
    const QString style = templateText.mid(from, end < 0 ? -1 : end - from);
    // The lowest font number the first style names, as the earlier rule looked for 0 to 50 in turn.
    int best = -1;
    // In "{\s0\f1\fs24 Normal;}" only "\f1" counts, so the result is "\f1".
    for (qsizetype i = 0; i < style.size(); ++i) {
        int number = 0;
        if (fontNumberEnd(style, i, &number) >= 0 && number <= 50 && (best < 0 || number < best))
            best = number;
    }
    return best < 0 ? QString() : QStringLiteral("\\f") + QString::number(best);
}

QString PrepRTF(const QString &articleRtf, const QString &defaultFont)
{
    QString rtf;
    if (defaultFont.isEmpty()) {
        rtf = articleRtf;
    } else {
        rtf.reserve(articleRtf.size());
        for (qsizetype i = 0; i < articleRtf.size();) {
            // Both backslashes are copied together, so that in "\\f1" the second one is not taken
            // for the start of a font change.
            if (articleRtf.at(i) == u'\\' && i + 1 < articleRtf.size() && articleRtf.at(i + 1) == u'\\') {
                rtf += QStringView(articleRtf).mid(i, 2); // an escaped backslash of the text
                i += 2;
                continue;
            }
            int number = 0;
            const qsizetype end = fontNumberEnd(articleRtf, i, &number);
            // With default font "\f0", "\f3 Text" becomes "\f0 Text", while "\f21" is left as it
            // is. The font table is changed too, but it stands before the body and is cut away
            // below.
            if (end >= 0 && number <= 20) {
                rtf += defaultFont;
                i = end;
                continue;
            }
            rtf += articleRtf.at(i);
            ++i;
        }
    }
    const QString marker = QStringLiteral("\\margl0\\margt0\\margr0\\margb0\\pard");
    qsizetype at = rtf.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at >= 0)
        return bodyAfter(rtf, at + marker.size());
    // Rich text written elsewhere: the body starts at its first paragraph.
    for (at = rtf.indexOf(QLatin1StringView("\\pard"), 0, Qt::CaseInsensitive); at >= 0;
         at = rtf.indexOf(QLatin1StringView("\\pard"), at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + 5;
        // A letter after "\pard" means a longer control word, such as "\pardeftab", so the search
        // goes on.
        if (end >= rtf.size() || !rtf.at(end).isLetter())
            return bodyAfter(rtf, end);
    }
    return QString();
}

// The result is pure ASCII, so the later encoding to the code page cannot lose a character of it.
// For example, "é" becomes "\'e9".
QString EscapeRtf(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\n') {
            // A CR LF pair gives one "\line", since the CR is dropped below.
            out += QStringLiteral("\\line ");
        } else if (u < 0x20) {
            continue; // CR and other control characters have no place in a line of text
        } else if (u < 0x80) {
            out += c;
        } else if (Codec1252::canEncode(c)) {
            out += QStringLiteral("\\'%1").arg(quint8(Codec1252::fromUnicode(QString(c)).at(0)), 2, 16, QLatin1Char('0'));
        } else {
            // \uN takes a signed 16-bit number; the "?" is what a reader without Unicode shows.
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

QString BuildCopy(const QString &templateText, const Copy &copy)
{
    const QString font = FindDefaultFont(templateText);
    QString list;
    QString blocks;
    int counter = 0;
    for (const Article &a : copy.articles) {
        const QString title = EscapeRtf(a.title);
        if (a.listed)
            list += QString::number(++counter) + QStringLiteral(". ") + title + kBreak + QStringLiteral("\\par ");
        const QString body = PrepRTF(a.rtf, font);
        // An article without a body gets no block, though its title may already stand in the list;
        // an unlisted article with a body still gets its block.
        if (body.isEmpty())
            continue;
        QString block = QStringLiteral("\\b [bvn_contenttitle]\\b0") + kBreak + QStringLiteral("\\par ") + kBreak
                        + QStringLiteral("\\par [bvn_content]") + kBreak + QStringLiteral("\\par ") + kBreak
                        + QStringLiteral("\\par ");
        modRender::ReplaceTag(block, QStringLiteral("[bvn_contenttitle]"), title);
        // The body is not escaped, because that would turn its control words into visible text.
        modRender::ReplaceTag(block, QStringLiteral("[bvn_content]"), body);
        blocks += block;
    }
    QString text = templateText;
    modRender::ReplaceTag(text, QStringLiteral("[bvn_issuedate]"),
                          EscapeRtf(modRender::DateText(copy.issueDate, copy.dateFormat, true)));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_issuename]"), EscapeRtf(copy.issueName));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_issuesubtitle]"), EscapeRtf(copy.issueSubtitle));
    // The closing bracket is part of the tag, which keeps this from matching
    // "[bvn_contentarealist]".
    modRender::ReplaceTag(text, QStringLiteral("[bvn_contentarea]"), blocks);
    modRender::ReplaceTag(text, QStringLiteral("[bvn_contentarealist]"), list);
    modRender::ReplaceTag(text, QStringLiteral("[bvn_publicationname]"), EscapeRtf(copy.publicationName));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_responseactivity]"), QStringLiteral("stop my subscription"));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_responseaction]"), QStringLiteral("stop my subscription"));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_responseemail]"), EscapeRtf(copy.responseEmail));
    return text;
}

bool CreateRTF(const Copy &copy)
{
    const QString path = TemplatePath();
    if (!QFileInfo::exists(path))
        return false;
    const QString text = BuildCopy(modRender::ReadText(path), copy);
    // An invalid issue date throws while the arguments are worked out, before anything is written.
    modRender::WriteBytes(CopyFilePath(copy), Codec1252::fromUnicode(text));
    return true;
}

}
