#include "platform/ZipArchive.h"

#include "platform/BvnError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <sys/stat.h>

#include <memory>

namespace {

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
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        fail(QStringLiteral("The archive %1 cannot be read: %2").arg(QFileInfo(path).fileName(), why));
    }
    return Archive(z, &zip_discard);
}

// A name that stays inside the folder: relative, plain steps, no backslash or control character.
bool safeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/'))
        return false;
    QString trimmed = name;
    if (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    for (const QString &step : trimmed.split(u'/')) {
        if (step.isEmpty() || step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
        for (const QChar c : step)
            if (c < QChar(32) || c == QChar(127) || c == u'\\' || c == u':')
                return false;
    }
    return true;
}

bool isLink(zip_t *z, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK((attributes >> 16) & 0xFFFF);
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
        zip_source_t *source = zip_source_file(z, QFile::encodeName(m.sourcePath).constData(), 0, -1);
        if (!source)
            fail(QStringLiteral("%1 cannot be read.").arg(m.sourcePath));
        if (zip_file_add(z, m.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            fail(QStringLiteral("%1 cannot be added to the archive.").arg(m.name));
        }
    }
    if (zip_close(z) != 0)
        fail(QStringLiteral("The archive %1 cannot be written: %2")
                 .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(zip_strerror(z))));
    archive.release();
}

QStringList entryNames(const QString &path)
{
    Archive archive = openForReading(path);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    return names;
}

int extractAll(const QString &archivePath, const QString &folder, qint64 maxTotalBytes)
{
    Archive archive = openForReading(archivePath);
    zip_t *z = archive.get();
    const zip_int64_t count = zip_get_num_entries(z, 0);

    // Every entry is looked at before the first is written.
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            fail(QStringLiteral("Entry %1 of the archive cannot be read.").arg(i + 1));
        const QString name = QString::fromUtf8(st.name);
        if (!safeName(name))
            fail(QStringLiteral("The archive holds an entry outside its folder: %1").arg(name));
        if (isLink(z, zip_uint64_t(i)))
            fail(QStringLiteral("The archive holds a link: %1").arg(name));
        total += qint64(st.size);
        if (st.size > zip_uint64_t(maxTotalBytes) || total > maxTotalBytes)
            fail(QStringLiteral("The archive unpacks to more than %1 bytes.").arg(maxTotalBytes));
    }

    const QString root = QDir(folder).absolutePath() + u'/';
    int files = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        const QString name = QString::fromUtf8(st.name);
        const QString target = root + name;
        if (name.endsWith(u'/')) {
            if (!QDir().mkpath(target))
                fail(QStringLiteral("The folder %1 cannot be made.").arg(name));
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            fail(QStringLiteral("The folder of %1 cannot be made.").arg(name));
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(z, zip_uint64_t(i), 0), &zip_fclose);
        if (!in)
            fail(QStringLiteral("%1 cannot be unpacked: %2").arg(name, QString::fromLocal8Bit(zip_strerror(z))));
        // A name twice in the archive, or a folder's name as a file, is refused rather than merged.
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(QStringLiteral("%1 cannot be written: %2").arg(name, out.errorString()));
        qint64 written = 0;
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0)
                fail(QStringLiteral("%1 cannot be unpacked: %2").arg(name, QString::fromLocal8Bit(zip_file_strerror(in.get()))));
            if (n == 0)
                break;
            written += n;
            if (written > qint64(st.size) || out.write(buffer, n) != n)
                fail(QStringLiteral("%1 cannot be written.").arg(name));
        }
        if (written != qint64(st.size) || !out.flush())
            fail(QStringLiteral("%1 cannot be unpacked whole.").arg(name));
        ++files;
    }
    return files;
}

}
