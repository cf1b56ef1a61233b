#include "main/render/PreviewBrowser.h"

#include "platform/Folders.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <utility>

namespace {

// Previews show what the program wrote on this computer; a template or an article must not be
// able to fetch anything from the network while it is shown.
// With pictures allowed, a picture may come over http or https, and nothing else may.
class LocalOnly : public QWebEngineUrlRequestInterceptor
{
public:
    LocalOnly(bool webPictures, QObject *parent) : QWebEngineUrlRequestInterceptor(parent), m_webPictures(webPictures) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("file") || scheme == QLatin1String("data") || scheme == QLatin1String("about")
            || scheme == QLatin1String("qrc"))
            return;
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        if (!(m_webPictures && web && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage))
            info.block(true);
    }

private:
    bool m_webPictures;
};

// The page PrepareEngine made that no preview has taken yet.
QWebEnginePage *g_preparedPage = nullptr;

QWebEngineProfile *previewProfile(bool webPictures)
{
    static QWebEngineProfile *profiles[2] = {nullptr, nullptr};
    QWebEngineProfile *&profile = profiles[webPictures ? 1 : 0];
    if (!profile) {
        auto *p = new QWebEngineProfile(); // off the record: nothing is kept on disk
        p->setUrlRequestInterceptor(new LocalOnly(webPictures, p));
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, webPictures);
        // An article's or a template's script never runs in a preview.
        p->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        p->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        profile = p;
    }
    return profile;
}

}

QString PreviewBrowser::BlankPage()
{
    return Folders::resourcePath(QStringLiteral("blank.htm"));
}

void PreviewBrowser::PrepareEngine()
{
    if (g_preparedPage)
        return;
    // Loading the blank page starts the page's renderer as well, the larger part of the wait.
    g_preparedPage = new QWebEnginePage(previewProfile(false));
    g_preparedPage->setUrl(QUrl::fromLocalFile(BlankPage()));
    // A page still waiting when the program ends goes before the engine shuts down.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_preparedPage,
                     [] { delete std::exchange(g_preparedPage, nullptr); });
}

PreviewBrowser::PreviewBrowser(QWidget *parent)
    : QWidget(parent)
{
}

PreviewBrowser::PreviewBrowser(Remote remote, QWidget *parent)
    : QWidget(parent)
    , m_remote(remote)
{
}

PreviewBrowser::~PreviewBrowser() = default;

void PreviewBrowser::Navigate(const QString &target)
{
    m_url = target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    if (m_view)
        m_view->setUrl(m_url);
}

void PreviewBrowser::Stop()
{
    ++m_stops;
    if (m_view)
        m_view->stop();
}

void PreviewBrowser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startEngine();
}

void PreviewBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

void PreviewBrowser::startEngine()
{
    if (m_view)
        return;
    m_view = new QWebEngineView(this);
    QWebEnginePage *page = nullptr;
    if (g_preparedPage && m_remote == LocalOnly) {
        page = std::exchange(g_preparedPage, nullptr);
        page->setParent(m_view);
    } else {
        page = new QWebEnginePage(previewProfile(m_remote == WebPictures), m_view);
    }
    m_view->setPage(page);
    m_view->setGeometry(rect());
    m_view->show();
    if (m_url.isValid())
        m_view->setUrl(m_url);
}
