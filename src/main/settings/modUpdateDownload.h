#pragma once

#include <QByteArray>
#include <QString>

// The checks and steps of a product update download, outside the dialog that shows them. The
// archive `bv_update.zip` is signed by the maker: `bv_update.zip.sig` beside it on the update
// site holds the Ed25519 signature of the archive's bytes (64 bytes, or their base64 on one
// line), verified with the key the programs trust for updates (modUpdateManifest).
namespace modUpdateDownload {

// The update site: the root address is the machine setting UpdateSiteRoot under
// Software\BVN\2.0\Settings, else the maker's site. Only https roots are used.
QString SiteRoot();
// The root followed by the code, "/" and the file name; empty when the root is not https.
QString FileAddress(const QString &code, const QString &fileName);

// Why the program folder may not be updated by this user, or empty when it may: it must be
// owned and writable by the running user, and never owned by root.
QString RefusalFor(const QString &programFolder);

// What the refusal is decided on: the folder as the system finds it, and the running user.
struct FolderFacts {
    bool isFolder = false; // the path names a folder
    uint owner = 0;        // the folder's owner
    uint user = 0;         // the running user
    bool writable = false; // the running user may write in it
};
QString RefusalFor(const QString &programFolder, const FolderFacts &facts);

// True when the file starts as a zip archive does ("PK", any case) and the signature verifies.
bool IsAuthentic(const QString &archivePath, const QByteArray &signature);

// The largest archive downloaded and the most an archive may unpack to.
constexpr qint64 MaxArchiveBytes = 512LL * 1024 * 1024;
constexpr qint64 MaxUnpackedBytes = 1024LL * 1024 * 1024;

// Unpacks the archive beside the program folder's `update` folder and, once every entry is in,
// puts it in that folder's place (made when missing; what an earlier update left goes). Throws
// BvnError when the archive is refused or cannot be unpacked, or holds no file; the update
// folder is then untouched.
void Unpack(const QString &archivePath, const QString &programFolder);

// Replaces the program folder's sender by the first file named exactly `Brevsend` that the
// `update` folder holds (subfolders searched as FindFiles lists them): copied beside the old
// one, made executable, then renamed over it, so a reader sees the old or the new file whole.
// False when the update holds no sender; throws BvnError when the copy fails.
bool ReplaceSender(const QString &programFolder);

}
