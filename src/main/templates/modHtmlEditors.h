#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The outside programs that edit a template's HTML file: the desktop applications registered
// for text/html (their desktop entries in the applications folders of XDG_DATA_HOME and
// XDG_DATA_DIRS, and those folders' MIME caches). An editor starts from its entry's Exec line,
// with the file as one argument and never through a shell.
namespace modHtmlEditors {

struct Editor {
    QString id;   // the desktop file id, such as "org.example.Edit.desktop"
    QString name; // the entry's Name
    QString exec; // the entry's Exec line as written
};

// The entries that open text/html: those named by the MIME caches (mimeapps.list defaults and
// added associations first), then those whose MimeType lists text/html; each id once, the
// first folder's entry winning; hidden entries and entries without Exec left out.
QList<Editor> List();

// The program and its arguments from an Exec line: the line split as the desktop entry format
// quotes it, %f %F %u %U replaced by the file as one argument (the file appended when none is
// there), %% by %, and the other field codes dropped. Empty when the line names no program.
QStringList CommandLine(const QString &exec, const QString &file);

// Starts the editor on the file as a separate process; throws BvnError when it cannot.
void Start(const Editor &editor, const QString &file);

}
