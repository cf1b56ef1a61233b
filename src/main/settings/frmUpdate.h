#pragma once

#include <QDialog>

#include <memory>

class HttpClient;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// "Get Product Update": downloads the update archive under the user's update code, checks its
// signature, unpacks it into the program folder's `update` folder and replaces Brevsend from
// it. ShutDown is True only once an update has been prepared and the main program must end so
// that Brevsend installs it.
class frmUpdate : public QDialog
{
    Q_OBJECT

public:
    explicit frmUpdate(QWidget *parent = nullptr);
    ~frmUpdate() override;

    bool ShutDown = false;

    // How long the dialog holds after "Checking for update..." (tests shorten it).
    static void setCheckPause(int milliseconds);

    void Form_Load();
    void txtUpdateCode_Change();
    void cmdUpdate_Click();
    void m_oHTTPVersion_StateChanged(int state);
    void m_oHTTPVersion_Progress(int method, qint64 position, qint64 total);
    void m_oHTTPVersion_Done(int method, int errorCode, const QString &errorText);
    void Timer1_Timer();

    // Where the download is written until it has been checked and unpacked.
    QString downloadPath() const;

    void done(int result) override;

protected:
    // Esc closes only while Close may be pressed; the close box always can.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void appendLine(const QString &text);
    void signatureDone(int errorCode);
    void reject(bool deleteArchive, const QString &line);
    void install();

    QLineEdit *m_txtUpdateCode = nullptr;
    QPushButton *m_cmdUpdate = nullptr;
    QPushButton *m_cmdClose = nullptr;
    QPlainTextEdit *m_text1 = nullptr;
    QProgressBar *m_progressBar1 = nullptr;
    QTimer *m_timer1 = nullptr;
    std::unique_ptr<HttpClient> m_oHTTPVersion;
    QString m_sCode;
    bool m_bFetchingSignature = false;
    bool m_bAnswerBegan = false; // the archive's answer has started to arrive
};
