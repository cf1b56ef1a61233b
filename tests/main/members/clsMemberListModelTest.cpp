/*
 * Checks the member list model against a real database: paging, order, counts, filtering, finding
 * and refreshing, and then the translation of filter conditions into bound SQL. The fixture makes
 * a database with two lists for each test, and its load helper sends a condition through
 * modMemberCriteria::Translate before handing it to the model. Rows written afterwards show up
 * only after another load or a refreshMember, which several tests rely on. Expected orders are
 * worked out by hand or by a separate sort, so that the model is not compared with itself.
 */
#include "main/members/clsMemberListModel.h"
#include "main/members/modMemberCriteria.h"
#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/settings/DbFixture.h"
#include "support/TestEnvironment.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The cells are QVariants so that a missing value can be told from an empty text; the two sort
// differently.
struct Member {
    QVariant first, last, email, greeting, status;
    QString dateEntered = {};
};

class MemberListModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = DbFixture::createMain(QStringLiteral("model-test"));
        listId = qint32(db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("L")}}));
        otherList = qint32(db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("O")}}));
    }
    void TearDown() override { db.close(); }

    // A list of 0 means the fixture's main list; passing otherList makes a row that the model must
    // leave out.
    qint32 add(const Member &m, qint32 list = 0)
    {
        return qint32(db.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), list ? list : listId},
                                                        {QStringLiteral("FirstName"), m.first},
                                                        {QStringLiteral("LastName"), m.last},
                                                        {QStringLiteral("Email"), m.email},
                                                        {QStringLiteral("Greeting"), m.greeting},
                                                        {QStringLiteral("_Status"), m.status},
                                                        {QStringLiteral("_DateEntered"), m.dateEntered}}));
    }

    // Group 0 shows the whole list, -1 the members in no group, and a positive number the members
    // of that group.
    void load(const QString &condition = QString(), qint32 group = 0)
    {
        model.load(db, listId, modMemberCriteria::Translate(db, condition), group);
    }

    // Reading backwards asks for the last row first, so pages are fetched going up; the result is
    // then turned round so that both directions can be compared with the same expected list.
    QStringList column(int c, bool backwards = false)
    {
        QStringList out;
        const int n = model.rowCount();
        for (int i = 0; i < n; ++i) {
            const int r = backwards ? n - 1 - i : i;
            out << model.index(r, c).data().toString();
        }
        if (backwards)
            std::reverse(out.begin(), out.end());
        return out;
    }

    Db db;
    qint32 listId = 0, otherList = 0;
    clsMemberListModel model;
};

// Many rows with repeated, empty and missing keys: every page read after the first follows
// on from the page before (or the page after, going up) and must neither skip nor repeat a row.
TEST_F(MemberListModel, PagesReadInEitherDirectionGiveEveryRowOnceInColumnOrder)
{
    const QStringList names = {QStringLiteral("smith"), QStringLiteral("Smith"), QStringLiteral("adams"), QStringLiteral(""),
                               QStringLiteral("Zed"), QStringLiteral("brown")};
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    struct Expected {
        QVariant key;
        qint32 id;
    };
    QList<Expected> rows;
    // Five full pages and 17 rows more, so that the last page is a partly filled one.
    const int n = clsMemberListModel::PageSize * 5 + 17;
    for (int i = 0; i < n; ++i) {
        // With six names the pick runs from 0 to 6, and 6 stands for no last name at all.
        const int pick = random.bounded(int(names.size()) + 1);
        const QVariant last = pick == names.size() ? QVariant() : QVariant(names.at(pick));
        rows.push_back({last, add({QStringLiteral("F%1").arg(i), last, QStringLiteral("m%1@example.com").arg(i), {}, 0})});
    }
    add({QStringLiteral("elsewhere"), QStringLiteral("aaa"), {}, {}, 0}, otherList);
    // Mirrors the order expected of the model: missing names first, then text without regard to
    // case, then the lower id. Thus a null comes before the empty name, which comes before adams,
    // while smith and Smith count as equal and are ordered by id alone. Without that last step
    // rows with equal keys would have no fixed order, and a page boundary among them could not be
    // checked.
    std::sort(rows.begin(), rows.end(), [](const Expected &a, const Expected &b) {
        if (a.key.isNull() != b.key.isNull())
            return a.key.isNull();
        const int c = a.key.toString().compare(b.key.toString(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    QList<qint32> expectedIds;
    for (const Expected &e : rows)
        expectedIds << e.id;

    for (bool backwards : {false, true}) {
        // Loading again for each direction keeps pages from the downward pass from serving the
        // upward one.
        load();
        ASSERT_EQ(model.rowCount(), n);
        QList<qint32> ids;
        for (int i = 0; i < n; ++i)
            ids << model.memberId(backwards ? n - 1 - i : i);
        if (backwards)
            std::reverse(ids.begin(), ids.end());
        EXPECT_EQ(ids, expectedIds) << (backwards ? "upwards" : "downwards");
        // Walking all the rows must not leave more than the allowed number of pages in memory.
        EXPECT_LE(model.pagesHeld(), clsMemberListModel::MaxPages);
    }
    // A jump into the middle reads by position and still agrees.
    load();
    EXPECT_EQ(model.memberId(n / 2), expectedIds.at(n / 2));
    EXPECT_EQ(model.memberId(n / 2 + clsMemberListModel::PageSize), expectedIds.at(n / 2 + clsMemberListModel::PageSize));
}

// Another program commits between a load and the view's first look at the rows: the rows shown
// first are those the counts were read with, never one changed beside counts of before, and the
// next load shows the change whole.
TEST_F(MemberListModel, TheCountsAndTheFirstRowsComeFromOneStateOfTheFile)
{
    const qint32 able = add({QStringLiteral("A"), QStringLiteral("Able"), QStringLiteral("a@x.org"), {}, 0});
    add({QStringLiteral("B"), QStringLiteral("Baker"), QStringLiteral("b@x.org"), {}, 0});
    load();
    {
        // A second connection with a name of its own plays the other program; its changes are
        // committed while the model has loaded but shown nothing.
        Db other = Db::open(db.path(), QStringLiteral("model-test.other"));
        other.exec(QStringLiteral("UPDATE Member SET _Status = -1 WHERE MemberID = ?"), {able});
        other.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), listId},
                                             {QStringLiteral("LastName"), QStringLiteral("Aaron")},
                                             {QStringLiteral("Email"), QStringLiteral("c@x.org")}});
        other.close();
    }
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.removedCount(), 0);
    EXPECT_EQ(column(clsMemberListModel::Email), (QStringList{"a@x.org", "b@x.org"}));
    EXPECT_EQ(column(clsMemberListModel::Status), (QStringList{"Subscribed", "Subscribed"}));
    load();
    EXPECT_EQ(model.removedCount(), 1);
    // Aaron sorts ahead of Able, so the added row comes first and the row changed to -1 moves to
    // second place, now shown as Removed.
    EXPECT_EQ(column(clsMemberListModel::Email), (QStringList{"c@x.org", "a@x.org", "b@x.org"}));
    EXPECT_EQ(column(clsMemberListModel::Status), (QStringList{"Subscribed", "Removed", "Subscribed"}));
}

TEST_F(MemberListModel, MemoryStaysBoundedWhateverTheLengthOfTheList)
{
    // One transaction around the inserts spares a commit for each of the many rows.
    Db::Transaction t(db);
    // Zero-padded names make name order equal to row number: N009000 stands at row 9000. The finds
    // below depend on this.
    for (int i = 0; i < clsMemberListModel::PageSize * (clsMemberListModel::MaxPages + 10); ++i)
        add({{}, QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')), {}, {}, 0});
    t.commit();
    load();
    for (int r = 0; r < model.rowCount(); r += 50)
        model.index(r, 0).data();
    // The list is ten pages longer than the limit, so equality shows both that the cache filled up
    // and that older pages were dropped.
    EXPECT_EQ(model.pagesHeld(), clsMemberListModel::MaxPages);

    // A find past the rows it reads in list order goes on through the rest of the list.
    EXPECT_EQ(model.findNext(QStringLiteral("n009000"), 0), 9000);
    // The text matches N009460 to N009469, and the search from 9401 stops at the first of them.
    EXPECT_EQ(model.findNext(QStringLiteral("N00946"), 9401), 9460);
    // The only matches are rows 9400 to 9409, before the starting row. The search does not wrap
    // round to the top, so the answer is -1.
    EXPECT_EQ(model.findNext(QStringLiteral("N00940"), 9410), -1);
    EXPECT_EQ(model.findNext(QStringLiteral("N000005"), 10), -1);
}

TEST_F(MemberListModel, StatusTextsCountsAndSortingByEachColumn)
{
    add({QStringLiteral("Cy"), QStringLiteral("Able"), QStringLiteral("c@x.org"), QStringLiteral("Hi"), -1});
    add({QStringLiteral("ann"), QStringLiteral("baker"), QStringLiteral("a@x.org"), {}, 0});
    add({QStringLiteral("Bo"), QStringLiteral("Cole"), QStringLiteral("b@x.org"), QStringLiteral("Dear"), 1});
    add({{}, QStringLiteral("dunn"), QStringLiteral("d@x.org"), QStringLiteral("yo"), 2});
    add({QStringLiteral("Ed"), {}, QStringLiteral("e@x.org"), {}, 3});
    load();
    EXPECT_EQ(model.memberCount(), 5);
    // Removed counts every status shown as some kind of removal: -1, 2 and 3 here. Status 0 and 1
    // both show as Subscribed.
    EXPECT_EQ(model.removedCount(), 3);
    EXPECT_EQ(column(clsMemberListModel::LastName), (QStringList{"", "Able", "baker", "Cole", "dunn"}));
    EXPECT_EQ(column(clsMemberListModel::Status),
              (QStringList{"Bounceback Removal", "Removed", "Subscribed", "Subscribed", "Bounceback Removal"}));

    // Rows are named by last name, the empty one being Ed's. Greeting puts baker and Ed first
    // because both have none, in the order they were added. Status sorts by the text shown and not
    // by the number: Bounceback Removal (2 and 3), then Removed (-1), then Subscribed (0 and 1),
    // so Able with the lowest number stands third.
    const struct {
        int column;
        QStringList lastNames;
    } cases[] = {
        {clsMemberListModel::FirstName, {"dunn", "baker", "Cole", "Able", ""}},
        {clsMemberListModel::Email, {"baker", "Cole", "Able", "dunn", ""}},
        {clsMemberListModel::Greeting, {"baker", "", "Cole", "Able", "dunn"}},
        {clsMemberListModel::Status, {"dunn", "", "Able", "baker", "Cole"}},
    };
    for (const auto &c : cases) {
        model.sortByColumn(c.column);
        EXPECT_EQ(column(clsMemberListModel::LastName), c.lastNames) << c.column;
        // The order holds for the next load too.
        load();
        EXPECT_EQ(column(clsMemberListModel::LastName), c.lastNames) << c.column;
    }
}

TEST_F(MemberListModel, ViewsByGroupAndByCondition)
{
    // The first two dates lie one second apart on either side of midnight, so the condition on
    // 2024/03/05 must leave out A and take in B.
    const qint32 a = add({QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("a@x.org"), {}, 0, "2024-03-04 23:59:59"});
    const qint32 b = add({QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("b@x.org"), {}, 1, "2024-03-05 00:00:00"});
    const qint32 c = add({QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("c@x.org"), {}, 2, "2024-03-06 10:00:00"});
    const qint64 group = db.add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), QStringLiteral("G")},
                                                          {QStringLiteral("MailingListID"), listId}});
    for (qint32 id : {b, b}) // a membership recorded twice still lists the member once
        db.add(QStringLiteral("GroupMember"), {{QStringLiteral("GroupID"), group}, {QStringLiteral("MemberID"), id}});

    // A condition and a group apply together: status 1 or more leaves B and C, and group -1 then
    // drops B, who is in the group.
    const struct {
        const char *condition;
        qint32 group;
        QStringList firstNames;
    } cases[] = {
        {"", 0, {"A", "B", "C"}},
        {"", -1, {"A", "C"}},
        {"", qint32(group), {"B"}},
        {"[_Status] >= 1", 0, {"B", "C"}},
        {"[_DateEntered] >= #2024/03/05#", 0, {"B", "C"}},
        {"(Member.[FirstName] Like \"*c*\")", 0, {"C"}},
        {"MemberID = 1", 0, {"A"}},
        {"[_Status] >= 1", -1, {"C"}},
    };
    for (const auto &v : cases) {
        load(QString::fromUtf8(v.condition), v.group);
        EXPECT_EQ(column(clsMemberListModel::FirstName), v.firstNames) << v.condition << " group " << v.group;
    }
    Q_UNUSED(a)
    Q_UNUSED(c)
}

// The last names a to d fix the rows as 0 to 3 in the order added.
TEST_F(MemberListModel, FindNextLooksInEveryColumnFromARow)
{
    add({QStringLiteral("Ann"), QStringLiteral("a"), QStringLiteral("ann@x.org"), {}, 0});
    add({QStringLiteral("Bob"), QStringLiteral("b"), QStringLiteral("50%@x.org"), QStringLiteral("Hey"), -1});
    add({{}, QStringLiteral("c"), QStringLiteral("c_d@x.org"), {}, 2});
    add({QStringLiteral("Dan"), QStringLiteral("d"), QStringLiteral("dan@x.org"), QStringLiteral("Hi Ann"), 0});
    load();
    // The starting row is itself searched, as x.org from 3 gives 3, and a start past the last row
    // finds nothing. The status is searched as shown: removed matches row 1, while removal matches
    // only the Bounceback Removal of row 2.
    const struct {
        const char *text;
        int from;
        int row;
    } cases[] = {
        {"ann", 0, 0},        {"ann", 1, 3}, // the greeting of a later row
        {"ANN", 4, -1},       {"removed", 0, 1}, // the status column, letter case ignored
        {"removal", 0, 2},    {"%", 0, 1},   // Like's own characters are taken literally
        {"_", 0, 2},          {"subscribed", 1, 3},
        {"x.org", 3, 3},      {"nowhere", 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.findNext(QString::fromUtf8(c.text), c.from), c.row) << c.text << " from " << c.from;
    // After clear there are no rows left to search, so a text found before now gives -1.
    model.clear();
    EXPECT_EQ(model.findNext(QStringLiteral("ann"), 0), -1);
}

TEST_F(MemberListModel, RefreshedMemberShowsItsNewCellsInPlace)
{
    const qint32 id = add({QStringLiteral("Ann"), QStringLiteral("a"), QStringLiteral("ann@x.org"), {}, 0});
    add({QStringLiteral("Bob"), QStringLiteral("b"), QStringLiteral("bob@x.org"), {}, 0});
    load();
    ASSERT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Ann"));
    // The new last name would sort after Bob's. The row must still stay at 0, since a refresh
    // rereads the cells without ordering the list again.
    db.update(QStringLiteral("Member"), QStringLiteral("MemberID"), id,
              {{QStringLiteral("FirstName"), QStringLiteral("Anna")}, {QStringLiteral("LastName"), QStringLiteral("z")},
               {QStringLiteral("_Status"), -1}});
    EXPECT_TRUE(model.refreshMember(id));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Anna"));
    EXPECT_EQ(model.index(0, 4).data().toString(), QStringLiteral("Removed"));
    // An id that is not in the loaded list is reported by false.
    EXPECT_FALSE(model.refreshMember(999));
}

TEST(MemberCriteria, ValuesAreBoundAndOnlyFieldsOfMembersAreNamed)
{
    Db db = DbFixture::createMain(QStringLiteral("criteria-test"));
    // A field added to the table later, with a space in its name, has to be accepted like the
    // built-in ones.
    db.addField(QStringLiteral("Member"), QStringLiteral("Home Town"), DbType::Text, 50);

    // The values leave the text and are bound in the order of the question marks. A star in Like
    // becomes a percent sign, a bracketed [%] becomes an escaped one, so 50[%]* turns into 50\%%.
    // A doubled quote inside a text becomes a single quote character, True becomes -1, and a date
    // becomes text at midnight. Field names come out qualified and in the table's spelling, as
    // email does.
    const struct {
        const char *condition;
        const char *sql;
        QVariantList values;
    } good[] = {
        {"[_Status] >= 1", "[Member].[_Status] >= ?", {1}},
        {"MemberID = 12", "[Member].[MemberID] = ?", {12}},
        {"[_DateEntered] >= #2024/03/05#", "[Member].[_DateEntered] >= ?", {QStringLiteral("2024-03-05 00:00:00")}},
        {"(Member.[Home Town] Like \"*O'Neil \"\"x\"\"*\")", "([Member].[Home Town] LIKE ? ESCAPE '\\')",
         {QStringLiteral("%O'Neil \"x\"%")}},
        {"(email = 'a'' or 1=1 --') AND NOT [_TextOnly] = True", "([Member].[Email] = ?) AND NOT [Member].[_TextOnly] = ?",
         {QStringLiteral("a' or 1=1 --"), -1}},
        {"[Notes] Is Not Null OR [Greeting] Like \"50[%]*\"", "[Member].[Notes] IS NOT NULL OR [Member].[Greeting] LIKE ? ESCAPE '\\'",
         {QStringLiteral("50\\%%")}},
    };
    for (const auto &g : good) {
        const auto out = modMemberCriteria::Translate(db, QString::fromUtf8(g.condition));
        EXPECT_EQ(out.sql, QString::fromUtf8(g.sql)) << g.condition;
        EXPECT_EQ(out.values, g.values) << g.condition;
    }
    // Each of these must be refused as a whole with error 3075: a second statement, a subquery, a
    // field of another table, an unclosed quote, a function call, a stray bracket and a name that
    // is not a member field.
    for (const char *bad : {"1=1; DROP TABLE Member", "[Password] = 'x'", "Email = (SELECT Email FROM Removal)",
                            "Group.GroupID = 1", "Email = 'open", "length(Email) > 3", "[Email]] = 1"}) {
        try {
            modMemberCriteria::Translate(db, QString::fromUtf8(bad));
            // Reached only when Translate returns without throwing, which is itself the failure.
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), 3075) << bad;
        }
    }
    db.close();
}

}
