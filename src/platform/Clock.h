#pragma once

#include <QDateTime>

// The time as the programs see it. Tests install a clock they can move, so that paced
// sending, timers measured in minutes and retry waits run without real waiting.
namespace Clock {

QDateTime now();
qint64 msecsSinceStart(); // monotonic, for measuring waits

// Waits that let window events run (the pause between messages, waits for a started
// program). With a test clock the time moves on at once and events run once.
void waitMs(int ms);
// A plain sleep that holds the program for its length. With a test clock it moves the time.
void sleepMs(int ms);

struct TestClock {
    QDateTime current;
    qint64 monotonicMs = 0;
    void advance(qint64 ms) { current = current.addMSecs(ms); monotonicMs += ms; }
};

void install(TestClock *clock); // nullptr restores the real clock
TestClock *installed();

}
