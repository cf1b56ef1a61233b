// frmNewContent_Caller.cpp: how the issue content panel opens the editor for an article: the
// template's settings and the modal showing.

#include "main/editor/frmNewContent.h"

#include "platform/MessageBox.h"
#include "shared/settings/clsSettings.h"

#include <QEvent>
#include <QEventLoop>

namespace {

// Ends the modal wait once the window is hidden, which closing it does.
class HideWatch : public QObject
{
public:
    explicit HideWatch(QEventLoop &loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
};

}

void frmNewContent::setTemplateID(qint32 id)
{
    m_oSettings()->setTemplateID(id);
}

void frmNewContent::showModal()
{
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = MyCaption.isEmpty() ? QStringLiteral("Article Content") : MyCaption;
        request.extra = QVariant::fromValue<QObject *>(this);
        MessageBox::askAnswerer(request);
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatch watch(loop);
    installEventFilter(&watch);
    show();
    if (isVisible())
        loop.exec();
    removeEventFilter(&watch);
}
