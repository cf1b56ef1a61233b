// The link commands of the content editor: a link is a field of the rich text that carries
// its target; the hyperlink dialog asks for the target.

#include "main/editor/frmNewContent.h"

#include "main/ground/frmHyperlink.h"
#include "main/editor/modEditorLinks.h"
#include "platform/MessageBox.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"

void frmNewContent::mnuInsertHyperlink_Click()
{
    if (modEditorLinks::InsertOrEditHyperlink(TXTextControl1, this, QStringLiteral("frmNewContent_mnuInsertHyperlink_Click")))
        HighlightHyperlinks();
}

void frmNewContent::mnuEditHyperlink_Click()
{
    mnuInsertHyperlink_Click();
}

void frmNewContent::mnuPopupEditHyperlink_Click()
{
    mnuInsertHyperlink_Click();
}

void frmNewContent::SetHyperlink()
{
    mnuInsertHyperlink_Click();
}

void frmNewContent::mnuGoToLink_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuGoToLink_Click"), [&] {
        const int field = TXTextControl1->fieldAtInputPosition();
        if (field == 0)
            return;
        // Only web and mail addresses go to the desktop; an anchor or any other target opens
        // nothing, and nothing is said either way.
        frmHyperlink::OpenLink(TXTextControl1->fieldLinkText(field));
    });
}

void frmNewContent::mnuRemoveHyperlink_Click()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuRemoveHyperlink_Click"));
    if (MessageBox::show(QStringLiteral("Are you sure that you want to remove this hyperlink?"),
                         MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                         QStringLiteral("Remove Hyperlink?"), this)
        != MessageBox::Yes)
        return;
    int first = 0;
    int length = 0;
    if (!trap.run([&] {
            const int field = TXTextControl1->fieldAtInputPosition();
            TXTextControl1->setCurrentField(field);
            first = TXTextControl1->fieldStart(field);
            length = TXTextControl1->fieldEnd(field) - first + 1;
        }))
        return;
    if (!trap.run([&] {
            TXTextControl1->setSelStart(first - 1);
            TXTextControl1->setSelLength(length);
            TXTextControl1->setFontUnderline(false);
            TXTextControl1->setForeColor(MyForeColor >= 0 ? MyForeColor : 0);
        }))
        return;
    if (!trap.run([&] {
            TXTextControl1->setSelLength(0);
            TXTextControl1->setSelStart(first);
            TXTextControl1->fieldRemove(TXTextControl1->fieldAtInputPosition());
        }))
        return;
    trap.run([&] {
        TXTextControl1->setSelStart(first - 1);
        TXTextControl1->setSelLength(0);
    });
}
