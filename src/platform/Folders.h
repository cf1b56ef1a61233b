#pragma once

#include <QString>

// Where the programs keep things on Linux. BREVANT_HOME, when set, roots the config,
// data and documents folders under it (tests always set it).
namespace Folders {

// Folder of the running executable, with a trailing '/'. Tests may point it elsewhere
// so that files the programs write beside themselves (err.dat, bumps.txt) stay private.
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

// Appends '/' when missing.
QString withSlash(const QString &path);

}
