#include "main/shell/BrevantFixture.h"

#include "main/issues/ctlIssue.h"
#include "main/ground/Calendar.h"
#include "main/ground/MyTab.h"
#include "main/ground/NavigationTree.h"
#include "platform/Clock.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSqlRecord>
#include <QTreeWidget>
#include "support/TryCheck.h"

namespace {

// A started main window on the sample data, with a second issue of the sample newsletter whose
// fields are all Null and which has a publishing history, both issues listed in the tree.
class IssueDetails : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        clock.current = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
        Clock::install(&clock);
        prepareData();
        w = start();
        sampleId = qint32(db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt());
        const QVariant publication = db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {sampleId});
        bareId = qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publication}}));
        w->LoadPublications();
        panel = child<ctlIssue>(w, "ctlIssue1");
    }
    void TearDown() override
    {
        Clock::install(nullptr);
        BrevantTest::TearDown();
    }

    void addRun(qint32 issue, const char *start, const char *end, const QVariant &sent, const QVariant &failed)
    {
        db().add(QStringLiteral("Session"), {{QStringLiteral("IssueID"), issue},
                                             {QStringLiteral("Start"), QLatin1String(start)},
                                             {QStringLiteral("End"), QLatin1String(end)},
                                             {QStringLiteral("Successful"), sent},
                                             {QStringLiteral("Failure"), failed}});
    }
    void select(qint32 issue) { click(w, QStringLiteral("!issue%1").arg(issue)); }
    QLineEdit *box(const char *name) { return child<QLineEdit>(panel, name); }
    QVariant stored(const char *field, qint32 issue)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Issue WHERE IssueID = ?").arg(QLatin1String(field)), {issue});
    }
    // Gives the window the focus and puts it into the control, as the user's click would.
    void focusOn(QWidget *control)
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(control->hasFocus());
    }

    Clock::TestClock clock;
    frmBrevant *w = nullptr;
    ctlIssue *panel = nullptr;
    qint32 sampleId = 0;
    qint32 bareId = 0;
};

// Sets the user's locale for one test and puts the old one back.
struct ScopedLocale {
    QLocale old;
    explicit ScopedLocale(const QLocale &l) { QLocale::setDefault(l); }
    ~ScopedLocale() { QLocale::setDefault(old); }
};

TEST_F(IssueDetails, NullFieldsShowTheirDefaultsAndTheHistoryRunsNewestFirst)
{
    const ScopedLocale us(QLocale(QLocale::English, QLocale::UnitedStates));
    addRun(bareId, "2025-05-02 10:00:00", "2025-05-02 10:30:00", 40, 2);
    addRun(bareId, "2025-05-20 23:50:00", "2025-05-21 00:20:00", QVariant(), QVariant()); // across midnight, Null counts
    addRun(bareId, "2025-04-01 08:00:00", "2025-04-01 08:05:00", 7, 0);
    addRun(sampleId, "2025-05-25 08:00:00", "2025-05-25 08:05:00", 99, 0); // another issue's run
    select(bareId);
    EXPECT_EQ(box("txtIssueName")->text(), QStringLiteral("New Issue"));
    EXPECT_EQ(box("txtSubjectLine")->text(), QString());
    EXPECT_EQ(box("txtSubtitle")->text(), QString());
    EXPECT_EQ(panel->IssueDate(), QDateTime(QDate(2025, 6, 1), QTime(0, 0))); // today, without its time
    EXPECT_TRUE(stored("IssueName", bareId).isNull()); // loading writes nothing

    auto *history = child<QTreeWidget>(panel, "lvwSessions");
    ASSERT_EQ(history->columnCount(), 4);
    EXPECT_EQ(history->headerItem()->text(0), QStringLiteral("Started"));
    EXPECT_EQ(history->headerItem()->text(3), QStringLiteral("Failed"));
    // The times read as every date of the program does: the short date and the long time,
    // which names no zone, since the stored times have none.
    const struct {
        const char *start, *end, *sent, *failed;
    } rows[] = {{"5/20/25 11:50:00 PM", "5/21/25 12:20:00 AM", "0", "0"},
                {"5/2/25 10:00:00 AM", "5/2/25 10:30:00 AM", "40", "2"},
                {"4/1/25 8:00:00 AM", "4/1/25 8:05:00 AM", "7", "0"}};
    ASSERT_EQ(history->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem *item = history->topLevelItem(i);
        EXPECT_EQ(item->text(0), QLatin1String(rows[i].start)) << i;
        EXPECT_EQ(item->text(1), QLatin1String(rows[i].end)) << i;
        EXPECT_EQ(item->text(2), QLatin1String(rows[i].sent)) << i;
        EXPECT_EQ(item->text(3), QLatin1String(rows[i].failed)) << i;
        EXPECT_TRUE(item->textAlignment(2) & Qt::AlignRight);
    }
    // The Started column holds its text whole.
    EXPECT_GE(history->columnWidth(0), history->fontMetrics().horizontalAdvance(history->topLevelItem(0)->text(0)));

    select(sampleId);
    EXPECT_EQ(box("txtIssueName")->text(), QStringLiteral("Issue 1"));
    EXPECT_EQ(history->topLevelItemCount(), 1);
}

TEST_F(IssueDetails, SaveWritesTheFourFieldsUnlessTheNameIsEmpty)
{
    select(bareId);
    box("txtSubtitle")->setText(QStringLiteral("Spring"));
    box("txtIssueName")->setText(QString());
    panel->SaveSettings();
    EXPECT_TRUE(stored("IssueSubtitle", bareId).isNull());
    EXPECT_TRUE(stored("IssueDate", bareId).isNull());

    box("txtIssueName")->setText(QStringLiteral("  "));
    box("txtSubjectLine")->setText(QStringLiteral("News"));
    child<Calendar>(panel, "Calendar1")->setValue(Calendar::DateValue(QDate(2025, 7, 4)));
    panel->SaveSettings();
    EXPECT_EQ(stored("IssueName", bareId).toString(), QStringLiteral("  ")); // blanks are a name
    EXPECT_EQ(stored("IssueSubtitle", bareId).toString(), QStringLiteral("Spring"));
    EXPECT_EQ(stored("SubjectLine", bareId).toString(), QStringLiteral("News"));
    EXPECT_EQ(stored("IssueDate", bareId).toString(), QStringLiteral("2025-07-04 00:00:00"));
}

// The fault found in use: edits typed into the details and then left by selecting another
// tree entry were lost unless the program closed with the details showing.
TEST_F(IssueDetails, EditsSurviveSelectingAnotherEntryAndComingBack)
{
    const struct {
        const char *how;
        bool byMouse;
    } ways[] = {{"a click on the tree moves the focus out of the panel", true},
                {"the selection changes without the focus moving", false}};
    for (const auto &way : ways) {
        select(sampleId);
        const QString subtitle = QStringLiteral("Edited: ") + QLatin1String(way.how);
        QLineEdit *field = box("txtSubtitle");
        if (way.byMouse) {
            focusOn(field);
            field->selectAll();
            QTest::keyClicks(field, subtitle);
            // The publication above the issue: nothing loads another issue into the panel.
            QTreeWidgetItem *other = w->node(QStringLiteral("!issue%1").arg(sampleId))->parent();
            QTreeWidget *tree = w->TreeView1();
            tree->scrollToItem(other);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(other).center());
            EXPECT_EQ(tree->currentItem(), other) << way.how;
            EXPECT_FALSE(panel->isVisible()) << way.how;
            EXPECT_EQ(stored("IssueSubtitle", sampleId).toString(), subtitle) << way.how; // stored as the focus left
        } else {
            field->clear();
            QTest::keyClicks(field, subtitle); // typed, but the focus never was in the window
            click(w, QStringLiteral("_home"));
        }
        select(sampleId);
        EXPECT_EQ(box("txtSubtitle")->text(), subtitle) << way.how;
        EXPECT_EQ(stored("IssueSubtitle", sampleId).toString(), subtitle) << way.how;
    }
}

TEST_F(IssueDetails, TheNameFieldStoresOnLeavingAndNeverStaysEmpty)
{
    select(sampleId);
    focusOn(box("txtIssueName"));
    box("txtIssueName")->selectAll();
    QTest::keyClicks(box("txtIssueName"), QStringLiteral("Summer"));
    QTest::keyClick(box("txtIssueName"), Qt::Key_Return); // moves on as Tab does, adding nothing
    TRY_ASSERT(box("txtSubjectLine")->hasFocus());
    EXPECT_EQ(box("txtIssueName")->text(), QStringLiteral("Summer"));
    EXPECT_EQ(stored("IssueName", sampleId).toString(), QStringLiteral("Summer"));
    EXPECT_EQ(w->node(QStringLiteral("!issue%1").arg(sampleId))->text(0), QStringLiteral("Summer"));
    EXPECT_EQ(child<QLabel>(w, "labActive")->text(), QStringLiteral("Summer"));
    // Entered from the keyboard, the whole text is selected.
    EXPECT_EQ(box("txtSubjectLine")->selectedText(), box("txtSubjectLine")->text());

    box("txtIssueName")->setFocus(Qt::TabFocusReason);
    box("txtIssueName")->clear();
    box("txtSubjectLine")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(box("txtIssueName")->text(), QStringLiteral("Summer")); // the last name comes back
    EXPECT_EQ(stored("IssueName", sampleId).toString(), QStringLiteral("Summer"));

    // The name given in the tree is the one an emptied box brings back.
    panel->setIssueName(QStringLiteral("Autumn"));
    EXPECT_EQ(stored("IssueName", sampleId).toString(), QStringLiteral("Autumn"));
    box("txtIssueName")->setFocus(Qt::TabFocusReason);
    box("txtIssueName")->clear();
    box("txtSubtitle")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(box("txtIssueName")->text(), QStringLiteral("Autumn"));
}

TEST_F(IssueDetails, AMouseEntryKeepsTheCaretAndCtrlASelectsAll)
{
    select(sampleId);
    focusOn(box("txtSubjectLine"));
    QLineEdit *name = box("txtIssueName");
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(3, name->height() / 2));
    ASSERT_TRUE(name->hasFocus());
    EXPECT_FALSE(name->hasSelectedText());
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(name->selectedText(), QStringLiteral("Issue 1"));
    EXPECT_EQ(name->text(), QStringLiteral("Issue 1"));
}

TEST_F(IssueDetails, TheLayoutKeepsTheCalendarRightAndTheHistoryBelow)
{
    Twips::overrideDpi(96);
    select(sampleId); // the details page is showing
    const struct {
        int width, height;
        const char *why;
    } sizes[] = {{7740, 4185, "the design size"}, {7740, 5003, "an odd height"}, {12000, 4185, "a wide panel"},
                 {1500, 600, "a panel narrower than the calendar"}};
    for (const auto &size : sizes) {
        panel->resize(Twips::toPixelsX(size.width), Twips::toPixelsY(size.height));
        const QRect calendar = child<QWidget>(panel, "Calendar1")->geometry();
        const QRect history = child<QWidget>(panel, "lvwSessions")->geometry();
        EXPECT_EQ(calendar.left(), qMax(0, panel->width() - Twips::toPixelsX(2415))) << size.why;
        EXPECT_EQ(child<QWidget>(panel, "labDate")->x(), calendar.left()) << size.why;
        for (const char *name : {"txtIssueName", "txtSubjectLine", "txtSubtitle"})
            EXPECT_EQ(box(name)->width(), qMax(0, calendar.left() - Twips::toPixelsX(150))) << name << " " << size.why;
        EXPECT_EQ(history.left(), 0);
        EXPECT_EQ(history.width(), panel->width()) << size.why;
        EXPECT_GE(history.top(), Twips::toPixelsY(2775)) << size.why;
        EXPECT_GT(history.top(), calendar.bottom()) << size.why;
        EXPECT_EQ(history.height(), qMax(0, panel->height() - history.top())) << size.why;
        // Every label shows its caption whole, above its box.
        for (const char *name : {"labNewsletterNumber", "Label5", "labNewsletterName", "labDate", "Label1"}) {
            auto *label = child<QLabel>(panel, name);
            EXPECT_GE(label->width(), label->sizeHint().width()) << name;
            if (label->buddy() && qobject_cast<QLineEdit *>(label->buddy())) {
                EXPECT_LE(label->geometry().bottom(), label->buddy()->y()) << name;
            }
        }
    }
    Twips::overrideDpi(0);
}

}

namespace {

TEST_F(IssueDetails, EnterMovesOnAsTabDoesAndAnyButtonMarksAMouseEntry)
{
    select(sampleId);
    focusOn(box("txtIssueName"));
    const struct {
        const char *from;
        const char *to;
    } steps[] = {{"txtIssueName", "txtSubjectLine"}, {"txtSubjectLine", "txtSubtitle"}, {"txtSubtitle", "Calendar1"}};
    for (const auto &s : steps) {
        QLineEdit *from = box(s.from);
        from->setFocus(Qt::TabFocusReason);
        const QString before = from->text();
        QTest::keyClick(from, Qt::Key_Return, Qt::ShiftModifier);
        TRY_ASSERT(child<QWidget>(panel, s.to)->hasFocus()) << s.to;
        EXPECT_EQ(from->text(), before) << s.from; // no character added
    }
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        box("txtSubjectLine")->setFocus(Qt::TabFocusReason);
        QLineEdit *name = box("txtIssueName");
        QTest::mousePress(name, button, {}, QPoint(3, name->height() / 2));
        name->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(name->property("Tag").toString(), QStringLiteral("m")) << int(button);
        EXPECT_FALSE(name->hasSelectedText()) << int(button);
        QTest::mouseRelease(name, button, {}, QPoint(3, name->height() / 2));
    }
    // Ctrl with Shift or Alt is no select-all here.
    QLineEdit *name = box("txtIssueName");
    name->deselect();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(name->hasSelectedText());
}

}
