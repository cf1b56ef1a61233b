#include "main/ground/modWorkingFolder.h"

#include "platform/BvnError.h"
#include "platform/WholeFile.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// The database files and the engine's companions, which are copied through the engine.
bool isDatabaseFile(const QString &relative)
{
    for (const QString &db : {modSchema::MainDatabaseName, modSchema::ReplyDatabaseName})
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            if (relative.compare(db + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void copyDatabase(const Db &db, const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: %1").arg(path),
                       QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    db.exec(QStringLiteral("VACUUM INTO ?"), {path});
}

// A copy that cannot be written says which file and why, a full disk as a full disk.
void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::PathFileAccess,
                       QStringLiteral("Cannot copy %1 to %2: %1 cannot be read.").arg(from, to),
                       QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
    WholeFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw target.failureError(QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
    while (!source.atEnd()) {
        const QByteArray piece = source.read(1 << 20);
        if (piece.isEmpty() && source.error() != QFileDevice::NoError)
            throw BvnError(BvnErr::PathFileAccess,
                           QStringLiteral("Cannot copy %1 to %2: %1 cannot be read.").arg(from, to),
                           QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
        if (target.write(piece) != piece.size())
            break; // the failure is kept for the commit
    }
    target.commit(QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
}

}

namespace modWorkingFolder {

void CopyWorkingFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    const QString target = modExtLib::AddBackslash(to);
    if (QDir(QDir::cleanPath(target)) == source || QDir::cleanPath(target).startsWith(QDir::cleanPath(from) + QLatin1Char('/')))
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("The new working folder cannot lie inside the current one."),
                       QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
    if (!QDir().mkpath(target))
        throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found: %1").arg(target),
                       QStringLiteral("modWorkingFolder_CopyWorkingFolder"));

    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = source.relativeFilePath(entry.filePath());
        const QString destination = target + relative;
        if (entry.isDir()) {
            if (!QDir().mkpath(destination))
                throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Cannot make the folder %1").arg(destination),
                               QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
            continue;
        }
        if (isDatabaseFile(relative))
            continue;
        copyFile(entry.filePath(), destination);
    }
    copyDatabase(modBrevant::m_oMainDatabase, target + modSchema::MainDatabaseName);
    copyDatabase(modBrevant::m_oResponseDatabase, target + modSchema::ReplyDatabaseName);
}

void CheckDatabases(const QString &folder)
{
    const QString base = modExtLib::AddBackslash(folder);
    const struct {
        QString name;
        const char *table;
    } files[] = {{modSchema::MainDatabaseName, "Publication"}, {modSchema::ReplyDatabaseName, "EmailType"}};
    for (const auto &f : files) {
        const QString path = base + f.name;
        Db copy = Db::open(path, QStringLiteral("brevant.check"));
        const bool ok = copy.hasTable(QLatin1String(f.table));
        copy.close();
        if (!ok)
            throw BvnError(DbErr::CannotOpen, QStringLiteral("'%1' is not a Brevant database.").arg(path),
                           QStringLiteral("modWorkingFolder_CheckDatabases"));
    }
}

}
