#include "main/accounts/AccountsHelp.h"

#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace AccountsHelp {

namespace {

std::function<void(const QString &)> &hook()
{
    static std::function<void(const QString &)> h;
    return h;
}

}

void Show(const QString &topic)
{
    if (hook())
        hook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

void setHook(std::function<void(const QString &)> h)
{
    hook() = std::move(h);
}

void FitLayoutAndCaption(QWidget *form)
{
    modExtLib::FitCaption(form);
    if (form->layout())
        form->setMinimumSize(form->minimumSize().expandedTo(form->layout()->minimumSize()));
}

bool IsCtrlAOnly(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key->key() == Qt::Key_A && mods == Qt::ControlModifier;
}

bool SelectOnEntry(QObject *watched, QEvent *event, QWidget *box)
{
    if (watched != box)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        box->setProperty("Tag", QStringLiteral("m"));
        break;
    case QEvent::FocusIn: {
        // After the box has taken the focus, so that taking it does not undo the selection.
        QPointer<QWidget> guard(box);
        QTimer::singleShot(0, box, [guard] {
            if (guard)
                modExtLib::SelectAllText(guard, false);
        });
        break;
    }
    case QEvent::FocusOut:
        box->setProperty("Tag", QString());
        break;
    default:
        break;
    }
    return false;
}

}
