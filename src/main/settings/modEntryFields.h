#pragma once

class QWidget;

// How the entry fields of the program options, proxy settings and support request dialogs
// behave while the user works in them. A field reached from the keyboard (Tab, Shift+Tab, a
// label's access key, or the program's own focus) has its whole text selected, so that typing
// replaces it; a field entered with a mouse press keeps the caret or selection the press made.
// The field's "Tag" property carries the mouse mark: "m" from a press until the field loses the
// focus, "" otherwise.
namespace modEntryFields {

// The field (line edit, plain or rich text edit) follows the select-on-entry rule above.
void FollowEntryProtocol(QWidget *field);

// A port field: only digits, backspace and one leading "-" are typed into it (a paste is not
// filtered; whoever reads the port decides what a text is worth).
void FilterPort(QWidget *field);

}
