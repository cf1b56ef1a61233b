#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class Email;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class SmtpClient;

// "Technical Support": the user's name, address and contact details, the files to send and a
// free text; Pre&view Request shows the text of the request and Send &Request sends it, with
// the ticked files in a zip archive, to the support mailbox through the support account.
//
// The support account is a setting of this computer, private to its user: the values
// SupportSmtpServer, SupportSmtpPort (optional), SupportSmtpLogin, SupportSmtpPassword and
// SupportMailboxAddress under Software\BVN\2.0\Settings\Support of the machine settings. No
// account ships in the program. The login goes only over TLS with the server's certificate
// checked, and never to a log.
class frmSupport : public QDialog
{
    Q_OBJECT

public:
    explicit frmSupport(QWidget *parent = nullptr);
    ~frmSupport() override;

    static const QString SupportKey;
    static const QStringList TimeZones;

    // The request text, built anew from the fields.
    QString GetTextBody();
    // The file version line of one of our programs, or "" when the file is not there.
    static QString ProgramVersion(const QString &fileName);
    // The From text: the name quoted (its quotes and backslashes escaped, line breaks dropped)
    // and the address, so that no name can break the header or add one.
    static QString SenderText(const QString &name, const QString &address);

    // The valid address of the address box, or "".
    QString EmailAddress() const;
    // Whether this computer holds a whole support account (see above).
    static bool HasSupportAccount();

    void Form_Load();
    void SendRule();
    void cmdViewSysInfo_Click();
    void cmdOK_Click();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<SmtpClient> m_oSMTP;
    QLineEdit *m_txtTicket = nullptr;
    QLineEdit *m_txtName = nullptr;
    ::Email *m_Email1 = nullptr;
    QLineEdit *m_txtTime = nullptr;
    QComboBox *m_cboTimeZone = nullptr;
    QLineEdit *m_txtPhone = nullptr;
    QListWidget *m_lboFiles = nullptr;
    QPlainTextEdit *m_txtInfo = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdViewSysInfo = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QLabel *m_labNoAccount = nullptr;
    bool m_bAccount = false; // a support account was there when the window opened
};
