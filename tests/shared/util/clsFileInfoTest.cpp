/*
 * Checks that clsFileInfo gives version details for the program's own files and leaves them empty
 * for others. Expected versions are built from the BVN_VERSION macros, so the tests follow the
 * build. File one is laid down by touch before Load reads its path.
 */
#include "shared/util/clsFileInfo.h"

#include "platform/Folders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Creates an empty file, with its parent folders, and hands the path back so that the call can
// stand inside a list of paths. The file is closed when f goes out of scope, before the caller
// uses it.
QString touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
}

}

TEST(FileVersion, ProgramVersionFromTheBuild)
{
    // The widths are minimums: 3, 7 and 12 give 3.07.0012, and a longer number is kept whole,
    // which is why the pattern below allows more digits.
    const QString expected = QStringLiteral("%1.%2.%3")
                                 .arg(BVN_VERSION_MAJOR)
                                 .arg(BVN_VERSION_MINOR, 2, 10, QLatin1Char('0'))
                                 .arg(BVN_VERSION_PATCH, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(clsFileInfo::ProgramVersion(), expected);
    EXPECT_EQ(QString(BVN_VERSION).split('.').size(), 3);
    EXPECT_TRUE(clsFileInfo::ProgramVersion().contains(QRegularExpression("^\\d+\\.\\d{2,}\\.\\d{4,}$")));
}

TEST(FileVersion, OurProgramsCarryTheirVersion)
{
    // The second file is empty, so its version cannot come from its contents.
    for (const QString &path : {Folders::resourceFolder() + "Brevant", touch(TestEnvironment::programFolder() + "brevsend.exe")}) {
        clsFileInfo info;
        info.Load(path);
        EXPECT_EQ(info.FileVersion, clsFileInfo::ProgramVersion()) << path.toStdString();
        EXPECT_EQ(info.QueryValue("FileVersion"), info.FileVersion);
        EXPECT_EQ(info.QueryValue("ProductName"), "Brevant");
        EXPECT_EQ(info.QueryValue("Comments"), "");
        EXPECT_TRUE(info.ReadVersionInfo(path));
    }
}

TEST(FileVersion, OtherFilesHaveNone)
{
    // An existing file beside the program, a similar name in another folder, and a path that is
    // never created.
    for (const QString &path : {touch(TestEnvironment::programFolder() + "popx.dll"),
                                touch(TestEnvironment::home() + "elsewhere/Brevsend"),
                                TestEnvironment::programFolder() + "missing"}) {
        clsFileInfo info;
        info.Load(path);
        for (const QString *f : {&info.CompanyName, &info.FileDescription, &info.FileVersion, &info.InternalName,
                                 &info.LegalCopyright, &info.OriginalFileName, &info.ProductName, &info.ProductVersion})
            EXPECT_TRUE(f->isEmpty()) << path.toStdString();
        EXPECT_FALSE(info.ReadVersionInfo(path));
    }
}
