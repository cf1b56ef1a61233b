/*
 * Runs the open and save dialogs and returns the chosen path, or an empty string when there is
 * nothing to use. Both dialogs get their start folder from the same chain of fallbacks, which ends
 * in the home folder. Opening can store the chosen folder in the registry, where StartFolder finds
 * it next time. Saving settles the extension, asks about a file the user has not yet been asked
 * about, and deletes the old file as its last step.
 */
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Text.h"

#include "shared/util/clsDialog.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");

// True for a file as well as for a folder.
bool exists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// The start folder when it exists, else the remembered one when it exists, else the
// user's documents folder.
QString startFolderFor(const QString &startFolder, const QString &folderValueName)
{
    if (exists(startFolder))
        return startFolder;
    return modCustomRoutines::StartFolder(folderValueName);
}

// Text without the character comes back whole, so a path with no dot does not equal an extension
// and gets one added.
QString textAfterLast(const QString &text, QChar c)
{
    const qsizetype i = text.lastIndexOf(c);
    return i < 0 ? text : text.mid(i + 1);
}

}

namespace modCustomRoutines {

QString UserDocumentsFolder()
{
    // The program's own documents folder is a folder in the user's documents; the user's
    // files are in the documents folder itself.
    return Folders::userDocumentsFolder();
}

QString StartFolder(const QString &folderValueName)
{
    // Without a value name nothing is looked up, and the search goes on with the documents folder.
    if (!folderValueName.isEmpty()) {
        const QString remembered = Registry::read(Registry::Root::CurrentUser, kSettingsKey, folderValueName).toString();
        if (exists(remembered))
            return remembered;
    }
    const QString documents = UserDocumentsFolder();
    return exists(documents) ? documents : Folders::withSlash(QDir::homePath());
}

QString GetOpenFileName(const QString &title, const QString &filter, const QString &folderValueName,
                        const QString &startFolder, QWidget *owner)
{
    clsDialog dialog;
    dialog.setDialogTitle(title);
    dialog.setFilter(filter);
    dialog.setFilterIndex(1);
    dialog.setInitDir(startFolderFor(startFolder, folderValueName));
    if (!dialog.ShowOpen(owner))
        return QString();

    const QString name = modExtLib::TrimNull(dialog.FileName());
    if (!folderValueName.isEmpty()) {
        // The folder is stored before the file itself is checked, so it is remembered even when
        // the file turns out to be missing. A file directly under "/" leaves an empty folder name,
        // which is not stored.
        const qsizetype slash = name.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QString() : name.left(slash);
        if (exists(folder))
            Registry::write(Registry::Root::CurrentUser, kSettingsKey, folderValueName, folder, Registry::String);
    }
    if (!exists(name)) {
        MessageBox::show(QStringLiteral("The file, ") + name + QStringLiteral(", cannot be found."),
                         MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("File Not Found"), owner);
        return QString();
    }
    return name;
}

QString GetSaveFileName(const QString &title, const QString &filter, const QString &folderValueName,
                        const QString &extension, const QString &startFolder, QWidget *owner, AddExtension rule)
{
    clsDialog dialog;
    dialog.setDialogTitle(title);
    dialog.setFilter(filter);
    dialog.setFilterIndex(1);
    dialog.setInitDir(startFolderFor(startFolder, folderValueName));
    if (!dialog.ShowSave(owner, QString()))
        return QString();

    const QString chosen = modExtLib::TrimNull(dialog.FileName());
    QString name = chosen;
    const bool typedOne = !QFileInfo(chosen).suffix().isEmpty();
    // For a typed "x.csv" and the extension "txt", UnlessSame gives "x.csv.txt" while
    // WhenNoneTyped keeps "x.csv". A typed "x.TXT" stays as it is under both rules, as case is
    // ignored.
    if (!extension.isEmpty() && !(rule == AddExtension::WhenNoneTyped && typedOne)) {
        const QString current = textAfterLast(name, u'.');
        if (!extension.contains(u'.')) {
            if (current.compare(extension, Qt::CaseInsensitive) != 0)
                name += u'.' + extension;
        } else {
            // An extension may also be passed with its dot: ".txt" is compared as "txt" but
            // appended as given, so the dot is not doubled.
            QString bare = extension;
            bare.remove(u'.');
            if (current.compare(bare, Qt::CaseInsensitive) != 0)
                name += extension;
        }
    }

    // The dialog asked about replacing the name the user chose; a file that only the added
    // extension names is the user's to keep unless the user says otherwise.
    if (name != chosen && exists(name)) {
        const int answer = MessageBox::show(QStringLiteral("The file, ") + name
                                                + QStringLiteral(", already exists. Do you want to replace it?"),
                                            MessageBox::YesNo | MessageBox::Exclamation | MessageBox::DefaultButton2,
                                            title, owner);
        if (answer != MessageBox::Yes)
            return QString();
    }
    // Deleting comes after every way to cancel, so a cancelled save leaves the old file in place.
    // Once this returns, the old content is gone whether or not the caller writes. A file that
    // cannot be removed raises an error instead of returning a path.
    if (exists(name) && !QFile::remove(name))
        throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied"),
                       QStringLiteral("modCustomRoutines_GetSaveFileName"));
    return name;
}

}
