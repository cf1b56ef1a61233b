#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>

class FtpClient;
class QLabel;
class QMenu;
class QProgressBar;
class QTemporaryDir;
class QPushButton;
class QTimer;
class clsAllSettings;
class clsVelm;

// "Upload Files": the upload engine. The caller sets Publication and Issue, then shows the window
// modally: it queues that one job, uploads by itself and closes when its queue is empty, or
// after a log-on that the server refused; after any other failure it says so (a failed log-on
// naming the server and port it tried) and stays open, its Cancel button become Close, until the
// user closes it. Cancel closes it at any time, abandoning a transfer under way.
//   Publication < 0: the archive page of publication -Publication.
//   Publication > 0 with Issue: that issue's page (and its RSS file when there is one).
//   Publication > 0 without Issue: the calendar's pages.
// An issue's page is made from the issue when its job starts, as its preview is (an issue
// without a web page, such as a text e-mail with its attachment, is told and uploads nothing);
// the archive and calendar pages lie in the data folder's Preview folder. Each page is named
// "<Publication>_<name>" and goes to the web site as "<name>": over FTP into the job's folder,
// or, when the web site is an account at the delivery service, posted there one by one.
class frmUploadProgress : public QDialog
{
    Q_OBJECT

public:
    explicit frmUploadProgress(QWidget *parent = nullptr);
    ~frmUploadProgress() override;

    qint32 Publication = 0;
    qint32 Issue = 0;
    // The current job's local files still to send, joined by TAB, the next first.
    QString FileList;

    int exec() override;
    void Form_Load();

    // A name the upload may store on a web site: one plain file name, so that nothing lands
    // outside the upload folder (no "/", "\", "..", control characters; not empty).
    static bool IsRemoteName(const QString &name);
    // Why the upload refuses a name that is not one, in the words that the dialogs keeping a web
    // file name use too; empty for a name it takes.
    static QString RemoteNameRefusal(const QString &name);
    // The name a page of Preview goes to the web site under: its own name without everything
    // up to and including its first "_".
    static QString RemoteName(const QString &localPath);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void Timer1_Timer();
    void Timer2_Timer();
    void mnuExit_Click();
    bool CreateFileList();
    // The issue's page, and its feed where it has one, made from the issue for this job; false,
    // with the user told why, where the issue has no page.
    bool MakeIssuePages(qint32 issueId, const QString &prefix, const QString &name);
    void StartFtp();
    void StartDelivery();
    void CannotRun(const QString &text);

    void m_oFTP_Done(int operation, int errorCode, const QString &errorText);
    void m_oFTP_Progress(qint64 bytesTransferred);
    void m_oFTP_StateChanged(int newState);
    void ConnectionComplete();
    void FolderStep();
    void SetNextFile();
    void EndJobWithMessage(const QString &text, int style, const QString &title);
    // For a failure after the log-on: the job's pages that the server has not confirmed whole, by
    // their names on the web site in the job's order, as the lines a box ends with.
    QString NotSentText() const;
    void Stopped();
    void ShowProgress(bool now);

    void SetNextPostFile();
    void m_oPost_Progress(int percent);
    void m_oPost_Response();
    void EndDeliveryJob(const QString &text);

    void ReleaseComponents();

    QLabel *Label2_2;
    QProgressBar *pgbStatus;
    QLabel *Label2_3;
    QProgressBar *pgbUploadStatus;
    QLabel *labState;
    QPushButton *cmdCancel;
    QTimer *Timer1;
    QTimer *Timer2;
    // The FTP route's bars and state line are drawn a few times a second, not at every event:
    // at a hundred small pages a second the drawing would be most of the window's work.
    QTimer *m_pShow;
    QElapsedTimer m_oShown;
    int m_lDocumentShown = -1; // values waiting to be drawn; -1 when none waits
    int m_lUploadShown = -1;
    QString m_sStateShown;
    QMenu *mnuPopupMenu;

    std::unique_ptr<clsAllSettings> m_oQueue;
    FtpClient *m_oFTP = nullptr;
    clsVelm *m_oPost = nullptr;
    QString m_sWorkingFolder;
    std::unique_ptr<QTemporaryDir> m_oMade; // the pages made for the job under way
    // The job's pages, by their names on the web site, that the server has not yet confirmed
    // whole (its 226 to their STOR): what the end of the job tells comes from this.
    QStringList m_oNotConfirmed;
    QString m_sLocalFile;
    double m_dFileSize = 0;
    QString m_sRemotePath;
    bool m_bLoaded = false;
};
