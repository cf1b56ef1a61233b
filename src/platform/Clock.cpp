#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

Clock::TestClock *g_test = nullptr;

QElapsedTimer &monotonic()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

}

namespace Clock {

QDateTime now()
{
    return g_test ? g_test->current : QDateTime::currentDateTime();
}

qint64 msecsSinceStart()
{
    return g_test ? g_test->monotonicMs : monotonic().elapsed();
}

void waitMs(int ms)
{
    if (g_test) {
        g_test->advance(ms);
        QCoreApplication::processEvents();
        return;
    }
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void sleepMs(int ms)
{
    if (g_test) {
        g_test->advance(ms);
        return;
    }
    if (ms > 0)
        QThread::msleep(ms);
}

void install(TestClock *clock) { g_test = clock; }
TestClock *installed() { return g_test; }

}
