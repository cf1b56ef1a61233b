// The editor window's frame: its modal run for the callers, the focus when it becomes active,
// and its help.

#include "main/editor/frmNewContent.h"

#include "platform/MessageBox.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/modBrevant_Help.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTextEdit>

namespace {

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

}

void frmNewContent::setHelpHook(std::function<void(const QString &topic)> hook)
{
    helpHook() = std::move(hook);
}

void frmNewContent::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    if (MessageBox::hasAnswerer()) {
        show();
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = windowTitle();
        request.extra = QVariant::fromValue<QObject *>(this);
        MessageBox::askAnswerer(request);
        // A window the answerer left open goes without its work, asking nothing more.
        if (isVisible()) {
            m_bChanged = false;
            close();
        }
        return;
    }
    m_modalLoop = std::make_unique<QEventLoop>();
    show();
    if (isVisible())
        m_modalLoop->exec(QEventLoop::DialogExec);
    m_modalLoop.reset();
}

void frmNewContent::Form_Activate()
{
    // Coming back to a window whose caret never left the start of the text, from one of the
    // two text boxes: the title is where the user goes on.
    QWidget *active = focusWidget();
    if ((active == txtTitle || active == txtLocation) && TXTextControl1->selStart() == 0
        && QApplication::activeWindow() == this) {
        TXTextControl1->editor()->setFocus(Qt::OtherFocusReason);
        txtTitle->setFocus(Qt::OtherFocusReason);
    }
}

void frmNewContent::mnuContents_Click()
{
    const QString topic = QStringLiteral("v2/article_entry.htm#editor");
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}
