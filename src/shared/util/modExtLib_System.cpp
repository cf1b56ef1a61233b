#include "shared/util/modExtLib_System.h"

#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"
#include "platform/Folders.h"
#include "platform/VBCompat.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <dlfcn.h>
#include <unistd.h>

namespace modExtLib {

qint32 WindowsVersionCodeOf(qint32 platform, qint32 major, qint32 minor)
{
    if (platform == 1) {
        switch (minor) {
        case 0: return 1;
        case 10: return 2;
        case 90: return 3;
        default: return 0;
        }
    }
    if (platform == 2) {
        if (major < 5)
            return 4;
        if (major == 5)
            return minor == 0 ? 5 : (minor == 1 ? 6 : 0);
    }
    return 0;
}

QString WindowsVersionText(qint32 code)
{
    static const char *const texts[] = {"32", "95", "98", "ME", "99", "2K", "XP"};
    return QString::fromLatin1(code >= 0 && code <= 6 ? texts[code] : texts[0]);
}

qint32 GetWindowsVersion()
{
    // No Windows platform answers here: the request counts as platform 0.
    return WindowsVersionCodeOf(0, 0, 0);
}

QString GetWindowsVersionCode()
{
    return WindowsVersionText(GetWindowsVersion());
}

QString GetSpecialFolder(const QString &folder)
{
    const QString name = folder.toLower();
    int number = -1;
    if (name == QLatin1String("desktop"))
        number = 0;
    else if (name == QLatin1String("startmenu"))
        number = 11;
    else if (name == QLatin1String("startup"))
        number = 7;
    else if (VB::IsNumeric(folder))
        number = int(VB::Val(folder));

    QString path;
    switch (number) {
    case 0:
        path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case 5:
        // The folder the documents folder of the programs lies in, so that this + "Brevant"
        // is that folder, BREVANT_HOME included.
        path = QFileInfo(RemoveSlash(Folders::documentsFolder())).path();
        break;
    case 7:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
        break;
    case 11:
        path = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        break;
    default:
        return QString();
    }
    return path == QLatin1String("/") ? path : RemoveSlash(path);
}

QString GetMachineName()
{
    // The name was read into a buffer of 20 characters.
    return TrimNull(QSysInfo::machineHostName().left(19));
}

QString GetSystemFolder()
{
    // Where the C library was loaded from is where the system keeps its shared libraries.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&::getpid), &info) != 0 && info.dli_fname) {
        const QString folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        if (QFileInfo(folder).isDir())
            return AddBackslash(folder);
    }
    return QStringLiteral("/usr/lib/");
}

QString GetWindowsFolder()
{
    return QStringLiteral("/");
}

}
