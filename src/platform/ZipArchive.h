#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Zip archives over libzip: the support request packs files into one; the product update and
// the first-run clip art unpack one. Unpacking keeps every entry inside the target folder: the
// whole list of entries is looked over before anything is written, and an archive is refused
// whole (BvnError 75, nothing written) when any entry names an absolute path, a "..", a
// backslash, a drive or a control character, or is a link or any other special file. A file is
// never replaced and no link put in its place is followed; when writing fails half way, what
// was written is removed again before the error goes on.
namespace ZipArchive {

struct Member {
    QString sourcePath; // file on disk
    QString name;       // name inside the archive ('/' between folders)
};

struct Extracted {
    QString entry; // the name inside the archive, '/' between folders
    QString path;  // the full path of the file written
};

// Writes a new archive (an existing file at path is replaced) holding the members, deflated.
void create(const QString &path, const QList<Member> &members);

// The names of the archive's entries, in its order.
QStringList entryNames(const QString &path);

// Unpacks every entry under folder (which must exist), folders of the archive becoming
// subfolders; returns the number of files written. maxTotalBytes bounds the unpacked size; a
// name given twice, or one already taken in the folder, refuses the unpacking.
int extractAll(const QString &archivePath, const QString &folder, qint64 maxTotalBytes);

// Unpacks every entry under folder; a file whose name is already taken is written under a free
// name beside it ("sick.jpg" as "sick_2.jpg"). The files written, in archive order (folder
// entries make folders and are not listed). Throws BvnError: 53 no such archive, 75 not a zip
// archive or refused, 61 and others when writing fails.
QList<Extracted> ExtractAll(const QString &archivePath, const QString &folder);

// The first free name for a file in the folder: the name itself, else the base name with
// "_2", "_3", ... before the extension.
QString FreeName(const QString &folder, const QString &fileName);

}
