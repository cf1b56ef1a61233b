#include "shared/settings/modBrevant_Help.h"

#include "platform/Folders.h"
#include "shared/settings/HelpViewer.h"

#include <QDir>
#include <QPointer>

namespace modBrevant {

namespace {

QPointer<HelpViewer> g_helpViewer;

}

QUrl HelpTopicUrl(const QString &topic)
{
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    const QString page = hash < 0 ? topic : topic.left(hash);
    const QString helpFolder = QDir::cleanPath(Folders::resourcePath(QStringLiteral("help")));
    const QString path = QDir::cleanPath(helpFolder + QLatin1Char('/') + page);
    if (path != helpFolder && !path.startsWith(helpFolder + QLatin1Char('/')))
        return QUrl();
    QUrl url = QUrl::fromLocalFile(path == helpFolder ? helpFolder + QStringLiteral("/index.htm") : path);
    if (hash >= 0)
        url.setFragment(topic.mid(hash + 1));
    return url;
}

void ShowHelp(const QString &topic)
{
    const QUrl url = HelpTopicUrl(topic);
    if (url.isEmpty())
        return;
    if (!g_helpViewer)
        g_helpViewer = new HelpViewer;
    g_helpViewer->showTopic(url);
}

}
