#include "shared/settings/clsHandOverLock.h"

#include "platform/BvnError.h"
#include "platform/WriteFailure.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modLockFiles.h"

#include <QLockFile>
#include <QStorageInfo>

#include <cerrno>

clsHandOverLock::clsHandOverLock(int timeoutMs)
    : m_lock(std::make_unique<QLockFile>(path()))
{
    // Only a holder that has ended gives the lock up unasked: a program that holds it for a while
    // (a question on the screen) still holds it.
    m_lock->setStaleLockTime(0);
    if (modLockFiles::tryLock(*m_lock, timeoutMs))
        return;
    if (m_lock->error() == QLockFile::LockFailedError)
        throw BvnError(BvnErr::PermissionDenied,
                       QStringLiteral("Another program is handing a mailing over. Please try again in a moment."));
    // The lock file itself could not be made: that is the cause, never another program.
    const bool full = QStorageInfo(modHandOver::folder()).bytesAvailable() < 4096;
    throw WriteFailure::error(path(), m_lock->error() == QLockFile::PermissionError ? EACCES : full ? ENOSPC : EIO);
}

clsHandOverLock::~clsHandOverLock()
{
    m_lock->unlock();
}

QString clsHandOverLock::path()
{
    return modHandOver::folder() + QStringLiteral("handover.lock");
}
