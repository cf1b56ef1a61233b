// What a member import leaves in the folders while it runs, taken away once no import runs.
#include "main/members/modMemberImport.h"

#include "platform/WholeFile.h"

#include <QFile>

namespace modMemberImport {

void RemoveLeftovers(const Db &db)
{
    // A kill before the import's first commit leaves no row to tell of it, and so nothing that
    // the telling would take away: the copy of the members' addresses and names, the room.
    // The hand-over as it was being written, under its temporary name, goes with the other files of
    // the hand-over folder the window's start finds so (modHandOver::dropLeftBehind).
    QFile::remove(HandOverPath());
    if (db.isOpen()) {
        QFile::remove(KeptRoomPath(db));
        // The note of told cuts, as it was being written (the note itself stays for its cuts).
        for (const QString &file : WholeFile::leftBehind(ToldCutsPath(db)))
            QFile::remove(file);
    }
}

}
