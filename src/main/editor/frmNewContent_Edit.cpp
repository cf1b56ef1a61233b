// The content editor's clipboard, undo, search and select-all commands, the opening rules of
// its Edit, Insert, Format and Tables menus, and its toolbar.
#include "main/editor/frmNewContent.h"

#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTextEdit>

// The edit commands act on TXTextControl1, or on the focused control when pasting and on the title
// box in one case of cutting. Their work runs inside an ErrorTrap, except in Find and Replace,
// which catch errors themselves. The handlers for opening a menu read the control's state just
// before the menu shows and enable or caption its items from it, so those items are only as fresh
// as the last opening. The toolbar handler takes a button's key and either calls the control
// directly or starts a command by name.
bool frmNewContent::richTextHasFocus() const
{
    // The window's active control, whether or not the window itself has the focus just now.
    const QWidget *active = focusWidget();
    // A focused child counts too, because the focus may sit on a widget inside TXTextControl1
    // rather than on TXTextControl1 itself. With no focus widget at all the answer is false.
    return active && (active == TXTextControl1 || TXTextControl1->isAncestorOf(active));
}

void frmNewContent::sendPasteKeystroke()
{
    // The paste takes the road of a typed Ctrl+V: queued to the focused control, which pastes
    // after the command has returned (through the paste interception when it is the rich text).
    QWidget *target = QApplication::focusWidget();
    // The application's focus may be nowhere or in another window. The paste then goes to the
    // control this window remembers as its own active one.
    if (!target || target->window() != this)
        target = focusWidget();
    if (!target)
        return;
    // postEvent takes ownership of the events, so they must be created with new and not deleted
    // here. The release follows the press, so the target sees a complete key stroke.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")));
}

void frmNewContent::mnuEditUndo_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuEditUndo_Click"), [&] { TXTextControl1->undo(); });
}

void frmNewContent::mnuEditRedo_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuEditRedo_Click"), [&] { TXTextControl1->redo(); });
}

void frmNewContent::mnuEditCut_Click()
{
    // Which control is cut from is decided by focus, not by where a selection exists: a selection
    // in the rich text is left alone while the title box is active.
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuEditCut_Click"), [&] {
        if (richTextHasFocus()) {
            // An empty selection leaves the clipboard as it was. Action 1 cuts and action 2
            // copies, here and in the popup menu and toolbar.
            if (TXTextControl1->selLength() > 0)
                TXTextControl1->clipboardAction(1);
            return;
        }
        // Any other control: the title box's whole text goes to the clipboard, and the box
        // keeps it.
        if (txtTitle->hasSelectedText())
            QApplication::clipboard()->setText(txtTitle->text());
    });
}

void frmNewContent::mnuEditCopy_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuEditCopy_Click"), [&] {
        if (TXTextControl1->selLength() > 0)
            TXTextControl1->clipboardAction(2);
    });
}

void frmNewContent::mnuEditPaste_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuEditPaste_Click"), [&] { sendPasteKeystroke(); });
}

// No selection test is made here: TXTextControl1_MouseDown sets this item's enabled state from
// canCopy before it shows the popup menu.
void frmNewContent::mnuEditPopUpCut_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuEditPopUpCut_Click"), [&] { TXTextControl1->clipboardAction(1); });
}

void frmNewContent::mnuEditPopUpCopy_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuEditPopUpCopy_Click"),
                    [&] { TXTextControl1->clipboardAction(2); });
}

void frmNewContent::mnuEditPopUpPaste_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuEditPopUpPaste_Click"), [&] { sendPasteKeystroke(); });
}

void frmNewContent::mnuEditFind_Click()
{
    // Errors of either step are of no consequence: the dialog opens all the same.
    try {
        // Both search commands first move to position 0, so that the search dialog is opened with
        // the input position at the start of the text and not where the user was typing.
        TXTextControl1->setSelStart(0);
    } catch (const std::exception &) {
    }
    try {
        TXTextControl1->searchDialog(1);
    } catch (const std::exception &) {
    }
}

void frmNewContent::mnuEditReplace_Click()
{
    try {
        TXTextControl1->setSelStart(0);
    } catch (const std::exception &) {
    }
    // The move and the dialog have separate try blocks. In a single block, a failed move would
    // skip the dialog.
    try {
        TXTextControl1->searchDialog(2);
    } catch (const std::exception &) {
    }
}

void frmNewContent::mnuEditSelectAll_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuEditSelectAll_Click"), [&] {
        // Mode 11 is needed only while the whole text is being selected. The mode found before is
        // kept in a local and put back afterwards, so later selections by the user behave as they
        // did.
        const int mode = TXTextControl1->selectionMode();
        TXTextControl1->setSelectionMode(11);
        TXTextControl1->setSelStart(0);
        TXTextControl1->setSelLength(-1);
        TXTextControl1->setSelectionMode(mode);
    });
}

// ---- Opening rules of the menus ----------------------------------------------------------

void frmNewContent::mnuEdit_Click()
{
    // One trap serves several steps in turn. A step that fails ends the handler, and the items of
    // the steps after it keep the state they had.
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuEdit_Click"));
    int undoKind = 0;
    int redoKind = 0;
    if (!trap.run([&] {
            undoKind = TXTextControl1->undoKind();
            redoKind = TXTextControl1->redoKind();
        }))
        return;
    // Undo kinds 1 to 3 and redo kinds 10 to 12 have their own captions. A kind outside them gets
    // the plain caption but still enables the item, since only 0 means there is nothing to do:
    // undo kind 5 would give an enabled "Undo".
    switch (undoKind) {
    case 1: mnuEditUndo->setText(QStringLiteral("Undo Input")); break;
    case 2: mnuEditUndo->setText(QStringLiteral("Undo Deletion")); break;
    case 3: mnuEditUndo->setText(QStringLiteral("Undo Formatting")); break;
    default: mnuEditUndo->setText(QStringLiteral("Undo")); break;
    }
    switch (redoKind) {
    case 10: mnuEditRedo->setText(QStringLiteral("Redo Input")); break;
    case 11: mnuEditRedo->setText(QStringLiteral("Redo Deletion")); break;
    case 12: mnuEditRedo->setText(QStringLiteral("Redo Formatting")); break;
    default: mnuEditRedo->setText(QStringLiteral("Redo")); break;
    }
    mnuEditUndo->setEnabled(undoKind != 0);
    mnuEditRedo->setEnabled(redoKind != 0);
    if (!trap.run([&] {
            // These three items are updated only while the rich text is active. With the focus in
            // another control they stay as they were at the last opening.
            if (richTextHasFocus()) {
                const bool canCopy = TXTextControl1->canCopy();
                mnuEditCut->setEnabled(canCopy);
                mnuEditCopy->setEnabled(canCopy);
                mnuEditPaste->setEnabled(TXTextControl1->canPaste());
            }
        }))
        return;
    if (!trap.run([&] { mnuEditHyperlink->setEnabled(TXTextControl1->fieldAtInputPosition() != 0); }))
        return;
    trap.run([&] {
        // Disabled first, so that a clipboard with no data or no text leaves the item off without
        // a further branch.
        mnuInsertHTML->setEnabled(false);
        const QMimeData *clip = QApplication::clipboard()->mimeData();
        if (clip && clip->hasText()) {
            const QString text = clip->text();
            // This is a rough test for markup: both signs must occur, in whatever order. "<b>"
            // enables the item, "a < b" does not, and "3 > 2 < 4" does.
            mnuInsertHTML->setEnabled(text.contains(QLatin1Char('<')) && text.contains(QLatin1Char('>')));
        }
    });
}

void frmNewContent::mnuInsert_Click()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuInsert_Click"));
    if (!trap.run([&] { mnuInsertHyperlink->setEnabled(TXTextControl1->selLength() > 0); }))
        return;
    // A calendar can be inserted only outside a table; table number 0 means the input position is
    // in none.
    trap.run([&] { mnuInsertCalendar->setEnabled(TXTextControl1->tableAtInputPosition() == 0); });
}

// Text colour is switched off while the input position is in a field, the same test that enables
// the hyperlink item of the Edit menu.
void frmNewContent::mnuFormat_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuFormat_Click"),
                    [&] { mnuFormatTColor->setEnabled(TXTextControl1->fieldAtInputPosition() == 0); });
}

void frmNewContent::mnuTables_Click()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuTables_Click"));
    int table = 0;
    if (!trap.run([&] { table = TXTextControl1->tableAtInputPosition(); }))
        return;
    // The number itself is kept as well, because the borders caption below asks for an attribute
    // of this very table.
    const bool inTable = table != 0;
    // Column and Row are submenus, so it is their menu actions that are disabled, which greys the
    // whole submenu.
    for (QAction *a : {mnuColumn->menuAction(), mnuRow->menuAction(), mnuFormatBColor, mnuTableProperties, mnuWidenToPage})
        a->setEnabled(inTable);
    // Inserting a table is the opposite case: it is offered only outside one, so tables are not
    // nested from this menu.
    mnuTableInsertTable->setEnabled(!inTable);
    if (!trap.run([&] {
            const bool canColumn = TXTextControl1->tableCanInsertColumn();
            mnuTableInsertTableColumnToTheLeft->setEnabled(canColumn);
            mnuTableInsertTableColumnToTheRight->setEnabled(canColumn);
            const bool canRow = TXTextControl1->tableCanInsertRow();
            mnuTableInsertTableRowAbove->setEnabled(canRow);
            mnuTableInsertTableRowBelow->setEnabled(canRow);
        }))
        return;
    if (!trap.run([&] {
            const bool canDeleteRows = TXTextControl1->tableCanDeleteRows();
            // Deleting the whole table follows the same answer as deleting rows; there is no
            // separate query for it here.
            mnuTableDeleteTable->setEnabled(canDeleteRows);
            mnuTableDeleteRows->setEnabled(canDeleteRows);
            mnuTableDeleteColumn->setEnabled(TXTextControl1->tableCanDeleteColumn());
        }))
        return;
    if (inTable)
        trap.run([&] {
            // Outside a table the caption keeps what it said the last time.
            mnuTableProperties->setText(TXTextControl1->tableCellAttribute(table, 0, 0, 2) == 0
                                            ? QStringLiteral("Show &Borders")
                                            : QStringLiteral("Hide &Borders"));
        });
}

void frmNewContent::Toolbar1_ButtonClick(const QString &key)
{
    // Commands started through runCommand are named as text, which the compiler does not check, so
    // a renamed command must be changed here too. A key that matches none of the branches does
    // nothing.
    ErrorTrap::call(QStringLiteral("frmNewContent_Toolbar1_ButtonClick"), [&] {
        if (key == QLatin1String("ImageFile"))
            runCommand("mnuInsertImage_Click");
        else if (key == QLatin1String("Link"))
            runCommand("mnuInsertHyperlink_Click");
        else if (key == QLatin1String("Cut"))
            TXTextControl1->clipboardAction(1);
        else if (key == QLatin1String("Copy"))
            TXTextControl1->clipboardAction(2);
        else if (key == QLatin1String("Paste"))
            sendPasteKeystroke();
        else if (key == QLatin1String("SpellCheck"))
            runCommand("SpellCheck");
        else if (key == QLatin1String("FontColor"))
            runCommand("mnuFormatTColor_Click");
        else if (key == QLatin1String("BackColor"))
            runCommand("mnuFormatBColor_Click");
    });
}
