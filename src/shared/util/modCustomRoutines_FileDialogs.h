#pragma once

#include <QString>

class QWidget;

// The open and save dialogs through which the windows let the user pick a file. They
// open in the start folder, else in the folder remembered under a value of
// Software\BVN\2.0\Settings (current user), else in the user's documents folder, else in
// the home folder.
namespace modCustomRoutines {

// The user's documents folder (where the user keeps files, not the program's folder in it),
// whether or not it exists yet; with a trailing '/'.
QString UserDocumentsFolder();
// Where a dialog that picks a file or folder opens: the folder remembered under the value
// when it still exists, else the user's documents folder when it exists, else the home folder.
QString StartFolder(const QString &folderValueName = QString());

// The chosen existing file, or "" when cancelled or when the file does not exist (the
// user is told "File Not Found"). With a folder value name, the chosen file's folder is
// remembered under it.
QString GetOpenFileName(const QString &title, const QString &filter, const QString &folderValueName,
                        const QString &startFolder, QWidget *owner);

// When the extension is added to the chosen name: whenever the name does not end in it, or
// only when the user typed no extension of any kind (a typed "x.csv" stays "x.csv").
enum class AddExtension { UnlessSame, WhenNoneTyped };

// The path to write, with ".extension" added when the chosen name lacks it; an existing
// file of that path is deleted first, so the caller writes a new one. "" when cancelled,
// or when the extension made the name of another existing file and the user would not
// have it replaced. No folder is remembered.
QString GetSaveFileName(const QString &title, const QString &filter, const QString &folderValueName,
                        const QString &extension, const QString &startFolder, QWidget *owner,
                        AddExtension rule = AddExtension::UnlessSame);

}
