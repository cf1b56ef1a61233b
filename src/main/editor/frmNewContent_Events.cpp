// The content editor's reactions to its rich-text control's events and to the keys its key
// hook listens for (Tab, Shift+Tab, Ctrl+I while the window is active).
#include "main/editor/frmNewContent.h"

#include "main/editor/modEditorFormat.h"

#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>

void frmNewContent::TXTextControl1_Change()
{
    // The content is loaded while the window is still hidden: that is no change of the user's.
    if (isVisible())
        m_bChanged = true;
}

void frmNewContent::TXTextControl1_Error(int number, const QString &description, bool &stop)
{
    // Set before the early return, so it holds for a paste with nothing to paste, which is passed
    // over in silence, as well as for errors that are reported.
    stop = true;
    if (number == RichTextControl::ErrNothingToPaste)
        return;
    modBrevant::ReportError(number, description, QStringLiteral("frmNewContent_TXTextControl1_Error"), QString());
}

void frmNewContent::TXTextControl1_FieldSetCursor(int, int &pointer)
{
    pointer = 12;
}

void frmNewContent::TXTextControl1_KeyDown(int &keyCode, int shift)
{
    ErrorTrap::call(QStringLiteral("frmNewContent_TXTextControl1_KeyDown"), [&] {
        // Here shift is 0 with no modifier, 1 for Shift and 2 for Ctrl. Key 45 flips between
        // inserting and overwriting only when pressed without modifiers.
        if (keyCode == 45 && shift == 0)
            TXTextControl1->setInsertionMode(!TXTextControl1->insertionMode());
        if (shift != 2)
            return;
        switch (keyCode) {
        case 65: // Ctrl+A: the editor's own select-all runs once, on the release
            // keyCode is a reference, so setting it to 0 hands the change back to the caller. That
            // is why 65 has to be restored when the pending key is stored below.
            keyCode = 0;
            [[fallthrough]];
        case 66: case 69: case 75: case 76: case 82: case 85:
            // A key whose press reached the control: no menu shortcut took it, so its
            // command runs when it is released.
            m_pendingKeyUp = keyCode == 0 ? 65 : keyCode;
            break;
        default:
            break;
        }
    });
}

void frmNewContent::TXTextControl1_KeyUp(int &keyCode, int shift)
{
    ErrorTrap::call(QStringLiteral("frmNewContent_TXTextControl1_KeyUp"), [&] {
        // The key pressed with Ctrl alone acts when it is released, even when Ctrl was let go
        // first; a key whose press did not reach the control does nothing here.
        Q_UNUSED(shift);
        if (m_pendingKeyUp == 0 || m_pendingKeyUp != keyCode)
            return;
        // Cleared before the command runs, so one press gives one command. For example, pressing
        // Ctrl+B stores 66, its release runs SetBold, and a second release of 66 finds 0 and does
        // nothing.
        m_pendingKeyUp = 0;
        switch (keyCode) {
        case 65: mnuEditSelectAll_Click(); break;
        case 66: runCommand("SetBold"); break;
        case 69: runCommand("SetCenterJustify"); break;
        case 75: runCommand("SetHyperlink"); break;
        case 76: runCommand("SetLeftJustify"); break;
        case 82: runCommand("SetRightJustify"); break;
        case 85: runCommand("SetUnderline"); break;
        default: break;
        }
    });
}

void frmNewContent::TXTextControl1_MouseDown(int button, int, int x, int y)
{
    // Only button 2 opens a popup menu; other presses are left to the control.
    if (button != 2)
        return;
    ErrorTrap trap(QStringLiteral("frmNewContent_TXTextControl1_MouseDown"));
    if (!trap.run([&] {
            // The input position must be moved before the menu is chosen, because the field test
            // and canCopy further down speak of the current position and selection.
            const int p = TXTextControl1->inputPositionFromPoint(x, y);
            const int start = TXTextControl1->selStart();
            const int length = TXTextControl1->selLength();
            if (length == 0) {
                // A click strictly inside the selection keeps it, so it can be cut or copied. With
                // start 10 and length 5, positions 11 to 14 keep it, while 10 and 15 drop it and
                // move the input position there.
                TXTextControl1->setSelStart(p);
            } else if (!(p > start && p < start + length)) {
                TXTextControl1->setSelLength(0);
                TXTextControl1->setSelStart(p);
            }
        }))
        return;
    // x and y are relative to the viewport of the inner editor, while a popup menu needs screen
    // coordinates.
    const QPoint at = TXTextControl1->editor()->viewport()->mapToGlobal(QPoint(x, y));
    bool inField = false;
    if (!trap.run([&] { inField = TXTextControl1->fieldAtInputPosition() != 0; }))
        return;
    if (inField) {
        mnuPopup->popup(at);
        return;
    }
    if (!trap.run([&] {
            const bool canCopy = TXTextControl1->canCopy();
            mnuEditPopUpCopy->setEnabled(canCopy);
            mnuEditPopUpCut->setEnabled(canCopy);
            mnuEditPopUpPaste->setEnabled(TXTextControl1->canPaste());
        }))
        return;
    // With all three items disabled no menu is shown, rather than one that offers nothing.
    if (mnuEditPopUpCopy->isEnabled() || mnuEditPopUpCut->isEnabled() || mnuEditPopUpPaste->isEnabled())
        mnuMyEditPopUp->popup(at);
}

void frmNewContent::TXTextControl1_PosChange()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_TXTextControl1_PosChange"), [&] {
        // These keys are the ones Toolbar1_ButtonClick answers to, so a key changed in one place
        // must be changed in the other.
        QAction *cut = toolbarButton(QStringLiteral("Cut"));
        QAction *copy = toolbarButton(QStringLiteral("Copy"));
        QAction *link = toolbarButton(QStringLiteral("Link"));
        QAction *fontColor = toolbarButton(QStringLiteral("FontColor"));
        QAction *backColor = toolbarButton(QStringLiteral("BackColor"));
        const bool selected = TXTextControl1->selLength() > 0;
        cut->setEnabled(selected);
        link->setEnabled(selected);
        copy->setEnabled(selected);
        backColor->setToolTip(TXTextControl1->tableAtInputPosition() == 0 ? QStringLiteral("Background Color")
                                                                          : QStringLiteral("Cell Background Color"));
        // Runs last, after link has been enabled by the selection, so that it can still adjust the
        // link and font colour buttons.
        modEditorFormat::FollowLinkButtons(*TXTextControl1, link, fontColor);
    });
}

// tableCellStart counts from one and selStart from zero, hence the minus one: a cell starting at
// 25 is selected from 24. The start is set before the length.
void frmNewContent::selectCell(int table, int row, int column)
{
    TXTextControl1->setSelStart(TXTextControl1->tableCellStart(table, row, column) - 1);
    TXTextControl1->setSelLength(TXTextControl1->tableCellLength(table, row, column));
}

bool frmNewContent::WinHook1_KeyDownHook(int keyCode, int shift)
{
    bool swallow = false;
    ErrorTrap trap(QStringLiteral("frmNewContent_WinHook1_KeyDownHook"));
    trap.run([&] {
        if (keyCode == 73) {
            swallow = true;
            runCommand("SetItalic");
            return;
        }
        // Outside the rich text swallow stays false, and Tab moves the focus in the usual way.
        if (!richTextHasFocus())
            return;
        swallow = true;
        const int table = TXTextControl1->tableAtInputPosition();
        if (table == 0) {
            if (shift != 1)
                cmdOK->setFocus(Qt::TabFocusReason);
            else
                txtTitle->setFocus(Qt::BacktabFocusReason);
            return;
        }
        const int c = TXTextControl1->tableCellColumn();
        if (shift != 1) {
            const int r = TXTextControl1->tableCellRow();
            // Tab walks the cells row by row. In a table of 2 rows and 3 columns, Tab in row 1,
            // column 3 selects row 2, column 1; in row 2, column 3 it adds a row and selects row
            // 3, column 1.
            if (c != TXTextControl1->tableColumns(table)) {
                selectCell(table, r, c + 1);
            } else if (r != TXTextControl1->tableRows(table)) {
                selectCell(table, r + 1, 1);
            } else {
                // A refused insertion is tried once more with the selection collapsed. The row
                // count is read again afterwards, so that the new row is the one selected.
                if (!TXTextControl1->tableInsertRow(2, 1)) {
                    TXTextControl1->setSelLength(0);
                    TXTextControl1->tableInsertRow(2, 1);
                }
                selectCell(table, TXTextControl1->tableRows(table), 1);
            }
            return;
        }
        const int r = TXTextControl1->tableCellRow();
        if (c == 1) {
            // In the first cell there is nowhere to go back to. The key is still used up, so the
            // focus does not leave the table.
            if (r == 1)
                return;
            TXTextControl1->setSelStart(
                TXTextControl1->tableCellStart(table, r - 1, TXTextControl1->tableColumns(table)) - 1);
        } else {
            TXTextControl1->setSelStart(TXTextControl1->tableCellStart(table, r, c - 1) - 1);
        }
        // Row and column are read again here because the input position has just moved: they now
        // name the cell before, whose length is wanted, and no longer r and c.
        TXTextControl1->setSelLength(TXTextControl1->tableCellLength(table, TXTextControl1->tableCellRow(),
                                                                     TXTextControl1->tableCellColumn()));
    });
    return swallow;
}

bool frmNewContent::eventFilter(QObject *watched, QEvent *event)
{
    // Pictures, files and text dropped from other programs take the road of a paste.
    if (watched == TXTextControl1->editor()->viewport() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drag that began in this editor is left to the editor's own handling, which can move
        // the text.
        if (drop->source() != TXTextControl1->editor() && drop->mimeData()) {
            const QTextCursor at = TXTextControl1->editor()->cursorForPosition(drop->position().toPoint());
            // The text goes in where the mouse let go, so the input position must be set before
            // pasteFrom runs.
            TXTextControl1->setSelStart(at.position());
            pasteFrom(drop->mimeData(), false);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        return false;
    }
    // F1 opens the help when it is let go, whatever else is held; a key held down opens it once.
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // A key event that a widget ignores travels on to its parents and passes this filter
        // again. Accepting only the focus widget, or the window itself when nothing has the focus,
        // opens the help once.
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat() && widget && widget->window() == this
            && (widget == focus || (!focus && widget == this)))
            runCommand("mnuContents_Click");
        return QMainWindow::eventFilter(watched, event);
    }
    if (!m_bHookOn || event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this || !widget->hasFocus())
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The mask drops other modifier flags, such as the keypad's, which would otherwise make the
    // exact comparisons below fail.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    int code = 0;
    int shift = 0;
    if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        code = 9;
    } else if ((key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab) && mods == Qt::ShiftModifier) {
        code = 9;
        shift = 1;
    } else if (key->key() == Qt::Key_I && mods == Qt::ControlModifier) {
        code = 73;
        shift = 2;
    }
    if (code == 0)
        return QMainWindow::eventFilter(watched, event);
    // True stops the event here, so the focused control never sees the key; false lets it go on as
    // normal.
    return WinHook1_KeyDownHook(code, shift);
}
