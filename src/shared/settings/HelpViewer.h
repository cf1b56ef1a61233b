#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QUrl>
#include <QWidget>

class QScreen;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// The window the help pages open in: a browser view that shows local help files only, with
// JavaScript and every load from the network turned off.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget *parent = nullptr);
    ~HelpViewer() override;

    // Loads the page and brings the window forward. The first time the window shows it is
    // sized and placed on the screen of the window the user works in.
    void showTopic(const QUrl &url);
    QUrl topic() const { return m_topic; }
    QWebEnginePage *page() const { return m_page; }

    // The size the window asks for, at the screen's logical DPI: room for a page of help text.
    static QSize preferredSize();
    // Where the window's client area goes so that the whole window, frame included, lies inside
    // the available area: the preferred size, made smaller where the area is smaller, centred.
    static QRect placeWithin(const QRect &available, const QSize &preferred, const QMargins &frame);

private:
    void followModalDialog();
    void placeOnScreen();

    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    QUrl m_topic;
    bool m_bPlaced = false;
};
