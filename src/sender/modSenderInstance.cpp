#include "sender/modSenderInstance.h"

#include "sender/clsSenderJob.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modLockFiles.h"
#include "shared/settings/modSenderJobs.h"

#include <QLockFile>

namespace modSenderInstance {

namespace {

std::unique_ptr<QLockFile> &held()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

}

QString lockPath()
{
    return modSenderJobs::claimPath();
}

bool claim()
{
    std::unique_ptr<QLockFile> &lock = held();
    if (lock && lock->fileName() == lockPath())
        return true;
    release();
    auto mine = std::make_unique<QLockFile>(lockPath());
    // Only a holder that has ended gives the claim up unasked, or a claim that names no holder
    // (left half made when the machine went down).
    mine->setStaleLockTime(0);
    if (!modLockFiles::tryLock(*mine, 0))
        return false;
    // No other sender writes here now: what an earlier one ended inside the write of left goes.
    modHandOver::dropLeftBehind(modHandOver::Writer::Sender);
    lock = std::move(mine);
    return true;
}

bool releaseUnlessJobWaits(const QList<int> &passOver)
{
    clsHandOverLock handOver;
    if (clsSenderJob::waiting(passOver))
        return false;
    release();
    return true;
}

void release()
{
    std::unique_ptr<QLockFile> &lock = held();
    if (lock)
        lock->unlock();
    lock.reset();
}

}
