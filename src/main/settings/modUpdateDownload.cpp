/*
 * Does the part of an update that needs no window: builds https addresses, judges whether the
 * program folder may be changed, verifies the downloaded archive and puts its content in place.
 * Unpack does not check the signature itself, so IsAuthentic has to come before it, and
 * ReplaceSender looks in the folder that Unpack filled. Both prepare the new files under a
 * temporary name in the program folder and then rename them. The folder argument must end with a
 * slash, since names are appended to it directly.
 */
#include "main/settings/modUpdateDownload.h"

#include "main/ground/WebDomain.h"
#include "platform/BvnError.h"
#include "platform/ZipArchive.h"
#include "shared/settings/modUpdateManifest.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace modUpdateDownload {

QString SiteRoot()
{
    const QVariant v = modExtLib::ReadMachineRegValue(QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("UpdateSiteRoot"));
    // A value that is not text counts as not set. The final slash is ensured below because
    // FileAddress appends the code straight to the root.
    QString root = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
    if (root.isEmpty())
        root = QStringLiteral("https://www.%1/update/")
                   .arg(modBrevant::m_sWebDomain.isEmpty() ? QStringLiteral("brevant.example") : modBrevant::m_sWebDomain);
    if (!root.endsWith(u'/'))
        root += u'/';
    return root;
}

QString FileAddress(const QString &code, const QString &fileName)
{
    const QString root = SiteRoot();
    const QUrl url(root);
    // QUrl gives the scheme in lower case, so a root written with HTTPS passes too. For the code
    // "ab-1" the result is the root followed by ab-1/bv_update.zip.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QString();
    return root + code + u'/' + fileName;
}

QString RefusalFor(const QString &programFolder)
{
    const QByteArray path = QFile::encodeName(programFolder);
    struct stat st {};
    FolderFacts facts;
    // If stat fails, st stays zeroed and the owner reads as 0, the administrator; the other
    // overload therefore tests isFolder first.
    facts.isFolder = ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    facts.owner = st.st_uid;
    facts.user = ::geteuid();
    facts.writable = facts.isFolder && ::access(path.constData(), W_OK) == 0;
    return RefusalFor(programFolder, facts);
}

QString RefusalFor(const QString &programFolder, const FolderFacts &facts)
{
    if (!facts.isFolder)
        return QStringLiteral("The program folder %1 cannot be found.").arg(programFolder);
    // Tested before the comparison with the user, so that owner 0 with user 0 is refused as well.
    // Owner 1000 with user 1001 gets the next message.
    if (facts.owner == 0)
        return QStringLiteral("The program folder %1 belongs to the system administrator: "
                              "updates are installed there by the system's own package tools.")
            .arg(programFolder);
    if (facts.owner != facts.user)
        return QStringLiteral("The program folder %1 belongs to another user, so you cannot update it.").arg(programFolder);
    if (!facts.writable)
        return QStringLiteral("The program folder %1 cannot be written, so you cannot update it. "
                              "Give yourself permission to write in it and try again.")
            .arg(programFolder);
    return QString();
}

bool IsAuthentic(const QString &archivePath, const QByteArray &signature)
{
    QFile f(archivePath);
    // The size is bounded before readAll() takes the whole file into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 2 || f.size() > MaxArchiveBytes)
        return false;
    const QByteArray data = f.readAll();
    if (data.left(2).toLower() != "pk")
        return false;
    // Exactly 64 bytes are taken as the raw signature; other lengths are read as base64 text,
    // where 64 bytes make 88 characters. A decoding error gives an empty array.
    QByteArray raw = signature;
    if (raw.size() != 64)
        raw = QByteArray::fromBase64(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return modUpdateManifest::verifySignature(data, raw, modUpdateManifest::trustedKey());
}

namespace {

// Removes a folder and what it holds; a link in its place is removed, never followed.
bool removeFolder(const QString &path)
{
    // The link test comes first because exists() follows links: a dangling one would count as
    // absent and be left in place.
    const QFileInfo info(path);
    if (info.isSymLink())
        return QFile::remove(path);
    return !info.exists() || QDir(path).removeRecursively();
}

[[noreturn]] void cannot(const QString &what)
{
    throw BvnError(BvnErr::PathFileAccess, what);
}

}

void Unpack(const QString &archivePath, const QString &programFolder)
{
    // The archive is unpacked and checked beside the update folder; only an archive that
    // unpacked whole takes the folder's place, so a refused or broken one leaves the update
    // folder exactly as it was.
    const QString update = programFolder + QStringLiteral("update");
    const QString staging = programFolder + QStringLiteral(".update-new");
    const QString former = programFolder + QStringLiteral(".update-old");
    // Remains of a run that was cut short would mix with the new files or block the renames below.
    if (!removeFolder(staging) || !removeFolder(former))
        cannot(QStringLiteral("The update folder cannot be prepared."));
    if (!QDir().mkpath(staging))
        cannot(QStringLiteral("The update folder cannot be made."));
    // cannot() throws inside the try, so an archive without files also has its staging folder
    // removed before the error goes on.
    try {
        if (ZipArchive::extractAll(archivePath, staging, MaxUnpackedBytes) == 0)
            cannot(QStringLiteral("The update archive holds no files."));
    } catch (...) {
        removeFolder(staging);
        throw;
    }
    // Files of an earlier update must not be installed beside the new ones: the old folder
    // goes whole. A link in its place is removed, never followed.
    const QFileInfo old(update);
    if (old.isSymLink()) {
        if (!QFile::remove(update)) {
            removeFolder(staging);
            cannot(QStringLiteral("The update folder cannot be emptied."));
        }
    } else if (old.exists() && !QDir().rename(update, former)) {
        removeFolder(staging);
        cannot(QStringLiteral("The update folder cannot be emptied."));
    }
    // The former folder, if there was one, now waits under .update-old; when this rename fails it
    // is moved back.
    if (!QDir().rename(staging, update)) {
        if (QFileInfo::exists(former))
            QDir().rename(former, update);
        removeFolder(staging);
        cannot(QStringLiteral("The update folder cannot be made."));
    }
    // The result is ignored: what is left here is cleared at the start of the next Unpack.
    removeFolder(former);
}

bool ReplaceSender(const QString &programFolder)
{
    QString folder = programFolder + QStringLiteral("update");
    QStringList files;
    modExtLib::FindFiles(folder, QStringLiteral("*"), files, 0, 0);
    QString source;
    for (const QString &file : std::as_const(files)) {
        if (QFileInfo(file).fileName() == QLatin1String("Brevsend")) {
            source = file;
            break;
        }
    }
    if (source.isEmpty())
        return false;
    const QString target = programFolder + QStringLiteral("Brevsend");
    const QString beside = programFolder + QStringLiteral(".Brevsend.new");
    // QFile::copy does not overwrite, so a leftover copy has to go first.
    QFile::remove(beside);
    const auto fail = [&](const QString &why) {
        QFile::remove(beside);
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("The new Brevsend cannot be put in place: ") + why);
    };
    if (!QFile::copy(source, beside))
        fail(QStringLiteral("it cannot be copied into the program folder."));
    if (!QFile::setPermissions(beside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
        fail(QStringLiteral("it cannot be made executable."));
    // rename() replaces an existing Brevsend in one step, so the name never refers to a
    // half-written copy.
    if (::rename(QFile::encodeName(beside).constData(), QFile::encodeName(target).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

}
