#pragma once

#include <QObject>
#include <QTimer>

// A timer of the Clock's time (platform/Clock.h): it fires once its interval has passed on the
// clock the programs see, so a test that moves its clock on sets off a watchdog of minutes
// without waiting for it. While enabled it fires every interval, as a form's timer does; the
// clock is looked at a few times a second.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(QObject *parent = nullptr);

    int interval() const { return m_interval; }
    void setInterval(int ms) { m_interval = ms; }
    bool isEnabled() const { return m_look.isActive(); }
    // Enabling starts the interval anew.
    void setEnabled(bool enabled);

Q_SIGNALS:
    void timeout();

private:
    void look();

    QTimer m_look;
    int m_interval = 0;
    qint64 m_due = 0;
};
