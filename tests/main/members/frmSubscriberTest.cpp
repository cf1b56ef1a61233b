#include "main/members/frmSubscriber.h"
#include "main/ground/MyTab.h"
#include "platform/Registry.h"
#include "platform/ShellOpen.h"
#include "shared/settings/DbFixture.h"
#include "shared/util/modExtLib_Window.h"
#include "support/TestEnvironment.h"
#include "support/ModalDialogs.h"
#include "support/NameCases.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const QString E2 = QString(QChar(2));
const QString E0 = QString(QChar(0));

class MemberDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = DbFixture::createMain(QStringLiteral("dialog.main"));
        modBrevant::m_oMainDatabase = db;
        list = qint32(db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("News")}}));
        frmSubscriber::setHelpHook([this](const QString &topic) { helpTopics << topic; });
    }

    void TearDown() override
    {
        frmSubscriber::setHelpHook({});
        dialog.reset();
        modBrevant::m_oMainDatabase = Db();
        db.close();
    }

    frmSubscriber &make()
    {
        dialog = std::make_unique<frmSubscriber>();
        dialog->MailingListID = list;
        return *dialog;
    }

    // Shows the dialog as the modal show does, loading it, and gives it the focus.
    void open()
    {
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // An existing member of the list as the edit command hands it over.
    frmSubscriber &existing(qint32 status, const QString &email = QStringLiteral("ann@example.com"))
    {
        frmSubscriber &d = make();
        d.MemberID = member(email);
        d.FirstName = QStringLiteral("Ann");
        d.LastName = QStringLiteral("Lee");
        d.EmailAddress = email;
        d.Subscribed = status == 0 || status == 1;
        d.BouncebackCount = status > 0 ? status : 0;
        d.Source = 1;
        return d;
    }

    qint32 member(const QString &email)
    {
        const QVariant found =
            db.scalar(QStringLiteral("SELECT MemberID FROM Member WHERE MailingListID = ? AND Email = ?"), {list, email});
        if (found.isValid())
            return found.toInt();
        return qint32(db.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), email}}));
    }

    template <typename T = QWidget>
    T *child(const char *name)
    {
        T *found = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QLineEdit *box(const char *name) { return child<QLineEdit>(name); }
    bool shown(const char *name) { return child(name)->isVisibleTo(dialog.get()); }

    QStringList tabs()
    {
        MyTab *strip = child<MyTab>("tabMain");
        QStringList out;
        for (int i = 0; i < strip->NumberOfTabs(); ++i)
            out << strip->Caption(i);
        return out;
    }

    // Acts on the next modal dialog once it is up.
    static void onNextModal(std::function<void(QDialog *)> act, int tries = 300) { OnNextModal(std::move(act), tries); }

    Db db;
    qint32 list = 0;
    std::unique_ptr<frmSubscriber> dialog;
    QStringList helpTopics;
};

}

TEST_F(MemberDialogTest, ANewMemberOpensBlank)
{
    frmSubscriber &d = make();
    d.Source = 1;
    open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("New Member"));
    EXPECT_EQ(tabs(), (QStringList{"Subscription Info", "Notes", "Groups"}));
    EXPECT_FALSE(shown("cmdUnsubscribe"));
    EXPECT_FALSE(shown("cmdReSubscribe"));
    EXPECT_FALSE(shown("cboBouncebackCount"));
    EXPECT_FALSE(shown("Label1_6"));
    EXPECT_FALSE(shown("cmdEmail"));
    EXPECT_TRUE(shown("labInvalid"));
    EXPECT_TRUE(child<QPushButton>("cmdOK")->isEnabled());
    EXPECT_TRUE(shown("picInfo"));
    const auto rows = d.infoRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].second, QStringLiteral("Entered manually"));
    EXPECT_EQ(d.EntryDate, QDate::currentDate());
}

TEST_F(MemberDialogTest, ButtonsAndBounceCountFollowTheMembersStatus)
{
    const struct {
        int status;
        const char *email;
        bool unsubscribe;
        bool resubscribe;
        bool bounceShown;
        const char *bounceText;
    } cases[] = {
        {0, "ann@example.com", true, false, false, "0"},
        {1, "ann@example.com", true, false, true, "1"},
        {2, "ann@example.com", false, true, true, "2"},
        {-1, "ann@example.com", false, true, false, "0"},
        {-1, "", false, false, false, "0"},
        {5, "ann@example.com", false, true, true, "5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        existing(c.status, QLatin1String(c.email));
        open();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Member"));
        EXPECT_EQ(tabs(), (QStringList{"Subscription Info", "Notes", "Publications Received", "Groups"}));
        EXPECT_EQ(shown("cmdUnsubscribe"), c.unsubscribe);
        EXPECT_EQ(shown("cmdReSubscribe"), c.resubscribe);
        EXPECT_EQ(shown("cboBouncebackCount"), c.bounceShown);
        EXPECT_EQ(child<QComboBox>("cboBouncebackCount")->currentText(), QLatin1String(c.bounceText));
        // Confirming without a change hands the count back as it came.
        dialog->cmdOK_Click();
        EXPECT_EQ(dialog->BouncebackCount, c.status > 0 ? c.status : 0);
    }
}

TEST_F(MemberDialogTest, OKHandsBackTheBoxesAndCancelLeavesThemEmpty)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        frmSubscriber &d = make();
        d.Fields = "Shoe" + E0 + "41" + E0 + "4" + E2 + "Town" + E0 + "" + E0 + "10";
        d.Notes = QStringLiteral("note");
        d.FullName = QStringLiteral("Ann Lee");
        open();
        EXPECT_EQ(tabs().last(), QStringLiteral("Other Data"));
        box("txtFirstName")->setText(QStringLiteral(" Ann "));
        box("txtLastName")->setText(QStringLiteral("Lee"));
        box("txtEmail")->setText(QStringLiteral("  ann@example.com "));
        box("txtGreeting")->setText(QStringLiteral("Dear Ann"));
        child<QCheckBox>("chkTextOnly")->setChecked(true);
        d.txtExtra(2)->setText(QStringLiteral("Oslo"));
        ok ? d.cmdOK_Click() : d.cmdCancel_Click();
        EXPECT_FALSE(d.isVisible());
        if (ok) {
            EXPECT_EQ(d.FirstName, QStringLiteral(" Ann "));
            EXPECT_EQ(d.EmailAddress, QStringLiteral("ann@example.com"));
            EXPECT_EQ(d.Greeting, QStringLiteral("Dear Ann"));
            EXPECT_EQ(d.TextOnly, 1);
            EXPECT_EQ(d.Fields, "Shoe" + E0 + "41" + E0 + "4" + E2 + "Town" + E0 + "Oslo" + E0 + "10");
        } else {
            EXPECT_EQ(d.FirstName, QString());
            EXPECT_EQ(d.EmailAddress, QString());
            EXPECT_EQ(d.Greeting, QString());
            EXPECT_EQ(d.TextOnly, 0);
            EXPECT_EQ(d.Fields, "Shoe" + E0 + "41" + E0 + "4" + E2 + "Town" + E0 + "" + E0 + "10");
        }
        EXPECT_EQ(d.FullName, ok ? QStringLiteral("Ann Lee") : QStringLiteral("Ann Lee"));
        EXPECT_EQ(d.Notes, QStringLiteral("note"));
        EXPECT_TRUE(Registry::read(Registry::Root::CurrentUser, modExtLib::MetricsKey + QStringLiteral("\\frmSubscriber"),
                                   QStringLiteral("Left"))
                        .isValid());
    }
}

TEST_F(MemberDialogTest, BirthdayAsHandedBack)
{
    const struct {
        const char *month;
        const char *day;
        int birthMonth;
        int birthDay;
    } cases[] = {{"", "15", 0, 0}, {"3", "", 3, 0}, {"12", "24", 12, 24}, {"0", "0", 0, 0}};
    for (const auto &c : cases) {
        make();
        open();
        child<QComboBox>("cboMonth")->setEditText(QLatin1String(c.month));
        child<QComboBox>("cboDay")->setEditText(QLatin1String(c.day));
        dialog->cmdOK_Click();
        EXPECT_EQ(dialog->BirthMonth, c.birthMonth) << c.month << "/" << c.day;
        EXPECT_EQ(dialog->BirthDay, c.birthDay) << c.month << "/" << c.day;
    }
}

TEST_F(MemberDialogTest, ImpossibleBirthdaysAreWarnedOfAndEmptied)
{
    enum Leave { Month, Day };
    const struct {
        const char *month;
        const char *day;
        Leave leave;
        const char *warning; // nullptr: none
        const char *monthAfter;
        const char *dayAfter;
    } cases[] = {
        {"4", "31", Day, "Invalid Day", "4", ""},
        {"4", "30", Day, nullptr, "4", "30"},
        {"2", "29", Day, nullptr, "2", "29"},
        {"2", "30", Day, "Invalid Day", "2", ""},
        {"0", "30", Day, "Invalid Day", "0", ""},
        {"", "45", Day, nullptr, "", "45"},
        {"13", "", Month, "Invalid Month", "", ""},
        {"0", "0", Month, nullptr, "0", "0"},
        {"-1", "", Month, "Invalid Month", "", ""},
        {"4", "99999999999", Day, "Invalid Day", "4", ""},
        // The day is checked again when the month changes: no 31st of February.
        {"2", "31", Month, "Invalid Day", "2", ""},
        {"6", "31", Month, "Invalid Day", "6", ""},
        {"7", "31", Month, nullptr, "7", "31"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.day);
        make();
        open();
        QComboBox *month = child<QComboBox>("cboMonth");
        QComboBox *day = child<QComboBox>("cboDay");
        month->setEditText(QLatin1String(c.month));
        day->setEditText(QLatin1String(c.day));
        {
            ScopedAnswers answers;
            if (c.warning)
                answers.expect(QLatin1String(c.warning), MessageBox::OK);
            c.leave == Month ? dialog->cboMonth_LostFocus() : dialog->cboDay_LostFocus();
        }
        EXPECT_EQ(month->currentText(), QLatin1String(c.monthAfter));
        EXPECT_EQ(day->currentText(), QLatin1String(c.dayAfter));
    }
}

TEST_F(MemberDialogTest, BirthdayBoxesTakeDigitsAndOneLeadingMinusAndCheckOnEnter)
{
    make();
    open();
    QComboBox *day = child<QComboBox>("cboDay");
    day->setFocus();
    QTest::keyClicks(day, QStringLiteral("-1-a2"));
    EXPECT_EQ(day->currentText(), QStringLiteral("-12"));
    ScopedAnswers answers({{QStringLiteral("Invalid Day"), MessageBox::OK}});
    child<QComboBox>("cboMonth")->setEditText(QStringLiteral("1"));
    QTest::keyClick(day, Qt::Key_Return);
    EXPECT_EQ(day->currentText(), QString());
    EXPECT_TRUE(dialog->isVisible()); // Enter in the box checks it and does not confirm the dialog
}

TEST_F(MemberDialogTest, ADuplicateValidAddressKeepsTheDialogOpen)
{
    member(QStringLiteral("taken@example.com"));
    member(QStringLiteral("none"));
    const struct {
        const char *typed;
        bool refused;
    } cases[] = {
        {"taken@example.com", true},
        {"TAKEN@example.com", true},
        {"  taken@example.com ", true},
        {"none", false},
        {"free@example.com", false},
        {"ann@example.com", false}, // the member's own address
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        existing(0);
        open();
        box("txtEmail")->setText(QLatin1String(c.typed));
        ScopedAnswers answers;
        if (c.refused)
            answers.expect(QStringLiteral("already belongs to another member"), MessageBox::OK);
        dialog->cmdOK_Click();
        EXPECT_EQ(dialog->isVisible(), c.refused);
        if (c.refused) {
            EXPECT_EQ(box("txtEmail")->text(), QStringLiteral("ann@example.com"));
            EXPECT_EQ(answers.seen().front().title, QStringLiteral("Duplicate Email Address"));
            EXPECT_EQ(dialog->EmailAddress, QString());
        }
    }
}

TEST_F(MemberDialogTest, CarryingAnExclusionOverTakesEffectOnlyOnOK)
{
    db.add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), QStringLiteral("ann@example.com")}});
    const auto excluded = [this] { return db.scalar(QStringLiteral("SELECT Email FROM Removal")).toString(); };
    const QString question = QStringLiteral("also referenced in the Excluded list");

    // Yes on leaving the box: asked once, nothing stored by the dialog, handed back on OK.
    existing(0);
    open();
    box("txtEmail")->setText(QStringLiteral("new@example.com"));
    {
        ScopedAnswers answers({{question, MessageBox::Yes}});
        dialog->txtEmail_LostFocus();
        EXPECT_EQ(answers.seen().front().title, QStringLiteral("Excluded Email Address"));
    }
    EXPECT_EQ(excluded(), QStringLiteral("ann@example.com"));
    dialog->cmdOK_Click();
    EXPECT_EQ(dialog->ExcludedEmail, QStringLiteral("new@example.com"));
    EXPECT_EQ(excluded(), QStringLiteral("ann@example.com"));

    // Yes, then Cancel: nothing to carry over.
    existing(0);
    open();
    box("txtEmail")->setText(QStringLiteral("new@example.com"));
    {
        ScopedAnswers answers({{question, MessageBox::Yes}});
        dialog->txtEmail_LostFocus();
    }
    dialog->cmdCancel_Click();
    EXPECT_EQ(dialog->ExcludedEmail, QString());

    // No: asked again on OK; a change of letter case alone asks too.
    existing(0);
    open();
    box("txtEmail")->setText(QStringLiteral("ANN@example.com"));
    {
        ScopedAnswers answers({{question, MessageBox::No}, {question, MessageBox::No}});
        dialog->txtEmail_LostFocus();
        dialog->cmdOK_Click();
    }
    EXPECT_EQ(dialog->ExcludedEmail, QString());

    // An address the exclusion could not name: no question at all.
    for (const char *typed : {"", "not valid"}) {
        existing(0);
        open();
        box("txtEmail")->setText(QLatin1String(typed));
        dialog->cmdOK_Click();
        EXPECT_FALSE(dialog->isVisible()) << typed;
        EXPECT_EQ(dialog->ExcludedEmail, QString());
    }
}

TEST_F(MemberDialogTest, TheAddressIndicatorAndOK)
{
    make();
    open();
    QLineEdit *email = box("txtEmail");
    QPushButton *ok = child<QPushButton>("cmdOK");
    const struct {
        const char *text;
        bool okEnabled;
        bool buttonShown;
    } steps[] = {
        {"a", false, false}, {"a@b.com", true, true}, {"", true, false}, {"   ", false, false}, {" a@b.com ", true, true},
    };
    for (const auto &s : steps) {
        email->setText(QLatin1String(s.text));
        EXPECT_EQ(ok->isEnabled(), s.okEnabled) << s.text;
        EXPECT_EQ(shown("cmdEmail"), s.buttonShown) << s.text;
        EXPECT_EQ(shown("labInvalid"), true);
    }
    email->setText(QStringLiteral("  a@b.com "));
    dialog->txtEmail_LostFocus();
    EXPECT_EQ(email->text(), QStringLiteral("a@b.com"));
}

TEST_F(MemberDialogTest, LeavingTheAddressBoxTrimsItAndADuplicateBringsTheFocusBack)
{
    member(QStringLiteral("taken@example.com"));
    existing(0);
    open();
    QLineEdit *email = box("txtEmail");
    email->setFocus();
    email->setText(QStringLiteral(" taken@example.com"));
    {
        ScopedAnswers answers({{QStringLiteral("already belongs"), MessageBox::OK}});
        box("txtGreeting")->setFocus();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(email->text(), QStringLiteral("ann@example.com"));
    EXPECT_TRUE(email->hasFocus());
    email->setText(QStringLiteral("  free@example.com "));
    box("txtGreeting")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(email->text(), QStringLiteral("free@example.com"));
}

TEST_F(MemberDialogTest, NamesCompleteWhenTheirBoxesAreLeft)
{
    enum Leave { Full, First };
    const struct {
        Leave leave;
        const char *full, *first, *last, *greeting;
        const char *fullAfter, *firstAfter, *lastAfter, *greetingAfter, *emailAfter;
    } cases[] = {
        {Full, "Smith, John", "", "", "", "Smith, John", "John", "Smith", "John", ""},
        {Full, "mary jones", "", "", "", "mary jones", "Mary", "Jones", "Mary", ""},
        {Full, "mary jones", "", "Lee", "Hi", "mary jones", "", "Lee", "Hi", ""},
        {Full, "mary jones", "", "", "Hi", "mary jones", "Mary", "Jones", "Mary", ""},
        {Full, "", "", "", "Hi", "", "", "", "", ""},
        {Full, "a@b.com", "", "", "", "", "", "", "", "a@b.com"},
        {First, "John Smith", "j@b.com", "", "", "John Smith", "John", "", "", "j@b.com"},
        {First, "", "j@b.com", "", "", "", "", "", "", "j@b.com"},
        {First, "", "mary", "", "", "", "mary", "", "Mary", ""},
        // The names after an initial, as written; never the initial where a name follows it.
        {First, "", "J. Robert Lee", "", "", "", "J. Robert Lee", "", "Robert Lee", ""},
        {First, "", "J. Robert", "", "", "", "J. Robert", "", "Robert", ""},
        {First, "", "J.R.", "", "", "", "J.R.", "", "J.R.", ""},
        {Full, "J.R.", "", "", "", "J.R.", "J.R.", "", "J.R.", ""},
        {First, "", "mary", "", "Hi", "", "mary", "", "Hi", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.full) + " | " + c.first);
        make();
        open();
        box("txtFullName")->setText(QLatin1String(c.full));
        box("txtFirstName")->setText(QLatin1String(c.first));
        box("txtLastName")->setText(QLatin1String(c.last));
        box("txtGreeting")->setText(QLatin1String(c.greeting));
        c.leave == Full ? dialog->txtFullName_LostFocus() : dialog->txtFirstName_LostFocus();
        EXPECT_EQ(box("txtFullName")->text(), QLatin1String(c.fullAfter));
        EXPECT_EQ(box("txtFirstName")->text(), QLatin1String(c.firstAfter));
        EXPECT_EQ(box("txtLastName")->text(), QLatin1String(c.lastAfter));
        EXPECT_EQ(box("txtGreeting")->text(), QLatin1String(c.greetingAfter));
        EXPECT_EQ(box("txtEmail")->text(), QLatin1String(c.emailAfter));
    }
}

// The boxes name the member by the rule every road uses: a full name typed and left fills the
// first name, last name and greeting; a first name typed and left fills the greeting.
TEST_F(MemberDialogTest, TypedNamesAreNamedAsEveryRoadNamesThem)
{
    const auto typeAndLeave = [this](const char *name, const char *text) {
        QLineEdit *typed = box(name);
        typed->setFocus();
        typed->insert(QString::fromUtf8(text)); // as typed, also in letters no key test sends
        box("txtEmail")->setFocus();
        QCoreApplication::processEvents();
    };
    for (const NameCases::FullName &c : NameCases::kFullNames) {
        SCOPED_TRACE(c.full);
        make();
        open();
        typeAndLeave("txtFullName", c.full);
        EXPECT_EQ(box("txtFullName")->text(), QString::fromUtf8(c.full)) << c.why;
        EXPECT_EQ(box("txtFirstName")->text(), QString::fromUtf8(c.first)) << c.why;
        EXPECT_EQ(box("txtLastName")->text(), QString::fromUtf8(c.last)) << c.why;
        EXPECT_EQ(box("txtGreeting")->text(), QString::fromUtf8(c.greeting)) << c.why;
    }
    for (const NameCases::FirstName &c : NameCases::kFirstNames) {
        SCOPED_TRACE(c.first);
        make();
        open();
        typeAndLeave("txtFirstName", c.first);
        EXPECT_EQ(box("txtFirstName")->text(), QString::fromUtf8(c.first)) << c.why;
        EXPECT_EQ(box("txtGreeting")->text(), QString::fromUtf8(c.greeting)) << c.why;
    }
}

// Each name box takes as much as the member's field holds. A name stored longer (as an earlier
// import kept one) is shown whole and OK tells it, naming the field, until it is shortened:
// it is never handed back cut.
TEST_F(MemberDialogTest, ANameLongerThanItsFieldIsToldAtOKNeverCut)
{
    const struct {
        const char *box;
        int size;
        QString frmSubscriber::*value;
        const char *told;
    } names[] = {
        {"txtFullName", 255, &frmSubscriber::FullName, "The full name is longer than the 255 characters"},
        {"txtFirstName", 50, &frmSubscriber::FirstName, "The first name is longer than the 50 characters"},
        {"txtLastName", 75, &frmSubscriber::LastName, "The last name is longer than the 75 characters"},
        {"txtGreeting", 255, &frmSubscriber::Greeting, "The greeting is longer than the 255 characters"},
    };
    for (const auto &n : names) {
        SCOPED_TRACE(n.box);
        // Typed: the box stops at the field's size.
        make();
        open();
        QLineEdit *typed = box(n.box);
        typed->setFocus();
        QTest::keyClicks(typed, QString(n.size + 5, QLatin1Char('x')));
        EXPECT_EQ(typed->text().size(), n.size);

        // Stored longer: shown whole, refused at OK, accepted once it fits.
        frmSubscriber &d = existing(0);
        const QString stored = QString(n.size + 10, QLatin1Char('y'));
        d.*n.value = stored;
        open();
        QLineEdit *shown = box(n.box);
        EXPECT_EQ(shown->text(), stored);
        {
            ScopedAnswers answers({{QLatin1String(n.told), MessageBox::OK}});
            d.cmdOK_Click();
            EXPECT_EQ(answers.count(), 1);
        }
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(shown->hasFocus());
        EXPECT_EQ(shown->text(), stored);
        shown->setText(stored.left(n.size));
        d.cmdOK_Click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.*n.value, stored.left(n.size));
    }
}

TEST_F(MemberDialogTest, CustomFieldBoxesFilterKeysByTheirType)
{
    const struct {
        const char *type;
        const char *keys;
        const char *text;
    } cases[] = {
        {"4", "12a-3", "123"}, {"4", "-1-2", "-12"}, {"7", "1.5.", "1.5"}, {"7", "-1.5-", "-1.5"},
        {"8", "1/2/x", "1/2/x"}, {"10", "a-1.", "a-1."},
    };
    for (const auto &c : cases) {
        frmSubscriber &d = make();
        d.Fields = "F" + E0 + "" + E0 + QLatin1String(c.type);
        open();
        child<MyTab>("tabMain")->setActiveTab(3);
        QLineEdit *field = d.txtExtra(1);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, QLatin1String(c.keys));
        EXPECT_EQ(field->text(), QLatin1String(c.text)) << c.type << " " << c.keys;
        d.cmdOK_Click();
        EXPECT_EQ(d.Fields, "F" + E0 + QLatin1String(c.text) + E0 + QLatin1String(c.type));
    }
}

TEST_F(MemberDialogTest, TheCustomFieldPanelScrollsToKeepTheFocusedRowInView)
{
    const auto fields = [](int count) {
        QStringList entries;
        for (int i = 1; i <= count; ++i)
            entries << QStringLiteral("F%1").arg(i) + E0 + E0 + QStringLiteral("10");
        return entries.join(E2);
    };
    const struct {
        int rows;
        bool barShown;
        int maximum;
    } sizes[] = {{6, false, 0}, {7, true, 0}, {8, true, 1}};
    for (const auto &s : sizes) {
        frmSubscriber &d = make();
        d.Fields = fields(s.rows);
        open();
        EXPECT_EQ(d.extraRowCount(), s.rows);
        EXPECT_EQ(!child("VScroll1")->isHidden(), s.barShown) << s.rows;
        if (s.barShown) {
            EXPECT_EQ(child<QScrollBar>("VScroll1")->maximum(), s.maximum) << s.rows;
        }
    }

    frmSubscriber &d = make();
    d.Fields = fields(10);
    open();
    QScrollBar *bar = child<QScrollBar>("VScroll1");
    const struct {
        int row;
        int value;
    } steps[] = {{10, 3}, {1, 0}, {8, 1}, {5, 1}, {9, 2}, {2, 1}};
    for (const auto &s : steps) {
        d.txtExtra_GotFocus(s.row);
        EXPECT_EQ(bar->value(), s.value) << s.row;
    }
    EXPECT_EQ(child("fraExtra")->y(), -26 * bar->value());
}

TEST_F(MemberDialogTest, GroupsAreAddedThroughThePickerAndRemovedAfterAQuestion)
{
    const qint32 staff = qint32(db.add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), QStringLiteral("Staff")},
                                                                 {QStringLiteral("MailingListID"), list}}));
    const qint32 board = qint32(db.add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), QStringLiteral("Board")},
                                                                 {QStringLiteral("MailingListID"), list}}));
    frmSubscriber &d = existing(0);
    db.add(QStringLiteral("GroupMember"), {{QStringLiteral("GroupID"), staff}, {QStringLiteral("MemberID"), d.MemberID}});
    open();
    QTreeWidget *groups = child<QTreeWidget>("lvwGroup");
    ASSERT_EQ(groups->topLevelItemCount(), 1);

    const auto pick = [](const QString &name) {
        return [name](QDialog *picker) {
            auto *lvw = picker->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
            const auto found = lvw->findItems(name, Qt::MatchExactly);
            if (!found.isEmpty())
                lvw->setCurrentItem(found.first());
            picker->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        };
    };
    onNextModal(pick(QStringLiteral("Board")));
    d.cmdAddToGroup_Click();
    onNextModal(pick(QStringLiteral("Staff"))); // listed already
    d.cmdAddToGroup_Click();
    onNextModal([](QDialog *picker) { picker->reject(); });
    d.cmdAddToGroup_Click();
    ASSERT_EQ(groups->topLevelItemCount(), 2);

    groups->clearSelection();
    d.cmdRemove_Click(); // nothing selected: no question
    groups->setCurrentItem(groups->topLevelItem(0));
    box("txtFirstName")->setText(QStringLiteral("Ann"));
    {
        ScopedAnswers answers({{QStringLiteral("remove Ann from the Staff group?"), MessageBox::No},
                               {QStringLiteral("remove Ann from the Staff group?"), MessageBox::Yes}});
        d.cmdRemove_Click();
        EXPECT_EQ(groups->topLevelItemCount(), 2);
        d.cmdRemove_Click();
        EXPECT_EQ(answers.seen().front().title, QStringLiteral("Remove from Group?"));
        EXPECT_EQ(answers.seen().front().style & MessageBox::DefaultButton2, MessageBox::DefaultButton2);
    }
    d.cmdOK_Click();
    EXPECT_EQ(d.Groups, QString::number(board));
}

TEST_F(MemberDialogTest, APresetGroupOpensTheGroupsTab)
{
    for (const bool ok : {true, false}) {
        frmSubscriber &d = make();
        d.GroupID = 9;
        d.Groups = QStringLiteral("Staff");
        open();
        EXPECT_EQ(child<MyTab>("tabMain")->ActiveTab(), 2);
        EXPECT_TRUE(shown("fraGroup"));
        EXPECT_FALSE(shown("picInfo"));
        QTreeWidget *groups = child<QTreeWidget>("lvwGroup");
        ASSERT_EQ(groups->topLevelItemCount(), 1);
        EXPECT_TRUE(groups->topLevelItem(0)->isSelected());
        ok ? d.cmdOK_Click() : d.cmdCancel_Click();
        EXPECT_EQ(d.Groups, ok ? QStringLiteral("9") : QString());
        EXPECT_EQ(d.GroupID, ok ? 0 : 9);
    }
}

TEST_F(MemberDialogTest, TabsShowTheirPanes)
{
    frmSubscriber &d = existing(0);
    d.Fields = "F" + E0 + E0 + "10";
    open();
    MyTab *strip = child<MyTab>("tabMain");
    const char *panes[] = {"picInfo", "fraNotes", "fraHistory", "fraGroup", "picExtra"};
    for (int tab = 0; tab < 5; ++tab) {
        strip->setActiveTab(tab);
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ(shown(panes[p]), p == tab) << tab << " " << panes[p];
    }
    strip->setActiveTab(1);
    EXPECT_TRUE(child<QPlainTextEdit>("txtNotes")->hasFocus());
    EXPECT_FALSE(child<QPushButton>("cmdOK")->isDefault());
}

TEST_F(MemberDialogTest, SubscriptionButtonsSetTheFlagsAndConfirm)
{
    existing(0);
    open();
    dialog->cmdUnsubscribe_Click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Subscribed);
    EXPECT_FALSE(dialog->ReSubscribed);
    EXPECT_EQ(dialog->EmailAddress, QStringLiteral("ann@example.com"));

    existing(-1);
    open();
    dialog->cmdReSubscribe_Click();
    EXPECT_TRUE(dialog->Subscribed);
    EXPECT_TRUE(dialog->ReSubscribed);

    // A refused address keeps the dialog open with the flag already set.
    member(QStringLiteral("taken@example.com"));
    existing(0);
    open();
    box("txtEmail")->setText(QStringLiteral("taken@example.com"));
    {
        ScopedAnswers answers({{QStringLiteral("already belongs"), MessageBox::OK}});
        dialog->cmdUnsubscribe_Click();
    }
    EXPECT_TRUE(dialog->isVisible());
    dialog->cmdOK_Click();
    EXPECT_FALSE(dialog->Subscribed);
}

TEST_F(MemberDialogTest, InfoPanelHelpAndMailTo)
{
    frmSubscriber &d = existing(-1);
    d.Source = 0;
    d.EntryDate = QDate(2023, 1, 2);
    d.RemovalDate = QDate(2023, 3, 4);
    open();
    const auto rows = d.infoRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("Entry Date:"), QStringLiteral("1/2/2023")));
    EXPECT_EQ(rows[1].second, QStringLiteral("Subscribed by sending a subscription email"));
    EXPECT_EQ(rows[2], std::make_pair(QStringLiteral("Removal Date:"), QStringLiteral("3/4/2023")));

    child<QPushButton>("cmdHelp")->click();
    QTest::keyRelease(box("txtGreeting"), Qt::Key_F1);
    EXPECT_EQ(helpTopics, (QStringList{"v2/member_data_entry.htm", "v2/member_data_entry.htm"}));

    box("txtEmail")->setText(QStringLiteral("bad"));
    {
        ScopedAnswers answers({{QStringLiteral("doesn't appear valid"), MessageBox::OK}});
        d.cmdEmail_Click();
    }

    // A desktop that opens the mail program says nothing; one without a mail program is reported.
    box("txtEmail")->setText(QStringLiteral("ann@example.com"));
    for (const bool opens : {true, false}) {
        QStringList opened;
        ShellOpen::setOpener([&](const QUrl &url) {
            opened << url.toString();
            return opens;
        });
        ScopedAnswers answers;
        if (!opens)
            answers.expect(QStringLiteral("No email program is set up"), MessageBox::OK);
        d.cmdEmail_Click();
        EXPECT_EQ(opened, QStringList{"mailto:ann@example.com"});
    }
    ShellOpen::setOpener([](const QUrl &) { return true; });
}

TEST_F(MemberDialogTest, TheHistoryListsEveryIssueSentToTheAddressNewestFirst)
{
    const auto issue = [this](const char *name) {
        return db.add(QStringLiteral("Issue"), {{QStringLiteral("IssueName"), QLatin1String(name)},
                                                {QStringLiteral("IssueDate"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
    };
    const qint64 spring = issue("Spring");
    const qint64 summer = issue("Summer");
    const qint64 other = issue("Other");
    const auto sent = [this](qint64 id, const char *email, QDate when) {
        db.add(QStringLiteral("IssueMember"), {{QStringLiteral("IssueID"), id}, {QStringLiteral("Email"), QLatin1String(email)},
                                               {QStringLiteral("When"), QDateTime(when, QTime(9, 0))}});
    };
    sent(spring, "ann@example.com", QDate(2024, 3, 1));
    sent(summer, "ann@example.com", QDate(2024, 6, 1));
    sent(other, "bob@example.com", QDate(2024, 7, 1));
    existing(0);
    open();
    QTreeWidget *history = child<QTreeWidget>("lvwHistory");
    ASSERT_EQ(history->topLevelItemCount(), 2);
    EXPECT_EQ(history->topLevelItem(0)->text(0), QStringLiteral("Summer"));
    EXPECT_EQ(history->topLevelItem(0)->text(2), QStringLiteral("6/1/2024"));
    EXPECT_EQ(history->topLevelItem(1)->text(0), QStringLiteral("Spring"));
}

TEST_F(MemberDialogTest, KeyboardEntrySelectsABoxsTextAClickKeepsTheCaretAndCtrlASelectsAll)
{
    frmSubscriber &d = make();
    d.Greeting = QStringLiteral("Dear Ann");
    d.FirstName = QStringLiteral("Ann"); // so that leaving the full-name box completes nothing
    d.LastName = QStringLiteral("Lee");
    open();
    QLineEdit *greeting = box("txtGreeting");
    greeting->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(greeting->selectedText(), QStringLiteral("Dear Ann"));

    box("txtFullName")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(greeting->property("Tag").toString(), QString());
    QTest::mouseClick(greeting, Qt::LeftButton, {}, QPoint(3, greeting->height() / 2));
    EXPECT_TRUE(greeting->hasFocus());
    EXPECT_FALSE(greeting->hasSelectedText());
    EXPECT_EQ(greeting->property("Tag").toString(), QStringLiteral("m"));

    QTest::keyClick(greeting, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(greeting->selectedText(), QStringLiteral("Dear Ann"));
    box("txtFullName")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(greeting->property("Tag").toString(), QString());
}
