#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class ClockTimer;
class FtpClient;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// "Web Site Settings (FTP)": the editor of one upload location (web site). Its public fields carry
// the location in and out; it writes nothing of the location itself. m_sSettingsName comes back
// empty when no location was set up; m_sFolders holds the user's choice only after OK.
//
// The left half browses the site's folders over FTP: half a second after the editor opens it
// connects (or first asks for the server details in the wizard), walks to the home folder and
// shows it as a tree whose nodes carry the folders' web addresses. The right half holds the
// folders chosen for uploads. A folder taken out of the list while publications name it as
// their default is cleared from those publications on OK; Cancel leaves them as they were.
class frmFTPSettings : public QDialog
{
    Q_OBJECT

public:
    explicit frmFTPSettings(QWidget *parent = nullptr);
    ~frmFTPSettings() override;

    qint32 m_lFTP_PVN_ID = 0;
    QString m_sSettingsName;
    QString m_sHost;
    QString m_sLogin;
    QString m_sPassword;
    QString m_sAccount;
    QString m_sHomeDirectory;
    qint32 m_lPort = 21;
    qint32 m_lPassiveConnection = 0;
    QString m_sHomePage;
    QString m_sFolders; // TAB-separated
    QString m_sWorkingFolder;

    // Loads the form (list, position, the start of the browser), then shows it modally.
    int exec() override;
    void Form_Load();

    // The right half.
    void cmdAddFolder_Click();
    void cmdRemoveFolder_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void lboFolders_Click();

    // The browser.
    void Timer2_Timer();
    void cmdFTPConnect_Click();
    void cmdMakeDirectory_Click();
    void TreeView1_NodeClick();
    void Timer1_Timer();

    FtpClient *ftp() const { return m_oFTP.get(); }
    QTreeWidget *tree() const { return m_TreeView1; }
    QListWidget *folderList() const { return m_lboFolders; }
    ClockTimer *Timer1() const { return m_Timer1; }
    QTimer *Timer2() const { return m_Timer2; }
    // The key of a tree node ("rootwebsite0" for the root, "child" and a number for a folder).
    static QString keyOf(const QTreeWidgetItem *node);
    // A node's full path: the texts from the root down, joined by "/" (the folder's address).
    static QString fullPath(const QTreeWidgetItem *node);

    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    QString folders() const;
    void setFolders(const QString &text);
    // An entry takes its place in the list's order, without regard to letter case.
    void addFolderEntry(const QString &folder);

    // The browser's steps (frmFTPSettings_Browser.cpp).
    void connectTo(const QString &hostText, const QString &login, const QString &password, const QString &account);
    void settingsOnce(bool &askAgain);
    void afterConnecting();
    void walkStep();
    void listFolder(QTreeWidgetItem *node);
    void endOfListing();
    void navigateTo(QTreeWidgetItem *node);
    // The server made the folder New Folder asked for: its node, selected and moved into.
    void folderMade();
    // What went wrong with the folder New Folder asked for, naming it and where it was to go.
    QString newFolderFailedText(int errorCode, const QString &why) const;
    QTreeWidgetItem *nodeWithKey(const QString &key) const;
    void changeToTarget();
    void disconnectAndWait(int limitMs);
    // Mode 1 did not bring the site to rest: disconnect, mode 0, the server details again.
    void watchdog();
    void clearTree();
    QTreeWidgetItem *addFolderNode(QTreeWidgetItem *parent, const QString &name);
    QString relativePath(const QTreeWidgetItem *node) const;
    void takeSnapshot();
    void hideSnapshot();
    void hourglass();
    void normalPointer();
    void cannotConnect(const QString &host, int port);

    void m_oFTP_Done(int operation, int errorCode, const QString &errorText);
    void m_oFTP_StateChanged(int newState);
    void m_oFTP_Debug(const QString &line);
    void m_oFTP_DirItem(const QString &line);

    std::unique_ptr<FtpClient> m_oFTP;
    QTreeWidget *m_TreeView1;
    QLabel *m_picSnapshot;
    QListWidget *m_lboFolders;
    QPushButton *m_cmdAddFolder;
    QPushButton *m_cmdRemoveFolder;
    QPushButton *m_cmdFTPConnect;
    QPushButton *m_cmdMakeDirectory;
    QStatusBar *m_StatusBar1;
    QLabel *m_panel1;
    QLabel *m_panel2;
    ClockTimer *m_Timer1;
    QTimer *m_Timer2;

    QString m_sRemotePath;  // the part of the home folder still to walk
    QString m_sCurrentPath; // the folder listed last, below the root
    QString m_sListedKeys;  // TAB-separated keys of the nodes listed on this connection
    // The node whose folder the running walk, move or listing is for: the lines of a listing
    // go to it even when the user selects another node meanwhile.
    QTreeWidgetItem *m_pTarget = nullptr;
    // Folders taken out of the list that publications name as their default: cleared on OK.
    QStringList m_asRemovedDefaults;
    QString m_sLastCommand; // the command the client sent last, for the replies that follow
    // The folder New Folder asked the server for, and the key of the node it goes under.
    QString m_sNewFolder;
    QString m_sNewFolderParent;
    bool m_bHourglass = false;
};
