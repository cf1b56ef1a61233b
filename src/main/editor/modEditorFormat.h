#pragma once

#include <QString>

#include <functional>

class QAction;
class QWidget;
class RichTextControl;

// The formatting commands both editors share: the on/off switches of bold, italic and
// underline, and the text colour chosen in the colour dialog. Each runs under the error trap
// of the calling window's procedure name.
namespace modEditorFormat {

// One read and one write: whatever the control answers for a mixed selection, a non-zero
// answer switches the attribute off for the whole selection.
void Toggle(const QString &procedure, const std::function<int()> &read, const std::function<void(bool)> &write);

// The text colour command: the colour dialog starts with the selection's colour and offers
// the window's colour list; a chosen colour goes to addColor, then to the selection.
// Cancelling changes nothing.
void TextColor(const QString &procedure, QWidget *parent, RichTextControl &rtc, const QString &colorList,
               const std::function<void(qint32)> &addColor);

// The link and text-colour buttons follow the input position: inside a link field the link
// button edits it (with no selection) and the colour button is off; elsewhere the link button
// makes a link of a selection.
void FollowLinkButtons(const RichTextControl &rtc, QAction *link, QAction *fontColor);

}
