#include "PanesFixture.h"

#include "main/members/clsQuickModel.h"
#include "main/members/frmQuick.h"
#include "support/NameCases.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

enum { colMemberID = 0, colMailingListID, colSourceID, colDateEntered, colEmail, colFirstName, colLastName, colGreeting };

}

class QuickEntryTest : public PanesTest
{
protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        openWindow();
        list = addList(QStringLiteral("Readers"));
    }

    void TearDown() override
    {
        quick.reset();
        PanesTest::TearDown();
    }

    frmQuick *open(bool editMode = false)
    {
        quick = std::make_unique<frmQuick>();
        quick->MailingListID = list;
        quick->Form_Load();
        quick->show();
        if (editMode) {
            child<QCheckBox>(quick.get(), "chkEditMembers")->setChecked(true);
            quick->chkEditMembers_Click();
        }
        return quick.get();
    }

    clsQuickModel *model() const { return quick->model(); }

    // Types into a cell of a row as the grid's editor hands it over.
    void type(int row, int column, const QString &text)
    {
        quick->grid()->setCurrentIndex(model()->index(row, column));
        model()->setData(model()->index(row, column), text);
    }

    // Moves the cursor to another row, which writes the row left.
    void leaveRow(int row) { quick->grid()->setCurrentIndex(model()->index(row, colEmail)); }

    int memberCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Member WHERE MailingListID = ?"), {list}).toInt(); }

    qint32 list = 0;
    std::unique_ptr<frmQuick> quick;
};

TEST_F(QuickEntryTest, NewRowsAreStoredAsEnteredByHandToday)
{
    open();
    type(0, colEmail, QStringLiteral("ann@example.com"));
    type(0, colFirstName, QStringLiteral("Ann"));
    quick->grid()->setCurrentIndex(model()->index(0, colLastName)); // Tab from the first name
    leaveRow(1);
    ASSERT_EQ(model()->storedRowCount(), 1);
    const QSqlRecord ann = member(model()->cell(0, colMemberID).toInt());
    EXPECT_EQ(ann.value("MailingListID").toInt(), list);
    EXPECT_EQ(ann.value("_SourceID").toInt(), 1);
    EXPECT_EQ(ann.value("_DateEntered").toString(), today());
    EXPECT_EQ(ann.value("FirstName").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(ann.value("Greeting").toString(), QStringLiteral("Ann")); // proposed from the first name
    EXPECT_EQ(ann.value("_Status").toInt(), 0);
}

// The greeting proposed from a first name is the one every road that names a member gives it.
TEST_F(QuickEntryTest, TheGreetingProposedIsTheOneEveryRoadGives)
{
    open();
    int row = 0;
    for (const NameCases::FirstName &c : NameCases::kFirstNames) {
        SCOPED_TRACE(c.first);
        type(row, colEmail, QStringLiteral("q%1@example.com").arg(row));
        type(row, colFirstName, QString::fromUtf8(c.first));
        quick->grid()->setCurrentIndex(model()->index(row, colLastName)); // Tab from the first name
        leaveRow(row + 1);
        ASSERT_EQ(model()->storedRowCount(), row + 1);
        const QSqlRecord m = member(model()->cell(row, colMemberID).toInt());
        EXPECT_EQ(m.value("FirstName").toString(), QString::fromUtf8(c.first)) << "as typed";
        EXPECT_EQ(m.value("Greeting").toString(), QString::fromUtf8(c.greeting)) << c.why;
        ++row;
    }
}

TEST_F(QuickEntryTest, CorrectingAStoredMemberKeepsHowAndWhenItWasEntered)
{
    const qint32 id = qint32(db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), list},
                                                                 {QStringLiteral("Email"), QStringLiteral("ann@example.com")},
                                                                 {QStringLiteral("LastName"), QStringLiteral("Smith")},
                                                                 {QStringLiteral("_SourceID"), 2},
                                                                 {QStringLiteral("_DateEntered"), QStringLiteral("2019-03-04 00:00:00")}}));
    open(true);
    ASSERT_EQ(model()->storedRowCount(), 1);
    const size_t before = seen.size();
    type(0, colLastName, QStringLiteral("Jones"));
    leaveRow(1); // the row's own address is no duplicate
    EXPECT_EQ(seen.size(), before);
    const QSqlRecord ann = member(id);
    EXPECT_EQ(ann.value("LastName").toString(), QStringLiteral("Jones"));
    EXPECT_EQ(ann.value("_SourceID").toInt(), 2);
    EXPECT_EQ(ann.value("_DateEntered").toString(), QStringLiteral("2019-03-04 00:00:00"));
}

TEST_F(QuickEntryTest, ADuplicateAddressIsRefusedWithItsMessage)
{
    addMember(list, QStringLiteral("ann@example.com"));
    const qint32 other = addList(QStringLiteral("Others"));
    addMember(other, QStringLiteral("bob@example.com"));
    open();
    expect(QStringLiteral("'ANN@example.com' is a duplicate email address."), int(MessageBox::OK));
    type(0, colEmail, QStringLiteral("ANN@example.com"));
    leaveRow(1);
    EXPECT_EQ(seen.back().title, QStringLiteral("Duplicate Email Address"));
    EXPECT_EQ(seen.back().style, MessageBox::OKOnly | MessageBox::Exclamation);
    EXPECT_EQ(memberCount(), 1);
    EXPECT_TRUE(model()->hasPending()); // the row stays in edit with what was typed

    // An address of another list only is no duplicate.
    type(0, colEmail, QStringLiteral("bob@example.com"));
    leaveRow(1);
    EXPECT_EQ(memberCount(), 2);
}

TEST_F(QuickEntryTest, ChangingAStoredAddressToAnothersIsRefused)
{
    addMember(list, QStringLiteral("ann@example.com"));
    addMember(list, QStringLiteral("bob@example.com"));
    open(true);
    expect(QStringLiteral("is a duplicate email address"), int(MessageBox::OK));
    type(0, colEmail, QStringLiteral("bob@example.com"));
    leaveRow(2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Member WHERE Email = 'bob@example.com'")).toInt(), 1);
}

TEST_F(QuickEntryTest, ARowWithoutAddressOrNameIsDroppedSilently)
{
    open();
    type(0, colGreeting, QStringLiteral("Hello"));
    leaveRow(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(memberCount(), 0);
    EXPECT_FALSE(model()->hasPending());
    EXPECT_EQ(model()->cell(0, colGreeting).toString(), QString());
}

TEST_F(QuickEntryTest, TypedTextLosesLineBreaksTabsAndNuls)
{
    open();
    type(0, colFirstName, QStringLiteral("A\r\nn\tn") + QChar(0));
    EXPECT_EQ(model()->cell(0, colFirstName).toString(), QStringLiteral("Ann"));
}

// An address a mailing would leave the member out for shows in red, stored or just typed.
TEST_F(QuickEntryTest, AnAddressAMailingLeavesOutShowsRed)
{
    struct Case {
        QString email;
        bool bad;
        const char *why;
    };
    const Case cases[] = {
        {QStringLiteral("ann@example.com"), false, "a good address"},
        {QStringLiteral("annexample.com"), true, "no @"},
        {QStringLiteral("ann.x@examplecom"), true, "no dot after the @"},
        {QStringLiteral("ann@example.c0m"), true, "a digit in the top level"},
        {QString(300, QLatin1Char('h')) + QStringLiteral("@example.org"), true, "longer than a mail server takes"},
    };
    const auto red = [&](int row) {
        return model()->data(model()->index(row, colEmail), Qt::ForegroundRole).value<QColor>() == QColor(255, 0, 0);
    };
    for (const Case &c : cases)
        addMember(list, c.email);
    open(true);
    ASSERT_EQ(model()->storedRowCount(), int(std::size(cases)));
    for (int row = 0; row < model()->storedRowCount(); ++row) {
        const QString email = model()->cell(row, colEmail).toString();
        const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case &k) { return k.email == email; });
        ASSERT_NE(c, std::end(cases));
        SCOPED_TRACE(std::string("stored: ") + c->why);
        EXPECT_EQ(red(row), c->bad);
    }

    // Typed into the fresh row, before the member is written.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("typed: ") + c.why);
        const int row = model()->storedRowCount();
        type(row, colEmail, c.email);
        ASSERT_TRUE(model()->newRowPending());
        EXPECT_EQ(red(row), c.bad);
        model()->abandon();
    }
    EXPECT_FALSE(red(model()->storedRowCount())) << "the empty \"*\" row";

    // A stored address corrected in its row shows as it is typed.
    type(0, colEmail, QStringLiteral("someone"));
    EXPECT_TRUE(red(0));
    type(0, colEmail, QStringLiteral("someone@example.com"));
    EXPECT_FALSE(red(0));
}

TEST_F(QuickEntryTest, AHeaderClickOrdersByThatField)
{
    open(true);
    EXPECT_TRUE(model()->RecordSource().endsWith(QStringLiteral(" ORDER BY LastName")));
    quick->ssgQuick_HeadClick(colEmail);
    quick->ssgQuick_HeadClick(colEmail);
    EXPECT_TRUE(model()->RecordSource().endsWith(QStringLiteral(" FROM Member WHERE MailingListID = ? ORDER BY Email")))
        << model()->RecordSource().toStdString();
    quick->ssgQuick_HeadClick(8);
    EXPECT_TRUE(model()->RecordSource().endsWith(QStringLiteral(" ORDER BY TextOnly")));
}

TEST_F(QuickEntryTest, ColumnsFollowTheMemberTableWithUserFieldsBracketed)
{
    db().addField(QStringLiteral("Member"), QStringLiteral("Shoe Size"), DbType::Long);
    const QString text = frmQuick::ColumnText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("MemberID, MailingListID, [_SourceID], [_DateEntered], Email, FirstName, "
                                               "LastName, Greeting, [_TextOnly] AS TextOnly, Notes")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(", [Shoe Size]")));
    open(true);
    EXPECT_EQ(model()->fieldName(10), QStringLiteral("Shoe Size"));
    for (int c = 0; c <= colDateEntered; ++c)
        EXPECT_TRUE(quick->grid()->isColumnHidden(c));
    EXPECT_FALSE(quick->grid()->isColumnHidden(colEmail));
}

TEST_F(QuickEntryTest, ClosingByTheTitleBarStillHandsOverTheNewMembersGroup)
{
    const qint32 group = qint32(db().add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), QStringLiteral("Friends")},
                                                                   {QStringLiteral("MailingListID"), list}}));
    open();
    child<QCheckBox>(quick.get(), "chkAddToGroup")->setChecked(true);
    quick->chkAddToGroup_Click();
    EXPECT_EQ(quick->GroupID, group);
    type(0, colEmail, QStringLiteral("ann@example.com"));
    leaveRow(1);
    type(1, colEmail, QStringLiteral("bob@example.com")); // still pending when the window closes

    QElapsedTimer clock;
    clock.start();
    quick->close();
    EXPECT_LT(clock.elapsed(), 2000); // closing does not hold the window
    const QStringList ids = quick->Members.split(QChar(2));
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(member(ids.at(1).toInt()).value("Email").toString(), QStringLiteral("bob@example.com"));
}

TEST_F(QuickEntryTest, NothingIsCollectedWithoutAGroupOrInEditMode)
{
    db().add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), QStringLiteral("Friends")}, {QStringLiteral("MailingListID"), list}});
    open();
    type(0, colEmail, QStringLiteral("ann@example.com"));
    leaveRow(1);
    child<QCheckBox>(quick.get(), "chkAddToGroup")->setChecked(true);
    quick->chkAddToGroup_Click();
    child<QCheckBox>(quick.get(), "chkAddToGroup")->setChecked(false);
    quick->chkAddToGroup_Click();
    EXPECT_EQ(quick->GroupID, 0);
    quick->cmdClose_Click();
    EXPECT_TRUE(quick->Members.isEmpty());
}

TEST_F(QuickEntryTest, ANewGroupIsAddedOnceAndChosen)
{
    db().add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), QStringLiteral("Tom & Jerry's")}, {QStringLiteral("MailingListID"), list}});
    open();
    child<QCheckBox>(quick.get(), "chkAddToGroup")->setChecked(true);
    quick->chkAddToGroup_Click();
    auto *groups = child<QComboBox>(quick.get(), "cboGroupView");
    EXPECT_TRUE(groups->isEnabled());

    expect(QStringLiteral("Group"), QVariantMap{{QStringLiteral("GroupName"), QStringLiteral("TOM & jerry's")}});
    quick->cmdNewGroup_Click();
    EXPECT_EQ(groups->count(), 1);

    expect(QStringLiteral("Group"), QVariantMap{{QStringLiteral("GroupName"), QStringLiteral("Proofs")}, {QStringLiteral("Preview"), true}});
    quick->cmdNewGroup_Click();
    EXPECT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->currentText(), QStringLiteral("Proofs"));
    EXPECT_EQ(quick->GroupID, groups->currentData().toInt());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PreviewGroup FROM [Group] WHERE GroupID = ?"), {quick->GroupID}).toInt(), -1);
}

TEST_F(QuickEntryTest, QuickEntryFromTheWindowPutsNewMembersIntoTheGroup)
{
    const qint32 group = qint32(db().add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), QStringLiteral("Friends")},
                                                                   {QStringLiteral("MailingListID"), list}}));
    openList(list);
    onNextModal([this, group](QDialog *dialog) {
        auto *q = static_cast<frmQuick *>(dialog);
        child<QCheckBox>(q, "chkAddToGroup")->setChecked(true);
        q->chkAddToGroup_Click();
        q->model()->setData(q->model()->index(0, colEmail), QStringLiteral("ann@example.com"));
        q->model()->commit();
        q->close();
        Q_UNUSED(group)
    });
    w->cmdQuickEntry_Click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM GroupMember WHERE GroupID = ?"), {group}).toInt(), 1);
}

TEST_F(QuickEntryTest, F1AndTheHelpButtonOpenTheDataEntryTopic)
{
    QStringList topics;
    frmQuick::setHelpHook([&](const QString &topic) { topics << topic; });
    open();
    QTest::keyClick(quick.get(), Qt::Key_F1, Qt::ShiftModifier);
    quick->cmdHelp_Click();
    frmQuick::setHelpHook({});
    EXPECT_EQ(topics, (QStringList{"v2/member_data_entry.htm#quick_entry", "v2/member_data_entry.htm#quick_entry"}));
}

TEST_F(QuickEntryTest, EnterMovesToTheNextCellAndEscapeDropsTheRow)
{
    open();
    quick->grid()->setFocus();
    quick->grid()->setCurrentIndex(model()->index(0, colEmail));
    QTest::keyClick(quick->grid(), Qt::Key_Return);
    EXPECT_EQ(quick->grid()->currentIndex().column(), colFirstName);

    model()->setData(model()->index(0, colFirstName), QStringLiteral("Ann"));
    QTest::keyClick(quick->grid(), Qt::Key_Escape);
    EXPECT_FALSE(model()->hasPending());
    EXPECT_TRUE(quick->isVisible()); // the first Esc only drops the row
    // With nothing left to drop Esc closes the window, in the grid or anywhere else.
    QTest::keyClick(quick->grid(), Qt::Key_Escape);
    EXPECT_FALSE(quick->isVisible());
    open();
    QTest::keyClick(quick.get(), Qt::Key_Escape);
    EXPECT_FALSE(quick->isVisible());
}

// What the user does: keys go to whichever widget has the focus, as they come from the keyboard.
class QuickEntryKeysTest : public QuickEntryTest
{
protected:
    frmQuick *openActive(bool editMode = false)
    {
        open(editMode);
        quick->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(quick.get()));
        quick->grid()->setFocus();
        QCoreApplication::processEvents();
        return quick.get();
    }

    // Each key to the widget that has the focus then (the first key of a cell opens its editor).
    static void typeKeys(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
    }

    // The visible columns from Email on, in their order on screen.
    int visibleColumnsFromEmail() const
    {
        int n = 0;
        for (int c = colEmail; c < model()->columnCount(); ++c)
            n += quick->grid()->isColumnHidden(c) ? 0 : 1;
        return n;
    }

    // The cursor stands in the fresh "*" row below every member typed so far.
    void expectFreshRowBelow(int stored, const char *after)
    {
        EXPECT_EQ(model()->storedRowCount(), stored) << after;
        EXPECT_EQ(quick->grid()->currentIndex().row(), stored) << after;
        EXPECT_EQ(model()->headerData(stored, Qt::Vertical).toString(), QStringLiteral("*")) << after;
        EXPECT_TRUE(quick->grid()->hasFocus() || quick->grid()->isAncestorOf(QApplication::focusWidget())) << after;
        EXPECT_FALSE(model()->hasPending()) << after;
    }

    QStringList storedAddresses()
    {
        QStringList out;
        for (const QSqlRecord &r :
             db().rows(QStringLiteral("SELECT Email FROM Member WHERE MailingListID = ? ORDER BY MemberID"), {list}))
            out << r.value(0).toString();
        return out;
    }
};

TEST_F(QuickEntryKeysTest, MemberAfterMemberIsStoredWithEnterOrDownAndCloseStoresTheRowBeingTyped)
{
    openActive();
    // Enter walks the cells of the row; Enter on its last cell stores the member and moves on.
    typeKeys(QStringLiteral("ann@example.com"));
    press(Qt::Key_Return);
    EXPECT_EQ(quick->grid()->currentIndex().column(), colFirstName);
    typeKeys(QStringLiteral("Ann"));
    for (int i = 1; i < visibleColumnsFromEmail(); ++i)
        press(Qt::Key_Return);
    expectFreshRowBelow(1, "Enter on the last cell");

    // Down from any cell stores the row and gives a fresh one, as often as the user likes.
    int stored = 1;
    for (const char *email : {"bob@example.com", "cy@example.com", "dee@example.com"}) {
        typeKeys(QLatin1String(email));
        press(Qt::Key_Down);
        expectFreshRowBelow(++stored, email);
    }
    typeKeys(QStringLiteral("eve@example.com"));
    press(Qt::Key_Enter);
    typeKeys(QStringLiteral("Eve"));
    press(Qt::Key_Down);
    expectFreshRowBelow(5, "Down from the first name");

    // Down keeps the column: the next member is begun by its first name. The row being typed
    // is stored by Close, even when the keyboard presses it and the cell keeps the focus.
    EXPECT_EQ(quick->grid()->currentIndex().column(), colFirstName);
    typeKeys(QStringLiteral("Fay"));
    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !quick->isVisible(); }, 10000)); // the button's press shows first
    EXPECT_EQ(storedAddresses(), (QStringList{"ann@example.com", "bob@example.com", "cy@example.com", "dee@example.com",
                                              "eve@example.com", ""}));
    const QStringList firstNames = {"Ann", "", "", "", "Eve", "Fay"};
    for (int row = 0; row < firstNames.size(); ++row)
        EXPECT_EQ(member(model()->cell(row, colMemberID).toInt()).value("FirstName").toString(), firstNames.at(row)) << row;
}

// Opened as the main window opens it, nothing given the focus by hand: the keys go into the
// new row at once, and a space in a name types a space instead of ticking a box.
TEST_F(QuickEntryKeysTest, TheWindowOpensReadyToTypeInTheNewRow)
{
    open();
    quick->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quick.get()));
    EXPECT_EQ(quick->grid()->currentIndex(), model()->index(0, colEmail));
    typeKeys(QStringLiteral("ann@example.com"));
    press(Qt::Key_Return);
    typeKeys(QStringLiteral("Ann Marie"));
    press(Qt::Key_Down);
    EXPECT_FALSE(child<QCheckBox>(quick.get(), "chkEditMembers")->isChecked());
    expectFreshRowBelow(1, "the first member typed");
    EXPECT_EQ(storedAddresses(), QStringList{"ann@example.com"});
    EXPECT_EQ(member(model()->cell(0, colMemberID).toInt()).value("FirstName").toString(), QStringLiteral("Ann Marie"));
}

TEST_F(QuickEntryKeysTest, AFreshRowLeftEmptyOrAbandonedLeavesNothingBehind)
{
    openActive();
    typeKeys(QStringLiteral("ann@example.com"));
    press(Qt::Key_Down);
    // Down from the empty "*" row goes nowhere and adds no row.
    press(Qt::Key_Down);
    expectFreshRowBelow(1, "Down on the empty row");
    EXPECT_EQ(model()->rowCount(), 2);

    // A row begun and dropped with Escape gives up its "*" row below as well.
    typeKeys(QStringLiteral("bob"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(model()->hasPending());
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(storedAddresses(), QStringList{"ann@example.com"});

    // A duplicate stays in edit with its fresh row below; corrected, it is stored.
    expect(QStringLiteral("'ann@example.com' is a duplicate email address."), int(MessageBox::OK));
    typeKeys(QStringLiteral("ann@example.com"));
    press(Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(quick->grid()->currentIndex().row(), 1);
    EXPECT_EQ(storedAddresses(), QStringList{"ann@example.com"});
}

// The cell's editor shows an address that a mailing would leave out in red while it is typed,
// as the row shows it once the cell is left.
TEST_F(QuickEntryKeysTest, AnAddressAMailingLeavesOutShowsRedWhileItIsTyped)
{
    const QString red = QColor(255, 0, 0).name();
    const auto editorText = [] {
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return line ? line->palette().color(QPalette::Text).name() : QString();
    };
    addMember(list, QStringLiteral("zoe.example.org"));
    openActive();
    const QString plain = quick->grid()->palette().color(QPalette::Text).name();
    ASSERT_NE(plain, red);
    const struct {
        const char *keys; // typed after what the steps before typed; '<' takes back a character
        const char *shown;
        bool bad;
    } steps[] = {
        {"ann", "ann", true},
        {"@example.co", "ann@example.co", false},
        {"<<c0m", "ann@example.c0m", true},
        {"<<om", "ann@example.com", false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.shown);
        for (const char *k = step.keys; *k; ++k) {
            if (*k == '<')
                press(Qt::Key_Backspace);
            else
                typeKeys(QString(QLatin1Char(*k)));
        }
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr) << "the cell is still being typed in";
        EXPECT_EQ(line->text(), QLatin1String(step.shown));
        EXPECT_EQ(editorText(), step.bad ? red : plain);
    }

    // A stored address opened for correcting shows red at once, and loses it as it is mended.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    openActive(true);
    ASSERT_EQ(model()->cell(0, colEmail).toString(), QStringLiteral("zoe.example.org"));
    quick->grid()->setCurrentIndex(model()->index(0, colEmail));
    press(Qt::Key_F2);
    ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(editorText(), red);
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Delete);
    typeKeys(QStringLiteral("@"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), QStringLiteral("zoe@example.org"));
    EXPECT_EQ(editorText(), plain);
}

// F1 opens the help of Quick Entry whatever has the focus, the editor of a cell being typed in
// (the usual state) included.
TEST_F(QuickEntryKeysTest, F1InACellBeingTypedInOpensTheHelp)
{
    QStringList topics;
    frmQuick::setHelpHook([&](const QString &topic) { topics << topic; });
    openActive();
    typeKeys(QStringLiteral("ann"));
    ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    press(Qt::Key_F1);
    EXPECT_EQ(topics, QStringList{"v2/member_data_entry.htm#quick_entry"});
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), QStringLiteral("ann"))
        << "the cell stays in edit";
    press(Qt::Key_Escape);
    press(Qt::Key_F1);
    frmQuick::setHelpHook({});
    EXPECT_EQ(topics.size(), 2) << "and with the grid itself in focus";
}

// The help comes in front as a window of its own and takes the keys; back in Quick Entry the
// typing goes on where it stopped, instead of the next key replacing what the cell holds.
TEST_F(QuickEntryKeysTest, TheCellBeingTypedInStaysOpenWhileTheHelpIsInFront)
{
    QWidget help;
    frmQuick::setHelpHook([&](const QString &) {
        help.show();
        help.activateWindow();
    });
    openActive();
    typeKeys(QStringLiteral("ann"));
    ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    press(Qt::Key_F1);
    frmQuick::setHelpHook({});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));

    help.close();
    quick->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quick.get()));
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr) << "the cell is still being typed in";
    EXPECT_EQ(line->text(), QStringLiteral("ann"));
    typeKeys(QStringLiteral("@example.com"));
    EXPECT_EQ(line->text(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(model()->cell(0, colEmail).toString(), QStringLiteral("ann@example.com"));
}

TEST_F(QuickEntryKeysTest, EditModeOpensScrolledLeftWithTheAddressWhole)
{
    for (const char *field : {"Shoe Size", "Favourite Colour", "Member Since", "Home Town"})
        db().addField(QStringLiteral("Member"), QLatin1String(field), DbType::Text, 50);
    for (int i = 0; i < 5; ++i)
        addMember(list, QStringLiteral("member%1@example.com").arg(i));
    openActive();
    QTableView *grid = quick->grid();
    // A member typed out to the last column leaves the grid scrolled to the right.
    typeKeys(QStringLiteral("new@example.com"));
    for (int i = 1; i < visibleColumnsFromEmail(); ++i)
        press(Qt::Key_Tab);
    ASSERT_GT(grid->horizontalScrollBar()->value(), grid->horizontalScrollBar()->minimum());

    QTest::mouseClick(child<QCheckBox>(quick.get(), "chkEditMembers"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(model()->storedRowCount(), 6);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), grid->horizontalScrollBar()->minimum());
    const QRect email = grid->visualRect(model()->index(0, colEmail));
    EXPECT_EQ(email.left(), 0);
    EXPECT_LE(email.right(), grid->viewport()->width());
}

// A click on a cell and the typing straight after it, as fast as a user types: the first keys
// come before the grid would have opened the cell by its own wait for a double click. Every
// character typed is stored, in the cell clicked, whatever its first character means to the
// grid (a space selects, a letter searches the column for a member starting with it).
TEST_F(QuickEntryKeysTest, TypingStraightAfterAClickOnACellStoresEveryCharacter)
{
    const struct {
        bool editMode;
        int row;          // the row clicked (in edit mode Ann is row 0, Bob row 1)
        const char *column;
        bool selected;    // the cell clicked is the one already selected, else the Email cell is
        const char *text;
        const char *why;
    } cases[] = {
        {false, 0, "Email", true, "kate@example.org", "the first six characters went to the grid's search"},
        {false, 0, "Email", true, "z8@example.org", "one character lost"},
        {false, 0, "FirstName", true, " Jo", "a space first, which the grid takes to select the cell"},
        {false, 0, "LastName", false, "Smith", "a cell not selected opens at the click"},
        {true, 1, "Email", true, "ann.b@example.org", "an A first: the search jumped to Ann's row"},
        {true, 0, "Greeting", true, "Dear Ann", "a stored cell's text is replaced by what is typed"},
        {true, 1, "Notes", true, "bob's friend", "a column of its own on the right"},
        {true, 0, "LastName", false, "Bell", "a stored cell not selected"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        db().exec(QStringLiteral("DELETE FROM Member"));
        const qint32 ann = addMember(list, QStringLiteral("ann@example.com"));
        const qint32 bob = addMember(list, QStringLiteral("bob@example.com"));
        db().exec(QStringLiteral("UPDATE Member SET LastName = ? WHERE MemberID = ?"), {QStringLiteral("A"), ann});
        db().exec(QStringLiteral("UPDATE Member SET LastName = ? WHERE MemberID = ?"), {QStringLiteral("B"), bob});

        // The window opens with the cell selected and not yet being typed in.
        quick = std::make_unique<frmQuick>();
        quick->MailingListID = list;
        quick->Form_Load();
        if (c.editMode) {
            child<QCheckBox>(quick.get(), "chkEditMembers")->setChecked(true);
            quick->chkEditMembers_Click();
        }
        const int row = c.editMode ? c.row : model()->storedRowCount();
        const int column = model()->columnOf(QLatin1String(c.column));
        ASSERT_GE(column, 0);
        const QModelIndex clicked = model()->index(row, column);
        quick->grid()->setCurrentIndex(c.selected ? clicked : model()->index(row, colEmail));
        quick->show();
        quick->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(quick.get()));
        ASSERT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr) << "no cell open yet";

        QTableView *grid = quick->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(clicked).center());
        typeKeys(QLatin1String(c.text));
        press(Qt::Key_Down); // stores the row

        const QString field = model()->fieldName(column);
        if (c.editMode) {
            const qint32 typedInto = c.row == 0 ? ann : bob;
            EXPECT_EQ(member(typedInto).value(field).toString(), QLatin1String(c.text));
            const qint32 other = typedInto == ann ? bob : ann;
            EXPECT_EQ(member(other).value("Email").toString(), other == ann ? "ann@example.com" : "bob@example.com")
                << "the other member is left alone";
        } else {
            const QList<QSqlRecord> added = db().rows(
                QStringLiteral("SELECT * FROM Member WHERE MailingListID = ? AND MemberID > ?"), {list, bob});
            EXPECT_EQ(added.size(), 1);
            EXPECT_EQ(added.value(0).value(field).toString(), QLatin1String(c.text));
        }
        quick.reset();
    }

    // A click on the box of the selected Text Only cell still ticks it, once.
    open();
    quick->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quick.get()));
    const int textOnly = model()->columnOf(QStringLiteral("TextOnly"));
    const QModelIndex box = model()->index(model()->storedRowCount(), textOnly);
    quick->grid()->setCurrentIndex(box);
    QStyleOptionViewItem option;
    option.initFrom(quick->grid()->viewport());
    option.rect = quick->grid()->visualRect(box);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect tick = quick->grid()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, quick->grid());
    QTest::mouseClick(quick->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, tick.center());
    EXPECT_EQ(model()->data(model()->index(box.row(), textOnly), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// Esc in the cell being typed in drops the row at once, as the help says; the next Esc finds
// nothing being typed and closes the window, storing nothing.
TEST_F(QuickEntryKeysTest, OneEscDropsTheRowBeingTyped)
{
    const struct {
        bool editMode;
        const char *keys; // typed from the first cell; '>' is Enter, to the next cell
        const char *why;
    } cases[] = {
        {false, "bob", "an address begun in the new row"},
        {false, "bob@example.com>Bob", "a new member typed over two cells"},
        {true, "zed@example.com>Zed", "a stored member corrected in two cells"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        db().exec(QStringLiteral("DELETE FROM Member"));
        const qint32 ann = addMember(list, QStringLiteral("ann@example.com"));
        const QString annFirst = member(ann).value("FirstName").toString();
        openActive(c.editMode);
        const int row = c.editMode ? 0 : model()->storedRowCount();
        quick->grid()->setCurrentIndex(model()->index(row, colEmail));
        QCoreApplication::processEvents();
        if (c.editMode)
            press(Qt::Key_F2);
        for (const char *k = c.keys; *k; ++k) {
            if (*k == '>')
                press(Qt::Key_Return);
            else
                typeKeys(QString(QLatin1Char(*k)));
        }
        ASSERT_TRUE(model()->hasPending());
        ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr) << "typed in an open cell";

        press(Qt::Key_Escape);
        EXPECT_FALSE(model()->hasPending());
        EXPECT_TRUE(quick->isVisible()) << "the first Esc only drops the row";
        EXPECT_EQ(model()->rowCount(), model()->storedRowCount() + 1) << "no fresh row is left below";
        EXPECT_EQ(model()->cell(row, colEmail).toString(), c.editMode ? QStringLiteral("ann@example.com") : QString());
        EXPECT_EQ(model()->cell(row, colFirstName).toString(), c.editMode ? annFirst : QString());

        press(Qt::Key_Escape);
        EXPECT_FALSE(quick->isVisible());
        EXPECT_EQ(memberCount(), 1);
        EXPECT_EQ(member(ann).value("Email").toString(), QStringLiteral("ann@example.com"));
        EXPECT_EQ(member(ann).value("FirstName").toString(), annFirst);
        quick.reset();
    }
}
