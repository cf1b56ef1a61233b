#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class clsImages;
class HttpClient;
class MyTab;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QWebEngineView;

// "Find Picture on the Internet": the user opens a web page in the page browser, picks one of
// its pictures from the Picture List tab (or opens a picture address itself) and fetches it
// into the application data folder's Temp folder with OK, or with Crop through the crop
// dialog; Crop on a page captures the page as shown. The result is read from the public
// fields once the dialog has closed.
//
// The page browser opens only http and https addresses, runs no scripts, opens no windows,
// downloads nothing by itself and keeps nothing on disk. A fetch counts only when the server
// answers with a 2xx status and the bytes read as a picture.
class frmFindInternetPicture : public QDialog
{
    Q_OBJECT

public:
    explicit frmFindInternetPicture(QWidget *parent = nullptr);
    ~frmFindInternetPicture() override;

    qint32 PublicationID = 0;
    bool BackgroundPicture = false;
    QString TempName;
    QString PublishLocation;
    QString PublishName;
    QString SourceLocation;
    QString SourceName;

    // The addresses kept in the history file, at most.
    static constexpr qint32 HistoryEntries = 20;

    // Shows the dialog modally. A test's answerer is asked instead (formName
    // "frmFindInternetPicture", extra: the dialog as a QObject*, shown without waiting).
    void showModal();

    // Whether the address ends in a picture's extension (jpg, jpeg, gif, png; any case).
    static bool IsPictureAddress(const QString &address);
    // The file a download of the address is written to: "~" and the address's last part,
    // without separators or control characters, directly in the Temp folder.
    static QString DownloadFile(const QString &tempFolder, const QString &address);
    static QString HistoryFile();
    // Tests see the help topic asked for instead of the help window opening.
    static void setHelpHook(std::function<void(const QString &topic)> hook);

    void picGo_Click();
    void cmdOK_Click();
    void cmdCropResize_Click();
    void cmdBackSelectWebPage_Click();
    void cmdHelp_Click();
    void tabMain_AfterTabChange();
    void webSelectPage_DocumentComplete(const QString &address);
    // `loaded` is false when the preview failed (not found, refused, no answer): it enables nothing.
    void webPicture_DocumentComplete(const QString &address, bool loaded = true);
    void m_oHTTPGet_Progress(qint64 position, qint64 total);
    void m_oHTTPGet_Done(int method, int errorCode, const QString &errorText);
    void Timer1_Timer();

    bool cropRequested() const { return m_bCropRequested; }
    QWebEngineView *pageBrowser() const { return m_webSelectPage; }
    QWebEngineView *previewBrowser() const { return m_webPicture; }
    MyTab *tabs() const { return m_tabMain; }
    QTimer *timer() const { return m_timer1; }
    bool downloading() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void m_oImages_ListReady();
    QString pictureAddress() const;
    QString tempFolder() const;
    void startDownload(const QString &address);
    void dropDownload();
    void capturePage();
    void failed(const QString &errorText);

    QComboBox *m_cboURL;
    MyTab *m_tabMain;
    QWidget *m_fraPage;
    QWidget *m_fraPicture;
    QWebEngineView *m_webSelectPage;
    QWebEngineView *m_webPicture;
    QListWidget *m_lboPictures;
    QProgressBar *m_progressBar1;
    QTimer *m_timer1;
    QPushButton *m_cmdBackSelectWebPage;
    QPushButton *m_cmdCropResize;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    QPushButton *m_cmdHelp;

    std::unique_ptr<clsImages> m_oImages;
    std::unique_ptr<HttpClient> m_oHTTPGet;
    bool m_bCropRequested = false;
};
