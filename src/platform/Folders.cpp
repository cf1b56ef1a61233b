/*
 * Works out the folders the programs use, from BREVANT_HOME when it is set and otherwise from Qt's
 * standard locations, and returns them with a trailing '/' so that a file name can be appended
 * directly. The config and state folders are made and narrowed to the owner on each call, while
 * the others are only named. The program and resource folders start from the running executable
 * unless an override is set. The last part switches the process umask between owner-only and the
 * user's own value, which it remembers in two file-level variables.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

QString g_programOverride;
QString g_resourceOverride;

QString home()
{
    return QString::fromLocal8Bit(qgetenv("BREVANT_HOME"));
}

// The folder, made when missing, the user's alone.
QString ensurePrivate(const QString &path)
{
    // Succeeds for a folder that already exists, so the next line narrows an old folder as well as
    // a new one.
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Folders::withSlash(path);
}

QString executableFolder()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // Without an application object the kernel's link to the executable is resolved instead, and
    // the section drops the file name: /opt/b/bin/prog gives /opt/b/bin.
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    return Folders::withSlash(dir);
}

}

namespace Folders {

QString withSlash(const QString &path)
{
    // An empty path stays empty, since a slash added to it would name the root folder.
    if (path.isEmpty() || path.endsWith('/'))
        return path;
    return path + '/';
}

QString programFolder()
{
    if (!g_programOverride.isEmpty())
        return withSlash(g_programOverride);
    return executableFolder();
}

void overrideProgramFolder(const QString &folder)
{
    g_programOverride = folder;
}

QString resourceFolder()
{
    if (!g_resourceOverride.isEmpty())
        return withSlash(g_resourceOverride);
    // Where the installation puts the shipped files, seen from the folder of the programs.
    const QString installed = QDir::cleanPath(executableFolder() + QStringLiteral(BVN_RESOURCES_FROM_PROGRAMS));
    if (QFileInfo(installed).isDir())
        return withSlash(installed);
    return executableFolder();
}

void overrideResourceFolder(const QString &folder)
{
    g_resourceOverride = folder;
}

QString resourcePath(const QString &relative)
{
    return resourceFolder() + relative;
}

QString configFolder()
{
    const QString h = home();
    if (!h.isEmpty())
        return ensurePrivate(h + "/config");
    return ensurePrivate(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Brevant");
}

QString defaultDataFolder()
{
    const QString h = home();
    if (!h.isEmpty())
        return withSlash(h + "/data");
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Brevant");
}

QString documentsFolder()
{
    const QString h = home();
    if (!h.isEmpty())
        return withSlash(h + "/documents/Brevant");
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Brevant");
}

QString userDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return withSlash(documents.isEmpty() ? QDir::homePath() : documents);
}

QString stateFolder()
{
    const QString h = home();
    if (!h.isEmpty())
        return ensurePrivate(h + "/state");
    // The desktop's base directory rules ignore a relative path, as they do an unset one.
    QString base = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    // An empty string is not absolute either, so this one test covers the unset variable and a
    // value such as "state".
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + "/.local/state";
    return ensurePrivate(base + "/Brevant");
}

namespace {
mode_t g_usersDefault = 022;
bool g_private = false;
}

void makeNewFilesPrivate()
{
    const mode_t before = ::umask(S_IRWXG | S_IRWXO);
    // A second call gets the private mask back from umask; storing that would lose the user's own.
    if (!g_private)
        g_usersDefault = before;
    g_private = true;
}

// Keeps the mask it replaces, or -1 to leave the umask alone. The umask belongs to the whole
// process, so files made by other threads meanwhile are affected too, and nested objects must end
// in reverse order.
UsersDefaultForNewFiles::UsersDefaultForNewFiles() : m_private(g_private ? int(::umask(g_usersDefault)) : -1) {}

UsersDefaultForNewFiles::~UsersDefaultForNewFiles()
{
    if (m_private >= 0)
        ::umask(mode_t(m_private));
}

}
