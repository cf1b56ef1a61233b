/*
 * Checks what the system helpers report about version, folders and host name. The version mapping
 * is run over a table of made-up platforms, because the running system reaches only its fallback
 * code. Folder results are compared with each other and with the test home, so no path of a
 * particular machine is written down.
 */
#include "shared/util/modExtLib_System.h"

#include "platform/Folders.h"
#include "platform/VBCompat.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QSysInfo>

#include <gtest/gtest.h>

using namespace modExtLib;

TEST(SystemVersion, CodesByPlatformAndVersion)
{
    // The platform is looked at before the version: 4.0 is code 1 on platform 1 but code 4 on
    // platform 2, where 3.51 shares that code. A combination outside the known ones, such as
    // platform 2 with 6.0 or an unknown platform 3, falls back to code 0 and the text "32".
    const struct { int platform, major, minor, code; const char *text; } cases[] = {
        {1, 4, 0, 1, "95"},  {1, 4, 10, 2, "98"}, {1, 4, 90, 3, "ME"}, {1, 4, 3, 0, "32"},
        {2, 4, 0, 4, "99"},  {2, 3, 51, 4, "99"}, {2, 5, 0, 5, "2K"},  {2, 5, 1, 6, "XP"},
        {2, 5, 2, 0, "32"},  {2, 6, 0, 0, "32"},  {2, 10, 0, 0, "32"}, {0, 0, 0, 0, "32"},
        {3, 5, 1, 0, "32"},
    };
    for (const auto &c : cases) {
        const qint32 code = WindowsVersionCodeOf(c.platform, c.major, c.minor);
        EXPECT_EQ(code, c.code) << c.platform << " " << c.major << "." << c.minor;
        EXPECT_EQ(WindowsVersionText(code), c.text);
    }
}

TEST(SystemVersion, ThisSystemIsAnyOtherVersion)
{
    EXPECT_EQ(GetWindowsVersion(), 0);
    EXPECT_EQ(GetWindowsVersionCode(), "32");
    EXPECT_TRUE(VB::IsNumeric(GetWindowsVersionCode())); // callers test it as a number
}

TEST(SystemFolders, SpecialFoldersByNameOrNumber)
{
    const QString desktop = GetSpecialFolder("desktop");
    EXPECT_FALSE(desktop.isEmpty());
    EXPECT_EQ(GetSpecialFolder("Desktop"), desktop);
    EXPECT_EQ(GetSpecialFolder("DESKTOP"), desktop);
    // A folder can also be asked for by its number as text: "0" is the desktop, "11" the start
    // menu and "7" the startup folder. Names match in any capitals.
    EXPECT_EQ(GetSpecialFolder("0"), desktop);
    EXPECT_EQ(GetSpecialFolder("startmenu"), GetSpecialFolder("11"));
    EXPECT_EQ(GetSpecialFolder("StartUp"), GetSpecialFolder("7"));
    EXPECT_FALSE(GetSpecialFolder("startup").isEmpty());

    // The documents folder is the one the programs' own documents folder lies in.
    const QString documents = GetSpecialFolder("5");
    EXPECT_EQ(documents, TestEnvironment::home() + "documents");
    EXPECT_EQ(documents + "/Brevant/", Folders::documentsFolder());

    // What is not known gives empty text, not an error. That includes the name "documents", though
    // the same folder is found under its number 5.
    for (const char *other : {"documents", "38", "43", "", "999"})
        EXPECT_EQ(GetSpecialFolder(other), "") << other;
    for (const char *f : {"desktop", "5", "startmenu", "startup"})
        EXPECT_FALSE(GetSpecialFolder(f).endsWith('/')) << f;
}

TEST(SystemFolders, SystemAndWindowsFoldersEndInASeparator)
{
    const QString system = GetSystemFolder();
    EXPECT_TRUE(system.endsWith('/'));
    EXPECT_TRUE(QFileInfo(system).isDir()) << system.toStdString();
    EXPECT_EQ(GetWindowsFolder(), "/");
}

TEST(SystemNames, MachineNameIsTheHostName)
{
    const QString name = GetMachineName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LE(name.size(), 19);
    // The cut to 19 characters comes before the trimming, so a space left at the cut goes too.
    EXPECT_EQ(name, QSysInfo::machineHostName().left(19).trimmed());
}
