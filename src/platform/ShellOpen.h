#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Opening a file or an address with the program the desktop associates with it. Only web
// and mail addresses (http, https, mailto) and files the programs wrote themselves (below
// the data folder, with its Preview and Temp folders, or the documents folder, whose Temp
// folder is where the programs hand files to each other) are handed on; anything else is refused, so that no text from a message, a template or
// a web page can start an arbitrary program.
namespace ShellOpen {

// Hands the target to the desktop; false when it is refused, when the desktop names no program
// for a mail address or a web page, or when the desktop fails.
bool open(const QString &target);

// What open() would hand on, or an invalid QUrl when the target is refused.
QUrl resolve(const QString &target);

// The folders whose files may be opened (canonical, with a trailing '/').
QStringList allowedFolders();

// Tests record instead of opening; an empty function restores the desktop.
using Opener = std::function<bool(const QUrl &)>;
void setOpener(Opener opener);

}
