/*
 * Turns text into links and edits existing ones through the hyperlink dialog. The control is read
 * first, then the dialog asks for the target, and only then is the control written. Each group of
 * control calls runs in the same trap, and a failed group ends the command with false.
 */
#include "main/editor/modEditorLinks.h"

#include "main/ground/frmHyperlink.h"
#include "platform/MessageBox.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"

namespace modEditorLinks {

int LinkKind(const QString &link)
{
    // Only the first character decides: "#top" gives 2, while "page.htm#top" gives 1.
    return link.startsWith(QLatin1Char('#')) ? 2 : 1;
}

bool InsertOrEditHyperlink(RichTextControl *text, QWidget *owner, const QString &procedure)
{
    ErrorTrap trap(procedure);
    QString selected;
    int field = 0;
    if (!trap.run([&] {
            selected = text->selText();
            field = text->fieldAtInputPosition();
        }))
        return false;
    if (selected.trimmed().isEmpty() && field == 0) {
        MessageBox::show(
            QStringLiteral("Your hyperlink contains no text. Please enter the text to be shown as a hyperlink."),
            MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Hyperlink Text Missing"), owner);
        return false;
    }
    // A link at the input position wins over any selection: it is edited, its text kept.
    frmHyperlink dialog(owner);
    if (field != 0 && !trap.run([&] { dialog.Hyperlink = text->fieldLinkText(field); }))
        return false;
    dialog.showModal();
    const QString link = dialog.Hyperlink;
    if (link.isEmpty())
        return false;
    if (field != 0)
        return trap.run([&] {
            text->setFieldLinkKind(field, LinkKind(link));
            text->setFieldLinkText(field, link);
        });
    if (!trap.run([&] {
            // Trailing blanks end up behind the link as plain text; leading ones stay in it.
            QString shown = text->selText();
            // For "home" with two blanks behind it the selection shrinks from 6 to 4 characters.
            // The check for blank text above left at least one other character, so the loop stops
            // before the selection is empty.
            while (shown.endsWith(QLatin1Char(' '))) {
                text->setSelLength(text->selLength() - 1);
                shown = text->selText();
            }
            text->fieldInsert(shown);
        }))
        return false;
    return trap.run([&] {
        // Read after the insert and kept, so that kind and target go to the same field.
        const int current = text->currentField();
        text->setFieldLinkKind(current, LinkKind(link));
        text->setFieldLinkText(current, link);
    });
}

}
