// What a member import leaves in the folders while it runs, taken away once no import runs.
#include "main/members/modMemberImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace modMemberImport {

void RemoveLeftovers(const Db &db)
{
    // A kill before the import's first commit leaves no row to tell of it, and so nothing that
    // the telling would take away: the copy of the members' addresses and names, the room.
    const QFileInfo handOver(HandOverPath());
    QDir folder = handOver.absoluteDir();
    // The hand-over as it is being written, under the name it takes before it is put in place.
    for (const QString &name : folder.entryList({handOver.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden))
        folder.remove(name);
    QFile::remove(handOver.filePath());
    if (db.isOpen())
        QFile::remove(KeptRoomPath(db));
}

}
