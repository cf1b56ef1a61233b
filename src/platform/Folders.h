#pragma once

#include <QString>

// Where the programs keep things on Linux. BREVANT_HOME, when set, roots the config,
// data, documents and state folders under it (tests always set it).
namespace Folders {

// Folder of the running executable, with a trailing '/'. The programs read from it and start
// each other from it, but write nothing there that belongs to one user: installed, it is not
// the user's to write, and a build that several users run is shared by all of them. Tests
// point it elsewhere so that what they put beside the programs stays their own.
QString programFolder();
void overrideProgramFolder(const QString &folder); // empty restores the real one

// Folder of the files shipped with the programs (resources/: quotations, blank page, print
// template, help, clip art), with a trailing '/'. Installed, they lie in the data folder of the
// installation (share/brevant/ beside bin/); in the build tree the build copies them beside the
// executables. The override above leaves it alone; tests that need a file of their own there
// point it elsewhere with the override below.
QString resourceFolder();
QString resourcePath(const QString &relative);
void overrideResourceFolder(const QString &folder); // empty restores the real one

// Holds the two registry files. Created on demand, readable by the user alone.
QString configFolder();

// Default data folder: $XDG_DATA_HOME/Brevant, or $BREVANT_HOME/data.
QString defaultDataFolder();

// The user's documents folder + Brevant (stands in for the application data folder).
QString documentsFolder();

// The user's own documents folder, where the file boxes open: the desktop's documents folder
// (XDG_DOCUMENTS_DIR, else ~/Documents), with BREVANT_HOME or without it, since that moves the
// programs' own folders and never the user's files. It is named even before it exists (a first
// start stores it before the programs have written anything there) and never made; the home
// folder only when the desktop names none. With a trailing '/'.
QString userDocumentsFolder();

// What the programs note for this user alone, the error log bumps.txt and its rule file
// err.dat: $XDG_STATE_HOME/Brevant (~/.local/state/Brevant), or $BREVANT_HOME/state.
// Created on demand, readable by the user alone.
QString stateFolder();

// Every file and folder this process creates from now on is the user's alone (0600 and
// 0700): the member list, replies, logs and passwords are in what the programs write, none of
// it for other local users to read. Each program calls it first thing; the other programs it
// starts do the same. Files that must stay readable by others (the program files an update
// installs) get their modes explicitly.
void makeNewFilesPrivate();

// While one lives, new files get the user's own default again: for the user's programs that
// this one starts (a browser, a mail program, an HTML editor), which then keep it.
class UsersDefaultForNewFiles
{
public:
    UsersDefaultForNewFiles();
    ~UsersDefaultForNewFiles();
    UsersDefaultForNewFiles(const UsersDefaultForNewFiles &) = delete;
    UsersDefaultForNewFiles &operator=(const UsersDefaultForNewFiles &) = delete;

private:
    int m_private; // the default to go back to; -1: this process kept the user's
};

// Appends '/' when missing.
QString withSlash(const QString &path);

}
