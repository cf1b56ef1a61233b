#include "platform/ClockTimer.h"

#include "platform/Clock.h"

#include <algorithm>

ClockTimer::ClockTimer(QObject *parent) : QObject(parent)
{
    connect(&m_look, &QTimer::timeout, this, &ClockTimer::look);
}

void ClockTimer::setEnabled(bool enabled)
{
    if (!enabled) {
        m_look.stop();
        return;
    }
    m_due = Clock::msecsSinceStart() + m_interval;
    m_look.start(std::clamp(m_interval, 1, 100));
}

void ClockTimer::look()
{
    if (Clock::msecsSinceStart() < m_due)
        return;
    m_due = Clock::msecsSinceStart() + m_interval;
    Q_EMIT timeout();
}
