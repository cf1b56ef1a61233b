#include "platform/richtext/RtfWriter.h"

#include "platform/Codec1252.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextDoc.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>

namespace RtfWriter {

namespace {

class Writer
{
public:
    Writer(const QTextDocument *doc, const Options &o) : m_doc(doc), m_o(o)
    {
        m_defaultFamily = doc->defaultFont().family();
        m_defaultPoints = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 12.0;
        fontIndex(m_defaultFamily);
    }

    QByteArray run();

private:
    void frame(QTextFrame *frame, bool inTable);
    void table(QTextTable *table);
    void cellContent(QTextFrame::iterator it, QTextFrame::iterator end, bool &firstPara);
    void block(const QTextBlock &block, bool inTable, bool lastInCell);
    void runs(const QTextBlock &block);
    void format(const QTextCharFormat &f);
    void picture(const QTextImageFormat &img);
    void text(const QString &s);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &c);

    const QTextDocument *m_doc;
    Options m_o;
    QByteArray m_body;
    QString m_defaultFamily;
    double m_defaultPoints;
    QStringList m_fonts;
    QList<QColor> m_colors;
    QHash<QRgb, int> m_colorIndex;
    bool m_formatKnown = false;
    QTextCharFormat m_current;
};

QByteArray number(double v)
{
    return QByteArray::number(qint64(std::llround(v)));
}

// A field argument in quotes: \" and \\ stand for themselves.
QString fieldArgument(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Text escaped for RTF: the three special characters, Windows-1252 as \'xx, the rest as \uN
// with '?' for readers that do not know \u.
QByteArray escaped(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u < 0x20 || u == 0xFFFC || (u >= 0xFDD0 && u <= 0xFDEF) || u == 0x2029) {
            // control characters and Qt's own markers carry no text
        } else if (u >= 0x80 && Codec1252::canEncode(c)) {
            const uchar b = uchar(Codec1252::fromUnicode(QString(c)).at(0));
            out += "\\'";
            out += QByteArray::number(b, 16).rightJustified(2, '0');
        } else {
            out += "\\u";
            out += QByteArray::number(int(qint16(u)));
            out += '?';
        }
    }
    return out;
}

int Writer::fontIndex(const QString &family)
{
    const QString name = family.isEmpty() ? m_defaultFamily : family;
    int i = int(m_fonts.indexOf(name));
    if (i < 0) {
        m_fonts.append(name);
        i = int(m_fonts.size()) - 1;
    }
    return i;
}

int Writer::colorIndex(const QColor &c)
{
    const QRgb key = c.rgb() & 0xffffff;
    auto it = m_colorIndex.constFind(key);
    if (it != m_colorIndex.constEnd())
        return it.value();
    m_colors.append(c);
    const int index = int(m_colors.size()); // entry 0 is the automatic colour
    m_colorIndex.insert(key, index);
    return index;
}

void Writer::text(const QString &s)
{
    m_body += escaped(s);
}

void Writer::format(const QTextCharFormat &f)
{
    if (m_formatKnown && f == m_current)
        return;
    const QStringList families = f.fontFamilies().toStringList();
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : m_defaultPoints;
    QByteArray s = "\\plain\\f" + QByteArray::number(fontIndex(families.isEmpty() ? QString() : families.first())) +
                   "\\fs" + number(points * 2);
    if (f.fontWeight() >= QFont::DemiBold)
        s += "\\b";
    if (f.fontItalic())
        s += "\\i";
    if (f.fontUnderline())
        s += "\\ul";
    if (f.fontStrikeOut())
        s += "\\strike";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        s += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
    m_body += s;
    m_body += ' ';
    m_current = f;
    m_formatKnown = true;
}

void Writer::picture(const QTextImageFormat &img)
{
    QString type;
    const QTextDocument *source = m_o.resources ? m_o.resources : m_doc;
    QByteArray bytes = RichTextDoc::pictureBytes(source, img.name(), &type);
    if (bytes.isEmpty() && source != m_doc)
        bytes = RichTextDoc::pictureBytes(m_doc, img.name(), &type);
    if (bytes.isEmpty())
        return;
    QImage probe;
    probe.loadFromData(bytes);
    const double wPx = img.width() > 0 ? img.width() : probe.width();
    const double hPx = img.height() > 0 ? img.height() : probe.height();
    const QString file = RichTextDoc::pictureFile(img.name());
    if (!file.isEmpty()) {
        m_body += "{\\field{\\*\\fldinst INCLUDEPICTURE ";
        m_body += escaped(fieldArgument(file));
        m_body += "}{\\fldrslt ";
    }
    m_body += "{\\pict";
    m_body += type == QLatin1String("png") ? "\\pngblip" : "\\jpegblip";
    m_body += "\\picw" + QByteArray::number(probe.width()) + "\\pich" + QByteArray::number(probe.height());
    m_body += "\\picwgoal" + number(wPx * Twips::perPixelX()) + "\\pichgoal" + number(hPx * Twips::perPixelY());
    m_body += '\n';
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_body += hex.mid(i, 128);
        m_body += '\n';
    }
    m_body += '}';
    if (!file.isEmpty())
        m_body += "}}";
}

void Writer::runs(const QTextBlock &block)
{
    // Neighbouring fragments of one link field make one HYPERLINK field.
    bool open = false;
    int openId = 0;
    QString openHref;
    auto closeField = [&] {
        if (open) {
            m_body += "}}}";
            open = false;
            m_formatKnown = false; // the field's group restored the format before it
        }
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
        const int id = f.intProperty(RichTextDoc::FieldId);
        if (open && (!link || id != openId || f.anchorHref() != openHref))
            closeField();
        if (link && !open) {
            openId = id;
            openHref = f.anchorHref();
            m_body += "{\\field{\\*\\fldinst HYPERLINK ";
            if (openHref.startsWith(QLatin1Char('#')))
                m_body += "\\\\l " + escaped(fieldArgument(openHref.mid(1)));
            else
                m_body += escaped(fieldArgument(openHref));
            m_body += "}{\\fldrslt {";
            open = true;
            m_formatKnown = false;
        }
        if (f.isImageFormat()) {
            picture(f.toImageFormat());
            continue;
        }
        format(f);
        text(frag.text());
    }
    closeField();
}

void Writer::block(const QTextBlock &block, bool inTable, bool lastInCell)
{
    m_body += "\\pard";
    if (inTable)
        m_body += "\\intbl";
    const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        m_body += "\\qr";
    else if (a & Qt::AlignHCenter)
        m_body += "\\qc";
    else if (a & Qt::AlignJustify)
        m_body += "\\qj";
    m_formatKnown = false;
    if (block.begin().atEnd())
        format(block.charFormat());
    else
        m_body += ' ';
    runs(block);
    m_body += lastInCell ? "\\cell\n" : "\\par\n";
}

// A frame's paragraphs; a table inside a cell is written as the paragraphs of its cells.
void Writer::frame(QTextFrame *fr, bool inTable)
{
    for (auto it = fr->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            auto *t = qobject_cast<QTextTable *>(child);
            if (t && !inTable) {
                table(t);
            } else {
                frame(child, inTable);
            }
            continue;
        }
        const QTextBlock b = it.currentBlock();
        if (!inTable) {
            // Qt keeps an empty paragraph before a table at the start of the text; it is not
            // part of what was written, and the reader makes it again.
            auto next = it;
            ++next;
            if (b == fr->firstCursorPosition().block() && b.length() <= 1 && !next.atEnd() &&
                qobject_cast<QTextTable *>(next.currentFrame()))
                continue;
        }
        block(b, inTable, false);
    }
}

void Writer::table(QTextTable *t)
{
    const int rows = t->rows();
    const int cols = t->columns();
    for (int r = 0; r < rows; ++r) {
        QByteArray def = "\\trowd\\trgaph30\\trleft0";
        double right = 0;
        for (int c = 0; c < cols; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            const int sides[4] = {5, 6, 7, 8};
            const char *words[4] = {"\\clbrdrl", "\\clbrdrt", "\\clbrdrr", "\\clbrdrb"};
            for (int s = 0; s < 4; ++s) {
                const double w = RichTextDoc::cellAttribute(t, cell, sides[s], m_o.textWidthTwips);
                if (w > 0)
                    def += QByteArray(words[s]) + "\\brdrs\\brdrw" + number(w);
            }
            const qint32 bg = qint32(RichTextDoc::cellAttribute(t, cell, 4, m_o.textWidthTwips));
            if (bg >= 0)
                def += "\\clcbpat" + QByteArray::number(colorIndex(RichTextDoc::colorFromNumber(bg)));
            right += RichTextDoc::columnWidth(t, c, m_o.textWidthTwips);
            def += "\\cellx" + number(right);
        }
        m_body += def;
        m_body += '\n';
        for (int c = 0; c < cols; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                // covered by a cell that spans rows or columns: an empty cell keeps the grid
                m_body += "\\pard\\intbl\\cell\n";
                continue;
            }
            // The cell's paragraphs; its last ends with \cell instead of \par.
            QByteArray saved = m_body;
            m_body.clear();
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (QTextFrame *child = it.currentFrame())
                    frame(child, true);
                else
                    block(it.currentBlock(), true, false);
            }
            QByteArray content = m_body;
            m_body = saved;
            if (content.endsWith("\\par\n"))
                content.chop(5);
            m_body += content;
            m_body += "\\cell\n";
        }
        m_body += "\\row\n";
    }
}

QByteArray Writer::run()
{
    frame(m_doc->rootFrame(), false);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        QString name = m_fonts.at(i);
        name.replace(QLatin1Char(';'), QLatin1Char(','));
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escaped(name) + ";}";
    }
    out += "}\r\n{\\colortbl;";
    for (const QColor &c : m_colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\r\n{\\*\\generator TX_RTF Brevant;}\r\n";
    if (m_o.paperWidth > 0)
        out += "\\paperw" + QByteArray::number(m_o.paperWidth);
    out += "\\margl0\\margt0\\margr0\\margb0\\pard\r\n";
    out += m_body;
    out += "}";
    return out;
}

}

QByteArray write(const QTextDocument *doc, const Options &options)
{
    return Writer(doc, options).run();
}

}
