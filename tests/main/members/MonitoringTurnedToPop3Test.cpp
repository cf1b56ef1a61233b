#include "ListsFixture.h"

#include "main/accounts/Email.h"
#include "main/members/frmEmailWizard.h"
#include "main/members/frmResponseSettings.h"
#include "main/members/frmThroughput.h"
#include "platform/Registry.h"
#include "shared/settings/modBrevant.h"
#include "support/MonitorProgram.h"
#include "support/Servers.h"
#include "support/TryCheck.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

const QString kWarningKey = QStringLiteral("DeleteFromServerWarning");

// A list that monitors its replies, every mailbox of it read over IMAP from the test's Dovecot,
// which holds three replies.
class MonitoringTurnedToPop3 : public Lists
{
protected:
    void SetUp() override
    {
        Lists::SetUp();
        ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
        addReplies();
    }

    void TearDown() override
    {
        monitorProgram.reset();
        Lists::TearDown();
    }

    void addReplies()
    {
        for (int i = 1; i <= 3; ++i)
            dovecot.addMessage(QStringLiteral("From: reader%1@example.org\r\nTo: club@example.com\r\nSubject: reply %1\r\n"
                                              "Date: Tue, 14 Dec 2004 10:11:12 -0500\r\nMessage-ID: <r%1@example.org>\r\n"
                                              "\r\nThanks.\r\n")
                                   .arg(i)
                                   .toUtf8());
    }

    QString imapServer() const { return QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort()); }
    QString pop3Server() const { return QStringLiteral("127.0.0.1:%1").arg(dovecot.pop3Port()); }

    void monitorOverImap()
    {
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setMailingListID(1);
        s.m_sSendingOrgName = QStringLiteral("The Club");
        s.m_sSendingEmail = QStringLiteral("club@example.com");
        s.m_sSendingSMTPServer = QStringLiteral("127.0.0.1");
        s.m_sSendingPOPServer = imapServer();
        s.m_lSendingIMAP = 1;
        s.m_sSendingLoginName = dovecot.user();
        s.m_sSendingPassword = dovecot.password();
        s.m_lSubscriptionUseBVN = 1;
        s.m_lAlwaysCleanServer = 1;
        s.m_lOtherAccounts = 1;
        s.m_sSubscriptionPOPServer = imapServer();
        s.m_lSubscriptionIMAP = 1;
        s.m_sSubscriptionSubscribeLogin = dovecot.user();
        s.m_sSubscriptionSubscribePassword = dovecot.password();
        s.m_sSubscriptionSubscribeEmail = QStringLiteral("join@example.com");
        s.m_sSubscriptionRemovePOPServer = imapServer();
        s.m_lSubscriptionRemoveIMAP = 1;
        s.m_sSubscriptionRemoveLogin = dovecot.user();
        s.m_sSubscriptionRemovePassword = dovecot.password();
        s.m_sSubscriptionRemoveEmail = QStringLiteral("leave@example.com");
        s.SaveMailingList();
        w->m_lMailingListID = 0; // loads afresh
        click(w, "!mailinglist1");
    }

    // In the account wizard that is up: the incoming server turned to the POP3 one, read over
    // POP, and Finish. `pages` is the number of Next from the welcome page to the incoming server.
    void turnToPop3(int pages)
    {
        onNextModal([this, pages](QDialog *dialog) {
            auto *wizard = qobject_cast<frmEmailWizard *>(dialog);
            ASSERT_NE(wizard, nullptr);
            for (int i = 0; i < pages; ++i)
                press(wizard, "cmdNext");
            auto *server = in<QComboBox>(wizard, "cboIncomingServer");
            ASSERT_TRUE(server->isVisible()) << "the incoming server's page";
            EXPECT_EQ(server->currentText(), imapServer());
            ASSERT_TRUE(in<QRadioButton>(wizard, "optIMAP1")->isChecked());
            server->setEditText(pop3Server());
            QTest::mouseClick(in<QRadioButton>(wizard, "optIMAP0"), Qt::LeftButton);
            press(wizard, "cmdFinish");
        });
    }

    DovecotServer dovecot;
    std::optional<MonitorProgram> monitorProgram{std::in_place};
};

}

// A list that monitors its replies over IMAP and has one of its mailboxes turned to POP3 in the
// account wizard, from the Sending Account dialog or from Response Settings: the warning that
// ticking monitoring gives for POP3 comes when the dialog has closed, with the same choices, while
// the list's settings file still has the mailbox read over IMAP and the Dovecot mailbox holds
// every reply; whatever it is answered, OK keeps the mailbox read over POP3, and the next Get New
// Mail empties it, as the warning said. (Once no word came, and the Get New Mail after deleted
// every message.)
TEST_F(MonitoringTurnedToPop3, TheWarningComesBeforeAnythingIsKeptOrFetched)
{
    EmptyHome home;
    // Response Settings, and its mailbox button's wizard.
    const auto fromResponseSettings = [this](const char *button) {
        return [this, button](QDialog *settings) {
            onNextModal([this, button](QDialog *response) {
                ASSERT_NE(qobject_cast<frmResponseSettings *>(response), nullptr);
                turnToPop3(2);
                press(response, button);
                press(response, "cmdOK");
            });
            press(settings, "cmdResponseSettings");
        };
    };
    const struct {
        const char *name;
        std::function<void(QDialog *)> open; // from the list settings window
        std::function<std::pair<QString, qint32>(const clsSettings &)> mailbox; // its server and IMAP flag
    } windows[] = {
        {"the list's account, from Sending Account",
         [this](QDialog *settings) {
             onNextModal([this](QDialog *account) {
                 ASSERT_NE(qobject_cast<frmThroughput *>(account), nullptr);
                 turnToPop3(3);
                 press(account, "cmdAccountSettings");
                 press(account, "cmdOK");
             });
             press(settings, "cmdSendingAccount");
         },
         [](const clsSettings &s) { return std::pair{s.m_sSendingPOPServer, s.m_lSendingIMAP}; }},
        {"the subscription mailbox, from Response Settings", fromResponseSettings("cmdSubscriptionSettings"),
         [](const clsSettings &s) { return std::pair{s.m_sSubscriptionPOPServer, s.m_lSubscriptionIMAP}; }},
        {"the removal mailbox, from Response Settings", fromResponseSettings("cmdRemovalSettings"),
         [](const clsSettings &s) { return std::pair{s.m_sSubscriptionRemovePOPServer, s.m_lSubscriptionRemoveIMAP}; }},
    };
    const struct {
        const char *name;
        QVariantMap answer;
        bool silenced; // the warning is not shown again, for this list or any other
    } answers[] = {
        {"OK", {{"choice", 0}, {"dontShow", false}}, false},
        {"OK, not to be shown again", {{"choice", 0}, {"dontShow", true}}, true},
        {"closed by its close box", {{"choice", -1}, {"dontShow", false}}, false},
    };
    ASSERT_TRUE(monitorProgram->install()) << monitorProgram->errorString().toStdString();
    for (const auto &window : windows) {
        for (const auto &a : answers) {
            SCOPED_TRACE(std::string(window.name) + ", answered " + a.name);
            Registry::deleteValue(Registry::Root::CurrentUser, modBrevant::MessagesKey, kWarningKey);
            Registry::deleteValue(Registry::Root::CurrentUser, modBrevant::AnswersKey, kWarningKey);
            monitorOverImap();
            // What is kept and what the server holds while the warning is up.
            std::optional<std::pair<QString, qint32>> keptAtTheWarning;
            qint32 monitoredAtTheWarning = -1;
            qsizetype repliesAtTheWarning = -1;
            MessageBox::setAnswerer([&](const MessageBox::Request &r) {
                if (r.formName == QLatin1String("frmDontShow") && r.title == QLatin1String("Receive Email Responses")) {
                    const auto kept = listSettings(1);
                    keptAtTheWarning = window.mailbox(*kept);
                    monitoredAtTheWarning = kept->m_lSubscriptionUseBVN;
                    repliesAtTheWarning = dovecot.messageFiles().size();
                }
                return answer(r);
            });
            seen.clear();
            expect(QStringLiteral("Brevant will, by default, delete all messages for this email account off the server"),
                   a.answer);
            onNextModal([&](QDialog *settings) {
                window.open(settings);
                ASSERT_NO_FATAL_FAILURE(checkAllShown()) << "the warning came as the dialog closed";
                press(settings, "cmdOK");
            });
            EXPECT_TRUE(w->ShowMailingListSettings(1, 1));
            ASSERT_TRUE(keptAtTheWarning.has_value()) << "the warning came";
            EXPECT_EQ(*keptAtTheWarning, std::pair(imapServer(), qint32(1))) << "nothing kept before it";
            EXPECT_EQ(monitoredAtTheWarning, 1);
            EXPECT_EQ(repliesAtTheWarning, 3) << "nothing fetched before it";
            const auto kept = listSettings(1);
            EXPECT_EQ(window.mailbox(*kept), std::pair(pop3Server(), qint32(0)));
            EXPECT_EQ(kept->m_lSubscriptionUseBVN, 1);
            EXPECT_EQ(userValue(modBrevant::MessagesKey, kWarningKey).toInt() != 0, a.silenced);
        }
        // The list now reads that mailbox over POP3, as the user was told: Get New Mail empties it,
        // on the real clock, which gives the monitor it starts the time to listen.
        Clock::install(nullptr);
        w->cmdGetNewMail_Click();
        Clock::install(&clock);
        TRY_ASSERT_WITH_TIMEOUT(monitorProgram->allEnded() && dovecot.messageFiles().isEmpty(), 60000) << window.name;
        addReplies();
    }
}
