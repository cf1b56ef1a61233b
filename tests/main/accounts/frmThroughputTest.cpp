#include "AccountsFixture.h"

#include "main/accounts/Email.h"
#include "main/members/frmEmailWizard.h"
#include "main/members/frmThroughput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

void fillSending(frmThroughput &t)
{
    t.SendingOrgName = "Me";
    t.SendingEmail = "me@example.com";
    t.SendingSMTPServer = "smtp.example.com";
    t.SendingSMTPPort = 587;
    t.SendingAuthenticationRequired = 1;
    t.SendingPOPServer = "imap.example.com";
    t.SendingIMAP = 1;
    t.SendingLoginName = "me";
    t.SendingPassword = "secret";
    t.SendingEmailPreview = "proof@example.com";
    t.SendingSeconds = 2;
}

}

class SendingAccount : public AccountsTest
{
protected:
    static void run(frmThroughput &t, const std::function<void(frmThroughput *)> &act, const char *button)
    {
        OnNextModal([act, button](QDialog *dialog) {
            auto *d = qobject_cast<frmThroughput *>(dialog);
            ASSERT_NE(d, nullptr);
            if (act)
                act(d);
            if (button)
                press(d, button);
        });
        t.exec();
    }

    // Opens the account wizard from the dialog, lets `wizard` work in it and closes it by `button`.
    static void throughWizard(frmThroughput *d, const std::function<void(frmEmailWizard *)> &wizard, const char *button)
    {
        OnNextModal([wizard, button](QDialog *inner) {
            auto *w = qobject_cast<frmEmailWizard *>(inner);
            ASSERT_NE(w, nullptr);
            press(w, "cmdNext");
            if (wizard)
                wizard(w);
            press(w, button);
        });
        press(d, "cmdAccountSettings");
    }
};

TEST_F(SendingAccount, TheAccountLineAndOK)
{
    const struct {
        const char *why;
        const char *orgName, *email;
        const char *line;
        bool warning, ok;
    } cases[] = {
        {"no account", "Me", "", "Not configured - click Account Settings", true, false},
        {"an account", "Me", "me@example.com", "\"Me\" (me@example.com)", false, true},
        {"an account without a name", "", "me@example.com", "\"\" (me@example.com)", false, true},
    };
    for (const auto &c : cases) {
        frmThroughput t;
        t.SendingOrgName = QString::fromUtf8(c.orgName);
        t.SendingEmail = QString::fromUtf8(c.email);
        run(t, [&](frmThroughput *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Sending Account"));
            EXPECT_EQ(in<QLabel>(d, "labSendingEmail")->text(), QString::fromUtf8(c.line)) << c.why;
            EXPECT_EQ(in<QLabel>(d, "Image2")->isVisible(), c.warning) << c.why;
            EXPECT_EQ(in<QPushButton>(d, "cmdOK")->isEnabled(), c.ok) << c.why;
        }, "cmdCancel");
    }
}

TEST_F(SendingAccount, ThePauseAndBatchOptionsShowTheFieldsOrTheirDefaults)
{
    const struct {
        const char *why;
        qint32 seconds, number, minutes;
        bool pause, batches;
        const char *secondsTicked, *numberTicked, *minutesTicked; // after ticking (or as shown when ticked)
    } cases[] = {
        {"nothing set", 0, 0, 0, false, false, "2", "50", "10"},
        {"a pause below 0 is off but shows itself", -3, 0, 0, false, false, "-3", "50", "10"},
        {"a number without minutes is no batching", 50, 50, 0, true, false, "50", "50", "10"},
        {"both batch values, one negative", 5, -1, 7, true, true, "5", "-1", "7"},
    };
    for (const auto &c : cases) {
        frmThroughput t;
        fillSending(t);
        t.SendingSeconds = c.seconds;
        t.SendingBatchNumber = c.number;
        t.SendingBatchMinutes = c.minutes;
        run(t, [&](frmThroughput *d) {
            auto *pause = in<QCheckBox>(d, "chkPause");
            auto *batches = in<QCheckBox>(d, "chkEnableBatching");
            auto *seconds = in<QLineEdit>(d, "txtSendingSeconds");
            auto *number = in<QLineEdit>(d, "txtSendingBatchNumber");
            auto *minutes = in<QLineEdit>(d, "txtSendingBatchMinutes");
            EXPECT_EQ(pause->isChecked(), c.pause) << c.why;
            EXPECT_EQ(seconds->isEnabled(), c.pause) << c.why;
            EXPECT_EQ(in<QLabel>(d, "labPause")->isEnabled(), c.pause) << c.why;
            EXPECT_EQ(batches->isChecked(), c.batches) << c.why;
            EXPECT_EQ(number->isEnabled(), c.batches) << c.why;
            EXPECT_EQ(in<QLabel>(d, "Label2_2")->isEnabled(), c.batches) << c.why;
            if (!c.pause) {
                EXPECT_EQ(seconds->text(), QString()) << c.why;
                pause->click();
            }
            if (!c.batches) {
                EXPECT_EQ(number->text(), QString()) << c.why;
                batches->click();
            }
            EXPECT_EQ(seconds->text(), QString::fromUtf8(c.secondsTicked)) << c.why;
            EXPECT_EQ(number->text(), QString::fromUtf8(c.numberTicked)) << c.why;
            EXPECT_EQ(minutes->text(), QString::fromUtf8(c.minutesTicked)) << c.why;
            // Unticking and ticking again shows the value the dialog was opened with.
            seconds->setText(QStringLiteral("9"));
            pause->click();
            EXPECT_EQ(seconds->text(), QString()) << c.why;
            pause->click();
            EXPECT_EQ(seconds->text(), QString::fromUtf8(c.secondsTicked)) << c.why;
        }, "cmdCancel");
        EXPECT_EQ(t.SendingSeconds, c.seconds) << "Cancel keeps the pacing";
    }
}

TEST_F(SendingAccount, OKReadsTheBoxesAsNumbers)
{
    const struct {
        const char *why;
        bool pause, batches;
        const char *seconds, *number, *minutes;
        qint32 secondsOut, numberOut, minutesOut;
    } cases[] = {
        {"typed values", true, true, "5", "100", "15", 5, 100, 15},
        {"options unticked give 0", false, false, "", "", "", 0, 0, 0},
        {"an emptied box and a lone minus give 0", true, true, "-", "", "12", 0, 0, 12},
        {"a negative number stays", true, true, "-4", "3", "1", -4, 3, 1},
    };
    for (const auto &c : cases) {
        frmThroughput t;
        fillSending(t);
        t.SendingBatchNumber = 50;
        t.SendingBatchMinutes = 10;
        run(t, [&](frmThroughput *d) {
            auto *pause = in<QCheckBox>(d, "chkPause");
            auto *batches = in<QCheckBox>(d, "chkEnableBatching");
            if (pause->isChecked() != c.pause)
                pause->click();
            if (batches->isChecked() != c.batches)
                batches->click();
            if (c.pause)
                in<QLineEdit>(d, "txtSendingSeconds")->setText(QString::fromUtf8(c.seconds));
            if (c.batches) {
                in<QLineEdit>(d, "txtSendingBatchNumber")->setText(QString::fromUtf8(c.number));
                in<QLineEdit>(d, "txtSendingBatchMinutes")->setText(QString::fromUtf8(c.minutes));
            }
        }, "cmdOK");
        EXPECT_EQ(t.SendingSeconds, c.secondsOut) << c.why;
        EXPECT_EQ(t.SendingBatchNumber, c.numberOut) << c.why;
        EXPECT_EQ(t.SendingBatchMinutes, c.minutesOut) << c.why;
    }
}

TEST_F(SendingAccount, TheBoxesTakeDigitsAndOneLeadingMinus)
{
    frmThroughput t;
    fillSending(t);
    run(t, [this](frmThroughput *d) {
        auto *seconds = in<QLineEdit>(d, "txtSendingSeconds");
        seconds->setFocus();
        seconds->clear();
        QTest::keyClicks(seconds, QStringLiteral("-1a2.-3 "));
        EXPECT_EQ(seconds->text(), QStringLiteral("-123"));
        QTest::keyClick(seconds, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(seconds->selectedText(), QStringLiteral("-123"));
        QTest::keyClick(seconds, Qt::Key_F1);
        EXPECT_EQ(topics, QStringList{QStringLiteral("v2/mailing_list_settings.htm#sending_account")});
    }, "cmdOK");
    EXPECT_EQ(t.SendingSeconds, -123);
}

TEST_F(SendingAccount, HandsTheAccountToTheWizardAndTakesBackWhatItGives)
{
    const struct {
        const char *why;
        const char *closer;
        const char *email; // typed into the wizard
        const char *line;
        bool ok;
        const char *emailAfter, *loginAfter;
    } cases[] = {
        {"a finished wizard", "cmdFinish", "new@example.org", "\"New Org\" (new@example.org)", true, "new@example.org",
         "login"},
        {"a cancelled wizard", "cmdCancel", "new@example.org", "\"Me\" (me@example.com)", true, "me@example.com", "me"},
        {"a finished wizard without a valid address", "cmdFinish", "no address", "Not configured - click Account Settings",
         false, "", "login"},
    };
    for (const auto &c : cases) {
        frmThroughput t;
        fillSending(t);
        t.SendingSeconds = 5;
        run(t, [&](frmThroughput *d) {
            throughWizard(d, [&](frmEmailWizard *w) {
                EXPECT_EQ(w->ToEmail, QStringLiteral("proof@example.com"));
                EXPECT_FALSE(w->IncomingOnly);
                EXPECT_EQ(w->SMTPPort, 587);
                EXPECT_EQ(w->IMAP, 1);
                in<QLineEdit>(w, "txtName")->setText("New Org");
                w->findChild<Email *>("EmailStandard")->setText(QString::fromUtf8(c.email));
                in<QComboBox>(w, "cboLoginName")->setEditText("login");
            }, c.closer);
            EXPECT_EQ(in<QLabel>(d, "labSendingEmail")->text(), QString::fromUtf8(c.line)) << c.why;
            EXPECT_EQ(in<QPushButton>(d, "cmdOK")->isEnabled(), c.ok) << c.why;
        }, "cmdCancel");
        // Cancelling this dialog still hands back the wizard's account, with the pacing it was given.
        EXPECT_EQ(t.SendingEmail, QString::fromUtf8(c.emailAfter)) << c.why;
        EXPECT_EQ(t.SendingLoginName, QString::fromUtf8(c.loginAfter)) << c.why;
        EXPECT_EQ(t.SendingSeconds, 5) << c.why;
        EXPECT_EQ(t.SendingEmailPreview, QStringLiteral("proof@example.com")) << c.why;
    }
}
