#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Email Account Settings Wizard": one mail account - sender name and address, outgoing
// server with port and authentication, incoming server (POP or IMAP), login. The caller sets
// the public fields, shows the dialog modally and reads them back: Finish sets OK and writes
// the fields from the controls; Cancel, Esc and the close box leave every field as the caller
// set it. The wizard stores nothing but its window position; saving the account is the
// caller's work.
class frmEmailWizard : public QDialog
{
    Q_OBJECT

public:
    explicit frmEmailWizard(QWidget *parent = nullptr);

    // Where the settings test would send its test e-mail; the wizard never changes it.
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
    // Only the incoming mailbox is asked for: the outgoing server controls stay hidden.
    bool IncomingOnly = false;
    // True once the user has pressed Finish; nothing sets it back.
    bool OK = false;

    // Fills the controls from the fields, then shows the dialog modally.
    int exec() override;
    void done(int result) override;

    void cmdFinish_Click();
    void cmdCancel_Click();

    // The port a port text stands for: a number rounded to the nearest whole number (halves
    // to even), 25 for a text that is no number. Throws when the number does not fit 32 bits.
    static qint32 PortFromText(const QString &text);

private:
    void Form_Load();
    void Form_Unload();
    // The address control hands out its text only while it is a valid address.
    QString addressOf() const;

    QLineEdit *m_txtName;
    QComboBox *m_EmailStandard;
    QWidget *m_fraOutgoing;
    QComboBox *m_cboOutgoingServer;
    QCheckBox *m_chkAuthenticationRequired;
    QLineEdit *m_txtSMTPPort;
    QComboBox *m_cboIncomingServer;
    QRadioButton *m_optIMAP0;
    QRadioButton *m_optIMAP1;
    QComboBox *m_cboLoginName;
    QLineEdit *m_txtPassword;
    QPushButton *m_cmdFinish;
    bool m_bUnloaded = false;
};
