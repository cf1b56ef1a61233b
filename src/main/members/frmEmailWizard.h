#pragma once

#include <QDialog>
#include <QString>

class Email;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "Email Account Settings Wizard": one mail account page by page - welcome, the sender's name
// and address, the outgoing server with its port and authentication, the incoming server (POP
// or IMAP), the login, finish. The caller sets the public fields, shows the dialog modally and
// reads them back: Finish sets OK and writes the fields from the controls; Cancel, Esc and the
// close box leave every field as the caller set it. With IncomingOnly the outgoing page is
// passed over. Each change of the address renews the server and login boxes with suggestions
// from another mail program's account or from the address's domain; Test Settings tests the
// account as the wizard holds it and takes back what the test changed. The wizard stores
// nothing but its window position; saving the account is the caller's work.
class frmEmailWizard : public QDialog
{
    Q_OBJECT

public:
    explicit frmEmailWizard(QWidget *parent = nullptr);

    // Where the settings test sends its test e-mail; the wizard never changes it.
    QString ToEmail;
    QString UserName;
    QString Email;
    QString SMTPServer;
    QString POPServer;
    qint32 Authenticated = 0;
    qint32 IMAP = 0;
    qint32 SMTPPort = 0;
    QString LoginName;
    QString LoginPassword;
    // Only the incoming mailbox is asked for: the outgoing server page is passed over.
    bool IncomingOnly = false;
    // True once the user has pressed Finish; nothing sets it back.
    bool OK = false;

    static constexpr const char *HelpTopic = "v2/mailing_list_settings.htm#account_wizard";

    // Fills the controls from the fields, then shows the dialog modally.
    int exec() override;
    void done(int result) override;

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdFinish_Click();
    void cmdCancel_Click();
    void cmdTestSettings_Click();
    void cmdHelp_Click();

    // The page shown: 0 welcome, 1 to 4 the task pages in order, 5 finish.
    int currentPage() const;

    // The port a port text stands for: a number rounded to the nearest whole number (halves
    // to even), 25 for a text that is no number. Throws when the number does not fit 32 bits.
    static qint32 PortFromText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void SetMyFocus();
    void TestSettingsRule();
    void EmailStandard_Change();
    void CheckIsValid();
    void TestSettings();
    void showPage(int page);

    QStackedWidget *m_pages;
    QLineEdit *m_txtName;
    ::Email *m_EmailStandard;
    QComboBox *m_cboOutgoingServer;
    QCheckBox *m_chkAuthenticationRequired;
    QLineEdit *m_txtSMTPPort;
    QComboBox *m_cboIncomingServer;
    QRadioButton *m_optIMAP0;
    QRadioButton *m_optIMAP1;
    QComboBox *m_cboLoginName;
    QLineEdit *m_txtPassword;
    QPushButton *m_cmdTestSettings;
    QPushButton *m_cmdBack;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdFinish;
    bool m_bUnloaded = false;
};
