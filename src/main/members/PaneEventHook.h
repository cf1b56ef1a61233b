#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Hands a widget's events to a function of the window before the widget sees them; the
// function answers true to swallow the event. Lives as long as the watched widget.
class PaneEventHook : public QObject
{
public:
    using Handler = std::function<bool(QObject *watched, QEvent *event)>;

    static void attach(QObject *watched, Handler handler)
    {
        watched->installEventFilter(new PaneEventHook(watched, std::move(handler)));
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
