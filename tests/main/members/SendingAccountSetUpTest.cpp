/*
 * Walks a user's whole path from a mailing list's settings through its sending account to the
 * wizard and the wizard's own test, against mail servers started on this machine. Each dialog is
 * modal, so the code that works it is registered with onNextModal just before the press that opens
 * it, and the handlers nest as the dialogs do. When the outermost call returns, every dialog has
 * closed, and the list's settings are read again and compared with what was typed.
 */
#include "ListsFixture.h"

#include "main/accounts/Email.h"
#include "main/accounts/frmAccountTest.h"
#include "main/members/frmEmailWizard.h"
#include "main/members/frmThroughput.h"
#include "support/Servers.h"
#include "support/TryCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using SendingAccountSetUp = Lists;

TEST_F(SendingAccountSetUp, AnAccountSetUpAndTestedInTheWizardReachesTheListsSettingsFile)
{
    EmptyHome home;
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    SmtpServer smtp;
    SmtpServer::Options options;
    options.user = dovecot.user();
    options.password = dovecot.password();
    ASSERT_TRUE(smtp.start(options)) << smtp.errorString().toStdString();
    // The test mail goes to the preview address already stored for the list. An empty one would
    // make the expected message below meaningless, so the test stops there.
    const QString proof = listSettings(1)->m_sSendingEmailPreview;
    ASSERT_FALSE(proof.isEmpty());
    expect(QStringLiteral("Mail was sent from 'club@example.com' to '%1'").arg(proof), int(MessageBox::OK));

    // Stays false if the innermost handler is never reached, so a test dialog that fails to open
    // is caught after the dialogs close.
    bool tested = false;
    onNextModal([&](QDialog *settingsDialog) {
        onNextModal([&](QDialog *accountDialog) {
            onNextModal([&](QDialog *wizardDialog) {
                auto *wizard = qobject_cast<frmEmailWizard *>(wizardDialog);
                // A failed ASSERT inside a handler leaves only that lambda; the enclosing test
                // goes on.
                ASSERT_NE(wizard, nullptr);
                press(wizard, "cmdNext");
                in<QLineEdit>(wizard, "txtName")->setText(QStringLiteral("The Club"));
                wizard->findChild<Email *>(QStringLiteral("EmailStandard"))->setText(QStringLiteral("club@example.com"));
                press(wizard, "cmdNext");
                in<QComboBox>(wizard, "cboOutgoingServer")->setEditText(QStringLiteral("127.0.0.1"));
                in<QLineEdit>(wizard, "txtSMTPPort")->setText(QString::number(smtp.port()));
                press(wizard, "cmdNext");
                // The port is typed into the server box as part of the text, and the stored
                // setting is expected to keep host and port together.
                in<QComboBox>(wizard, "cboIncomingServer")->setEditText(QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort()));
                in<QRadioButton>(wizard, "optIMAP1")->setChecked(true);
                press(wizard, "cmdNext");
                in<QComboBox>(wizard, "cboLoginName")->setEditText(dovecot.user());
                in<QLineEdit>(wizard, "txtPassword")->setText(dovecot.password());
                onNextModal([&](QDialog *testDialog) {
                    auto *test = qobject_cast<frmAccountTest *>(testDialog);
                    ASSERT_NE(test, nullptr);
                    // The run contacts both servers, so its results are read only once it has
                    // ended, with up to 30 seconds allowed.
                    TRY_ASSERT_WITH_TIMEOUT(test->runEnded(), 30000);
                    tested = test->result(1) == QLatin1String("Success!") && test->result(3) == QLatin1String("Success!");
                    press(test, "cmdClose");
                });
                press(wizard, "cmdTestSettings");
                press(wizard, "cmdNext");
                press(wizard, "cmdFinish");
            });
            press(accountDialog, "cmdAccountSettings");
            // Set after the wizard has closed, on the account dialog itself; the 3 seconds come
            // back as m_lSendingSeconds.
            in<QCheckBox>(accountDialog, "chkPause")->setChecked(true);
            in<QLineEdit>(accountDialog, "txtSendingSeconds")->setText(QStringLiteral("3"));
            press(accountDialog, "cmdOK");
        });
        press(settingsDialog, "cmdSendingAccount");
        press(settingsDialog, "cmdOK");
    });
    EXPECT_TRUE(w->ShowMailingListSettings(1, 1));
    EXPECT_TRUE(tested);
    // The dialog's success text alone is not enough: the SMTP server must have received a message
    // too.
    ASSERT_TRUE(smtp.waitForMessages(1));

    const auto stored = listSettings(1);
    EXPECT_EQ(stored->m_sSendingOrgName, QStringLiteral("The Club"));
    EXPECT_EQ(stored->m_sSendingEmail, QStringLiteral("club@example.com"));
    EXPECT_EQ(stored->m_sSendingSMTPServer, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(stored->m_lSendingSMTPPort, smtp.port());
    // The server asked for a login, so the test switched authentication on.
    EXPECT_EQ(stored->m_lSendingAuthenticationRequired, 1);
    EXPECT_EQ(stored->m_sSendingPOPServer, QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort()));
    EXPECT_EQ(stored->m_lSendingIMAP, 1);
    EXPECT_EQ(stored->m_sSendingLoginName, dovecot.user());
    EXPECT_EQ(stored->m_sSendingPassword, dovecot.password());
    EXPECT_EQ(stored->m_lSendingSeconds, 3);
}
