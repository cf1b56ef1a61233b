#include "platform/ShellOpen.h"

#include "platform/Folders.h"
#include "platform/Registry.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {

ShellOpen::Opener g_opener;

QString canonicalFolder(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QString() : Folders::withSlash(c);
}

bool isBelow(const QString &canonicalFile, const QString &folder)
{
    return !folder.isEmpty() && canonicalFile.startsWith(folder);
}

QString dataFolder()
{
    const QVariant v = Registry::read(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                                      QStringLiteral("DatabaseFolder"));
    return v.toString();
}

QUrl resolveFile(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isAbsolute() || !fi.isFile())
        return QUrl();
    const QString canonical = fi.canonicalFilePath();
    if (canonical.isEmpty())
        return QUrl();
    for (const QString &folder : ShellOpen::allowedFolders())
        if (isBelow(canonical, folder))
            return QUrl::fromLocalFile(canonical);
    return QUrl();
}

// The kind of handler the desktop's table names for a mail address or a web page, or empty for
// any other target.
QString handlerKind(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return QStringLiteral("x-scheme-handler/") + scheme;
    if (url.isLocalFile() && QMimeDatabase().mimeTypeForFile(url.toLocalFile()).inherits(QStringLiteral("text/html")))
        return QStringLiteral("text/html");
    return QString();
}

// The desktop's opener starts even when no program takes mail addresses or web pages and then
// fails unseen; the desktop's own table of handlers tells beforehand. A web page still finds
// the system's or the user's chosen browser without an entry there. Without that tool the
// desktop's answer stands.
bool handlerMissing(const QString &kind)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (kind.isEmpty() || query.isEmpty())
        return false;
    if (kind != QLatin1String("x-scheme-handler/mailto")
        && (!qEnvironmentVariableIsEmpty("BROWSER") || !QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty()))
        return false;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), kind});
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitCode() == 0 && process.readAllStandardOutput().trimmed().isEmpty();
}

}

namespace ShellOpen {

QStringList allowedFolders()
{
    QStringList out;
    for (const QString &f : {dataFolder(), Folders::defaultDataFolder(), Folders::documentsFolder()}) {
        const QString c = canonicalFolder(f);
        if (!c.isEmpty() && !out.contains(c))
            out << c;
    }
    return out;
}

QUrl resolve(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return QUrl();
    if (t.startsWith(QLatin1Char('/')))
        return resolveFile(t);
    // The shell took a bare "www." address as a web address.
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return resolve(QStringLiteral("http://") + t);

    const QUrl url(t, QUrl::TolerantMode);
    if (!url.isValid())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? QUrl() : url;
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QUrl() : url;
    if (scheme == QLatin1String("file") && url.isLocalFile())
        return resolveFile(url.toLocalFile());
    return QUrl();
}

bool open(const QString &target)
{
    const QUrl url = resolve(target);
    if (!url.isValid())
        return false;
    if (g_opener)
        return g_opener(url);
    if (handlerMissing(handlerKind(url)))
        return false;
    const Folders::UsersDefaultForNewFiles usersDefault;
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener opener)
{
    g_opener = std::move(opener);
}

}
