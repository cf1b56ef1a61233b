// The Tables menu's commands: a new table from the Table Attributes dialog, borders, rows and
// columns of the table at the input position. The menu enables each item only where the control
// allows it (mnuTables_Click), so the commands check nothing themselves.

#include "main/editor/frmNewContent.h"

#include "main/editor/frmTableDlg.h"
#include "main/editor/modEditorTables.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"

#include <QAction>

void frmNewContent::mnuTableInsertTable_Click()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuTableInsertTable_Click"));
    frmTableDlg dialog(this);
    dialog.showModal();
    // showModal returns nothing, so the dialog's OK flag is what tells a confirmed table from a
    // cancelled one.
    if (!dialog.OK)
        return;
    modEditorTables::TableShape shape;
    shape.Gutters = dialog.Gutters;
    shape.Rows = dialog.Rows;
    shape.Columns = dialog.Columns;
    shape.HeaderRow = dialog.HeaderRow;
    shape.RowColor = dialog.RowColor;
    shape.ShowGrid = dialog.ShowGrid;
    // A false answer from run ends the command here, so the menu caption changes only after the
    // insertion went through.
    if (!trap.run([&] { modEditorTables::InsertTable(*TXTextControl1, shape); }))
        return;
    // The caption names what the next click will do: a table made with borders offers to hide
    // them. For any other ShowGrid value the caption stays as it was.
    if (shape.ShowGrid == 1)
        mnuTableProperties->setText(QStringLiteral("Hide &Borders"));
}

void frmNewContent::mnuTableProperties_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuTableProperties_Click"), [&] {
        bool shown = false;
        // ToggleBorders reports the new state through shown. When it returns false that state
        // isn't used, and the caption keeps its text.
        if (modEditorTables::ToggleBorders(*TXTextControl1, &shown))
            mnuTableProperties->setText(shown ? QStringLiteral("Hide &Borders") : QStringLiteral("Show &Borders"));
    });
}

void frmNewContent::mnuTableDeleteTable_Click()
{
    // The order matters: the row deletion works on the selection, so the whole table has to be
    // selected first for all its rows to go.
    ErrorTrap(QStringLiteral("frmNewContent_mnuTableDeleteTable_Click"))
        .steps({
            [&] { modEditorTables::SelectTable(*TXTextControl1); },
            [&] { TXTextControl1->tableDeleteRows(); },
        });
}

void frmNewContent::mnuTableInsertTableRowAbove_Click()
{
    // The first argument chooses the side: 1 here for above, 2 in the next command for below. The
    // column commands use the same pair for left and right.
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuTableInsertTableRowAbove_Click"),
                    [&] { TXTextControl1->tableInsertRow(1, 1); });
}

void frmNewContent::mnuTableInsertTableRowBelow_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuTableInsertTableRowBelow_Click"),
                    [&] { TXTextControl1->tableInsertRow(2, 1); });
}

void frmNewContent::mnuTableDeleteRows_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuTableDeleteRows_Click"), [&] { TXTextControl1->tableDeleteRows(); });
}

void frmNewContent::mnuTableInsertTableColumnToTheLeft_Click()
{
    // A new column makes the table wider than the page: it is fitted again at once.
    if (ErrorTrap::call(QStringLiteral("frmNewContent_mnuTableInsertTableColumnToTheLeft_Click"),
                        [&] { TXTextControl1->tableInsertColumn(1); }))
        mnuWidenToPage_Click();
}

void frmNewContent::mnuTableInsertTableColumnToTheRight_Click()
{
    // The fit to the page runs only when the insertion reported success, as in the command for the
    // left side.
    if (ErrorTrap::call(QStringLiteral("frmNewContent_mnuTableInsertTableColumnToTheRight_Click"),
                        [&] { TXTextControl1->tableInsertColumn(2); }))
        mnuWidenToPage_Click();
}

void frmNewContent::mnuSpreadColumns_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuSpreadColumns_Click"),
                    [&] { modEditorTables::SpreadColumns(*TXTextControl1); });
}

void frmNewContent::mnuTableDeleteColumn_Click()
{
    // No fit to the page follows a deletion, unlike the two column insertions.
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuTableDeleteColumn_Click"),
                    [&] { TXTextControl1->tableDeleteColumn(); });
}
