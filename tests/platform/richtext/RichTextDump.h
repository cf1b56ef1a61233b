/*
 * Flattens a rich text document into one string, so that tests can compare documents or search for
 * an expected piece. The dump starts at the root frame and walks down in reading order: frames
 * hand over to tables, tables to the contents of their cells, and both end at paragraphs made of
 * runs. The same output string and the same table of link numbers are passed through the whole
 * walk, so a link's number depends on what was visited before it. A separate helper makes small
 * one-colour encoded images as test input.
 */
#pragma once

#include "platform/richtext/RichTextDoc.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

// A document as text, for comparing two of them: paragraphs with their alignment, runs with
// the formats the layer keeps, links (fields numbered by first appearance, since ids differ
// between documents), pictures by size, tables with their widths and cell attributes.
namespace RichTextDump {

// The order of the parts is fixed, because tests match pieces such as "Arial 15 i u" literally.
// Optional marks appear only when set, so a plain run is just family and size.
inline QString charFormat(const QTextCharFormat &f, QHash<int, int> &fields)
{
    QString s;
    const QStringList fam = f.fontFamilies().toStringList();
    s += fam.isEmpty() ? QStringLiteral("-") : fam.first();
    s += QStringLiteral(" %1").arg(f.fontPointSize());
    // Any weight from DemiBold up counts as bold, so two such weights dump alike.
    if (f.fontWeight() >= QFont::DemiBold) s += QStringLiteral(" b");
    if (f.fontItalic()) s += QStringLiteral(" i");
    if (f.fontUnderline()) s += QStringLiteral(" u");
    if (f.fontStrikeOut()) s += QStringLiteral(" s");
    // Asks whether a colour was set at all, not what it is: an explicit black prints fg0, while a
    // run without a colour prints nothing.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s += QStringLiteral(" fg%1").arg(RichTextDoc::colorNumber(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        s += QStringLiteral(" bg%1").arg(RichTextDoc::colorNumber(f.background().color()));
    if (f.isAnchor() && !f.anchorHref().isEmpty()) {
        const int id = f.intProperty(RichTextDoc::FieldId);
        // The first field met becomes 1, the next new one 2. Runs that share a field id get the
        // same number, so a link split by a format change still shows as one link.
        if (!fields.contains(id))
            fields.insert(id, int(fields.size()) + 1);
        s += QStringLiteral(" link%1=%2 kind%3").arg(fields.value(id)).arg(f.anchorHref()).arg(f.intProperty(RichTextDoc::LinkKind));
    }
    return s;
}

// Declared ahead because frames and tables call each other.
inline void frame(QTextFrame *fr, QString &out, QHash<int, int> &fields, int depth);

inline void block(const QTextBlock &b, QString &out, QHash<int, int> &fields)
{
    // The mask drops vertical alignment bits. With Qt's values left is P1, right P2 and centred
    // P4.
    out += QStringLiteral("P%1:").arg(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask));
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.charFormat().isImageFormat()) {
            const QTextImageFormat img = frag.charFormat().toImageFormat();
            // Sizes are stored as floating point; rounding keeps tiny differences from making two
            // dumps unequal.
            out += QStringLiteral("[img %1x%2]").arg(qRound(img.width())).arg(qRound(img.height()));
            continue;
        }
        out += QStringLiteral("{%1|%2}").arg(charFormat(frag.charFormat(), fields), frag.text());
    }
    out += QLatin1Char('\n');
}

inline void table(QTextTable *t, QString &out, QHash<int, int> &fields, int depth)
{
    out += QStringLiteral("T%1x%2 widths").arg(t->rows()).arg(t->columns());
    // 9000 is the total width handed to the layer for both widths and cell attributes; keep the
    // calls in this function alike.
    for (int c = 0; c < t->columns(); ++c)
        out += QStringLiteral(" %1").arg(RichTextDoc::columnWidth(t, c, 9000));
    out += QLatin1Char('\n');
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // Rows and columns are printed from 1 although Qt counts from 0. A cell without
            // shading shows bg-1, and the first and last of the four borders are left and bottom.
            out += QStringLiteral(" cell %1,%2 bg%3 borders %4 %5 %6 %7\n")
                       .arg(r + 1).arg(c + 1)
                       .arg(RichTextDoc::cellAttribute(t, cell, 4, 9000))
                       .arg(RichTextDoc::cellAttribute(t, cell, 5, 9000))
                       .arg(RichTextDoc::cellAttribute(t, cell, 6, 9000))
                       .arg(RichTextDoc::cellAttribute(t, cell, 7, 9000))
                       .arg(RichTextDoc::cellAttribute(t, cell, 8, 9000));
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                out += QStringLiteral("  ");
                if (QTextFrame *child = it.currentFrame())
                    frame(child, out, fields, depth + 1);
                else
                    block(it.currentBlock(), out, fields);
            }
        }
}

inline void frame(QTextFrame *fr, QString &out, QHash<int, int> &fields, int depth)
{
    for (auto it = fr->begin(); !it.atEnd(); ++it) {
        // The iterator stands either on a child frame or on a block; a null frame means a block.
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(child))
                table(t, out, fields, depth);
            else
                frame(child, out, fields, depth + 1);
        } else {
            block(it.currentBlock(), out, fields);
        }
    }
}

inline QString dump(QTextDocument *doc)
{
    QString out;
    // A new table for each dump restarts link numbers at 1, which makes dumps of two documents
    // comparable.
    QHash<int, int> fields;
    frame(doc->rootFrame(), out, fields, 0);
    return out;
}

// Returns the encoded file bytes, not pixels. The format is a name Qt's image writers know, such
// as PNG or JPG.
inline QByteArray picture(const char *format, int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}
