/*
 * Carries out the formatting commands by reading the control's state, deciding from it and writing
 * back, with each read and write of a command inside an ErrorTrap. A failed read ends the command
 * before anything is written. FollowLinkButtons works without a trap: it reads the control and
 * sets the two actions to match.
 */
#include "main/editor/modEditorFormat.h"

#include "main/editor/frmColorSelection.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"

namespace modEditorFormat {

void Toggle(const QString &procedure, const std::function<int()> &read, const std::function<void(bool)> &write)
{
    ErrorTrap trap(procedure);
    int value = 0;
    if (!trap.run([&] { value = read(); }))
        return;
    trap.run([&] { write(value == 0); });
}

void TextColor(const QString &procedure, QWidget *parent, RichTextControl &rtc, const QString &colorList,
               const std::function<void(qint32)> &addColor)
{
    ErrorTrap trap(procedure);
    frmColorSelection dialog(parent);
    dialog.ColorArray = colorList;
    if (!trap.run([&] { dialog.MyColor = rtc.foreColor(); }))
        return;
    dialog.showModal();
    if (dialog.MyColor < 0)
        return;
    // The list gets the colour before the text does and outside the trap, so the colour stays
    // listed even when the control then fails to apply it.
    addColor(dialog.MyColor);
    trap.run([&] { rtc.setForeColor(dialog.MyColor); });
}

void FollowLinkButtons(const RichTextControl &rtc, QAction *link, QAction *fontColor)
{
    const bool selected = rtc.selLength() > 0;
    if (rtc.fieldAtInputPosition() == 0) {
        fontColor->setEnabled(true);
        if (selected) {
            link->setToolTip(QStringLiteral("Insert a Hyperlink"));
            link->setEnabled(true);
        } else {
            link->setEnabled(false);
        }
    } else {
        fontColor->setEnabled(false);
        if (!selected) {
            link->setEnabled(true);
            link->setToolTip(QStringLiteral("Edit Hyperlink"));
        } else {
            link->setEnabled(false);
        }
    }
}

}
