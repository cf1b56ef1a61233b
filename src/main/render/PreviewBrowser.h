#pragma once

#include <QUrl>
#include <QWidget>

class ClockTimer;
class QLabel;
class QWebEngineLoadingInfo;
class QWebEngineView;

// The web preview of an issue or a greeting card. It shows local pages the program wrote,
// without running their scripts, and loads nothing from the network: a picture on the user's
// web site that the picture library has a copy of is shown from that copy (modPreviewPictures). The browser engine is started only when the
// preview is first shown: until then a navigation is remembered and loaded at that moment, so
// a window that never shows a preview never pays for the engine. The main program starts the
// engine ahead (PrepareEngine) once its window is up, so that the user's first preview does not
// wait for it. A page that cannot be shown (the engine refuses it, its page process ends, or it
// has not finished loading after LoadPatienceMs) is never left as a blank preview: the preview
// says so in the page's place and raises LoadFailed; a later load that succeeds shows its page.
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
    // Why the page of the last navigation is not shown; empty while it loads or shows.
    QString LoadError() const { return m_loadError; }

    // How long a page may take, on the Clock's time, before the preview calls it failed.
    static constexpr int LoadPatienceMs = 20000;

Q_SIGNALS:
    void LoadFailed(const QString &why);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startEngine();
    void load();
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void fail(const QString &why);

    QWebEngineView *m_view = nullptr;
    QLabel *m_failure = nullptr;
    ClockTimer *m_patience = nullptr;
    QString m_loadError;
    bool m_processGone = false;
    Remote m_remote = LocalOnly;
    QUrl m_url;
    int m_stops = 0;
};
