#include "shared/settings/clsHandOverLock.h"

#include "platform/BvnError.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modLockFiles.h"

#include <QLockFile>

clsHandOverLock::clsHandOverLock(int timeoutMs)
    : m_lock(std::make_unique<QLockFile>(path()))
{
    // Only a holder that has ended gives the lock up unasked: a program that holds it for a while
    // (a long write) still holds it.
    m_lock->setStaleLockTime(0);
    if (!modLockFiles::tryLock(*m_lock, timeoutMs))
        throw BvnError(BvnErr::PermissionDenied,
                       QStringLiteral("Another program is handing a mailing over. Please try again in a moment."));
}

clsHandOverLock::~clsHandOverLock()
{
    m_lock->unlock();
}

QString clsHandOverLock::path()
{
    return modHandOver::folder() + QStringLiteral("handover.lock");
}

std::function<void()> clsHandOverLock::stepUnder(std::optional<clsHandOverLock> &held, std::function<void()> body)
{
    return [&held, body = std::move(body)] {
        try {
            if (!held)
                held.emplace();
            body();
        } catch (...) {
            held.reset();
            throw;
        }
    };
}
