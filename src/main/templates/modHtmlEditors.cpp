#include "main/templates/modHtmlEditors.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace modHtmlEditors {

namespace {

const QString HtmlType = QStringLiteral("text/html");

QStringList applicationFolders()
{
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    folders << home + QStringLiteral("/applications");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir + QStringLiteral("/applications");
    return folders;
}

// The key=value lines of one group of a desktop-entry style file (locale variants left out).
QHash<QString, QString> readGroup(const QString &path, const QString &group)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    return values;
}

QStringList listValue(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The string escapes of a desktop entry value (\s \n \t \r \\).
QString unescapeValue(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        if (n == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QLatin1Char('\\') + n;
    }
    return out;
}

}

QList<Editor> List()
{
    const QStringList folders = applicationFolders();
    // Every entry by its id, the first folder's winning.
    QHash<QString, QString> entryPaths;
    QStringList scanned;
    for (const QString &folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString id = QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (!entryPaths.contains(id)) {
                entryPaths.insert(id, path);
                scanned << id;
            }
        }
    }
    QStringList order;
    const auto add = [&](const QString &id) {
        if (!order.contains(id))
            order << id;
    };
    // The user's and the system's chosen applications come first.
    QStringList configs;
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + QStringLiteral("/.config");
    configs << configHome + QStringLiteral("/mimeapps.list");
    for (const QString &folder : folders)
        configs << folder + QStringLiteral("/mimeapps.list");
    QSet<QString> removed;
    for (const QString &config : configs) {
        for (const QString &id : listValue(readGroup(config, QStringLiteral("Default Applications")).value(HtmlType)))
            add(id);
        for (const QString &id : listValue(readGroup(config, QStringLiteral("Added Associations")).value(HtmlType)))
            add(id);
        for (const QString &id : listValue(readGroup(config, QStringLiteral("Removed Associations")).value(HtmlType)))
            removed.insert(id);
    }
    for (const QString &folder : folders)
        for (const QString &id : listValue(readGroup(folder + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache")).value(HtmlType)))
            add(id);
    // Entries the caches do not know yet.
    QList<Editor> editors;
    QHash<QString, QHash<QString, QString>> entries;
    for (const QString &id : scanned) {
        const QHash<QString, QString> entry = readGroup(entryPaths.value(id), QStringLiteral("Desktop Entry"));
        entries.insert(id, entry);
        if (listValue(entry.value(QStringLiteral("MimeType"))).contains(HtmlType))
            add(id);
    }
    for (const QString &id : order) {
        if (removed.contains(id) || !entryPaths.contains(id))
            continue;
        const QHash<QString, QString> entry = entries.value(id);
        if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true")
            || entry.value(QStringLiteral("Type"), QStringLiteral("Application")) != QLatin1String("Application"))
            continue;
        const QString exec = entry.value(QStringLiteral("Exec"));
        if (exec.isEmpty())
            continue;
        editors << Editor{id, entry.value(QStringLiteral("Name"), id), exec};
    }
    return editors;
}

QStringList CommandLine(const QString &exec, const QString &file)
{
    const QString line = unescapeValue(exec);
    QStringList args;
    QString current;
    bool inWord = false;
    bool quoted = false;
    bool fileGiven = false;
    const auto endWord = [&] {
        if (inWord)
            args << current;
        current.clear();
        inWord = false;
    };
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < line.size()
                && QStringLiteral("\"`$\\").contains(line.at(i + 1))) {
                current += line.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            endWord();
            continue;
        }
        inWord = true;
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('%') && i + 1 < line.size()) {
            const QChar code = line.at(++i);
            if (code == QLatin1Char('%')) {
                current += QLatin1Char('%');
            } else if (QStringLiteral("fFuU").contains(code)) {
                // The file stands as one argument of its own, whatever it holds.
                if (!fileGiven)
                    current += file;
                fileGiven = true;
            }
            // Every other field code is dropped.
        } else {
            current += c;
        }
    }
    endWord();
    // A code that stood alone and was dropped leaves no empty argument behind.
    QStringList out;
    for (int i = 0; i < args.size(); ++i)
        if (!args.at(i).isEmpty() || (fileGiven && file.isEmpty()))
            out << args.at(i);
    if (out.isEmpty())
        return {};
    if (!fileGiven)
        out << file;
    return out;
}

void Start(const Editor &editor, const QString &file)
{
    QStringList args = CommandLine(editor.exec, file);
    if (args.isEmpty())
        throw BvnError(53, QStringLiteral("File not found"));
    const QString program = args.takeFirst();
    const Folders::UsersDefaultForNewFiles usersDefault;
    if (!QProcess::startDetached(program, args))
        throw BvnError(53, QStringLiteral("File not found: ") + program);
}

}
