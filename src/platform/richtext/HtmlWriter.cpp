/*
 * Turns a QTextDocument into one HTML page, built up in a single string and returned as UTF-8.
 * Writer::run() puts down the page head and hands the root frame to frame(), which walks its
 * children in order and passes tables to table() and paragraphs to block(). Table cells lead back
 * into the same three methods, so nested tables and frames come out by recursion. block() opens a
 * span for each text fragment, takes its style from spanStyle() and its text from runText(), and
 * asks pictureSource() for the address of an image. A space flag is shared across these calls, so
 * output has to be appended strictly in document order.
 */
#include "platform/richtext/HtmlWriter.h"

#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "platform/richtext/RichTextDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace HtmlWriter {

namespace {

// The line end of the markup is a single line feed; CR LF stands in one place, after the body tag
// that run() writes.
const char *const kCrLf = "\n";

// A local file as a file address: characters that end or change an address are %-encoded,
// the rest stays as it is (the page is UTF-8).
QString fileAddress(const QString &path)
{
    QString out = QStringLiteral("file://");
    for (const QChar c : path) {
        const ushort u = c.unicode();
        // The percent sign is in the list so that a name that already contains one survives
        // decoding: "50%.png" goes out as "50%25.png". The ampersand and both quotes are encoded
        // too, which leaves escape() nothing to change in the result.
        if (u < 0x20 || u == ' ' || u == '%' || u == '"' || u == '#' || u == '?' || u == '<' || u == '>' ||
            u == '\'' || u == '&' || u == 0x7f) {
            const QByteArray utf8 = QString(c).toUtf8();
            for (const char b : utf8)
                out += QStringLiteral("%%1").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// A font name that can stand in a quoted CSS string inside a quoted attribute.
QString cssFontName(const QString &name)
{
    // Unsuitable characters are dropped rather than escaped, so "A'b;c" becomes "Abc". A name made
    // up of nothing else comes back empty, and spanStyle() then writes no font-family.
    QString out;
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c != QLatin1Char('\'') && c != QLatin1Char('"') && c != QLatin1Char('\\') &&
            c != QLatin1Char(';') && c != QLatin1Char('<') && c != QLatin1Char('>') && c != QLatin1Char('&'))
            out += c;
    return out;
}

int pixels(double twips)
{
    // Halves go to the even neighbour. At 15 twips to the pixel, 1440 twips give 96 pixels, and
    // 37.5 twips, which is 2.5 pixels, give 2.
    return int(VB::RoundHalfEven(twips / Twips::perPixelX()));
}

// Holds the state of one export. The output string and the picture counter are not reset anywhere,
// so an instance serves for one call of run(); write() makes a new one each time.
class Writer
{
public:
    Writer(const QTextDocument *doc, const Options &o) : m_doc(doc), m_o(o)
    {
        m_defaultFamily = doc->defaultFont().family();
        // A font set in pixels reports a point size of -1; 12 points then stand in, so that spans
        // never get a negative size.
        m_defaultPoints = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 12.0;
    }

    QByteArray run();

private:
    void frame(QTextFrame *frame);
    void table(QTextTable *table);
    void block(const QTextBlock &block);
    void runText(const QString &text);
    QString spanStyle(const QTextCharFormat &f) const;
    QString pictureSource(const QString &name);

    const QTextDocument *m_doc;
    Options m_o;
    QString m_out;
    QString m_defaultFamily;
    double m_defaultPoints;
    // Numbers the picture files, starting at 1 for each Writer: a second export into the same
    // folder writes over the files of the first.
    int m_pictures = 0;
    // True where a further space would be collapsed by an HTML reader: after a space, after a line
    // break and at the start of a paragraph. It carries over from one span to the next, because a
    // reader collapses spaces across tags as well.
    bool m_lastWasSpace = true;
};

QString Writer::spanStyle(const QTextCharFormat &f) const
{
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = cssFontName(families.isEmpty() ? m_defaultFamily : families.first());
    // A fragment without a size of its own has 0 here and takes the document's default.
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : m_defaultPoints;
    QString s;
    if (!family.isEmpty())
        s += QStringLiteral("font-family:'%1';").arg(family);
    // Sizes are rounded to the nearest half point: 10.3 doubles to 20.6, rounds to 21 and is
    // written as 10.5pt.
    s += QStringLiteral("font-size:%1pt;").arg(VB::NumberText(std::round(points * 2) / 2));
    if (f.fontWeight() >= QFont::DemiBold)
        s += QStringLiteral("font-weight:bold;");
    if (f.fontItalic())
        s += QStringLiteral("font-style:italic;");
    // Both lines have to stand in one declaration, since a second text-decoration would replace
    // the first.
    if (f.fontUnderline() && f.fontStrikeOut())
        s += QStringLiteral("text-decoration:underline line-through;");
    else if (f.fontUnderline())
        s += QStringLiteral("text-decoration:underline;");
    else if (f.fontStrikeOut())
        s += QStringLiteral("text-decoration:line-through;");
    // A colour goes out only where the format sets one, so plain text keeps the reader's own
    // colours.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        s += QStringLiteral("color:%1;").arg(RichTextDoc::colorHex(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s += QStringLiteral("background-color:%1;").arg(RichTextDoc::colorHex(f.background().color()));
    return s;
}

// Text of a run: escaped, line breaks as <br>, and a space after a space kept as &nbsp; so
// that the reader sees as many as were typed.
void Writer::runText(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == ' ') {
            // Two spaces between words become " &nbsp;", and a space that opens a paragraph
            // becomes "&nbsp;". The flag stays set after either form, so a third space is kept as
            // well.
            m_out += m_lastWasSpace ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
            m_lastWasSpace = true;
            continue;
        }
        m_lastWasSpace = false;
        switch (u) {
        case '&': m_out += QStringLiteral("&amp;"); break;
        case '<': m_out += QStringLiteral("&lt;"); break;
        case '>': m_out += QStringLiteral("&gt;"); break;
        case '"': m_out += QStringLiteral("&quot;"); break;
        // U+2028 is how Qt stores a line break inside a paragraph; it does not end the block.
        case 0x2028:
        case '\n':
            m_out += QStringLiteral("<br>");
            m_lastWasSpace = true;
            break;
        case 0x00A0: m_out += QStringLiteral("&nbsp;"); break;
        // A raw tab counts as a plain space in HTML unless the span says otherwise; block() adds
        // the white-space style to spans that contain one.
        case '\t': m_out += c; break;
        default:
            // What fails this test is dropped silently: control characters, the object replacement
            // character that marks an image or frame, the noncharacters U+FDD0 to U+FDEF, the
            // paragraph separator and DEL.
            if (u >= 0x20 && u != 0xFFFC && !(u >= 0xFDD0 && u <= 0xFDEF) && u != 0x2029 && u != 0x7f)
                m_out += c;
        }
    }
}

QString Writer::pictureSource(const QString &name)
{
    // The sources are tried in order: a local file, then the bytes in the resources document, then
    // those in the document itself. An empty result means that none had the picture, and block()
    // then leaves the image out.
    const QString file = RichTextDoc::pictureFile(name);
    if (!file.isEmpty())
        return fileAddress(file);
    QString type;
    const QTextDocument *source = m_o.resources ? m_o.resources : m_doc;
    QByteArray bytes = RichTextDoc::pictureBytes(source, name, &type);
    if (bytes.isEmpty() && source != m_doc)
        bytes = RichTextDoc::pictureBytes(m_doc, name, &type);
    if (bytes.isEmpty())
        return QString();
    if (!m_o.pictureFolder.isEmpty()) {
        const QString path = QDir(m_o.pictureFolder).filePath(QStringLiteral("~picture%1.%2").arg(++m_pictures).arg(type));
        QFile f(path);
        // A file that cannot be opened or fully written is no error: control falls through to the
        // data: address below, and the page still shows the picture.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size())
            return fileAddress(QFileInfo(path).absoluteFilePath());
    }
    return QStringLiteral("data:image/%1;base64,").arg(type == QLatin1String("png") ? QStringLiteral("png") : QStringLiteral("jpeg")) +
           QString::fromLatin1(bytes.toBase64());
}

void Writer::block(const QTextBlock &b)
{
    // Left alignment matches none of the tests below and is written without an attribute.
    const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    QString align;
    if (a & Qt::AlignRight)
        align = QStringLiteral(" align=\"right\"");
    else if (a & Qt::AlignHCenter)
        align = QStringLiteral(" align=\"center\"");
    else if (a & Qt::AlignJustify)
        align = QStringLiteral(" align=\"justify\"");
    if (b.begin().atEnd()) {
        // An empty paragraph keeps its line; the mark tells Qt's reader that the line break
        // is the paragraph itself.
        m_out += QStringLiteral("<p style=\"-qt-paragraph-type:empty;margin-top:0px;margin-bottom:0px;\"%1><br></p>").arg(align);
        m_out += QLatin1String(kCrLf);
        return;
    }
    m_out += QStringLiteral("<p style=\"margin-top:0px;margin-bottom:0px;\"%1>").arg(align);
    m_lastWasSpace = true;
    // Qt splits a link into several fragments wherever its format changes. These three variables
    // keep one anchor open across them, so a link with one bold word stays one link.
    bool linkOpen = false;
    int linkId = 0;
    QString linkHref;
    bool any = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
        const int id = f.intProperty(RichTextDoc::FieldId);
        // The field id is compared as well as the address, so two neighbouring links to the same
        // address stay separate.
        if (linkOpen && (!link || id != linkId || f.anchorHref() != linkHref)) {
            m_out += QStringLiteral("</a>");
            linkOpen = false;
        }
        if (link && !linkOpen) {
            linkId = id;
            linkHref = f.anchorHref();
            m_out += QStringLiteral("<a href=\"%1\">").arg(escape(linkHref));
            linkOpen = true;
        }
        if (f.isImageFormat()) {
            const QTextImageFormat img = f.toImageFormat();
            const QString src = pictureSource(img.name());
            // Leaving here skips just the image; an anchor already open stays open for the next
            // fragment or is closed after the loop.
            if (src.isEmpty())
                continue;
            m_out += QStringLiteral("<img src=\"%1\" alt=\"[image]\"").arg(escape(src));
            if (img.width() > 0)
                m_out += QStringLiteral(" width=\"%1\"").arg(qRound(img.width()));
            if (img.height() > 0)
                m_out += QStringLiteral(" height=\"%1\"").arg(qRound(img.height()));
            m_out += QLatin1Char('>');
            any = true;
            m_lastWasSpace = false;
            continue;
        }
        QString style = spanStyle(f);
        if (frag.text().contains(QLatin1Char('\t')))
            style += QStringLiteral("white-space:pre-wrap;"); // tabs stay tabs
        // The style quotes the font name with single quotes, so it fits inside this double-quoted
        // attribute.
        m_out += QStringLiteral("<span style=\"%1\">").arg(escape(style));
        runText(frag.text());
        m_out += QStringLiteral("</span>");
        any = true;
    }
    if (linkOpen)
        m_out += QStringLiteral("</a>");
    Q_UNUSED(any);
    m_out += QStringLiteral("</p>");
    m_out += QLatin1String(kCrLf);
}

void Writer::table(QTextTable *t)
{
    m_out += QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\">");
    m_out += QLatin1String(kCrLf);
    for (int r = 0; r < t->rows(); ++r) {
        m_out += QStringLiteral("<tr>");
        m_out += QLatin1String(kCrLf);
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // For a position inside a span, cellAt() returns the spanning cell with its top left
            // row and column. With a cell over columns 0 and 1, column 1 reports column 0 and is
            // passed over, so each cell is written once.
            if (cell.row() != r || cell.column() != c)
                continue; // covered by a spanning cell
            // A spanning cell is as wide as its columns together. They are summed in twips and
            // rounded once: two columns of 1500 twips make 3000, or 200 pixels at 15 twips each.
            double twips = 0;
            for (int k = 0; k < cell.columnSpan(); ++k)
                twips += RichTextDoc::columnWidth(t, c + k, m_o.textWidthTwips);
            QString td = QStringLiteral("<td width=\"%1\" valign=\"top\"").arg(pixels(twips));
            if (cell.columnSpan() > 1)
                td += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
            if (cell.rowSpan() > 1)
                td += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
            const qint32 bg = qint32(RichTextDoc::cellAttribute(t, cell, 4, m_o.textWidthTwips));
            // A negative number stands for a cell without a background.
            if (bg >= 0)
                td += QStringLiteral(" bgcolor=\"%1\"").arg(RichTextDoc::colorHex(RichTextDoc::colorFromNumber(bg)));
            QString borders;
            // The attribute numbers and the side names are paired by index, so both arrays must
            // keep the same order.
            const int sides[4] = {5, 6, 7, 8};
            const char *names[4] = {"left", "top", "right", "bottom"};
            for (int s = 0; s < 4; ++s) {
                const double w = RichTextDoc::cellAttribute(t, cell, sides[s], m_o.textWidthTwips);
                if (w > 0)
                    borders += QStringLiteral("border-%1:%2px solid #000000;")
                                   .arg(QLatin1String(names[s]))
                                   .arg(std::max(1, pixels(w)));
            }
            if (!borders.isEmpty())
                td += QStringLiteral(" style=\"%1\"").arg(borders);
            m_out += td + QLatin1Char('>');
            m_out += QLatin1String(kCrLf);
            // A cell that holds one empty paragraph is written empty: Qt's reader would make
            // two paragraphs of it.
            auto first = cell.begin();
            auto second = first;
            if (!first.atEnd())
                ++second;
            // A block's length counts its closing separator, so an empty paragraph has length 1.
            // The second iterator proves that nothing follows it in the cell.
            const bool empty = !first.atEnd() && second.atEnd() && !first.currentFrame() && first.currentBlock().length() <= 1;
            for (auto it = cell.begin(); !empty && !it.atEnd(); ++it) {
                if (QTextFrame *child = it.currentFrame()) {
                    if (auto *nested = qobject_cast<QTextTable *>(child))
                        table(nested);
                    else
                        frame(child);
                } else {
                    block(it.currentBlock());
                }
            }
            m_out += QStringLiteral("</td>");
            m_out += QLatin1String(kCrLf);
        }
        m_out += QStringLiteral("</tr>");
        m_out += QLatin1String(kCrLf);
    }
    m_out += QStringLiteral("</table>");
    m_out += QLatin1String(kCrLf);
}

void Writer::frame(QTextFrame *fr)
{
    for (auto it = fr->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(child))
                table(t);
            else
                frame(child);
            continue;
        }
        const QTextBlock b = it.currentBlock();
        // Qt's empty paragraph before a table at the start of the text was never written.
        auto next = it;
        ++next;
        // All three conditions must hold: the block is the first of its frame, it is empty, and a
        // table comes directly after it. An empty paragraph anywhere else is the user's own and is
        // written.
        if (b == fr->firstCursorPosition().block() && b.length() <= 1 && !next.atEnd() &&
            qobject_cast<QTextTable *>(next.currentFrame()))
            continue;
        block(b);
    }
}

QByteArray Writer::run()
{
    // Three characters of markup for each character of text is just a first estimate; the string
    // grows beyond it when needed.
    m_out.reserve(int(m_doc->characterCount() * 3));
    m_out += QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                            "<html>\n<head>\n"
                            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                            "<!-- written by TX_HTML32 Brevant -->\n"
                            "<title></title>\n</head>\n<body>\r\n");
    frame(m_doc->rootFrame());
    m_out += QStringLiteral("</body>\n</html>\n");
    // The encoding must agree with the charset named in the meta tag above.
    return m_out.toUtf8();
}

}

QString escape(const QString &text)
{
    // Works in one pass, so an ampersand it has written is not escaped again; text that is already
    // escaped must not be passed in, or "&amp;" becomes "&amp;amp;". Control characters other than
    // the tab are dropped, line breaks among them.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default:
            if (c.unicode() >= 0x20 || c == QLatin1Char('\t'))
                out += c;
        }
    }
    return out;
}

QByteArray write(const QTextDocument *doc, const Options &options)
{
    // The document must not be null, as the constructor reads its default font at once.
    return Writer(doc, options).run();
}

}
