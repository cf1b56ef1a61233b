/*
 * Places a fixed set of look-alike files, a folder and a link in a folder, and later tells which
 * of them are gone or altered. One table drives placing, recognising and checking, so a new row is
 * covered by all three. The folder must end in a slash, since names are simply appended.
 */
#include "UserCopies.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace UserCopies {

namespace {

struct Copy {
    const char *name;
    enum Kind { File, Folder, Link } kind;
    const char *why;
};
const Copy kCopies[] = {
    {"default.pub.backup", Copy::File, "a copy of a mailing's description, a word of six letters after it"},
    {"publish.dat.before", Copy::File, "a copy of a mailing's recipients"},
    {"params.txt.copy01", Copy::File, "letters and digits after the name"},
    {"confirm7.pub.Backup", Copy::File, "a copy of a staged confirmation's description"},
    {"sending.pos.old123", Copy::File, "a copy of the sender's note of a job"},
    {"~import.txt.saved", Copy::File, "a copy of the import's hand-over"},
    {"publish.dat.Ab12Cd", Copy::File, "what an earlier version's write left, which no name tells from a copy"},
    {"default.pub.~bvn-Fo1der", Copy::Folder, "a folder of a temporary's very name"},
    {"publish.dat.~bvn-L1nked", Copy::Link, "a link of a temporary's very name"},
};

// The content holds the copy's own name, so one file overwritten with another's content is
// noticed.
QByteArray bytesOf(const Copy &copy)
{
    return QByteArray("the user's own ") + copy.name;
}

QString linkTarget(const QString &folder)
{
    // The link's target lies beside the folder, not in it: for /a/b/ it is /a/the user's file.
    return folder + QStringLiteral("../the user's file");
}

}

void place(const QString &folder)
{
    for (const Copy &copy : kCopies) {
        const QString path = folder + QLatin1String(copy.name);
        if (copy.kind == Copy::Folder) {
            QDir().mkpath(path);
            continue;
        }
        // For a link the bytes go into its target, which is written before the link is made.
        QFile f(copy.kind == Copy::Link ? linkTarget(folder) : path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytesOf(copy));
        f.close();
        if (copy.kind == Copy::Link)
            QFile::link(linkTarget(folder), path);
    }
}

bool isOne(const QString &name)
{
    for (const Copy &copy : kCopies)
        if (name == QLatin1String(copy.name))
            return true;
    return false;
}

QStringList changed(const QString &folder)
{
    QStringList out;
    for (const Copy &copy : kCopies) {
        const QString path = folder + QLatin1String(copy.name);
        const QFileInfo info(path);
        bool there = false;
        switch (copy.kind) {
        case Copy::File:
            // QFileInfo follows links, so a link to a file would pass isFile(); isSymLink() rules
            // that out.
            there = info.isFile() && !info.isSymLink() && TestEnvironment::readFile(path) == bytesOf(copy);
            break;
        case Copy::Folder:
            there = info.isDir() && !info.isSymLink();
            break;
        case Copy::Link:
            there = info.isSymLink() && TestEnvironment::readFile(linkTarget(folder)) == bytesOf(copy);
            break;
        }
        if (!there)
            out << QStringLiteral("%1 (%2)").arg(QLatin1String(copy.name), QLatin1String(copy.why));
    }
    return out;
}

}
