#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Builds small zip archives for tests, hostile ones included: any entry name, and entries
// that claim to be symbolic links.
namespace ZipFixture {

struct Entry {
    QString name;
    QByteArray data;
    bool symlink = false; // the data is the link's target
};

// Writes the archive at path, replacing a file there.
void write(const QString &path, const std::vector<Entry> &entries);

}
