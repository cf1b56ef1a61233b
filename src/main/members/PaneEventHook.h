#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include "platform/VbInput.h"

#include <functional>

// Hands a widget's events to a function of the window before the widget sees them; the
// function answers true to swallow the event. The hook belongs to an owner object of the
// window and ends with it, so that no event reaches the window's code while the window is
// taken apart (its children go last, after the window's own data).
class PaneEventHook : public QObject
{
public:
    using Handler = std::function<bool(QObject *watched, QEvent *event)>;

    static void attach(QObject *owner, QObject *watched, Handler handler)
    {
        watched->installEventFilter(new PaneEventHook(owner, std::move(handler)));
    }

    // A pane list's keys: Enter as the character 13 (the list itself never sees it), and every
    // key released, by its key code.
    static void attachListKeys(QObject *owner, QObject *list, std::function<void(int keyAscii)> keyPress,
                               std::function<void(int keyCode)> keyUp)
    {
        attach(owner, list, [keyPress, keyUp](QObject *, QEvent *event) {
            if (event->type() == QEvent::KeyPress) {
                const int qtKey = static_cast<QKeyEvent *>(event)->key();
                if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
                    keyPress(13);
                    return true;
                }
            } else if (event->type() == QEvent::KeyRelease) {
                auto *key = static_cast<QKeyEvent *>(event);
                if (!key->isAutoRepeat())
                    keyUp(VbInput::keyCode(key));
            }
            return false;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return m_handler(watched, event); }

private:
    PaneEventHook(QObject *parent, Handler handler)
        : QObject(parent)
        , m_handler(std::move(handler))
    {
    }

    Handler m_handler;
};
