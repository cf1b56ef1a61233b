/*
 * Puts the files a manifest names into the program folder so that a failure part way leads back to
 * the old ones. Install first checks the source files, then copies them under temporary names
 * beside their targets, and only then swaps them in by renaming. A list of Placed records carries
 * the state of each file from the copying to the swapping, and the undo step reads it when
 * anything throws. EmptyUpdateFolder is separate and clears the source files; Install leaves them
 * where they are.
 */
#include "sender/clsUpdateInstaller.h"

#include "platform/BvnError.h"
#include "shared/settings/modUpdateManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

[[noreturn]] void refuse(const QString &why)
{
    throw BvnError(BvnErr::PermissionDenied, QStringLiteral("The update cannot be installed: ") + why);
}

// No part of the path below `base` may be a symbolic link.
bool throughLinks(const QString &base, const QString &relative)
{
    // The base itself is not looked at, so Install checks the update folder on its own. For
    // "a/b.txt" the paths tested are base + "a", then base + "a/b.txt".
    QString path = base;
    for (const QString &part : relative.split(u'/')) {
        path += part;
        if (QFileInfo(path).isSymLink())
            return true;
        path += u'/';
    }
    return false;
}

QByteArray sha256Of(QFile &file)
{
    // Reads from the file's current position to its end, so the caller passes it open and unread.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

bool removeFiles(const QFileInfo &info)
{
    if (info.isDir() && !info.isSymLink()) {
        bool ok = true;
        QDirIterator it(info.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            it.next();
            // The call stands before "&& ok" so that one file that stays does not keep the rest
            // from being removed.
            ok = removeFiles(it.fileInfo()) && ok;
        }
        return ok;
    }
    return QFile::remove(info.filePath());
}

// Makes the missing levels of a folder in the program folder. They hold program files that
// every user of the installation reads, so they get an installation's folder modes (0755),
// not the programs' own private default for what they create.
bool makeSharedFolder(const QString &folder)
{
    QStringList missing;
    // Collected before mkpath, since afterwards new levels cannot be told from old ones; folders
    // already there keep their modes.
    for (QString level = folder; !QFileInfo::exists(level); level = QFileInfo(level).path())
        missing.prepend(level);
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &level : std::as_const(missing))
        if (!QFile::setPermissions(level, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
            return false;
    return true;
}

// One file on its way in. Until renamed is set, undo removes only the temporary file and leaves
// the target alone.
struct Placed {
    QString target;
    QString temporary;
    QString kept; // the old file while the new ones go in; empty when there was none
    bool renamed = false;
};

}

clsUpdateInstaller::clsUpdateInstaller(const QString &programFolder) : m_sProgramFolder(programFolder) {}

void clsUpdateInstaller::Install()
{
    const QString update = updateFolder();
    if (QFileInfo(m_sProgramFolder + QStringLiteral("update")).isSymLink())
        refuse(QStringLiteral("the update folder is a link to another place."));
    // An update never goes into a program folder this user cannot write: the program would be
    // left half replaced by whatever the user could change.
    if (::access(QFile::encodeName(m_sProgramFolder).constData(), W_OK) != 0)
        refuse(QStringLiteral("the program folder %1 cannot be written by this user.").arg(m_sProgramFolder));
    const QList<modUpdateManifest::Entry> entries = modUpdateManifest::read(update);

    // Every file is checked before any is copied.
    for (const modUpdateManifest::Entry &e : entries) {
        if (e.target.isEmpty())
            continue;
        if (throughLinks(update, e.path))
            refuse(QStringLiteral("%1 is reached through a link.").arg(e.path));
        QFile f(update + e.path);
        const QFileInfo info(f);
        // The cheap tests come first, and the open must precede the hash, which reads through f.
        if (!info.isFile() || info.size() != e.size || !f.open(QIODevice::ReadOnly) || sha256Of(f) != e.sha256)
            refuse(QStringLiteral("%1 is missing or not the file the update names.").arg(e.path));
    }

    QList<Placed> placed;
    auto undo = [&] {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            if (it->renamed) {
                QFile::remove(it->target);
                if (!it->kept.isEmpty())
                    QFile::rename(it->kept, it->target);
            }
            QFile::remove(it->temporary);
        }
    };
    try {
        int i = 0;
        for (const modUpdateManifest::Entry &e : entries) {
            // With three entries this reports 0, 33 and 66.
            if (progress)
                progress(int(i++ * 100 / entries.size()));
            if (e.target.isEmpty())
                continue;
            Placed p;
            p.target = m_sProgramFolder + e.target;
            p.temporary = p.target + QStringLiteral(".update-new");
            const QString folder = QFileInfo(p.target).absolutePath();
            if (!makeSharedFolder(folder))
                refuse(QStringLiteral("the folder %1 cannot be made.").arg(folder));
            QFile::remove(p.temporary);
            // Listed before the copy starts, so that undo also removes a copy that broke off.
            placed << p;
            if (!QFile::copy(update + e.path, p.temporary))
                refuse(QStringLiteral("%1 cannot be copied into the program folder.").arg(e.path));
            // A target without a slash lies directly in the program folder and is made executable
            // (0755); one in a subfolder gets 0644.
            const bool program = !e.target.contains(u'/');
            QFile::setPermissions(p.temporary, program ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                                                       : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        // By reference, because undo must see kept and renamed as they are set here.
        for (Placed &p : placed) {
            // exists() follows links and is false for a dangling one, which still occupies the
            // name.
            if (QFileInfo::exists(p.target) || QFileInfo(p.target).isSymLink()) {
                p.kept = p.target + QStringLiteral(".update-old");
                // QFile::rename does not overwrite, so a leftover of that name would block it.
                QFile::remove(p.kept);
                if (!QFile::rename(p.target, p.kept))
                    refuse(QStringLiteral("%1 in the program folder cannot be replaced.").arg(p.target));
            }
            if (!QFile::rename(p.temporary, p.target)) {
                // Undo passes over a file not marked renamed, so its old file is put back here.
                if (!p.kept.isEmpty())
                    QFile::rename(p.kept, p.target);
                p.kept.clear();
                refuse(QStringLiteral("%1 in the program folder cannot be replaced.").arg(p.target));
            }
            p.renamed = true;
        }
    } catch (...) {
        undo();
        throw;
    }
    for (const Placed &p : placed)
        if (!p.kept.isEmpty())
            QFile::remove(p.kept);
}

bool clsUpdateInstaller::EmptyUpdateFolder()
{
    const QFileInfo folder(m_sProgramFolder + QStringLiteral("update"));
    if (folder.isSymLink())
        return QFile::remove(folder.filePath()); // the link goes; what it points at stays
    // A folder that does not exist counts as emptied; a plain file of that name gives false.
    if (!folder.isDir())
        return !folder.exists();
    return removeFiles(folder);
}
