#pragma once

#include <QString>

class QWidget;
class RichTextControl;

// Links in the rich-text editors (the content editor and the template body editor): a link is
// a field of the text that carries its target.
namespace modEditorLinks {

// An anchor in the same page is kind 2, every other target kind 1.
int LinkKind(const QString &link);

// Insert or edit a link: the link at the input position is edited (its text kept), else the
// selection becomes one (trailing blanks stay plain text behind it); the hyperlink dialog asks
// for the target, and whatever it holds when it closes is applied (after Cancel on an edit that
// is the target unchanged). Without a selection or a link there, "Hyperlink Text Missing" is
// shown. True when a link was written, so the caller shows the links again. Errors go to the
// error reporter under `procedure`.
bool InsertOrEditHyperlink(RichTextControl *text, QWidget *owner, const QString &procedure);

}
