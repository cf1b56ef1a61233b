#include "main/render/PreviewBrowser.h"

#include "platform/Folders.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// Previews show what the program wrote on this computer; a template or an article must not be
// able to fetch anything from the network while it is shown.
class LocalOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("data") && scheme != QLatin1String("about")
            && scheme != QLatin1String("qrc"))
            info.block(true);
    }
};

QWebEngineProfile *previewProfile()
{
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile(); // off the record: nothing is kept on disk
        p->setUrlRequestInterceptor(new LocalOnly(p));
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        // An article's or a template's script never runs in a preview.
        p->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        p->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        return p;
    }();
    return profile;
}

}

QString PreviewBrowser::BlankPage()
{
    return Folders::resourcePath(QStringLiteral("blank.htm"));
}

PreviewBrowser::PreviewBrowser(QWidget *parent)
    : QWidget(parent)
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
    m_view->setPage(new QWebEnginePage(previewProfile(), m_view));
    m_view->setGeometry(rect());
    m_view->show();
    if (m_url.isValid())
        m_view->setUrl(m_url);
}
