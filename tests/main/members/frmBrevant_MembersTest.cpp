/*
 * Covers the member list of a mailing list: loading, views, filters, sorting, deleting, export and
 * the group dialogs. Tests write members and groups straight to the database and then show the
 * list, so the window has to read them from there. Input for dialogs and message boxes is queued
 * before the command that opens them. Results are checked in the table model, the view box and the
 * status bar, and again in the tables where a command writes. MemberGroups builds on the same
 * fixture and adds helpers for the group dialogs.
 */
#include "main/shell/BrevantFixture.h"

#include "main/members/frmGroups.h"
#include "main/members/clsMemberListModel.h"
#include "main/ground/PanelStatusBar.h"
#include "shared/settings/DbBatch.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QSqlRecord>

namespace {

// Starts the window on the prepared data and works on the first mailing list found there. The
// lists themselves stay, while members and groups are removed so that row counts are exact.
class MemberPane : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        // The id can be read only after start(), and the tables are emptied after it too, so
        // nothing the first run puts in them is left over. Group needs brackets because it is an
        // SQL keyword.
        listId = db().scalar(QStringLiteral("SELECT MailingListID FROM MailingList")).toInt();
        for (const char *table : {"Member", "GroupMember", "[Group]"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    qint32 add(const QString &first, const QString &last, int status = 0, const QString &entered = QStringLiteral("2024-01-01 09:00:00"))
    {
        return qint32(db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), listId},
                                                          {QStringLiteral("FirstName"), first},
                                                          {QStringLiteral("LastName"), last},
                                                          {QStringLiteral("Email"), first.toLower() + QStringLiteral("@example.com")},
                                                          {QStringLiteral("_Status"), status},
                                                          {QStringLiteral("_DateEntered"), entered}}));
    }

    // Creates a group in the list under test, writes one GroupMember row for each id given, and
    // returns the group's id. Without ids the group stays empty.
    qint32 group(const QString &name, const QList<qint32> &members = {})
    {
        const qint32 id = qint32(db().add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), name},
                                                                    {QStringLiteral("MailingListID"), listId}}));
        for (qint32 m : members)
            db().add(QStringLiteral("GroupMember"), {{QStringLiteral("GroupID"), id}, {QStringLiteral("MemberID"), m}});
        return id;
    }

    // Goes to another page first, so that the click on the list is a change and loads the rows
    // added since. Opening a list that is already loaded would reload nothing.
    void showList()
    {
        click(w, QStringLiteral("_home"));
        click(w, QStringLiteral("!mailinglist%1").arg(listId));
    }

    QTableView *list() const { return child<QTableView>(w, "lvwMembers"); }
    QComboBox *views() const { return child<QComboBox>(w, "cboGroupView"); }
    // Reads column 0 through the model in row order, so comparisons check the sorting as well as
    // the content.
    QStringList firstNames() const
    {
        QStringList out;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            out << list()->model()->index(r, 0).data().toString();
        return out;
    }
    // Joins each entry's text and its data, as in "Bouncebacks=0", so one comparison covers names,
    // order and ids.
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < views()->count(); ++i)
            out << QStringLiteral("%1=%2").arg(views()->itemText(i)).arg(views()->itemData(i).toInt());
        return out;
    }
    QString counts() const { return child<PanelStatusBar>(w, "StatusBar1")->panelText(2); }
    void choose(int entry)
    {
        // QComboBox sends its activated signal for choices made by the user, not for an index set
        // in code, so the handler is called here.
        views()->setCurrentIndex(entry);
        w->cboGroupView_Click();
    }
    // Replaces the current selection. The Rows flag extends each index to the full row, which
    // selectedRows() needs in order to count it.
    void selectRows(const QList<int> &rows)
    {
        list()->clearSelection();
        for (int r : rows)
            list()->selectionModel()->select(list()->model()->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    frmBrevant *w = nullptr;
    qint32 listId = 0;
};

TEST_F(MemberPane, LoadShowsRowsStatusCountsAndButtons)
{
    // Statuses 0 and 1 count as subscribed, while -1, 2 and 3 count as removed. The last case, {2,
    // 3, 0, -1}, therefore gives 1 subscribed and 3 removed. A single member takes the singular
    // "Member".
    const struct {
        QList<int> statuses;
        const char *counts;
        bool enabled;
    } cases[] = {
        {{}, "0 Members: 0 subscribed / 0 removed", false},
        {{1}, "1 Member: 1 subscribed / 0 removed", true},
        {{0, -1, 1}, "3 Members: 2 subscribed / 1 removed", true},
        {{2, 3, 0, -1}, "4 Members: 1 subscribed / 3 removed", true},
    };
    for (const auto &c : cases) {
        db().exec(QStringLiteral("DELETE FROM Member"));
        int i = 0;
        for (int s : c.statuses) {
            add(QStringLiteral("F%1").arg(i), QStringLiteral("L%1").arg(i), s);
            ++i;
        }
        // An empty criteria string and view 0 load all members of the list.
        w->LoadMembers(QString(), 0);
        EXPECT_EQ(counts(), QString::fromUtf8(c.counts));
        EXPECT_EQ(w->m_lMemberCount, c.statuses.size());
        for (const char *button : {"cmdEditMember", "cmdDeleteMember", "cmdAddToGroup", "cmdFind", "cmdFindMember", "cmdExportMembers"})
            EXPECT_EQ(child<QWidget>(w, button)->isEnabled(), c.enabled) << button << " " << c.counts;
        // A list with rows comes up with the first one current and as the sole selected row, so
        // the buttons have something to act on.
        if (c.enabled) {
            EXPECT_EQ(list()->currentIndex().row(), 0);
            EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 1);
        }
    }
    // Relies on the last case still being loaded: its first member has status 2, which column 4
    // shows as text.
    EXPECT_EQ(list()->model()->index(0, 4).data().toString(), QStringLiteral("Bounceback Removal"));
}

TEST_F(MemberPane, ViewBoxListsTheFixedViewsThenTheGroupsAndLoadsTheOneSelected)
{
    const qint32 ann = add(QStringLiteral("Ann"), QStringLiteral("A"));
    const qint32 bob = add(QStringLiteral("Bob"), QStringLiteral("B"), 1);
    // Cy is the odd one out: in no group, and entered later than the others. The views for
    // ungrouped and for new members should each find Cy alone.
    add(QStringLiteral("Cy"), QStringLiteral("C"), 2, QStringLiteral("2024-05-02 18:00:00"));
    const qint32 staff = group(QStringLiteral("Staff"), {bob});
    const qint32 board = group(QStringLiteral("Board"), {ann, bob});
    showList();
    // The first three views all carry 0, so they can be told apart by position alone; -1 stands
    // for members without a group. Groups follow by name, which puts Board before Staff although
    // Staff was created first.
    EXPECT_EQ(entries(), (QStringList{"All Members=0", "New Members since...=0", "Bouncebacks=0", "All Members not in any Group=-1",
                                      QStringLiteral("'Board' Group=%1").arg(board), QStringLiteral("'Staff' Group=%1").arg(staff)}));
    EXPECT_EQ(views()->currentIndex(), 0);
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Bob", "Cy"}));

    w->LoadGroups(-1);
    EXPECT_EQ(views()->currentIndex(), 3);
    EXPECT_EQ(firstNames(), (QStringList{"Cy"}));
    w->LoadGroups(staff);
    EXPECT_EQ(firstNames(), (QStringList{"Bob"}));
    w->LoadGroups(4242); // no such entry: nothing selected, nothing loaded
    EXPECT_EQ(views()->currentIndex(), -1);
    EXPECT_EQ(firstNames(), (QStringList{"Bob"}));

    // A group added since the last refill: the box is refilled, the list loaded once.
    const qint32 late = group(QStringLiteral("Late"), {ann});
    w->LoadMembers(QString(), late);
    EXPECT_EQ(views()->currentText(), QStringLiteral("'Late' Group"));
    EXPECT_EQ(firstNames(), (QStringList{"Ann"}));

    // Bouncebacks takes statuses 1 and 2, so it includes Bob, who still counts as subscribed. Ann
    // with status 0 is left out.
    choose(2);
    EXPECT_EQ(firstNames(), (QStringList{"Bob", "Cy"}));
    expect(QStringLiteral("Select the filter date."), QDate(2024, 5, 2));
    // The date form gets an answerer of its own so that its title can be checked. It has to take
    // the front entry off the queue itself, or the next request would find the old one; anything
    // else goes on to the usual answer().
    MessageBox::setAnswerer([this](const MessageBox::Request &r) {
        seen.push_back(r);
        if (r.formName == QLatin1String("frmScheduled")) {
            const Expected e = expected.front();
            expected.pop_front();
            EXPECT_EQ(r.title, QStringLiteral("Select Date"));
            return e.answer;
        }
        return answer(r);
    });
    // Cy was entered at 18:00 on the chosen day and is included, so the filter covers that day
    // itself. Ann and Bob date from January.
    choose(1);
    EXPECT_EQ(firstNames(), (QStringList{"Cy"}));
    choose(0);
    // An invalid QVariant stands for a cancelled date form.
    expect(QStringLiteral("Select the filter date."), QVariant());
    choose(1); // cancelled: the rows stay
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Bob", "Cy"}));
}

TEST_F(MemberPane, FilterMarksTheViewAndRemoveFilterUndoesIt)
{
    add(QStringLiteral("Ann"), QStringLiteral("Smith"));
    const qint32 bob = add(QStringLiteral("Bob"), QStringLiteral("Smithers"), 2);
    add(QStringLiteral("Cy"), QStringLiteral("Jones"), 1);
    const qint32 staff = group(QStringLiteral("Staff"), {bob});
    showList();
    choose(2); // Bouncebacks
    // Queues the work in the filter dialog and then opens it. An empty value skips cmdAdd, so the
    // call changes the view without adding a condition.
    auto filterBy = [&](const QString &value, const QString &field, const QString &view) {
        onNextModal([=](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("txtValue"))->setText(value);
            auto *fields = d->findChild<QComboBox *>(QStringLiteral("cboFields"));
            fields->setCurrentIndex(fields->findText(field));
            if (!value.isEmpty())
                d->findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
            auto *v = d->findChild<QComboBox *>(QStringLiteral("cboGroupView"));
            v->setCurrentIndex(v->findText(view));
            d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        w->cmdFindMember_Click();
    };
    // The dialog's view stays "All Members" while "Bouncebacks" is shown: all members that meet it.
    filterBy(QStringLiteral("smith"), QStringLiteral("LastName"), QStringLiteral("All Members"));
    // Ann is no bounceback but appears, because the view chosen in the dialog decides what is
    // searched. The search ignores case and matches parts of a name: "smith" finds Smith and
    // Smithers.
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(views()->currentText(), QStringLiteral("Bouncebacks (filtered)"));
    EXPECT_TRUE(child<QWidget>(w, "cmdRemoveFilter")->isEnabled());
    EXPECT_EQ(w->m_sItemCriteria, QStringLiteral("Look for smith in LastName"));

    // Again on the same entry: one marker; the dialog shows the earlier line, so both apply.
    filterBy(QStringLiteral("b"), QStringLiteral("FirstName"), QStringLiteral("All Members"));
    EXPECT_EQ(views()->currentText(), QStringLiteral("Bouncebacks (filtered)"));
    EXPECT_EQ(firstNames(), (QStringList{"Bob"}));
    // The two conditions are joined by ", and" and a tab. Ann meets the first but has no "b" in
    // her first name, so Bob alone remains.
    EXPECT_EQ(w->m_sItemCriteria, QStringLiteral("Look for smith in LastName, and\tLook for b in FirstName"));

    // Another view in the dialog moves the marker there.
    filterBy(QString(), QString(), QStringLiteral("'Staff' Group"));
    EXPECT_EQ(views()->currentText(), QStringLiteral("'Staff' Group (filtered)"));
    // The view left behind must get its plain text back, or two entries would look filtered.
    EXPECT_EQ(views()->itemText(2), QStringLiteral("Bouncebacks"));
    EXPECT_EQ(views()->currentData().toInt(), staff);

    // A value that does not suit the field: warned, the dialog stays open until cancelled.
    expect(QStringLiteral("Not a valid number"), int(MessageBox::OK));
    onNextModal([](QDialog *d) {
        // Drops the conditions carried over from before. The value is typed but not added with
        // cmdAdd, so it is the OK button that has to check it.
        d->findChild<QListWidget *>(QStringLiteral("List1"))->clear();
        d->findChild<QLineEdit *>(QStringLiteral("txtValue"))->setText(QStringLiteral("abc"));
        auto *fields = d->findChild<QComboBox *>(QStringLiteral("cboFields"));
        fields->setCurrentIndex(fields->findText(QStringLiteral("BirthMonth")));
        d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        EXPECT_TRUE(d->isVisible());
        // The dialog is still open after the warning and must be closed here, or the command would
        // never return.
        d->reject();
    });
    w->cmdFindMember_Click();
    EXPECT_EQ(firstNames(), (QStringList{"Bob"}));

    // Removes the marker and the criteria but stays on the Staff view instead of going back to All
    // Members.
    w->cmdRemoveFilter_Click();
    EXPECT_EQ(views()->currentText(), QStringLiteral("'Staff' Group"));
    EXPECT_FALSE(child<QWidget>(w, "cmdRemoveFilter")->isEnabled());
    EXPECT_TRUE(w->m_sItemCriteria.isEmpty());
    EXPECT_EQ(firstNames(), (QStringList{"Bob"}));
}

TEST_F(MemberPane, DeleteRemovesTheSelectedMembersWithTheirGroupMemberships)
{
    const qint32 ann = add(QStringLiteral("Ann"), QStringLiteral("A"));
    const qint32 bob = add(QStringLiteral("Bob"), QStringLiteral("B"));
    const qint32 cy = add(QStringLiteral("Cy"), QStringLiteral("C"));
    group(QStringLiteral("Staff"), {ann, bob, cy});
    showList();
    // Rows follow the order of adding, so 0 and 2 are Ann and Cy. Leaving out the middle row shows
    // that the selection is used and not a range.
    selectRows({0, 2});
    expect(QStringLiteral("Are you sure that you want to delete the selected members?"), int(MessageBox::No));
    w->cmdDeleteMember_Click();
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(seen.back().title, QStringLiteral("Delete Members?"));

    // The rows are selected again so that this part does not depend on what the refused attempt
    // left selected.
    selectRows({0, 2});
    expect(QStringLiteral("delete the selected members"), int(MessageBox::Yes));
    w->cmdDeleteMember_Click();
    EXPECT_EQ(firstNames(), (QStringList{"Bob"}));
    // Three memberships existed. Those of Ann and Cy go with the members, and Bob's must survive.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM GroupMember")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MemberID FROM GroupMember")).toInt(), bob);
    EXPECT_FALSE(child<QWidget>(w, "ProgressBar1")->isVisible());
    EXPECT_EQ(counts(), QStringLiteral("1 Member: 1 subscribed / 0 removed"));
}

TEST_F(MemberPane, DeletingManyMembersWritesInBatchesEachMemberWithItsMemberships)
{
    QList<qint32> ids;
    QList<int> rows;
    for (int i = 0; i < 12; ++i) {
        // The number is padded to two digits, M00 to M11, so that the names would also sort in the
        // order of adding.
        ids << add(QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("L"));
        rows << i;
    }
    group(QStringLiteral("Staff"), ids);
    // Half of the members belong to two groups, so the number of rows to delete differs from
    // member to member.
    group(QStringLiteral("Board"), ids.mid(0, 6));
    showList();
    selectRows(rows);
    // With a limit of 5, the 12 members are deleted in batches of 5, 5 and 2. That leaves two gaps
    // between batches, the number expected below.
    DbBatch::setLimits(-1, 5, 0);
    int between = 0;
    int orphans = 0;
    DbBatch::setBetweenBatches([&] {
        ++between;
        // Counts memberships whose member is already gone. A member and its memberships have to go
        // in the same batch, so the sum over the gaps must stay 0.
        orphans += db().scalar(QStringLiteral("SELECT COUNT(*) FROM GroupMember WHERE MemberID NOT IN (SELECT MemberID FROM Member)")).toInt();
    });
    expect(QStringLiteral("delete the selected members"), int(MessageBox::Yes));
    w->cmdDeleteMember_Click();
    // The limits and the callback are set on the class and outlast this test. The callback also
    // refers to local variables, so it has to be removed before they go out of scope.
    DbBatch::setLimits();
    DbBatch::setBetweenBatches({});
    EXPECT_EQ(between, 2);
    EXPECT_EQ(orphans, 0);
    EXPECT_TRUE(firstNames().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM GroupMember")).toInt(), 0);
}

TEST_F(MemberPane, ColumnClickSortsAndTheSortHoldsForLaterLoads)
{
    add(QStringLiteral("Cy"), QStringLiteral("A"));
    add(QStringLiteral("Ann"), QStringLiteral("B"), -1);
    add(QStringLiteral("Bob"), QStringLiteral("C"));
    showList();
    EXPECT_EQ(firstNames(), (QStringList{"Cy", "Ann", "Bob"}));
    // Emits the header's signal directly, so no mouse position has to be worked out for the
    // column.
    Q_EMIT list()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Bob", "Cy"}));
    // A second click on the same column sorts the same way again; it does not reverse the order.
    Q_EMIT list()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Bob", "Cy"}));
    // Ann is the one removed member and comes first. Cy and Bob have equal statuses and return to
    // the order in which they were added, not to the name order of the previous sort.
    Q_EMIT list()->horizontalHeader()->sectionClicked(4);
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Cy", "Bob"}));
    // A fresh load reads the rows again and must apply the chosen column by itself.
    w->LoadMembers(QString(), 0);
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Cy", "Bob"}));
}

TEST_F(MemberPane, ExportWritesTheRowsOfTheViewToTheChosenFile)
{
    add(QStringLiteral("Ann"), QStringLiteral("A"), 1);
    // The last name holds a comma and quotes, the characters that need care in a comma-separated
    // file.
    add(QStringLiteral("Bob"), QStringLiteral("B,\"Jr\""));
    showList();
    choose(2); // Bouncebacks: Ann only
    // The name is chosen without an extension; the export is expected to add ".txt".
    const QString chosen = TestEnvironment::home() + QStringLiteral("members");
    // Answers the file dialog with the chosen name and hands any other request to the usual
    // answer(), which is how the overwrite question further down gets its reply.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        seen.push_back(r);
        if (r.formName == QLatin1String("clsDialog")) {
            EXPECT_EQ(r.title, QStringLiteral("Export File Name"));
            return QVariantMap{{QStringLiteral("FileName"), chosen}};
        }
        return answer(r);
    });
    w->cmdExportMembers_Click();
    QFile file(chosen + QStringLiteral(".txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // header, one member, the end after the last line end
    EXPECT_TRUE(lines.at(1).startsWith("\"ann@example.com\",\"\",\"Ann\",\"A\""));
    EXPECT_TRUE(lines.at(2).isEmpty());
    // Closed before the second export writes to the same path, and so that the object can be
    // opened again afterwards.
    file.close();

    // The view now holds both members. The file exists from the first export, so the command asks
    // before replacing it.
    choose(0);
    expect(QStringLiteral("already exists"), int(MessageBox::Yes));
    w->cmdExportMembers_Click();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Inside a quoted field each quote is doubled, so B,"Jr" is written as "B,""Jr""".
    EXPECT_TRUE(file.readAll().contains("\"B,\"\"Jr\"\"\""));
}

}

namespace {

TEST_F(MemberPane, DeleteKeyAsksEvenOnAnEmptyList)
{
    showList();
    ASSERT_EQ(list()->model()->rowCount(), 0);
    // The question has to come even though there is nothing to delete. Answering Yes must then do
    // no harm, and the counts stay at zero.
    expect(QStringLiteral("delete the selected members"), int(MessageBox::Yes));
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(counts(), QStringLiteral("0 Members: 0 subscribed / 0 removed"));
}

}

namespace {

// Adds what the group dialogs need to the member list fixture: a way to act inside a dialog, and
// queries for the groups and memberships it leaves behind.
class MemberGroups : public MemberPane
{
protected:
    // Acts in a group dialog: selects the row of that name (none when empty), then presses the button.
    static std::function<void(QDialog *)> press(const QString &rowName, const char *button)
    {
        // The returned function runs later, when the dialog is open, so it keeps copies. For
        // button only the pointer is copied; the callers pass string literals, which live long
        // enough.
        return [rowName, button](QDialog *dialog) {
            auto *rows = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
            // Clears what the dialog may have selected by itself, so that an empty rowName really
            // means no selection.
            rows->clearSelection();
            const auto found = rows->findItems(rowName, Qt::MatchExactly);
            if (!rowName.isEmpty() && !found.isEmpty())
                rows->setCurrentItem(found.first());
            dialog->findChild<QPushButton *>(QLatin1String(button))->click();
        };
    }
    // Sorted by id. Members get rising ids as they are added, so expected lists can name them in
    // that order.
    QList<qint32> membersOf(qint32 groupId) const
    {
        QList<qint32> out;
        for (const QSqlRecord &r : db().rows(QStringLiteral("SELECT MemberID FROM GroupMember WHERE GroupID = ? ORDER BY MemberID"), {groupId}))
            out << r.value(0).toInt();
        return out;
    }
    // Returns the groups of all mailing lists, sorted by name.
    QStringList groupNames() const
    {
        QStringList out;
        for (const QSqlRecord &r : db().rows(QStringLiteral("SELECT GroupName FROM [Group] ORDER BY GroupName")))
            out << r.value(0).toString();
        return out;
    }
    bool snapshotShown() const { return child<QWidget>(w, "picSnapshot")->isVisible(); }
};

TEST_F(MemberGroups, AddingToAGroupWritesOnlyTheSelectedMembersNotInItAndShowsTheGroup)
{
    const qint32 ann = add(QStringLiteral("Ann"), QStringLiteral("A"));
    const qint32 bob = add(QStringLiteral("Bob"), QStringLiteral("B"));
    const qint32 cy = add(QStringLiteral("Cy"), QStringLiteral("C"));
    const qint32 staff = group(QStringLiteral("Staff"), {bob});
    const qint32 board = group(QStringLiteral("Board"), {cy});
    showList();
    // Rows 0 and 1 are Ann and Bob. Bob is already in Staff, so one new row is expected, and Cy's
    // membership in Board must not change.
    selectRows({0, 1});
    onNextModal(press(QStringLiteral("Staff"), "cmdOK"));
    child<QToolButton>(w, "cmdAddToGroup")->click();
    EXPECT_EQ(dialogs, (std::vector<QString>{QStringLiteral("frmSelectGroups")}));
    EXPECT_EQ(membersOf(staff), (QList<qint32>{ann, bob}));
    EXPECT_EQ(membersOf(board), (QList<qint32>{cy}));
    // After adding, the view box moves to the chosen group and the list shows its members.
    EXPECT_EQ(views()->currentData().toInt(), staff);
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Bob"}));
    EXPECT_FALSE(snapshotShown());

    // The same selection again adds nothing more.
    choose(0);
    // The view is back on All Members, where rows 0 and 1 are Ann and Bob again. Both are in Staff
    // by now, so a second run must not create duplicates.
    selectRows({0, 1});
    onNextModal(press(QStringLiteral("Staff"), "cmdOK"));
    w->cmdAddToGroup_Click();
    EXPECT_EQ(membersOf(staff), (QList<qint32>{ann, bob}));
}

TEST_F(MemberGroups, APickerClosedWithoutAGroupWritesNothingAndKeepsTheView)
{
    add(QStringLiteral("Ann"), QStringLiteral("A"));
    const qint32 bob = add(QStringLiteral("Bob"), QStringLiteral("B"));
    const qint32 staff = group(QStringLiteral("Staff"), {bob});
    const struct {
        const char *what;
        std::function<void(QDialog *)> act;
    } cases[] = {
        {"Cancel", press(QStringLiteral("Staff"), "cmdCancel")},
        {"OK with no row selected", press(QString(), "cmdOK")},
    };
    showList();
    for (const auto &c : cases) {
        // Starts from the view of members without a group, which shows Ann alone. A command that
        // reset the view or wrote a membership would be noticed here.
        w->LoadGroups(-1);
        selectRows({0});
        onNextModal(c.act);
        w->cmdAddToGroup_Click();
        EXPECT_EQ(membersOf(staff), (QList<qint32>{bob})) << c.what;
        EXPECT_EQ(views()->currentData().toInt(), -1) << c.what;
        EXPECT_EQ(firstNames(), (QStringList{"Ann"})) << c.what;
        EXPECT_FALSE(snapshotShown()) << c.what;
    }

    // Rows but none selected: a chosen group adds no row yet becomes the view.
    list()->clearSelection();
    onNextModal(press(QStringLiteral("Staff"), "cmdOK"));
    w->cmdAddToGroup_Click();
    EXPECT_EQ(membersOf(staff), (QList<qint32>{bob}));
    // The view changes although no membership was written, so the switch depends on the group
    // picked and not on rows added.
    EXPECT_EQ(views()->currentData().toInt(), staff);
}

TEST_F(MemberGroups, APickerMakesANewGroupOnceAndOffersIt)
{
    const qint32 ann = add(QStringLiteral("Ann"), QStringLiteral("A"));
    group(QStringLiteral("Staff"));
    showList();
    selectRows({0});
    onNextModal([this](QDialog *picker) {
        auto *rows = picker->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        // Each answer is queued right before the click that uses it. The three clicks create a
        // group, try a name that is taken, and cancel.
        expect(QStringLiteral("Group"), QVariantMap{{QStringLiteral("GroupName"), QStringLiteral("Proofs")}, {QStringLiteral("Preview"), true}});
        picker->findChild<QPushButton *>(QStringLiteral("cmdQuickAdd"))->click();
        expect(QStringLiteral("Group"), QVariantMap{{QStringLiteral("GroupName"), QStringLiteral("Staff")}});
        picker->findChild<QPushButton *>(QStringLiteral("cmdQuickAdd"))->click(); // the list has one
        expect(QStringLiteral("Group"), QVariant()); // cancelled
        picker->findChild<QPushButton *>(QStringLiteral("cmdQuickAdd"))->click();
        // Staff and Proofs make two rows, so the second and third click added nothing. Proofs
        // stays current through both, and OK therefore picks it.
        EXPECT_EQ(rows->topLevelItemCount(), 2);
        ASSERT_NE(rows->currentItem(), nullptr);
        EXPECT_EQ(rows->currentItem()->text(0), QStringLiteral("Proofs"));
        picker->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    w->cmdAddToGroup_Click();
    EXPECT_EQ(groupNames(), (QStringList{"Proofs", "Staff"}));
    const qint32 proofs = db().scalar(QStringLiteral("SELECT GroupID FROM [Group] WHERE GroupName = 'Proofs'")).toInt();
    // The Preview value true from the form is stored as -1.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PreviewGroup FROM [Group] WHERE GroupID = ?"), {proofs}).toInt(), -1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MailingListID FROM [Group] WHERE GroupID = ?"), {proofs}).toInt(), listId);
    EXPECT_EQ(membersOf(proofs), (QList<qint32>{ann}));
    EXPECT_EQ(views()->currentText(), QStringLiteral("'Proofs' Group"));
}

TEST_F(MemberGroups, TheGroupsManagerAddsRenamesAndDeletesTheListsGroupsThenShowsAllMembers)
{
    const qint32 ann = add(QStringLiteral("Ann"), QStringLiteral("A"));
    const qint32 bob = add(QStringLiteral("Bob"), QStringLiteral("B"));
    const qint32 staff = group(QStringLiteral("Staff"), {ann, bob});
    const qint32 board = group(QStringLiteral("Board"), {bob});
    // A second list with a group of its own, to check that the manager neither shows nor changes
    // it.
    const qint32 other = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Other")}}));
    db().add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), QStringLiteral("Club")}, {QStringLiteral("MailingListID"), other}});
    showList();
    // Starts on the Staff view, so the return to All Members at the end is a visible change.
    w->LoadGroups(staff);
    // The handler captures by reference. It runs inside the click on cmdGroups below, while the
    // locals of this test still exist.
    onNextModal([&](QDialog *manager) {
        auto *rows = manager->findChild<QTreeWidget *>(QStringLiteral("lvwGroups"));
        const auto names = [rows] {
            QStringList out;
            for (int i = 0; i < rows->topLevelItemCount(); ++i)
                out << rows->topLevelItem(i)->text(0);
            return out;
        };
        EXPECT_EQ(manager->windowTitle(), QStringLiteral("Groups"));
        EXPECT_EQ(names(), (QStringList{"Board", "Staff"})); // another list's group is not offered
        const auto button = [manager](const char *name) { manager->findChild<QAbstractButton *>(QLatin1String(name))->click(); };

        // Adding: a name the list has, or another list has, and a blank one; the first group is selected.
        const struct {
            QString name;
            QStringList after;
        } adds[] = {
            {QStringLiteral("Staff"), {"Board", "Staff"}},
            {QStringLiteral("   "), {"Board", "Staff"}},
            {QStringLiteral("Club"), {"Board", "Club", "Staff"}},
        };
        for (const auto &a : adds) {
            expect(QStringLiteral("Group"), QVariantMap{{QStringLiteral("GroupName"), a.name}});
            button("cmdAddGroup");
            EXPECT_EQ(names(), a.after) << a.name.toStdString();
        }
        ASSERT_NE(rows->currentItem(), nullptr);
        EXPECT_EQ(rows->currentItem()->text(0), QStringLiteral("Board"));

        // Renaming: nothing selected asks nothing; a taken name or Cancel changes nothing; the row
        // keeps its place.
        rows->clearSelection();
        // No answer is queued, because without a selected row the command is expected to return
        // without asking for a name.
        qobject_cast<frmGroups *>(manager)->cmdEditGroup_Click();
        rows->setCurrentItem(rows->findItems(QStringLiteral("Board"), Qt::MatchExactly).first());
        // The comparison ignores case, so "staff" collides with Staff. Directors stays in the
        // first row, where Board was, although it sorts after Club.
        const struct {
            QVariant answer;
            QStringList after;
        } renames[] = {
            {QVariantMap{{QStringLiteral("GroupName"), QStringLiteral("staff")}}, {"Board", "Club", "Staff"}},
            {QVariant(), {"Board", "Club", "Staff"}},
            {QVariantMap{{QStringLiteral("GroupName"), QStringLiteral("Directors")}}, {"Directors", "Club", "Staff"}},
        };
        for (const auto &r : renames) {
            expect(QStringLiteral("Group"), r.answer);
            button("cmdEditGroup");
            EXPECT_EQ(names(), r.after);
        }

        // Deleting asks first, and takes the group's memberships with it.
        rows->setCurrentItem(rows->findItems(QStringLiteral("Staff"), Qt::MatchExactly).first());
        expect(QStringLiteral("delete Staff from the list of groups?"), int(MessageBox::No));
        button("cmdDeleteGroup");
        EXPECT_EQ(names(), (QStringList{"Directors", "Club", "Staff"}));
        EXPECT_EQ(seen.back().title, QStringLiteral("Delete Group"));
        // The confirmation makes its second button the default, so pressing Enter does not delete.
        // The mask is needed because style combines several flags.
        EXPECT_EQ(seen.back().style & MessageBox::DefaultButton2, MessageBox::DefaultButton2);
        expect(QStringLiteral("delete Staff from the list of groups?"), int(MessageBox::Yes));
        button("cmdDeleteGroup");
        EXPECT_EQ(names(), (QStringList{"Directors", "Club"}));
        button("cmdCancel");
    });
    child<QToolButton>(w, "cmdGroups")->click();
    EXPECT_EQ(dialogs, (std::vector<QString>{QStringLiteral("frmGroups")}));
    // Staff's memberships are gone with the group, while those of the renamed Board remain, since
    // renaming keeps the id.
    EXPECT_EQ(membersOf(staff), QList<qint32>{});
    EXPECT_EQ(membersOf(board), (QList<qint32>{bob}));
    // The other list still has its own Club, and deleting a group has removed no member.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM [Group] WHERE MailingListID = ?"), {other}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Member")).toInt(), 2);
    EXPECT_EQ(views()->currentIndex(), 0);
    // The view box is refilled after the manager closes. It sorts by name again, so Directors now
    // comes last, after Club.
    EXPECT_EQ(views()->itemText(views()->count() - 1), QStringLiteral("'Directors' Group"));
    EXPECT_EQ(firstNames(), (QStringList{"Ann", "Bob"}));
    EXPECT_FALSE(snapshotShown());
}

}
