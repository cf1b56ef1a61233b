#pragma once

#include "platform/BvnError.h"

#include <QString>

class QFileDevice;
class QLockFile;

// What a failed write tells: the file it was for and why it failed, a full disk named as a full
// disk, so that no box puts it down to a file that cannot be read or to another program.
//
//   if (::write(fd, ...) != n)
//       throw WriteFailure::error(path, errno, QStringLiteral("modX_Proc"));
namespace WriteFailure {

// No space left, or the user's quota used up.
bool isDiskFull(int err);

// "The disk is full: <path> could not be written." for a full disk, else
// "<path> could not be written: <the system's reason>." (without a reason for 0, a cause that
// could not be found).
QString text(const QString &path, int err);

// BvnErr::DiskFull for a full disk, BvnErr::PermissionDenied for a refused access, else
// BvnErr::PathFileAccess, with text() as its description.
BvnError error(const QString &path, int err, const QString &source = QString());

// Qt keeps no system error of its own. The cause of the call on `file` that just failed: a
// write that took nothing for lack of space is its ResourceError, anything else the errno the
// failed call left.
int causeOf(const QFileDevice &file);

// Writes the bytes whole to a file open for writing, carrying a short write on until the system
// refuses the rest: 0 once all went, else the cause.
int writeAll(QFileDevice &file, const QByteArray &bytes);
int writeAll(int fd, const QByteArray &bytes);

// Puts the bytes in place as the whole file at `path`, written beside it and renamed over it: 0
// once they are, else the cause, and the file that was there stays as it was (WholeFile).
int replaceFile(const QString &path, const QByteArray &bytes);

// Removes the file at `path` (nothing to do when none is there); one that stays throws
// BvnErr::PermissionDenied "Permission denied: <path>".
void removeFile(const QString &path);

// Why QLockFile could not make its lock file (its error is not LockFailedError, which is another
// holder): it tells no cause, so a write of the same size beside the file finds it. 0 when that
// write goes through.
int causeOf(const QLockFile &lock);

}
