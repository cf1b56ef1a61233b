/*
 * Drives the calendar pane much as a user would: widgets are found by object name, buttons and
 * tabs are operated, and the effect is checked in the list, the database, the Preview folder or
 * the files that reached the FTP server. The fixture stores calendar 12 with three dates, load
 * then points the pane at it, and message boxes and the activity editor are answered by handlers
 * set up before the click that opens them. Real modal dialogs are closed by a zero timer queued
 * beforehand, because the click does not return until the dialog is gone.
 */
#include "main/calendar/ctlActivities.h"

#include "main/editor/frmNewContent.h"

#include "main/publish/UploadFixture.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/Calendar.h"
#include "main/ground/MyTab.h"
#include "platform/ShellOpen.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The editor's dates as a save leaves them: "yyyy/mm/dd" lines.
void markDates(frmNewContent &editor, const QList<QDate> &dates)
{
    QStringList lines;
    for (const QDate &d : dates)
        lines << d.toString(QStringLiteral("yyyy/MM/dd"));
    editor.Dates = lines.join(QStringLiteral("\r\n"));
}

// Calendar 12 with a choir on 3 and 17 January 2005 and a bake sale on 3 January, shown in the
// pane as the main window shows it, with the FTP server as its web site when asked.
class ctlActivitiesTest : public UploadTest
{
protected:
    void SetUp() override
    {
        UploadTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        db().exec(QStringLiteral("INSERT INTO Publication (PublicationID, PublicationName, PublicationTypeID) VALUES (12, 'Town', 1)"));
        db().exec(QStringLiteral("INSERT INTO Activity (ActivityID, PublicationID, ContentID, ActivityName, Location) "
                                 "VALUES (1, 12, 0, 'Choir', 'Hall'), (2, 12, 0, 'Bake sale', NULL)"));
        db().exec(QStringLiteral("INSERT INTO ActivityInstance (ActivityInstanceID, ActivityID, ActivityDate) VALUES "
                                 "(57, 1, '2005-01-03 19:00:00'), (58, 2, '2005-01-03 00:00:00'), (59, 1, '2005-01-17 00:00:00')"));
        pane = std::make_unique<ctlActivities>();
        pane->resize(800, 500);
        pane->setWorkingFolder(data);
        pane->Init();
        // The day is chosen before a calendar is loaded, so the first list a test sees is that of
        // 3 January 2005 and not of the current date.
        pane->findChild<Calendar *>(QStringLiteral("calActivities"))->setValue(Calendar::DateValue(QDate(2005, 1, 3)));
    }
    void TearDown() override
    {
        // The pane is shut down and destroyed before the base clears away what the pane works on.
        pane->ShutDown();
        pane.reset();
        UploadTest::TearDown();
    }

    const Db &db() const { return modBrevant::m_oMainDatabase; }

    void load(const QString &webFileName = QStringLiteral("calendar.htm"), qint32 site = 0,
              const QString &folder = QString())
    {
        // The settings are stored first because setting the ID makes the pane read them. Loading
        // calendar 12 again picks up changed settings, which the upload cases rely on. Site 0
        // means no web site.
        setPublication(12, site, folder, webFileName);
        pane->setCalendarID(12);
        pane->setCalendarName(QStringLiteral("Town"));
    }

    template <typename T>
    T *part(const char *name) const
    {
        // Looks for both type and object name. A missing part is reported by name and null is
        // returned, since EXPECT does not end the test.
        T *w = pane->findChild<T *>(QLatin1StringView(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QStringList listed() const
    {
        QStringList names;
        auto *list = part<QTreeWidget>("lvwActivities");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(0);
        return names;
    }

    std::unique_ptr<ctlActivities> pane;
};

TEST_F(ctlActivitiesTest, DayAndMonthViews)
{
    // Month view is chosen first to show that loading goes back to Day view.
    part<QRadioButton>("optView_1")->click();
    load();
    // A calendar loads in the Day view, on the date the month calendar shows.
    EXPECT_TRUE(part<QRadioButton>("optView_0")->isChecked());
    // Sorted by time of day: the bake sale is stored at midnight, the choir at 19:00.
    EXPECT_EQ(listed(), QStringList({"Bake sale", "Choir"}));
    EXPECT_EQ(part<QTreeWidget>("lvwActivities")->topLevelItem(0)->text(1), QStringLiteral("Mon 1/3/05"));
    part<QRadioButton>("optView_1")->click();
    EXPECT_EQ(listed(), QStringList({"Bake sale", "Choir", "Choir"}));
    // Picking a day goes back to the Day view.
    auto *cal = part<Calendar>("calActivities");
    cal->setValue(Calendar::DateValue(QDate(2005, 1, 17)));
    Q_EMIT cal->Changed();
    EXPECT_TRUE(part<QRadioButton>("optView_0")->isChecked());
    EXPECT_EQ(listed(), QStringList({"Choir"}));
    // The marks are for the month, not the day listed, so 3 January stays marked while the 17th is
    // shown.
    EXPECT_TRUE(cal->IsHighlightedDate(Calendar::DateValue(QDate(2005, 1, 3))));
}

TEST_F(ctlActivitiesTest, NameBoxRaisesChangeNameOrRestoresTheName)
{
    load();
    pane->show();
    // A widget gets the focus only in a window that is up, and the change may arrive through the
    // event loop; hence the waits before the signals are counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    QSignalSpy spy(pane.get(), &ctlActivities::ChangeName);
    auto *box = part<QLineEdit>("txtCalendarName");
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // Enter moves the focus on, and leaving the box names the calendar even when unchanged.
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!box->hasFocus());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Town"));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->clear();
    part<QTreeWidget>("lvwActivities")->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    // An emptied box raises no second signal, and the last name is put back.
    EXPECT_EQ(spy.count(), 1) << spy.last().at(0).toString().toStdString();
    EXPECT_EQ(box->text(), QStringLiteral("Town"));
}

TEST_F(ctlActivitiesTest, CtrlTabWalksTheTabsOnlyWhileDisplayed)
{
    load();
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    auto *tabs = part<MyTab>("tabMain");
    auto *list = part<QTreeWidget>("lvwActivities");
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Tab, Qt::ControlModifier);
    // Displayed is still false, so the key leaves the first tab active although the list has the
    // focus.
    EXPECT_EQ(tabs->ActiveTab(), 0);
    pane->Displayed = true;
    // From the last tab the key wraps round to the first. It is sent to the widget that has the
    // focus, which the change of tab may have moved.
    tabs->setActiveTab(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->ActiveTab(), 0);
    EXPECT_TRUE(part<QWidget>("fraCalendar")->isVisible());
}

TEST_F(ctlActivitiesTest, PreviewWritesLocalPagesAndShowsTheIndex)
{
    load(QStringLiteral("events.php"));
    // Left-over pages are cleared by the calendar's number: the old day page of 12 goes, even with
    // another extension than the preview's, and the page of calendar 13 stays.
    addPage(QStringLiteral("12_day_20000101.php"));
    addPage(QStringLiteral("13_cal_200501.htm"));
    part<MyTab>("tabMain")->setActiveTab(1);
    const QString preview = data + QStringLiteral("Preview/");
    EXPECT_FALSE(QFile::exists(preview + QStringLiteral("12_day_20000101.php")));
    EXPECT_TRUE(QFile::exists(preview + QStringLiteral("13_cal_200501.htm")));
    // The months shown start from this month, in pages for the preview's browser.
    EXPECT_TRUE(QFile::exists(preview + QStringLiteral("12_cal_") + QDate::currentDate().toString(QStringLiteral("yyyyMM"))
                              + QStringLiteral(".htm")));
    EXPECT_EQ(part<PreviewBrowser>("webPreviewHTML")->LocationURL(), QUrl::fromLocalFile(preview + QStringLiteral("12_events.htm")));
    // The pane itself is not shown in this test, so isVisible would be false for its parts in any
    // case; isVisibleTo asks whether the frame would show if the pane did.
    EXPECT_FALSE(part<QWidget>("fraCalendar")->isVisibleTo(pane.get()));
}

TEST_F(ctlActivitiesTest, PublishUploadsOnlyThisRunsPages)
{
    const qint32 site = addSite([](clsSettings &s) { s.m_sFolders = QStringLiteral("http://www.example.org/"); });
    load(QStringLiteral("events.php"), site, QStringLiteral("http://www.example.org/"));
    EXPECT_TRUE(part<QPushButton>("cmdPublish")->isEnabled());
    EXPECT_EQ(part<QLabel>("labUploadCalendar")->text(), QStringLiteral("http://www.example.org/events.php"));
    addPage(QStringLiteral("12_events.htm"));   // an earlier preview's index page
    addPage(QStringLiteral("13_calendar.htm")); // another calendar's
    pane->cmdPublish_Click();
    const QStringList files = stored();
    EXPECT_TRUE(files.contains(QStringLiteral("events.php"))) << files.join(u' ').toStdString();
    // The run writes php pages, so an htm name on the server would be one of the two left-overs. A
    // name such as 12_events.php would mean that the local prefix went along.
    for (const QString &f : files) {
        EXPECT_TRUE(f.endsWith(QStringLiteral(".php"))) << f.toStdString();
        EXPECT_FALSE(f.contains(u'_') && f.startsWith(QStringLiteral("1"))) << f.toStdString();
    }
}

TEST_F(ctlActivitiesTest, PublishWithoutAWebSiteAsksForSettings)
{
    load();
    EXPECT_FALSE(part<QPushButton>("cmdPublish")->isEnabled());
    EXPECT_FALSE(part<QLabel>("labUploadCalendar")->isVisibleTo(pane.get()));
    expect(QStringLiteral("You need to setup your web site options"), int(MessageBox::OK));
    // Queued before the click, the timer fires inside the settings dialog's own event loop and
    // cancels it; otherwise cmdPublish_Click would not return.
    QTimer::singleShot(0, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            static_cast<QDialog *>(dialog)->reject();
    });
    pane->cmdPublish_Click();
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(ctlActivitiesTest, OnlineAddressOpensOnlyWebAddresses)
{
    // The opener set here collects addresses instead of starting a browser. It refers to this
    // local list, so it must be taken out again before the test ends.
    QList<QUrl> opened;
    ::ShellOpen::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    // The label opens http and https; ftp and file addresses can be stored in the same setting but
    // must not reach the system.
    const struct { const char *folder; bool opens; } cases[] = {
        {"http://www.example.org/cal", true}, {"https://www.example.org/", true}, {"ftp://www.example.org/", false},
        {"file:///etc", false},
    };
    for (const auto &c : cases) {
        opened.clear();
        const qint32 site = addSite([&](clsSettings &s) { s.m_sFolders = QString::fromLatin1(c.folder); });
        load(QStringLiteral("calendar.htm"), site, QString::fromLatin1(c.folder));
        pane->labUploadCalendar_Click();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.folder;
    }
    ::ShellOpen::setOpener({});
}

TEST_F(ctlActivitiesTest, DeleteTakesTheActivityWithItsLastDate)
{
    load();
    // Day view would list two rows; Month view brings in the 17th, so that selecting all covers
    // both choir dates.
    part<QRadioButton>("optView_1")->click();
    auto *list = part<QTreeWidget>("lvwActivities");
    list->selectAll();
    expect(QStringLiteral("Are you sure"), int(MessageBox::No));
    pane->cmdDeleteActivity_Click();
    EXPECT_EQ(listed().size(), 3);
    // Both choir dates and the bake sale: every row goes, in one transaction.
    expect(QStringLiteral("Are you sure"), int(MessageBox::Yes));
    pane->cmdDeleteActivity_Click();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Activity")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ActivityInstance")).toInt(), 0);
    ASSERT_FALSE(seen.empty());
    // The first question has its second button as the default, so a hasty Enter does not press the
    // first.
    EXPECT_EQ(seen.front().style & MessageBox::DefaultButton2, int(MessageBox::DefaultButton2));
}

TEST_F(ctlActivitiesTest, AddStoresTheEditorsActivityWithEachDate)
{
    load();
    QString caption;
    // Requests other than the editor go on to the fixture's own answers. The form itself arrives
    // in extra as a QObject, which lets the handler fill its fields as if the user had typed and
    // saved.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) {
        if (r.kind != MessageBox::Request::Custom || r.formName != QStringLiteral("frmNewContent"))
            return answer(r);
        auto *editor = qobject_cast<frmNewContent *>(r.extra.value<QObject *>());
        caption = r.title;
        EXPECT_TRUE(editor->CalendarOn);
        editor->ContentName = QStringLiteral("Quiz");
        editor->ContentID = 0;
        // As the editor's save leaves its activity fields.
        editor->Location = QStringLiteral("Pub");
        editor->StartTime = QStringLiteral("8:00 PM");
        editor->EndTime = QString();
        markDates(*editor, {QDate(2005, 1, 3), QDate(2005, 1, 10)});
        editor->OK = true;
        return QVariant();
    });
    pane->cmdAddActivity_Click();
    EXPECT_EQ(caption, QStringLiteral("New Activity"));
    const QList<QSqlRecord> rows = db().rows(QStringLiteral(
        "SELECT ActivityInstance.ActivityDate, Activity.Location, Activity.ActivityTime FROM Activity INNER JOIN ActivityInstance "
        "ON Activity.ActivityID = ActivityInstance.ActivityID WHERE ActivityName = 'Quiz' ORDER BY ActivityDate"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("2005-01-03 20:00:00"));
    EXPECT_EQ(rows[1].value(0).toString(), QStringLiteral("2005-01-10 20:00:00"));
    EXPECT_EQ(rows[0].value(1).toString(), QStringLiteral("Pub"));
    // The list shows 3 January, so Quiz appears once, last at 20:00; its date of 10 January is in
    // the database but not on this day.
    EXPECT_EQ(listed(), QStringList({"Bake sale", "Choir", "Quiz"}));
}

TEST_F(ctlActivitiesTest, SettingsStoreTheDialogAndRenameOnlyOnAChange)
{
    load();
    QSignalSpy spy(pane.get(), &ctlActivities::ChangeName);
    // Has to be called before the click: the timer fires once the modal dialog is running, finds
    // it as the active window, fills it in and presses OK.
    const auto answerDialog = [](const QString &name, const QString &file) {
        QTimer::singleShot(0, [name, file] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->setText(name);
            dialog->findChild<QLineEdit *>(QStringLiteral("txtWebFileName"))->setText(file);
            dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
    };
    answerDialog(QStringLiteral("Town"), QStringLiteral("events.htm"));
    pane->cmdCalendarSettings_Click();
    EXPECT_EQ(spy.count(), 0);
    answerDialog(QStringLiteral("town"), QStringLiteral("events.htm"));
    pane->cmdCalendarSettings_Click();
    // Names are compared with case, so town after Town counts as a change, while a new file name
    // with the same title raised nothing above.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("town"));
    clsSettings stored;
    stored.setWorkingFolder(data);
    stored.setPublicationID(12);
    EXPECT_EQ(stored.m_sWebFileName, QStringLiteral("events.htm"));
    EXPECT_EQ(stored.m_sDateFormat, QStringLiteral("mmm d, yyyy"));
    EXPECT_EQ(pane->PageSettings().webFileName, QStringLiteral("events.htm"));

    // A web file name of dots only is refused in the dialog, which stays open.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit *>(QStringLiteral("txtWebFileName"))->setText(QStringLiteral("../.."));
        dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        EXPECT_TRUE(dialog->isVisible());
        // The refused OK leaves the dialog open, so it is cancelled here to let the click handler
        // return.
        dialog->reject();
    });
    expect(QStringLiteral("dots only"), int(MessageBox::OK));
    pane->cmdCalendarSettings_Click();
    stored.setPublicationID(12);
    EXPECT_EQ(stored.m_sWebFileName, QStringLiteral("events.htm"));
}

TEST_F(ctlActivitiesTest, EditingOneDateOfARepeatedActivitySplitsItOff)
{
    load();
    // The choir's date of 3 January, listed after the bake sale.
    auto *list = part<QTreeWidget>("lvwActivities");
    list->setCurrentItem(list->topLevelItem(1));
    ASSERT_EQ(list->currentItem()->text(0), QStringLiteral("Choir"));
    // No means that just the chosen date is edited, which leads to the split checked below.
    expect(QStringLiteral("This is a repeated activity"), int(MessageBox::No));
    QString location;
    MessageBox::setAnswerer([&](const MessageBox::Request &r) {
        if (r.kind != MessageBox::Request::Custom || r.formName != QStringLiteral("frmNewContent"))
            return answer(r);
        auto *editor = qobject_cast<frmNewContent *>(r.extra.value<QObject *>());
        EXPECT_EQ(editor->ContentID, 0); // the text is saved as a row of its own
        location = editor->txtLocation->text();
        // 31 takes the part of the ID the editor gives the saved text; it must turn up in the new
        // activity.
        editor->ContentID = 31;
        markDates(*editor, {QDate(2005, 1, 4)});
        editor->OK = true;
        return QVariant();
    });
    pane->cmdEditActivity_Click();
    EXPECT_EQ(location, QStringLiteral("Hall"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ActivityInstance WHERE ActivityID = 1")).toInt(), 1);
    // Occurrence 57 keeps its ID and changes owner: activities 1 and 2 exist already, so a higher
    // ActivityID proves a new one, and the 17th stays with activity 1.
    const QList<QSqlRecord> moved = db().rows(QStringLiteral(
        "SELECT Activity.ActivityID, Activity.ContentID, ActivityInstance.ActivityDate FROM ActivityInstance INNER JOIN Activity "
        "ON Activity.ActivityID = ActivityInstance.ActivityID WHERE ActivityInstanceID = 57"));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_GT(moved[0].value(0).toInt(), 2);
    EXPECT_EQ(moved[0].value(1).toInt(), 31);
    EXPECT_EQ(moved[0].value(2).toString().left(10), QStringLiteral("2005-01-04"));
}

}

TEST_F(ctlActivitiesTest, MarksCoverTheMonthShownAndOneEitherSide)
{
    // The dates lie on both sides of the edges: for January the marks run from 1 December to the
    // end of 28 February. 28 February at 19:00 has to count, so the range must not stop at that
    // day's midnight.
    db().exec(QStringLiteral("INSERT INTO ActivityInstance (ActivityInstanceID, ActivityID, ActivityDate) VALUES "
                             "(60, 1, '2004-11-30 19:00:00'), (61, 1, '2004-12-01 00:00:00'), (62, 2, '2005-02-28 19:00:00'), "
                             "(63, 2, '2005-03-01 00:00:00'), (64, 2, '2005-01-17 08:00:00'), (65, 1, '2005-04-02 00:00:00')"));
    load();
    auto *cal = part<Calendar>("calActivities");
    const auto marked = [&](int y, int m, int d) { return cal->IsHighlightedDate(Calendar::DateValue(QDate(y, m, d))); };
    struct Case {
        QDate day;
        bool marked;
    };
    const Case january[] = {{{2004, 11, 30}, false}, {{2004, 12, 1}, true}, {{2005, 1, 3}, true},
                            {{2005, 2, 28}, true},   {{2005, 3, 1}, false}, {{2005, 4, 2}, false}};
    for (const Case &c : january)
        EXPECT_EQ(marked(c.day.year(), c.day.month(), c.day.day()), c.marked) << c.day.toString().toStdString();
    // Two dates on one day at different times mark it twice.
    for (const HighlightedDay &h : cal->highlightSet())
        if (Calendar::ToDate(h.HighlightedDate) == QDate(2005, 1, 17)) {
            // Occurrence 59 at midnight and 64 at 8:00 both fall on the 17th.
            EXPECT_EQ(h.Count, 2);
        }

    // Paging to March without picking a day moves the marks with it.
    cal->setViewMonth(Calendar::DateValue(QDate(2005, 3, 1)));
    // For March the range is February to April: 28 February is marked in both views, 17 January
    // drops out and 2 April comes in. The signal is raised by hand, as a user's paging would.
    Q_EMIT cal->MonthChanged(3, 2005);
    EXPECT_FALSE(marked(2005, 1, 17));
    EXPECT_TRUE(marked(2005, 2, 28));
    EXPECT_TRUE(marked(2005, 3, 1));
    EXPECT_TRUE(marked(2005, 4, 2));
}

TEST_F(ctlActivitiesTest, MonthListKeepsStoredOrderForOneDateAndTime)
{
    db().exec(QStringLiteral("INSERT INTO Activity (ActivityID, PublicationID, ContentID, ActivityName) VALUES (3, 12, 0, 'Auction')"));
    db().exec(QStringLiteral("INSERT INTO ActivityInstance (ActivityInstanceID, ActivityID, ActivityDate) VALUES "
                             "(66, 3, '2005-01-17 00:00:00')"));
    load();
    part<QRadioButton>("optView_1")->click();
    // Auction is before Choir in the alphabet but stands after it: both fall on 17 January at
    // midnight, and the name is not used to break the tie.
    EXPECT_EQ(listed(), QStringList({"Bake sale", "Choir", "Choir", "Auction"}));
}

// Which web site and folder the Publish page shows, and what the calendar then keeps.
TEST_F(ctlActivitiesTest, UploadLocationFollowsTheSitesFolders)
{
    struct Case {
        const char *name;
        QString folders;   // of the one web site; null: no site at all
        bool siteDeleted;  // the calendar names a site that is gone
        QString stored;    // the calendar's folder before loading
        QString label;     // empty: hidden, Publish disabled
        QString kept;      // the calendar's folder after loading
    };
    // One address without a closing slash and one with it: the label adds a slash where it is
    // missing, so both have a single one before calendar.htm.
    const QString a = QStringLiteral("http://a.example.org/events");
    const QString b = QStringLiteral("http://b.example.org/cal/");
    // Folders of a site are separated by tabs. A stored folder is kept when it is found inside the
    // list, even in another case or as part of an address, and is then shown as stored; otherwise
    // the first folder replaces it. Without folders the stored one is cleared.
    const Case cases[] = {
        {"no web site", QString(), false, QString(), QString(), QString()},
        {"no folder yet takes the first", a + u'\t' + b, false, QString(), a + QStringLiteral("/calendar.htm"), a},
        {"a listed folder stays", a + u'\t' + b, false, b, b + QStringLiteral("calendar.htm"), b},
        {"a folder gone gives the first", a + u'\t' + b, false, QStringLiteral("http://c.example.org/"),
         a + QStringLiteral("/calendar.htm"), a},
        {"a deleted site gives the lowest", a, true, a, a + QStringLiteral("/calendar.htm"), a},
        {"case and a part of an address count", a + u'\t' + b, false, QStringLiteral("HTTP://B.example.org/cal"),
         QStringLiteral("HTTP://B.example.org/cal/calendar.htm"), QStringLiteral("HTTP://B.example.org/cal")},
        {"a site without folders", QStringLiteral(""), false, a, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM FTP"));
        qint32 site = 0;
        // Null and empty differ here: a null text adds no site, while the last case adds one whose
        // folder list is empty.
        if (!c.folders.isNull())
            site = addSite([&](clsSettings &s) { s.m_sFolders = c.folders; });
        // 100 above the one existing ID names a site that is not there.
        load(QStringLiteral("calendar.htm"), c.siteDeleted ? site + 100 : site, c.stored);
        EXPECT_EQ(part<QPushButton>("cmdPublish")->isEnabled(), !c.label.isEmpty());
        EXPECT_EQ(!part<QLabel>("labUploadCalendar")->isHidden(), !c.label.isEmpty());
        if (!c.label.isEmpty()) {
            EXPECT_EQ(part<QLabel>("labUploadCalendar")->text(), c.label);
        }
        // The publish road reads the calendar's own settings: they agree with what is shown.
        clsSettings stored;
        stored.setWorkingFolder(data);
        stored.setPublicationID(12);
        EXPECT_EQ(stored.m_sDefaultFTPFolder, c.kept);
        // Holds for the deleted site as well: the missing ID has been replaced by that of the site
        // that exists.
        if (site > 0) {
            EXPECT_EQ(stored.m_lDefaultFTP, site);
        }
    }
}
