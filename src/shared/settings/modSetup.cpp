/*
 * Creates what a data folder lacks and leaves what is there alone. PrepareDataFolder settles the
 * folder through DataFolder, then makes each absent database with CreateDatabaseFile and copies in
 * the clip art, noting each path it makes in the result. Databases and archive are first built
 * under a ".new" name and then renamed, so a run that breaks off leaves no half-made file under
 * the final name. Failures leave as exceptions.
 */
#include "shared/settings/modSetup.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The empty suffix stands for the database itself, the others for SQLite's side files. A file that
// isn't there is no error here.
void removeWithCompanions(const QString &path)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

}

namespace modSetup {

QString DataFolder()
{
    const QVariant named = Registry::read(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                                          QStringLiteral("DatabaseFolder"));
    const QString folder = named.isValid() ? named.toString() : QString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return Folders::withSlash(folder);
    return Folders::defaultDataFolder();
}

void CreateDatabaseFile(const QString &path, bool mainDatabase)
{
    const QString building = path + QStringLiteral(".new");
    // A build that was cut short may have left files under this name; creation must start from an
    // empty database.
    removeWithCompanions(building);
    Db::OpenOptions options;
    options.create = true;
    Db db = Db::open(building, QStringLiteral("brevant-setup"), options);
    try {
        if (mainDatabase)
            modSchema::CreateMainDatabase(db);
        else
            modSchema::CreateReplyDatabase(db);
    } catch (...) {
        db.close();
        removeWithCompanions(building);
        throw;
    }
    // The rename moves the main file alone, so the connection is closed first: SQLite then folds
    // any write-ahead log into it.
    db.close();
    // rename() never replaces: a file that appeared meanwhile is kept and ours dropped.
    if (!QFile::rename(building, path)) {
        removeWithCompanions(building);
        if (!QFileInfo(path).isFile())
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Cannot create '%1'.").arg(path),
                           QStringLiteral("modSetup_CreateDatabaseFile"));
    }
}

Result PrepareDataFolder()
{
    Result result;
    result.folder = DataFolder();
    if (!QFileInfo(result.folder).isDir()) {
        if (!QDir().mkpath(result.folder))
            throw BvnError(BvnErr::PathNotFound, QStringLiteral("Cannot create the folder '%1'.").arg(result.folder),
                           QStringLiteral("modSetup_PrepareDataFolder"));
        result.created << result.folder;
    }
    const std::pair<QString, bool> files[] = {{modSchema::MainDatabaseName, true}, {modSchema::ReplyDatabaseName, false}};
    for (const auto &[name, isMain] : files) {
        const QString path = result.folder + name;
        if (QFileInfo::exists(path))
            continue;
        CreateDatabaseFile(path, isMain);
        result.created << path;
    }
    // The clip art that the first start unpacks into Cache; a copy the user removed comes back.
    const QString clipArt = result.folder + ClipArtArchiveName;
    const QString shipped = Folders::resourcePath(ClipArtArchiveName);
    // With no archive shipped, this step is passed over without an error.
    if (!QFileInfo::exists(clipArt) && QFileInfo(shipped).isFile()) {
        const QString building = clipArt + QStringLiteral(".new");
        QFile::remove(building);
        if (!QFile::copy(shipped, building) || !QFile::rename(building, clipArt)) {
            QFile::remove(building);
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Cannot create '%1'.").arg(clipArt),
                           QStringLiteral("modSetup_PrepareDataFolder"));
        }
        // QFile::copy carries over the source's permissions, so a read-only shipped archive would
        // otherwise give a read-only copy.
        QFile::setPermissions(clipArt, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        result.created << clipArt;
    }
    return result;
}

}
