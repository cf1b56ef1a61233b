/*
 * Drives the content editor through its menus, toolbar, keys and mouse clicks, and checks enabled
 * items, captions, focus, selection and clipboard. Menu states are brought up to date by raising
 * aboutToShow after the caret, focus or clipboard has changed, and read afterwards. Where commands
 * are to be counted, form->ran holds their names in the order they ran, and it is cleared just
 * before the action under test. Many tests walk a table of cases on one window, and in several of
 * them a case starts from what the one before left behind, so their order matters. The clipboard
 * is shared by the whole process, so tests fill or clear it before relying on it.
 */
#include "EditorFixture.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Raises the signal that Qt sends before a menu appears, so the items are refreshed while nothing
// pops up on the screen. It has to be called again after each change that the items should follow.
void open(QMenu *menu)
{
    Q_EMIT menu->aboutToShow();
}

}

TEST_F(EditorTest, EditMenuCaptionsFollowUndoAndRedoKinds)
{
    // The rows form one history: "abc" is typed, undone, redone, and then shortened by Backspace.
    // Moving a row changes what the next one can undo.
    const struct {
        const char *why;
        std::function<void()> act;
        QString undo, redo;
        bool undoOn, redoOn;
    } cases[] = {
        {"nothing done yet", [] {}, "Undo", "Redo", false, false},
        {"typing", [&] { type(QStringLiteral("abc")); }, "Undo Input", "Redo", true, false},
        {"typing undone", [&] { form->mnuEditUndo_Click(); }, "Undo", "Redo Input", false, true},
        {"typing redone", [&] { form->mnuEditRedo_Click(); }, "Undo Input", "Redo", true, false},
        {"a deletion", [&] { key(Qt::Key_Backspace); }, "Undo Deletion", "Redo", true, false},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        // Acts before the menu is opened, because the captions are worked out on opening.
        tc.act();
        open(form->mnuEdit);
        EXPECT_EQ(form->mnuEditUndo->text(), tc.undo);
        EXPECT_EQ(form->mnuEditRedo->text(), tc.redo);
        EXPECT_EQ(form->mnuEditUndo->isEnabled(), tc.undoOn);
        EXPECT_EQ(form->mnuEditRedo->isEnabled(), tc.redoOn);
    }
}

TEST_F(EditorTest, EditMenuClipboardItemsFollowTheControlOnlyWhileItHasTheFocus)
{
    rtc->setHtml(QStringLiteral("<p>Some text</p>"));
    // With nothing selected and nothing to paste, all three items start disabled, which is the
    // state the next step must preserve.
    QApplication::clipboard()->clear();
    open(form->mnuEdit);
    EXPECT_FALSE(form->mnuEditCut->isEnabled());
    EXPECT_FALSE(form->mnuEditCopy->isEnabled());
    EXPECT_FALSE(form->mnuEditPaste->isEnabled());

    // From the title box, the items keep what they were when the control last had the focus.
    form->txtTitle->setFocus();
    // Selection and clipboard would now enable the items, but the focus is in the title box, so
    // they stay as they were.
    rtc->setSelStart(0);
    rtc->setSelLength(4);
    setClipboardText(QStringLiteral("x"));
    open(form->mnuEdit);
    EXPECT_FALSE(form->mnuEditCut->isEnabled());
    EXPECT_FALSE(form->mnuEditPaste->isEnabled());

    // The focus alone changes here; the selection and the clipboard are those set above.
    rtc->editor()->setFocus();
    open(form->mnuEdit);
    EXPECT_TRUE(form->mnuEditCut->isEnabled());
    EXPECT_TRUE(form->mnuEditCopy->isEnabled());
    EXPECT_TRUE(form->mnuEditPaste->isEnabled());
}

TEST_F(EditorTest, PasteHtmlIsOfferedForClipboardTextWithBothAngleBrackets)
{
    // What counts is that both brackets occur, not their order or whether they form a tag: "a > b
    // < c" is offered although it holds no markup.
    const struct {
        const char *why;
        QString text; // null: a picture only
        bool on;
    } cases[] = {
        {"a tag", "<b>x</b>", true},
        {"'>' before the only '<'", "a > b < c", true},
        {"'<' without '>'", "a < b", false},
        {"no brackets", "plain", false},
        {"a picture only", QString(), false},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        // A null string is distinct from an empty one and marks the case that puts an image, and
        // no text, on the clipboard.
        if (tc.text.isNull()) {
            QImage image(2, 2, QImage::Format_RGB32);
            QApplication::clipboard()->setImage(image);
        } else {
            setClipboardText(tc.text);
        }
        open(form->mnuEdit);
        EXPECT_EQ(form->mnuInsertHTML->isEnabled(), tc.on);
    }
}

TEST_F(EditorTest, MenusFollowTablesFieldsAndTheSelection)
{
    rtc->setHtml(QStringLiteral("<p>Before link after</p>"));
    rtc->setSelStart(7);
    rtc->setSelLength(4);
    rtc->fieldInsert(QStringLiteral("link"));
    rtc->setFieldLinkText(rtc->currentField(), QStringLiteral("http://example.org/"));
    // The caret goes behind the last word before Return, so the table lands below the line. The
    // positions used later, 1 in "Before" and 8 in "link", remain valid.
    rtc->setSelStart(rtc->text().trimmed().size());
    key(Qt::Key_Return, Qt::NoModifier, rtc->editor());
    const int table = rtc->tableInsert(2, 2);
    ASSERT_NE(table, 0);

    // Each place names the three facts that the items depend on, so the expectations below can be
    // written as rules instead of a table of results.
    struct Place {
        const char *why;
        std::function<void()> go;
        bool inTable, inField, selected;
    };
    const Place places[] = {
        {"plain text, nothing selected", [&] { rtc->setSelStart(1); }, false, false, false},
        {"plain text selected", [&] { rtc->setSelStart(0); rtc->setSelLength(3); }, false, false, true},
        {"inside the link", [&] { rtc->setSelStart(8); }, false, true, false},
        {"in a table cell", [&] { rtc->setSelStart(rtc->tableCellStart(table, 1, 1) - 1); }, true, false, false},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.why);
        p.go();
        // The items checked below are spread over these four menus, and each menu refreshes its
        // own.
        open(form->mnuEdit);
        open(form->mnuInsert);
        open(form->mnuFormat);
        open(form->mnuTables);
        EXPECT_EQ(form->mnuEditHyperlink->isEnabled(), p.inField);
        // Follows the selection and not the link: with the caret in the link and nothing selected,
        // this item is disabled while the edit item is enabled.
        EXPECT_EQ(form->mnuInsertHyperlink->isEnabled(), p.selected);
        EXPECT_EQ(form->mnuInsertCalendar->isEnabled(), !p.inTable);
        EXPECT_EQ(form->mnuFormatTColor->isEnabled(), !p.inField);
        // A table is not offered inside another one.
        EXPECT_EQ(form->mnuTableInsertTable->isEnabled(), !p.inTable);
        // A submenu is enabled or disabled through its menuAction, which lets rows, columns and
        // plain items share one check.
        for (QAction *a : {form->mnuRow->menuAction(), form->mnuColumn->menuAction(), form->mnuFormatBColor,
                           form->mnuTableProperties, form->mnuWidenToPage})
            EXPECT_EQ(a->isEnabled(), p.inTable) << a->text().toStdString();
        EXPECT_EQ(form->mnuTableDeleteRows->isEnabled(), p.inTable);
        EXPECT_EQ(form->mnuTableDeleteTable->isEnabled(), p.inTable);
        EXPECT_EQ(form->mnuTableInsertTableRowBelow->isEnabled(), p.inTable);
        EXPECT_EQ(form->mnuTableInsertTableColumnToTheLeft->isEnabled(), p.inTable);
    }
}

TEST_F(EditorTest, BordersItemReadsFromTheTableAndKeepsItsCaptionOutsideTables)
{
    rtc->setHtml(QStringLiteral("<p>x</p>"));
    const int table = rtc->tableInsert(2, 2);
    const int inside = rtc->tableCellStart(table, 1, 1) - 1;
    // The caption names what a click would do, so a table with borders reads "Hide". The third row
    // expects the caption left by the second and has to follow it.
    const struct {
        const char *why;
        int border; // -1: the caret outside the table
        QString caption;
    } cases[] = {
        {"no borders", 0, "Show &Borders"},
        {"borders shown", 10, "Hide &Borders"},
        {"outside: the caption stays", -1, "Hide &Borders"},
        {"borders removed", 0, "Show &Borders"},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        // The caret is moved out without touching the borders, so the table still has those of the
        // previous case.
        if (tc.border < 0) {
            rtc->setSelStart(0);
        } else {
            rtc->setTableCellAttribute(table, 0, 0, 2, tc.border);
            // The caret must be in the table when the menu opens, or the caption would not be read
            // from it.
            rtc->setSelStart(inside);
        }
        open(form->mnuTables);
        EXPECT_EQ(form->mnuTableProperties->text(), tc.caption);
    }
}

TEST_F(EditorTest, FormatMenuOffersNoContentTypes)
{
    // Walks the menu's own entries, not those of its submenus. The ampersand of the keyboard
    // mnemonic is part of the compared text.
    for (QAction *a : form->mnuFormat->actions())
        EXPECT_NE(a->text(), QStringLiteral("&Content Types"));
}

TEST_F(EditorTest, ToolbarFollowsTheInputPosition)
{
    rtc->setHtml(QStringLiteral("<p>Plain words</p>"));
    rtc->setSelStart(0);
    rtc->setSelLength(5);
    rtc->fieldInsert(QStringLiteral("Plain"));
    rtc->setFieldLinkText(rtc->currentField(), QStringLiteral("http://example.org/"));
    rtc->setSelLength(0);
    QAction *cut = form->toolbarButton(QStringLiteral("Cut"));
    QAction *link = form->toolbarButton(QStringLiteral("Link"));
    QAction *fontColor = form->toolbarButton(QStringLiteral("FontColor"));
    QAction *backColor = form->toolbarButton(QStringLiteral("BackColor"));
    // The tip is carried from case to case: the second row expects "Edit Hyperlink" just because
    // the first has set it. The button's enabled state, in contrast, is worked out afresh.
    const struct {
        const char *why;
        int start, length;
        bool cut, link;
        QString linkTip;
        bool fontColor;
    } cases[] = {
        {"in the link, nothing selected", 2, 0, false, true, "Edit Hyperlink", false},
        {"outside, nothing selected: the tip stays", 8, 0, false, false, "Edit Hyperlink", true},
        {"outside, text selected", 7, 3, true, true, "Insert a Hyperlink", true},
        // Selecting starts with the caret in the link, which gives the tip back.
        {"in the link, text selected", 1, 2, true, false, "Edit Hyperlink", false},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        rtc->setSelStart(tc.start);
        rtc->setSelLength(tc.length);
        // Run by hand after both start and length are set, so the checks see the buttons for the
        // finished selection.
        form->TXTextControl1_PosChange();
        EXPECT_EQ(cut->isEnabled(), tc.cut);
        EXPECT_EQ(form->toolbarButton(QStringLiteral("Copy"))->isEnabled(), tc.cut);
        EXPECT_EQ(link->isEnabled(), tc.link);
        EXPECT_EQ(link->toolTip(), tc.linkTip);
        EXPECT_EQ(fontColor->isEnabled(), tc.fontColor);
    }
    // Opens a new paragraph for the table, so that position 0 stays outside it for the last tip.
    key(Qt::Key_Return, Qt::NoModifier, rtc->editor());
    const int table = rtc->tableInsert(1, 2);
    rtc->setSelStart(rtc->tableCellStart(table, 1, 2) - 1);
    // No handler is called here: moving the caret is enough to change the tip.
    EXPECT_EQ(backColor->toolTip(), QStringLiteral("Cell Background Color"));
    rtc->setSelStart(0);
    EXPECT_EQ(backColor->toolTip(), QStringLiteral("Background Color"));

    // The buttons run their commands by key.
    form->ran.clear();
    // "Unknown" belongs to no button and is ignored, so four clicks leave three names.
    for (const char *key : {"ImageFile", "FontColor", "BackColor", "Unknown"})
        form->Toolbar1_ButtonClick(QLatin1String(key));
    EXPECT_EQ(form->ran, (QStringList{"mnuInsertImage_Click", "mnuFormatTColor_Click", "mnuFormatBColor_Click"}));
}

TEST_F(EditorTest, CutAndCopyFromTheMenuTheTitleBoxAndTheToolbar)
{
    form->txtTitle->setText(QStringLiteral("abcd"));
    form->txtTitle->setFocus();
    // Selects "bc", to show below that Cut puts the whole "abcd" on the clipboard and not the
    // selected part.
    form->txtTitle->setSelection(1, 2);
    rtc->setHtml(QStringLiteral("<p>rich</p>"));
    // A known text on the clipboard makes a copy that does nothing visible.
    setClipboardText(QStringLiteral("before"));

    // Copy with nothing selected in the control leaves the clipboard, whatever the title holds.
    form->mnuEditCopy_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Cut from the title box: its whole text on the clipboard, the box unchanged.
    form->mnuEditCut_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abcd"));
    EXPECT_EQ(form->txtTitle->text(), QStringLiteral("abcd"));

    // The control focused without a selection: Cut does nothing.
    rtc->editor()->setFocus();
    // Replaces the "abcd" left by the cut above, so an unwanted cut would show.
    setClipboardText(QStringLiteral("kept"));
    form->mnuEditCut_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    rtc->setSelStart(0);
    rtc->setSelLength(2);
    form->mnuEditCut_Click();
    // The first two letters of "rich" go to the clipboard and "ch" stays, so here Cut does remove
    // the text.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ri"));
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("ch"));

    rtc->setSelStart(0);
    rtc->setSelLength(1);
    // The "c" copied is the first letter of what the cut left.
    form->Toolbar1_ButtonClick(QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("c"));
}

TEST_F(EditorTest, PasteCommandsTakeTheRoadOfATypedCtrlV)
{
    // Empties the text, so a table found later can only come from the paste.
    rtc->setHtml(QString());
    // Two lines of two TAB-separated values, the form in which spreadsheets put cells on the
    // clipboard. The paste is expected to turn it into a table.
    setClipboardText(QStringLiteral("a\tb\r\nc\td\r\n"));
    form->mnuEditPaste_Click();
    EXPECT_EQ(rtc->tableNext(0), 0); // queued: nothing happens before the command returns
    // Delivers the queued keystroke. Without this the paste would not have happened when the next
    // line looks for the table.
    QApplication::processEvents();
    EXPECT_NE(rtc->tableNext(0), 0); // and the interception made the table

    // In the title box, the box pastes the text by itself.
    setClipboardText(QStringLiteral("Title"));
    form->txtTitle->setFocus();
    form->Toolbar1_ButtonClick(QStringLiteral("Paste"));
    QApplication::processEvents();
    EXPECT_EQ(form->txtTitle->text(), QStringLiteral("Title"));
}

TEST_F(EditorTest, FindAndReplaceStartAtTheTopOfTheText)
{
    rtc->setHtml(QStringLiteral("<p>one two three</p>"));
    QList<int> kinds;
    QList<int> startsSeen;
    // Takes the place of the search dialog and notes where the selection starts at the moment the
    // dialog would open.
    rtc->setSearchDialogHook([&](RichTextControl &c, int kind) {
        kinds << kind;
        startsSeen << c.selStart();
    });
    // A selection in the middle, and later a caret at 9, make sure that the 0 seen by the hook was
    // set by the command.
    rtc->setSelStart(5);
    rtc->setSelLength(3);
    form->mnuEditFind_Click();
    rtc->setSelStart(9);
    form->mnuEditReplace_Click();
    // Find reports kind 1 and Replace kind 2.
    EXPECT_EQ(kinds, (QList<int>{1, 2}));
    EXPECT_EQ(startsSeen, (QList<int>{0, 0}));
    EXPECT_EQ(rtc->selLength(), 0);
}

TEST_F(EditorTest, SelectAllFromTheMenuActsOnTheRichTextAndCtrlAOnTheFocusedBox)
{
    rtc->setHtml(QStringLiteral("<p>all of it</p>"));
    form->txtTitle->setText(QStringLiteral("Title"));
    form->txtTitle->setFocus();
    form->txtTitle->setCursorPosition(0);
    // Set to a chosen value so that the check after Select All can tell whether the command left
    // the mode as it found it.
    rtc->setSelectionMode(3);

    key(Qt::Key_A, Qt::ControlModifier, form->txtTitle);
    EXPECT_EQ(form->txtTitle->selectedText(), QStringLiteral("Title"));
    // Ctrl+A in the title box must not reach the rich text.
    EXPECT_EQ(rtc->selLength(), 0);

    // The title box still has the focus, yet the menu command works on the rich text.
    form->mnuEditSelectAll->trigger();
    EXPECT_EQ(rtc->selText().trimmed(), QStringLiteral("all of it"));
    EXPECT_EQ(rtc->selectionMode(), 3);

    rtc->editor()->setFocus();
    rtc->setSelStart(2);
    key(Qt::Key_A, Qt::ControlModifier, rtc->editor());
    EXPECT_EQ(rtc->selStart(), 0);
    EXPECT_EQ(rtc->selText().trimmed(), QStringLiteral("all of it"));

    // Ctrl let go before the A: the whole text is selected all the same.
    rtc->setSelStart(2);
    // Press and release are sent apart, with Ctrl missing from the release, as when a user lets go
    // of it first.
    QTest::keyPress(rtc->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(rtc->editor(), Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(rtc->selText().trimmed(), QStringLiteral("all of it"));
    // An A released without its press in the control does nothing.
    rtc->setSelStart(2);
    // The press may have gone to another window or box, so a release by itself must leave the
    // selection alone.
    QTest::keyRelease(rtc->editor(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(rtc->selLength(), 0);
}

TEST_F(EditorTest, CtrlKeysRunTheirCommandsOncePerKeystroke)
{
    rtc->setHtml(QStringLiteral("<p>some words</p>"));
    const struct {
        const char *why;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool select; // with text selected, the Hyperlink item is enabled when its menu opens
        QStringList ran;
    } cases[] = {
        {"Ctrl+B", Qt::Key_B, Qt::ControlModifier, false, {"SetBold"}},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, false, {"SetCenterJustify"}},
        {"Ctrl+L", Qt::Key_L, Qt::ControlModifier, false, {"SetLeftJustify"}},
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, false, {"SetRightJustify"}},
        {"Ctrl+U", Qt::Key_U, Qt::ControlModifier, false, {"SetUnderline"}},
        {"Ctrl+K, its menu item disabled", Qt::Key_K, Qt::ControlModifier, false, {"mnuInsertHyperlink_Click"}},
        {"Ctrl+K, its menu item enabled", Qt::Key_K, Qt::ControlModifier, true, {"mnuInsertHyperlink_Click"}},
        {"Ctrl+I, through the key hook", Qt::Key_I, Qt::ControlModifier, false, {"SetItalic"}},
        {"Ctrl+Shift+B", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, false, {}},
        {"Ctrl+Alt+U", Qt::Key_U, Qt::ControlModifier | Qt::AltModifier, false, {}},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        rtc->setSelStart(0);
        rtc->setSelLength(tc.select ? 4 : 0);
        // Opening the menu updates the enabled state of the Hyperlink item. Ctrl+K is tried in
        // both states, because an enabled item with a shortcut could run the command in addition
        // to the key handler.
        open(form->mnuInsert);
        EXPECT_EQ(form->mnuInsertHyperlink->isEnabled(), tc.select);
        // Cleared after the menu was opened, so what is counted comes from the keystroke.
        form->ran.clear();
        key(tc.key, tc.mods, rtc->editor());
        EXPECT_EQ(form->ran, tc.ran);
        // The combinations with Shift or Alt are checked for running no command; what they do to
        // the text is left open.
        if (tc.mods == Qt::ControlModifier) {
            EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("some words"));
        }
    }
}

TEST_F(EditorTest, CtrlIInTheTitleBoxItalicisesTheRichTextAndTypesNothing)
{
    form->txtTitle->setText(QStringLiteral("T"));
    form->txtTitle->setFocus();
    form->ran.clear();
    key(Qt::Key_I, Qt::ControlModifier, form->txtTitle);
    // One entry means the key was handled once, even though the focus was outside the rich text.
    EXPECT_EQ(form->ran, QStringList{QStringLiteral("SetItalic")});
    EXPECT_EQ(form->txtTitle->text(), QStringLiteral("T"));
}

TEST_F(EditorTest, TabAndShiftTabMoveThroughTableCells)
{
    rtc->setHtml(QStringLiteral("<p>x</p>"));
    const int t = rtc->tableInsert(2, 2);
    rtc->setTableCellText(t, 1, 1, QStringLiteral("a1"));
    rtc->setTableCellText(t, 1, 2, QStringLiteral("b1"));
    rtc->setTableCellText(t, 2, 1, QStringLiteral("a2"));
    rtc->setTableCellText(t, 2, 2, QStringLiteral("b2"));
    // Without the 1 that other tests subtract, the caret lands one position further into the cell.
    // The cells visited hold two characters, so it is still inside.
    const auto at = [&](int r, int c) { rtc->setSelStart(rtc->tableCellStart(t, r, c)); };
    // The rows share one table: Tab in cell 2,2 adds a third row, and the cases after it therefore
    // expect 3 rows.
    const struct {
        const char *why;
        int row, column;
        Qt::KeyboardModifiers mods;
        int rows;         // of the table afterwards
        QString selected; // the whole text of the cell moved to
        int toRow, toColumn;
    } cases[] = {
        {"Tab: next cell of the row", 1, 1, Qt::NoModifier, 2, "b1", 1, 2},
        {"Tab in the last column: first cell of the next row", 1, 2, Qt::NoModifier, 2, "a2", 2, 1},
        {"Tab in the last cell adds a row", 2, 2, Qt::NoModifier, 3, "", 3, 1},
        {"Shift+Tab: previous cell", 1, 2, Qt::ShiftModifier, 3, "a1", 1, 1},
        {"Shift+Tab in a row's first cell: last cell of the row above", 2, 1, Qt::ShiftModifier, 3, "b1", 1, 2},
        {"Shift+Tab in the first cell: no move", 1, 1, Qt::ShiftModifier, 3, "", 1, 1},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        at(tc.row, tc.column);
        key(Qt::Key_Tab, tc.mods, rtc->editor());
        EXPECT_EQ(rtc->tableRows(t), tc.rows);
        // Moving to a cell selects its text. The new row's cell is empty, and the last case does
        // not move, so both expect an empty selection.
        EXPECT_EQ(rtc->selText(), tc.selected);
        EXPECT_EQ(rtc->tableCellRow(), tc.toRow);
        EXPECT_EQ(rtc->tableCellColumn(), tc.toColumn);
        EXPECT_TRUE(rtc->editor()->hasFocus());
        // Tab must move the caret and leave no TAB character in a cell.
        EXPECT_FALSE(rtc->text().contains(QLatin1Char('\t')));
    }
}

TEST_F(EditorTest, TabOutsideTablesLeavesTheTextForTheButtonsOrTheTitle)
{
    rtc->setHtml(QStringLiteral("<p>text</p>"));
    key(Qt::Key_Tab, Qt::NoModifier, rtc->editor());
    // Tab leaves the text forwards to the OK button, and Shift+Tab below leaves it backwards to
    // the title.
    EXPECT_TRUE(form->cmdOK->hasFocus());
    // The Tab before took the focus away, so it is given back for the other direction.
    rtc->editor()->setFocus();
    key(Qt::Key_Tab, Qt::ShiftModifier, rtc->editor());
    EXPECT_TRUE(form->txtTitle->hasFocus());
    // From the title box, Tab moves on in the ordinary way.
    key(Qt::Key_Tab, Qt::NoModifier, form->txtTitle);
    EXPECT_TRUE(rtc->editor()->hasFocus());
    EXPECT_EQ(rtc->text().trimmed(), QStringLiteral("text"));
}

TEST_F(EditorTest, InsertKeySwitchesOverwriteOnlyWithoutModifiers)
{
    // The starting mode is read and not assumed, so the test holds for either default.
    const bool start = rtc->insertionMode();
    key(Qt::Key_Insert, Qt::ControlModifier, rtc->editor());
    EXPECT_EQ(rtc->insertionMode(), start);
    key(Qt::Key_Insert, Qt::NoModifier, rtc->editor());
    EXPECT_EQ(rtc->insertionMode(), !start);
}

TEST_F(EditorTest, ChangesAreMarkedOnlyOnceTheWindowShows)
{
    // A window of its own is needed, since the fixture's form is already shown and this test is
    // about what happens before that.
    frmNewContent editor;
    // Set before show(), because the text is taken over while the window opens. Loading it must
    // not count as a change by the user.
    editor.RTF = QStringLiteral("{\\rtf1\\ansi loaded\\par}");
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.TXTextControl1->text().trimmed(), QStringLiteral("loaded"));
    EXPECT_FALSE(editor.m_bChanged);
    QTest::keyClicks(editor.TXTextControl1->editor(), QStringLiteral("x"));
    EXPECT_TRUE(editor.m_bChanged);
    {
        // The typed letter makes close() ask about saving. No lets the window close, and the reply
        // must be queued before close() is called.
        ScopedAnswers answers({{QStringLiteral("Did you want to save your changes?"), int(MessageBox::No)}});
        editor.close();
    }
}

TEST_F(EditorTest, ControlErrorsAreReportedExceptNothingToPaste)
{
    // Receives the handler's verdict. It is set back to false before the second call, so each true
    // comes from its own call.
    bool stop = false;
    form->TXTextControl1_Error(RichTextControl::ErrNothingToPaste, QStringLiteral("nothing"), stop);
    EXPECT_TRUE(stop);
    stop = false;
    {
        ScopedAnswers answers({{QStringLiteral("cannot be read"), int(MessageBox::Abort)}});
        // Unlike the paste error above, this one puts its text in a message box, which is answered
        // with Abort.
        form->TXTextControl1_Error(RichTextControl::ErrUnreadableText, QStringLiteral("The text cannot be read."), stop);
    }
    EXPECT_TRUE(stop);
}

TEST_F(EditorTest, RightClickKeepsASelectionOnlyWhenClickedStrictlyInside)
{
    rtc->setHtml(QStringLiteral("<p>abcdefghij</p>"));
    // Turns a text position into a point for the click: the middle of the caret's rectangle, moved
    // one pixel right so that it falls on the far side of the position.
    const auto pointAt = [&](int position) {
        QTextCursor c(rtc->document());
        c.setPosition(position);
        return rtc->editor()->cursorRect(c).center() + QPoint(1, 0);
    };
    // The selection runs from 2 to 6. A click at 4 keeps it; a click at 2 is on its edge and
    // collapses it there; a click at 8 moves the caret to 8.
    const struct {
        const char *why;
        int click;
        int start, length;
    } cases[] = {
        {"strictly inside", 4, 2, 4},
        {"at the selection start", 2, 2, 0},
        {"outside", 8, 8, 0},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        // Set again in each round, because the edge and outside clicks destroy the selection.
        rtc->setSelStart(2);
        rtc->setSelLength(4);
        const QPoint p = pointAt(tc.click);
        form->TXTextControl1_MouseDown(2, 0, p.x(), p.y());
        EXPECT_EQ(rtc->selStart(), tc.start);
        EXPECT_EQ(rtc->selLength(), tc.length);
        // The click may have opened either popup, and one left open would carry over into the next
        // round.
        form->mnuMyEditPopUp->hide();
        form->mnuPopup->hide();
    }
}

TEST_F(EditorTest, RightClickOpensTheHyperlinkPopupTheEditPopupOrNone)
{
    rtc->setHtml(QStringLiteral("<p>link and text</p>"));
    rtc->setSelStart(0);
    rtc->setSelLength(4);
    rtc->fieldInsert(QStringLiteral("link"));
    rtc->setFieldLinkText(rtc->currentField(), QStringLiteral("http://example.org/"));
    const auto pointAt = [&](int position) {
        QTextCursor c(rtc->document());
        c.setPosition(position);
        return rtc->editor()->cursorRect(c).center() + QPoint(1, 0);
    };
    // The link decides first: on it, the hyperlink popup opens even though there is text to paste.
    // Elsewhere the edit popup needs something to copy or paste, and with neither no popup opens.
    const struct {
        const char *why;
        int click;
        bool clipboardText;
        int button;
        bool linkPopup, editPopup;
    } cases[] = {
        {"on the link, even with text to paste", 2, true, 2, true, false},
        {"on plain text with text to paste", 9, true, 2, false, true},
        {"on plain text, nothing to copy or paste", 9, false, 2, false, false},
        {"a left click opens nothing", 9, true, 1, false, false},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.why);
        if (tc.clipboardText)
            setClipboardText(QStringLiteral("x"));
        else
            QApplication::clipboard()->clear();
        // Puts the caret away from both click points, 2 and 9, with nothing selected, so the popup
        // must be chosen by the place of the click.
        rtc->setSelStart(12);
        const QPoint p = pointAt(tc.click);
        form->TXTextControl1_MouseDown(tc.button, 0, p.x(), p.y());
        EXPECT_EQ(form->mnuPopup->isVisible(), tc.linkPopup);
        EXPECT_EQ(form->mnuMyEditPopUp->isVisible(), tc.editPopup);
        if (tc.editPopup) {
            // Nothing is selected, so Cut is off, while the text on the clipboard turns Paste on.
            EXPECT_FALSE(form->mnuEditPopUpCut->isEnabled());
            EXPECT_TRUE(form->mnuEditPopUpPaste->isEnabled());
        }
        form->mnuPopup->hide();
        form->mnuMyEditPopUp->hide();
    }
}

TEST_F(EditorTest, TheWindowFitsTheScreenItOpensOn)
{
    // The available area leaves out what the desktop reserves, such as a task bar, and the window
    // is measured against that.
    const QRect area = form->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(form->frameGeometry().topLeft()));
    EXPECT_LE(form->width(), area.width());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Article Content"));
    EXPECT_EQ(form->txtTitle->maxLength(), 100);
}

TEST_F(EditorTest, MergeDataMenuListsTheMemberFieldsAMergeCanUse)
{
    // Built from the fields of the database itself, so a field added to Member is expected in the
    // menu without a change here. Names are compared in lower case, which also leaves out
    // "MemberID".
    QStringList expected;
    for (const Db::Field &f : db().fields(QStringLiteral("Member")))
        if (!f.name.startsWith(QLatin1Char('_')) &&
            !QStringList{"dateofbirth", "memberid", "mailinglistid"}.contains(f.name.toLower()))
            expected << f.name;
    // Two empty lists would be equal, so the comparison below would prove nothing without this
    // check.
    ASSERT_FALSE(expected.isEmpty());
    QStringList captions;
    for (QAction *a : form->mnuMemberDataTags->actions()) {
        captions << a->text();
        // Each entry carries the tag for its field: a field called City would have the data
        // "[bvn_data_City]".
        EXPECT_EQ(a->data().toString(), QStringLiteral("[bvn_data_%1]").arg(a->text()));
    }
    // Compares the order as well, so the menu has to follow the order of the table's fields.
    EXPECT_EQ(captions, expected);
    EXPECT_FALSE(captions.contains(QStringLiteral("MemberID")));
}

TEST_F(EditorTest, TheColoursOfTheEditingAreaAndOfTheContentJoinTheWindowsList)
{
    // The colours and the content are set before show(), as the list is filled while the window
    // opens.
    CountingEditor editor;
    editor.MyBackColor = 0xFFFFFF;
    editor.MyForeColor = -1; // none: not added
    editor.HTML = QStringLiteral("<p><font color=\"#FF0000\">red</font> <span style=\"x\">and</span></p>");
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // White, 0xFFFFFF, is 16777215. The red of the font tag, #FF0000, becomes 255 because these
    // colour numbers keep red in the low byte. The span names no colour and adds nothing.
    EXPECT_EQ(editor.ran, (QStringList{"AddColor 16777215", "AddColor 255"}));
}
