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

QString remembered(const QString &folder)
{
    Registry::write(Registry::Root::CurrentUser, kSettingsKey, kDatabaseFolder, withoutSlash(folder), Registry::String);
    return Folders::withSlash(folder);
}

QString dataFolder()
{
    const QString stored = Registry::read(Registry::Root::CurrentUser, kSettingsKey, kDatabaseFolder).toString();
    if (folderExists(stored))
        return Folders::withSlash(stored);
    // The folder set-up made stands in for the installer's folder; the program folder comes last.
    const QString prepared = Folders::defaultDataFolder();
    if (folderExists(prepared))
        return remembered(prepared);
    // The program folder always exists, so it is recorded only once it holds the data: recorded
    // before set-up has run, it would send set-up's databases there too.
    const QString program = Folders::programFolder();
    if (folderExists(program)) {
        if (QFileInfo(Folders::withSlash(program) + QStringLiteral("bvn.mdb")).isFile())
            return remembered(program);
        return Folders::withSlash(program);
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
