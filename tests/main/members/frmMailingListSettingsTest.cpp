/*
 * Tests the settings dialog of one mailing list: first its text rules as plain functions, then the
 * running dialog with its Sending Account and Response Settings sub-dialogs. The fixture's run()
 * fills a dialog, executes it and lets a callback act on it while it is modal, then returns it so
 * that the test can read what was kept. Sub-dialogs open from within that callback, so their
 * handlers are queued there, just before the button that opens them. Changes made in a sub-dialog
 * reach the settings dialog at once, and only its own OK keeps them. Questions and warnings are
 * collected in seen, opened dialogs in dialogs.
 */
#include "ListsFixture.h"

#include "main/members/frmThroughput.h"
#include "main/members/frmResponseSettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using D = frmMailingListSettings;

// These functions are static and work on their arguments alone, so no fixture, database or dialog
// is needed.
TEST(MailingListSettingsRules, SenderThroughputAndSampleLines)
{
    // The address alone decides whether a sender counts as configured: a name without an address
    // does not, while an address without a name is shown after an empty pair of quotes.
    EXPECT_EQ(D::SenderSummary("Org", ""), QStringLiteral("Not configured - click Sending Account"));
    EXPECT_EQ(D::SenderSummary("", "a@example.com"), QStringLiteral("\"\" (a@example.com)"));
    EXPECT_EQ(D::SenderSummary("Org", "a@example.com"), QStringLiteral("\"Org\" (a@example.com)"));
    // The three values follow different rules. In the second row 1 gives the singular "1 second"
    // and "1 minute", and a batch of 0 emails gives "n/a". In the third row 0 seconds is still a
    // real pause and reads "0 seconds", whereas 0 minutes reads "n/a".
    const struct {
        qint32 seconds, number, minutes;
        const char *values;
    } pacing[] = {
        {2, 50, 10, "2 seconds\r\n50\r\n10 minutes"},
        {1, 0, 1, "1 second\r\nn/a\r\n1 minute"},
        {0, 0, 0, "0 seconds\r\nn/a\r\nn/a"},
    };
    for (const auto &p : pacing)
        EXPECT_EQ(D::ThroughputValues(p.seconds, p.number, p.minutes), QLatin1String(p.values)) << p.values;
    // Three lines again, in the same order as the values, since the two texts are shown side by
    // side and have to match line for line.
    EXPECT_EQ(D::ThroughputLabels(),
              QStringLiteral("Pause between each email sent:\r\nEmail sent in each batch:\r\nPause between each batch:"));
    EXPECT_EQ(D::SampleLine(""), QStringLiteral("No address is set for sample issues."));
    EXPECT_EQ(D::SampleLine("p@example.com"), QStringLiteral("Sample issues are primarily sent to: 'p@example.com'"));
}

class SettingsDialog : public Lists
{
protected:
    // Shows the dialog with the fields given, runs `act` once it is up and gives the dialog back.
    std::unique_ptr<D> run(const MailingListFields &fields, const std::function<void(D *)> &act,
                           const QString &name = QStringLiteral("List"))
    {
        // The settings go in before exec(), because the dialog loads its controls from them when
        // it comes up. exec() returns only when the dialog closes, so act must end by closing it
        // with a button, a key, close() or reject().
        auto d = std::make_unique<D>();
        d->MailingListName = name;
        d->MailingListID = 1;
        d->setWorkingFolder(w->m_sWorkingFolder);
        d->fields() = fields;
        // Capturing by reference works here because the handler runs inside the exec() below,
        // while act and d still exist.
        onNextModal([&](QDialog *) { act(d.get()); });
        d->exec();
        return d;
    }

    // A complete account on top of a new list's defaults: outgoing and incoming server, login,
    // address and sender name. The pacing of 2 seconds, 50 emails and 10 minutes seen in the tests
    // comes from those defaults. Cases then change just the field they are about.
    static MailingListFields withAccount()
    {
        MailingListFields f = MailingListFields::NewList(QStringLiteral("proof@example.com"));
        f.SendingSMTPServer = "smtp.example.com";
        f.SendingPOPServer = "pop.example.com";
        f.SendingLoginName = "me";
        f.SendingEmail = "me@example.com";
        f.SendingOrgName = "Me";
        return f;
    }

    // The Sending Account dialog: what its account wizard would leave in its fields, then the button.
    void answerAccount(std::function<void(frmThroughput *)> wizard, const char *button)
    {
        // The handler runs after this function has returned, when the account dialog opens, so the
        // wizard and the button name are captured by value.
        onNextModal([wizard, button](QDialog *dialog) {
            auto *account = qobject_cast<frmThroughput *>(dialog);
            ASSERT_NE(account, nullptr);
            if (wizard) {
                wizard(account);
                // The fields were written directly rather than through the dialog's controls, so
                // Refresh follows them before the button is pressed. Without a wizard the dialog
                // is left as it opened.
                account->Refresh();
            }
            press(account, button);
        });
    }
};

TEST_F(SettingsDialog, LoadsTheFieldsIntoItsControls)
{
    MailingListFields f = withAccount();
    // Switches monitoring on, which the tick, the enabled Response Settings button and the
    // response summary below all depend on.
    f.SubscriptionUseBVN = 1;
    run(f, [](D *d) {
        EXPECT_EQ(in<QLineEdit>(d, "txtMailingListName")->text(), QStringLiteral("List"));
        EXPECT_EQ(in<QLabel>(d, "labSample")->text(), QStringLiteral("Sample issues are primarily sent to: 'proof@example.com'"));
        EXPECT_EQ(in<QLabel>(d, "labSendingEmail")->text(), QStringLiteral("\"Me\" (me@example.com)"));
        EXPECT_EQ(in<QLabel>(d, "labThroughputValues")->text(), QStringLiteral("2 seconds\r\n50\r\n10 minutes"));
        EXPECT_FALSE(in<QRadioButton>(d, "optSendingMode2")->isVisible());
        EXPECT_TRUE(in<QRadioButton>(d, "optSendingMode0")->isChecked());
        EXPECT_TRUE(in<QPushButton>(d, "cmdSendingAccount")->isEnabled());
        EXPECT_TRUE(in<QCheckBox>(d, "chkUseBrevant")->isChecked());
        EXPECT_TRUE(in<QCheckBox>(d, "chkUseBrevant")->isEnabled());
        EXPECT_TRUE(in<QPushButton>(d, "cmdResponseSettings")->isEnabled());
        // With no additional mailboxes in use there is a single line, and the value beside it is
        // the sending account's own address. Separate subscription and removal mailboxes give two
        // lines instead.
        EXPECT_EQ(in<QLabel>(d, "labResponse")->text(), QStringLiteral("All responses:"));
        EXPECT_EQ(in<QLabel>(d, "labEmailValues")->text(), QStringLiteral("me@example.com"));
        d->reject();
    });
}

TEST_F(SettingsDialog, WithoutAnAccountMonitoringCannotBeSwitchedOn)
{
    // A new list has a sample address but no sending account, so there is no mailbox to read
    // replies from and the tick box is disabled along with what depends on it.
    run(MailingListFields::NewList(QStringLiteral("p@example.com")), [](D *d) {
        EXPECT_EQ(in<QLabel>(d, "labSendingEmail")->text(), QStringLiteral("Not configured - click Sending Account"));
        EXPECT_FALSE(in<QCheckBox>(d, "chkUseBrevant")->isEnabled());
        EXPECT_FALSE(in<QPushButton>(d, "cmdResponseSettings")->isEnabled());
        EXPECT_FALSE(in<QLabel>(d, "labResponse")->isVisible());
        d->reject();
    });
}

TEST_F(SettingsDialog, OKHandsBackTheNameModeAndMonitoring)
{
    const struct {
        // An empty name is not accepted and the one given to the dialog, "List", stays. Two spaces
        // are not empty and come back as typed, so the name is not trimmed.
        const char *typed;
        const char *expected;
    } names[] = {{"Renamed", "Renamed"}, {"", "List"}, {"  ", "  "}};
    for (const auto &n : names) {
        const auto d = run(withAccount(), [&](D *dlg) {
            in<QLineEdit>(dlg, "txtMailingListName")->setText(QLatin1String(n.typed));
            // Set by code and not by a click, so no warning is queued here; ticking by hand has
            // its own test further down.
            in<QCheckBox>(dlg, "chkUseBrevant")->setChecked(true);
            press(dlg, "cmdOK");
        });
        EXPECT_TRUE(d->OK) << n.typed;
        EXPECT_EQ(d->MailingListName, QLatin1String(n.expected));
        EXPECT_EQ(d->SubscriptionUseBVN, 1);
        EXPECT_EQ(d->SendingMode, 0);
    }
}

TEST_F(SettingsDialog, AListSentByTheDeliveryServiceKeepsItsModeUntilThePersonalAccountIsChosen)
{
    MailingListFields f = withAccount();
    f.SendingMode = 2;
    // OK without touching the choice must not turn mode 2 into 0, even though the dialog was
    // otherwise accepted.
    auto kept = run(f, [](D *d) { press(d, "cmdOK"); });
    EXPECT_EQ(kept->SendingMode, 2);
    auto changed = run(f, [](D *d) {
        // In mode 2 the personal account is not used, so its button is disabled until that choice
        // is made. Choosing it enables the button at once, before OK.
        EXPECT_FALSE(in<QPushButton>(d, "cmdSendingAccount")->isEnabled());
        press(d, "optSendingMode0");
        EXPECT_TRUE(in<QPushButton>(d, "cmdSendingAccount")->isEnabled());
        press(d, "cmdOK");
    });
    EXPECT_EQ(changed->SendingMode, 0);
}

TEST_F(SettingsDialog, CancelDiscardsWhatTheSubDialogsChanged)
{
    // Kept unchanged as the reference for the comparison after each way of closing.
    const MailingListFields given = withAccount();
    const struct {
        const char *name;
        std::function<void(SettingsDialog *, D *)> act;
    } closes[] = {
        {"Cancel", [](SettingsDialog *, D *d) { press(d, "cmdCancel"); }},
        {"Escape", [](SettingsDialog *, D *d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](SettingsDialog *, D *d) { d->close(); }},
    };
    for (const auto &c : closes) {
        const auto d = run(given, [&](D *dlg) {
            // A new account through the Sending Account dialog's wizard, and a new sample address.
            answerAccount([](frmThroughput *a) {
                a->SendingEmail = "other@example.com";
                a->SendingSMTPServer = "smtp.other.example.com";
            }, "cmdOK");
            press(dlg, "cmdSendingAccount");
            // Shows that the new account has really reached the dialog's fields. Without this and
            // the same check on the sample address, the comparison at the end could pass simply
            // because nothing had changed.
            EXPECT_EQ(dlg->SendingEmail, QStringLiteral("other@example.com"));
            proofAnswer = QStringLiteral("new-proof@example.com");
            press(dlg, "cmdSampleSettings");
            EXPECT_EQ(dlg->SendingEmailPreview, QStringLiteral("new-proof@example.com"));
            c.act(this, dlg);
        });
        EXPECT_FALSE(d->OK) << c.name;
        // Compares the whole set of fields, so a single value left over from either sub-dialog
        // fails the case.
        EXPECT_EQ(d->fields(), given) << c.name;
        EXPECT_EQ(d->MailingListName, QStringLiteral("List")) << c.name;
    }
}

TEST_F(SettingsDialog, TheSendingAccountNeedsASampleAddressFirst)
{
    MailingListFields f = withAccount();
    f.SendingEmailPreview.clear();
    // No valid address: the message, and the account dialog never opens.
    proofAnswer = QStringLiteral("not an address");
    expect(QStringLiteral("You didn't set up the sample issue email address for this mailing list."), int(MessageBox::OK));
    run(f, [&](D *d) {
        press(d, "cmdSendingAccount");
        // The rejected text is not stored; the address stays empty and the label keeps saying so.
        EXPECT_EQ(d->SendingEmailPreview, QString());
        EXPECT_EQ(in<QLabel>(d, "labSample")->text(), QStringLiteral("No address is set for sample issues."));
        d->reject();
    });
    // Looks for the account dialog by name because the settings dialog may be recorded in the same
    // list, so the list need not be empty.
    EXPECT_TRUE(std::find(dialogs.begin(), dialogs.end(), QStringLiteral("frmThroughput")) == dialogs.end());

    // A valid one is taken at once and the account dialog follows.
    proofAnswer = QStringLiteral("first@example.com");
    const auto d = run(f, [&](D *dlg) {
        // No wizard and Cancel: the account dialog merely opens and closes. The sample address was
        // taken before it opened, so cancelling does not undo it.
        answerAccount({}, "cmdCancel");
        press(dlg, "cmdSendingAccount");
        EXPECT_EQ(in<QLabel>(dlg, "labSample")->text(), QStringLiteral("Sample issues are primarily sent to: 'first@example.com'"));
        press(dlg, "cmdOK");
    });
    EXPECT_EQ(d->SendingEmailPreview, QStringLiteral("first@example.com"));
    EXPECT_EQ(dialogs.back(), QStringLiteral("frmThroughput"));
}

TEST_F(SettingsDialog, TheSendingAccountDecidesWhetherRepliesCanBeMonitored)
{
    MailingListFields f = withAccount();
    f.SubscriptionUseBVN = 1;
    // The two conditions act separately. Without an incoming server the box is disabled but keeps
    // its tick; without a sender address the box stays enabled but loses its tick. The Response
    // Settings button needs both, so it is enabled only in the first case.
    const struct {
        const char *name;
        const char *email;
        const char *pop;
        bool enabled;
        bool ticked;
        const char *sender;
    } cases[] = {
        {"complete account", "me@example.com", "pop.example.com", true, true, "\"Me\" (me@example.com)"},
        {"no incoming server", "me@example.com", "", false, true, "\"Me\" (me@example.com)"},
        {"no sender address", "", "pop.example.com", true, false, "Not configured - click Sending Account"},
    };
    for (const auto &c : cases) {
        run(f, [&](D *d) {
            // The wizard's result comes back even though the account dialog is left with Cancel;
            // that button does not take back what the wizard has set.
            answerAccount([&](frmThroughput *a) {
                a->SendingEmail = QLatin1String(c.email);
                a->SendingPOPServer = QLatin1String(c.pop);
            }, "cmdCancel");
            press(d, "cmdSendingAccount");
            EXPECT_EQ(in<QCheckBox>(d, "chkUseBrevant")->isEnabled(), c.enabled) << c.name;
            EXPECT_EQ(in<QCheckBox>(d, "chkUseBrevant")->isChecked(), c.ticked) << c.name;
            EXPECT_EQ(in<QPushButton>(d, "cmdResponseSettings")->isEnabled(), c.enabled && c.ticked) << c.name;
            EXPECT_EQ(in<QLabel>(d, "labSendingEmail")->text(), QLatin1String(c.sender)) << c.name;
            d->reject();
        });
    }
}

TEST_F(SettingsDialog, TickingMonitoringByHandWarnsOnce)
{
    run(withAccount(), [&](D *d) {
        // The answer also ticks the box that stops the warning from being shown again, which the
        // third click below relies on.
        expect(QStringLiteral("Brevant will, by default, delete all messages"), QVariantMap{{"choice", 0}, {"dontShow", true}});
        QTest::mouseClick(in<QCheckBox>(d, "chkUseBrevant"), Qt::LeftButton);
        // back() on an empty container is undefined, so the test stops here if no question came.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().formName, QStringLiteral("frmDontShow"));
        EXPECT_EQ(seen.back().title, QStringLiteral("Receive Email Responses"));
        EXPECT_TRUE(in<QPushButton>(d, "cmdResponseSettings")->isEnabled());
        EXPECT_TRUE(in<QLabel>(d, "labResponse")->isVisible());
        // Unticking hides and empties the summary and never warns; once silenced, no warning.
        QTest::mouseClick(in<QCheckBox>(d, "chkUseBrevant"), Qt::LeftButton);
        EXPECT_FALSE(in<QLabel>(d, "labResponse")->isVisible());
        EXPECT_EQ(in<QLabel>(d, "labEmailValues")->text(), QString());
        EXPECT_FALSE(in<QPushButton>(d, "cmdResponseSettings")->isEnabled());
        // Monitoring is ticked a second time. The warning was silenced on the first tick, so this
        // click must not add to the total checked after the dialog closes.
        QTest::mouseClick(in<QCheckBox>(d, "chkUseBrevant"), Qt::LeftButton);
        d->reject();
    });
    EXPECT_EQ(seen.size(), 2u); // the proof question at start-up, then the one warning
}

// The box says what happens to the account's messages on the server by the way the account
// is read: over POP3 they are deleted unless the list says otherwise, over IMAP never.
TEST_F(SettingsDialog, TickingMonitoringSaysWhatHappensForTheAccountsProtocol)
{
    const struct {
        const char *protocol;
        qint32 imap;
        const char *says;
        const char *neverSays;
    } cases[] = {
        {"POP3", 0, "Brevant will, by default, delete all messages", "deletes nothing"},
        {"IMAP", 1, "over IMAP and deletes nothing off the server", "delete all messages"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.protocol);
        MailingListFields f = withAccount();
        f.SendingIMAP = c.imap;
        // Drops what the previous case asked, so that the last entry read below belongs to this
        // one.
        seen.clear();
        run(f, [&](D *d) {
            // dontShow stays false: silencing the warning in the POP3 case would keep it from
            // appearing in the IMAP case.
            expect(QString::fromLatin1(c.says), QVariantMap{{"choice", 0}, {"dontShow", false}});
            QTest::mouseClick(in<QCheckBox>(d, "chkUseBrevant"), Qt::LeftButton);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back().formName, QStringLiteral("frmDontShow"));
            EXPECT_EQ(seen.back().title, QStringLiteral("Receive Email Responses"));
            // Checks the opposite statement too, since a text that contained both would pass the
            // check for the expected words alone.
            EXPECT_FALSE(seen.back().text.contains(QLatin1String(c.neverSays))) << seen.back().text.toStdString();
            d->reject();
        });
    }
}

// A mailbox that the Sending Account or the Response Settings dialog leaves read over POP3, that
// was not before, is emptied by the next fetch while monitoring is on: the warning that ticking
// monitoring gives for POP3 comes as soon as the dialog has closed, before anything is kept or
// fetched. A mailbox read as before, one read over IMAP, and a list that does not monitor get none.
TEST_F(SettingsDialog, AMailboxTurnedToPop3WhileMonitoringIsOnIsWarnedOf)
{
    using Change = std::function<void(D *)>;
    // The Sending Account dialog with the account its wizard would leave.
    const auto account = [this](std::function<void(frmThroughput *)> wizard) -> Change {
        // Nothing happens yet: this returns an action that queues the answer and presses the
        // button once the case's dialog is open. The wizard is copied into it because the action
        // outlives this call.
        return [this, wizard](D *d) {
            answerAccount(wizard, "cmdOK");
            press(d, "cmdSendingAccount");
        };
    };
    // The Response Settings dialog with the mailboxes its wizards would leave, then its button.
    const auto response = [this](std::function<void(frmResponseSettings *)> wizards, const char *button) -> Change {
        return [this, wizards, button](D *d) {
            onNextModal([wizards, button](QDialog *dialog) {
                auto *r = qobject_cast<frmResponseSettings *>(dialog);
                ASSERT_NE(r, nullptr);
                // The mailboxes are changed before the button is pressed, so a case that cancels
                // still leaves the dialog with changed mailboxes.
                wizards(r);
                press(r, button);
            });
            press(d, "cmdResponseSettings");
        };
    };
    const auto tickOtherAccounts = [](frmResponseSettings *r) { in<QCheckBox>(r, "chkOtherAccounts")->setChecked(true); };
    const auto untickOtherAccounts = [](frmResponseSettings *r) { in<QCheckBox>(r, "chkOtherAccounts")->setChecked(false); };
    // A mailbox counts as the same one by its server, login and protocol. Changing the login from
    // "me" to "you" on the POP3 server makes it another mailbox and warns; changing the password
    // from "secret" to "new" does not. The additional mailboxes matter only while OtherAccounts is
    // on: turning one to POP3 while it is off gives no warning, but switching them on with one
    // already read over POP3 does.
    const struct {
        const char *why;
        std::function<void(MailingListFields &)> given;
        Change change;
        bool warned;
    } cases[] = {
        {"the list's account turned from IMAP to POP3", [](MailingListFields &f) { f.SendingIMAP = 1; },
         account([](frmThroughput *a) { a->SendingIMAP = 0; }), true},
        {"its first incoming server, read over POP3", [](MailingListFields &f) { f.SendingPOPServer.clear(); },
         account([](frmThroughput *a) { a->SendingPOPServer = "pop.example.com"; }), true},
        {"another POP3 server", [](MailingListFields &) {},
         account([](frmThroughput *a) { a->SendingPOPServer = "pop.other.example.com"; }), true},
        {"another login on the POP3 server", [](MailingListFields &) {}, account([](frmThroughput *a) { a->SendingLoginName = "you"; }),
         true},
        {"the same POP3 mailbox, its password changed", [](MailingListFields &) {},
         account([](frmThroughput *a) { a->SendingPassword = "new"; }), false},
        {"the account still read over IMAP", [](MailingListFields &f) { f.SendingIMAP = 1; },
         account([](frmThroughput *a) { a->SendingPOPServer = "imap.other.example.com"; }), false},
        {"the account turned from POP3 to IMAP", [](MailingListFields &) {}, account([](frmThroughput *a) { a->SendingIMAP = 1; }),
         false},
        {"a list that does not monitor", [](MailingListFields &f) { f.SendingIMAP = 1; f.SubscriptionUseBVN = 0; },
         account([](frmThroughput *a) { a->SendingIMAP = 0; }), false},
        {"the subscription mailbox turned to POP3", [](MailingListFields &) {},
         response([](frmResponseSettings *r) { r->SubscriptionIMAP = 0; }, "cmdOK"), true},
        {"the removal mailbox turned to POP3, the dialog cancelled", [](MailingListFields &) {},
         response([](frmResponseSettings *r) { r->SubscriptionRemoveIMAP = 0; }, "cmdCancel"), true},
        {"the additional mailboxes, one read over POP3, used from now on",
         [](MailingListFields &f) { f.OtherAccounts = 0; f.SubscriptionIMAP = 0; }, response(tickOtherAccounts, "cmdOK"), true},
        {"the additional mailboxes no longer used", [](MailingListFields &) {}, response(untickOtherAccounts, "cmdOK"), false},
        {"an additional mailbox turned to POP3 while they are not used",
         [](MailingListFields &f) { f.OtherAccounts = 0; }, response([](frmResponseSettings *r) { r->SubscriptionIMAP = 0; }, "cmdOK"),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The common starting point: monitoring on, the list's own account read over POP3 and both
        // additional mailboxes read over IMAP. Setting one of their IMAP flags to 0 is then enough
        // to produce a mailbox newly read over POP3.
        MailingListFields f = withAccount();
        f.SubscriptionUseBVN = 1;
        f.SendingPassword = "secret";
        f.OtherAccounts = 1;
        f.SubscriptionPOPServer = "imap.example.com";
        f.SubscriptionSubscribeLogin = "join";
        f.SubscriptionSubscribeEmail = "join@example.com";
        f.SubscriptionIMAP = 1;
        f.SubscriptionRemovePOPServer = "imap.example.com";
        f.SubscriptionRemoveLogin = "leave";
        f.SubscriptionRemoveEmail = "leave@example.com";
        f.SubscriptionRemoveIMAP = 1;
        // Applied last, so that a case can override the starting values, for instance by switching
        // monitoring off again.
        c.given(f);
        seen.clear();
        // An answer that a failed case did not use must not be left to serve the next one.
        expected.clear();
        if (c.warned)
            expect(QStringLiteral("Brevant will, by default, delete all messages"), QVariantMap{{"choice", 0}, {"dontShow", false}});
        const auto d = run(f, [&](D *dlg) {
            c.change(dlg);
            // Checked before OK is pressed: the warning must already have come when the sub-dialog
            // closed. A warning given only on OK would fail here.
            ASSERT_NO_FATAL_FAILURE(checkAllShown());
            press(dlg, "cmdOK");
        });
        // Other questions, such as the one for the sample address, are recorded in seen as well,
        // so the warnings are picked out by form and title.
        const auto warnings = std::count_if(seen.begin(), seen.end(), [](const MessageBox::Request &r) {
            return r.formName == QLatin1String("frmDontShow") && r.title == QLatin1String("Receive Email Responses");
        });
        // The exact number matters: a second warning on OK would make it 2 and fail as much as a
        // missing one.
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
        EXPECT_TRUE(d->OK);
    }
}

TEST_F(SettingsDialog, ResponseSettingsBringBackMailboxesAndTexts)
{
    MailingListFields f = withAccount();
    f.SubscriptionUseBVN = 1;
    const auto d = run(f, [&](D *dlg) {
        onNextModal([](QDialog *dialog) {
            auto *r = qobject_cast<frmResponseSettings *>(dialog);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->MailingListID, 1);
            // Written straight to the fields and left with Cancel, yet expected back in the
            // settings dialog, as with the account wizard.
            r->OtherAccounts = 1;
            r->SubscriptionSubscribeEmail = "join@example.com";
            r->SubscriptionRemoveEmail = "leave@example.com";
            r->SubscriptionSubscribeSubjectLine = "Hello";
            press(r, "cmdCancel");
        });
        press(dlg, "cmdResponseSettings");
        // Turning on the additional mailboxes replaces "All responses:" with one line for each
        // purpose, and the addresses follow in the same order.
        EXPECT_EQ(in<QLabel>(dlg, "labResponse")->text(), QStringLiteral("Subscription:\r\nRemove:"));
        EXPECT_EQ(in<QLabel>(dlg, "labEmailValues")->text(), QStringLiteral("join@example.com\r\nleave@example.com"));
        press(dlg, "cmdOK");
    });
    // The reply text is not shown in the summary, so it is checked on the returned dialog, after
    // OK has kept it.
    EXPECT_EQ(d->SubscriptionSubscribeSubjectLine, QStringLiteral("Hello"));
    EXPECT_EQ(d->SubscriptionRemoveEmail, QStringLiteral("leave@example.com"));
}

TEST_F(SettingsDialog, HelpAndSelectAllKeys)
{
    run(withAccount(), [&](D *d) {
        QLineEdit *name = in<QLineEdit>(d, "txtMailingListName");
        name->setFocus();
        // Starts with the cursor inside the text and nothing selected, so that a selection
        // afterwards can only come from the key.
        name->setCursorPosition(1);
        // With Shift held as well the combination is a different one and must leave the text
        // unselected.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(name->hasSelectedText());
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(name->selectedText(), QStringLiteral("List"));
        // Only the release is sent, without a press, so the help has to react to the key being let
        // go, and to do so with Shift held.
        QTest::keyRelease(name, Qt::Key_F1, Qt::ShiftModifier);
        d->reject();
    });
    // A single entry also shows that neither of the earlier key combinations opened the help.
    EXPECT_EQ(topics, QStringList({"v2/mailing_list_settings.htm"}));
}

}
