/*
 * Packs files into a zip archive, lists its entries and unpacks it under a folder, reporting
 * trouble as BvnError. Both unpacking calls go through extract(), which first checks the names and
 * kinds of all entries, then makes folders and writes files in archive order. An Undo object
 * records what has been made and removes it again unless keep() is reached. Archives are held by
 * owners that call zip_discard, so leaving by an exception closes them without writing any change.
 */
#include "platform/ZipArchive.h"

#include "platform/BvnError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

#include <memory>

namespace {

const QString kSource = QStringLiteral("ZipArchive_ExtractAll");

[[noreturn]] void fail(const QString &text)
{
    throw BvnError(BvnErr::PathFileAccess, text);
}

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

Archive openForReading(const QString &path)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        // Copied into a QString first, since zip_error_fini frees what the error holds.
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        fail(QStringLiteral("The archive %1 cannot be read: %2").arg(QFileInfo(path).fileName(), why));
    }
    return Archive(z, &zip_discard);
}



struct Entry {
    // Entries are opened by index and not by name, so two entries of one name still each give
    // their own contents.
    zip_uint64_t index = 0;
    QString name;
    bool folder = false;
};

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

// Carries the archive's file name without its folder, and the source name, for each reason an
// archive is turned down. It throws, so callers need no return after it.
[[noreturn]] void refuse(const QString &archive, const QString &why)
{
    throw BvnError(BvnErr::PathFileAccess,
                   QStringLiteral("The archive '%1' was not unpacked: %2.").arg(QFileInfo(archive).fileName(), why), kSource);
}

// A name that stays inside the folder whatever the folder is.
bool confinedName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    // The closing '/' of a folder entry is taken off first; otherwise "a/" would split into "a"
    // and an empty part and be refused. "a//b" still has an empty part and is refused.
    QString path = name;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (const QString &part : path.split(QLatin1Char('/'))) {
        // Whole parts are compared, so "..notes" passes while "a/../b" does not. The colon keeps
        // out drive names such as "C:".
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char(':')))
            return false;
    }
    return true;
}

// Links, devices and pipes are refused; only the archive's folders and plain files come out.
bool plainKind(zip_t *zip, zip_uint64_t index, bool folder)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return false;
    // Only archives marked as Unix carry a file mode here; for others the name's closing '/' alone
    // decides between folder and file.
    if (system != ZIP_OPSYS_UNIX)
        return true;
    // The Unix mode sits in the upper 16 bits: 0x81A40000 gives octal 100644, whose kind is a
    // plain file. A link's octal 120777 matches neither kind below and is refused.
    const mode_t mode = mode_t(attributes >> 16);
    const mode_t kind = mode & S_IFMT;
    if (kind == 0)
        return true; // archivers that give permissions only
    return folder ? kind == S_IFDIR : kind == S_IFREG;
}

// Removes what an unpacking made when it ends early. Only paths this run created may be handed to
// it, as the destructor deletes them without asking again.
class Undo
{
public:
    ~Undo()
    {
        if (m_done)
            return;
        // Files go before folders, and folders in reverse order of making, because rmdir takes
        // only an empty folder: "a/b" has to go before "a".
        for (auto it = m_files.crbegin(); it != m_files.crend(); ++it)
            QFile::remove(*it);
        for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
            QDir().rmdir(*it);
    }
    void file(const QString &path) { m_files << path; }
    void folder(const QString &path) { m_folders << path; }
    void keep() { m_done = true; }

private:
    QStringList m_files;
    QStringList m_folders;
    bool m_done = false;
};

// Makes the folders of a relative path below the root, refusing any that is a link (a link
// put there beforehand would lead the files elsewhere).
QString makeFolders(const QString &root, const QString &relative, Undo &undo)
{
    QString at = root;
    if (relative.isEmpty())
        return at;
    for (const QString &part : relative.split(QLatin1Char('/'))) {
        at += QLatin1Char('/') + part;
        // Looked at part by part: for "a/b", root/a is checked or made before root/a/b. Only parts
        // below the root are tested for links.
        const QFileInfo info(at);
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("'%1' is not a folder.").arg(at), kSource);
        if (!info.exists()) {
            if (!QDir().mkdir(at))
                throw BvnError(BvnErr::PathNotFound, QStringLiteral("Cannot create the folder '%1'.").arg(at), kSource);
            // Recorded only when made here, so a folder that was there before outlives a failed
            // unpacking.
            undo.folder(at);
        }
    }
    return at;
}

}

namespace ZipArchive {

QString FreeName(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    // exists() follows links and is false for one that leads nowhere, so links are asked about
    // separately; such a name counts as taken.
    if (!QFileInfo::exists(dir.filePath(fileName)) && !QFileInfo(dir.filePath(fileName)).isSymLink())
        return fileName;
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    // Only the last dot starts the extension: "a.tar.gz" becomes "a.tar_2.gz". A dot in first
    // place starts none, so ".profile" becomes ".profile_2".
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extension);
        const QString path = dir.filePath(candidate);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return candidate;
    }
}

}

namespace {

// A negative maxTotalBytes sets no bound. freeNames picks what happens to a taken name: true
// writes beside it under a free one, false throws.
QList<ZipArchive::Extracted> extract(const QString &archivePath, const QString &folder, qint64 maxTotalBytes, bool freeNames)
{
    using ZipArchive::Extracted;
    using ZipArchive::FreeName;
    if (!QFileInfo(archivePath).isFile())
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: '%1'.").arg(archivePath), kSource);
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error));
    if (!zip)
        refuse(archivePath, QStringLiteral("it is not a zip archive"));

    // Every entry is looked at before the first is written.
    QList<Entry> entries;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            refuse(archivePath, QStringLiteral("entry %1 has no name").arg(i));
        Entry e;
        e.index = zip_uint64_t(i);
        e.name = QString::fromUtf8(raw);
        e.folder = e.name.endsWith(QLatin1Char('/'));
        if (!confinedName(e.name))
            refuse(archivePath, QStringLiteral("it holds an entry outside its folder: %1").arg(e.name));
        if (!plainKind(zip.get(), e.index, e.folder))
            refuse(archivePath, QStringLiteral("it holds a link or a special file: %1").arg(e.name));
        if (maxTotalBytes >= 0) {
            zip_stat_t st;
            if (zip_stat_index(zip.get(), e.index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
                refuse(archivePath, QStringLiteral("the entry '%1' cannot be read").arg(e.name));
            total += qint64(st.size);
            // The single size is compared unsigned first, because one too large for qint64 would
            // turn negative in the sum and slip under the bound. With a bound of 100, entries of
            // 60 and 50 are refused at the second, where the total is 110.
            if (st.size > zip_uint64_t(maxTotalBytes) || total > maxTotalBytes)
                refuse(archivePath, QStringLiteral("it unpacks to more than %1 bytes").arg(maxTotalBytes));
        }
        entries << e;
    }

    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(root).isDir())
        throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found: '%1'.").arg(folder), kSource);

    // Declared before the target file of each round, so that on an exception the file is closed
    // first and removed after.
    Undo undo;
    QList<Extracted> written;
    for (const Entry &e : entries) {
        if (e.folder) {
            makeFolders(root, e.name.chopped(1), undo);
            continue;
        }
        // For "a/b/c.jpg" the last slash is at 3: folders "a/b", file name "c.jpg". Without a
        // slash the index is -1, the folder part is empty and mid(0) gives the whole name.
        const int slash = int(e.name.lastIndexOf(QLatin1Char('/')));
        const QString at = makeFolders(root, slash < 0 ? QString() : e.name.left(slash), undo);
        const QString name = e.name.mid(slash + 1);

        zip_file_t *source = zip_fopen_index(zip.get(), e.index, 0);
        if (!source)
            refuse(archivePath, QStringLiteral("the entry '%1' cannot be read").arg(e.name));
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(source, zip_fclose);

        // NewOnly never replaces a file and never follows a link put in its place meanwhile.
        QFile target;
        for (;;) {
            target.setFileName(at + QLatin1Char('/') + (freeNames ? FreeName(at, name) : name));
            if (target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                break;
            // With free names, an existing target means the name was taken between FreeName and
            // open, so the next round picks another. Any other failure would repeat for ever and
            // is thrown.
            if (!freeNames || !target.exists())
                throw BvnError(BvnErr::PermissionDenied,
                               QStringLiteral("Cannot write '%1': %2").arg(target.fileName(), target.errorString()), kSource);
        }
        // Only after the open succeeded: a file that was already there is never in the list and so
        // never deleted.
        undo.file(target.fileName());
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(source, buffer, sizeof buffer);
            // Damage may show only after part of the entry has been written, which is why the file
            // is already known to undo.
            if (got < 0)
                refuse(archivePath, QStringLiteral("the entry '%1' is damaged").arg(e.name));
            if (got == 0)
                break;
            if (target.write(buffer, got) != got)
                throw BvnError(BvnErr::DiskFull,
                               QStringLiteral("Cannot write '%1': %2").arg(target.fileName(), target.errorString()), kSource);
        }
        // QFile buffers its writes, so a full disk may first show here and not in write().
        if (!target.flush())
            throw BvnError(BvnErr::DiskFull,
                           QStringLiteral("Cannot write '%1': %2").arg(target.fileName(), target.errorString()), kSource);
        target.close();
        written << Extracted{e.name, target.fileName()};
    }
    // Past this point nothing can fail; any exit before it takes back all files and folders made.
    undo.keep();
    return written;
}

}

namespace ZipArchive {

void create(const QString &path, const QList<Member> &members)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        fail(QStringLiteral("The archive %1 cannot be made.").arg(QFileInfo(path).fileName()));
    Archive archive(z, &zip_discard);
    for (const Member &m : members) {
        // Start 0 and length -1 take the whole file. libzip reads it only in zip_close, so the
        // member files have to stay in place until then.
        zip_source_t *source = zip_source_file(z, QFile::encodeName(m.sourcePath).constData(), 0, -1);
        if (!source)
            fail(QStringLiteral("%1 cannot be read.").arg(m.sourcePath));
        if (zip_file_add(z, m.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // libzip takes the source over only when the add succeeds; after a failure it still
            // belongs to this function. An equal member name does not fail: ZIP_FL_OVERWRITE lets
            // the later one replace the earlier.
            zip_source_free(source);
            fail(QStringLiteral("%1 cannot be added to the archive.").arg(m.name));
        }
    }
    // The archive is written here. If that fails, z stays valid, so its error text can be read and
    // the owner still discards it.
    if (zip_close(z) != 0)
        fail(QStringLiteral("The archive %1 cannot be written: %2")
                 .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(zip_strerror(z))));
    // A successful zip_close has freed z, and discarding it again would free it twice.
    archive.release();
}

QStringList entryNames(const QString &path)
{
    Archive archive = openForReading(path);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Folder entries are listed too, with their closing '/'.
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    return names;
}

QList<Extracted> ExtractAll(const QString &archivePath, const QString &folder)
{
    return extract(archivePath, folder, -1, true);
}

int extractAll(const QString &archivePath, const QString &folder, qint64 maxTotalBytes)
{
    return int(extract(archivePath, folder, maxTotalBytes, false).size());
}

}
