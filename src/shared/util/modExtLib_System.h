#pragma once

#include <QString>

// Facts about the computer the programs run on: the version code the folder and dialog
// choices test, special folders, the computer's name, the system and Windows-equivalent
// folders. See clsSystem, clsTimeZone and clsFileInfo for the support report.
namespace modExtLib {

// Version codes and their short texts: 0 "32" (any version not recognised), 1 "95", 2 "98",
// 3 "ME", 4 "99" (NT 4 and older), 5 "2K", 6 "XP".
qint32 WindowsVersionCodeOf(qint32 platform, qint32 major, qint32 minor);
QString WindowsVersionText(qint32 code);

// This system is none of the listed versions: 0, "32".
qint32 GetWindowsVersion();
QString GetWindowsVersionCode();

// A folder of the user by name ("desktop", "startmenu", "startup", any case) or by shell folder
// number as text ("0", "5" documents, "7", "11"), without a trailing '/'; empty for any other
// name or number.
QString GetSpecialFolder(const QString &folder);

// The computer's network name as the computer-name call gave it (at most 19 characters).
QString GetMachineName();

// The folder of the system's shared libraries, with a trailing '/'.
QString GetSystemFolder();
// The root of the operating system's installation, "/".
QString GetWindowsFolder();

}
