#pragma once

#include <QString>
#include <QStringList>

// Prepares a data folder as the installer did: the folder itself, the two databases at the
// current schema and the clip-art archive, each only when it is missing. What is present is
// left exactly as it is.
namespace modSetup {

// The clip-art archive shipped with the program and placed in the data folder.
inline const QString ClipArtArchiveName = QStringLiteral("graphics.zip");

struct Result {
    QString folder;      // the data folder, with a trailing '/'
    QStringList created; // what was made this time (folder and files), empty when all was there
};

// The folder named by the registry value DatabaseFolder under Software\BVN\2.0\Settings when
// that folder exists, else the default data folder. Ends in '/'.
QString DataFolder();

Result PrepareDataFolder();

// Makes one database file at the current schema. The file appears whole or not at all: it is
// built under another name beside it and renamed into place.
void CreateDatabaseFile(const QString &path, bool mainDatabase);

}
