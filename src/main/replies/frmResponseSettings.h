#pragma once

#include <QDialog>
#include <QString>

#include "main/replies/ResponseFields.h"

class QCheckBox;
class QLabel;

// "Response Settings" of one mailing list: whether recognised requests are confirmed by mail,
// whether fetched mail is cleared off the server, the separate request mailboxes, and the
// confirmation texts. The caller sets the fields, shows the window and takes them all back;
// OK takes the three options from their boxes, Cancel leaves them, and the texts changed
// through "Confirmation Text..." come back either way.
class frmResponseSettings : public QDialog, public ResponseFields
{
    Q_OBJECT

public:
    explicit frmResponseSettings(QWidget *parent = nullptr);

    QString WorkingFolder;
    qint32 MailingListID = 0;

    int exec() override;

    void cmdOK_Click();
    void cmdConfirmationText_Click();
    // The extra mailboxes are set up in the account wizard, incoming side only; a cancelled
    // wizard changes nothing.
    void cmdSubscriptionSettings_Click();
    void cmdRemovalSettings_Click();

private:
    void editMailbox(const QString &procedure, QString &email, QString &login, QString &password, QString &server,
                     qint32 &imap);
    void showAddresses();

    QCheckBox *m_chkConfirmation;
    QCheckBox *m_chkClean;
    QCheckBox *m_chkOtherAccounts;
    QLabel *m_labAddresses;
};
