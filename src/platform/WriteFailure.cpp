#include "platform/WriteFailure.h"

#include <cerrno>
#include <cstring>

namespace WriteFailure {

bool isDiskFull(int err)
{
    return err == ENOSPC || err == EDQUOT;
}

QString text(const QString &path, int err)
{
    if (isDiskFull(err))
        return QStringLiteral("The disk is full: %1 could not be written.").arg(path);
    return QStringLiteral("%1 could not be written: %2.").arg(path, QString::fromLocal8Bit(std::strerror(err)));
}

BvnError error(const QString &path, int err, const QString &source)
{
    const long number = isDiskFull(err)                    ? BvnErr::DiskFull
                        : err == EACCES || err == EPERM || err == EROFS ? BvnErr::PermissionDenied
                                                                       : BvnErr::PathFileAccess;
    return BvnError(number, text(path, err), source);
}

}
