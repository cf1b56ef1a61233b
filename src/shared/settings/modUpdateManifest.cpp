/*
 * Decides whether an update's list of files may be believed and where each listed file would go.
 * read() loads the manifest and its signature, checks the signature over the raw bytes, and only
 * then parses lines into entries, asking installedAs for each target. Every refusal goes through
 * refuse(), which throws, so a caller gets the whole list or none of it. The listed files
 * themselves are not opened here: comparing their sizes and digests is left to the caller.
 */
#include "shared/settings/modUpdateManifest.h"

#include "platform/BvnError.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace {

// Empty means that the built-in key is in force; trustedKey() looks here first at every call.
QByteArray g_testKey;

const QString kHeader = QStringLiteral("Brevant update 1");

[[noreturn]] void refuse(const QString &why)
{
    throw BvnError(BvnErr::PermissionDenied, QStringLiteral("The update cannot be installed: ") + why);
}

// isFile() follows symbolic links, so a link is tested for separately. The size is compared with
// the limit before any content is read into memory.
QByteArray readRegularFile(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        refuse(QStringLiteral("%1 is missing or not a plain file.").arg(info.fileName()));
    if (info.size() > limit)
        refuse(QStringLiteral("%1 is too large.").arg(info.fileName()));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("%1 cannot be read.").arg(info.fileName()));
    return f.readAll();
}

bool plainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c < QChar(32) || c == QChar(127) || c == u'\\' || c == u'/')
            return false;
    return true;
}

}

namespace modUpdateManifest {

// For example, "bin/Brevant" gives "Brevant" and "help/en/a.html" gives itself, while "help"
// alone, "/Brevant" and "help//a.html" give nothing, the last two because splitting leaves an
// empty part. The program names are tested first, so "help/Brevant" also gives "Brevant".
QString installedAs(const QString &path)
{
    const QStringList parts = path.split(u'/');
    for (const QString &p : parts)
        if (!plainName(p))
            return QString();
    // A program is known by its file name wherever the update keeps it, and replaces the one
    // beside the other programs.
    if (parts.last() == QLatin1String("Brevant") || parts.last() == QLatin1String("Brevwatch"))
        return parts.last();
    if (parts.size() >= 2 && parts.first() == QLatin1String("help"))
        return path;
    return QString();
}

bool verifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so OpenSSL requires the digest argument to be null and takes
    // the data in a single call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; 0 and negative values are both failures.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
           == 1;
}

QList<Entry> read(const QString &updateFolder)
{
    const QByteArray manifest = readRegularFile(updateFolder + ManifestName, 1 << 20);
    // Text that is not valid base64 decodes to an empty array, which verifySignature turns down by
    // its length.
    const QByteArray signature =
        QByteArray::fromBase64(readRegularFile(updateFolder + SignatureName, 4096).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!verifySignature(manifest, signature, trustedKey()))
        refuse(QStringLiteral("its signature does not verify."));

    QList<Entry> entries;
    const QStringList lines = QString::fromUtf8(manifest).split(u'\n');
    if (lines.isEmpty() || lines.first().trimmed() != kHeader)
        refuse(QStringLiteral("its list of files is of an unknown kind."));
    // The header is index 0, so i + 1 in the message below is the line number as an editor shows
    // it.
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The LF that ends the last line leaves an empty string after the split.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        bool sizeOk = false;
        Entry e;
        if (fields.size() == 3) {
            e.sha256 = QByteArray::fromHex(fields[0].toLatin1());
            e.size = fields[1].toLongLong(&sizeOk);
            e.path = fields[2];
        }
        // fromHex skips characters that are not hex digits without reporting them, so the length
        // of the text is tested as well as that of the decoded bytes.
        if (fields.size() != 3 || e.sha256.size() != 32 || fields[0].size() != 64 || !sizeOk || e.size < 0)
            refuse(QStringLiteral("line %1 of its list of files cannot be read.").arg(i + 1));
        // A file the programs do not know by its exact name (notes, a copy under another letter
        // case) is no program file: it is not installed, and goes with the rest of the folder.
        e.target = installedAs(e.path);
        // Paths must differ for all lines, but targets only where there is one: any number of
        // files that are not installed may share the empty target.
        for (const Entry &seen : std::as_const(entries)) {
            if (seen.path == e.path)
                refuse(QStringLiteral("it names a file twice: %1").arg(e.path));
            // Which of two copies would stay in the program folder is no choice to leave to
            // the order of the list.
            if (!e.target.isEmpty() && seen.target == e.target)
                refuse(QStringLiteral("%1 and %2 would both be installed as %3.").arg(seen.path, e.path, e.target));
        }
        entries << e;
    }
    if (std::none_of(entries.cbegin(), entries.cend(), [](const Entry &e) { return !e.target.isEmpty(); }))
        refuse(QStringLiteral("it holds no program file."));
    return entries;
}

QByteArray trustedKey()
{
    if (!g_testKey.isEmpty())
        return g_testKey;
    // The maker's update key; the private half signs releases and is kept off this code.
    return QByteArray::fromHex("27646eb4bfd6e9383bc2c0eef271ba33eaa71b019d280d90716903521c8ec417");
}

void setTrustedKeyForTests(const QByteArray &publicKey)
{
    g_testKey = publicKey;
}

}
