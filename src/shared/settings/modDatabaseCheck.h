#pragma once

#include <QString>

#include <functional>

// Whether a database file that is there can be read as bvn.mdb or response.mdb, looked at
// without writing anything to it: a program never runs on, or changes, a file it cannot read.
// All three programs say the same of such a file.
namespace modDatabaseCheck {

// "The database file <path> cannot be read. It was left untouched."
QString UnreadableText(const QString &path);

// Whether an error met while reading a file leaves it possibly sound: a file held by another
// program, or one whose disk has no room for the log the engine reads it through.
bool MayBeSound(long errorNumber);

// Throws BvnError DbErr::CannotOpen with UnreadableText when the file is no database (empty,
// foreign, damaged) or lacks a table of its kind that no upgrade adds; DbErr::Locked when
// another program held it longer than the busy timeout, BvnErr::DiskFull when its disk has no
// room for the log the engine reads it through (Db's errors).
// keepWaiting: asked while the look waits for another program that holds the file, as
// Db::OpenOptions::keepWaiting is, so that a program stopped meanwhile gives the wait up (then
// DbErr::Locked at once).
void CheckDatabaseFile(const QString &path, bool mainDatabase, const std::function<bool()> &keepWaiting = {});

}
