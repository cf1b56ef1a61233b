#pragma once

#include <QUrl>
#include <QWidget>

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

    // Loads the page and brings the window forward.
    void showTopic(const QUrl &url);
    QUrl topic() const { return m_topic; }
    QWebEnginePage *page() const { return m_page; }

private:
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    QUrl m_topic;
};
