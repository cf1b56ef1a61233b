/*
 * Drives the account wizard through its pages and checks what it loads, what it suggests for an
 * address, when its buttons are enabled and what it hands back. A test fills a W, and run() queues
 * a handler, shows the wizard, lets the test work on the controls and presses the closing button;
 * the results are then read from the fields of the same object. The fields change on cmdFinish and
 * stay as given when the wizard is cancelled or closed. Setting the address sets off suggestions
 * for servers and login, so the tests type it before they fill in those boxes. Further tests open
 * the account test from the wizard, and the wizard from the response settings, with handlers
 * nested in one another.
 */
#include "AccountsFixture.h"

#include "main/accounts/Email.h"
#include "main/accounts/frmAccountTest.h"
#include "main/members/frmEmailWizard.h"
#include "main/members/frmResponseSettings.h"
#include "platform/Registry.h"
#include "shared/util/modExtLib_Window.h"
#include "support/Servers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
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
    // IMAP and port 587 differ from the POP3 and port 25 that the first found account brings, so a
    // test can tell kept values from suggested ones.
    w.IMAP = 1;
    w.SMTPPort = 587;
    w.LoginName = "me";
    w.LoginPassword = "secret";
}

// A copy of the nine fields the wizard edits, taken before and after a run so that one comparison
// covers them. ToEmail, IncomingOnly and OK stay outside.
struct Account {
    QString user, email, smtp, pop, login, password;
    qint32 authenticated, imap, port;
    bool operator==(const Account &) const = default;
};

Account accountOf(const W &w)
{
    // Filled by position, so the order has to follow the members of Account. Six of them are
    // strings, and two that were swapped would still compile.
    return {w.UserName, w.Email, w.SMTPServer, w.POPServer, w.LoginName, w.LoginPassword, w.Authenticated, w.IMAP,
            w.SMTPPort};
}

// Lets GoogleTest print both accounts in a readable form when a comparison fails.
std::ostream &operator<<(std::ostream &os, const Account &a)
{
    return os << a.user.toStdString() << "|" << a.email.toStdString() << "|" << a.smtp.toStdString() << "|"
              << a.pop.toStdString() << "|" << a.login.toStdString() << "|" << a.password.toStdString() << "|"
              << a.authenticated << "|" << a.imap << "|" << a.port;
}

QStringList entries(const QComboBox *box)
{
    // Collects the list alone. An editable box can show a text that is not in its list, so the
    // tests check currentText() separately.
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

}

class EmailWizard : public AccountsTest
{
protected:
    // Shows the wizard, runs `act` once it is up and closes it by `button` (none: `act` closes it).
    static void run(W &w, const std::function<void(W *)> &act, const char *button)
    {
        // Queued before exec(), which blocks until the wizard is closed.
        OnNextModal([act, button](QDialog *dialog) {
            auto *wizard = qobject_cast<W *>(dialog);
            ASSERT_NE(wizard, nullptr);
            if (act)
                act(wizard);
            // Pressed after the callback, so that Finish reads what the callback has entered. With
            // a null button the callback must close the wizard itself, or exec() does not return.
            if (button)
                press(wizard, button);
        });
        w.exec();
    }

    static Email *address(const W *w) { return w->findChild<Email *>(QStringLiteral("EmailStandard")); }
    // A change of the text makes the wizard fill the server and login boxes again. What a test
    // enters there must therefore come after this call.
    static void type(const W *w, const QString &text) { address(w)->setText(text); }
};

// The wizard stays on its first page, so this also shows that the controls of the later pages are
// filled before those pages are reached.
TEST_F(EmailWizard, LoadsTheCallersAccountIntoItsControls)
{
    W w;
    fillAccount(w);
    run(w, [](W *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Email Account Settings Wizard"));
        EXPECT_EQ(d->currentPage(), 0);
        EXPECT_EQ(in<QLineEdit>(d, "txtName")->text(), QStringLiteral("Me"));
        EXPECT_EQ(address(d)->Text(), QStringLiteral("me@example.com"));
        EXPECT_EQ(in<QComboBox>(d, "cboOutgoingServer")->currentText(), QStringLiteral("smtp.example.com"));
        EXPECT_EQ(in<QLineEdit>(d, "txtSMTPPort")->text(), QStringLiteral("587"));
        EXPECT_TRUE(in<QCheckBox>(d, "chkAuthenticationRequired")->isChecked());
        EXPECT_EQ(in<QComboBox>(d, "cboIncomingServer")->currentText(), QStringLiteral("imap.example.com"));
        EXPECT_TRUE(in<QRadioButton>(d, "optIMAP1")->isChecked());
        EXPECT_EQ(in<QComboBox>(d, "cboLoginName")->currentText(), QStringLiteral("me"));
        EXPECT_EQ(in<QLineEdit>(d, "txtPassword")->text(), QStringLiteral("secret"));
        EXPECT_EQ(in<QLineEdit>(d, "txtPassword")->echoMode(), QLineEdit::Password);
    }, "cmdCancel");
}

TEST_F(EmailWizard, PagesInTheirOrderWithTheButtonsOfEach)
{
    const struct {
        bool incomingOnly;
        std::vector<int> forward; // pages after each Next from the welcome page
        std::vector<int> back;    // pages after each Back from the finish page
    } cases[] = {
        {false, {1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},
        {true, {1, 3, 4, 5}, {4, 3, 1, 0}},
    };
    // Indexed by page number, with one entry for each of the pages 0 to 5. For a receiving account
    // entry 2 is not used, because the outgoing server's page is passed over.
    const char *focusOf[] = {"cmdNext", "txtName", "cboOutgoingServer", "cboIncomingServer", "cboLoginName", "cmdFinish"};
    for (const auto &c : cases) {
        W w;
        fillAccount(w);
        w.IncomingOnly = c.incomingOnly;
        run(w, [&](W *d) {
            auto *back = in<QPushButton>(d, "cmdBack");
            auto *next = in<QPushButton>(d, "cmdNext");
            auto *finish = in<QPushButton>(d, "cmdFinish");
            EXPECT_FALSE(back->isEnabled());
            // Finish is disabled until the first Next. Tests that end with cmdFinish therefore
            // press cmdNext at least once.
            EXPECT_FALSE(finish->isEnabled());
            EXPECT_TRUE(next->isDefault());
            for (const int page : c.forward) {
                press(d, "cmdNext");
                EXPECT_EQ(d->currentPage(), page) << c.incomingOnly;
                QWidget *target = in<QWidget>(d, focusOf[page]);
                QWidget *focused = d->focusWidget();
                // The focus may lie in a child of the named control, such as the edit part of a
                // compound one, so an ancestor of the focused widget counts as well.
                EXPECT_TRUE(focused && (target == focused || target->isAncestorOf(focused))) << focusOf[page];
                EXPECT_TRUE(back->isEnabled());
                EXPECT_TRUE(finish->isEnabled());
            }
            EXPECT_FALSE(next->isEnabled());
            EXPECT_TRUE(finish->isDefault());
            for (const int page : c.back) {
                press(d, "cmdBack");
                EXPECT_EQ(d->currentPage(), page) << c.incomingOnly;
                EXPECT_TRUE(next->isEnabled());
                EXPECT_TRUE(next->isDefault());
            }
            // Back on the welcome page: Finish stays enabled and hands back what the controls hold.
            EXPECT_FALSE(back->isEnabled());
            EXPECT_TRUE(finish->isEnabled());
        }, "cmdFinish");
        EXPECT_TRUE(w.OK);
        EXPECT_EQ(w.SMTPServer, QStringLiteral("smtp.example.com")) << "the outgoing page's values come back unseen";
        EXPECT_EQ(w.SMTPPort, 587);
    }
}

TEST_F(EmailWizard, WithoutAnAddressTheFirstFoundAccountIsSuggested)
{
    W w;
    fillAccount(w);
    // With no address the wizard takes the first account it finds in place of the caller's values:
    // the port goes from 587 to 25, IMAP to POP3, and the password "secret" to an empty box.
    w.Email.clear();
    run(w, [](W *d) {
        EXPECT_EQ(address(d)->Text(), QStringLiteral("claws@claws.example"));
        EXPECT_EQ(in<QLineEdit>(d, "txtName")->text(), QStringLiteral("Your name here"));
        EXPECT_EQ(in<QLineEdit>(d, "txtSMTPPort")->text(), QStringLiteral("25"));
        EXPECT_TRUE(in<QRadioButton>(d, "optIMAP0")->isChecked());
        EXPECT_TRUE(in<QCheckBox>(d, "chkAuthenticationRequired")->isChecked());
        EXPECT_EQ(in<QComboBox>(d, "cboOutgoingServer")->currentText(), QStringLiteral("smtp.claws.example"));
        EXPECT_EQ(in<QComboBox>(d, "cboIncomingServer")->currentText(), QStringLiteral("pop.claws.example"));
        EXPECT_EQ(in<QComboBox>(d, "cboLoginName")->currentText(), QStringLiteral("clawsuser"));
        EXPECT_EQ(in<QLineEdit>(d, "txtPassword")->text(), QString());
    }, "cmdCancel");
    // Cancelled, so the suggestions stayed in the controls: the fields still hold "Me" and 587.
    EXPECT_FALSE(w.OK);
    EXPECT_EQ(w.UserName, QStringLiteral("Me"));
    EXPECT_EQ(w.SMTPPort, 587);
}

TEST_F(EmailWizard, SuggestionsFromTheAddress)
{
    const struct {
        const char *why;
        const char *address;
        QStringList outgoing, incoming, login;
        const char *outgoingText, *incomingText, *loginText;
        bool authenticated;
    } cases[] = {
        {"an account's address in other letter case: that account", "EVO@EVO.EXAMPLE", {}, {}, {}, "smtp.evo.example",
         "imap.evo.example", "evouser", true},
        {"an account whose outgoing server holds the domain, its login without an at sign", "me@kde.example",
         {"smtp.kde.example"}, {"imap.kde.example"}, {"me", "me@kde.example"}, "smtp.kde.example", "imap.kde.example", "me",
         false},
        {"an account matched by domain whose login has an at sign: the whole address", "x@NODOT.example",
         {"smtp.nodot.example"}, {"imap.claws.example"}, {"x", "x@NODOT.example"}, "smtp.nodot.example",
         "imap.claws.example", "x@NODOT.example", false},
        {"no account of the domain: names made from it", "me@example.org", {"mail.example.org", "smtp.example.org"},
         {"mail.example.org", "pop.example.org", "pop3.example.org"}, {"me", "me@example.org"}, "mail.example.org",
         "mail.example.org", "me", false},
        {"an address still being typed: the first account with an outgoing server", "me@", {"smtp.tbird.example"},
         {"imap.tbird.example"}, {"", ""}, "smtp.tbird.example", "imap.tbird.example", "", false},
    };
    for (const auto &c : cases) {
        W w;
        fillAccount(w);
        // Starting from 0 makes the effect visible: the exact match in the first case ticks the
        // box, and the four others leave it alone.
        w.Authenticated = 0;
        run(w, [&](W *d) {
            type(d, QString::fromUtf8(c.address));
            auto *out = in<QComboBox>(d, "cboOutgoingServer");
            auto *inc = in<QComboBox>(d, "cboIncomingServer");
            auto *login = in<QComboBox>(d, "cboLoginName");
            EXPECT_EQ(entries(out), c.outgoing) << c.why;
            EXPECT_EQ(entries(inc), c.incoming) << c.why;
            EXPECT_EQ(entries(login), c.login) << c.why;
            EXPECT_EQ(out->currentText(), QString::fromUtf8(c.outgoingText)) << c.why;
            EXPECT_EQ(inc->currentText(), QString::fromUtf8(c.incomingText)) << c.why;
            EXPECT_EQ(login->currentText(), QString::fromUtf8(c.loginText)) << c.why;
            EXPECT_EQ(in<QCheckBox>(d, "chkAuthenticationRequired")->isChecked(), c.authenticated) << c.why;
            // The name, the port, POP or IMAP and the password are never suggested.
            EXPECT_EQ(in<QLineEdit>(d, "txtName")->text(), QStringLiteral("Me")) << c.why;
            EXPECT_EQ(in<QLineEdit>(d, "txtSMTPPort")->text(), QStringLiteral("587")) << c.why;
            EXPECT_TRUE(in<QRadioButton>(d, "optIMAP1")->isChecked()) << c.why;
            EXPECT_EQ(in<QLineEdit>(d, "txtPassword")->text(), QStringLiteral("secret")) << c.why;
        }, "cmdCancel");
    }
    // An empty name box takes the found account's name.
    W w;
    fillAccount(w);
    run(w, [](W *d) {
        // The order matters: the name is taken over when the box is empty at the moment the
        // address changes. In the cases above it held "Me" and was kept.
        in<QLineEdit>(d, "txtName")->clear();
        type(d, QStringLiteral("evo@evo.example"));
        EXPECT_EQ(in<QLineEdit>(d, "txtName")->text(), QStringLiteral("Evo Lution"));
    }, "cmdCancel");
}

// The button depends on the login and on one server: the outgoing one for a full account, the
// incoming one for an account that just receives. The servers are emptied in turn to show which of
// them counts.
TEST_F(EmailWizard, TestSettingsNeedsALoginAndTheServerThatIsTested)
{
    for (const bool incomingOnly : {false, true}) {
        W w;
        fillAccount(w);
        w.IncomingOnly = incomingOnly;
        run(w, [&](W *d) {
            auto *test = in<QPushButton>(d, "cmdTestSettings");
            auto *out = in<QComboBox>(d, "cboOutgoingServer");
            auto *inc = in<QComboBox>(d, "cboIncomingServer");
            auto *login = in<QComboBox>(d, "cboLoginName");
            EXPECT_TRUE(test->isEnabled());
            login->setEditText(QString());
            EXPECT_FALSE(test->isEnabled());
            login->setEditText(QStringLiteral(" "));
            EXPECT_TRUE(test->isEnabled()) << "blanks are text";
            out->setEditText(QString());
            // Without an outgoing server the button stays enabled for a receiving account alone.
            EXPECT_EQ(test->isEnabled(), incomingOnly);
            // Put back first, or a full account's button would still be disabled for this reason
            // when the incoming server is emptied.
            out->setEditText(QStringLiteral("smtp.example.com"));
            inc->setEditText(QString());
            EXPECT_EQ(test->isEnabled(), !incomingOnly);
        }, "cmdCancel");
    }
}

// Opens the real test dialog from the wizard and lets it run against working servers. It covers
// the whole way round: the controls into the dialog, its finding back into the controls, and from
// there into the caller's fields on Finish.
TEST_F(EmailWizard, TestSettingsTestsTheAccountAndTakesBackWhatTheTestChanged)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    SmtpServer smtp;
    SmtpServer::Options options;
    options.user = dovecot.user();
    options.password = dovecot.password();
    ASSERT_TRUE(smtp.start(options)) << smtp.errorString().toStdString();
    // The confirmation box comes up deep inside run(), so it is announced before the wizard is
    // shown.
    expect(QStringLiteral("Mail was sent from 'club@example.com'"), int(MessageBox::OK));
    W w;
    w.ToEmail = QStringLiteral("proof@example.com");
    run(w, [&](W *d) {
        press(d, "cmdNext");
        // Typed before the servers and the login, because the suggestions it sets off would
        // overwrite them.
        type(d, QStringLiteral("club@example.com"));
        in<QLineEdit>(d, "txtName")->setText(QStringLiteral("The Club"));
        in<QComboBox>(d, "cboOutgoingServer")->setEditText(QStringLiteral("127.0.0.1"));
        in<QLineEdit>(d, "txtSMTPPort")->setText(QString::number(smtp.port()));
        // Off although the SMTP server demands a login, so the test has something to change.
        in<QCheckBox>(d, "chkAuthenticationRequired")->setChecked(false);
        in<QComboBox>(d, "cboIncomingServer")->setEditText(QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort()));
        in<QRadioButton>(d, "optIMAP1")->setChecked(true);
        in<QComboBox>(d, "cboLoginName")->setEditText(dovecot.user());
        in<QLineEdit>(d, "txtPassword")->setText(dovecot.password());
        // Set by the inner handler, so a null after the press means that no test dialog came up.
        // Outside the handler the pointer is just compared, since the dialog may be gone by then.
        frmAccountTest *seen = nullptr;
        // Queued while the wizard's own handler is still running; the press on cmdTestSettings
        // below is what opens the dialog it waits for.
        OnNextModal([&](QDialog *dialog) {
            seen = qobject_cast<frmAccountTest *>(dialog);
            ASSERT_NE(seen, nullptr);
            EXPECT_EQ(seen->FromEmail, QStringLiteral("club@example.com"));
            EXPECT_EQ(seen->ToEmail, QStringLiteral("proof@example.com"));
            EXPECT_EQ(seen->OrgName, QStringLiteral("The Club"));
            EXPECT_EQ(seen->SMTPPort, smtp.port());
            EXPECT_EQ(seen->IMAP, 1);
            EXPECT_EQ(seen->Authenticated, 0);
            EXPECT_FALSE(seen->IncomingOnly);
            TRY_ASSERT_WITH_TIMEOUT(seen->runEnded(), 30000);
            EXPECT_EQ(seen->result(3), QStringLiteral("Success!"));
            press(seen, "cmdClose");
        });
        press(d, "cmdTestSettings");
        ASSERT_NE(seen, nullptr);
        // The server asked for a login: the test switched authentication on, and the wizard shows it.
        EXPECT_TRUE(in<QCheckBox>(d, "chkAuthenticationRequired")->isChecked());
    }, "cmdFinish");
    ASSERT_TRUE(smtp.waitForMessages(1));
    // The value the test found out has passed through the check box to the caller: it went in as 0
    // and comes back as 1.
    EXPECT_EQ(w.Authenticated, 1);
    EXPECT_EQ(w.SMTPPort, smtp.port());
    EXPECT_EQ(w.Email, QStringLiteral("club@example.com"));
}

// Texts go back with their blanks, and an emptied box gives an empty field in place of the old
// value or a suggestion.
TEST_F(EmailWizard, FinishWritesTheControlsBackAsTheyAre)
{
    W w;
    fillAccount(w);
    run(w, [](W *d) {
        in<QLineEdit>(d, "txtName")->setText(" New Org ");
        // Comes before the servers and the login, which it fills. The name is already set and not
        // empty, so it stays.
        type(d, "new@example.org");
        in<QComboBox>(d, "cboOutgoingServer")->setEditText("out.example.org ");
        in<QCheckBox>(d, "chkAuthenticationRequired")->setChecked(false);
        in<QLineEdit>(d, "txtSMTPPort")->setText("2525");
        in<QComboBox>(d, "cboIncomingServer")->setEditText("pop.example.org");
        in<QRadioButton>(d, "optIMAP0")->setChecked(true);
        // Clears the login that the new address has just suggested. The expected account below has
        // an empty login, so the empty box has to win.
        in<QComboBox>(d, "cboLoginName")->setEditText("");
        in<QLineEdit>(d, "txtPassword")->setText("pw");
        // Needed because Finish is disabled on the first page until Next has been pressed.
        press(d, "cmdNext");
    }, "cmdFinish");
    EXPECT_TRUE(w.OK);
    EXPECT_EQ(accountOf(w), (Account{" New Org ", "new@example.org", "out.example.org ", "pop.example.org", "", "pw", 0,
                                     0, 2525}));
    EXPECT_EQ(w.ToEmail, QStringLiteral("proof@example.com"));
}

TEST_F(EmailWizard, CancelEscAndTheCloseBoxKeepEveryField)
{
    // Three ways to leave without finishing. Each closes the wizard itself, so run() gets no
    // button.
    const std::function<void(W *)> closers[] = {
        [](W *d) { press(d, "cmdCancel"); },
        [](W *d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](W *d) { d->close(); },
    };
    for (const auto &close : closers) {
        W w;
        fillAccount(w);
        // Taken before the wizard is shown, so the comparison at the end is with what the caller
        // handed over.
        const Account given = accountOf(w);
        run(w, [&](W *d) {
            press(d, "cmdNext");
            in<QLineEdit>(d, "txtName")->setText("Changed");
            in<QComboBox>(d, "cboOutgoingServer")->setEditText("changed.example.com");
            in<QLineEdit>(d, "txtSMTPPort")->setText("1");
            close(d);
        }, nullptr);
        EXPECT_FALSE(w.OK);
        EXPECT_EQ(accountOf(w), given);
        // Leaving without Finish discards the account but still has to leave the window's position
        // in the registry, under the form's own key.
        EXPECT_TRUE(Registry::read(Registry::Root::CurrentUser, modExtLib::MetricsKey + QStringLiteral("\\frmEmailWizard"),
                                   QStringLiteral("Left"))
                        .isValid());
    }
}

TEST_F(EmailWizard, AddressAndPortTextsAsFinishReadsThem)
{
    // An invalid address comes back empty, while blanks around a valid one are kept. A port that
    // is empty or no number gives 25. Fractions are rounded with halves going to the even
    // neighbour: 25.5 becomes 26, but 24.5 becomes 24. -1 and 0 pass unchanged.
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
            press(d, "cmdNext");
            type(d, QString::fromUtf8(c.email));
            in<QLineEdit>(d, "txtSMTPPort")->setText(QString::fromUtf8(c.port));
        }, "cmdFinish");
        EXPECT_TRUE(w.OK) << c.email;
        EXPECT_EQ(w.Email, QString::fromUtf8(c.expectedEmail)) << c.email;
        EXPECT_EQ(w.SMTPPort, c.expectedPort) << c.port;
    }
}

// A port of the incoming server is given only as "host:port" in its box, so the box says so.
TEST_F(EmailWizard, TheIncomingServerBoxTellsHowToGiveAPort)
{
    W w;
    // Read without showing the wizard, so the tip has to be in place once the object is built.
    const QString tip = in<QComboBox>(&w, "cboIncomingServer")->toolTip();
    // Looks for an example of the form host, colon, digits, as in pop.example.com:995. A tip that
    // just speaks of a port would not match.
    EXPECT_TRUE(tip.contains(QRegularExpression(QStringLiteral("\\w[\\w.-]*:\\d+")))) << tip.toStdString();
    // The standard ports of POP3 and IMAP.
    for (const char *usual : {"110", "143"})
        EXPECT_TRUE(tip.contains(QLatin1String(usual))) << usual;
}

TEST_F(EmailWizard, APortThatDoesNotFitIsReportedAndTheRestStillWritten)
{
    W w;
    fillAccount(w);
    // The failed conversion raises an error box, which is answered with Ignore so that Finish
    // carries on.
    expect(QStringLiteral("An error in Brevant has occurred"), int(MessageBox::Ignore));
    run(w, [](W *d) {
        press(d, "cmdNext");
        // Larger than 2147483647, the largest value of the 32-bit port field.
        in<QLineEdit>(d, "txtSMTPPort")->setText("99999999999");
        in<QComboBox>(d, "cboLoginName")->setEditText("after");
    }, "cmdFinish");
    EXPECT_TRUE(w.OK);
    // The port keeps the caller's value, since there was none to put in its place. The new login
    // shows that the failure did not stop the other fields from being written.
    EXPECT_EQ(w.SMTPPort, 587);
    EXPECT_EQ(w.LoginName, QStringLiteral("after"));
}

TEST_F(EmailWizard, KeysSelectTextsAndOpenTheHelp)
{
    W w;
    fillAccount(w);
    run(w, [this](W *d) {
        press(d, "cmdNext");
        auto *name = in<QLineEdit>(d, "txtName");
        // Accepts a window that is not active, because the desktop may refuse to activate it and
        // the focus would then not arrive.
        TRY_ASSERT(name->hasFocus() || !d->isActiveWindow());
        name->setFocus();
        TRY_ASSERT(name->selectedText() == name->text() || !name->hasFocus());
        // Entered by the keyboard or by code, the whole name is selected; Ctrl+A selects it again.
        name->deselect();
        // With Shift held it is not the shortcut, so nothing may be selected. The selection was
        // removed before, or this check could not tell the difference.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(name->hasSelectedText());
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(name->selectedText(), QStringLiteral("Me"));
        QTest::keyClick(name, Qt::Key_F1);
        EXPECT_EQ(topics, QStringList{QStringLiteral("v2/mailing_list_settings.htm#account_wizard")});
        EXPECT_TRUE(d->isVisible());
    }, "cmdCancel");
}

// Three dialogs' worth of data are involved: the response settings open the wizard for one of
// their two mailboxes, and the mailbox edited must change on Finish alone while the other one
// stays as it was.
TEST_F(EmailWizard, ResponseMailboxesAreEditedIncomingOnlyAndTakenBackOnlyWhenFinished)
{
    struct Mailbox {
        QString email, login, password, server;
        qint32 imap;
        bool operator==(const Mailbox &) const = default;
    };
    // This and the next function bring the two mailboxes into one form, since the settings keep
    // them in separately named fields. The same checks then serve both.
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
        // Both are copied before the dialog opens, so the mailbox that is not edited can be
        // compared as well.
        const Mailbox givenSub = subscription(r), givenRem = removal(r);
        const Mailbox given = c.removalBox ? givenRem : givenSub;
        const bool finish = QLatin1String(c.closer) == QLatin1String("cmdFinish");
        QString shown;
        OnNextModal([&](QDialog *dialog) {
            // Queued before the settings button is pressed, because that press opens the wizard
            // and lasts until it has closed.
            OnNextModal([&](QDialog *inner) {
                auto *w = qobject_cast<W *>(inner);
                ASSERT_NE(w, nullptr);
                EXPECT_TRUE(w->IncomingOnly);
                EXPECT_EQ(Mailbox({w->Email, w->LoginName, w->LoginPassword, w->POPServer, w->IMAP}), given);
                press(w, "cmdNext");
                press(w, "cmdNext");
                EXPECT_EQ(w->currentPage(), 3) << "the outgoing server page is passed over";
                // Typed before the login and the server, so that its suggestions do not replace
                // them.
                type(w, "new@example.org");
                in<QComboBox>(w, "cboLoginName")->setEditText("newlogin");
                in<QLineEdit>(w, "txtPassword")->setText("newpw");
                in<QComboBox>(w, "cboIncomingServer")->setEditText("in.example.org");
                // Picks the protocol the mailbox does not have, so a value that was not taken back
                // shows up.
                in<QRadioButton>(w, given.imap ? "optIMAP0" : "optIMAP1")->setChecked(true);
                press(w, c.closer);
            });
            press(dialog, c.button);
            // Read while the settings are still open. The label must show the new address after
            // Finish and must not show it after Cancel.
            shown = in<QLabel>(dialog, c.removalBox ? "labRemoval" : "labSubscription")->text();
            // The settings themselves are cancelled in all four cases, yet the finished wizard's
            // values are expected in r: they are taken over when the wizard closes, not when the
            // settings do.
            press(dialog, "cmdCancel");
        });
        r.exec();
        const Mailbox changed{"new@example.org", "newlogin", "newpw", "in.example.org", given.imap ? 0 : 1};
        const Mailbox expected = finish ? changed : given;
        EXPECT_EQ(c.removalBox ? removal(r) : subscription(r), expected) << c.button << " " << c.closer;
        // The mailbox that was not opened must be as given, which would catch a result written to
        // the wrong one.
        EXPECT_EQ(c.removalBox ? subscription(r) : removal(r), c.removalBox ? givenSub : givenRem) << c.button;
        EXPECT_EQ(shown.contains(QStringLiteral("new@example.org")), finish) << c.button << " " << c.closer;
    }
}

TEST_F(EmailWizard, ATallWizardIsFittedToTheWorkAreaAndItsContentScrolls)
{
    // The window it is opened from is up, as the program's main window is: its frame tells
    // how large the wizard's frame will be.
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    W w(&owner);
    fillAccount(w);
    // A large system font, as on a small screen set to large text.
    QFont large = w.font();
    // Eight times the size, so a font of 9 points becomes 72 and the controls need more height
    // than the screen has.
    large.setPointSize(large.pointSize() * 8);
    w.setFont(large);
    QRect shownAt;
    QRect area;
    // Asked for after the font is set and before the wizard is shown, so it is the height the
    // controls need and not the one they were fitted to.
    const int least = w.minimumSizeHint().height();
    bool scrolls = false;
    run(w, [&](W *wizard) {
        area = wizard->screen()->availableGeometry();
        // The frame with its title bar is measured against the area that panels and task bars
        // leave free, so both have to fit.
        shownAt = wizard->frameGeometry();
        auto *scroll = wizard->findChild<QScrollArea *>();
        // It is not enough that a scroll area exists: it has to be visible and to contain
        // cmdFinish, so that the button can be reached by scrolling.
        scrolls = scroll && scroll->isVisible() && scroll->widget()->isAncestorOf(wizard->findChild<QWidget *>("cmdFinish"));
    }, "cmdCancel");
    // The wizard's controls need more height than this screen has.
    ASSERT_GT(least, area.height()) << "the test screen is too tall to show the fault";
    EXPECT_TRUE(area.contains(shownAt)) << shownAt.width() << "x" << shownAt.height() << " in " << area.width() << "x" << area.height();
    EXPECT_TRUE(scrolls);
}
