#pragma once

#include <QString>

#include <functional>

// Installs a product update from the program folder's `update` folder: the program files its
// signed manifest names (modUpdateManifest), each checked against its size and SHA-256, all of
// them or none. Nothing in the update folder is followed through a symbolic link.
class clsUpdateInstaller
{
public:
    // programFolder ends in '/'.
    explicit clsUpdateInstaller(const QString &programFolder);

    // The share of the manifest's files done, 0 to 99, before each file, whether it is
    // installed or not.
    std::function<void(int percent)> progress;

    // Copies every file to a temporary name beside its target, then renames them into place,
    // the old files kept until all are in; on any failure the old files are put back. Throws
    // BvnError with what went wrong.
    void Install();

    // Removes every file of the update folder and of the folders below it (a symbolic link is
    // removed, never followed); the folders themselves stay. False when a file stayed.
    bool EmptyUpdateFolder();

    QString updateFolder() const { return m_sProgramFolder + QStringLiteral("update/"); }

private:
    QString m_sProgramFolder;
};
