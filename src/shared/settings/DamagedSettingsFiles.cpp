#include "shared/settings/DamagedSettingsFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace DamagedSettingsFiles {

namespace {

struct Damage {
    QString description;
    bool told = false;
};

// By the damaged file's path: the damage its last failed read reported.
struct Known {
    QMutex lock;
    QHash<QString, Damage> damages;
};

Known &known()
{
    static Known k;
    return k;
}

// A digest of the file's bytes, read in pieces: a damaged file may be of any size.
std::optional<QByteArray> digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

}

Copy keep(const QString &path)
{
    const QFileInfo original(path);
    const std::optional<QByteArray> bytes = digest(path);
    if (!bytes)
        return {QString(), QFile(path).errorString()};
    // The first name that is free or already holds these bytes. A name taken between the look
    // and the copy (another program keeping the same file) is looked at again.
    int n = 0;
    for (;;) {
        const QString name = path + QStringLiteral(".damaged") + (n == 0 ? QString() : QStringLiteral(".%1").arg(n));
        const QFileInfo taken(name);
        if (taken.exists() || taken.isSymLink()) {
            if (taken.isFile() && !taken.isSymLink() && taken.size() == original.size() && digest(name) == bytes)
                return {name, QString()};
            ++n;
            continue;
        }
        QFile source(path);
        if (source.copy(name)) {
            // What the file held, passwords perhaps, stays the user's alone.
            QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
            return {name, QString()};
        }
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return {QString(), source.errorString()};
    }
}

void found(const QString &path, const QString &description)
{
    Known &k = known();
    const QMutexLocker locker(&k.lock);
    Damage &d = k.damages[path];
    if (d.description != description)
        d = {description, false};
}

void readable(const QString &path)
{
    Known &k = known();
    const QMutexLocker locker(&k.lock);
    k.damages.remove(path);
}

bool toldBefore(const QString &description)
{
    Known &k = known();
    const QMutexLocker locker(&k.lock);
    for (const Damage &d : std::as_const(k.damages))
        if (d.told && d.description == description)
            return true;
    return false;
}

void told(const QString &description)
{
    Known &k = known();
    const QMutexLocker locker(&k.lock);
    for (Damage &d : k.damages)
        if (d.description == description)
            d.told = true;
}

void reset()
{
    Known &k = known();
    const QMutexLocker locker(&k.lock);
    k.damages.clear();
}

}
