#include "main/render/PreviewBrowser.h"

#include "main/render/modPreviewPictures.h"
#include "platform/ClockTimer.h"
#include "platform/Folders.h"
#include "shared/settings/Db.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QWebEngineLoadingInfo>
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

// The longest page the engine takes as text of its own (it goes in as a data: address, which
// the engine limits to 2 MB): a longer one is shown from its file as it stands.
constexpr qsizetype kMaxShownText = 2 * 1024 * 1024 - 64;

// The page's text with the pictures the program has a copy of shown from that copy; empty when
// the page is to be loaded from its file as it stands (not a local HTML page, none of its
// pictures has a copy here, or too long to be given as text).
QByteArray pageWithCopies(const QUrl &url)
{
    if (!url.isLocalFile())
        return QByteArray();
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // Anything but a plain file (a pipe that nobody writes into) is left to the engine, which
    // reads it without holding up the window.
    if ((suffix != QLatin1String("htm") && suffix != QLatin1String("html")) || !info.isFile())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxShownText)
        return QByteArray();
    const QByteArray shown = modPreviewPictures::WithCopies(file.readAll(), modPreviewPictures::Copies(modBrevant::m_oMainDatabase));
    if (shown.toPercentEncoding().size() > kMaxShownText)
        return QByteArray();
    return shown;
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
        load();
}

void PreviewBrowser::Stop()
{
    ++m_stops;
    if (m_patience)
        m_patience->setEnabled(false);
    if (m_view)
        m_view->stop();
}

// Each navigation is watched from the moment it is asked for: an engine that never starts the
// load is caught as well as one that never ends it.
void PreviewBrowser::load()
{
    m_processGone = false;
    m_loadError.clear();
    m_failure->hide();
    m_view->show();
    m_patience->setEnabled(true);
    // A picture on the user's web site that the program has a copy of is shown from the copy,
    // as the members will see it; the page's own file stays as it is, and its relative
    // addresses still lead where they did.
    const QByteArray shown = pageWithCopies(m_url);
    if (shown.isEmpty())
        m_view->setUrl(m_url);
    else
        m_view->page()->setContent(shown, QStringLiteral("text/html"), m_url);
}

void PreviewBrowser::loadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (info.isErrorPage())
            break; // the engine's own page about a failure, which the preview's message replaces
        m_processGone = false;
        if (!m_loadError.isEmpty()) {
            m_loadError.clear();
            m_failure->hide();
            m_view->show();
        }
        m_patience->setEnabled(true);
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        // The end of a load that the engine reports after the page's process has gone shows
        // nothing: the message stays until the next load.
        if (info.isErrorPage() || m_processGone)
            break;
        m_patience->setEnabled(false);
        m_loadError.clear();
        m_failure->hide();
        m_view->show();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // Stop has put the watch away; a load left for another page hands it to that one.
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        fail(info.url().isLocalFile() && !QFileInfo::exists(info.url().toLocalFile())
                 ? QStringLiteral("The page's file is not there.")
                 : QStringLiteral("The page could not be loaded (error %1).").arg(info.errorCode()));
        break;
    }
}

void PreviewBrowser::fail(const QString &why)
{
    m_patience->setEnabled(false);
    m_loadError = why;
    // A long path may break after any of its slashes, so that a narrow preview shows it whole.
    QString where = m_url.isLocalFile() ? m_url.toLocalFile() : m_url.toString();
    where.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    m_failure->setText(QStringLiteral("The preview cannot be shown.\n\n") + why + QStringLiteral("\n\n") + where);
    m_failure->setGeometry(rect());
    m_view->hide();
    m_failure->show();
    Q_EMIT LoadFailed(why);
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
    if (m_failure)
        m_failure->setGeometry(rect());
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

    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("labLoadError"));
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setMargin(12);
    m_failure->setAutoFillBackground(true);
    m_failure->setBackgroundRole(QPalette::Base);
    m_failure->hide();
    m_patience = new ClockTimer(this);
    m_patience->setInterval(LoadPatienceMs);
    connect(m_patience, &ClockTimer::timeout, this, [this] {
        fail(QStringLiteral("The page did not finish loading within %1 seconds.").arg(LoadPatienceMs / 1000));
    });
    connect(page, &QWebEnginePage::loadingChanged, this, &PreviewBrowser::loadingChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                m_processGone = true;
                fail(QStringLiteral("The browser's process of the page ended unexpectedly."));
            });
    if (m_url.isValid())
        load();
}
