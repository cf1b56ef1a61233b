/*
 * Keeps a tree of keys and typed values in two text files, one for the current user and one shared
 * by the machine and classes roots. A read loads the whole file into a Hive, nested maps under
 * lower-case names, and looks up there without taking the lock. A change goes through modify(),
 * which holds a lock file while it loads the Hive, lets a callback edit it and saves it whole.
 * Nothing is cached between calls, so the next call sees what another program has written.
 */
#include "platform/Registry.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/VBCompat.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>

#include <map>

// File format: one section per key, "[Software\BVN\2.0\Settings]", and one line per value,
// "name=s:text" for strings and "name=d:123" for DWORDs. '%', CR, LF and '=' (in names) are
// written as %25, %0D, %0A and %3D so that every value stays on its line.
namespace {

struct Value {
    QString name;    // as first written
    // Kept as text, so a value with a tag unknown here survives a load and save unchanged.
    QString typeTag; // "s", "d" or another tag
    QString data;
};

struct Key {
    QString path; // as first written
    std::map<QString, Value> values; // by lower-case name
};

using Hive = std::map<QString, Key>; // by lower-case path

// Names and key paths also have their brackets escaped: a value named "[a" whose data ended in ']'
// would otherwise be read back as a section line.
QString escape(const QString &s, bool isName)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == '%')
            out += QLatin1String("%25");
        else if (c == '\r')
            out += QLatin1String("%0D");
        else if (c == '\n')
            out += QLatin1String("%0A");
        else if (isName && c == '=')
            out += QLatin1String("%3D");
        else if (isName && (c == '[' || c == ']'))
            out += c == '[' ? QLatin1String("%5B") : QLatin1String("%5D");
        else
            out += c;
    }
    return out;
}

// Undoes escape() in one pass, so "%250D" gives the text "%0D" and not a CR. A '%' without two hex
// digits after it stays as it is.
QString unescape(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            bool ok = false;
            const int code = s.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Makes "\Software\BVN\" and "Software\BVN" the same key. Backslashes inside the path are left
// alone.
QString normKey(const QString &key)
{
    QString k = key;
    while (k.startsWith('\\'))
        k.remove(0, 1);
    while (k.endsWith('\\'))
        k.chop(1);
    return k;
}

// A file that can't be opened gives an empty Hive, which is how the first write starts. Lines that
// are neither a section nor a value are skipped, and so are values before the first section.
Hive load(const QString &path)
{
    Hive hive;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return hive;
    const QString text = QString::fromUtf8(f.readAll());
    // Stays valid while further sections are added, because a std::map does not move its elements.
    Key *current = nullptr;
    for (const QString &rawLine : text.split('\n')) {
        const QString line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString p = unescape(line.mid(1, line.size() - 2));
            // A section that occurs twice, in whatever case, is merged into one key under its
            // first spelling.
            Key &k = hive[p.toLower()];
            if (k.path.isEmpty())
                k.path = p;
            current = &k;
            continue;
        }
        if (!current)
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        // The first colon after the '=' ends the tag, so the data may hold colons: "Dir=s:C:\x"
        // gives the tag "s" and the data "C:\x".
        const int colon = line.indexOf(':', eq + 1);
        if (colon < 0)
            continue;
        Value v;
        v.name = unescape(line.left(eq));
        v.typeTag = line.mid(eq + 1, colon - eq - 1);
        v.data = unescape(line.mid(colon + 1));
        current->values[v.name.toLower()] = v;
    }
    return hive;
}

// Keys without values are written too, as a bare section line, so that they still exist after the
// next load.
bool save(const QString &path, const Hive &hive)
{
    QString text;
    for (const auto &[lower, key] : hive) {
        text += '[' + escape(key.path, true) + "]\n";
        for (const auto &[ln, v] : key.values)
            text += escape(v.name, true) + '=' + v.typeTag + ':' + escape(v.data, false) + '\n';
        text += '\n';
    }
    // QSaveFile writes a temporary file and puts it in place of the old one at commit(). Readers,
    // who take no lock, thus find either the old file or the new one, and a failed write leaves
    // the old one.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Set before the text is written, so that the contents are at no time readable by other users.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(text.toUtf8());
    return f.commit();
}

// Several programs share the files: every change is read, modified and written under a lock.
template <typename Fn>
bool modify(Registry::Root root, Fn fn)
{
    // The machine and classes roots give the same path and so share one lock.
    const QString path = Registry::filePath(root);
    QLockFile lock(path + ".lock");
    // In milliseconds: a lock file older than ten seconds counts as left behind, while the wait
    // for a lock in use ends after five.
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return false;
    Hive hive = load(path);
    // A callback that returns false has changed nothing worth keeping, so the file is not
    // rewritten.
    if (!fn(hive))
        return false;
    // The lock is held until the function returns, after the commit; released earlier, another
    // program could load the old file and overwrite this change.
    return save(path, hive);
}

QString prefixed(Registry::Root root, const QString &key)
{
    // The classes root lives inside the machine file, as it does under Software\Classes.
    if (root == Registry::Root::ClassesRoot)
        return QStringLiteral("Software\\Classes\\") + normKey(key);
    return normKey(key);
}

}

namespace Registry {

QString filePath(Root root)
{
    return Folders::configFolder()
           + (root == Root::CurrentUser ? QStringLiteral("registry-user.ini") : QStringLiteral("registry-machine.ini"));
}

// `value` is left untouched when the key or value is missing, when the type is another one, and
// also when a "d" value is no 32-bit signed number, although that last case still answers Success.
int query(Root root, const QString &key, const QString &name, QVariant &value)
{
    const Hive hive = load(filePath(root));
    const auto k = hive.find(prefixed(root, key).toLower());
    if (k == hive.end())
        return NotFound;
    const auto v = k->second.values.find(name.toLower());
    if (v == k->second.values.end())
        return NotFound;
    if (v->second.typeTag == QLatin1String("s")) {
        value = v->second.data;
        return Success;
    }
    if (v->second.typeTag == QLatin1String("d")) {
        bool ok = false;
        const qint32 n = v->second.data.toInt(&ok);
        if (ok)
            value = n;
        return Success;
    }
    return OtherType;
}

QVariant read(Root root, const QString &key, const QString &name)
{
    QVariant v;
    const int rc = query(root, key, name, v);
    if (rc != Success)
        return QVariant();
    return v;
}

// The value is converted to text here and stored by writeRaw().
void write(Root root, const QString &key, const QString &name, const QVariant &value, int type)
{
    QString data;
    QString tag;
    if (type == String) {
        data = VB::CStr(value);
        tag = QStringLiteral("s");
    } else if (type == DWord) {
        data = QString::number(VB::CLng(value)); // throws type mismatch before anything is written
        tag = QStringLiteral("d");
    } else {
        return;
    }
    writeRaw(root, key, name, tag, data);
}

// Creates or overwrites the value. Whether modify() succeeded is not reported to the caller.
void writeRaw(Root root, const QString &key, const QString &name, const QString &typeTag, const QString &data)
{
    const QString path = prefixed(root, key);
    modify(root, [&](Hive &hive) {
        Key &k = hive[path.toLower()];
        if (k.path.isEmpty())
            k.path = path;
        // Missing intermediate keys are created with it.
        QString parent = path;
        // For "Software\BVN\2.0" this adds "Software\BVN" and then "Software". subKeys() lists
        // only keys with an entry of their own, so without this step the levels between would be
        // invisible. The reference k stays valid through these insertions.
        while (parent.contains('\\')) {
            parent = parent.section('\\', 0, -2);
            Key &pk = hive[parent.toLower()];
            if (pk.path.isEmpty())
                pk.path = parent;
        }
        // An existing value keeps the name as first spelled; only its type and data are replaced.
        Value &v = k.values[name.toLower()];
        if (v.name.isEmpty())
            v.name = name;
        v.typeTag = typeTag;
        v.data = data;
        return true;
    });
}

// False when the key or value is missing, and also when the lock or the save fails.
bool deleteValue(Root root, const QString &key, const QString &name)
{
    return modify(root, [&](Hive &hive) {
        auto k = hive.find(prefixed(root, key).toLower());
        if (k == hive.end())
            return false;
        return k->second.values.erase(name.toLower()) > 0;
    });
}

bool deleteKey(Root root, const QString &key)
{
    const QString lower = prefixed(root, key).toLower();
    return modify(root, [&](Hive &hive) {
        bool any = false;
        for (auto it = hive.begin(); it != hive.end();) {
            // The backslash added to the prefix keeps neighbours: deleting "Software\BVN" takes
            // "Software\BVN\2.0" along but not "Software\BVN2".
            if (it->first == lower || it->first.startsWith(lower + '\\')) {
                it = hive.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        return any;
    });
}

bool keyExists(Root root, const QString &key)
{
    const Hive hive = load(filePath(root));
    return hive.count(prefixed(root, key).toLower()) > 0;
}

// Gives the names of the direct children only, spelled as first written and ordered by their
// lower-case form.
QStringList subKeys(Root root, const QString &key)
{
    const Hive hive = load(filePath(root));
    const QString lower = prefixed(root, key).toLower() + '\\';
    QStringList out;
    for (const auto &[k, v] : hive) {
        if (k.startsWith(lower)) {
            // Asked for "Software", the entry "Software\BVN" leaves "BVN" and is listed;
            // "Software\BVN\2.0" leaves "BVN\2.0", a grandchild, and is passed over.
            const QString rest = v.path.mid(lower.size());
            if (!rest.contains('\\'))
                out << rest;
        }
    }
    return out;
}

// An unknown key gives an empty list, the same as a key without values.
QStringList valueNames(Root root, const QString &key)
{
    const Hive hive = load(filePath(root));
    QStringList out;
    const auto k = hive.find(prefixed(root, key).toLower());
    if (k != hive.end())
        for (const auto &[ln, v] : k->second.values)
            out << v.name;
    return out;
}

}
