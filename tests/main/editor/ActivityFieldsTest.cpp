// The fields above the editor's text as an activity shows them: the title and location boxes,
// the two time boxes with their list, the check that keeps dates out of them, and the
// unsaved-changes mark that makes closing ask.

#include "EditorFixture.h"

#include "main/editor/modActivityText.h"
#include "main/ground/Calendar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The editor of an activity, its fields shown as loading shows them in activity mode.
class ActivityFieldsTest : public EditorTest
{
protected:
    // Every test starts with the activity fields visible and no unsaved-changes mark.
    void SetUp() override
    {
        // The base set-up has to run first, because the lines after it already use form.
        EditorTest::SetUp();
        form->CalendarOn = true;
        for (QWidget *w : form->ActivityControls())
            w->setVisible(true);
        // Cleared last, so that nothing done while showing the fields can leave a mark behind for
        // the test to find.
        form->m_bChanged = false;
    }

    // Moves the focus as the Tab key would and then runs the waiting events, so work queued by the
    // focus change is done on return.
    void focus(QWidget *w)
    {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Leaves a box for the title box and lets the queued check of the box run.
    void leave()
    {
        // Only a box that holds the focus can lose it, so a test must focus the time box before
        // calling this. The title box is always the target, which makes it unsuitable for leaving
        // the title itself.
        focus(form->txtTitle);
        // focus() has already run the events once; this second pass catches what was queued during
        // the first.
        QApplication::processEvents();
    }
};

}

TEST_F(ActivityFieldsTest, TheFieldsAreMadeHiddenAndActivityModeShowsThemAll)
{
    // A form of its own is needed, since SetUp has already made the fields of the shared one
    // visible.
    frmNewContent fresh;
    const QList<QWidget *> controls = fresh.ActivityControls();
    ASSERT_EQ(controls.size(), 9);
    for (QWidget *w : controls) {
        ASSERT_NE(w, nullptr);
        // isHidden() reads the state of the widget itself. isVisible() would be false for every
        // child of a window that is not shown, and so would prove nothing here.
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    }
    QStringList names;
    for (QWidget *w : controls)
        names << w->objectName();
    // Compared as a list, so the order of ActivityControls() counts as well as its content.
    EXPECT_EQ(names, QStringList({"Calendar1", "Label1_1", "Label1_2", "Label1_3", "Label1_4", "Label1_5",
                                  "txtLocation", "cboStartsAt", "cboEndsAt"}));
    // The buddy is the widget that gets the focus when the label's shortcut key is pressed.
    EXPECT_EQ(fresh.Label1_2->buddy(), fresh.cboStartsAt);
    EXPECT_EQ(fresh.Label1_3->text(), QStringLiteral("&Ending Time"));
}

TEST_F(ActivityFieldsTest, BothTimeBoxesListTheQuarterHoursFromSevenInTheMorningToNineAtNight)
{
    const QStringList times = modActivityText::TimeList();
    // From 7:00 AM to 9:00 PM is 14 hours, or 56 quarter-hour steps; with both ends counted that
    // makes 57 entries.
    ASSERT_EQ(times.size(), 57);
    // An index is the minutes since 7:00 AM divided by 15: 12:00 PM is 300 minutes on, hence 20.
    // The spots sit around the changes of hour at noon and 1 PM, and at both ends.
    const struct {
        int index;
        const char *text;
    } spots[] = {
        {0, "7:00 AM"}, {1, "7:15 AM"}, {19, "11:45 AM"}, {20, "12:00 PM"},
        {23, "12:45 PM"}, {24, "1:00 PM"}, {55, "8:45 PM"}, {56, "9:00 PM"},
    };
    for (const auto &s : spots)
        EXPECT_EQ(times.at(s.index), QLatin1String(s.text)) << s.index;
    for (QComboBox *box : {form->cboStartsAt, form->cboEndsAt}) {
        QStringList listed;
        for (int i = 0; i < box->count(); ++i)
            listed << box->itemText(i);
        EXPECT_EQ(listed, times) << box->objectName().toStdString();
        EXPECT_TRUE(box->isEditable());
        // A combo box normally makes its first added item the current one. The empty text shows
        // that filling the list leaves no time preset.
        EXPECT_EQ(box->currentText(), QString());
    }
}

TEST_F(ActivityFieldsTest, TheTitleTakes100CharactersAndTheLocation50)
{
    // Longer than both limits, so 20 characters must be dropped in the title and 70 in the
    // location.
    const QString typed(120, QLatin1Char('x'));
    focus(form->txtTitle);
    QTest::keyClicks(form->txtTitle, typed);
    EXPECT_EQ(form->txtTitle->text().size(), 100);
    focus(form->txtLocation);
    QTest::keyClicks(form->txtLocation, typed);
    EXPECT_EQ(form->txtLocation->text().size(), 50);
}

TEST_F(ActivityFieldsTest, ATimeBoxStopsTypingAt50CharactersButStillTakesBackspaceAndDelete)
{
    for (QComboBox *box : {form->cboStartsAt, form->cboEndsAt}) {
        SCOPED_TRACE(box->objectName().toStdString());
        focus(box);
        QTest::keyClicks(box, QString(60, QLatin1Char('7')));
        EXPECT_EQ(box->currentText(), QString(50, QLatin1Char('7')));
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->currentText().size(), 49);
        // The Backspace left 49 characters, so there is room for one more: "a" goes in as the 50th
        // and "b" is dropped.
        QTest::keyClicks(box, QStringLiteral("ab"));
        EXPECT_EQ(box->currentText(), QString(49, QLatin1Char('7')) + QLatin1Char('a'));
        QTest::keyClick(box, Qt::Key_Home);
        // With the cursor at the start, Delete takes the first 7, leaving 48 of them and the "a".
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(box->currentText(), QString(48, QLatin1Char('7')) + QLatin1Char('a'));
        // A text put in by other means than typing may be longer; typing still adds nothing.
        box->setEditText(QString(55, QLatin1Char('9')));
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, QStringLiteral("x"));
        EXPECT_EQ(box->currentText().size(), 55);
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->currentText().size(), 54);
        // Enter adds nothing to the list.
        QTest::keyClick(box, Qt::Key_Return);
        // An editable combo box by default appends the typed text to its list on Enter; the count
        // must stay at the 57 times.
        EXPECT_EQ(box->count(), 57);
        // Emptied so that no odd text is left in the box when the focus moves on.
        box->setEditText(QString());
    }
}

TEST_F(ActivityFieldsTest, LeavingATimeBoxClearsADateAndKeepsEverythingElse)
{
    const struct {
        const char *typed;
        bool refused;
        const char *why;
    } cases[] = {
        {"13:30", false, "a time on the 24-hour clock"},
        {"7:05 PM", false, "a time not in the list"},
        {"7:00 AM", false, "an entry of the list"},
        {"after lunch", false, "a text that is no time is kept as typed"},
        {"12/31/2025", true, "a date"},
        {"December 31, 2025", true, "a date in words"},
        {"12/31/2025 7:00 PM", true, "a date with a time"},
        {"2004-12-06 19:00:00", true, "a stored date"},
    };
    const struct {
        QComboBox *box;
        const char *field;
    } boxes[] = {{form->cboStartsAt, "starting"}, {form->cboEndsAt, "ending"}};
    for (const auto &b : boxes) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(b.field) + ": " + c.why);
            // Made anew for each case, so the count below covers this case alone.
            ScopedAnswers answers;
            answers.answerAll(MessageBox::OK);
            focus(b.box);
            // Accepted texts stay in the box, so without this the next case would be typed onto
            // the last one, such as "7:05 PM" after "13:30".
            b.box->setEditText(QString());
            QTest::keyClicks(b.box, QLatin1String(c.typed));
            leave();
            if (c.refused) {
                // An ASSERT, because front() on an empty list is undefined when no message came.
                ASSERT_EQ(answers.count(), 1);
                const MessageBox::Request &r = answers.seen().front();
                EXPECT_EQ(r.title, QStringLiteral("Invalid Time"));
                EXPECT_EQ(r.style, MessageBox::OKOnly | MessageBox::Information);
                EXPECT_EQ(r.text, QStringLiteral("You've entered a date into the %1 time field. This is intended for "
                                                 "times only - not dates. If you'd like to select the date for this "
                                                 "activity, then use the calendar at left. If you'd like to select a "
                                                 "span of dates for this activity, then click on the appropriate "
                                                 "dates.")
                                      .arg(QLatin1String(b.field)));
                EXPECT_EQ(b.box->currentText(), QString());
            } else {
                EXPECT_EQ(answers.count(), 0);
                // The text is kept letter for letter: "13:30" is not rewritten as "1:30 PM".
                EXPECT_EQ(b.box->currentText(), QLatin1String(c.typed));
            }
        }
    }
}

TEST_F(ActivityFieldsTest, ADateIsClearedBeforeTheControlClickedNextActs)
{
    focus(form->cboEndsAt);
    QTest::keyClicks(form->cboEndsAt, QStringLiteral("12/31/2025"));
    ScopedAnswers answers;
    answers.answerAll(MessageBox::OK);
    // A click on Save and Close gives the button the focus first, then runs it.
    form->cmdCancel->setFocus(Qt::MouseFocusReason);
    // No events have run since the focus moved, so the clearing must happen within the focus
    // change itself. If it were queued like the message, the clicked button could still read the
    // date.
    EXPECT_EQ(form->cboEndsAt->currentText(), QString());
    EXPECT_EQ(answers.count(), 0);
    QApplication::processEvents();
    // The message waits for the event loop, and comes once.
    EXPECT_EQ(answers.count(), 1);
}

TEST_F(ActivityFieldsTest, OpeningTheTimeListIsNoLeavingOfTheBox)
{
    ScopedAnswers answers;
    focus(form->cboStartsAt);
    // A date is used because the check would refuse it: had opening the list counted as leaving,
    // the box would be emptied and a message shown.
    form->cboStartsAt->setEditText(QStringLiteral("12/31/2025"));
    form->cboStartsAt->showPopup();
    QApplication::processEvents();
    form->cboStartsAt->hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(answers.count(), 0);
    EXPECT_EQ(form->cboStartsAt->currentText(), QStringLiteral("12/31/2025"));
    form->cboStartsAt->setEditText(QString());
}

TEST_F(ActivityFieldsTest, ChangingTheTitleLocationOrATimeMarksTheContentChangedSoClosingAsks)
{
    // Typing and picking are both covered, as they reach the box by different ways; index 3 of the
    // list is "7:45 AM".
    const struct {
        const char *what;
        std::function<void(frmNewContent &)> change;
    } cases[] = {
        {"title typed", [](frmNewContent &f) { QTest::keyClicks(f.txtTitle, QStringLiteral("Fair")); }},
        {"location typed", [](frmNewContent &f) { QTest::keyClicks(f.txtLocation, QStringLiteral("Hall")); }},
        {"start time typed", [](frmNewContent &f) { QTest::keyClicks(f.cboStartsAt, QStringLiteral("8")); }},
        {"end time picked from the list", [](frmNewContent &f) { f.cboEndsAt->setCurrentIndex(3); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, or the mark set by the previous one would let this one pass.
        form->m_bChanged = false;
        c.change(*form);
        EXPECT_TRUE(form->m_bChanged);
    }

    // Filled while the window is not shown (loading): nothing changed.
    frmNewContent hidden;
    // The same kinds of change as above, but made by code in a form that was never shown.
    hidden.txtTitle->setText(QStringLiteral("Fair"));
    hidden.txtLocation->setText(QStringLiteral("Hall"));
    hidden.cboStartsAt->setEditText(QStringLiteral("7:00 PM"));
    EXPECT_FALSE(hidden.m_bChanged);

    // Only a time changed, and closing asks to save.
    form->m_bChanged = false;
    QTest::keyClicks(form->cboEndsAt, QStringLiteral("9 PM"));
    // The answer is tied to the wording of the question.
    ScopedAnswers answers({{QStringLiteral("Did you want to save your changes?"), MessageBox::No}});
    form->close();
    EXPECT_EQ(answers.count(), 1);
}

TEST_F(ActivityFieldsTest, EnterInTheTitleOrLocationBoxMovesOnAndInsertsNothing)
{
    const struct {
        QLineEdit *box;
        QWidget *next;
    } cases[] = {{form->txtTitle, form->txtLocation}, {form->txtLocation, form->cboStartsAt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        focus(c.box);
        c.box->setText(QStringLiteral("Spring Fair"));
        // Position 6 is right after "Spring", so anything Enter inserted would show up in the
        // middle of the text.
        c.box->setCursorPosition(6);
        QTest::keyClick(c.box, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.next);
        EXPECT_EQ(c.box->text(), QStringLiteral("Spring Fair"));
    }
}

TEST_F(ActivityFieldsTest, CtrlAInTheTitleOrLocationBoxSelectsThatBoxsText)
{
    rtc->setSelText(QStringLiteral("The text of the activity"));
    // A known cursor position in the main text, to tell below whether Ctrl+A reached it.
    rtc->setSelStart(4);
    for (QLineEdit *box : {form->txtTitle, form->txtLocation}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setText(QStringLiteral("Spring Fair"));
        focus(box);
        // Entering the box selects its text, which is already the expected result; it must be
        // undone for Ctrl+A to prove anything.
        box->deselect();
        box->setCursorPosition(3);
        // Through the window, as the keyboard delivers it: the menu's Ctrl+A shortcut is there.
        QTest::keyClick(form->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(box->selectedText(), QStringLiteral("Spring Fair"));
        // Had the shortcut acted on the main text, its selection would no longer be empty.
        EXPECT_EQ(rtc->selLength(), 0);
        EXPECT_EQ(rtc->selStart(), 4);
    }
}

TEST_F(ActivityFieldsTest, EnteringATextBoxSelectsItsTextUnlessTheMouseMarkedIt)
{
    for (QLineEdit *box : {form->txtTitle, form->txtLocation}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setText(QStringLiteral("Spring Fair"));
        // The focus must be elsewhere first, as setFocus on a box that already has it causes no
        // entering.
        rtc->editor()->setFocus();
        box->deselect();
        box->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(box->selectedText(), QStringLiteral("Spring Fair"));

        // A mouse press marks the box; entering it then leaves the selection alone.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        EXPECT_EQ(box->property("Tag").toString(), QStringLiteral("m"));
        box->deselect();
        rtc->editor()->setFocus(Qt::OtherFocusReason);
        // Leaving clears the mark.
        EXPECT_EQ(box->property("Tag").toString(), QString());
        // Set by hand, so the effect of the mark is tested apart from the mouse press that
        // normally sets it.
        box->setProperty("Tag", QStringLiteral("m"));
        box->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(box->selectedText(), QString());

        // The window coming back to the front is no entering of the box.
        box->setProperty("Tag", QString());
        box->setCursorPosition(2);
        // The mark was emptied above, so only the reason of this event can keep the text from
        // being selected. sendEvent delivers at once and does not take ownership, so a local event
        // will do.
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(box, &back);
        EXPECT_EQ(box->selectedText(), QString());
        rtc->editor()->setFocus();
    }
}
