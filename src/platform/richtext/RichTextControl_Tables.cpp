/*
 * Creates tables and reads, changes and walks them by a numeric id, and edits rows and columns at
 * the cursor. Ids are given out on first request by idOf and looked up again by table, which
 * throws for an unknown one. Callers count rows and columns from 1, with 0 meaning all of them
 * where cells is used for a range, while Qt's table calls count from 0. The argument checks come
 * before beginKind, so a throwing invalidCall does not leave it without its endKind.
 */
#include "platform/richtext/RichTextControl.h"

#include "platform/Twips.h"
#include "platform/richtext/RichTextControl_Private.h"
#include "platform/richtext/RichTextDoc.h"

#include <QSet>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// A dynamic property on the QTextTable object itself, not part of its format, so the id lasts as
// long as that object does.
const char *const kTableIdProperty = "bvnTableId";

}

// ---- Tables ----

int RichTextControl::idOf(QTextTable *t) const
{
    // Once given, an id stays with its table.
    const QVariant v = t->property(kTableIdProperty);
    if (v.isValid())
        return v.toInt();
    QSet<int> used;
    for (QTextTable *other : RichTextDoc::tables(document())) {
        const QVariant o = other->property(kTableIdProperty);
        if (o.isValid())
            used.insert(o.toInt());
    }
    // Counts on from the last id handed out and wraps from 32767 to 1, skipping ids in use. The
    // size test ends the loop even if every id is taken.
    int id = m_lastTableId;
    do {
        id = id >= 32767 ? 1 : id + 1;
    } while (used.contains(id) && used.size() < 32767);
    m_lastTableId = id;
    t->setProperty(kTableIdProperty, id);
    return id;
}

QTextTable *RichTextControl::table(int id) const
{
    // Gives ids to tables that have none as it passes them. The last line needs no return, since
    // invalidCall never comes back.
    if (id > 0)
        for (QTextTable *t : RichTextDoc::tables(document()))
            if (idOf(t) == id)
                return t;
    invalidCall(QStringLiteral("table %1").arg(id));
}

QTextTable *RichTextControl::currentTable() const
{
    return m_edit->textCursor().currentTable();
}

QList<QTextTableCell> RichTextControl::cells(QTextTable *t, int row, int column) const
{
    // Zero passes the check on purpose, as it stands for every row or column.
    if (row < 0 || row > t->rows() || column < 0 || column > t->columns())
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    QList<QTextTableCell> out;
    // In a table of 3 rows, row 0 and column 2 give the cells (0, 1), (1, 1) and (2, 1) in Qt's
    // counting. A merged cell is listed once for each grid place it covers in the range.
    for (int r = row ? row : 1; r <= (row ? row : t->rows()); ++r)
        for (int c = column ? column : 1; c <= (column ? column : t->columns()); ++c)
            out.append(t->cellAt(r - 1, c - 1));
    return out;
}

int RichTextControl::tableInsert(int rows, int columns, int position)
{
    if (rows < 1 || columns < 1 || rows > 32767 || columns > 63)
        invalidCall(QStringLiteral("table of %1 by %2").arg(rows).arg(columns));
    QTextCursor c = m_edit->textCursor();
    if (position >= 0) {
        // The last valid cursor position is one less than the character count, so a position past
        // the end means the end.
        c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    } else {
        c.clearSelection();
    }
    // Tested after the cursor has moved, so it is the target place that counts. No table is put
    // inside another; 0 tells the caller nothing was inserted.
    if (c.currentTable())
        return 0;
    QTextTableFormat f;
    RichTextDoc::prepareTableFormat(f);
    QList<QTextLength> widths;
    // Rounded to whole twips before the change to pixels, so each width reads back as a whole
    // number: 9000 twips over 4 columns gives 2250 each.
    const double each = std::round(double(textWidth()) / columns);
    for (int i = 0; i < columns; ++i)
        widths.append(QTextLength(QTextLength::FixedLength, each / Twips::perPixelX()));
    f.setColumnWidthConstraints(widths);
    beginKind(1);
    QTextTable *t = c.insertTable(rows, columns, f);
    endKind();
    m_edit->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    return idOf(t);
}

int RichTextControl::tableAtInputPosition() const
{
    QTextTable *t = currentTable();
    return t ? idOf(t) : 0;
}

int RichTextControl::tableNext(int afterId) const
{
    const QList<QTextTable *> all = RichTextDoc::tables(document());
    if (afterId == 0)
        return all.isEmpty() ? 0 : idOf(all.first());
    // An id that no table carries, such as that of a deleted table, ends the walk with 0.
    for (int i = 0; i < all.size(); ++i)
        if (idOf(all.at(i)) == afterId)
            return i + 1 < all.size() ? idOf(all.at(i + 1)) : 0;
    return 0;
}

int RichTextControl::tableRows(int id) const { return table(id)->rows(); }
int RichTextControl::tableColumns(int id) const { return table(id)->columns(); }

int RichTextControl::tableCellRow() const
{
    QTextTable *t = currentTable();
    // 0 means the cursor is in no table; a merged cell reports its first row.
    return t ? t->cellAt(m_edit->textCursor()).row() + 1 : 0;
}

int RichTextControl::tableCellColumn() const
{
    QTextTable *t = currentTable();
    return t ? t->cellAt(m_edit->textCursor()).column() + 1 : 0;
}

int RichTextControl::tableCellStart(int id, int row, int column) const
{
    // One definite cell is needed here, so the 0 that cells would read as "all" is refused.
    if (row < 1 || column < 1)
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    return cells(table(id), row, column).first().firstPosition() + 1;
}

int RichTextControl::tableCellLength(int id, int row, int column) const
{
    if (row < 1 || column < 1)
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    const QTextTableCell cell = cells(table(id), row, column).first();
    // Both positions lie inside the cell, so an empty cell has length 0.
    return cell.lastPosition() - cell.firstPosition();
}

QString RichTextControl::tableCellText(int id, int row, int column) const
{
    if (row < 1 || column < 1)
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    const QTextTableCell cell = cells(table(id), row, column).first();
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return c.selection().toPlainText();
}

void RichTextControl::setTableCellText(int id, int row, int column, const QString &text)
{
    if (row < 1 || column < 1)
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    const QTextTableCell cell = cells(table(id), row, column).first();
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    beginKind(1);
    // Replaces the selected content; the selection ends inside the cell, so the table's own
    // structure is not touched.
    c.insertText(text);
    endKind();
}

double RichTextControl::tableCellAttribute(int id, int row, int column, int attribute) const
{
    if (!RichTextDoc::isCellAttribute(attribute))
        invalidCall(QStringLiteral("cell attribute %1").arg(attribute));
    QTextTable *t = table(id);
    // If row or column is 0, the first cell of the range answers for all.
    return RichTextDoc::cellAttribute(t, cells(t, row, column).first(), attribute, textWidth());
}

void RichTextControl::setTableCellAttribute(int id, int row, int column, int attribute, double value)
{
    if (!RichTextDoc::isCellAttribute(attribute))
        invalidCall(QStringLiteral("cell attribute %1").arg(attribute));
    QTextTable *t = table(id);
    // Fetched before beginKind, because cells throws on a bad row or column.
    const QList<QTextTableCell> list = cells(t, row, column);
    beginKind(3);
    QTextCursor edit(document());
    edit.beginEditBlock();
    if (attribute == 1) {
        // A width belongs to the column, whichever rows were named.
        QSet<int> done;
        for (const QTextTableCell &cell : list)
            if (!done.contains(cell.column())) {
                // With row 0 the same column comes up once per row; the set makes sure its width
                // is written once.
                done.insert(cell.column());
                RichTextDoc::setColumnWidth(t, cell.column(), value);
            }
    } else {
        for (const QTextTableCell &cell : list)
            RichTextDoc::setCellAttribute(t, cell, attribute, value);
    }
    edit.endEditBlock();
    endKind();
}

bool RichTextControl::tableInsertRow(int where, int count)
{
    QTextTable *t = currentTable();
    if (!t || count < 1 || (where != 1 && where != 2))
        return false;
    const QTextTableCell current = t->cellAt(m_edit->textCursor());
    // 1 inserts above the current cell and 2 below it, past all the rows a merged cell spans. From
    // row 2 with a span of 1, the new rows start at 2 or at 3.
    const int row = current.row() + (where == 2 ? current.rowSpan() : 0);
    const int model = where == 2 ? row - 1 : row;
    beginKind(1);
    QTextCursor edit(document());
    edit.beginEditBlock();
    t->insertRows(row, count);
    // The new cells look like the row they were put beside.
    const int from = where == 2 ? model : row + count;
    for (int r = row; r < row + count; ++r)
        for (int c = 0; c < t->columns(); ++c) {
            QTextTableCell cell = t->cellAt(r, c);
            // A cell that reaches into the new row from above starts in an earlier row and keeps
            // its own format.
            if (cell.row() == r)
                cell.setFormat(t->cellAt(from, c).format());
        }
    edit.endEditBlock();
    endKind();
    return true;
}

bool RichTextControl::tableInsertColumn(int where)
{
    QTextTable *t = currentTable();
    // 63 columns is the same limit as in tableInsert.
    if (!t || (where != 1 && where != 2) || t->columns() >= 63)
        return false;
    const QTextTableCell current = t->cellAt(m_edit->textCursor());
    const int column = current.column() + (where == 2 ? current.columnSpan() : 0);
    const int model = where == 2 ? column - 1 : column;
    beginKind(1);
    QTextCursor edit(document());
    edit.beginEditBlock();
    t->insertColumns(column, 1);
    // As with rows: for an insert before column 1 the model has moved to column 2, for an insert
    // after it the model is still column 1.
    const int from = where == 2 ? model : column + 1;
    for (int r = 0; r < t->rows(); ++r) {
        QTextTableCell cell = t->cellAt(r, column);
        if (cell.column() == column)
            cell.setFormat(t->cellAt(r, from).format());
    }
    edit.endEditBlock();
    endKind();
    return true;
}

void RichTextControl::tableDeleteRows()
{
    const QTextCursor c = m_edit->textCursor();
    QTextTable *t = c.currentTable();
    if (!t) {
        // The cursor's moving end may be outside the table while the selection began inside it.
        QTextCursor start(document());
        start.setPosition(c.selectionStart());
        t = start.currentTable();
    }
    if (!t && c.hasSelection()) {
        // A selection that runs over a whole table (Qt widens such a selection to the table).
        for (QTextTable *candidate : RichTextDoc::tables(document()))
            if (candidate->firstPosition() >= c.selectionStart() && candidate->firstPosition() < c.selectionEnd()) {
                t = candidate;
                break;
            }
    }
    if (!t)
        invalidCall(QStringLiteral("no table at the input position"));
    // Turns a document position into a row of t; positions outside the table fall to the given
    // first or last row, so a selection reaching beyond it takes in the rows up to that edge.
    auto rowAt = [&](int position, int before, int after) {
        if (position < t->firstPosition())
            return before;
        if (position > t->lastPosition())
            return after;
        const QTextTableCell cell = t->cellAt(position);
        return cell.isValid() ? cell.row() : after;
    };
    int first = rowAt(c.selectionStart(), 0, t->rows() - 1);
    // The selection's end is exclusive, so the last selected character is one before it; otherwise
    // a selection ending right at the start of a row would delete that row too.
    int last = c.hasSelection() ? rowAt(std::max(c.selectionStart(), c.selectionEnd() - 1), 0, t->rows() - 1) : first;
    if (last < first)
        std::swap(first, last);
    // The place where the table's frame begins. It must be read now, because removing all rows
    // removes the table and t can no longer be used.
    const int at = t->firstPosition() - 1;
    const bool whole = first == 0 && last == t->rows() - 1;
    beginKind(2);
    QTextCursor edit(document());
    edit.beginEditBlock();
    t->removeRows(first, last - first + 1);
    if (whole) {
        // The paragraphs before and after the table stay apart.
        const QTextBlock b = document()->findBlock(at);
        // Splits only when text now stands on both sides of the gap. In a block from 0 with length
        // 11, at = 5 splits it, while at = 0 or 10 would just add an empty paragraph.
        if (at > b.position() && at < b.position() + b.length() - 1) {
            QTextCursor k(document());
            k.setPosition(at);
            k.insertBlock();
        }
    }
    edit.endEditBlock();
    endKind();
}

void RichTextControl::tableDeleteColumn()
{
    QTextTable *t = currentTable();
    if (!t)
        invalidCall(QStringLiteral("no table at the input position"));
    beginKind(2);
    // Takes one column, the first one a merged cell covers; removing the only column removes the
    // table.
    t->removeColumns(t->cellAt(m_edit->textCursor()).column(), 1);
    endKind();
}

bool RichTextControl::tableCanInsertRow() const { return currentTable() != nullptr; }
bool RichTextControl::tableCanInsertColumn() const
{
    QTextTable *t = currentTable();
    // Mirrors the limit tableInsertColumn applies.
    return t && t->columns() < 63;
}
bool RichTextControl::tableCanDeleteRows() const { return currentTable() != nullptr; }
bool RichTextControl::tableCanDeleteColumn() const { return currentTable() != nullptr; }
