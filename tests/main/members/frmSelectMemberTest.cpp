/*
 * Runs the member filter dialog modally and follows a typed value and field into a criteria line,
 * then into criteria text, and finally into the members that text selects. run() hands a script to
 * the dialog before showModal() blocks, and the results are read from the dialog object once it
 * has returned. selected() translates the criteria to SQL and queries the test database, so a
 * condition is checked by its effect as well as its wording. Lines can also be loaded from
 * ItemCriteria, which uses the same tab-separated form that OK gives back.
 */
#include "main/members/frmSelectMember.h"

#include "GroupsFixture.h"

#include "main/members/modMemberCriteria.h"
#include "shared/util/modExtLib_Registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

class FilterDialog : public GroupsTest
{
protected:
    // The base set-up comes first because the new column needs its database. Visits gives the
    // tests a whole-number field besides the birthday ones, and it appears in the expected field
    // list.
    void SetUp() override
    {
        GroupsTest::SetUp();
        db().addField(QStringLiteral("Member"), QStringLiteral("Visits"), DbType::Long);
    }

    // Opens the dialog, lets `act` work in it and gives back the closed dialog's results.
    void run(frmSelectMember &d, const std::function<void(QDialog *)> &act)
    {
        // The script must be registered before showModal(), which does not return until the dialog
        // closes. Rejecting a dialog that `act` left open keeps the test from hanging. Capturing
        // by reference is fine, as this call outlasts the script.
        OnNextModal([&](QDialog *up) {
            act(up);
            if (up->isVisible())
                up->reject();
        });
        d.showModal();
    }

    static void add(QDialog *d, const QString &value, const QString &field)
    {
        auto *fields = in<QComboBox>(d, "cboFields");
        // findText() gives -1 for an unknown field, which leaves the combo box with no field
        // chosen instead of reporting the mistake.
        fields->setCurrentIndex(fields->findText(field));
        in<QLineEdit>(d, "txtValue")->setText(value);
        in<QPushButton>(d, "cmdAdd")->click();
    }
    static QStringList lines(QDialog *d)
    {
        QStringList out;
        auto *list = in<QListWidget>(d, "List1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // The members of the list that a condition selects, by last name.
    QStringList selected(const QString &criteria)
    {
        const modMemberCriteria::SqlCondition c = modMemberCriteria::Translate(db(), criteria);
        // Values bind to the question marks in order, so the list id comes before those of the
        // condition, whose SQL follows it in the statement.
        QVariantList values = {listId};
        values += c.values;
        QStringList out;
        for (const QSqlRecord &r : db().rows(QStringLiteral("SELECT LastName FROM Member WHERE MailingListID = ? AND ") + c.sql +
                                                 QStringLiteral(" ORDER BY LastName"),
                                             values))
            out << r.value(0).toString();
        return out;
    }
};

TEST_F(FilterDialog, LoadsFieldsLinesRememberedFieldAndViews)
{
    const qint32 board = addGroup(listId, QStringLiteral("Board"));
    addGroup(listId, QStringLiteral("Volunteers of the spring and autumn fairs"));
    frmSelectMember d;
    d.MailingListID = listId;
    d.GroupID = board;
    // A tab separates the lines, and each line but the last ends in ", and".
    d.ItemCriteria = QStringLiteral("Look for a in LastName, and\tLook for b in FirstName");
    // Written before the dialog opens, and in small letters, to show that the remembered name
    // finds "LastName" whatever its case.
    modExtLib::WriteRegValue(QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("Last Search Field"), QStringLiteral("lastname"), 1);
    run(d, [&](QDialog *up) {
        auto *fields = in<QComboBox>(up, "cboFields");
        QStringList names;
        for (int i = 0; i < fields->count(); ++i)
            names << fields->itemText(i);
        EXPECT_EQ(names, (QStringList{"BirthDay", "BirthMonth", "Email", "FirstName", "FullName", "Greeting", "LastName", "Notes", "Visits"}));
        EXPECT_EQ(fields->currentText(), "LastName");
        EXPECT_EQ(lines(up), (QStringList{"Look for a in LastName, and", "Look for b in FirstName"}));
        EXPECT_TRUE(in<QPushButton>(up, "cmdOK")->isEnabled());
        auto *view = in<QComboBox>(up, "cboGroupView");
        // Two groups were stored, so the other two entries are the dialog's own.
        EXPECT_EQ(view->count(), 4);
        EXPECT_EQ(view->currentText(), "'Board' Group");
        // The window is sized for its views, the longest group name whole.
        EXPECT_GE(view->width(), view->sizeHint().width());
        // Changes the remembered field just before run() rejects the dialog, so the check below
        // covers a cancelled one.
        fields->setCurrentIndex(fields->findText("Notes"));
    });
    // The field chosen is remembered, also after Cancel; Cancel gives no criteria.
    EXPECT_EQ(modExtLib::ReadRegValue(QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("Last Search Field")).toString(), "Notes");
    EXPECT_TRUE(d.Criteria.isEmpty());
    EXPECT_TRUE(d.Search.isEmpty());

    frmSelectMember picker;
    picker.GroupID = -10;
    run(picker, [&](QDialog *up) {
        // isVisibleTo() asks whether the box itself is hidden, whatever the state of the window
        // around it.
        EXPECT_FALSE(in<QComboBox>(up, "cboGroupView")->isVisibleTo(up));
        EXPECT_FALSE(in<QPushButton>(up, "cmdOK")->isEnabled());
    });
}

TEST_F(FilterDialog, LinesBecomeCriteriaThatSelectTheirMembers)
{
    const qint32 a = addMember(listId, QStringLiteral("Ann"), QStringLiteral("O'Brien"), QStringLiteral("a@x.com"));
    addMember(listId, QStringLiteral("Bob"), QStringLiteral("Smith & Co"), QStringLiteral("b@x.com"));
    addMember(listId, QStringLiteral("Cy"), QStringLiteral("Smith"), QStringLiteral("c@x.com"));
    addMember(listId, QStringLiteral("Di"), QStringLiteral("50%_off"), QStringLiteral("d@x.com"));
    // "500Xoff" is the counterpart of "50%_off": a search for "0%_" would find it too if % and _
    // reached the SQL as wildcards.
    addMember(listId, QStringLiteral("Ed"), QStringLiteral("500Xoff"), QStringLiteral("e@x.com"));
    // Only the first member gets these values, so the number and memo cases below must find
    // O'Brien alone.
    db().exec(QStringLiteral("UPDATE Member SET BirthMonth = 5, Notes = 'stay in touch', Visits = 3 WHERE MemberID = ?"), {a});

    const struct {
        const char *value;
        const char *field;
        // The criteria keep * and ? as wildcards and double an apostrophe inside the quotes. Text
        // is looked for anywhere in the field, while a number is compared with = and has no
        // quotes.
        const char *criteria;
        QStringList members;
    } cases[] = {
        {"O'Brien", "LastName", "(Member.LastName LIKE '*O''Brien*')", {"O'Brien"}},
        {"Smith & Co", "LastName", "(Member.LastName LIKE '*Smith & Co*')", {"Smith & Co"}},
        {"sm?th", "LastName", "(Member.LastName LIKE '*sm?th*')", {"Smith", "Smith & Co"}},
        {"0%_", "LastName", "(Member.LastName LIKE '*0%_*')", {"50%_off"}}, // % and _ are plain characters
        {"5", "BirthMonth", "(Member.BirthMonth = 5)", {"O'Brien"}},
        {"3", "Visits", "(Member.Visits = 3)", {"O'Brien"}},
        {"in touch", "Notes", "(Member.Notes LIKE '*in touch*')", {"O'Brien"}}, // a memo field matches as text
    };
    for (const auto &c : cases) {
        frmSelectMember d;
        d.GroupID = -10;
        run(d, [&](QDialog *up) {
            in<QLineEdit>(up, "txtValue")->setText(QString::fromUtf8(c.value));
            auto *fields = in<QComboBox>(up, "cboFields");
            fields->setCurrentIndex(fields->findText(c.field));
            // click() does nothing on a disabled button, so typing a value must already have
            // turned OK on.
            in<QPushButton>(up, "cmdOK")->click(); // OK with no line adds the typed one
        });
        EXPECT_EQ(d.Criteria, QString::fromUtf8(c.criteria)) << c.value;
        EXPECT_EQ(selected(d.Criteria), c.members) << c.value;
        EXPECT_TRUE(d.Search.isEmpty());
    }

    // Two lines, a value that contains " in ", and a value typed but not added.
    frmSelectMember d;
    d.GroupID = 0;
    run(d, [&](QDialog *up) {
        add(up, "smith", "LastName");
        // The value itself contains " in ", so the line reads "Look for stay in touch in Notes".
        // Splitting it at the first " in " would take "touch in Notes" for the field.
        add(up, "stay in touch", "Notes");
        in<QLineEdit>(up, "txtValue")->setText("left over");
        in<QPushButton>(up, "cmdOK")->click();
    });
    EXPECT_EQ(d.Criteria, "(Member.LastName LIKE '*smith*') AND (Member.Notes LIKE '*stay in touch*')");
    EXPECT_EQ(d.ItemCriteria, "Look for smith in LastName, and\tLook for stay in touch in Notes");
    // Once there are lines, OK does not turn the typed text into another one; it comes back in
    // Search and stays out of the criteria.
    EXPECT_EQ(d.Search, "left over");
    EXPECT_EQ(d.GroupID, 0);
}

TEST_F(FilterDialog, WrongValuesStopOkAndLinesAreRemovedAndCleared)
{
    const struct {
        const char *value;
        const char *field;
        const char *message;
    } wrong[] = {
        {"-1", "BirthMonth", "Not a valid number"},
        {"2.5", "Visits", "Not a valid number"},
        {" 5", "BirthDay", "Not a valid number"},
        {"soon", "Visits", "Not a valid number"},
    };
    for (const auto &c : wrong) {
        frmSelectMember d;
        d.GroupID = -10;
        expect(QString::fromLatin1(c.message), 0);
        run(d, [&](QDialog *up) {
            // A good line goes in first, to show that one wrong value holds back the whole set:
            // Criteria stays empty and the dialog open.
            add(up, "ok", "LastName");
            add(up, QString::fromLatin1(c.value), c.field);
            in<QPushButton>(up, "cmdOK")->click();
            EXPECT_TRUE(up->isVisible()) << c.value;
        });
        EXPECT_TRUE(d.Criteria.isEmpty()) << c.value;
    }

    frmSelectMember d;
    d.GroupID = -10;
    run(d, [&](QDialog *up) {
        add(up, "a", "LastName");
        add(up, "b", "LastName");
        add(up, "c", "LastName");
        auto *list = in<QListWidget>(up, "List1");
        list->setCurrentRow(2);
        // The answer is set up before the click, because the question appears while the click is
        // still being handled.
        expect("remove this criteria", int(MessageBox::Yes));
        in<QPushButton>(up, "cmdRemove")->click();
        // "b" was followed by "c" and ended in ", and"; as the last line it loses that ending.
        // Removing the first line next leaves "b" unchanged.
        EXPECT_EQ(lines(up), (QStringList{"Look for a in LastName, and", "Look for b in LastName"}));
        list->setCurrentRow(0);
        expect("remove this criteria", int(MessageBox::Yes));
        in<QPushButton>(up, "cmdRemove")->click();
        EXPECT_EQ(lines(up), QStringList{"Look for b in LastName"});
        expect("clear all criteria", int(MessageBox::Yes));
        list->setCurrentRow(0);
        in<QPushButton>(up, "cmdClear")->click();
        EXPECT_TRUE(lines(up).isEmpty());
        // With no line left OK is off again, as in a dialog opened without criteria.
        EXPECT_FALSE(in<QPushButton>(up, "cmdOK")->isEnabled());
    });
}
