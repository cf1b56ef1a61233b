#pragma once

#include "platform/BvnError.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFileInfo;

// A file that another program reads only whole: written under a temporary name in its own
// folder and renamed into place by commit() once every byte of it has reached the disk. A write,
// flush, sync, close or rename that fails leaves whatever was at the path before (or nothing)
// and is told by commit() with the file's name and the system's reason, a full disk as a full
// disk (WriteFailure).
//
// The bytes are gathered and written in large pieces, so that a file of a million short lines
// costs few system calls; a failure is kept from the first write that met it. Made private to
// the user (0600), as the files between the programs name members. A test stops the program
// inside the write, once every byte is under the temporary name and none is in place, at the stop
// point "whole-file-<file name>" (platform/StopPoint.h).
//
//   WholeFile file(path);
//   file.open(QIODevice::WriteOnly);
//   file.write(bytes);
//   file.commit(QStringLiteral("modX_Proc")); // throws BvnError when any of it failed
class WholeFile : public QIODevice
{
public:
    explicit WholeFile(const QString &path);
    // A file not committed is dropped with its temporary name.
    ~WholeFile() override;
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Write-only: any other mode is refused. False when the temporary file cannot be made.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }

    // Writes out what is gathered; false once any write has failed.
    bool flush();
    // Puts the file in place; throws the failure when any of it could not be written, and the
    // file at the path is then the one that was there before.
    void commit(const QString &source = QString());
    // Drops what was written: the path keeps what it had.
    void cancel();

    const QString &path() const { return m_path; }
    // The system's error number of the first failure, 0 while none.
    int failure() const { return m_errno; }
    // What the first failure tells (WriteFailure::error for the path).
    BvnError failureError(const QString &source = QString()) const;

    // The bytes written whole at `path` in one go, or the failure thrown.
    static void save(const QString &path, const QByteArray &bytes, const QString &source = QString());
    // What a write that never came to its commit (a program killed while writing) leaves is its
    // temporary file, "<path>.~bvn-XXXXXX" beside the path: this is the name of the file whose
    // write a file named `name` is the temporary of ("publish.dat" for "publish.dat.~bvn-Ab12Cd"),
    // empty when the name is no such temporary's. A name another program or the user gives a
    // copy of the file ("publish.dat.before", "params.txt.copy01") is none.
    static QString writtenAs(const QString &name);
    // Whether the entry is what a write cut short leaves: a plain file named as its temporary.
    static bool isLeftBehind(const QFileInfo &entry);
    // The temporary files of writes of `path` that never came to their commit, beside it.
    static QStringList leftBehind(const QString &path);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void fail(int err);
    void drop();

    QString m_path;
    QByteArray m_temporary;
    QByteArray m_gathered;
    int m_fd = -1;
    int m_errno = 0;
};
