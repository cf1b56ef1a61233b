#pragma once

#include <QString>

class QLockFile;

// The lock files through which the programs share the hand-over folder (QLockFile: the file
// names its holder's process, program and host, and is taken over once that holder has ended).
//
// A lock file that names no holder (empty, or not in that form: the machine went down between
// the making of the file and the writing of its holder) cannot tell whether its holder still
// runs, and QLockFile would wait on it for ever. Such a file is left by a holder that has gone
// once it is older than the moment a holder needs to write its name; it is then taken over.
// A holder that still runs keeps its file whatever its age: it holds a lock on the open file,
// and a file so held is never removed here.
namespace modLockFiles {

// Past this age a lock file whose holder cannot be read is one left behind.
inline constexpr int UnreadableStaleMs = 5000;

// Removes the lock file at `path` when its holder cannot be read, no running program holds the
// file open under its lock, and it was last written more than `staleMs` ago (or claims a time
// that far ahead). True when it was removed.
bool removeUnreadable(const QString &path, qint64 staleMs = UnreadableStaleMs);

// Whether a running program holds the lock file at `path`: the holder it names runs on this
// machine, as the program it names. False when there is none, or only one its holder left when it
// ended. The file is only read, never locked: a program taking it over meanwhile is never kept
// from it.
bool isHeld(const QString &path);

// QLockFile::tryLock that also takes over a file left without a readable holder, looking again
// while it waits. A timeout of 0 tries once. False when another holder keeps the lock; a lock
// file that cannot be made (a full disk, a folder that refuses it) is nobody's lock, and waiting
// would not make it: that throws BvnError naming the file and the cause at once.
bool tryLock(QLockFile &lock, int timeoutMs);

}
