#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The signed list of files of a product update, which the update download checks before it
// unpacks an update into the program folder's `update` folder and the sender's installer checks
// again before it installs anything.
//
// The update folder holds, beside the files, `manifest` and `manifest.sig`:
//
//   manifest       UTF-8 text, lines ended by LF (CR LF read too). The first line is
//                  "Brevant update 1"; each further line names one file of the update:
//                  its SHA-256 in lower-case hex, TAB, its size in bytes, TAB, its path below
//                  the update folder ('/' between folders).
//   manifest.sig   the Ed25519 signature of the manifest's bytes, in base64 on one line.
//
// The installer installs only the files it knows, by exact name, each a path of plain names
// joined by '/' (no "..", no leading '/', no backslash or control character): the main program
// `Brevant` and the response monitor `Brevwatch`, found in the update folder or any folder below
// it, go into the program folder itself; help pages under `help/` go to the same path below the
// program folder. Any other line names a file that is not installed and is deleted with the rest
// of the update's files.
namespace modUpdateManifest {

struct Entry {
    QString path;      // below the update folder, '/'-separated
    QString target;    // below the program folder; empty for a file that is not installed
    QByteArray sha256; // 32 bytes
    qint64 size = 0;
};

inline const QString ManifestName = QStringLiteral("manifest");
inline const QString SignatureName = QStringLiteral("manifest.sig");

// Where the file at this path of the update goes below the program folder, or empty when the
// installer does not install it.
QString installedAs(const QString &path);

// True when the signature is the Ed25519 signature of data by the 32-byte public key.
bool verifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// Reads and checks the manifest of the update folder (ending in '/'): both files regular files,
// not symbolic links; the signature made by the trusted key; every line well formed, no path
// named twice and no two files installed in one place. Gives every line, in the manifest's
// order; throws BvnError saying what is wrong otherwise, or when the update holds no file the
// installer knows.
QList<Entry> read(const QString &updateFolder);

// The maker's public key, built into the programs.
QByteArray trustedKey();
// Tests sign their updates with a key of their own (an empty key restores the built-in one).
void setTrustedKeyForTests(const QByteArray &publicKey);

}
