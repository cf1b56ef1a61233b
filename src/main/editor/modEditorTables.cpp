/*
 * Builds tables and keeps their column widths and borders in step with the page. All of it goes
 * through the control's numbered cell attributes, where attribute 1 is a width and row or column 0
 * addresses all rows or columns. TableWidth sums rounded column widths, and the scaling and page
 * fitting rest on that sum. FitPage also needs the caller to keep lastPageWidth between calls, as
 * it tells fitted tables from those the user sized.
 */
#include "main/editor/modEditorTables.h"

#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "platform/richtext/RichTextControl.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>

namespace modEditorTables {

namespace {

// The five border attributes, in the order they are always written.
constexpr int BorderAttributes[] = {2, 5, 7, 6, 8};

}

qint32 RoundWidth(double twips)
{
    // Halves go to the even neighbour: 4.5 becomes 4 and 5.5 becomes 6.
    return VB::CLng(VB::RoundHalfEven(twips));
}

qint32 ColumnWidth(const RichTextControl &rtc, int table, int column)
{
    return RoundWidth(rtc.tableCellAttribute(table, 0, column, 1));
}

qint32 TableWidth(const RichTextControl &rtc, int table)
{
    qint32 sum = 0;
    const int n = rtc.tableColumns(table);
    for (int i = 1; i <= n; ++i)
        sum += ColumnWidth(rtc, table, i);
    return sum;
}

bool IsTwoColumnLayout(const RichTextControl &rtc, int table)
{
    // The match is exact, so 4380, 240, 4380 is a divider layout, but one twip of difference
    // between the text columns makes it an ordinary table.
    return rtc.tableColumns(table) == 3 && ColumnWidth(rtc, table, 2) == DividerWidth
           && ColumnWidth(rtc, table, 1) == ColumnWidth(rtc, table, 3);
}

bool IsThreeColumnLayout(const RichTextControl &rtc, int table)
{
    return rtc.tableColumns(table) == 5 && ColumnWidth(rtc, table, 2) == DividerWidth
           && ColumnWidth(rtc, table, 4) == DividerWidth && ColumnWidth(rtc, table, 1) == ColumnWidth(rtc, table, 3)
           && ColumnWidth(rtc, table, 3) == ColumnWidth(rtc, table, 5);
}

int InsertTable(RichTextControl &rtc, const TableShape &shape)
{
    // The header colour belongs to the header row: a colour chosen and then unticked with Header
    // Row is not applied, as the dialog's preview showed no colour then.
    const qint32 rowColor = shape.HeaderRow == 1 ? shape.RowColor : -1;
    int id = 0;
    if (shape.Gutters == 0) {
        id = rtc.tableInsert(VB::CInt(shape.Rows), VB::CInt(shape.Columns), -1);
        if (rowColor >= 0)
            rtc.setTableCellAttribute(id, 1, 0, 4, rowColor);
    } else {
        // k text columns need k - 1 dividers between them, hence 2 * k - 1 columns: 3 or 5. Text
        // columns have odd numbers and dividers even ones.
        const int k = shape.Gutters == 1 ? 2 : 3;
        id = rtc.tableInsert(shape.HeaderRow == 1 ? 2 : 1, 2 * k - 1, -1);
        const qint32 textWidth = rtc.pageWidth() - (rtc.pageMarginLeft() + rtc.pageMarginRight());
        const qint32 share = RoundWidth(double(textWidth) / k);
        // With 9360 twips of text width, two columns get 4680 - 120 = 4560 each, and 4560 + 240 +
        // 4560 is 9360 again. Three get 3120 - 160 = 2960 each, and 3 * 2960 + 2 * 240 is also
        // 9360.
        const qint32 columnWidth = share - (k == 2 ? TwoColumnShare : ThreeColumnShare);
        for (int c = 1; c <= 2 * k - 1; ++c) {
            if (c % 2 == 1) {
                rtc.setTableCellAttribute(id, 0, c, 1, columnWidth);
                // Also -1: the first row's text cells carry no colour of their own then.
                rtc.setTableCellAttribute(id, 1, c, 4, rowColor);
            } else {
                rtc.setTableCellAttribute(id, 0, c, 1, DividerWidth);
            }
        }
    }
    if (shape.ShowGrid == 1)
        for (int attribute : BorderAttributes)
            rtc.setTableCellAttribute(id, 0, 0, attribute, ThinBorder);
    return id;
}

void SetBorders(RichTextControl &rtc, qint32 value)
{
    for (int attribute : BorderAttributes)
        rtc.setTableCellAttribute(rtc.tableAtInputPosition(), 0, 0, attribute, value);
}

bool ToggleBorders(RichTextControl &rtc, bool *shown)
{
    const int id = rtc.tableAtInputPosition();
    if (id == 0)
        return false;
    // Attribute 2 alone decides for all five borders: 0 switches them on, any other width switches
    // them off.
    const bool show = RoundWidth(rtc.tableCellAttribute(id, 0, 0, 2)) == 0;
    SetBorders(rtc, show ? ThinBorder : 0);
    if (shown)
        *shown = show;
    return true;
}

void SpreadColumns(RichTextControl &rtc)
{
    const int id = rtc.tableAtInputPosition();
    if (id == 0)
        return;
    const int n = rtc.tableColumns(id);
    // Taken before the first write, since each write changes the sum. A total of 1000 over three
    // columns gives each 333.33 twips.
    const qint32 total = TableWidth(rtc, id);
    for (int i = 1; i <= rtc.tableColumns(id); ++i)
        rtc.setTableCellAttribute(id, 0, i, 1, double(total) / n);
}

void SelectTable(RichTextControl &rtc)
{
    if (rtc.selLength() > 0)
        rtc.setSelLength(0);
    int id = rtc.tableAtInputPosition();
    // Cell starts count from 1 and the selection start from 0, hence the 1 taken off. With a first
    // cell at 11 and a last one at 50 holding 5 characters, the selection starts at 10 and is 50 +
    // 5 - 10 = 45 long, one more than the text needs.
    rtc.setSelStart(rtc.tableCellStart(id, 1, 1) - 1);
    id = rtc.tableAtInputPosition();
    const int rows = rtc.tableRows(id);
    const int columns = rtc.tableColumns(id);
    rtc.setSelLength(rtc.tableCellStart(id, rows, columns) + rtc.tableCellLength(id, rows, columns) - rtc.selStart());
}

void ScaleTable(RichTextControl &rtc, int table, double target)
{
    const qint32 width = TableWidth(rtc, table);
    if (width <= 0)
        return;
    // Fixed before the loop, because the table's width changes with each column written. Columns
    // of 1000 and 2000 with a target of 4500 give 1.5, so they become 1500 and 3000.
    const double ratio = target / width;
    const int n = rtc.tableColumns(table);
    for (int i = 1; i <= n; ++i)
        rtc.setTableCellAttribute(table, 0, i, 1, RoundWidth(ratio * ColumnWidth(rtc, table, i)));
}

void WidenToPage(RichTextControl &rtc)
{
    const int id = rtc.tableAtInputPosition();
    if (id == 0)
        return;
    ScaleTable(rtc, id, rtc.pageWidth() - (rtc.pageMarginLeft() + rtc.pageMarginRight()));
}

qint32 ScrollAllowance()
{
    const int thumb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return RoundWidth(Twips::perPixelX() * (thumb + 3));
}

void FitPage(RichTextControl &rtc, qint32 controlWidth, qint32 allowance, bool exactWidths, qint32 &lastPageWidth)
{
    const qint32 available = controlWidth - allowance;
    if (exactWidths) {
        qint32 widest = 0;
        // Passing 0 starts the walk over the tables, and an answer of 0 ends it.
        for (int id = rtc.tableNext(0); id != 0; id = rtc.tableNext(id))
            widest = std::max(widest, TableWidth(rtc, id));
        const qint32 page = available > widest ? available : widest;
        rtc.setPageWidth(page > 0 ? page : MinPageWidth);
        // This path leaves lastPageWidth as it was.
        return;
    }
    rtc.setPageWidth(available > 0 ? available : MinPageWidth);
    // Read back from the control, so the tables are fitted to the width it reports and not to the
    // one asked for.
    const qint32 page = rtc.pageWidth();
    for (int id = rtc.tableNext(0); id != 0; id = rtc.tableNext(id)) {
        const qint32 width = TableWidth(rtc, id);
        // A table the user sized for itself was not fitted to the last page: it keeps its widths.
        if ((width - lastPageWidth > 50 || width - lastPageWidth < -50) && lastPageWidth != -1)
            continue;
        if (IsTwoColumnLayout(rtc, id)) {
            const qint32 column = RoundWidth(page / 2.0) - TwoColumnShare;
            rtc.setTableCellAttribute(id, 0, 1, 1, column);
            rtc.setTableCellAttribute(id, 0, 2, 1, DividerWidth);
            rtc.setTableCellAttribute(id, 0, 3, 1, column);
        } else if (IsThreeColumnLayout(rtc, id)) {
            const qint32 column = RoundWidth(page / 3.0) - ThreeColumnShare;
            for (int c = 1; c <= 5; ++c)
                rtc.setTableCellAttribute(id, 0, c, 1, c % 2 == 1 ? column : DividerWidth);
        } else {
            ScaleTable(rtc, id, page);
        }
    }
    // Set only after the loop, which compares each table with the previous page width.
    lastPageWidth = page;
}

void AddColor(QString &list, qint32 color)
{
    const QString text = QString::number(color);
    // Whole entries are compared, so 25 is still added to a list that holds 255.
    if (list.split(QLatin1Char('\t')).contains(text))
        return;
    if (list.isEmpty())
        list = text;
    else
        list += QLatin1Char('\t') + text;
}

}
