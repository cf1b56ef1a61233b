#pragma once

#include <QString>

// Moving the data to another working folder: everything the working folder holds, the two
// databases copied through the database engine itself (a file copy of a database in use may
// catch it half-written), and the check that both copies can be opened.
namespace modWorkingFolder {

// Copies the files and subfolders of `from` into `to` (made when missing), replacing files of
// the same name there, and writes consistent copies of bvn.mdb and response.mdb from the
// program's open connections. The copy is whole or not at all: it is written beside the target's
// entries and put in their place once all of it is there. Throws BvnError when something cannot
// be copied, and `to` then holds what it held before (a folder made for it is gone again).
void CopyWorkingFolder(const QString &from, const QString &to);

// A copy cut short (the program ended in the middle of it) leaves the folder it was written in
// inside the target: that folder is noted while the copy runs, and goes at the next start or
// before the next copy, whichever comes first. A note whose target cannot be reached at the moment
// (a disk not there) is kept for the next time. Nothing else in the target is touched, whatever
// its name.
void RemoveCutCopy();

// Opens both databases of the folder and looks for their tables; throws BvnError 3024 when one
// is missing and 3044 when one cannot be read.
void CheckDatabases(const QString &folder);

}
