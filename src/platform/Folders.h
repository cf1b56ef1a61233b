#pragma once

#include <QString>

// Where the programs keep things on Linux. BREVANT_HOME, when set, roots the config,
// data and documents folders under it (tests always set it).
namespace Folders {

// Folder of the running executable, with a trailing '/'. Tests may point it elsewhere
// so that files the programs write beside themselves (err.dat, bumps.txt) stay private.
QString programFolder();
void overrideProgramFolder(const QString &folder); // empty restores the real one

// Folder of the files shipped beside the executables (resources/), with a trailing '/'.
// Always the executable's folder, whatever the override above.
QString resourceFolder();
QString resourcePath(const QString &relative);

// Holds the two registry files. Created on demand, readable by the user alone.
QString configFolder();

// Default data folder: $XDG_DATA_HOME/Brevant, or $BREVANT_HOME/data.
QString defaultDataFolder();

// The user's documents folder + Brevant (stands in for the application data folder).
QString documentsFolder();

// Appends '/' when missing.
QString withSlash(const QString &path);

}
