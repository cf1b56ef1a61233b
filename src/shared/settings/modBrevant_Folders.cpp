#include "shared/settings/modBrevant_Folders.h"

#include "platform/Folders.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace modBrevant {

namespace {

const QString kSettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");
const QString kDatabaseFolder = QStringLiteral("DatabaseFolder");

QString withoutSlash(QString folder)
{
    if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder;
}

bool folderExists(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

// Creates every missing level; the folders the programs create for themselves are the
// user's alone.
QString created(const QString &folder)
{
    const QString path = Folders::withSlash(folder);
    if (!QFileInfo(path).isDir() && QDir().mkpath(path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString dataFolder()
{
    const QString stored = Registry::read(Registry::Root::CurrentUser, kSettingsKey, kDatabaseFolder).toString();
    if (folderExists(stored))
        return Folders::withSlash(stored);
    // The folder set-up made stands in for the installer's folder; the program folder comes last.
    for (const QString &candidate : {Folders::defaultDataFolder(), Folders::programFolder()}) {
        if (folderExists(candidate)) {
            Registry::write(Registry::Root::CurrentUser, kSettingsKey, kDatabaseFolder, withoutSlash(candidate),
                            Registry::String);
            return Folders::withSlash(candidate);
        }
    }
    Registry::write(Registry::Root::CurrentUser, kSettingsKey, kDatabaseFolder, QString(), Registry::String);
    return QString();
}

}

QString GetFolder(int kind)
{
    switch (kind) {
    case DataFolder:
        return dataFolder();
    case HandOverFolder:
        return created(created(Folders::documentsFolder()) + QStringLiteral("Temp"));
    case AppDataFolder:
    case NewTemplatesFolder:
        return created(Folders::documentsFolder());
    default:
        return QString();
    }
}

}
