#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

// The hand-over folder's lock. Whoever puts a job into the hand-over folder (the main program's
// mailings, the confirmation mails of response processing) holds it while it renames the job's
// files into place, and the sender holds it while it takes a job out, so that a job is always
// default.pub and publish.dat of one mailing, never one file of each of two.
//
// A lock left by a program that has ended is taken over, as is one that names no holder and is
// older than a few seconds (modLockFiles); one held by a running program is waited for, and when
// it is not given up in time the constructor throws BvnError. A lock file that cannot be written
// (a full disk) is no other program's: the constructor throws at once, naming the file and why.
class clsHandOverLock
{
public:
    explicit clsHandOverLock(int timeoutMs = 10000);
    ~clsHandOverLock();
    clsHandOverLock(const clsHandOverLock &) = delete;
    clsHandOverLock &operator=(const clsHandOverLock &) = delete;

    static QString path();

    // A step to run under the lock kept in `held`: the lock is taken as the step begins when it is
    // not held, and given up when the step fails, before the failure's box is shown, so that no
    // box holds the hand-over while it waits for its answer; a retry of the step takes it again.
    static std::function<void()> stepUnder(std::optional<clsHandOverLock> &held, std::function<void()> body);

private:
    std::unique_ptr<QLockFile> m_lock;
};
