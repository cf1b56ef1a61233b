#include "main/members/frmSelect.h"

#include "GroupsFixture.h"

#include <QLineEdit>
#include <QComboBox>
#include <QTreeView>

namespace {

class SelectMembers : public GroupsTest
{
protected:
    std::unique_ptr<frmSelect> open(qint32 list, const QList<qint32> &chosen = {})
    {
        auto d = std::make_unique<frmSelect>();
        d->MailingListID = list;
        for (const qint32 id : chosen)
            d->Members.Add(id);
        d->Form_Load();
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    static QTreeView *members(const frmSelect *d) { return in<QTreeView>(d, "lvwSending"); }
    static QTreeView *recipients(const frmSelect *d) { return in<QTreeView>(d, "lvwRecipients"); }
    static QList<qint32> ids(const frmSelect &d)
    {
        QList<qint32> out;
        for (int i = 1; i <= d.Members.Count(); ++i)
            out << d.Members.Item(i);
        return out;
    }
    // The recipients list shows exactly the set, in its order.
    static void expectRecipientsShowTheSet(const frmSelect &d)
    {
        QList<qint32> shown;
        const QAbstractItemModel *m = recipients(&d)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, 0).data(Qt::UserRole + 1).toInt();
        EXPECT_EQ(shown, ids(d));
    }
    // A double click as the mouse gives it: a click that selects the row, then the double click.
    static void doubleClick(QTreeView *view, int row)
    {
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // Answers the filter dialog: one line looking for the value in the field, then OK (or Cancel).
    void filterBy(const QString &field, const QString &value, bool confirm = true)
    {
        onNextModal([field, value, confirm](QDialog *filter) {
            if (!confirm) {
                press(filter, "cmdCancel");
                return;
            }
            auto *fields = in<QComboBox>(filter, "cboFields");
            fields->setCurrentIndex(fields->findText(field));
            in<QLineEdit>(filter, "txtValue")->setText(value);
            press(filter, "cmdOK");
        });
    }
};

TEST_F(SelectMembers, OffersTheListsSendableMembersNotExcludedByLastName)
{
    const struct {
        const char *first, *last, *email;
        int status;
        bool otherList;
        const char *shownAs; // nullptr: not offered
    } cases[] = {
        {"Cy", "Young", "cy@example.com", 0, false, "Cy Young"},
        {"Al", "Brown", "al@example.com", 1, false, "Al Brown"},          // one bounce-back still receives
        {nullptr, nullptr, "anon@example.com", 0, false, " "},            // no names: a single space, first in order
        {"Di", "Adams", "di@example.com", -1, false, nullptr},            // removed
        {"Ed", "Abbot", "ed@example.com", 2, false, nullptr},             // removed after bounce-backs
        {"Flo", "Able", "flo@example.com", 0, true, nullptr},             // another list's member
        {"Gus", "Aaron", "GUS@Example.com", 0, false, nullptr},           // excluded, in other letters
        {"Hal", "Carter", "hal@example.com", 0, false, "Hal Carter"},     // excluded only on another list
    };
    for (const auto &c : cases)
        addMember(c.otherList ? otherList : listId, c.first ? QVariant(QString::fromUtf8(c.first)) : QVariant(),
                  c.last ? QVariant(QString::fromUtf8(c.last)) : QVariant(), QString::fromUtf8(c.email), c.status);
    db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), listId}, {QStringLiteral("Email"), QStringLiteral("gus@example.com")}});
    db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), otherList}, {QStringLiteral("Email"), QStringLiteral("hal@example.com")}});

    const auto d = open(listId);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Select Members"));
    EXPECT_EQ(texts(members(d.get())), (QStringList{" ", "Al Brown", "Hal Carter", "Cy Young"}));
    EXPECT_EQ(texts(members(d.get()), 1), (QStringList{"anon@example.com", "al@example.com", "hal@example.com", "cy@example.com"}));
    EXPECT_EQ(members(d.get())->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(members(d.get())->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Email"));
    // The first member is selected and offered; nothing is chosen yet.
    EXPECT_EQ(selectedRows(members(d.get())), QList<int>{0});
    EXPECT_TRUE(enabled(d.get(), "cmdAdd"));
    EXPECT_FALSE(enabled(d.get(), "cmdRemove"));
    EXPECT_FALSE(enabled(d.get(), "cmdOK"));
    EXPECT_FALSE(enabled(d.get(), "cmdRemoveFilter"));
    EXPECT_TRUE(texts(recipients(d.get())).isEmpty());
}

TEST_F(SelectMembers, AListWithNothingToOfferKeepsTheArrowOff)
{
    addMember(listId, QStringLiteral("Di"), QStringLiteral("Adams"), QStringLiteral("di@example.com"), -1);
    for (const qint32 list : {listId, qint32(0)}) {
        const auto d = open(list);
        EXPECT_EQ(members(d.get())->model()->rowCount(), 0) << list;
        EXPECT_FALSE(enabled(d.get(), "cmdAdd")) << list;
        QTest::mouseDClick(members(d.get())->viewport(), Qt::LeftButton);
        press(d.get(), "cmdSelectAll"); // offers the arrow even so, and moves nothing
        EXPECT_TRUE(enabled(d.get(), "cmdAdd"));
        press(d.get(), "cmdAdd");
        EXPECT_EQ(d->Members.Count(), 0);
        EXPECT_FALSE(enabled(d.get(), "cmdOK"));
    }
}

TEST_F(SelectMembers, AnEarlierChoiceShowsInItsOrderWithoutDeletedMembersOrThoseOfOtherLists)
{
    const qint32 ann = addMember(listId, QStringLiteral("Ann"), QStringLiteral("Zorn"), QStringLiteral("ann@example.com"));
    const qint32 bob = addMember(listId, QStringLiteral("Bob"), QStringLiteral("Abel"), QStringLiteral("bob@example.com"), 2);
    const qint32 flo = addMember(otherList, QStringLiteral("Flo"), QStringLiteral("Able"), QStringLiteral("flo@example.com"));
    const qint32 gone = addMember(listId, QStringLiteral("Gus"), QStringLiteral("Gone"), QStringLiteral("gus@example.com"));
    db().remove(QStringLiteral("Member"), QStringLiteral("MemberID"), gone);

    const auto d = open(listId, {ann, gone, flo, bob});
    // A member of the list that cannot be sent to stays chosen, as the caller had it.
    EXPECT_EQ(ids(*d), (QList<qint32>{ann, bob}));
    EXPECT_EQ(texts(recipients(d.get())), (QStringList{"Ann Zorn", "Bob Abel"}));
    expectRecipientsShowTheSet(*d);
    EXPECT_TRUE(enabled(d.get(), "cmdOK"));
    press(d.get(), "cmdOK");
    EXPECT_TRUE(d->OK);
    EXPECT_EQ(d->Choice, QStringLiteral("%1\t%2").arg(ann).arg(bob));
}

TEST_F(SelectMembers, MovingAndTakingOutKeepTheOrderInWhichMembersJoined)
{
    QList<qint32> m; // by last name: A..E
    for (const char *last : {"Ames", "Bell", "Cole", "Dunn", "Eyre"})
        m << addMember(listId, QStringLiteral("X"), QString::fromLatin1(last), QString::fromLatin1(last).toLower() + "@example.com");
    const auto d = open(listId);
    QTreeView *left = members(d.get());
    QTreeView *right = recipients(d.get());

    selectRows(left, {3, 1});
    press(d.get(), "cmdAdd");
    EXPECT_EQ(ids(*d), (QList<qint32>{m[1], m[3]})); // in the members list's order
    EXPECT_EQ(selectedRows(left), (QList<int>{1, 3})); // the members stay there, selected
    EXPECT_TRUE(enabled(d.get(), "cmdRemove"));
    EXPECT_TRUE(enabled(d.get(), "cmdOK"));

    // A member already chosen is not listed twice; new ones join the end.
    selectRows(left, {0, 1});
    press(d.get(), "cmdAdd");
    EXPECT_EQ(ids(*d), (QList<qint32>{m[1], m[3], m[0]}));
    expectRecipientsShowTheSet(*d);

    // Select All then ">>": every member not yet chosen, in last-name order.
    press(d.get(), "cmdUnselectAll");
    EXPECT_FALSE(enabled(d.get(), "cmdAdd"));
    press(d.get(), "cmdSelectAll");
    EXPECT_TRUE(enabled(d.get(), "cmdAdd"));
    EXPECT_EQ(selectedRows(left).size(), 5);
    press(d.get(), "cmdAdd");
    EXPECT_EQ(ids(*d), (QList<qint32>{m[1], m[3], m[0], m[2], m[4]}));

    // "<<" with several selected takes them out in one step; the rest keep their order.
    selectRows(right, {0, 2, 4});
    press(d.get(), "cmdRemove");
    EXPECT_EQ(ids(*d), (QList<qint32>{m[3], m[2]}));
    expectRecipientsShowTheSet(*d);
    EXPECT_FALSE(enabled(d.get(), "cmdRemove"));
    EXPECT_TRUE(enabled(d.get(), "cmdOK"));

    // Ctrl+A in the recipients selects them all and leaves "<<" as it was.
    right->setFocus();
    QTest::keyClick(right, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(right), (QList<int>{0, 1}));
    EXPECT_FALSE(enabled(d.get(), "cmdRemove"));
    // Ctrl+A anywhere else selects the members list.
    left->clearSelection();
    in(d.get(), "cmdHelp")->setFocus();
    QTest::keyClick(in(d.get(), "cmdHelp"), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(left).size(), 5);

    // Removing the last recipients turns OK off ("<<" is off, so as a double click does it).
    d->cmdRemove_Click();
    EXPECT_TRUE(ids(*d).isEmpty());
    EXPECT_FALSE(enabled(d.get(), "cmdOK"));
}

TEST_F(SelectMembers, ADoubleClickMovesWhetherTheArrowIsOfferedOrNot)
{
    const qint32 ann = addMember(listId, QStringLiteral("Ann"), QStringLiteral("Ames"), QStringLiteral("ann@example.com"));
    const qint32 bob = addMember(listId, QStringLiteral("Bob"), QStringLiteral("Bell"), QStringLiteral("bob@example.com"));
    const auto d = open(listId);
    QTreeView *left = members(d.get());
    press(d.get(), "cmdUnselectAll");
    doubleClick(left, 1);
    EXPECT_EQ(ids(*d), QList<qint32>{bob});
    doubleClick(left, 0);
    EXPECT_EQ(ids(*d), (QList<qint32>{bob, ann}));

    QTreeView *right = recipients(d.get());
    doubleClick(right, 0);
    EXPECT_EQ(ids(*d), QList<qint32>{ann});
    EXPECT_FALSE(enabled(d.get(), "cmdRemove"));
}

TEST_F(SelectMembers, OKHandsTheRecipientsOverInOrderAndCancelHandsNothing)
{
    QList<qint32> m;
    for (const char *last : {"Ames", "Bell", "Cole"})
        m << addMember(listId, QStringLiteral("X"), QString::fromLatin1(last), QString::fromLatin1(last) + "@example.com");
    {
        const auto d = open(listId, {m[2]});
        selectRows(members(d.get()), {0, 2});
        press(d.get(), "cmdAdd");
        QTest::keyClick(members(d.get()), Qt::Key_Return); // Enter presses OK
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(d->OK);
        EXPECT_EQ(d->Choice, QStringLiteral("%1\t%2").arg(m[2]).arg(m[0]));
    }
    {
        const auto d = open(listId);
        press(d.get(), "cmdSelectAll");
        press(d.get(), "cmdAdd");
        QTest::keyClick(members(d.get()), Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(d->OK);
        EXPECT_TRUE(d->Choice.isEmpty());
        EXPECT_EQ(d->Members.Count(), 3); // changed in place; callers look only after OK
    }
}

TEST_F(SelectMembers, AFilterNarrowsOnlyTheMembersListAndANewOneReplacesIt)
{
    const qint32 ann = addMember(listId, QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("ann@example.com"));
    addMember(listId, QStringLiteral("Bob"), QStringLiteral("Smythe"), QStringLiteral("bob@example.com"));
    addMember(listId, QStringLiteral("Cy"), QStringLiteral("Jones"), QStringLiteral("cy@example.org"));
    const auto d = open(listId, {ann});

    filterBy(QStringLiteral("Email"), QStringLiteral("example.com"));
    press(d.get(), "cmdFindMember");
    EXPECT_EQ(dialogs.back(), QStringLiteral("frmSelectMember"));
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Ann Smith", "Bob Smythe"}));
    EXPECT_TRUE(enabled(d.get(), "cmdRemoveFilter"));

    // Not combined: the next filter replaces the first; a chosen member stays chosen.
    filterBy(QStringLiteral("LastName"), QStringLiteral("Jon"));
    press(d.get(), "cmdFindMember");
    EXPECT_EQ(texts(members(d.get())), QStringList{"Cy Jones"});
    EXPECT_EQ(texts(recipients(d.get())), QStringList{"Ann Smith"});

    // A value typed to be looked for is never SQL: an apostrophe finds nothing and breaks nothing.
    filterBy(QStringLiteral("LastName"), QStringLiteral("x' OR 1=1 --"));
    press(d.get(), "cmdFindMember");
    EXPECT_TRUE(texts(members(d.get())).isEmpty());

    // Cancelling the filter dialog leaves list, filter and button as they were.
    filterBy(QString(), QString(), false);
    press(d.get(), "cmdFindMember");
    EXPECT_TRUE(texts(members(d.get())).isEmpty());
    EXPECT_TRUE(enabled(d.get(), "cmdRemoveFilter"));

    press(d.get(), "cmdRemoveFilter");
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Cy Jones", "Ann Smith", "Bob Smythe"}));
    EXPECT_FALSE(enabled(d.get(), "cmdRemoveFilter"));
}

TEST_F(SelectMembers, F1OpensTheTopicOnceWhereverTheFocusIs)
{
    addMember(listId, QStringLiteral("Ann"), QStringLiteral("Ames"), QStringLiteral("ann@example.com"));
    const auto d = open(listId);
    for (const char *control : {"lvwSending", "lvwRecipients", "cmdOK", "cmdFindMember"}) {
        QWidget *w = in(d.get(), control);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_F1);
    }
    press(d.get(), "cmdHelp");
    EXPECT_EQ(topics, QStringList(5, QStringLiteral("v2/select_members.htm")));
}

}
