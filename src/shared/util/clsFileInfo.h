#pragma once

#include <QString>

// The version texts of a program file. Only the three programs carry them here; they come
// from the build's version. Any other file leaves every field empty.
class clsFileInfo
{
public:
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;

    // Reads the texts of the file; nothing happens when it does not exist, and errors are ignored.
    void Load(const QString &path);
    // Fills the fields; true when the product version is not blank.
    bool ReadVersionInfo(const QString &path);
    // One text by its name ("FileVersion", "ProductName", ...); empty when missing.
    QString QueryValue(const QString &name) const;

    // The programs' version as the version texts give it: major, minor with two digits,
    // revision with four ("2.00.0008").
    static QString ProgramVersion();
};
