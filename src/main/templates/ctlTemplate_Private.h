#pragma once

#include <QString>

// What the template editor's files share.
namespace {

// Where the editor remembers the HTML editor and template folder the user chose last.
const QString SettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");

}
