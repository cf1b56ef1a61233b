/*
 * Runs the dialog that edits the subjects and bodies of the subscribe and remove confirmations,
 * and checks which texts come back for each way of closing it. The run() helper fills the dialog's
 * four public fields, executes it modally, performs the test's actions from inside its event loop
 * and returns the fields afterwards. Tests then compare that list with what they gave, by
 * position: subscribe subject, subscribe body, remove subject, remove body.
 */
#include "ListsFixture.h"

#include "main/members/frmConfirmationText.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class ConfirmationText : public Lists
{
protected:
    void SetUp() override
    {
        Lists::SetUp();
        // The hook is static and holds this fixture's pointer, so TearDown has to clear it before
        // the fixture is gone.
        frmConfirmationText::setHelpHook([this](const QString &topic) { topics << topic; });
    }
    void TearDown() override
    {
        frmConfirmationText::setHelpHook({});
        Lists::TearDown();
    }

    // Shows the dialog with the four texts, runs `act` once it is up, gives the fields back.
    QStringList run(const std::function<void(frmConfirmationText *)> &act, const QStringList &given = kGiven)
    {
        frmConfirmationText d;
        d.SubscriptionSubscribeSubjectLine = given[0];
        d.SubscriptionSubscribeConfirmation = given[1];
        d.SubscriptionRemoveSubjectLine = given[2];
        d.SubscriptionRemoveConfirmation = given[3];
        // exec() blocks, so the actions are started by a timer that fires once the dialog's event
        // loop runs. The captured references stay valid because exec() returns before this
        // function's locals go away.
        QTimer::singleShot(0, &d, [&] {
            // Focus and key events need a window that is really on screen.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            act(&d);
            // Without this, an action that leaves the dialog open would keep exec() from ever
            // returning.
            if (d.isVisible())
                d.reject();
        });
        d.exec();
        return {d.SubscriptionSubscribeSubjectLine, d.SubscriptionSubscribeConfirmation, d.SubscriptionRemoveSubjectLine,
                d.SubscriptionRemoveConfirmation};
    }

    // The bodies use CR LF and one has a blank line, while a QPlainTextEdit hands out plain line
    // feeds. An exact match therefore also covers the line endings.
    static inline const QStringList kGiven = {"Welcome", "Line one\r\nLine two", "Goodbye", "Gone\r\n\r\nfor good"};
    // Types at the cursor, which must stand at the end with nothing selected for "Goodbye" to
    // become "Goodbye!".
    static void type(frmConfirmationText *d, const char *box, const QString &text)
    {
        QWidget *w = in<QWidget>(d, box);
        w->setFocus();
        QTest::keyClicks(w, text);
    }
};

TEST_F(ConfirmationText, UntouchedTextsComeBackExactly)
{
    const struct {
        const char *name;
        std::function<void(frmConfirmationText *)> close;
    } closes[] = {
        {"OK", [](frmConfirmationText *d) { press(d, "cmdOK"); }},
        {"close box", [](frmConfirmationText *d) { d->close(); }},
        {"Cancel", [](frmConfirmationText *d) { press(d, "cmdCancel"); }},
    };
    // No save question is queued for any of these, the close box included, because nothing was
    // changed.
    for (const auto &c : closes)
        EXPECT_EQ(run(c.close), kGiven) << c.name;
    // Empty texts stay empty: the window puts in no text of its own.
    const QStringList empty = {"", "", "", ""};
    EXPECT_EQ(run([](frmConfirmationText *d) { press(d, "cmdOK"); }, empty), empty);
    EXPECT_TRUE(seen.size() == 1u); // only the proof question at start-up
}

TEST_F(ConfirmationText, AChangeIsKeptOnlyByOKOrYes)
{
    const struct {
        const char *name;
        std::function<void(frmConfirmationText *)> close;
        QVariant answer; // to the save question; invalid when none may come
        bool kept;
    } cases[] = {
        {"OK", [](frmConfirmationText *d) { press(d, "cmdOK"); }, QVariant(), true},
        {"Cancel", [](frmConfirmationText *d) { press(d, "cmdCancel"); }, QVariant(), false},
        {"Escape", [](frmConfirmationText *d) { QTest::keyClick(d, Qt::Key_Escape); }, QVariant(), false},
        {"close box, Yes", [](frmConfirmationText *d) { d->close(); }, int(MessageBox::Yes), true},
        {"close box, No", [](frmConfirmationText *d) { d->close(); }, int(MessageBox::No), false},
    };
    for (const auto &c : cases) {
        // Queued before run(), since the question comes up while the dialog is closing inside it.
        // OK, Cancel and Escape ask nothing.
        if (c.answer.isValid())
            expect(QStringLiteral("You changed the content in this window. Did you want to save your changes?"), c.answer);
        const QStringList back = run([&](frmConfirmationText *d) {
            type(d, "txtSubscriptionRemoveSubjectLine", QStringLiteral("!"));
            c.close(d);
        });
        QStringList expected = kGiven;
        // Index 2 is the remove subject, the one field typed into; the other three must come back
        // as given.
        if (c.kept)
            expected[2] = QStringLiteral("Goodbye!");
        EXPECT_EQ(back, expected) << c.name;
        if (c.answer.isValid()) {
            EXPECT_EQ(seen.back().title, QStringLiteral("Save Changes?")) << c.name;
            EXPECT_EQ(seen.back().style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2) << c.name;
        }
    }
}

TEST_F(ConfirmationText, TypingTheOldTextBackStillCountsAsAChange)
{
    expect(QStringLiteral("Did you want to save your changes?"), int(MessageBox::No));
    run([](frmConfirmationText *d) {
        auto *subject = in<QLineEdit>(d, "txtSubscriptionSubscribeSubjectLine");
        subject->setFocus();
        QTest::keyClick(subject, Qt::Key_End);
        QTest::keyClick(subject, Qt::Key_X);
        // The text is "Welcome" again, but changed() records that an edit took place and does not
        // compare texts, so closing still asks.
        QTest::keyClick(subject, Qt::Key_Backspace);
        EXPECT_TRUE(d->changed());
        d->close();
    });
}

TEST_F(ConfirmationText, EnterMovesFromASubjectToItsBody)
{
    const QStringList back = run([](frmConfirmationText *d) {
        const struct {
            const char *subject;
            const char *body;
        } frames[] = {{"txtSubscriptionSubscribeSubjectLine", "txtSubscriptionSubscribeConfirmation"},
                      {"txtSubscriptionRemoveSubjectLine", "txtSubscriptionRemoveConfirmation"}};
        for (const auto &f : frames) {
            auto *subject = in<QLineEdit>(d, f.subject);
            subject->setFocus();
            // Return in a line edit would normally reach a dialog's default button; here it has to
            // move the focus and leave the dialog open.
            QTest::keyClick(subject, Qt::Key_Return);
            EXPECT_TRUE(in<QWidget>(d, f.body)->hasFocus()) << f.subject;
        }
        // In a body Enter starts a new line.
        auto *body = in<QPlainTextEdit>(d, "txtSubscriptionRemoveConfirmation");
        body->moveCursor(QTextCursor::End);
        QTest::keyClick(body, Qt::Key_Return);
        QTest::keyClicks(body, QStringLiteral("Bye"));
        EXPECT_TRUE(d->isVisible());
        press(d, "cmdOK");
    });
    EXPECT_EQ(back[0], QStringLiteral("Welcome"));
    // The line break typed in the body comes back as CR LF, like those already in the text.
    EXPECT_EQ(back[3], QStringLiteral("Gone\r\n\r\nfor good\r\nBye"));
}

TEST_F(ConfirmationText, TabbingIntoASubjectSelectsItAndF1OpensHelp)
{
    run([](frmConfirmationText *d) {
        auto *body = in<QPlainTextEdit>(d, "txtSubscriptionSubscribeConfirmation");
        body->setFocus();
        // Tab leaves the body for the next subject and does not insert a tab character.
        QTest::keyClick(body, Qt::Key_Tab);
        auto *subject = in<QLineEdit>(d, "txtSubscriptionRemoveSubjectLine");
        EXPECT_TRUE(subject->hasFocus());
        // Lets pending events run before the selection is read, in case the selecting is done
        // after the focus change.
        QCoreApplication::processEvents();
        EXPECT_EQ(subject->selectedText(), QStringLiteral("Goodbye"));
        // Only the release is sent, so help has to open on key up. The hook collects the topic,
        // which is checked after the dialog has closed.
        QTest::keyRelease(subject, Qt::Key_F1);
        press(d, "cmdCancel");
    });
    EXPECT_EQ(topics, QStringList({"v2/incoming_email_settings.htm"}));
}

}
