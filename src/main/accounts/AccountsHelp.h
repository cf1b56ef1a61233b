#pragma once

#include <QString>

#include <functional>

class QEvent;
class QObject;
class QWidget;

// What the account set-up windows share: their help, and the way their text boxes select.
namespace AccountsHelp {

// Opens the help topic; a test may take the topics instead.
void Show(const QString &topic);
void setHook(std::function<void(const QString &)> hook);

// The least size of a dialog: what its layout needs, and room for its caption. (A minimum set
// on the dialog itself would otherwise let the layout be squeezed below its own.)
void FitLayoutAndCaption(QWidget *form);

// Ctrl+A with no other modifier.
bool IsCtrlAOnly(QEvent *event);

// A text box's selection on entry: a mouse press marks its Tag "m", losing the focus clears
// it, and the focus selects the whole text only while the Tag is empty. Call from the form's
// event filter for each such box; false always (the event goes on).
bool SelectOnEntry(QObject *watched, QEvent *event, QWidget *box);

}
