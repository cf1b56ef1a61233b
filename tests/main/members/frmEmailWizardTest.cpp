#include "ListsFixture.h"

#include "main/members/frmEmailWizard.h"
#include "main/members/frmThroughput.h"
#include "main/replies/frmResponseSettings.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>

namespace {

using W = frmEmailWizard;

// One account as a caller hands it to the wizard.
void fillAccount(W &w)
{
    w.ToEmail = "proof@example.com";
    w.UserName = "Me";
    w.Email = "me@example.com";
    w.SMTPServer = "smtp.example.com";
    w.POPServer = "imap.example.com";
    w.Authenticated = 1;
    w.IMAP = 1;
    w.SMTPPort = 587;
    w.LoginName = "me";
    w.LoginPassword = "secret";
}

struct Account {
    QString user, email, smtp, pop, login, password;
    qint32 authenticated, imap, port;
    bool operator==(const Account &) const = default;
};

Account accountOf(const W &w)
{
    return {w.UserName, w.Email, w.SMTPServer, w.POPServer, w.LoginName, w.LoginPassword, w.Authenticated, w.IMAP,
            w.SMTPPort};
}

std::ostream &operator<<(std::ostream &os, const Account &a)
{
    return os << a.user.toStdString() << "|" << a.email.toStdString() << "|" << a.smtp.toStdString() << "|"
              << a.pop.toStdString() << "|" << a.login.toStdString() << "|" << a.password.toStdString() << "|"
              << a.authenticated << "|" << a.imap << "|" << a.port;
}

class EmailWizard : public Lists
{
protected:
    // Shows the wizard, runs `act` once it is up and closes it by `button` (none: `act` closes it).
    void run(W &w, const std::function<void(W *)> &act, const char *button)
    {
        onNextModal([act, button](QDialog *dialog) {
            auto *wizard = qobject_cast<W *>(dialog);
            ASSERT_NE(wizard, nullptr);
            if (act)
                act(wizard);
            if (button)
                press(wizard, button);
        });
        w.exec();
    }
};

TEST_F(EmailWizard, LoadsTheCallersAccountIntoItsControls)
{
    W w;
    fillAccount(w);
    run(w, [](W *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Email Account Settings Wizard"));
        EXPECT_EQ(in<QLineEdit>(d, "txtName")->text(), QStringLiteral("Me"));
        EXPECT_EQ(in<QComboBox>(d, "EmailStandard")->currentText(), QStringLiteral("me@example.com"));
        EXPECT_EQ(in<QComboBox>(d, "cboOutgoingServer")->currentText(), QStringLiteral("smtp.example.com"));
        EXPECT_EQ(in<QLineEdit>(d, "txtSMTPPort")->text(), QStringLiteral("587"));
        EXPECT_TRUE(in<QCheckBox>(d, "chkAuthenticationRequired")->isChecked());
        EXPECT_EQ(in<QComboBox>(d, "cboIncomingServer")->currentText(), QStringLiteral("imap.example.com"));
        EXPECT_TRUE(in<QRadioButton>(d, "optIMAP1")->isChecked());
        EXPECT_FALSE(in<QRadioButton>(d, "optIMAP0")->isChecked());
        EXPECT_EQ(in<QComboBox>(d, "cboLoginName")->currentText(), QStringLiteral("me"));
        EXPECT_EQ(in<QLineEdit>(d, "txtPassword")->text(), QStringLiteral("secret"));
        EXPECT_EQ(in<QLineEdit>(d, "txtPassword")->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(in<QWidget>(d, "fraTask1")->isVisible());
    }, "cmdCancel");
}

TEST_F(EmailWizard, WithoutAnAddressTheOtherFieldsAreNotShown)
{
    W w;
    fillAccount(w);
    w.Email.clear();
    run(w, [](W *d) {
        EXPECT_EQ(in<QLineEdit>(d, "txtName")->text(), QStringLiteral("Your name here"));
        EXPECT_EQ(in<QLineEdit>(d, "txtSMTPPort")->text(), QStringLiteral("25"));
        EXPECT_TRUE(in<QRadioButton>(d, "optIMAP0")->isChecked());
        EXPECT_FALSE(in<QCheckBox>(d, "chkAuthenticationRequired")->isChecked());
        EXPECT_EQ(in<QComboBox>(d, "cboOutgoingServer")->currentText(), QString());
        EXPECT_EQ(in<QLineEdit>(d, "txtPassword")->text(), QString());
    }, "cmdCancel");
    // Cancel: still the caller's values.
    EXPECT_FALSE(w.OK);
    EXPECT_EQ(w.UserName, QStringLiteral("Me"));
    EXPECT_EQ(w.SMTPPort, 587);
}

TEST_F(EmailWizard, FinishWritesTheControlsBackAsTheyAre)
{
    W w;
    fillAccount(w);
    run(w, [](W *d) {
        in<QLineEdit>(d, "txtName")->setText(" New Org ");
        in<QComboBox>(d, "EmailStandard")->setEditText("new@example.org");
        in<QComboBox>(d, "cboOutgoingServer")->setEditText("out.example.org ");
        in<QCheckBox>(d, "chkAuthenticationRequired")->setChecked(false);
        in<QLineEdit>(d, "txtSMTPPort")->setText("2525");
        in<QComboBox>(d, "cboIncomingServer")->setEditText("pop.example.org");
        in<QRadioButton>(d, "optIMAP0")->setChecked(true);
        in<QComboBox>(d, "cboLoginName")->setEditText("");
        in<QLineEdit>(d, "txtPassword")->setText("pw");
    }, "cmdFinish");
    EXPECT_TRUE(w.OK);
    EXPECT_EQ(accountOf(w), (Account{" New Org ", "new@example.org", "out.example.org ", "pop.example.org", "", "pw", 0,
                                     0, 2525}));
    EXPECT_EQ(w.ToEmail, QStringLiteral("proof@example.com"));
}

TEST_F(EmailWizard, CancelEscAndTheCloseBoxKeepEveryField)
{
    const std::function<void(W *)> closers[] = {
        [](W *d) { press(d, "cmdCancel"); },
        [](W *d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](W *d) { d->close(); },
    };
    for (const auto &close : closers) {
        W w;
        fillAccount(w);
        const Account given = accountOf(w);
        run(w, [&](W *d) {
            in<QLineEdit>(d, "txtName")->setText("Changed");
            in<QComboBox>(d, "cboOutgoingServer")->setEditText("changed.example.com");
            in<QLineEdit>(d, "txtSMTPPort")->setText("1");
            close(d);
        }, nullptr);
        EXPECT_FALSE(w.OK);
        EXPECT_EQ(accountOf(w), given);
        EXPECT_TRUE(userValue(modExtLib::MetricsKey + QStringLiteral("\\frmEmailWizard"), QStringLiteral("Left")).isValid());
    }
}

TEST_F(EmailWizard, AddressAndPortTextsAsFinishReadsThem)
{
    const struct {
        const char *email, *port;
        const char *expectedEmail;
        qint32 expectedPort;
    } cases[] = {
        {"a@example.com", "587", "a@example.com", 587},
        {"not an address", "25", "", 25},
        {" a@example.com ", "abc", " a@example.com ", 25},
        {"a@example.com", "", "a@example.com", 25},
        {"a@example.com", "25.5", "a@example.com", 26},
        {"a@example.com", "24.5", "a@example.com", 24},
        {"a@example.com", "-1", "a@example.com", -1},
        {"a@example.com", "0", "a@example.com", 0},
    };
    for (const auto &c : cases) {
        W w;
        fillAccount(w);
        run(w, [&](W *d) {
            in<QComboBox>(d, "EmailStandard")->setEditText(QString::fromUtf8(c.email));
            in<QLineEdit>(d, "txtSMTPPort")->setText(QString::fromUtf8(c.port));
        }, "cmdFinish");
        EXPECT_TRUE(w.OK) << c.email;
        EXPECT_EQ(w.Email, QString::fromUtf8(c.expectedEmail)) << c.email;
        EXPECT_EQ(w.SMTPPort, c.expectedPort) << c.port;
    }
}

TEST_F(EmailWizard, APortThatDoesNotFitIsReportedAndTheRestStillWritten)
{
    W w;
    fillAccount(w);
    expect(QStringLiteral("An error in Brevant has occurred"), int(MessageBox::Ignore));
    run(w, [](W *d) {
        in<QLineEdit>(d, "txtSMTPPort")->setText("99999999999");
        in<QComboBox>(d, "cboLoginName")->setEditText("after");
    }, "cmdFinish");
    EXPECT_TRUE(w.OK);
    EXPECT_EQ(w.SMTPPort, 587);
    EXPECT_EQ(w.LoginName, QStringLiteral("after"));
}

TEST_F(EmailWizard, IncomingOnlyHidesTheOutgoingServerButHandsItBack)
{
    W w;
    fillAccount(w);
    w.IncomingOnly = true;
    run(w, [](W *d) {
        EXPECT_FALSE(in<QWidget>(d, "fraTask1")->isVisible());
        EXPECT_FALSE(in<QComboBox>(d, "cboOutgoingServer")->isVisible());
        EXPECT_FALSE(in<QLineEdit>(d, "txtSMTPPort")->isVisible());
        EXPECT_FALSE(in<QCheckBox>(d, "chkAuthenticationRequired")->isVisible());
        EXPECT_TRUE(in<QComboBox>(d, "cboIncomingServer")->isVisible());
        EXPECT_TRUE(in<QComboBox>(d, "cboLoginName")->isVisible());
    }, "cmdFinish");
    EXPECT_EQ(w.SMTPServer, QStringLiteral("smtp.example.com"));
    EXPECT_EQ(w.SMTPPort, 587);
    EXPECT_EQ(w.Authenticated, 1);
    EXPECT_TRUE(w.IncomingOnly);
}

class SendingAccount : public EmailWizard
{
protected:
    // Opens the Sending Account dialog, lets `wizard` work in the account wizard closed by
    // `button`, then checks the dialog with `after` and cancels it.
    void run(frmThroughput &t, const std::function<void(W *)> &wizard, const char *button,
             const std::function<void(frmThroughput *)> &after)
    {
        onNextModal([this, wizard, button, after](QDialog *dialog) {
            auto *account = qobject_cast<frmThroughput *>(dialog);
            ASSERT_NE(account, nullptr);
            onNextModal([wizard, button](QDialog *inner) {
                auto *w = qobject_cast<W *>(inner);
                ASSERT_NE(w, nullptr);
                if (wizard)
                    wizard(w);
                press(w, button);
            });
            press(account, "cmdAccountSettings");
            if (after)
                after(account);
            press(account, "cmdCancel");
        });
        t.exec();
    }

    static void fillSending(frmThroughput &t)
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
};

TEST_F(SendingAccount, HandsTheAccountToTheWizard)
{
    frmThroughput t;
    fillSending(t);
    run(t, [](W *w) {
        EXPECT_EQ(w->ToEmail, QStringLiteral("proof@example.com"));
        EXPECT_FALSE(w->IncomingOnly);
        EXPECT_EQ(accountOf(*w), (Account{"Me", "me@example.com", "smtp.example.com", "imap.example.com", "me", "secret",
                                          1, 1, 587}));
    }, "cmdCancel", {});
}

TEST_F(SendingAccount, TakesTheFinishedWizardsValuesEvenWhenCancelled)
{
    frmThroughput t;
    t.SendingEmailPreview = "proof@example.com";
    t.SendingSeconds = 5;
    run(t, [](W *w) {
        in<QLineEdit>(w, "txtName")->setText("New Org");
        in<QComboBox>(w, "EmailStandard")->setEditText("new@example.org");
        in<QComboBox>(w, "cboOutgoingServer")->setEditText("out.example.org");
        in<QLineEdit>(w, "txtSMTPPort")->setText("465");
        in<QCheckBox>(w, "chkAuthenticationRequired")->setChecked(true);
        in<QComboBox>(w, "cboIncomingServer")->setEditText("in.example.org");
        in<QRadioButton>(w, "optIMAP1")->setChecked(true);
        in<QComboBox>(w, "cboLoginName")->setEditText("login");
        in<QLineEdit>(w, "txtPassword")->setText("pw");
    }, "cmdFinish", [](frmThroughput *d) {
        EXPECT_EQ(in<QLabel>(d, "labAccount")->text(), QStringLiteral("\"New Org\" (new@example.org)"));
        EXPECT_TRUE(in<QPushButton>(d, "cmdOK")->isEnabled());
    });
    EXPECT_EQ(t.SendingOrgName, QStringLiteral("New Org"));
    EXPECT_EQ(t.SendingEmail, QStringLiteral("new@example.org"));
    EXPECT_EQ(t.SendingSMTPServer, QStringLiteral("out.example.org"));
    EXPECT_EQ(t.SendingSMTPPort, 465);
    EXPECT_EQ(t.SendingAuthenticationRequired, 1);
    EXPECT_EQ(t.SendingPOPServer, QStringLiteral("in.example.org"));
    EXPECT_EQ(t.SendingIMAP, 1);
    EXPECT_EQ(t.SendingLoginName, QStringLiteral("login"));
    EXPECT_EQ(t.SendingPassword, QStringLiteral("pw"));
    EXPECT_EQ(t.SendingEmailPreview, QStringLiteral("proof@example.com"));
    EXPECT_EQ(t.SendingSeconds, 5);
}

TEST_F(SendingAccount, ACancelledWizardLeavesTheAccount)
{
    frmThroughput t;
    fillSending(t);
    run(t, [](W *w) { in<QLineEdit>(w, "txtName")->setText("Changed"); }, "cmdCancel", [](frmThroughput *d) {
        EXPECT_EQ(in<QLabel>(d, "labAccount")->text(), QStringLiteral("\"Me\" (me@example.com)"));
        EXPECT_TRUE(in<QPushButton>(d, "cmdOK")->isEnabled());
    });
    EXPECT_EQ(t.SendingOrgName, QStringLiteral("Me"));
    EXPECT_EQ(t.SendingSMTPPort, 587);
}

TEST_F(SendingAccount, AFinishWithoutAValidAddressLeavesTheAccountUnconfigured)
{
    frmThroughput t;
    fillSending(t);
    run(t, [](W *w) {
        in<QComboBox>(w, "EmailStandard")->setEditText("no address");
        in<QComboBox>(w, "cboLoginName")->setEditText("other");
    }, "cmdFinish", [](frmThroughput *d) {
        EXPECT_EQ(in<QLabel>(d, "labAccount")->text(), QStringLiteral("Not configured - click Account Settings"));
        EXPECT_FALSE(in<QPushButton>(d, "cmdOK")->isEnabled());
    });
    EXPECT_EQ(t.SendingEmail, QString());
    EXPECT_EQ(t.SendingLoginName, QStringLiteral("other"));
}

TEST_F(EmailWizard, ResponseMailboxesAreEditedIncomingOnlyAndTakenBackOnlyWhenFinished)
{
    struct Mailbox {
        QString email, login, password, server;
        qint32 imap;
        bool operator==(const Mailbox &) const = default;
    };
    const auto subscription = [](frmResponseSettings &r) {
        return Mailbox{r.SubscriptionSubscribeEmail, r.SubscriptionSubscribeLogin, r.SubscriptionSubscribePassword,
                       r.SubscriptionPOPServer, r.SubscriptionIMAP};
    };
    const auto removal = [](frmResponseSettings &r) {
        return Mailbox{r.SubscriptionRemoveEmail, r.SubscriptionRemoveLogin, r.SubscriptionRemovePassword,
                       r.SubscriptionRemovePOPServer, r.SubscriptionRemoveIMAP};
    };
    const struct {
        const char *button, *closer;
        bool removalBox;
    } cases[] = {
        {"cmdSubscriptionSettings", "cmdFinish", false},
        {"cmdSubscriptionSettings", "cmdCancel", false},
        {"cmdRemovalSettings", "cmdFinish", true},
        {"cmdRemovalSettings", "cmdCancel", true},
    };
    for (const auto &c : cases) {
        frmResponseSettings r;
        r.SubscriptionSubscribeEmail = "sub@example.com";
        r.SubscriptionSubscribeLogin = "sub";
        r.SubscriptionSubscribePassword = "subpw";
        r.SubscriptionPOPServer = "pop.example.com";
        r.SubscriptionIMAP = 0;
        r.SubscriptionRemoveEmail = "rem@example.com";
        r.SubscriptionRemoveLogin = "rem";
        r.SubscriptionRemovePassword = "rempw";
        r.SubscriptionRemovePOPServer = "imap.example.com";
        r.SubscriptionRemoveIMAP = 1;
        r.OtherAccounts = 1;
        const Mailbox givenSub = subscription(r), givenRem = removal(r);
        const Mailbox given = c.removalBox ? givenRem : givenSub;
        const bool finish = QLatin1String(c.closer) == QLatin1String("cmdFinish");
        QString shown;
        onNextModal([&](QDialog *dialog) {
            onNextModal([&](QDialog *inner) {
                auto *w = qobject_cast<W *>(inner);
                ASSERT_NE(w, nullptr);
                EXPECT_TRUE(w->IncomingOnly);
                EXPECT_EQ(Mailbox({w->Email, w->LoginName, w->LoginPassword, w->POPServer, w->IMAP}), given);
                EXPECT_FALSE(in<QWidget>(w, "fraTask1")->isVisible());
                in<QComboBox>(w, "EmailStandard")->setEditText("new@example.org");
                in<QComboBox>(w, "cboLoginName")->setEditText("newlogin");
                in<QLineEdit>(w, "txtPassword")->setText("newpw");
                in<QComboBox>(w, "cboIncomingServer")->setEditText("in.example.org");
                in<QRadioButton>(w, given.imap ? "optIMAP0" : "optIMAP1")->setChecked(true);
                press(w, c.closer);
            });
            press(dialog, c.button);
            shown = in<QLabel>(dialog, c.removalBox ? "labRemoval" : "labSubscription")->text();
            press(dialog, "cmdCancel");
        });
        r.exec();
        const Mailbox changed{"new@example.org", "newlogin", "newpw", "in.example.org", given.imap ? 0 : 1};
        const Mailbox expected = finish ? changed : given;
        EXPECT_EQ(c.removalBox ? removal(r) : subscription(r), expected) << c.button << " " << c.closer;
        // The other mailbox is never touched.
        EXPECT_EQ(c.removalBox ? subscription(r) : removal(r), c.removalBox ? givenSub : givenRem) << c.button;
        EXPECT_EQ(shown.contains(QStringLiteral("new@example.org")), finish) << c.button << " " << c.closer;
    }
    // Without the extra mailboxes in use their buttons cannot be reached, and ticking the box
    // makes them so.
    frmResponseSettings r;
    onNextModal([&](QDialog *dialog) {
        for (const char *name : {"cmdSubscriptionSettings", "cmdRemovalSettings"})
            EXPECT_FALSE(in<QPushButton>(dialog, name)->isEnabled()) << name;
        in<QCheckBox>(dialog, "chkOtherAccounts")->setChecked(true);
        for (const char *name : {"cmdSubscriptionSettings", "cmdRemovalSettings"})
            EXPECT_TRUE(in<QPushButton>(dialog, name)->isEnabled()) << name;
        press(dialog, "cmdCancel");
    });
    r.exec();
}

}

TEST_F(EmailWizard, ATallWizardIsFittedToTheWorkAreaAndItsContentScrolls)
{
    W w;
    fillAccount(w);
    // A large system font, as on a small screen set to large text.
    QFont large = w.font();
    large.setPointSize(large.pointSize() * 4);
    w.setFont(large);
    QRect shownAt;
    QRect area;
    const int least = w.minimumSizeHint().height();
    bool scrolls = false;
    run(w, [&](W *wizard) {
        area = wizard->screen()->availableGeometry();
        shownAt = wizard->frameGeometry();
        auto *scroll = wizard->findChild<QScrollArea *>();
        scrolls = scroll && scroll->isVisible() && scroll->widget()->isAncestorOf(wizard->findChild<QWidget *>("cmdFinish"));
    }, "cmdCancel");
    // The wizard's controls need more height than this screen has.
    ASSERT_GT(least, area.height()) << "the test screen is too tall to show the fault";
    EXPECT_TRUE(area.contains(shownAt)) << shownAt.height() << " in " << area.height();
    EXPECT_TRUE(scrolls);
}
