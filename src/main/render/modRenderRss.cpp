/*
 * Turns an issue's articles into the bytes of an RSS feed. CreateRSS asks FeedBytes for them; that
 * reads the template files, lets BuildFeed fill in the values and EncodeFeed convert the text to
 * the encoding the template declares. Each value is escaped as it goes in, according to whether it
 * lands inside a CDATA section, and encoding comes last because it has to walk the finished text.
 * LoadArticles is a separate step that reads the articles a Feed carries. No state is kept between
 * calls.
 */
#include "main/render/modRenderRss.h"

#include "main/render/modRender.h"
#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>

#include <functional>

namespace modRenderRss {

namespace {

const QString kCdataOpen = QStringLiteral("<![CDATA[");
const QString kCdataClose = QStringLiteral("]]>");

// Characters XML 1.0 cannot hold at all; they are left out.
bool xmlChar(char32_t c)
{
    // This leaves out control codes such as 0x1 and 0xB, the surrogate range 0xD800 to 0xDFFF, and
    // 0xFFFE and 0xFFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Goes through UCS-4 so that a surrogate pair is judged as one character: an emoji at 0x1F600
// passes, while its two halves looked at singly would both be dropped.
QString dropNonXml(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (char32_t c : value.toUcs4())
        if (xmlChar(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

QString escapeText(const QString &value)
{
    return dropNonXml(value).toHtmlEscaped();
}

// A "]]>" in the value would end the section early, so it is split over two sections: "a]]>b"
// becomes "a]]]]><![CDATA[>b", which a parser reads back as "a]]>b". Unfit characters are dropped
// first, because removing one between "]]" and ">" could form a new end mark.
QString escapeCdata(const QString &value)
{
    return dropNonXml(value).replace(kCdataClose, QStringLiteral("]]]]><![CDATA[>"));
}

// Whether the position of the text lies inside a CDATA section.
bool inCdata(const QString &text, qsizetype pos)
{
    // Finds the last section opened at or before pos and asks whether it closes before pos. In
    // "<![CDATA[[bvn_content]]]>" the tag starts at 9 and the close at 22, so the tag is inside. A
    // section that does not close counts as reaching to the end of the text.
    const qsizetype open = text.lastIndexOf(kCdataOpen, pos);
    if (open < 0)
        return false;
    const qsizetype close = text.indexOf(kCdataClose, open + kCdataOpen.size());
    return close < 0 || close >= pos;
}

// Every occurrence of the tag (any letter case, one pass), the value escaped for where it lands.
void replaceValue(QString &text, const QString &tag, const QString &value)
{
    qsizetype from = 0;
    const QString asText = escapeText(value);
    const QString asCdata = escapeCdata(value);
    while (true) {
        const qsizetype at = text.indexOf(tag, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // Checked afresh at each hit, since one tag may stand in both places in a template, as
        // "[bvn_content]" does in BuiltInItem. The excerpt "a < b..." then goes in as "a &lt;
        // b..." in the description and unchanged in the CDATA section.
        const QString &v = inCdata(text, at) ? asCdata : asText;
        text.replace(at, tag.size(), v);
        // Going on behind the inserted value keeps a value that contains its own tag from being
        // replaced without end.
        from = at + v.size();
    }
}

QString pageName(const Feed &feed)
{
    return modRender::IssueFileName(feed.webFileName, feed.issueDate, feed.extension);
}

// The first 150 characters of the text, never half a character.
QString excerpt(const QString &text)
{
    // Counted in UTF-16 units. If unit 150 is the first half of a pair, the cut moves back to 149.
    // The dots follow short texts too: "Hi" becomes "Hi...".
    qsizetype n = qMin<qsizetype>(150, text.size());
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n) + QStringLiteral("...");
}

// How to write a feed in one encoding: carries tells whether a code point exists in it, and encode
// converts text in which the other characters have already been replaced. EncodeFeed relies on
// that order.
struct Encoding {
    QString name;                          // as the declaration should say it; empty: write UTF-8
    std::function<bool(char32_t)> carries;
    std::function<QByteArray(const QString &)> encode;
};

Encoding encodingFor(const QString &declared)
{
    const QString n = declared.trimmed().toLower();
    const auto utf8 = [](const QString &s) { return s.toUtf8(); };
    const auto all = [](char32_t) { return true; };
    if (n.isEmpty() || n == u"utf-8" || n == u"utf8")
        return {declared, all, utf8};
    // The range check comes before the cast to 16 bits; without it 0x1F600 would be cut down to
    // 0xF600 and a different character tested.
    if (n == u"windows-1252" || n == u"cp1252")
        return {declared, [](char32_t c) { return c < 0x10000 && Codec1252::canEncode(QChar(char16_t(c))); },
                [](const QString &s) { return Codec1252::fromUnicode(s); }};
    if (n == u"iso-8859-1" || n == u"latin1" || n == u"iso_8859-1")
        return {declared, [](char32_t c) { return c < 0x100; }, [](const QString &s) { return s.toLatin1(); }};
    // Latin-1 conversion serves for ASCII as well, because carries lets nothing from 0x80 up
    // through to it.
    if (n == u"us-ascii" || n == u"ascii")
        return {declared, [](char32_t c) { return c < 0x80; }, [](const QString &s) { return s.toLatin1(); }};
    // Plain "utf-16" leaves the byte order open, so a byte order mark is written; the LE and BE
    // names state the order themselves and go without one.
    if (n == u"utf-16" || n == u"utf-16le" || n == u"utf-16be") {
        const auto kind = n == u"utf-16be" ? QStringConverter::Utf16BE
                          : n == u"utf-16le" ? QStringConverter::Utf16LE : QStringConverter::Utf16;
        return {declared, all, [kind](const QString &s) {
                    QStringEncoder enc(kind, kind == QStringConverter::Utf16 ? QStringConverter::Flag::WriteBom
                                                                             : QStringConverter::Flag::Default);
                    return QByteArray(enc(s));
                }};
    }
    // For an encoding not handled above, the empty name tells EncodeFeed to rewrite the
    // declaration, so that it agrees with the UTF-8 bytes.
    return {QString(), all, utf8};
}

}

QString BuiltInItem()
{
    return QStringLiteral("<item>\r\n<title>[bvn_contenttitle]</title>\r\n<link>[bvn_contentlink]</link>\r\n"
                          "<description>[bvn_content]</description>\r\n<guid>[bvn_contentlink]</guid>\r\n"
                          "<content:encoded><![CDATA[[bvn_content]]]></content:encoded>\r\n<dc:subject></dc:subject>\r\n"
                          "<dc:date>[bvn_contentdate] [bvn_contenttime]</dc:date>\r\n</item>");
}

// Takes the rows of the default area and those without an area. The left joins keep a row whose
// article is gone, with Found as Null, and one without an author. A Null title becomes "New
// Content", whereas an empty title stays empty.
QList<Article> LoadArticles(const Db &db, qint32 issueId)
{
    const QList<QSqlRecord> rows = modRender::PlacedArticles(db,
        QStringLiteral("SELECT ic.ContentID, ic.Title, c.ContentID AS Found, c.Text, c.DateCreated, a.AuthorName"
                       " FROM IssueContent ic LEFT JOIN Content c ON c.ContentID = ic.ContentID"
                       " LEFT JOIN Author a ON a.AuthorID = c.AuthorID AND c.AuthorID > 0"
                       " WHERE ic.IssueID = ? AND (ic.ContentArea = '(default)' OR ic.ContentArea IS NULL)"
                       " ORDER BY ic.ContentArea, ic.[Order]"),
        {issueId});
    QList<Article> articles;
    for (const QSqlRecord &row : rows) {
        Article a;
        a.contentId = row.value(QStringLiteral("ContentID")).toInt();
        const QVariant title = row.value(QStringLiteral("Title"));
        a.title = title.isNull() ? QStringLiteral("New Content") : title.toString();
        a.text = row.value(QStringLiteral("Text")).toString();
        a.dateCreated = VB::FromIsoDateTime(row.value(QStringLiteral("DateCreated")).toString());
        const QVariant author = row.value(QStringLiteral("AuthorName"));
        if (!author.isNull())
            a.author = author.toString();
        articles.append(a);
    }
    return articles;
}

QString FeedFilePath(const Feed &feed)
{
    QString base;
    // The web file name decides when there is one, cut at its last dot: "news.v2.htm" gives the
    // base "news.v2".
    if (!feed.webFileName.isEmpty()) {
        const QString page = pageName(feed); // refuses a name that would leave Preview
        const qsizetype dot = page.lastIndexOf(u'.');
        base = dot < 0 ? QString() : page.left(dot);
    } else {
        // Without a web file name the issue date names the file, so it must be valid: publication
        // 12 and 5 March 2024 give "12_20240305.rdf".
        if (!feed.issueDate.isValid())
            throw BvnError(13, QStringLiteral("Type mismatch"), QStringLiteral("IssueDate"));
        base = feed.issueDate.toString(QStringLiteral("yyyyMMdd"));
    }
    return feed.previewFolder + QString::number(feed.publicationId) + u'_' + base + QStringLiteral(".rdf");
}

QString BuildFeed(const QString &feedTemplate, const QString &itemTemplate, const Feed &feed)
{
    QString folder = feed.defaultFtpFolder;
    // An empty folder gets no slash, as the links would otherwise start at the root of the site.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString page = folder + pageName(feed);
    const QString item = itemTemplate.isEmpty() ? BuiltInItem() : itemTemplate;

    QString items;
    for (const Article &a : feed.articles) {
        QString t = item;
        const QString anchor = QStringLiteral("content") + QString::number(a.contentId);
        // The tags are replaced one after another in the growing text, so a value put in early is
        // searched again for the later tags.
        replaceValue(t, QStringLiteral("[bvn_contentdate]"),
                     modRender::DateText(a.dateCreated.date(), feed.dateFormat, false));
        replaceValue(t, QStringLiteral("[bvn_contenttime]"), VB::FormatDate(a.dateCreated, QStringLiteral("h:nn AM/PM")));
        if (a.author)
            replaceValue(t, QStringLiteral("[bvn_author]"), *a.author);
        replaceValue(t, QStringLiteral("[bvn_contentanchor]"), anchor);
        // The fragment is built from the article's id: article 42 gets a link ending in
        // "#content42".
        replaceValue(t, QStringLiteral("[bvn_contentlink]"), page + u'#' + anchor);
        replaceValue(t, QStringLiteral("[bvn_contenttitle]"), a.title);
        replaceValue(t, QStringLiteral("[bvn_contentreply]"), QString(a.title).replace(u' ', QStringLiteral("%20")));
        // The article's text goes in last, so tag names that occur in it are not filled by the
        // calls above.
        replaceValue(t, QStringLiteral("[bvn_content]"), excerpt(a.text));
        items += t;
    }
    QString text = feedTemplate;
    // Today's date goes in before the items, so a "[bvn_today]" in an article's text is left as it
    // was written.
    replaceValue(text, QStringLiteral("[bvn_today]"), modRender::DateText(feed.today, feed.dateFormat, false));
    // The items are markup already.
    modRender::ReplaceTag(text, QStringLiteral("[bvn_contentarea]"), items);
    return text;
}

QByteArray EncodeFeed(const QString &feedText)
{
    // Matches at the very start of the text, after an optional byte order mark and blanks. The
    // second group is the encoding name alone, so it can be replaced with its quotes left in
    // place.
    static const QRegularExpression declaration(
        QStringLiteral("^(\\x{FEFF}?\\s*<\\?xml[^>]*?\\bencoding\\s*=\\s*[\"'])([^\"']*)([\"'])"));
    QString text = feedText;
    const QRegularExpressionMatch m = declaration.match(text);
    // With no declaration the empty name selects UTF-8, and there is nothing to rewrite.
    Encoding enc = encodingFor(m.hasMatch() ? m.captured(2) : QString());
    if (m.hasMatch() && enc.name.isEmpty())
        text.replace(m.capturedStart(2), m.capturedLength(2), QStringLiteral("UTF-8"));

    // Characters the encoding lacks go in as character references (closing and reopening a
    // CDATA section around them), so no character is lost.
    QString out;
    out.reserve(text.size());
    bool cdata = false;
    for (qsizetype i = 0; i < text.size();) {
        // The section marks are copied whole, and cdata follows them, because the way to write a
        // missing character depends on which side of them it stands.
        if (!cdata && text.at(i) == u'<' && QStringView(text).mid(i).startsWith(kCdataOpen)) {
            cdata = true;
            out += kCdataOpen;
            i += kCdataOpen.size();
            continue;
        }
        if (cdata && text.at(i) == u']' && QStringView(text).mid(i).startsWith(kCdataClose)) {
            cdata = false;
            out += kCdataClose;
            i += kCdataClose.size();
            continue;
        }
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        // A valid pair is joined into one code point and consumed as two units; otherwise its
        // halves would be tested and written as two references.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (enc.carries(c)) {
            out += QStringView(text).mid(i, width);
        } else {
            // References are not resolved inside CDATA, hence the closing and reopening. With
            // windows-1252, a Greek alpha (0x3B1) becomes "&#945;" in plain text and
            // "]]>&#945;<![CDATA[" within a section.
            const QString ref = QStringLiteral("&#%1;").arg(quint32(c));
            out += cdata ? kCdataClose + ref + kCdataOpen : ref;
        }
        i += width;
    }
    return enc.encode(out);
}

std::optional<QByteArray> FeedBytes(const Feed &feed)
{
    if (feed.contentStyle != 0)
        return std::nullopt;
    if (feed.rssFile.isEmpty() || !QFileInfo::exists(feed.rssFile))
        return std::nullopt;
    const QString feedTemplate = modRender::ReadText(feed.rssFile);
    QString itemTemplate;
    // A missing item file is not an error: itemTemplate stays empty and BuildFeed falls back on
    // BuiltInItem. A missing feed template, by contrast, means no feed at all.
    if (!feed.itemFile.isEmpty() && QFileInfo::exists(feed.itemFile))
        itemTemplate = modRender::ReadText(feed.itemFile);
    return EncodeFeed(BuildFeed(feedTemplate, itemTemplate, feed));
}

bool CreateRSS(const Feed &feed)
{
    // The bytes are complete before the path is worked out and the file written, so an error
    // thrown while building leaves an existing feed file as it was.
    const std::optional<QByteArray> bytes = FeedBytes(feed);
    if (!bytes)
        return false;
    modRender::WriteBytes(FeedFilePath(feed), *bytes);
    return true;
}

}
