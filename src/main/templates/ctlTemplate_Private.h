#pragma once

#include <QString>

// What the template editor's files share.
namespace {

// Where the editor remembers the HTML editor and template folder the user chose last.
const QString SettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");

// The name of a template's default content area.
const QString DefaultArea = QStringLiteral("(default)");

}
