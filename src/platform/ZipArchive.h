#pragma once

#include <QList>
#include <QString>

// Unpacking a zip archive into a folder, the way every archive from outside the program is
// unpacked: nothing ever lands outside the folder and nothing in it is replaced.
//
// The archive is looked over whole before anything is written, and refused whole (BvnError 75,
// nothing written) when any entry names an absolute path, a "..", a backslash, a drive or a
// control character, or is a link or any other special file. A file whose name is already taken
// in the folder is written under a free name beside it ("sick.jpg" as "sick_2.jpg"). When
// writing fails half way, what was written is removed again before the error goes on.
namespace ZipArchive {

struct Extracted {
    QString entry; // the name inside the archive, '/' between folders
    QString path;  // the full path of the file written
};

// The files written, in archive order (folder entries make folders and are not listed).
// Throws BvnError: 53 no such archive, 75 not a zip archive or refused, 61 and others when
// writing fails.
QList<Extracted> ExtractAll(const QString &archivePath, const QString &folder);

// The first free name for a file in the folder: the name itself, else the base name with
// "_2", "_3", ... before the extension.
QString FreeName(const QString &folder, const QString &fileName);

}
