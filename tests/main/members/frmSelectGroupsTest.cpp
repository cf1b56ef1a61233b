/*
 * Drives the group picker through its real widgets and compares GroupID and GroupName, the results
 * it leaves behind, with the groups stored in the database. Tests open the dialog with open(),
 * which loads and shows it for one mailing list, then act on controls found by object name.
 * Results are read after closing, because the test still owns the dialog object. GroupID 0 with an
 * empty name means that no group was chosen. Answers for the nested group dialog are set up before
 * the button that opens it is pressed.
 */
#include "main/members/frmSelectGroups.h"

#include "GroupsFixture.h"

#include <QTreeWidget>

namespace {

class GroupPicker : public GroupsTest
{
protected:
    // The list id is set before Form_Load so that loading can use it. The exposure check is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value;
    // after a failure the dialog is still handed back.
    std::unique_ptr<frmSelectGroups> open(qint32 list)
    {
        auto d = std::make_unique<frmSelectGroups>();
        d->MailingListID = list;
        d->Form_Load();
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    static QTreeWidget *rows(const frmSelectGroups *d) { return in<QTreeWidget>(d, "ListView1"); }
    // A missing name ends only this helper, not the calling test, which then goes on with its old
    // selection. The match is on the whole text and respects case.
    static void pick(const frmSelectGroups *d, const QString &name)
    {
        const auto found = rows(d)->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        rows(d)->setCurrentItem(found.first());
    }
    // Anything but exactly one selected row gives a text such as "<0 selected>", so a failed
    // comparison shows how many rows were selected.
    static QString selectedText(const frmSelectGroups *d)
    {
        const auto selected = rows(d)->selectedItems();
        return selected.size() == 1 ? selected.first()->text(0) : QStringLiteral("<%1 selected>").arg(selected.size());
    }
};

TEST_F(GroupPicker, ListsTheListsGroupsByNameAndNothingElse)
{
    addGroup(listId, QStringLiteral("Staff"));
    addGroup(listId, QStringLiteral("Board"), {}, true); // a preview group is listed like any other
    addGroup(listId, QVariant());                         // a Null name: an empty row, first in order
    addGroup(otherList, QStringLiteral("Club"));
    const auto d = open(listId);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Select Group"));
    EXPECT_EQ(texts(rows(d.get())), (QStringList{"", "Board", "Staff"}));
    EXPECT_EQ(rows(d.get())->headerItem()->text(0), QStringLiteral("Group Name"));
    // Nothing is preselected, so pressing OK at once gives no group instead of the first one.
    EXPECT_TRUE(rows(d.get())->selectedItems().isEmpty());
}

TEST_F(GroupPicker, OnlyOKEnterOrADoubleClickWithARowSelectedChooseAGroup)
{
    const qint32 staff = addGroup(listId, QStringLiteral("Staff"));
    const qint32 unnamed = addGroup(listId, QVariant());
    const struct {
        const char *how;
        QString row; // empty: none selected
        std::function<void(frmSelectGroups *)> close;
        qint32 id;
        QString name;
    } cases[] = {
        {"OK", QStringLiteral("Staff"), [](frmSelectGroups *d) { press(d, "cmdOK"); }, staff, QStringLiteral("Staff")},
        {"Enter in the list", QStringLiteral("Staff"), [](frmSelectGroups *d) { QTest::keyClick(rows(d), Qt::Key_Return); },
         staff, QStringLiteral("Staff")},
        {"double click", QStringLiteral("Staff"),
         [](frmSelectGroups *d) {
             // The point is in viewport coordinates, so the mouse events must go to the viewport.
             // It needs a current item, which pick() has set by then.
             const QPoint at = rows(d)->visualItemRect(rows(d)->currentItem()).center();
             QTest::mouseClick(rows(d)->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(rows(d)->viewport(), Qt::LeftButton, {}, at);
         },
         staff, QStringLiteral("Staff")},
        {"OK on the unnamed group", QString(), [](frmSelectGroups *d) {
             // Row 0 is the unnamed group, since its Null name sorts before "Staff". The row is
             // selected here because an empty row field makes the loop skip pick(). The expected
             // name is empty too, so only the id tells this choice from none.
             rows(d)->setCurrentItem(rows(d)->topLevelItem(0));
             press(d, "cmdOK");
         },
         unnamed, QString()},
        {"OK with none selected", QString(), [](frmSelectGroups *d) { press(d, "cmdOK"); }, 0, QString()},
        {"Cancel", QStringLiteral("Staff"), [](frmSelectGroups *d) { press(d, "cmdCancel"); }, 0, QString()},
        {"Escape", QStringLiteral("Staff"), [](frmSelectGroups *d) { QTest::keyClick(rows(d), Qt::Key_Escape); }, 0, QString()},
        {"close box", QStringLiteral("Staff"), [](frmSelectGroups *d) { d->close(); }, 0, QString()},
    };
    for (const auto &c : cases) {
        // A new dialog for each case keeps a GroupID left by one way of closing from passing as
        // the result of the next.
        const auto d = open(listId);
        if (!c.row.isEmpty())
            pick(d.get(), c.row);
        rows(d.get())->setFocus();
        c.close(d.get());
        EXPECT_FALSE(d->isVisible()) << c.how;
        EXPECT_EQ(d->GroupID, c.id) << c.how;
        EXPECT_EQ(d->GroupName, c.name) << c.how;
    }
    EXPECT_TRUE(seen.empty()); // the picker has no messages of its own
}

TEST_F(GroupPicker, AnEmptyListClosesWithNoGroupAndNewGroupMakesItsFirst)
{
    {
        const auto d = open(listId);
        // Without a position the double click lands in the middle of the viewport, where an empty
        // list has no row. The picker closes all the same.
        QTest::mouseDClick(rows(d.get())->viewport(), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->GroupID, 0);
    }
    const auto d = open(listId);
    expectGroup(QStringLiteral("Proofs"), true);
    press(d.get(), "cmdQuickAdd");
    EXPECT_EQ(groupsOf(listId), QStringList{"Proofs (preview)"});
    EXPECT_EQ(selectedText(d.get()), QStringLiteral("Proofs"));
    // Focus on OK lets Enter choose the new group straight away, as the next step does.
    EXPECT_EQ(d->focusWidget(), in(d.get(), "cmdOK"));
    QTest::keyClick(in(d.get(), "cmdOK"), Qt::Key_Return);
    EXPECT_EQ(d->GroupName, QStringLiteral("Proofs"));
    // count() returns the number the query yields, here an id and not a number of rows.
    EXPECT_EQ(d->GroupID, count(QStringLiteral("SELECT GroupID FROM [Group] WHERE GroupName = 'Proofs'")));
}

TEST_F(GroupPicker, NewGroupStoresOnlyANameTheListDoesNotHave)
{
    addGroup(listId, QStringLiteral("Staff"));
    addGroup(listId, QString(50, QLatin1Char('L')));
    addGroup(otherList, QStringLiteral("Club"));
    const QString fifty = QString(50, QLatin1Char('N'));
    const struct {
        QVariant typed; // invalid: the group dialog cancelled
        bool preview;
        // Compared only with what the case adds; groups that were there before are taken out
        // first. Empty means that nothing was stored.
        QStringList after;    // the list's groups as stored
        bool focusToOK;       // a name was given, stored or not
        const char *why;
    } cases[] = {
        {QVariant(), false, {}, false, "cancelled"},
        {QString(), false, {}, false, "confirmed without a name"},
        {QStringLiteral("STAFF"), false, {}, true, "the list has it in other letters"},
        {QStringLiteral("   "), false, {}, true, "blanks only"},
        {QString(50, QLatin1Char('l')) + QStringLiteral("onger"), false, {}, true, "the same once cut to the field"},
        {QStringLiteral("Club"), false, {"Club"}, true, "another list's name is free"},
        {QStringLiteral("O'Brien & Sons"), true, {"O'Brien & Sons (preview)"}, true, "stored exactly as typed"},
        {fifty + QStringLiteral("XYZ"), false, {fifty}, true, "cut to fifty characters"},
    };
    // Groups stay stored from case to case: the list starts with two and ends with five. The sizes
    // below are therefore taken relative to `before`.
    for (const auto &c : cases) {
        const auto d = open(listId);
        // Selection and focus start on "Staff" and Help, so a refused or cancelled name can be
        // seen to leave the selection alone, and a cancelled one the focus as well.
        pick(d.get(), QStringLiteral("Staff"));
        in(d.get(), "cmdHelp")->setFocus();
        const QStringList before = groupsOf(listId);
        expectGroup(c.typed, c.preview);
        press(d.get(), "cmdQuickAdd");
        QStringList added = groupsOf(listId);
        // One entry is removed per earlier group, so a name stored a second time would remain in
        // `added` and fail the case.
        for (const QString &g : before)
            added.removeOne(g);
        EXPECT_EQ(added, c.after) << c.why;
        EXPECT_EQ(d->focusWidget(), in(d.get(), c.focusToOK ? "cmdOK" : "cmdHelp")) << c.why;
        // Cuts off the mark that groupsOf() adds: "O'Brien & Sons (preview)" becomes "O'Brien &
        // Sons", the text shown in the row.
        const QString shownName = c.after.isEmpty() ? QStringLiteral("Staff") : c.after.first().section(QStringLiteral(" ("), 0, 0);
        EXPECT_EQ(selectedText(d.get()), shownName) << c.why;
        EXPECT_EQ(rows(d.get())->topLevelItemCount(), before.size() + c.after.size()) << c.why;
        // A group made here stays stored when the picker is cancelled.
        press(d.get(), "cmdCancel");
        EXPECT_EQ(d->GroupID, 0) << c.why;
        EXPECT_EQ(groupsOf(listId).size(), before.size() + c.after.size()) << c.why;
    }
    EXPECT_EQ(groupsOf(otherList), QStringList{"Club"});
}

TEST_F(GroupPicker, F1OpensTheTopicOnceWhereverTheFocusIs)
{
    addGroup(listId, QStringLiteral("Staff"));
    const auto d = open(listId);
    for (const char *control : {"ListView1", "cmdQuickAdd", "cmdOK"}) {
        QWidget *w = in(d.get(), control);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_F1);
    }
    press(d.get(), "cmdHelp");
    // Three F1 presses and one click on Help make four; a key handled by both control and dialog
    // would add more.
    EXPECT_EQ(topics, QStringList(4, QStringLiteral("v2/managing_groups.htm")));
}

}
