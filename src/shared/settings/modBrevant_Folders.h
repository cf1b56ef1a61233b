#pragma once

#include <QString>

// Where the three programs keep their files.
namespace modBrevant {

// Folder kinds of GetFolder.
enum FolderKind {
    DataFolder = 1,         // the databases, Preview, Cache, Settings, Templates and Temp
    HandOverFolder = 11,    // Temp of the application data folder: jobs between the programs
    AppDataFolder = 12,     // the application data folder
    NewTemplatesFolder = 13 // new template files and the custom colours file
};

// The folder of that kind, ending in '/'; empty for any other kind.
// Kind 1 is the registry's DatabaseFolder when that folder exists; else the default data
// folder, else the program folder, each written back to DatabaseFolder. Kinds 11 to 13 are
// created level by level when missing, readable by the user alone.
QString GetFolder(int kind);

}
