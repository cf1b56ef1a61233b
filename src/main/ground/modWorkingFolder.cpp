#include "main/ground/modWorkingFolder.h"

#include "platform/BvnError.h"
#include "platform/Registry.h"
#include "platform/WholeFile.h"
#include "platform/WriteFailure.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Where the folder of a copy under way is noted: a program that ends in the middle of the copy
// leaves the note for the next one.
const QString kCopyKey = QStringLiteral("Software\\BVN\\2.0\\Settings");
const QString kCopyValue = QStringLiteral("WorkingFolderCopy");

void noteCopy(const QString &copy)
{
    Registry::write(Registry::Root::CurrentUser, kCopyKey, kCopyValue, copy, Registry::String);
}

void forgetCopy()
{
    Registry::deleteValue(Registry::Root::CurrentUser, kCopyKey, kCopyValue);
}

// The database files and the engine's companions, which are copied through the engine.
bool isDatabaseFile(const QString &relative)
{
    for (const QString &db : {modSchema::MainDatabaseName, modSchema::ReplyDatabaseName})
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            if (relative.compare(db + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
                return true;
    return false;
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

// An entry of the copy whose place in the target holds the other kind (a file where a folder
// goes, or a folder where a file goes) cannot be put there: said before anything is put in place.
void checkPlaces(const QString &copy, const QString &target)
{
    const QDir from(copy);
    for (const QFileInfo &entry : from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString place = target + entry.fileName();
        const QFileInfo there(place);
        if (!there.exists() && !there.isSymLink())
            continue;
        const bool folder = entry.isDir() && !entry.isSymLink();
        const bool folderThere = there.isDir() && !there.isSymLink();
        if (folder && folderThere) {
            checkPlaces(entry.filePath() + QLatin1Char('/'), place + QLatin1Char('/'));
        } else if (folder || folderThere) {
            throw BvnError(BvnErr::PathFileAccess,
                           QStringLiteral("Cannot copy %1 to %2: one is a folder, the other a file.")
                               .arg(entry.filePath(), place),
                           QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
        }
    }
}

// Moves every entry of the copy to its place in the target: a folder the target lacks goes
// whole, one it has takes the copy's entries, and a file replaces the one of the same name (a
// database without the companions of the one it replaces).
void putInPlace(const QString &copy, const QString &target, bool top)
{
    const QDir from(copy);
    for (const QFileInfo &entry : from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString place = target + entry.fileName();
        const QFileInfo there(place);
        if (entry.isDir() && !entry.isSymLink() && there.isDir() && !there.isSymLink()) {
            putInPlace(entry.filePath() + QLatin1Char('/'), place + QLatin1Char('/'), false);
            continue;
        }
        if (top && isDatabaseFile(entry.fileName()))
            for (const char *suffix : {"-wal", "-shm", "-journal"})
                QFile::remove(place + QLatin1String(suffix));
        if (std::rename(QFile::encodeName(entry.filePath()).constData(), QFile::encodeName(place).constData()) != 0)
            throw WriteFailure::error(place, errno, QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
    }
}

// A consistent copy of the database written by the engine from the program's own connection;
// a full disk names the copy.
void copyDatabase(const Db &db, const QString &path)
{
    try {
        db.exec(QStringLiteral("VACUUM INTO ?"), {path});
    } catch (const BvnError &e) {
        if (e.number() != BvnErr::DiskFull)
            throw;
        throw WriteFailure::error(path, ENOSPC, QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
    }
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
    RemoveCutCopy();
    // The folders the copy makes for the target go again with a copy that fails, innermost first.
    QStringList made;
    for (QString folder = QDir::cleanPath(target); !QFileInfo::exists(folder) && folder != QFileInfo(folder).path();
         folder = QFileInfo(folder).path())
        made << folder;
    if (!QDir().mkpath(target))
        throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found: %1").arg(target),
                       QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
    const auto unmake = qScopeGuard([&made] {
        for (const QString &folder : std::as_const(made))
            QDir().rmdir(folder);
    });

    // Everything is copied into a folder of its own inside the target and moved to its place
    // only once all of it is written: a copy that fails leaves the target as it was.
    QByteArray name = QFile::encodeName(target + QStringLiteral("~copy.XXXXXX"));
    if (!::mkdtemp(name.data()))
        throw WriteFailure::error(QFile::decodeName(name), errno, QStringLiteral("modWorkingFolder_CopyWorkingFolder"));
    const QString copy = QFile::decodeName(name) + QLatin1Char('/');
    noteCopy(QFile::decodeName(name));
    const auto dropCopy = qScopeGuard([&copy] {
        if (QDir(copy).removeRecursively())
            forgetCopy();
    });

    try {
        QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            const QString relative = source.relativeFilePath(entry.filePath());
            const QString destination = copy + relative;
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
        copyDatabase(modBrevant::m_oMainDatabase, copy + modSchema::MainDatabaseName);
        copyDatabase(modBrevant::m_oResponseDatabase, copy + modSchema::ReplyDatabaseName);
        // Read where they were written: a copy the engine cannot open there (no room for its
        // companions) goes with the rest.
        CheckDatabases(copy);
    } catch (const BvnError &e) {
        // The user knows the files by their places in the target, not by the folder they are
        // written in first.
        throw BvnError(e.number(), QString(e.description()).replace(copy, target), e.source());
    }

    checkPlaces(copy, target);
    putInPlace(copy, target, true);
    made.clear();
}

void RemoveCutCopy()
{
    const QVariant noted = Registry::read(Registry::Root::CurrentUser, kCopyKey, kCopyValue);
    if (!noted.isValid())
        return;
    const QFileInfo copy(noted.toString());
    // Only a folder the copy made is ever taken, by the name mkdtemp gave it.
    static const QRegularExpression made(QStringLiteral("^~copy\\.[A-Za-z0-9]{6}$"));
    if (!copy.isAbsolute() || !made.match(copy.fileName()).hasMatch()) {
        forgetCopy();
        return;
    }
    if (!QFileInfo(copy.path()).isDir())
        return; // its target is not there now
    if (copy.isSymLink() || !copy.isDir() || QDir(copy.filePath()).removeRecursively())
        forgetCopy();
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
