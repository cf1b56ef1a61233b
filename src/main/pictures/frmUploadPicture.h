#pragma once

#include "shared/settings/clsSettings.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class FtpClient;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class clsVelm;

// "Upload Picture": publishes one JPEG picture under a name the user chooses, over FTP to a
// folder of one of the user's web sites, or to the delivery service when the site stands for
// an account of it. The caller sets PublicationID, TempName and SuggestedName, shows the window
// modally and afterwards reads PublishLocation and PublishName: both non-empty only when the
// picture was uploaded.
//
// The FTP route walks from the log-on folder into the chosen folder one folder name per
// request, each step started from the client's report that the last one is done; the whole
// conversation goes to Temp/ftptest.txt, the password masked.
class frmUploadPicture : public QDialog
{
    Q_OBJECT

public:
    explicit frmUploadPicture(QWidget *parent = nullptr);
    ~frmUploadPicture() override;

    qint32 PublicationID = 0;
    QString SuggestedName;
    QString TempName;
    QString PublishLocation;
    QString PublishName;

    // Selects the web site of that id, when the list has it.
    void setDefaultFTPID(qint32 id);
    // Loads that site's settings and its folders.
    void setFTPID(qint32 id);
    // Refills the folder list from TAB-separated folder addresses, in the order given.
    void setFolders(const QString &folders);
    // Selects the folder of that address (letter case not regarded), when the list has it.
    void setFTPFolder(const QString &folder);
    void LoadFTPs();

    int exec() override;
    // The window shown modally, or a test's answerer asked (MessageBox::execOrAnswer).
    void showModal();
    void Form_Load();

    void cboFTP_Click();
    void cboFTPFolder_Click();
    void cmdNew_Click();
    void cmdHelp_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void Timer1_Timer();

    // The delivery service's events.
    void m_oPost_Progress(int percent);
    void m_oPost_Response();

    // The FTP client's events.
    void m_oFTP_Done(int operation, int errorCode, const QString &errorText);
    void m_oFTP_Progress(qint64 bytesSent);
    void m_oFTP_Debug(const QString &line);

    FtpClient *ftp() const { return m_oFTP.get(); }
    clsVelm *post() const { return m_oPost.get(); }
    QTimer *Timer1() const { return m_Timer1; }
    // The log of the FTP conversation.
    static QString LogPath();
    // Where a remote folder path leads: the folder names the walk asks for, in order ("" for
    // a separator at the start, which the walk passes over without a request).
    static QStringList WalkOf(const QString &homeDirectory, const QString &homePage, const QString &folderAddress);
    // The whole percentage of `sent` of `size` bytes, a half going to the even neighbour,
    // kept within 0 to 100.
    static int PercentOf(qint64 sent, double size);
    // A picture name as the box keeps it: lower case, only a-z, 0-9, "-" and "_".
    static QString PictureName(const QString &text);

    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyOKRule();
    void txtImageName_Change();
    void ConnectFTP();
    void StartWalk();
    void NextFolder(bool afterChange);
    void StartUpload();
    void UploadDone();
    void ShowFailure(int errorCode, const QString &errorText);
    void SetHourglass(bool on);
    static QString TakeFolderName(QString &rest);

    QLabel *labImageName;
    QLineEdit *txtImageName;
    QLabel *labWebSite;
    QComboBox *cboFTP;
    QToolButton *cmdNew;
    QLabel *labFolder;
    QComboBox *cboFTPFolder;
    QLabel *labDirectoryInstruction;
    QProgressBar *pgbStatus;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    QTimer *m_Timer1;

    clsSettings m_oSettings;
    QString m_sWorkingFolder;
    QString m_sRemotePath;
    double m_dFileSize = 0;
    std::unique_ptr<FtpClient> m_oFTP;
    std::unique_ptr<clsVelm> m_oPost;
    int m_lReportError = 0; // of the completion report being handled
    bool m_bLoaded = false;
    bool m_bUnloaded = false;
    bool m_bHourglass = false;
    bool m_bChanging = false;
};
