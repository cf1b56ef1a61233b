#pragma once

#include <QDialog>
#include <QString>

#include "main/members/SendingAccountFields.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Sending Account": the personal account a list is sent through, and the pacing of sending.
// The caller sets the fields, shows the window and takes them all back. OK (enabled only while
// the account has a sender address) takes the three pacing numbers from their boxes; Cancel
// leaves them. The account itself is set up with the account wizard, whose values come back
// whichever button closes this window.
class frmThroughput : public QDialog, public SendingAccountFields
{
    Q_OBJECT

public:
    explicit frmThroughput(QWidget *parent = nullptr);

    QString SendingEmailPreview;

    int exec() override;
    // Shows the account summary and enables OK again after the account fields changed.
    void Refresh();
    void cmdOK_Click();
    // Edits the account in the account wizard and takes its values back however it closed.
    void cmdAccountSettings_Click();

private:
    QLabel *m_labAccount;
    QLineEdit *m_txtSeconds;
    QLineEdit *m_txtBatchNumber;
    QLineEdit *m_txtBatchMinutes;
    QPushButton *m_cmdOK;
};
