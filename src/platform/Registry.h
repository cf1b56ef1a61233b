#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Stands in for the Windows registry: each root is an INI file of our own in the config
// folder (registry-user.ini, registry-machine.ini); key paths keep their backslashes.
// Keys and value names compare without regard to case, as the registry does.
// A missing value reads as an invalid QVariant (Empty), distinct from "".
namespace Registry {

enum class Root { CurrentUser, LocalMachine, ClassesRoot };
enum Type { String = 1, DWord = 4 };

// The registry's answers: 0 success, 2 not found, -1 a value of another type.
constexpr int Success = 0;
constexpr int NotFound = 2;
constexpr int OtherType = -1;

// Reads one value. Strings come back as QString, DWORDs as qint32; anything else is Empty.
QVariant read(Root root, const QString &key, const QString &name);

// Reads one value and answers 0, 2 or -1; `value` is touched only as the registry would.
int query(Root root, const QString &key, const QString &name, QVariant &value);

// Creates missing keys and writes one value. A DWORD is converted as CLng does (halves
// to even, true to -1) and throws BvnError 13 for text that is no number. Other types
// write nothing. I/O failures are silently lost, as the registry writers are.
void write(Root root, const QString &key, const QString &name, const QVariant &value, int type);

// Writes a value of a type this system never writes itself (for tests and imports).
void writeRaw(Root root, const QString &key, const QString &name, const QString &typeTag, const QString &data);

bool deleteValue(Root root, const QString &key, const QString &name);
bool deleteKey(Root root, const QString &key); // with its subkeys
bool keyExists(Root root, const QString &key);
QStringList subKeys(Root root, const QString &key);
QStringList valueNames(Root root, const QString &key);

// The file behind a root.
QString filePath(Root root);

}
