#pragma once

#include <QString>

// A real file system that runs out of space, for the tests of what a full disk does: a tmpfs of
// a given size mounted at a folder of the test's (as root; where mounting is refused the test
// skips with skipReason()), which a filler file leaves with only so many bytes free. The filler
// goes and the folder is unmounted when the object goes, whatever is still open on it.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, qint64 sizeBytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    // Why the file system could not be mounted; empty once it is.
    QString skipReason() const { return m_reason; }
    const QString &folder() const { return m_folder; }

    // Fills the file system until no more than `bytes` (rounded down to whole pages) are free.
    bool leaveFree(qint64 bytes);
    // Removes the filler: the whole size is free again but for the files the test made.
    void makeRoom();
    qint64 freeBytes() const;

private:
    QString m_folder;
    QString m_reason;
    bool m_mounted = false;
};

// Skips the current test when the disk could not be mounted, saying why.
#define SKIP_UNLESS_MOUNTED(disk)                                                                                  \
    if (!(disk).mounted())                                                                                         \
    GTEST_SKIP() << "a small file system cannot be mounted here: " << (disk).skipReason().toStdString()
