#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The hand-over folder holds one job at a time under fixed names, and two programs may want
// to leave one there at the same moment (a mailing from the main program, confirmations from
// the response monitor). Whoever looks for a job still waiting and then writes its own holds
// this lock from the look until its files are in place, so that neither replaces a job the
// other has just written. The lock is a file in the hand-over folder; a lock left by a
// program that has ended is taken over.
class HandOverLock
{
public:
    // Waits up to timeoutMs for the lock; throws BvnError 70 when another program keeps it.
    explicit HandOverLock(int timeoutMs = 10000);
    ~HandOverLock();
    HandOverLock(const HandOverLock &) = delete;
    HandOverLock &operator=(const HandOverLock &) = delete;

    // Gives the lock back before the object goes; harmless when called twice.
    void unlock();

    static QString path();

private:
    std::unique_ptr<QLockFile> m_lock;
};
