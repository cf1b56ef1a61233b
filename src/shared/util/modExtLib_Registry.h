#pragma once

#include "platform/Registry.h"

#include <QString>
#include <QVariant>

// The program's registry access: readers of one value under a fixed root, writers that create
// the key and write one value, and the two workers they share. Only strings (type 1) and
// DWORDs (type 4) are read and written; anything else reads as Empty. Where the registry
// worked on an open key handle, these take the root and the key path instead.
namespace modExtLib {

// Value types.
constexpr int RegString = Registry::String; // 1
constexpr int RegDWord = Registry::DWord;   // 4

// One value, or Empty when it is missing, unreadable or of another type.
QVariant ReadRegValue(const QString &key, const QString &valueName);        // current user
QVariant ReadUserRegValue(const QString &key, const QString &valueName);    // current user
QVariant ReadClassesRegValue(const QString &key, const QString &valueName); // classes root
QVariant ReadMachineRegValue(const QString &key, const QString &valueName); // local machine

// Reads one value into `value`: answers 0 (read), 2 (missing; `value` untouched) or -1
// (another type; `value` untouched).
qint32 QueryRegValue(Registry::Root root, const QString &key, const QString &valueName, QVariant &value);

// Creates the key with any missing levels and writes the value; failed writes are lost.
// A DWORD of text that is no number throws BvnError 13.
void WriteRegValue(const QString &key, const QString &valueName, const QVariant &value, qint32 type);
void WriteMachineRegValue(const QString &key, const QString &valueName, const QVariant &value, qint32 type);

// Writes one value and answers the registry's code (0); a type other than 1 or 4 writes nothing.
qint32 SetRegValue(Registry::Root root, const QString &key, const QString &valueName, qint32 type,
                   const QVariant &value);

}
