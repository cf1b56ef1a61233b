#pragma once

#include <QString>

// A settings file that is there but cannot be read is the user's data all the same, and the next
// save of its object writes over it. So the moment a read finds one damaged, its bytes are copied
// beside it as <file>.damaged (or .damaged.1, .damaged.2, ... when an earlier copy holds other
// bytes; a copy that holds the same bytes already is the copy), and the report of the damage names
// the copy.
//
// Many procedures read the same file (every settings object reads w.bvl first), so one damage
// would be reported again and again: the program's error reporter asks the user about a damage
// once a run. A file read well in between, or damaged anew, is news again.
namespace DamagedSettingsFiles {

struct Copy {
    QString path;  // where the bytes are kept; empty when no copy could be made
    QString error; // why not
};

// Copies the damaged file at `path` beside it, unless a copy of the same bytes is there.
Copy keep(const QString &path);

// The read of `path` failed and is reported with `description`.
void found(const QString &path, const QString &description);
// The file at `path` read well, or is not there.
void readable(const QString &path);

// For the error reporter: true when `description` reports a damage the user has already been
// told of in this run.
bool toldBefore(const QString &description);
// The user has been told of the damage `description` reports (nothing for any other text).
void told(const QString &description);

// A new start: no damage has been told of.
void reset();

}
