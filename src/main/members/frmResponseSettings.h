#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

#include "main/replies/ResponseFields.h"

class QCheckBox;
class QKeyEvent;
class QLabel;

// "Response Settings" of one mailing list: whether recognised requests are confirmed by mail,
// whether fetched mail is cleared off the server, the separate request mailboxes, the
// confirmation texts, and (through the phrase editor, which stores them itself) the list's
// recognition phrases. The caller sets the fields, shows the window and takes them all back;
// OK takes the three options from their boxes, Cancel leaves them, and the texts and mailboxes
// changed through their own windows come back either way.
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
    void cmdResponsePhrases_Click();
    void cmdHelp_Click();
    // The extra mailboxes are set up in the account wizard, incoming side only; a cancelled
    // wizard changes nothing.
    void cmdSubscriptionSettings_Click();
    void cmdRemovalSettings_Click();
    // The six controls of the extra mailboxes can be used while their box is ticked.
    void chkOtherAccounts_Click();

    // Where help opens; tests record the topic instead (empty restores the help window).
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void editMailbox(const QString &procedure, QString &email, QString &login, QString &password, QString &server,
                     qint32 &imap);
    void showAddresses();

    QCheckBox *m_chkConfirmation;
    QCheckBox *m_chkClean;
    QCheckBox *m_chkOtherAccounts;
    QLabel *m_labSubscription;
    QLabel *m_labRemoval;
    QList<QWidget *> m_mailboxControls;
};
