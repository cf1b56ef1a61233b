#pragma once

#include <QDialog>
#include <QString>

#include "main/members/SendingAccountFields.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Sending Account": the account a list is sent through, and how a mailing is paced - a pause
// between two e-mails, and batches of so many e-mails with a pause of so many minutes. The
// caller sets the fields, shows the window and takes them all back however it closed. OK
// (enabled only while the account has a sender address) takes the three pacing numbers from
// their boxes; Cancel leaves them. The account is edited in the account wizard, whose values
// come back whichever button closes this window.
class frmThroughput : public QDialog, public SendingAccountFields
{
    Q_OBJECT

public:
    explicit frmThroughput(QWidget *parent = nullptr);

    QString SendingEmailPreview;

    static constexpr const char *HelpTopic = "v2/mailing_list_settings.htm#sending_account";

    int exec() override;
    void done(int result) override;
    void cmdOK_Click();
    // Edits the account in the account wizard and takes its values back however it closed.
    void cmdAccountSettings_Click();
    void cmdHelp_Click();
    // Shows the account line again after the account fields changed.
    void Refresh() { ShowAccount(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void chkPause_Click();
    void chkEnableBatching_Click();
    void ShowAccount();

    QLabel *m_Image2;
    QLabel *m_labSendingEmail;
    QCheckBox *m_chkPause;
    QLabel *m_labPause;
    QLineEdit *m_txtSendingSeconds;
    QCheckBox *m_chkEnableBatching;
    QLabel *m_Label2_1;
    QLineEdit *m_txtSendingBatchNumber;
    QLabel *m_Label2_2;
    QLineEdit *m_txtSendingBatchMinutes;
    QPushButton *m_cmdOK;
    bool m_bUnloaded = false;
};
