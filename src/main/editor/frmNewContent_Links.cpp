// The link commands of the content editor: a link is a field of the rich text that carries
// its target; the hyperlink dialog asks for the target.

#include "main/editor/frmNewContent.h"

#include "main/editor/frmHyperlink.h"
#include "platform/MessageBox.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"

namespace {

// An anchor in the same page is kind 2, every other target kind 1.
int linkKind(const QString &link)
{
    return link.startsWith(QLatin1Char('#')) ? 2 : 1;
}

}

void frmNewContent::mnuInsertHyperlink_Click()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuInsertHyperlink_Click"));
    QString selected;
    int field = 0;
    if (!trap.run([&] {
            selected = TXTextControl1->selText();
            field = TXTextControl1->fieldAtInputPosition();
        }))
        return;
    if (selected.trimmed().isEmpty() && field == 0) {
        MessageBox::show(
            QStringLiteral("Your hyperlink contains no text. Please enter the text to be shown as a hyperlink."),
            MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Hyperlink Text Missing"), this);
        return;
    }
    // A link at the input position wins over any selection: it is edited, its text kept.
    frmHyperlink dialog(this);
    if (field != 0 && !trap.run([&] { dialog.Hyperlink = TXTextControl1->fieldLinkText(field); }))
        return;
    dialog.showModal();
    // The dialog's link is applied whatever closed it: after Cancel on an edit that is the
    // target passed in, written back unchanged.
    const QString link = dialog.Hyperlink;
    if (link.isEmpty())
        return;
    if (field != 0) {
        if (!trap.run([&] {
                TXTextControl1->setFieldLinkKind(field, linkKind(link));
                TXTextControl1->setFieldLinkText(field, link);
            }))
            return;
    } else {
        if (!trap.run([&] {
                // Trailing blanks end up behind the link as plain text; leading ones stay in it.
                QString text = TXTextControl1->selText();
                while (text.endsWith(QLatin1Char(' '))) {
                    TXTextControl1->setSelLength(TXTextControl1->selLength() - 1);
                    text = TXTextControl1->selText();
                }
                TXTextControl1->fieldInsert(text);
            }))
            return;
        if (!trap.run([&] {
                const int current = TXTextControl1->currentField();
                TXTextControl1->setFieldLinkKind(current, linkKind(link));
                TXTextControl1->setFieldLinkText(current, link);
            }))
            return;
    }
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
