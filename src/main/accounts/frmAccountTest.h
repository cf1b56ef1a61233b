#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class ImapClient;
class PopClient;
class QPushButton;
class QTimer;
class QTreeWidget;
class SmtpClient;

// "Test Settings": tests the account the wizard holds, one row a step - log in to the incoming
// server (POP3 or IMAP), connect to the outgoing server, send a test e-mail - and keeps the
// conversation with the servers for View Log. The steps start one second after the window is
// shown, the outgoing ones one second after an incoming test that ended normally. The outgoing
// test may try other server names and switch authentication by the server's replies; the
// caller reads SMTPServer, POPServer, Authenticated, LoginName and LoginPassword back. The log
// never holds the password or a login exchange.
class frmAccountTest : public QDialog
{
    Q_OBJECT

public:
    explicit frmAccountTest(QWidget *parent = nullptr);
    ~frmAccountTest() override;

    QString FromEmail;
    QString ToEmail;
    QString OrgName;
    QString SMTPServer;
    QString POPServer;
    qint32 Authenticated = 0;
    qint32 IMAP = 0;
    qint32 SMTPPort = 25;
    QString LoginName;
    QString LoginPassword;
    bool IncomingOnly = false;

    static constexpr const char *HelpTopic = "v2/mailing_list_settings.htm";
    // The free-mail provider whose servers the outgoing test knows by name.
    static constexpr const char *ProviderWord = "gmail";
    static constexpr const char *ProviderSmtpServer = "smtp.gmail.com";

    int exec() override;
    void done(int result) override;

    // The log of the run so far, as View Log shows it.
    QString log() const { return m_sLog; }
    // True once the run has ended: nothing more will change in the rows.
    bool runEnded() const { return m_bEnded; }
    // The result of a row, from 1.
    QString result(int row) const;

    void cmdViewLog_Click();
    void cmdHelp_Click();

    // The sender of the test e-mail: the name in quotes (its own quotes and backslashes escaped,
    // line breaks made blanks) before the address in angle brackets; the address alone without
    // a name.
    static QString SenderOf(const QString &orgName, const QString &fromEmail);
    // The text of a tabled SMTP reply code; empty for one that is not tabled.
    static QString ReplyText(long code, qint32 authenticated);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Timer1_Timer();
    void TestIncomingServer();
    void TestOutgoingServer();
    void POP_Debug(const QString &line);
    void SMTP_Debug(const QString &line);
    void IMAP1_MailboxList(const QString &mailbox);
    void setResult(int row, const QString &text);
    void fitRows();
    void appendLog(const QString &text);
    bool holdsPassword(const QString &line) const;
    int rowCount() const;

    QTreeWidget *m_lvwTest;
    QPushButton *m_cmdViewLog;
    QTimer *m_Timer1;
    std::unique_ptr<SmtpClient> m_oSMTP;
    std::unique_ptr<PopClient> m_oPOP;
    std::unique_ptr<ImapClient> m_IMAP1;
    QString m_sLog;
    long m_lReplyCode = 0;
    bool m_bIncomingTested = false;
    bool m_bEnded = false;
    bool m_bUnloaded = false;
};
