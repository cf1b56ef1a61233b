#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

// The web preview of an issue or a greeting card. It shows local pages the program wrote,
// without running their scripts, and loads nothing from the network. The browser engine is started only when the
// preview is first shown: until then a navigation is remembered and loaded at that moment, so
// a window that never shows a preview never pays for the engine. The main program starts the
// engine ahead (PrepareEngine) once its window is up, so that the user's first preview does not
// wait for it.
class PreviewBrowser : public QWidget
{
    Q_OBJECT

public:
    // What a shown page may fetch besides the program's own files: nothing, or pictures from
    // the web as well (a template's logo and background on the user's web site).
    enum Remote { LocalOnly, WebPictures };

    explicit PreviewBrowser(QWidget *parent = nullptr);
    PreviewBrowser(Remote remote, QWidget *parent);
    ~PreviewBrowser() override;

    // The blank page shipped beside the program, which a preview shows before anything else.
    static QString BlankPage();

    // Starts the engine with one hidden page of the local-only kind, which the next such
    // preview shown takes; does nothing while such a page waits.
    static void PrepareEngine();

    // A local file path or a file: address.
    void Navigate(const QString &target);
    void Stop();
    QUrl LocationURL() const { return m_url; }
    int stopCount() const { return m_stops; }
    bool engineStarted() const { return m_view != nullptr; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startEngine();

    QWebEngineView *m_view = nullptr;
    Remote m_remote = LocalOnly;
    QUrl m_url;
    int m_stops = 0;
};
