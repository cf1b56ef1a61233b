#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class clsSettings;

// "Upload Issue Settings": where an issue's page goes. The caller fills it in this order:
// WorkingFolder, LoadFTPs, DefaultFTPID, FTPFolder, WebFileName; after OK, LocationOnline holds
// "<FTPID> <folder>" and WebFileName the file name. It writes nothing to the issue itself; only
// "Add Web Site" stores a new web site (its FTP row and its settings file together).
class frmUpload : public QDialog
{
    Q_OBJECT

public:
    explicit frmUpload(QWidget *parent = nullptr);
    ~frmUpload() override;

    void setWorkingFolder(const QString &folder);
    void LoadFTPs();
    // Selects the first web site of that id (which fills its folders); none of it: no change.
    void setDefaultFTPID(qint32 id);
    // Selects the first folder equal to it without regard to case; none of it: no change.
    void setFTPFolder(const QString &folder);
    // The folder list from a TAB-separated text.
    void setFolders(const QString &folders);
    // Loads that web site's folders without changing the selected web site.
    void setFTPID(qint32 id);
    void setWebFileName(const QString &name);
    QString WebFileName() const { return m_sWebFileName; }
    QString LocationOnline() const { return m_sLocationOnline; }

    bool OK = false;

    int exec() override;
    void Form_Load();
    void cmdOK_Click();
    void cmdHelp_Click();
    void cmdNew_Click();
    void cboFTP_Click();

    static constexpr const char *HelpTopic = "v2/web_site_settings.htm";
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void SelectLocation();
    void ShowAddress();
    void txtFileName_Change();
    clsSettings &Settings();

    QComboBox *cboFTP;
    QToolButton *cmdNew;
    QComboBox *cboFTPFolder;
    QLineEdit *txtFileName;
    QLabel *labURL;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

    QString m_sWorkingFolder;
    QString m_sWebFileName;
    QString m_sFTPFolder;
    QString m_sLocationOnline;
    std::unique_ptr<clsSettings> m_oSettings;
    bool m_bLoaded = false;
};
