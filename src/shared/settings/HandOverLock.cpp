#include "shared/settings/HandOverLock.h"

#include "platform/BvnError.h"
#include "shared/settings/modHandOver.h"

#include <QLockFile>

HandOverLock::HandOverLock(int timeoutMs)
    : m_lock(std::make_unique<QLockFile>(path()))
{
    // A holder may keep the lock for as long as its job takes to write; only a holder that has
    // ended leaves a lock that may be taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(timeoutMs))
        throw BvnError(BvnErr::PermissionDenied,
                       QStringLiteral("Permission denied: another program is handing over a job (%1)").arg(path()),
                       QStringLiteral("HandOverLock"));
}

HandOverLock::~HandOverLock()
{
    unlock();
}

void HandOverLock::unlock()
{
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}

QString HandOverLock::path()
{
    return modHandOver::folder() + QStringLiteral("job.lock");
}
