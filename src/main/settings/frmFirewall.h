#pragma once

#include <QDialog>

#include <array>

class MyTab;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "Proxy Settings": the proxy type, host, port, login and password of HTTP, FTP, POP and SMTP,
// one tab each. The dialog reads and writes no file: its caller fills the public fields, shows
// it, and takes the fields back when OK is true. The fields stay readable after it has closed.
class frmFirewall : public QDialog
{
    Q_OBJECT

public:
    explicit frmFirewall(QWidget *parent = nullptr);
    ~frmFirewall() override;

    // Runs Form_Load first: the fields are the caller's until the dialog is shown.
    int exec() override;

    bool OK = false;

    qint32 m_lHTTPFirewallType = 0;
    QString m_sHTTPFirewallHost;
    QString m_sHTTPFirewallLogin;
    QString m_sHTTPFirewallPassword;
    qint32 m_lHTTPFirewallPort = 0;
    qint32 m_lFTPFirewallType = 0;
    QString m_sFTPFirewallHost;
    QString m_sFTPFirewallLogin;
    QString m_sFTPFirewallPassword;
    qint32 m_lFTPFirewallPort = 0;
    qint32 m_lPOPFirewallType = 0;
    QString m_sPOPFirewallHost;
    QString m_sPOPFirewallLogin;
    QString m_sPOPFirewallPassword;
    qint32 m_lPOPFirewallPort = 0;
    qint32 m_lSMTPFirewallType = 0;
    QString m_sSMTPFirewallHost;
    QString m_sSMTPFirewallLogin;
    QString m_sSMTPFirewallPassword;
    qint32 m_lSMTPFirewallPort = 0;

    // The help topic opens through this when set (tests).
    static void setHelpHook(std::function<void(const QString &)> hook);

    void Form_Load();
    void cboFirewall_Click(int page);
    void tabFirewall_AfterTabChange(int index);
    void WinHook1_DelayedEvent();
    void cmdOK_Click();
    void cmdHelp_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One protocol's page, its controls, and the public fields it shows.
    struct Page {
        QString protocol;
        QFrame *frame = nullptr;
        QComboBox *type = nullptr;
        QLineEdit *host = nullptr;
        QLineEdit *port = nullptr;
        QLineEdit *login = nullptr;
        QLineEdit *password = nullptr;
        std::array<QLabel *, 5> labels{};
        qint32 *typeField = nullptr;
        QString *hostField = nullptr;
        QString *loginField = nullptr;
        QString *passwordField = nullptr;
        qint32 *portField = nullptr;
    };

    QFrame *makePage(Page &page, bool withSslProxy);

    MyTab *m_tabFirewall = nullptr;
    std::array<Page, 4> m_pages;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QPushButton *m_cmdHelp = nullptr;
    bool m_loaded = false;
};
