// Character and paragraph format of the selection, the text colour, the background of a table
// cell or of the editing area, and the window's colour list that the colour dialog shows.

#include "main/editor/frmNewContent.h"

#include "main/editor/frmColorSelection.h"
#include "main/editor/modEditorFormat.h"
#include "main/editor/modEditorTables.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"

using modEditorFormat::Toggle;

// Formatting commands pass through to TXTextControl1: on and off styles through a shared Toggle
// that is given a reader and a writer, alignment by a direct call. The two colour commands also
// share m_sColorArray, the list of colours offered in the dialog, and add a picked colour to it
// through AddColor. The background command chooses between a table cell and the whole editing area
// by where the input position is.
void frmNewContent::SetBold()
{
    Toggle(QStringLiteral("frmNewContent_SetBold"), [this] { return TXTextControl1->fontBold(); },
           [this](bool on) { TXTextControl1->setFontBold(on); });
}

void frmNewContent::SetItalic()
{
    Toggle(QStringLiteral("frmNewContent_SetItalic"), [this] { return TXTextControl1->fontItalic(); },
           [this](bool on) { TXTextControl1->setFontItalic(on); });
}

void frmNewContent::SetUnderline()
{
    Toggle(QStringLiteral("frmNewContent_SetUnderline"), [this] { return TXTextControl1->fontUnderline(); },
           [this](bool on) { TXTextControl1->setFontUnderline(on); });
}

// Alignment 0 is left, 1 right and 2 centred. These set a fixed value, so repeating the command
// changes nothing, unlike the toggles above.
void frmNewContent::SetLeftJustify()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_SetLeftJustify"), [this] { TXTextControl1->setAlignment(0); });
}

void frmNewContent::SetRightJustify()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_SetRightJustify"), [this] { TXTextControl1->setAlignment(1); });
}

void frmNewContent::SetCenterJustify()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_SetCenterJustify"), [this] { TXTextControl1->setAlignment(2); });
}

void frmNewContent::mnuFormatCharacter_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuFormatCharacter_Click"), [this] { TXTextControl1->fontDialog(); });
}

void frmNewContent::mnuFormatTColor_Click()
{
    // The colour list is passed along with a callback, so a colour picked there is added to this
    // window's list through the same AddColor as a background colour.
    modEditorFormat::TextColor(QStringLiteral("frmNewContent_mnuFormatTColor_Click"), this, *TXTextControl1,
                               m_sColorArray, [this](qint32 color) { AddColor(color); });
}

void frmNewContent::mnuFormatBColor_Click()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuFormatBColor_Click"));
    // The table test is read afresh each time: before the message, before and after the dialog.
    auto inTable = [this] { return TXTextControl1->tableAtInputPosition() != 0; };
    bool table = false;
    if (!trap.run([&] { table = inTable(); }))
        return;
    if (!table)
        modBrevant::ShowMessage(
            QStringLiteral("BackgroundColor"), QStringLiteral("OK"), QStringLiteral("Background Color"),
            QStringLiteral("Setting the background color of this window is only for the convenience of viewing "
                           "lighter-colored text. The background color will not save as the color of this content.")
                + QStringLiteral("\r\n\r\n")
                + QStringLiteral("If you want content with a specific background color, insert a table with only 1 row "
                                 "and 1 column and give that table cell the background color that you desire. In that "
                                 "way, you can save the content with specific background colors."),
            1, 0, false, 0);
    frmColorSelection dialog(this);
    dialog.ColorArray = m_sColorArray;
    if (!trap.run([&] {
            // The dialog starts from the current background only outside a table. For a cell no
            // starting colour is passed, so MyColor stays as the dialog set it up.
            if (!inTable())
                dialog.MyColor = TXTextControl1->backColor();
        }))
        return;
    dialog.showModal();
    // A negative MyColor means no colour was chosen: the list, the text and MyBackColor all stay
    // unchanged.
    if (dialog.MyColor < 0)
        return;
    // Added before the colour is applied, so it is in the list for the next time even if applying
    // it fails.
    AddColor(dialog.MyColor);
    trap.run([&] {
        // Attribute 4 takes the colour of one cell. MyBackColor is not touched in this branch,
        // since it stands for the editing area and not for a cell.
        if (inTable()) {
            // Only the cell of the input position, even when the selection spans several.
            TXTextControl1->setTableCellAttribute(TXTextControl1->tableAtInputPosition(), TXTextControl1->tableCellRow(),
                                                  TXTextControl1->tableCellColumn(), 4, dialog.MyColor);
        } else {
            TXTextControl1->setBackColor(dialog.MyColor);
            // Set after the control has taken the colour: if setBackColor raises an error, this
            // line is skipped and MyBackColor keeps its earlier value.
            MyBackColor = dialog.MyColor;
        }
    });
}

// Works on the window's own list, which the background command hands to each new dialog, so a
// colour picked once is passed along the next time.
void frmNewContent::AddColor(qint32 color)
{
    modEditorTables::AddColor(m_sColorArray, color);
}
