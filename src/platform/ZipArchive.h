#pragma once

#include <QList>
#include <QString>

// Zip archives over libzip: the support request packs files into one, the product update
// unpacks one. Unpacking keeps every entry inside the target folder: the whole list of entries
// is checked before anything is written, and an archive with an absolute path, a ".." step, a
// backslash, a symbolic link, or more than the allowed unpacked size is refused whole.
// Failures throw BvnError with a description for the user.
namespace ZipArchive {

struct Member {
    QString sourcePath; // file on disk
    QString name;       // name inside the archive ('/' between folders)
};

// Writes a new archive (an existing file at path is replaced) holding the members, deflated.
void create(const QString &path, const QList<Member> &members);

// The names of the archive's entries, in its order.
QStringList entryNames(const QString &path);

// Unpacks every entry under folder (which must exist), folders of the archive becoming
// subfolders; returns the number of files written. maxTotalBytes bounds the unpacked size.
int extractAll(const QString &archivePath, const QString &folder, qint64 maxTotalBytes);

}
