#include "shared/settings/HelpViewer.h"

#include "platform/Twips.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>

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

// Before the window manager has framed the window its frame is unknown: the frame of a window
// already on screen is the best guess, else a title bar and thin borders.
QMargins frameGuess()
{
    if (QWidget *w = QApplication::activeWindow(); w && w->isVisible()) {
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
        if (m.top() > 0)
            return m;
    }
    return QMargins(Twips::toPixelsX(120), Twips::toPixelsY(480), Twips::toPixelsX(120), Twips::toPixelsY(120));
}

QScreen *workScreen()
{
    if (QWidget *active = QApplication::activeWindow())
        if (QScreen *s = active->screen())
            return s;
    if (QScreen *s = QGuiApplication::screenAt(QCursor::pos()))
        return s;
    return QGuiApplication::primaryScreen();
}

}

HelpViewer::HelpViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(tr("Brevant Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(preferredSize());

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

QSize HelpViewer::preferredSize()
{
    return QSize(Twips::toPixelsX(11400), Twips::toPixelsY(9600));
}

QRect HelpViewer::placeWithin(const QRect &available, const QSize &preferred, const QMargins &frame)
{
    const int roomW = std::max(1, available.width() - frame.left() - frame.right());
    const int roomH = std::max(1, available.height() - frame.top() - frame.bottom());
    const QSize size(std::min(preferred.width(), roomW), std::min(preferred.height(), roomH));
    const int outerW = size.width() + frame.left() + frame.right();
    const int outerH = size.height() + frame.top() + frame.bottom();
    const int left = available.left() + std::max(0, (available.width() - outerW) / 2);
    const int top = available.top() + std::max(0, (available.height() - outerH) / 2);
    return QRect(QPoint(left + frame.left(), top + frame.top()), size);
}

void HelpViewer::placeOnScreen()
{
    QScreen *screen = workScreen();
    if (!screen)
        return;
    setScreen(screen);
    setGeometry(placeWithin(screen->availableGeometry(), preferredSize(), frameGuess()));
}

void HelpViewer::followModalDialog()
{
    // A modal dialog takes every click and key from the windows that are not its own, so help
    // opened from a dialog belongs to that dialog (and stays above it); opened from anywhere
    // else it stands alone. Whether a window is blocked is settled as it shows, hence the hide.
    QWidget *modal = QApplication::activeModalWidget();
    createWinId();
    QWindow *owner = modal && modal != this ? modal->windowHandle() : nullptr;
    if (windowHandle()->transientParent() == owner)
        return;
    if (isVisible())
        hide();
    windowHandle()->setTransientParent(owner);
}

void HelpViewer::showTopic(const QUrl &url)
{
    // The same topic asked for again (F1 acts through the menu's shortcut and the window's key
    // handling alike) only brings the window forward, keeping the reader's place in the page.
    const bool shown = isVisible() && m_page->url() == url;
    m_topic = url;
    if (!shown)
        m_page->load(url);
    followModalDialog();
    if (!m_bPlaced) {
        placeOnScreen();
        m_bPlaced = true;
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
