#include "shared/settings/HelpViewer.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// Help pages are files beside the program; nothing else may load, links to the web included.
class LocalOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!info.requestUrl().isLocalFile())
            info.block(true);
    }
};

}

HelpViewer::HelpViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(tr("Brevant Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 600);

    m_profile = new QWebEngineProfile(this); // off the record: no cache or cookies on disk
    m_profile->setUrlRequestInterceptor(new LocalOnly(m_profile));
    m_page = new QWebEnginePage(m_profile, this);
    QWebEngineSettings *s = m_page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

HelpViewer::~HelpViewer()
{
    // The page must go before the profile it was made with.
    delete m_view;
    delete m_page;
}

void HelpViewer::showTopic(const QUrl &url)
{
    m_topic = url;
    m_page->load(url);
    show();
    raise();
    activateWindow();
}
