#pragma once

#include <QString>
#include <QStringList>

// Files of the user's in the hand-over folder named as a write cut short leaves its temporary
// (the file's name, a dot and six letters or digits): copies kept beside the programs' files, what
// an earlier version's write left (which nothing tells from such a copy), a folder and a link that
// bear a temporary's very name. No start takes any of them away.
namespace UserCopies {

// Puts every one of them into `folder` (ending in '/').
void place(const QString &folder);
// Whether `name` is one of them.
bool isOne(const QString &name);
// Those no longer in `folder` as they were put there, each with why it must stay.
QStringList changed(const QString &folder);

}
