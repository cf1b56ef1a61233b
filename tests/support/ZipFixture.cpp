/*
 * Writes a zip archive through libzip, entry by entry, and throws std::runtime_error when a step
 * fails. The content reaches the disk in zip_close(), so the buffers must live until then.
 */
#include "support/ZipFixture.h"

#include <QFile>

#include <sys/stat.h>
#include <zip.h>

#include <stdexcept>

namespace ZipFixture {

void write(const QString &path, const std::vector<Entry> &entries)
{
    QFile::remove(path);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip)
        throw std::runtime_error("cannot create the test archive");
    for (const Entry &e : entries) {
        // libzip frees the buffer's copy once the archive is written.
        void *copy = malloc(size_t(e.data.size()) + 1);
        memcpy(copy, e.data.constData(), size_t(e.data.size()));
        zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(e.data.size()), 1);
        const QByteArray name = e.name.toUtf8();
        const zip_int64_t index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // The archive owns the source only after a successful add; on failure it is freed here,
        // and its buffer with it.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            throw std::runtime_error("cannot add to the test archive");
        }
        // The Unix mode belongs in the upper 16 bits of the attributes, hence the shift below.
        const zip_uint32_t mode = e.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        throw std::runtime_error("cannot write the test archive");
    }
}

}
