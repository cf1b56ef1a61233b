#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextFormat>

class QTextDocument;
class QTextFrame;
class QTextTable;
class QTextTableCell;

// What the rich-text layer keeps in a QTextDocument beyond Qt's own formats, shared by the
// control, the RTF reader and writer and the HTML writer:
// - a link field is a run of characters whose char format carries FieldId (unique in the
//   process), the link text as Qt's anchor href and LinkKind (1 address, 2 anchor);
// - a table cell carries its background and its four border widths in twips; column widths
//   are the table's fixed column constraints, converted from twips at the screen's twips per
//   pixel and read back to the same twips;
// - a picture read from RTF keeps its original bytes as the document's image resource.
namespace RichTextDoc {

enum Property {
    FieldId = QTextFormat::UserProperty + 0x100, // char format: the link field's id
    LinkKind,                                    // char format: 1 address, 2 anchor
    BorderLeft,                                  // cell format: border widths in twips
    BorderTop,
    BorderRight,
    BorderBottom,
    ColumnTwips,                                 // table format: QList<double>, widths in twips
};

// Colours as the callers hold them: red + 256 green + 65536 blue, -1 none.
qint32 colorNumber(const QColor &color);
QColor colorFromNumber(qint32 number);
// "#RRGGBB" for HTML.
QString colorHex(const QColor &color);

// A new link field id, never handed out before in this process.
int newFieldId();
// Gives every anchored run that carries no field id one (a run of neighbouring fragments with
// one address is one field), and a link kind from its address. Used after loading HTML.
void assignFieldIds(QTextDocument *doc);
// The kind a link text implies: 2 for "#...", else 1.
int linkKindOf(const QString &linkText);

// Every table of the document, nested ones included, in document order.
QList<QTextTable *> tables(QTextDocument *doc);

// Column widths in twips (fixed constraints; percentages of the given text width; variable
// columns share what is left evenly).
double columnWidth(QTextTable *table, int column, double textWidthTwips);
void setColumnWidth(QTextTable *table, int column, double twips);
// Gives a new table fixed widths that share the text width evenly.
void setEvenWidths(QTextTable *table, double textWidthTwips);

// Cell attributes of one cell: 1 width (of its column), 4 background (-1 none), 2 all four
// borders (read: the widest of the four), 5 left, 6 top, 7 right, 8 bottom border in twips.
bool isCellAttribute(int attribute);
double cellAttribute(QTextTable *table, const QTextTableCell &cell, int attribute, double textWidthTwips);
void setCellAttribute(QTextTable *table, const QTextTableCell &cell, int attribute, double value);

// The bytes of a picture the document shows, as PNG or JPEG (type "png" or "jpg"): its
// resource, else the local file it names; other picture formats are turned into PNG. Empty
// when there is no picture to be had.
QByteArray pictureBytes(const QTextDocument *doc, const QString &name, QString *type);
// The local file a picture's name stands for, or empty (pictures read from RTF are no files).
QString pictureFile(const QString &name);

// The table format every table of the layer starts with: no table border, collapsed cell
// borders, a small cell padding.
void prepareTableFormat(QTextTableFormat &format);

}
