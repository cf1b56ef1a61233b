/*
 * Holds the document-level rules the rich-text control builds on: numbering link fields, listing
 * tables, converting widths, borders and colours, and fetching picture bytes. Measurements come in
 * and go out as twips while Qt lays out in pixels, so cell borders are stored twice, as exact
 * twips in a custom property and as drawn pixels. Formats are copies: each setter reads one,
 * changes it and writes it back. Apart from the field id counter there is no shared state, and the
 * functions work on the document or table they are given.
 */
#include "platform/richtext/RichTextDoc.h"

#include "platform/Twips.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QVariant>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace RichTextDoc {

namespace {

// One counter for all documents, atomic so that two threads cannot draw the same id.
QAtomicInt g_lastFieldId;

void collectTables(QTextFrame *frame, QList<QTextTable *> &out)
{
    // Goes down through every frame, not just tables, so a table inside a cell or a plain frame is
    // found as well.
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            out.append(table);
        collectTables(child, out);
    }
}

Property borderProperty(int attribute)
{
    switch (attribute) {
    case 5: return BorderLeft;
    case 6: return BorderTop;
    case 7: return BorderRight;
    // Any number other than 5, 6 or 7 lands on the bottom border, so callers sort out the other
    // attributes beforehand.
    default: return BorderBottom;
    }
}

// Draws what the twips say: any border at all is at least one pixel.
void applyBorder(QTextTableCellFormat &f, Property side, double twips)
{
    // The exact twips are kept apart because the pixel width is rounded and could not be read
    // back. At 15 twips per pixel, 5 twips round to 0 pixels and are raised to 1, while the
    // property still says 5.
    f.setProperty(side, twips);
    const qreal px = twips > 0 ? std::max(1.0, std::round(twips / Twips::perPixelX())) : 0.0;
    const auto style = twips > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
    const QBrush brush(Qt::black);
    switch (side) {
    case BorderLeft: f.setLeftBorder(px); f.setLeftBorderStyle(style); f.setLeftBorderBrush(brush); break;
    case BorderTop: f.setTopBorder(px); f.setTopBorderStyle(style); f.setTopBorderBrush(brush); break;
    case BorderRight: f.setRightBorder(px); f.setRightBorderStyle(style); f.setRightBorderBrush(brush); break;
    default: f.setBottomBorder(px); f.setBottomBorderStyle(style); f.setBottomBorderBrush(brush); break;
    }
}

}

qint32 colorNumber(const QColor &color)
{
    if (!color.isValid())
        return -1;
    // Red 255, green 128, blue 0 give 255 + 128 * 256 = 33023.
    return qint32(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QColor colorFromNumber(qint32 number)
{
    // Every negative number means no colour, and colorNumber turns the invalid colour back into
    // -1.
    if (number < 0)
        return QColor();
    return QColor(number & 0xff, (number >> 8) & 0xff, (number >> 16) & 0xff);
}

QString colorHex(const QColor &color)
{
    // Each part is padded to two digits, so 255, 128, 0 becomes #FF8000. An invalid QColor() comes
    // out as #000000, so test for it first if "none" matters.
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

int newFieldId()
{
    // fetchAndAddOrdered returns the old value, so the first id is 1 and 0 stays free to mean "no
    // field".
    return g_lastFieldId.fetchAndAddOrdered(1) + 1;
}

int linkKindOf(const QString &linkText)
{
    return linkText.startsWith(QLatin1Char('#')) ? 2 : 1;
}

void assignFieldIds(QTextDocument *doc)
{
    // The runs are found first and changed afterwards: a format change splits and joins the
    // fragments being walked.
    struct Span {
        int start;
        int end;
        QString href;
    };
    QList<Span> spans;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            // Runs that already have an id are left alone, so calling this again does not renumber
            // them.
            if (!f.isAnchor() || f.anchorHref().isEmpty() || f.hasProperty(FieldId))
                continue;
            const int end = frag.position() + frag.length();
            // Joins runs that touch and share an address: 10 to 12 and a bold 12 to 14 become one
            // field, 10 to 14. Links in neighbouring paragraphs stay apart, since the paragraph
            // separator takes up a position between them.
            if (!spans.isEmpty() && spans.last().end == frag.position() && spans.last().href == f.anchorHref())
                spans.last().end = end;
            else
                spans.append({frag.position(), end, f.anchorHref()});
        }
    }
    if (spans.isEmpty())
        return;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (const Span &span : spans) {
        QTextCharFormat add;
        add.setProperty(FieldId, newFieldId());
        add.setProperty(LinkKind, linkKindOf(span.href));
        QTextCursor c(doc);
        c.setPosition(span.start);
        c.setPosition(span.end, QTextCursor::KeepAnchor);
        // Merging adds the two properties and leaves each run's font as it was.
        c.mergeCharFormat(add);
    }
    edit.endEditBlock();
}

QList<QTextTable *> tables(QTextDocument *doc)
{
    QList<QTextTable *> out;
    collectTables(doc->rootFrame(), out);
    // An outer table starts before the tables nested in it, so it also comes before them in the
    // list.
    std::stable_sort(out.begin(), out.end(),
                     [](QTextTable *a, QTextTable *b) { return a->firstPosition() < b->firstPosition(); });
    return out;
}

double columnWidth(QTextTable *table, int column, double textWidthTwips)
{
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    const int n = table->columns();
    // A column outside the table has width 0 rather than being an error.
    if (column < 0 || column >= n)
        return 0;
    const double perPixel = Twips::perPixelX();
    auto fixedOrPercent = [&](const QTextLength &l, double *out) {
        if (l.type() == QTextLength::FixedLength) {
            *out = l.rawValue() * perPixel;
            return true;
        }
        if (l.type() == QTextLength::PercentageLength) {
            *out = l.rawValue() / 100.0 * textWidthTwips;
            return true;
        }
        return false;
    };
    double w = 0;
    // Rounding to a thousandth takes out the error from dividing by twips per pixel and
    // multiplying again, so a width set in whole twips reads back exactly.
    if (column < widths.size() && fixedOrPercent(widths.at(column), &w))
        return std::round(w * 1000.0) / 1000.0;
    // A variable column shares what the others leave of the text width.
    double used = 0;
    int variable = 0;
    for (int i = 0; i < n; ++i) {
        double x = 0;
        // Columns the constraint list does not reach count as variable.
        if (i < widths.size() && fixedOrPercent(widths.at(i), &x))
            used += x;
        else
            ++variable;
    }
    // With a text width of 9000, one fixed column of 3000 and two variable ones, each variable
    // column gets 3000. If the others already take more than the text width, the answer is 0.
    return std::round(std::max(0.0, textWidthTwips - used) / std::max(1, variable));
}

void setColumnWidth(QTextTable *table, int column, double twips)
{
    QTextTableFormat f = table->format();
    QList<QTextLength> widths = f.columnWidthConstraints();
    // The list may be shorter than the table; the gaps are filled with variable lengths so that
    // the index below exists. The column must lie within the table, as it is not checked here.
    while (widths.size() < table->columns())
        widths.append(QTextLength());
    widths[column] = QTextLength(QTextLength::FixedLength, std::max(0.0, twips) / Twips::perPixelX());
    f.setColumnWidthConstraints(widths);
    table->setFormat(f);
}

void setEvenWidths(QTextTable *table, double textWidthTwips)
{
    QTextTableFormat f = table->format();
    QList<QTextLength> widths;
    // Rounding can leave the sum slightly off the text width: 10000 over 3 columns gives 3333
    // each, 9999 in all.
    const double each = std::round(textWidthTwips / std::max(1, table->columns()));
    for (int i = 0; i < table->columns(); ++i)
        widths.append(QTextLength(QTextLength::FixedLength, each / Twips::perPixelX()));
    f.setColumnWidthConstraints(widths);
    table->setFormat(f);
}

bool isCellAttribute(int attribute)
{
    // 3 is not an attribute. Check here before reading or setting, because the two functions below
    // treat an unknown number as the bottom border.
    return attribute == 1 || attribute == 2 || (attribute >= 4 && attribute <= 8);
}

double cellAttribute(QTextTable *table, const QTextTableCell &cell, int attribute, double textWidthTwips)
{
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    switch (attribute) {
    case 1:
        return columnWidth(table, cell.column(), textWidthTwips);
    case 4:
        // A cell can carry a brush that paints nothing, so both the property and its style are
        // tested before a colour is reported.
        return f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush
                   ? colorNumber(f.background().color())
                   : -1;
    case 2:
        // Reads the stored twips, not the drawn pixels; a border without the custom property
        // counts as 0.
        return std::max({f.doubleProperty(BorderLeft), f.doubleProperty(BorderTop), f.doubleProperty(BorderRight),
                         f.doubleProperty(BorderBottom)});
    default:
        return f.doubleProperty(borderProperty(attribute));
    }
}

void setCellAttribute(QTextTable *table, const QTextTableCell &cell, int attribute, double value)
{
    if (attribute == 1) {
        setColumnWidth(table, cell.column(), value);
        return;
    }
    QTextTableCellFormat f = cell.format().toTableCellFormat();
    if (attribute == 4) {
        // Any negative value removes the background, matching the -1 that cellAttribute returns
        // for none.
        if (value < 0)
            f.clearBackground();
        else
            f.setBackground(colorFromNumber(qint32(value)));
    } else if (attribute == 2) {
        for (Property side : {BorderLeft, BorderTop, BorderRight, BorderBottom})
            applyBorder(f, side, std::max(0.0, value));
    } else {
        applyBorder(f, borderProperty(attribute), std::max(0.0, value));
    }
    // The cell comes in as const, so a copy does the writing; it is a handle to the same cell in
    // the table.
    QTextTableCell(cell).setFormat(f);
}

QString pictureFile(const QString &name)
{
    // Recognises file addresses in any letter case and absolute paths. Relative names and other
    // schemes give an empty string, so pictureBytes reads no file for them.
    if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(name).toLocalFile();
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return QString();
}

QByteArray pictureBytes(const QTextDocument *doc, const QString &name, QString *type)
{
    QByteArray bytes;
    // The document's own resource comes first, since a picture read from RTF has no file behind
    // it. It may be raw bytes, a QImage or a QPixmap.
    const QVariant res = doc ? doc->resource(QTextDocument::ImageResource, QUrl(name)) : QVariant();
    QImage image;
    if (res.typeId() == QMetaType::QByteArray) {
        bytes = res.toByteArray();
    } else if (res.typeId() == QMetaType::QImage) {
        image = res.value<QImage>();
    } else if (res.typeId() == QMetaType::QPixmap) {
        image = res.value<QPixmap>().toImage();
    }
    // The file is tried only when the resource gave nothing at all.
    if (bytes.isEmpty() && image.isNull()) {
        const QString file = pictureFile(name);
        if (!file.isEmpty()) {
            QFile f(file);
            // Files over 64 MiB are passed over, as in the editor's loadResource.
            if (f.open(QIODevice::ReadOnly) && f.size() <= 64 * 1024 * 1024)
                bytes = f.readAll();
        }
    }
    // PNG and JPEG are told by their leading bytes, not by the name, and handed back unchanged, so
    // nothing is lost by encoding them again.
    if (bytes.startsWith("\x89PNG")) {
        *type = QStringLiteral("png");
        return bytes;
    }
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        *type = QStringLiteral("jpg");
        return bytes;
    }
    if (image.isNull() && !bytes.isEmpty())
        image.loadFromData(bytes);
    // Bytes that cannot be decoded end here as well; type is then left untouched, so callers
    // should look at the result first.
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    *type = QStringLiteral("png");
    return png;
}

void prepareTableFormat(QTextTableFormat &format)
{
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    // Borders belong to the cells, set through applyBorder; collapsing lets neighbouring cells
    // share one line instead of drawing two.
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(2);
}

}
