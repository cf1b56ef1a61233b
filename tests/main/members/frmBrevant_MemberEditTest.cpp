/*
 * Tests adding and editing a single member through the member dialog, from the command on the main
 * window to the row in the Member table. A test first queues what the dialog and any message box
 * should answer, then runs the command, since the modal dialog blocks until it is closed.
 * Afterwards it reads the Member, GroupMember and Removal tables directly. The tests share a data
 * folder set up with two mailing lists, so that matches can be checked against the list on show
 * and against a foreign one.
 */
#include "main/shell/BrevantFixture.h"

#include "main/members/frmSubscriber.h"
#include "main/ground/PictureBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The main window on a data folder with one mailing list, its pane shown.
class MemberCommandTest : public BrevantTest
{
protected:
    // The order matters: the lists are written before start(), so the window finds them when it
    // loads, and the members are cleared before the click that shows the pane, so it opens empty.
    frmBrevant *startOnList()
    {
        prepareData();
        Db::OpenOptions options;
        {
            // The setup uses a connection of its own, closed again before the window starts on the
            // same folder. add() returns the new row's id, which the tests later use as the list
            // key.
            Db setup = Db::open(dataFolder() + QStringLiteral("bvn.mdb"), QStringLiteral("member.setup"), options);
            list = qint32(setup.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("News")}}));
            otherList = qint32(setup.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Old")}}));
            setup.close();
        }
        frmBrevant *w = start();
        // The first run's sample member would stand in the way of counting rows.
        db().exec(QStringLiteral("DELETE FROM Member"));
        click(w, QStringLiteral("!mailinglist%1").arg(list));
        return w;
    }

    // Writes a member directly, without the dialog and its duplicate check. An onList of 0 means
    // the list on show. The fixed entry date in 2020 cannot be confused with the current date that
    // the add command stores.
    qint32 member(const QString &email, int status = 0, const QString &first = QString(), const QString &last = QString(),
                  qint32 onList = 0)
    {
        return qint32(db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), onList ? onList : list},
                                                          {QStringLiteral("Email"), email},
                                                          {QStringLiteral("FirstName"), first},
                                                          {QStringLiteral("LastName"), last},
                                                          {QStringLiteral("_Status"), status},
                                                          {QStringLiteral("_SourceID"), 1},
                                                          {QStringLiteral("_DateEntered"), QDate(2020, 1, 1)}}));
    }

    // Counts the members of both lists, so a row added to the wrong one would also be noticed.
    int members() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Member")).toInt(); }
    QVariant field(qint32 id, const char *name)
    {
        // A column name cannot be a bound parameter, so it is pasted into the statement in
        // brackets; the id is bound as usual.
        return db().scalar(QStringLiteral("SELECT [%1] FROM Member WHERE MemberID = ?").arg(QLatin1String(name)), {id});
    }
    // Sorted by RemovalID, so expected lists must give the addresses in the order in which their
    // rows were created. An address changed in place keeps its position.
    QStringList excluded()
    {
        QStringList out;
        for (const QSqlRecord &r : db().rows(QStringLiteral("SELECT Email FROM Removal ORDER BY RemovalID")))
            out << r.value(0).toString();
        return out;
    }

    // Fills the member dialog when it comes up and confirms it with the button named.
    void enter(std::function<void(frmSubscriber *)> fill, const char *button = "cmdOK")
    {
        // This only registers the handler, so enter() has to be called before the command that
        // opens the dialog. An empty fill is allowed and leaves the fields as the dialog loaded
        // them.
        onNextModal([fill, button](QDialog *d) {
            auto *dialog = qobject_cast<frmSubscriber *>(d);
            ASSERT_NE(dialog, nullptr);
            if (fill)
                fill(dialog);
            if (QLatin1String(button) == QLatin1String("cmdOK"))
                dialog->cmdOK_Click();
            else
                dialog->findChild<QPushButton *>(QLatin1String(button))->click();
            // A dialog that refused the input would still be open here. Rejecting it ends the
            // modal loop, so the command returns and the test can go on.
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    // The box must be the object name of a QLineEdit inside the dialog.
    static void type(frmSubscriber *d, const char *box, const QString &text)
    {
        d->findChild<QLineEdit *>(QLatin1String(box))->setText(text);
    }

    // Both ids are 0 until startOnList() has run, so member() must not be used before it.
    qint32 list = 0;
    qint32 otherList = 0;
};

}

TEST_F(MemberCommandTest, AddingAMemberWritesItsRowEnteredByHandToday)
{
    frmBrevant *w = startOnList();
    enter([](frmSubscriber *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("New Member"));
        type(d, "txtFirstName", QStringLiteral("Ann"));
        type(d, "txtLastName", QStringLiteral("Lee"));
        // The blanks around the address are deliberate: the stored value is expected without them.
        type(d, "txtEmail", QStringLiteral(" ann@example.com "));
        // setEditText() types into the editable combo box instead of picking an entry from its
        // list.
        d->findChild<QComboBox *>(QStringLiteral("cboMonth"))->setEditText(QStringLiteral("7"));
        d->findChild<QComboBox *>(QStringLiteral("cboDay"))->setEditText(QStringLiteral("4"));
    });
    // Clicks the real tool button, which also proves that it is connected to the command. Later
    // tests call the handler directly.
    child<QToolButton>(w, "cmdAddMember")->click();
    ASSERT_EQ(dialogs, (std::vector<QString>{QStringLiteral("frmSubscriber")}));
    // The table was emptied at the start, so a query without a condition can find no row but the
    // new one.
    const QVariant id = db().scalar(QStringLiteral("SELECT MemberID FROM Member"));
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(field(id.toInt(), "Email").toString(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(field(id.toInt(), "MailingListID").toInt(), list);
    EXPECT_EQ(field(id.toInt(), "_SourceID").toInt(), 1);
    EXPECT_EQ(field(id.toInt(), "_Status").toInt(), 0);
    EXPECT_EQ(field(id.toInt(), "BirthMonth").toInt(), 7);
    // The entry date is stored as a day with a zero time part: a run on 4 July 2024 would expect
    // "2024-07-04 00:00:00".
    EXPECT_EQ(field(id.toInt(), "_DateEntered").toString(), QDate::currentDate().toString(Qt::ISODate) + " 00:00:00");
    EXPECT_FALSE(child<PictureBox>(w, "picSnapshot")->isVisible());
}

TEST_F(MemberCommandTest, CancelOrAnEmptyEntryWritesNothing)
{
    frmBrevant *w = startOnList();
    onNextModal(); // Cancel
    w->cmdAddMember_Click();
    // A greeting alone, with neither address nor name, counts as an empty entry even though OK is
    // pressed.
    enter([](frmSubscriber *d) { type(d, "txtGreeting", QStringLiteral("Hello")); });
    w->cmdAddMember_Click();
    // Makes sure the dialog came up both times; otherwise a count of 0 members would prove
    // nothing.
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(members(), 0);
    EXPECT_FALSE(child<PictureBox>(w, "picSnapshot")->isVisible());
}

TEST_F(MemberCommandTest, DuplicatesFilterTheListInsteadOfAdding)
{
    frmBrevant *w = startOnList();
    member(QStringLiteral("none"), 0, QStringLiteral("Old"), QStringLiteral("Entry"));
    member(QStringLiteral("ann@example.com"), 0, QStringLiteral("Ann"), QStringLiteral("Lee"));
    // This member has a last name and no first name. It lets the table below compare an empty
    // first name with a missing one.
    member(QString(), 0, QString(), QStringLiteral("Solo"));
    member(QStringLiteral("x@example.com"), 0, QStringLiteral("Bob"), QStringLiteral("Ray"), otherList);
    QComboBox *view = child<QComboBox>(w, "cboGroupView");
    // An address already in the list blocks the entry even under a different name. A matching name
    // merely asks, ignores case ("ann LEE" finds Ann Lee), and Yes adds the member all the same.
    // First and last name must both match: "Some Solo" passes without a question next to the
    // member who has just "Solo".
    const struct {
        const char *email, *first, *last;
        const char *question; // nullptr: no box
        int answer;
        bool added;
    } cases[] = {
        {"none", "New", "Name", "already exists in the subscriber list.", MessageBox::OK, false},
        {"", "ann", "LEE", "Do you wish to continue", MessageBox::No, false},
        {"", "Ann", "Lee", "Do you wish to continue", MessageBox::Yes, true},
        {"", "", "Solo", "Do you wish to continue", MessageBox::No, false},
        {"", "Some", "Solo", nullptr, 0, true},
        {"x@example.com", "Bob", "Ray", nullptr, 0, true}, // another list's member
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.email) + " " + c.first + " " + c.last);
        // Rows added by earlier cases stay in the table, so each case compares with its own
        // starting count.
        const int before = members();
        // A refused case leaves the marker and the enabled button behind. Both are reset so that
        // the next case shows its own effect.
        view->setItemText(0, QStringLiteral("All Members"));
        child<QToolButton>(w, "cmdRemoveFilter")->setEnabled(false);
        if (c.question)
            expect(QLatin1String(c.question), c.answer);
        // Capturing c by reference is fine because the dialog runs inside cmdAddMember_Click(),
        // within the same pass of the loop.
        enter([&c](frmSubscriber *d) {
            type(d, "txtEmail", QLatin1String(c.email));
            type(d, "txtFirstName", QLatin1String(c.first));
            type(d, "txtLastName", QLatin1String(c.last));
        });
        w->cmdAddMember_Click();
        EXPECT_EQ(members(), before + (c.added ? 1 : 0));
        EXPECT_EQ(view->itemText(0), c.added ? QStringLiteral("All Members") : QStringLiteral("All Members (filtered)"));
        EXPECT_EQ(child<QToolButton>(w, "cmdRemoveFilter")->isEnabled(), !c.added);
        if (c.question) {
            EXPECT_EQ(seen.back().title, QStringLiteral("Duplicate Entry"));
        }
    }
    // A second duplicate keeps a single marker.
    expect(QStringLiteral("already exists"), MessageBox::OK);
    // The first of the two attempts sets the marker, the second meets an entry that already has
    // it. The text must not become "All Members (filtered) (filtered)".
    enter([](frmSubscriber *d) { type(d, "txtEmail", QStringLiteral("none")); });
    w->cmdAddMember_Click();
    expect(QStringLiteral("already exists"), MessageBox::OK);
    enter([](frmSubscriber *d) { type(d, "txtEmail", QStringLiteral("none")); });
    w->cmdAddMember_Click();
    EXPECT_EQ(view->itemText(0), QStringLiteral("All Members (filtered)"));
}

TEST_F(MemberCommandTest, AGroupViewPresetsTheGroupAndAnExcludedAddressIsStoredRemoved)
{
    frmBrevant *w = startOnList();
    const qint32 group = qint32(db().add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), QStringLiteral("My Group")},
                                                                   {QStringLiteral("MailingListID"), list}}));
    db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), QStringLiteral("gone@example.com")}});
    QComboBox *view = child<QComboBox>(w, "cboGroupView");
    {
        // Keeps the box from sending signals while it is refilled, so that the window does not
        // react to a half-built list of views.
        const QSignalBlocker quiet(view);
        view->clear();
        view->addItem(QStringLiteral("All Members"), 0);
        // The entry carries quotes and the filter marker, yet the dialog is expected to offer the
        // bare name "My Group".
        view->addItem(QStringLiteral("'My Group' Group (filtered)"), group);
        view->setCurrentIndex(1);
    }
    QString preset;
    enter([&preset](frmSubscriber *d) {
        auto *groups = d->findChild<QTreeWidget *>(QStringLiteral("lvwGroup"));
        // With no group row the preset stays empty, and the comparison after the command fails
        // with a readable message.
        preset = groups->topLevelItemCount() ? groups->topLevelItem(0)->text(0) : QString();
        type(d, "txtEmail", QStringLiteral("gone@example.com"));
    });
    w->cmdAddMember_Click();
    EXPECT_EQ(preset, QStringLiteral("My Group"));
    const qint32 id = db().scalar(QStringLiteral("SELECT MemberID FROM Member")).toInt();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT GroupID FROM GroupMember WHERE MemberID = ?"), {id}).toInt(), group);
    // The address is on this list's exclusions, so the new member is stored with status -1 and
    // today as the removal date, although the dialog was confirmed with OK.
    EXPECT_EQ(field(id, "_Status").toInt(), -1);
    EXPECT_EQ(field(id, "_DateRemoved").toString(), QDate::currentDate().toString(Qt::ISODate) + " 00:00:00");
}

TEST_F(MemberCommandTest, EditingStoresTheDialogsValuesAndStatus)
{
    frmBrevant *w = startOnList();
    const qint32 ann = member(QStringLiteral("ann@example.com"), 0, QStringLiteral("Ann"), QStringLiteral("Lee"));
    // Gives the counter a known start, so the steps to 1 and back to 0 can be checked exactly.
    w->m_lRemovedCount = 0;
    // The greeting is typed before cmdUnsubscribe is pressed, so that button has to store the
    // edited fields as well as the status.
    enter(
        [](frmSubscriber *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit Member"));
            EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("txtFirstName"))->text(), QStringLiteral("Ann"));
            type(d, "txtGreeting", QStringLiteral("Dear Ann"));
        },
        "cmdUnsubscribe");
    w->EditMember(ann);
    EXPECT_EQ(field(ann, "Greeting").toString(), QStringLiteral("Dear Ann"));
    EXPECT_EQ(field(ann, "_Status").toInt(), -1);
    EXPECT_EQ(excluded(), QStringList{QStringLiteral("ann@example.com")});
    EXPECT_EQ(w->m_lRemovedCount, 1);

    // Takes back what unsubscribing did: status 0, no removal date, no exclusion, and the counter
    // down by one. The empty fill leaves the greeting alone.
    enter({}, "cmdReSubscribe");
    w->EditMember(ann);
    EXPECT_EQ(field(ann, "_Status").toInt(), 0);
    EXPECT_TRUE(field(ann, "_DateRemoved").isNull());
    EXPECT_TRUE(excluded().isEmpty());
    EXPECT_EQ(w->m_lRemovedCount, 0);

    onNextModal(); // Cancel
    w->EditMember(ann);
    EXPECT_EQ(field(ann, "Greeting").toString(), QStringLiteral("Dear Ann"));
    EXPECT_FALSE(child<PictureBox>(w, "picSnapshot")->isVisible());
}

TEST_F(MemberCommandTest, AMemberNoLongerThereOpensNoDialog)
{
    frmBrevant *w = startOnList();
    // No member exists at this point, so the id cannot be found.
    w->EditMember(12345);
    // Lets queued events run, so that a dialog opened with a delay would still be recorded before
    // the check.
    QTest::qWait(50);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(child<PictureBox>(w, "picSnapshot")->isVisible());
}

TEST_F(MemberCommandTest, AnExclusionCarriedOverIsStoredWithTheMember)
{
    frmBrevant *w = startOnList();
    const qint32 ann = member(QStringLiteral("ann@example.com"), 0, QStringLiteral("Ann"));
    const qint32 bob = member(QStringLiteral("bob@example.com"), 1, QStringLiteral("Bob"));
    db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), QStringLiteral("ann@example.com")}});
    db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), QStringLiteral("bob@example.com")}});

    // The question comes up because the old address is excluded and the address is being changed.
    // Yes moves the exclusion to the new address.
    expect(QStringLiteral("also referenced in the Excluded list"), MessageBox::Yes);
    enter([](frmSubscriber *d) { type(d, "txtEmail", QStringLiteral(" new@example.com")); });
    w->EditMember(ann);
    EXPECT_EQ(field(ann, "Email").toString(), QStringLiteral("new@example.com"));
    EXPECT_EQ(field(ann, "_Status").toInt(), -1);
    // The new address stands first, where the old one was, so the exclusion row was changed in
    // place. A row deleted and added again would come after Bob's.
    EXPECT_EQ(excluded(), (QStringList{QStringLiteral("new@example.com"), QStringLiteral("bob@example.com")}));

    // Confirming a member as it was keeps the exclusion of its address.
    enter({});
    // No answer is queued because no question is expected. Bob keeps status 1 even though his
    // address is excluded.
    w->EditMember(bob);
    EXPECT_EQ(field(bob, "_Status").toInt(), 1);
    EXPECT_EQ(excluded(), (QStringList{QStringLiteral("new@example.com"), QStringLiteral("bob@example.com")}));
}
