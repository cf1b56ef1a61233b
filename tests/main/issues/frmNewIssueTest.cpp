/*
 * Drives the new-issue wizard through its own widgets and checks both what it displays and the
 * answers it leaves in its public fields. A test first stores the past issues and templates it
 * needs, because the wizard draws its proposals from them while loading; it then opens the form,
 * clicks or types, and reads fields such as IssueName, Style and TemplateID. A fixed clock settles
 * the dates, hooks collect the requested help topics in a list, and message boxes are checked
 * through the fixture's expect and seen.
 */
#include "IssuesFixture.h"

#include "main/render/clsContent.h"
#include "main/issues/frmNewIssue.h"
#include "main/ground/Calendar.h"
#include "platform/Clock.h"
#include "platform/VBCompat.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_System.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// The clock and the topic list are members because the installed clock pointer and the hooks refer
// to them for the whole test. A new test that adds rows has to do so before open(), since the form
// reads them in Form_Load.
class NewIssueWizard : public IssuesTest
{
protected:
    void SetUp() override
    {
        IssuesTest::SetUp();
        // For the wizard it is 1 June 2025 whatever the real date, so the dates compared below can
        // be constants.
        clock.current = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
        Clock::install(&clock);
        frmNewIssue::setHelpHook([this](const QString &topic) { topics << topic; });
        clsContent::setHelpHook([this](const QString &topic) { topics << topic; });
        QDir().mkpath(data + QStringLiteral("Cache"));
    }
    void TearDown() override
    {
        // Both hooks captured this and the installed clock is a member of this object. They are
        // detached here because all of them would otherwise outlive the fixture and point into
        // freed memory when the next test runs.
        frmNewIssue::setHelpHook({});
        clsContent::setHelpHook({});
        Clock::install(nullptr);
        IssuesTest::TearDown();
    }

    // A template with its settings file, its Cache row and its cached copy.
    qint32 addTemplate(const QVariant &name, const QByteArray &html)
    {
        // The row goes in first because its id is needed for the rest: id 3, for example, gives
        // the file template3.htm, which the settings, the cached copy and the Cache row then all
        // name. A null name is allowed and is used to test an unnamed template.
        const auto id = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), name}}));
        const QString file = QStringLiteral("template%1.htm").arg(id);
        clsSettings s;
        s.setWorkingFolder(data);
        s.setTemplateID(id);
        s.m_sHTMLFile = file;
        s.SaveTemplate();
        writeFile(data + QStringLiteral("Cache/") + file, html);
        db().add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), file},
                                           {QStringLiteral("CacheType"), 2},
                                           {QStringLiteral("MachineName"), modExtLib::GetMachineName()},
                                           {QStringLiteral("SourceLocation"), TestEnvironment::home() + QStringLiteral("gone")},
                                           {QStringLiteral("SourceName"), file}});
        return id;
    }

    // Call order matters: the issue added last counts as the latest one, and its name and subject
    // line lead the wizard's suggestions.
    static void addIssue(qint32 publication, const QString &name, const QString &subject)
    {
        db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publication},
                                           {QStringLiteral("IssueName"), name},
                                           {QStringLiteral("SubjectLine"), subject}});
    }

    std::unique_ptr<frmNewIssue> open(qint32 templateId = 0)
    {
        auto w = std::make_unique<frmNewIssue>();
        // The caller's fields are set before Form_Load, which uses them to fill the pages. A
        // templateId of 0 stands for a publication without a default template.
        w->PublicationName = QStringLiteral("Weekly News");
        w->PublicationID = 1;
        w->TemplateID = templateId;
        w->Form_Load();
        w->show();
        w->activateWindow();
        // Focus is only reported for an active window, so the tests that look at
        // QApplication::focusWidget() depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    // Looks a widget up by its object name at any depth, so widgets on pages that are not showing
    // are found as well. The name is printed when there is no such widget of type T.
    template <typename T = QWidget>
    static T *in(QWidget *w, const char *name)
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QPushButton *button(QWidget *w, const char *name) { return in<QPushButton>(w, name); }
    static QComboBox *combo(QWidget *w, const char *name) { return in<QComboBox>(w, name); }

    Clock::TestClock clock;
    QStringList topics;
};

// The two templates differ in the subtitle tag alone, which decides whether the wizard shows the
// subtitle box. Both have the content area tag, so neither sets off the warning about a critical
// tag.
const QByteArray WithSubtitle = "[bvn_contentarea] [bvn_issuesubtitle]";
const QByteArray Plain = "[bvn_contentarea]";

// Finish works from the first page, so the proposals must be complete without a visit to the
// others. Both past issues are number 7, which is raised to 8 for the name; of the subject lines,
// the one that also carries 8 is chosen, giving "Weekly News: Issue 8".
TEST_F(NewIssueWizard, FinishAtOnceGivesTheProposedAnswers)
{
    addIssue(1, QStringLiteral("Issue 7"), QStringLiteral("Special Edition 4"));
    addIssue(1, QStringLiteral("Issue 7"), QStringLiteral("Weekly News: Issue 7"));
    const qint32 news = addTemplate(QStringLiteral("News"), Plain);
    auto w = open(news);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("New Issue"));
    EXPECT_EQ(in<QLabel>(w.get(), "labWelcomeText")->text(),
              QStringLiteral("This wizard helps you to create a new issue of the 'Weekly News' publication."));
    // The date in this label is the clock's 1 June plus 14 days, while the TargetDate handed back
    // below is 1 June itself.
    EXPECT_TRUE(in<QLabel>(w.get(), "labDescription_3")->text().contains(
        VB::FormatDate(QDate(2025, 6, 15), QStringLiteral("Short Date"))));
    EXPECT_EQ(w->page(), 0);
    EXPECT_FALSE(button(w.get(), "cmdBack")->isEnabled());
    EXPECT_TRUE(button(w.get(), "cmdNext")->isDefault());
    EXPECT_TRUE(button(w.get(), "cmdFinish")->isEnabled());
    EXPECT_EQ(w->Style, 2);
    EXPECT_FALSE(combo(w.get(), "cboTemplate")->isEnabled());

    button(w.get(), "cmdFinish")->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->IssueName, QStringLiteral("Issue 8"));
    EXPECT_EQ(w->SubjectLine, QStringLiteral("Weekly News: Issue 8"));
    EXPECT_EQ(w->Subtitle, QString());
    EXPECT_EQ(w->TargetDate, QDate(2025, 6, 1));
    // The template id is returned even though Style is 2 and the template list is disabled.
    EXPECT_EQ(w->TemplateID, news);
    EXPECT_EQ(w->Style, 2);
    EXPECT_TRUE(seen.empty());
}

TEST_F(NewIssueWizard, PagesStepForwardAndBack)
{
    auto w = open();
    QPushButton *back = button(w.get(), "cmdBack");
    QPushButton *next = button(w.get(), "cmdNext");
    QPushButton *finish = button(w.get(), "cmdFinish");
    // The rows form one continuous walk, each starting on the page where the previous one ended,
    // so they cannot be reordered or removed singly. Back is off on page 0 and Next on page 5,
    // where Finish takes over as the default button. A null focus means that the focus is not
    // checked for that step.
    const struct { bool forward; int page; bool backOn; bool nextOn; bool finishDefault; const char *focus; } steps[] = {
        {true, 1, true, true, false, "optSource_0"},
        {true, 2, true, true, false, "cboIssueName"},
        {true, 3, true, true, false, "cboSubjectLine"},
        {true, 4, true, true, false, "Calendar1"},
        {true, 5, true, false, true, nullptr},
        {false, 4, true, true, false, nullptr},
        {false, 3, true, true, false, nullptr},
        {false, 2, true, true, false, nullptr},
        {false, 1, true, true, false, nullptr},
        {false, 0, false, true, false, nullptr},
    };
    for (const auto &s : steps) {
        (s.forward ? next : back)->click();
        EXPECT_EQ(w->page(), s.page);
        EXPECT_EQ(back->isEnabled(), s.backOn) << s.page;
        EXPECT_EQ(next->isEnabled(), s.nextOn) << s.page;
        EXPECT_EQ(finish->isDefault(), s.finishDefault) << s.page;
        EXPECT_EQ(next->isDefault(), !s.finishDefault) << s.page;
        EXPECT_TRUE(finish->isEnabled()) << s.page;
        if (s.focus) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(s.focus)) << s.page;
        }
    }
}

// Moving forward onto page 1 sets the first source each time. The choice of optSource_1 is
// therefore lost after one Back and Next, and Style returns from 1 to 0.
TEST_F(NewIssueWizard, EnteringTheSourcePageChoosesTheTemplate)
{
    auto w = open();
    button(w.get(), "cmdNext")->click();
    EXPECT_EQ(w->Style, 0);
    EXPECT_TRUE(combo(w.get(), "cboTemplate")->isEnabled());
    in<QRadioButton>(w.get(), "optSource_1")->click();
    EXPECT_EQ(w->Style, 1);
    EXPECT_FALSE(combo(w.get(), "cboTemplate")->isEnabled());
    button(w.get(), "cmdBack")->click();
    button(w.get(), "cmdNext")->click();
    EXPECT_EQ(w->Style, 0);
    EXPECT_TRUE(in<QRadioButton>(w.get(), "optSource_0")->isChecked());
}

TEST_F(NewIssueWizard, TheSubtitleShowsForATemplateThatHasOne)
{
    addTemplate(QStringLiteral("Alpha"), WithSubtitle);
    auto w = open();
    QLineEdit *subtitle = in<QLineEdit>(w.get(), "txtSubtitle");
    EXPECT_TRUE(subtitle->isHidden()); // the third source is chosen at first
    button(w.get(), "cmdNext")->click();
    EXPECT_FALSE(subtitle->isHidden());
    EXPECT_FALSE(in<QLabel>(w.get(), "Label1_2")->isHidden());
    // The text is entered while the box is visible; choosing the third source then hides the box
    // without clearing it, so Finish still hands back "Spring".
    subtitle->setText(QStringLiteral("Spring"));
    in<QRadioButton>(w.get(), "optSource_2")->click();
    EXPECT_TRUE(subtitle->isHidden());
    button(w.get(), "cmdFinish")->click();
    EXPECT_EQ(w->Subtitle, QStringLiteral("Spring")); // kept though hidden
    EXPECT_EQ(w->Style, 2);
    EXPECT_EQ(w->TemplateID, combo(w.get(), "cboTemplate")->currentData().toInt());
}

TEST_F(NewIssueWizard, TheTemplateListAndItsPreselection)
{
    const qint32 zeta = addTemplate(QStringLiteral("Zeta"), Plain);
    const qint32 alpha = addTemplate(QStringLiteral("Alpha"), Plain);
    // A template without a name is displayed as "New Template" but sorts by its missing name,
    // ahead of Alpha. By its displayed text it would come between Alpha and Zeta.
    const qint32 unnamed = addTemplate(QVariant(), Plain);
    // With the order unnamed, Alpha, Zeta, the default Zeta is found at index 2 and a default of 0
    // falls back to index 0. The id 999 matches no row, so nothing is selected and the id given
    // comes back unchanged.
    const struct { qint32 given; int index; qint32 returned; const char *why; } cases[] = {
        {zeta, 2, zeta, "the publication's default"},
        {0, 0, unnamed, "no default: the first by name"},
        {999, -1, 999, "a deleted default: none, and Finish returns it"},
    };
    for (const auto &c : cases) {
        auto w = open(c.given);
        QComboBox *list = combo(w.get(), "cboTemplate");
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->itemText(0), QStringLiteral("New Template")) << c.why;
        EXPECT_EQ(list->itemData(1).toInt(), alpha);
        EXPECT_EQ(list->currentIndex(), c.index) << c.why;
        button(w.get(), "cmdFinish")->click();
        EXPECT_EQ(w->TemplateID, c.returned) << c.why;
    }
}

// With an empty list there is no template to look at: no warning appears, and the id 5 passes
// through to the caller.
TEST_F(NewIssueWizard, WithoutTemplatesNothingIsChecked)
{
    auto w = open(5);
    EXPECT_EQ(combo(w.get(), "cboTemplate")->count(), 0);
    button(w.get(), "cmdFinish")->click();
    EXPECT_EQ(w->TemplateID, 5);
}

TEST_F(NewIssueWizard, ATemplateWithoutContentAreaWarnsOncePerChoice)
{
    const qint32 bare = addTemplate(QStringLiteral("Bare"), QByteArray("<p>nothing</p>"));
    addTemplate(QStringLiteral("Good"), Plain);
    // The warning has to be expected before open(), because preselecting the bare template during
    // loading already raises it.
    expect(QStringLiteral("One tag is critical"), 0);
    auto w = open(bare);
    EXPECT_EQ(seen.size(), 1u);
    QComboBox *list = combo(w.get(), "cboTemplate");
    // Entering the source page keeps Bare selected and does not repeat the warning, so the count
    // reaches 2 only when Bare is chosen again after Good.
    button(w.get(), "cmdNext")->click();
    list->setCurrentIndex(1); // Good: no warning
    expect(QStringLiteral("One tag is critical"), 1); // Help this time
    list->setCurrentIndex(0);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(topics, QStringList({"v2/creating_template.htm"}));
}

TEST_F(NewIssueWizard, FinishWaitsForAName)
{
    addIssue(1, QStringLiteral("Issue 11"), QStringLiteral("Weekly News: Issue 11"));
    // Added last, so its raised form "Letter 4" heads the list and "Issue 12" follows at index 1.
    // The subject lines come in the same order.
    addIssue(1, QStringLiteral("Letter 3"), QStringLiteral("Letter 3"));
    auto w = open();
    QPushButton *finish = button(w.get(), "cmdFinish");
    QComboBox *name = combo(w.get(), "cboIssueName");
    QComboBox *subject = combo(w.get(), "cboSubjectLine");
    EXPECT_EQ(name->currentText(), QStringLiteral("Letter 4")); // the latest issue's first
    EXPECT_EQ(subject->currentText(), QStringLiteral("Letter 4"));
    button(w.get(), "cmdNext")->click();
    button(w.get(), "cmdNext")->click();
    ASSERT_EQ(QApplication::focusWidget(), name);
    // An empty name blocks Finish at once, while typing, and not just when the box loses the
    // focus.
    name->clearEditText();
    EXPECT_FALSE(finish->isEnabled());
    // Leaving the emptied box does not give Finish back.
    button(w.get(), "cmdBack")->setFocus();
    EXPECT_FALSE(finish->isEnabled());
    name->setFocus();
    // The subject line still reads "Letter 4" at this point. Once the focus leaves, the name's
    // number 12 differs from the subject's 4, and the first subject numbered 12 is selected.
    QTest::keyClicks(name, QStringLiteral("Issue 12"));
    EXPECT_TRUE(finish->isEnabled());
    // Leaving the typed name brings the subject line in step.
    button(w.get(), "cmdBack")->setFocus();
    EXPECT_EQ(subject->currentText(), QStringLiteral("Weekly News: Issue 12"));
    // Picking a name from the list does too.
    name->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is sent by hand.
    Q_EMIT name->activated(1);
    EXPECT_EQ(name->currentText(), QStringLiteral("Issue 12"));
    finish->click();
    EXPECT_EQ(w->IssueName, QStringLiteral("Issue 12"));
    EXPECT_EQ(w->SubjectLine, QStringLiteral("Weekly News: Issue 12"));
}

// An empty IssueName marks a wizard that was left without Finish. The name box does hold a
// proposal at that time, so the field must not be filled before Finish.
TEST_F(NewIssueWizard, CancelAndTheCloseBoxLeaveNoName)
{
    for (int way = 0; way < 2; ++way) {
        auto w = open();
        if (way == 0)
            button(w.get(), "cmdCancel")->click();
        else
            w->close();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->IssueName, QString());
    }
}

TEST_F(NewIssueWizard, KeysActOnce)
{
    addTemplate(QStringLiteral("Alpha"), WithSubtitle);
    auto w = open();
    // Return goes to whichever widget has the focus and must press the default button Next exactly
    // once. If both the widget and the form handled the key, the page number would jump by two.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w->page(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w->page(), 2);
    QComboBox *name = combo(w.get(), "cboIssueName");
    ASSERT_EQ(QApplication::focusWidget(), name);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(w->page(), 3);
    // The two entries are the suggestions for a publication without issues. An editable combo box
    // can by itself add its text to the list on Return, which would make this 3.
    EXPECT_EQ(name->count(), 2); // the typed name was not added to the list
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(topics, QStringList({"v2/creating_issue.htm"}));

    button(w.get(), "cmdBack")->click();
    QLineEdit *subtitle = in<QLineEdit>(w.get(), "txtSubtitle");
    subtitle->setText(QStringLiteral("Spring Edition"));
    subtitle->setFocus();
    subtitle->setCursorPosition(3);
    // Starting from no selection makes sure that the selection found below comes from Ctrl+A. The
    // unchanged text shows that the key did not also type a letter.
    subtitle->deselect();
    QTest::keyClick(subtitle, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(subtitle->selectedText(), QStringLiteral("Spring Edition"));
    EXPECT_EQ(subtitle->text(), QStringLiteral("Spring Edition"));

    // Escape leaves as Cancel does, from any page.
    QTest::keyClick(subtitle, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), int(QDialog::Rejected));
    EXPECT_EQ(w->IssueName, QString());
}

}
