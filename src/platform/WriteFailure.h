#pragma once

#include "platform/BvnError.h"

#include <QString>

// What a failed write tells: the file it was for and why it failed, a full disk named as a full
// disk, so that no box puts it down to a file that cannot be read or to another program.
//
//   if (::write(fd, ...) != n)
//       throw WriteFailure::error(path, errno, QStringLiteral("modX_Proc"));
namespace WriteFailure {

// No space left, or the user's quota used up.
bool isDiskFull(int err);

// "The disk is full: <path> could not be written." for a full disk, else
// "<path> could not be written: <the system's reason>."
QString text(const QString &path, int err);

// BvnErr::DiskFull for a full disk, BvnErr::PermissionDenied for a refused access, else
// BvnErr::PathFileAccess, with text() as its description.
BvnError error(const QString &path, int err, const QString &source = QString());

}
