#pragma once

#include <QString>

class RichTextControl;

// The content editor's table, width and colour logic over its rich-text control, kept out of
// the window so that it runs and is tested without one. Every width is in twips; a fractional
// width becomes a whole number rounded to the nearest, halves to the even neighbour. Control
// calls that fail throw (BvnError), and the window's commands trap them.
namespace modEditorTables {

// Divider columns of the two- and three-column layouts are this wide; each text column gives
// up its share of them.
constexpr qint32 DividerWidth = 240;
constexpr qint32 TwoColumnShare = 120;
constexpr qint32 ThreeColumnShare = 160;
// Border attribute value of a thin line.
constexpr qint32 ThinBorder = 10;
// The page is never set narrower than this when the editor is narrower than its scroll bar.
constexpr qint32 MinPageWidth = 1440;

// What the Table Attributes dialog answers (see frmTableDlg).
struct TableShape {
    qint32 Gutters = 0; // 0 basic grid, 1 two columns with a divider, 2 three with dividers
    qint32 Rows = 2;
    qint32 Columns = 2;
    qint32 HeaderRow = 0;
    qint32 RowColor = -1;
    qint32 ShowGrid = 0;
};

qint32 RoundWidth(double twips);

// A column's width and a table's width (the sum of its columns), read as whole twips.
qint32 ColumnWidth(const RichTextControl &rtc, int table, int column);
qint32 TableWidth(const RichTextControl &rtc, int table);
bool IsTwoColumnLayout(const RichTextControl &rtc, int table);
bool IsThreeColumnLayout(const RichTextControl &rtc, int table);

// Builds a new table of that shape at the input position and answers its id. The first row
// takes RowColor only when HeaderRow is 1; borders are switched on when ShowGrid is 1.
int InsertTable(RichTextControl &rtc, const TableShape &shape);
// Sets the five border attributes of the whole table at the input position, reading the
// table again before each write.
void SetBorders(RichTextControl &rtc, qint32 value);
// Switches the borders of the table at the input position. False when the input position is
// in no table; else *shown tells whether the borders are now on.
bool ToggleBorders(RichTextControl &rtc, bool *shown);
// Gives every column of the table at the input position the mean width, unrounded.
void SpreadColumns(RichTextControl &rtc);
// Selects the table at the input position from its first cell to one beyond its last text.
void SelectTable(RichTextControl &rtc);

// Every column times target / table width, rounded; a table of no width stays.
void ScaleTable(RichTextControl &rtc, int table, double target);
// Stretches or shrinks the table at the input position to the page less its side margins.
void WidenToPage(RichTextControl &rtc);

// The room the vertical scroll bar takes from the control's width: the scroll-bar thumb and
// 3 pixels, in twips.
qint32 ScrollAllowance();
// Sets the page to the control's width less the allowance. With exact widths the tables keep
// their widths and the page is at least as wide as the widest; otherwise the tables that were
// fitted to lastPageWidth (within 50 twips; all when it is -1) are fitted to the new page,
// divider layouts keeping 240-twip dividers, and lastPageWidth becomes the page width.
void FitPage(RichTextControl &rtc, qint32 controlWidth, qint32 allowance, bool exactWidths,
             qint32 &lastPageWidth);

// Adds the colour's decimal text to a TAB-separated colour list unless it is there already.
void AddColor(QString &list, qint32 color);

}
