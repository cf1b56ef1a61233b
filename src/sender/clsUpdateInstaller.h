#pragma once

#include <QString>

#include <functional>

// Installs a product update from the program folder's `update` folder: the files its signed
// manifest names (modUpdateManifest), each checked against its size and SHA-256, all of them or
// none. Nothing in the update folder is followed through a symbolic link.
class clsUpdateInstaller
{
public:
    // programFolder ends in '/'.
    explicit clsUpdateInstaller(const QString &programFolder);

    // The share of the files done, 0 to 99, before each file.
    std::function<void(int percent)> progress;

    // Copies every file to a temporary name beside its target, then renames them into place,
    // the old files kept until all are in; on any failure the old files are put back. Throws
    // BvnError with what went wrong.
    void Install();

    // Removes everything inside the update folder (a symbolic link is removed, never followed);
    // false when something stayed.
    bool EmptyUpdateFolder();

    QString updateFolder() const { return m_sProgramFolder + QStringLiteral("update/"); }

private:
    QString m_sProgramFolder;
};
