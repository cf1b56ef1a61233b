#include "main/members/frmGroups.h"

#include "GroupsFixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QTreeWidget>

namespace {

class GroupsManager : public GroupsTest
{
protected:
    std::unique_ptr<frmGroups> open(qint32 list)
    {
        auto d = std::make_unique<frmGroups>();
        d->MailingListID = list;
        d->Form_Load();
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    static QTreeWidget *groups(const frmGroups *d) { return in<QTreeWidget>(d, "lvwGroups"); }
    static QTreeView *members(const frmGroups *d) { return in<QTreeView>(d, "lvwMembers"); }
    static QStringList groupRows(const frmGroups *d)
    {
        QStringList out;
        for (int i = 0; i < groups(d)->topLevelItemCount(); ++i)
            out << groups(d)->topLevelItem(i)->text(0) + QLatin1Char('|') + groups(d)->topLevelItem(i)->text(1);
        return out;
    }
    static QString currentGroup(const frmGroups *d)
    {
        const auto selected = groups(d)->selectedItems();
        return selected.size() == 1 ? selected.first()->text(0) : QString();
    }
    static void pick(const frmGroups *d, const QString &name)
    {
        const auto found = groups(d)->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        groups(d)->setCurrentItem(found.first());
    }
    // The enabled state of the five picture buttons, as "AEDMR" with '-' for a disabled one.
    static QString buttons(const frmGroups *d)
    {
        QString out;
        const char *names[] = {"cmdAddGroup", "cmdEditGroup", "cmdDeleteGroup", "cmdAddToGroup", "cmdDeleteMembers"};
        const char letters[] = "AEDMR";
        for (int i = 0; i < 5; ++i)
            out += enabled(d, names[i]) ? QLatin1Char(letters[i]) : QLatin1Char('-');
        return out;
    }
    // Answers Select Members: the members list's rows given (all when empty) moved, then OK.
    void chooseInSelect(const QList<int> &rows, bool confirm = true)
    {
        onNextModal([rows, confirm](QDialog *select) {
            auto *left = in<QTreeView>(select, "lvwSending");
            if (rows.isEmpty())
                press(select, "cmdSelectAll");
            else
                selectRows(left, rows);
            press(select, "cmdAdd");
            press(select, confirm ? "cmdOK" : "cmdCancel");
        });
    }

    // Members of the list, by last name: Ames, Bell, Cole, Dunn (addresses in the other order).
    void addFour()
    {
        ames = addMember(listId, QStringLiteral("Zoe"), QStringLiteral("Ames"), QStringLiteral("d@example.com"));
        bell = addMember(listId, QStringLiteral("Yan"), QStringLiteral("Bell"), QStringLiteral("c@example.com"));
        cole = addMember(listId, QStringLiteral("Xia"), QStringLiteral("Cole"), QStringLiteral("b@example.com"));
        dunn = addMember(listId, QStringLiteral("Wes"), QStringLiteral("Dunn"), QStringLiteral("a@example.com"));
    }
    qint32 ames = 0, bell = 0, cole = 0, dunn = 0;
};

TEST_F(GroupsManager, AListWithoutGroupsOffersOnlyAddCloseAndHelp)
{
    addGroup(otherList, QStringLiteral("Club"));
    const auto d = open(listId);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Groups"));
    EXPECT_TRUE(groupRows(d.get()).isEmpty());
    EXPECT_EQ(members(d.get())->model()->rowCount(), 0);
    EXPECT_EQ(buttons(d.get()), QStringLiteral("A----"));
    EXPECT_TRUE(enabled(d.get(), "cmdCancel"));
    EXPECT_TRUE(enabled(d.get(), "cmdHelp"));
    EXPECT_EQ(in<QAbstractButton>(d.get(), "cmdAddToGroup")->toolTip(), QStringLiteral("Add Members to the selected Group"));
}

TEST_F(GroupsManager, ShowsTheGroupsByNameAndTheFirstGroupsMembersByLastName)
{
    addFour();
    const qint32 removed = addMember(listId, QVariant(), QVariant(), QStringLiteral("gone@example.com"), -1);
    addGroup(listId, QStringLiteral("Staff"), {bell});
    addGroup(listId, QStringLiteral("Board"), {dunn, removed, ames}, true);
    addGroup(listId, QVariant());
    db().exec(QStringLiteral("UPDATE [Group] SET PreviewGroup = NULL WHERE GroupName = 'Staff'"));
    addGroup(otherList, QStringLiteral("Club"));
    const auto d = open(listId);
    EXPECT_EQ(groupRows(d.get()), (QStringList{"Unnamed Group|No", "Board|Yes", "Staff|No"}));
    EXPECT_EQ(groups(d.get())->headerItem()->text(1), QStringLiteral("Used as a Preview Group"));
    EXPECT_EQ(currentGroup(d.get()), QStringLiteral("Unnamed Group"));
    EXPECT_EQ(buttons(d.get()), QStringLiteral("AEDM-")); // the first group has no members

    // Every member of the group is listed, whatever its status; no name is a single blank.
    pick(d.get(), QStringLiteral("Board"));
    EXPECT_EQ(texts(members(d.get())), (QStringList{" ", "Zoe Ames", "Wes Dunn"}));
    EXPECT_EQ(texts(members(d.get()), 1), (QStringList{"gone@example.com", "d@example.com", "a@example.com"}));
    EXPECT_EQ(selectedRows(members(d.get())), QList<int>{0});
    EXPECT_EQ(buttons(d.get()), QStringLiteral("AEDMR"));
}

TEST_F(GroupsManager, AddingRefusesANameTheListHasOrABlankOneAndSelectsTheFirstGroup)
{
    addGroup(listId, QStringLiteral("Staff"));
    addGroup(otherList, QStringLiteral("Club"));
    const auto d = open(listId);
    const struct {
        QVariant typed; // invalid: cancelled
        bool preview;
        QStringList after;
        const char *why;
    } cases[] = {
        {QVariant(), false, {"Staff"}, "cancelled"},
        {QString(), false, {"Staff"}, "no name"},
        {QStringLiteral("sTaFf"), false, {"Staff"}, "the list has it in other letters"},
        {QStringLiteral("  "), false, {"Staff"}, "blanks only"},
        {QStringLiteral("Club"), false, {"Club", "Staff"}, "another list's name is free"},
        {QStringLiteral("O'Brien & Sons"), true, {"Club", "O'Brien & Sons (preview)", "Staff"}, "stored exactly as typed"},
    };
    for (const auto &c : cases) {
        expectGroup(c.typed, c.preview);
        press(d.get(), "cmdAddGroup");
        EXPECT_EQ(groupsOf(listId), c.after) << c.why;
    }
    EXPECT_TRUE(seen.size() == std::size(cases)); // nothing but the group dialog was asked
    EXPECT_EQ(groupRows(d.get()), (QStringList{"Club|No", "O'Brien & Sons|Yes", "Staff|No"}));
    EXPECT_EQ(currentGroup(d.get()), QStringLiteral("Club")); // the first in name order, not the new one
}

TEST_F(GroupsManager, EditingRenamesInPlaceUnlessAnotherGroupHasTheName)
{
    addGroup(listId, QStringLiteral("Board"));
    addGroup(listId, QStringLiteral("Staff"), {}, true);
    const auto d = open(listId);
    pick(d.get(), QStringLiteral("Staff"));
    const struct {
        std::function<void(frmGroups *)> how;
        QVariant typed;
        bool preview;
        QStringList rows;
        const char *why;
    } cases[] = {
        {[](frmGroups *g) { press(g, "cmdEditGroup"); }, QVariant(), false, {"Board|No", "Staff|Yes"}, "cancelled"},
        {[](frmGroups *g) { press(g, "cmdEditGroup"); }, QStringLiteral("BOARD"), false, {"Board|No", "Staff|Yes"},
         "another group has the name"},
        {[](frmGroups *g) { press(g, "cmdEditGroup"); }, QStringLiteral("   "), false, {"Board|No", "Staff|Yes"}, "blanks only"},
        {[](frmGroups *g) { QTest::keyClick(groups(g), Qt::Key_Return); }, QStringLiteral("staff"), false,
         {"Board|No", "staff|No"}, "its own name in other letters, by Enter"},
        {[](frmGroups *g) {
             const QPoint at = groups(g)->visualItemRect(groups(g)->currentItem()).center();
             QTest::mouseClick(groups(g)->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(groups(g)->viewport(), Qt::LeftButton, {}, at);
         },
         QStringLiteral("Advisers"), true, {"Board|No", "Advisers|Yes"}, "by a double click; the row keeps its place"},
    };
    for (const auto &c : cases) {
        expectGroup(c.typed, c.preview);
        groups(d.get())->setFocus();
        c.how(d.get());
        EXPECT_EQ(groupRows(d.get()), c.rows) << c.why;
        EXPECT_TRUE(expected.empty()) << c.why; // asked once
    }
    EXPECT_EQ(groupsOf(listId), (QStringList{"Advisers (preview)", "Board"}));

    // The group dialog itself opens on the stored name and flag.
    MessageBox::setAnswerer({});
    QString shown;
    bool ticked = false;
    onNextModal([&](QDialog *group) {
        shown = in<QLineEdit>(group, "txtGroupName")->text();
        ticked = in<QCheckBox>(group, "chkPreviewGroup")->isChecked();
        group->reject();
    });
    press(d.get(), "cmdEditGroup");
    EXPECT_EQ(dialogs.back(), QStringLiteral("frmGroup"));
    EXPECT_EQ(shown, QStringLiteral("Advisers"));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(groupRows(d.get()), (QStringList{"Board|No", "Advisers|Yes"}));
}

TEST_F(GroupsManager, DeletingAGroupAsksFirstAndKeepsItsMembersInTheList)
{
    addFour();
    const qint32 board = addGroup(listId, QStringLiteral("Board"), {ames, bell});
    const qint32 staff = addGroup(listId, QStringLiteral("Staff"), {cole});
    const auto d = open(listId);
    pick(d.get(), QStringLiteral("Staff"));

    expect(QStringLiteral("Are you certain that you want to delete Staff from the list of groups?"), int(MessageBox::No));
    press(d.get(), "cmdDeleteGroup");
    EXPECT_EQ(seen.back().title, QStringLiteral("Delete Group"));
    EXPECT_EQ(seen.back().style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2);
    EXPECT_EQ(membersOf(staff), QList<qint32>{cole});

    // By the Delete key in the group list, on its release.
    expect(QStringLiteral("delete Staff"), int(MessageBox::Yes));
    groups(d.get())->setFocus();
    QTest::keyClick(groups(d.get()), Qt::Key_Delete);
    EXPECT_EQ(groupsOf(listId), QStringList{"Board"});
    EXPECT_TRUE(membersOf(staff).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE MailingListID = ?"), {listId}), 4);
    EXPECT_EQ(currentGroup(d.get()), QStringLiteral("Board"));
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Zoe Ames", "Yan Bell"}));

    expect(QStringLiteral("delete Board"), int(MessageBox::Yes));
    press(d.get(), "cmdDeleteGroup");
    EXPECT_TRUE(groupRows(d.get()).isEmpty());
    EXPECT_TRUE(membersOf(board).isEmpty());
    EXPECT_EQ(members(d.get())->model()->rowCount(), 0);
    EXPECT_EQ(buttons(d.get()), QStringLiteral("A----"));
}

TEST_F(GroupsManager, AddingMembersAppendsOnlyThoseNotInTheGroup)
{
    addFour();
    const qint32 staff = addGroup(listId, QStringLiteral("Staff"), {bell, dunn});
    const auto d = open(listId);
    // Sorted by address first: the rows added still go to the end.
    d->lvwMembers_ColumnClick(1);
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Wes Dunn", "Yan Bell"}));

    chooseInSelect({2, 0, 1}); // Cole, Ames, Bell in the members list's order: Ames, Bell, Cole
    press(d.get(), "cmdAddToGroup");
    EXPECT_EQ(dialogs.back(), QStringLiteral("frmSelect"));
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Wes Dunn", "Yan Bell", "Zoe Ames", "Xia Cole"}));
    EXPECT_EQ(membersOf(staff), (QList<qint32>{ames, bell, cole, dunn}));
    EXPECT_FALSE(members(d.get())->header()->isSortIndicatorShown());

    // Cancelled, or nothing chosen: no change.
    chooseInSelect({3}, false);
    press(d.get(), "cmdAddToGroup");
    EXPECT_EQ(members(d.get())->model()->rowCount(), 4);
}

TEST_F(GroupsManager, RemovingMembersAsksAndTakesOnlyTheSelectedOnesOutOfTheGroup)
{
    addFour();
    const qint32 staff = addGroup(listId, QStringLiteral("Staff"), {ames, bell, cole});
    const auto d = open(listId);
    selectRows(members(d.get()), {0, 2});
    expect(QStringLiteral("Are you certain that you want to remove the selected members from this group?"), int(MessageBox::No));
    press(d.get(), "cmdDeleteMembers");
    EXPECT_EQ(seen.back().title, QStringLiteral("Remove Members?"));
    EXPECT_EQ(membersOf(staff).size(), 3);

    expect(QStringLiteral("remove the selected members"), int(MessageBox::Yes));
    members(d.get())->setFocus();
    QTest::keyClick(members(d.get()), Qt::Key_Delete);
    EXPECT_EQ(membersOf(staff), QList<qint32>{bell});
    EXPECT_EQ(texts(members(d.get())), QStringList{"Yan Bell"});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member")), 4);

    // Nothing selected: no question.
    members(d.get())->clearSelection();
    press(d.get(), "cmdDeleteMembers");

    // Ctrl+A in the group list selects the members, not the groups; removing all empties the list.
    groups(d.get())->setFocus();
    QTest::keyClick(groups(d.get()), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(members(d.get())), QList<int>{0});
    EXPECT_EQ(groups(d.get())->selectedItems().size(), 1);
    expect(QStringLiteral("remove the selected members"), int(MessageBox::Yes));
    press(d.get(), "cmdDeleteMembers");
    EXPECT_TRUE(membersOf(staff).isEmpty());
    EXPECT_EQ(members(d.get())->model()->rowCount(), 0);
    EXPECT_EQ(buttons(d.get()), QStringLiteral("AEDM-"));
}

TEST_F(GroupsManager, AColumnClickOrdersTheMembersUntilMembersAreAdded)
{
    addFour();
    addGroup(listId, QStringLiteral("Board"), {ames, cole});
    addGroup(listId, QStringLiteral("Staff"), {ames, bell, dunn});
    const auto d = open(listId);
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Zoe Ames", "Xia Cole"}));
    QTest::mouseClick(members(d.get())->header()->viewport(), Qt::LeftButton, {},
                      QPoint(members(d.get())->header()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Xia Cole", "Zoe Ames"}));
    // Another group loads in the column's order.
    pick(d.get(), QStringLiteral("Staff"));
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Wes Dunn", "Yan Bell", "Zoe Ames"}));
    d->lvwMembers_ColumnClick(1);
    EXPECT_EQ(texts(members(d.get()), 1), (QStringList{"a@example.com", "c@example.com", "d@example.com"}));

    // After adding members the next loads are by last name again.
    chooseInSelect({});
    press(d.get(), "cmdAddToGroup");
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Wes Dunn", "Yan Bell", "Zoe Ames", "Xia Cole"}));
    pick(d.get(), QStringLiteral("Board"));
    pick(d.get(), QStringLiteral("Staff"));
    EXPECT_EQ(texts(members(d.get())), (QStringList{"Zoe Ames", "Yan Bell", "Xia Cole", "Wes Dunn"}));
}

TEST_F(GroupsManager, F1OpensTheTopicOnceAndEscapeCloses)
{
    addGroup(listId, QStringLiteral("Staff"));
    const auto d = open(listId);
    for (const char *control : {"lvwGroups", "lvwMembers", "cmdCancel"}) {
        QWidget *w = in(d.get(), control);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_F1);
    }
    press(d.get(), "cmdHelp");
    EXPECT_EQ(topics, QStringList(4, QStringLiteral("v2/managing_groups.htm")));
    QTest::keyClick(groups(d.get()), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
}

// The group store itself: a fill takes only the list's members not yet in the group.
TEST_F(GroupsTest, AddingMembersToAGroupTakesOnlyTheListsMembersNotInItYet)
{
    const qint32 ann = addMember(listId, QStringLiteral("Ann"), QStringLiteral("A"), QStringLiteral("ann@example.com"));
    const qint32 bob = addMember(listId, QStringLiteral("Bob"), QStringLiteral("B"), QStringLiteral("bob@example.com"));
    const qint32 flo = addMember(otherList, QStringLiteral("Flo"), QStringLiteral("F"), QStringLiteral("flo@example.com"));
    const qint32 group = addGroup(listId, QStringLiteral("Staff"), {bob});
    EXPECT_EQ(modGroups::AddMembers(db(), group, {flo, bob, 9999, ann, ann}), QList<qint32>{ann});
    EXPECT_EQ(membersOf(group), (QList<qint32>{ann, bob}));
    modGroups::RemoveMembers(db(), group, {ann, flo});
    EXPECT_EQ(membersOf(group), QList<qint32>{bob});
}

}

namespace {

// A group's deletion and a fill of many members are each one change: when the database refuses
// a part, nothing of it stays done.
TEST_F(GroupsTest, AGroupChangeThatFailsPartWayLeavesNothingDone)
{
    const qint32 ann = addMember(listId, QStringLiteral("Ann"), QStringLiteral("A"), QStringLiteral("ann@example.com"));
    const qint32 bob = addMember(listId, QStringLiteral("Bob"), QStringLiteral("B"), QStringLiteral("bob@example.com"));
    const qint32 staff = addGroup(listId, QStringLiteral("Staff"), {ann});
    const qint32 board = addGroup(listId, QStringLiteral("Board"));
    db().exec(QStringLiteral("CREATE TEMP TRIGGER refuseGroupDelete BEFORE DELETE ON [Group] BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(modGroups::DeleteGroup(db(), staff), BvnError);
    EXPECT_EQ(membersOf(staff), QList<qint32>{ann});

    db().exec(QStringLiteral("CREATE TEMP TRIGGER refuseBob BEFORE INSERT ON [GroupMember] WHEN NEW.MemberID = %1 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(bob));
    EXPECT_THROW(modGroups::AddMembers(db(), board, {ann, bob}), BvnError);
    EXPECT_TRUE(membersOf(board).isEmpty());
}

}
