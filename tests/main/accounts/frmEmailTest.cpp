/*
 * Checks the dialog that asks for a sample address: which address it proposes, when its button
 * cmdClose is enabled, and what EmailAddress holds after Enter, Escape or F1. run() shows the
 * dialog, waits until it is active, passes the address picker and its line edit to the test's
 * callback and returns the field afterwards. It rejects a dialog that the callback left open, so
 * the caller's own value comes back in that case.
 */
#include "AccountsFixture.h"

#include "main/accounts/Email.h"
#include "main/members/frmEmail.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using SampleAddress = AccountsTest;

namespace {

// Shows the dialog, lets `act` work once it is active, and answers what EmailAddress then holds.
QString run(frmEmail &d, const std::function<void(frmEmail *, Email *, QLineEdit *)> &act)
{
    OnNextModal([act](QDialog *dialog) {
        auto *f = qobject_cast<frmEmail *>(dialog);
        ASSERT_NE(f, nullptr);
        dialog->activateWindow();
        // The simulated keys are meant for an active window with its focus in place, so the
        // callback has to wait for this.
        TRY_ASSERT(dialog->isActiveWindow());
        auto *picker = f->findChild<Email *>(QStringLiteral("Email1"));
        ASSERT_NE(picker, nullptr);
        // Lets the event loop finish what showing the dialog has queued before the callback looks
        // at the controls.
        QTest::qWait(20);
        act(f, picker, picker->comboBox()->lineEdit());
        // Needed where Enter was ignored, as for "typed@": without it exec() would not return.
        if (dialog->isVisible())
            dialog->reject();
    });
    d.exec();
    return d.EmailAddress;
}

}

TEST_F(SampleAddress, AValidPresetIsShownSelectedAndEnterReturnsIt)
{
    frmEmail d;
    d.EmailAddress = QStringLiteral("proof@example.com");
    EXPECT_EQ(run(d, [](frmEmail *f, Email *picker, QLineEdit *edit) {
                  EXPECT_EQ(f->windowTitle(), QStringLiteral("Sample Issue Email Address"));
                  EXPECT_EQ(picker->Text(), QStringLiteral("proof@example.com"));
                  // Polled, because the selection may be made a little after the dialog has become
                  // active.
                  TRY_ASSERT_EQ(edit->selectedText(), QStringLiteral("proof@example.com"));
                  EXPECT_TRUE(f->findChild<QPushButton *>("cmdClose")->isEnabled());
                  QTest::keyClick(edit, Qt::Key_Return);
              }),
              QStringLiteral("proof@example.com"));
}

TEST_F(SampleAddress, OKFollowsTheValidityOfTheText)
{
    const struct {
        const char *why;
        bool emptyHome;
        const char *preset;
        const char *typed; // null: type nothing
        bool okEnabled;
        const char *returned;
    } cases[] = {
        {"an invalid preset gives way to the first address found", false, "no address", nullptr, true, "claws@claws.example"},
        {"no account and no preset: OK waits for an address", true, "", nullptr, false, ""},
        {"a typed address enables OK", true, "", "typed@example.com", true, "typed@example.com"},
        {"blanks around a valid address keep it valid and come back", true, "", " typed@example.com ", true,
         " typed@example.com "},
        {"a text that is no address keeps OK disabled, and Enter does nothing", false, "", "typed@", false, ""},
    };
    for (const auto &c : cases) {
        // The home directory decides which accounts can be found. It is set anew for each case,
        // before the dialog is built, because the empty home of one case would otherwise carry
        // over to the next.
        if (c.emptyHome)
            useEmptyHome();
        else
            useHome(home->path());
        frmEmail d;
        d.EmailAddress = QString::fromUtf8(c.preset);
        const QString back = run(d, [&](frmEmail *f, Email *, QLineEdit *edit) {
            if (c.typed) {
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromUtf8(c.typed));
            }
            EXPECT_EQ(f->findChild<QPushButton *>("cmdClose")->isEnabled(), c.okEnabled) << c.why;
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // Without OK the caller's value stays.
        EXPECT_EQ(back, QString::fromUtf8(*c.returned ? c.returned : c.preset)) << c.why;
    }
}

TEST_F(SampleAddress, EscCancelsAndF1OpensTheHelpWithoutClosing)
{
    frmEmail d;
    d.EmailAddress = QStringLiteral("keep@example.com");
    // The typed address is valid and Enter would return it. Escape has to drop it and leave the
    // preset in place.
    EXPECT_EQ(run(d, [this](frmEmail *f, Email *, QLineEdit *edit) {
                  edit->selectAll();
                  QTest::keyClicks(edit, QStringLiteral("other@example.com"));
                  QTest::keyClick(edit, Qt::Key_F1);
                  EXPECT_EQ(topics, QStringList{QStringLiteral("v2/initial_set_up.htm")});
                  EXPECT_TRUE(f->isVisible());
                  EXPECT_EQ(edit->text(), QStringLiteral("other@example.com"));
                  QTest::keyClick(edit, Qt::Key_Escape);
                  EXPECT_FALSE(f->isVisible());
              }),
              QStringLiteral("keep@example.com"));
}
