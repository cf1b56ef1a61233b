// The page of the rich-text control follows the control's width on the window, and the tables
// follow the page: fitted to it, or kept at their exact widths with the page made wide enough.

#include "main/editor/frmNewContent.h"

#include "main/editor/modEditorTables.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"

#include <QAction>

void frmNewContent::SetPageWidth()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_SetPageWidth"), [&] {
        const qint32 width = Twips::fromPixelsX(TXTextControl1->width());
        modEditorTables::FitPage(*TXTextControl1, width, modEditorTables::ScrollAllowance(), mnuUseWidths->isChecked(),
                                 m_lLastPageWidth);
    });
}

void frmNewContent::mnuUseWidths_Click()
{
    // The item is checkable: Qt has flipped the tick already when the user chose it.
    if (sender() != mnuUseWidths)
        mnuUseWidths->setChecked(!mnuUseWidths->isChecked());
    SetPageWidth();
}

void frmNewContent::mnuWidenToPage_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuWidenToPage_Click"),
                    [&] { modEditorTables::WidenToPage(*TXTextControl1); });
}
