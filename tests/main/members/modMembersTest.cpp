/*
 * Stores, looks up and edits mailing-list members through modMembers, checking results by reading
 * the tables directly rather than through the module alone. The fixture creates a main database
 * with two lists before a test, publishes it in the global modBrevant::m_oMainDatabase, and clears
 * that global again afterwards. Tests seed Member, Removal, Group and GroupMember rows with
 * helpers, call one modMembers function, then compare rows. Removal holds a list's excluded
 * addresses, and much of the checking concerns keeping it in step with a member's _Status: 0
 * subscribed, 1 one bounce, 2 removed for bounces, -1 removed. The second list shows that changes
 * do not leak across lists.
 */
#include "main/members/modMembers.h"
#include "shared/settings/DbFixture.h"
#include "shared/settings/modSchema.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Passed to the module as the current day, so a date it writes can be compared exactly, whatever
// day the tests run.
const QDate Today(2024, 5, 17);
// Ends one custom field and starts the next; E0 divides name, value and type code within a field.
// Both are built from a QChar because a zero character inside a plain C literal would end the
// string there.
const QString E2 = QString(QChar(2));
const QString E0 = QString(QChar(0));

class MemberStoreTest : public ::testing::Test
{
protected:
    // The member database must be in the global as well as in db before a test body runs. The two
    // list ids come from the inserts and differ, which the cross-list checks depend on.
    void SetUp() override
    {
        db = DbFixture::createMain(QStringLiteral("members.main"));
        modBrevant::m_oMainDatabase = db;
        list = qint32(db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("News")}}));
        otherList = qint32(db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Other")}}));
    }

    void TearDown() override
    {
        // The global is emptied before the connection is closed, so it does not go on referring to
        // this test's database.
        modBrevant::m_oMainDatabase = Db();
        db.close();
    }

    // Inserts the row directly, so a test can start from a state that AddMember would not produce,
    // such as status 2. An onList of 0 means the default list.
    qint32 member(const QString &email, int status = 0, const QString &first = QString(), const QString &last = QString(),
                  qint32 onList = 0)
    {
        return qint32(db.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), onList ? onList : list},
                                                        {QStringLiteral("Email"), email},
                                                        {QStringLiteral("FirstName"), first},
                                                        {QStringLiteral("LastName"), last},
                                                        {QStringLiteral("_Status"), status}}));
    }

    void exclude(const QString &email, qint32 onList = 0)
    {
        db.add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), onList ? onList : list}, {QStringLiteral("Email"), email}});
    }

    qint32 group(const QString &name, qint32 onList = 0)
    {
        return qint32(db.add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), name},
                                                       {QStringLiteral("MailingListID"), onList ? onList : list}}));
    }

    // Rows come back in the order they were inserted, so comparing the result also checks order
    // and duplicates, and spelling is compared with letter case.
    QStringList excluded(qint32 onList = 0)
    {
        QStringList out;
        for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT Email FROM Removal WHERE MailingListID = ? ORDER BY RemovalID"),
                                           {onList ? onList : list}))
            out << r.value(0).toString();
        return out;
    }

    // A column name cannot be a bound parameter, so it is put into the SQL text; the callers pass
    // literals. Dates come back as stored text, for example 2024-05-17 00:00:00.
    QVariant field(qint32 memberId, const char *name)
    {
        return db.scalar(QStringLiteral("SELECT [%1] FROM Member WHERE MemberID = ?").arg(QLatin1String(name)), {memberId});
    }

    // Sorted by group id, so an expected list has to be in ascending order too.
    QList<qint32> groupsOf(qint32 memberId)
    {
        QList<qint32> out;
        for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT GroupID FROM GroupMember WHERE MemberID = ? ORDER BY GroupID"),
                                           {memberId}))
            out << r.value(0).toInt();
        return out;
    }

    // StartEmail equals the new address here, which means the address was not changed. A test of a
    // changed address must set StartEmail back to the old one after this call.
    modMembers::MemberEdit editOf(qint32 memberId, const QString &email, bool subscribed)
    {
        modMembers::MemberEdit edit;
        edit.MemberID = memberId;
        edit.values.MailingListID = list;
        edit.values.EmailAddress = email;
        edit.values.FirstName = QStringLiteral("Ann");
        edit.StartEmail = email;
        edit.Subscribed = subscribed;
        return edit;
    }

    Db db;
    qint32 list = 0;
    qint32 otherList = 0;
};

}

// The text is name, E0, value, E0, type code, with E2 between fields and none at the end. A table
// with no added columns gives an empty string. Shoe comes before Height, so the order is that of
// adding, not of the alphabet.
TEST_F(MemberStoreTest, CustomFieldsListTheAddedColumnsInOrderWithTheirTypeCodes)
{
    EXPECT_EQ(modMembers::CustomFields(db), QString());
    db.addField(QStringLiteral("Member"), QStringLiteral("Shoe"), DbType::Long);
    db.addField(QStringLiteral("Member"), QStringLiteral("Height"), DbType::Double);
    db.addField(QStringLiteral("Member"), QStringLiteral("Joined"), DbType::Date);
    db.addField(QStringLiteral("Member"), QStringLiteral("Town"), DbType::Text, 50);
    EXPECT_EQ(modMembers::CustomFields(db),
              "Shoe" + E0 + E0 + "4" + E2 + "Height" + E0 + E0 + "7" + E2 + "Joined" + E0 + E0 + "8" + E2 + "Town" + E0 + E0 + "10");

    const qint32 id = member(QStringLiteral("a@b.com"));
    // Town is set to null and must read the same as a field with no row at all: nothing between
    // its two separators. The date of 1 February 2023 is written month first, as 2/1/2023.
    db.update(QStringLiteral("Member"), QStringLiteral("MemberID"), id,
              {{QStringLiteral("Shoe"), 42}, {QStringLiteral("Height"), 1.5},
               {QStringLiteral("Joined"), QDateTime(QDate(2023, 2, 1), QTime(0, 0))}, {QStringLiteral("Town"), QVariant()}});
    const auto row = db.seek(QStringLiteral("Member"), QStringLiteral("MemberID"), {id});
    EXPECT_EQ(modMembers::CustomFields(db, row),
              "Shoe" + E0 + "42" + E0 + "4" + E2 + "Height" + E0 + "1.5" + E0 + "7" + E2 + "Joined" + E0 + "2/1/2023" + E0 + "8"
                  + E2 + "Town" + E0 + E0 + "10");
}

// Goes the other way from CustomFields: one encoded field in, one name and value pair out, with
// the type code deciding how the text is read.
TEST_F(MemberStoreTest, CustomValuesOfTheWrongKindAreStoredAsNull)
{
    // A number must be valid as a whole: 12abc becomes null, not 12. Empty text becomes null even
    // for type 10, so an empty string is not stored. 3/4/2020 is 4 March, the same month-first
    // order that CustomFields writes.
    const struct {
        const char *type;
        const char *text;
        QVariant stored;
    } cases[] = {
        {"4", "12", 12},
        {"4", "12abc", QVariant()},
        {"4", "", QVariant()},
        {"7", "2.5", 2.5},
        {"7", "two", QVariant()},
        {"8", "3/4/2020", QDateTime(QDate(2020, 3, 4), QTime(0, 0))},
        {"8", "someday", QVariant()},
        {"10", "Oslo", QStringLiteral("Oslo")},
        {"10", "", QVariant()},
    };
    for (const auto &c : cases) {
        const Db::Values values =
            modMembers::CustomFieldValues("F" + E0 + QLatin1String(c.text) + E0 + QLatin1String(c.type));
        // An assertion that stops the test, because first() below must not be called on an empty
        // list.
        ASSERT_EQ(values.size(), 1);
        EXPECT_EQ(values.first().first, QStringLiteral("F"));
        EXPECT_EQ(values.first().second, c.stored) << c.type << " " << c.text;
    }
}

TEST_F(MemberStoreTest, LookupsStayInTheListIgnoreCaseAndSurroundingBlanks)
{
    const qint32 ann = member(QStringLiteral("Ann@Example.com"), 0, QStringLiteral("Ann"), QStringLiteral("Lee"));
    // A member with no first name, stored as an empty string; the lookup further down passes a
    // null QString and must still find it.
    const qint32 solo = member(QStringLiteral(""), 0, QString(), QStringLiteral("Solo"));
    member(QStringLiteral("bob@example.com"), 0, QStringLiteral("Bob"), QStringLiteral("Ray"), otherList);

    EXPECT_EQ(modMembers::FindByEmail(db, list, QStringLiteral("ann@example.com")), ann);
    EXPECT_EQ(modMembers::FindByEmail(db, list, QStringLiteral("  ann@example.com ")), ann);
    EXPECT_EQ(modMembers::FindByEmail(db, list, QStringLiteral("bob@example.com")), std::nullopt);
    EXPECT_EQ(modMembers::FindByName(db, list, QStringLiteral("ann"), QStringLiteral("LEE")), ann);
    EXPECT_EQ(modMembers::FindByName(db, list, QString(), QStringLiteral("Solo")), solo);
    // An empty first name is compared like any other value and is no wildcard: Ann Lee exists, yet
    // a search for Lee alone finds nobody.
    EXPECT_EQ(modMembers::FindByName(db, list, QString(), QStringLiteral("Lee")), std::nullopt);
    EXPECT_EQ(modMembers::FindByName(db, list, QStringLiteral("Bob"), QStringLiteral("Ray")), std::nullopt);
}

TEST_F(MemberStoreTest, AddingStoresTheTrimmedAddressGroupsAndExcludedState)
{
    const qint32 staff = group(QStringLiteral("Staff"));
    const qint32 board = group(QStringLiteral("Board"));
    exclude(QStringLiteral("gone@example.com"));
    // The same kind of entry in the other list, used below to show that it does not affect a
    // member added to this one.
    exclude(QStringLiteral("elsewhere@example.com"), otherList);

    modMembers::MemberValues v;
    v.MailingListID = list;
    v.EmailAddress = QStringLiteral("  new@example.com ");
    v.FirstName = QStringLiteral("Ann");
    // Day and month are given without a full date: the day is stored in its own column while
    // DateOfBirth stays null.
    v.BirthDay = 4;
    v.BirthMonth = 7;
    // A yes is passed as 1 but stored as -1, so code reading _TextOnly must not compare it with 1.
    v.TextOnly = 1;
    // Group ids travel as decimal text, one per line, separated by CR LF.
    v.Groups = QString::number(staff) + "\r\n" + QString::number(board);
    const qint32 id = modMembers::AddMember(db, v, 1, Today);
    EXPECT_EQ(field(id, "Email").toString(), QStringLiteral("new@example.com"));
    EXPECT_EQ(field(id, "_Status").toInt(), 0);
    EXPECT_EQ(field(id, "_SourceID").toInt(), 1);
    EXPECT_EQ(field(id, "_TextOnly").toInt(), -1);
    EXPECT_EQ(field(id, "BirthDay").toInt(), 4);
    EXPECT_TRUE(field(id, "DateOfBirth").isNull());
    EXPECT_TRUE(field(id, "_DateRemoved").isNull());
    EXPECT_EQ(field(id, "_DateEntered").toString(), QStringLiteral("2024-05-17 00:00:00"));
    EXPECT_EQ(groupsOf(id), (QList<qint32>{staff, board}));

    const struct {
        const char *email;
        int status;
    } cases[] = {{"gone@example.com", -1}, {"GONE@example.com", -1}, {"elsewhere@example.com", 0}};
    for (const auto &c : cases) {
        v.EmailAddress = QLatin1String(c.email);
        v.Groups.clear();
        const qint32 added = modMembers::AddMember(db, v, 1, Today);
        EXPECT_EQ(field(added, "_Status").toInt(), c.status) << c.email;
        EXPECT_EQ(field(added, "_DateRemoved").isNull(), c.status == 0) << c.email;
    }
}

TEST_F(MemberStoreTest, MovingAnExclusionNeverStoresABadAddressOrASecondEntry)
{
    const struct {
        const char *to;
        QStringList before;
        QStringList after;
    } cases[] = {
        {"new@example.com", {"old@example.com"}, {"new@example.com"}},
        {"  new@example.com ", {"old@example.com"}, {"new@example.com"}},
        {"", {"old@example.com"}, {"old@example.com"}},
        {"not an address", {"old@example.com"}, {"old@example.com"}},
        {"new@example.com", {"old@example.com", "new@example.com"}, {"new@example.com"}},
        {"NEW@example.com", {"old@example.com", "new@example.com"}, {"new@example.com"}},
    };
    for (const auto &c : cases) {
        // Clears both lists, which is why the other list's entry is added again in each round. It
        // has the same address as the one being moved, so a move that ignored the list would show
        // up.
        db.exec(QStringLiteral("DELETE FROM Removal"));
        for (const QString &e : c.before)
            exclude(e);
        exclude(QStringLiteral("old@example.com"), otherList);
        modMembers::MoveExclusion(db, list, QStringLiteral("old@example.com"), QLatin1String(c.to));
        EXPECT_EQ(excluded(), c.after) << c.to;
        EXPECT_EQ(excluded(otherList), QStringList{QStringLiteral("old@example.com")});
    }
}

TEST_F(MemberStoreTest, StatusRulesOfAnEditedMember)
{
    // What the user does in the dialog: leave the subscription alone, end it, or take the member
    // back.
    enum Action { Keep, Unsubscribe, Resubscribe };
    // Each row gives the stored state, the edit and the expected result. When neither removalDate
    // flag is set, the old date must survive. For "bounce count 1 after bounce removal", status 2
    // with an exclusion is saved with count 1: the status becomes 1, the exclusion goes and the
    // date stays. Compare "unchanged member with one bounce", where the count was not lowered and
    // the exclusion stays.
    const struct {
        const char *name;
        int stored;
        Action action;
        int bounces;
        bool excludedBefore;
        const char *newEmail; // nullptr: unchanged
        int status;
        bool removalDateToday;
        bool removalDateEmpty;
        bool excludedAfter;
    } cases[] = {
        {"unsubscribe a subscribed member", 0, Unsubscribe, 0, false, nullptr, -1, true, false, true},
        {"unsubscribe a member with one bounce", 1, Unsubscribe, 1, false, nullptr, -1, true, false, true},
        {"unsubscribe keeps one exclusion", 0, Unsubscribe, 0, true, nullptr, -1, true, false, true},
        {"unsubscribed again changes nothing", -1, Unsubscribe, 0, false, nullptr, -1, false, false, false},
        {"re-subscribe a removed member", -1, Resubscribe, 0, true, nullptr, 0, false, true, false},
        {"re-subscribe a bounce removal", 2, Resubscribe, 2, true, nullptr, 0, false, true, false},
        {"changed to an excluded address", 0, Keep, 0, false, "gone@example.com", -1, true, false, true},
        {"letter case alone is no change", 0, Keep, 0, true, "ANN@example.com", 0, false, false, true},
        {"bounce count lowered takes the member back", 2, Keep, 0, true, nullptr, 0, false, false, false},
        {"bounce count 1 after bounce removal", 2, Keep, 1, true, nullptr, 1, false, false, false},
        {"unchanged member with one bounce keeps its exclusion", 1, Keep, 1, true, nullptr, 1, false, false, true},
        {"unchanged subscribed member keeps its exclusion", 0, Keep, 0, true, nullptr, 0, false, false, true},
        {"unchanged bounce removal", 2, Keep, 2, true, nullptr, 2, false, false, true},
        {"unchanged removed member", -1, Keep, 0, true, nullptr, -1, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(QStringLiteral("DELETE FROM Removal"));
        const QString start = QStringLiteral("ann@example.com");
        const qint32 id = member(start, c.stored);
        // An old removal date is planted even for subscribed members, so the check can tell three
        // outcomes apart: left alone, set to today, or emptied.
        db.update(QStringLiteral("Member"), QStringLiteral("MemberID"), id,
                  {{QStringLiteral("_DateRemoved"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
        if (c.excludedBefore)
            exclude(start);
        if (c.newEmail && QLatin1String(c.newEmail) == QLatin1String("gone@example.com"))
            exclude(QStringLiteral("gone@example.com"));
        // With Keep, the flag has to match the stored state, or the save would look like a change:
        // 0 and 1 count as subscribed, 2 and -1 do not. Unsubscribe gives false and Resubscribe
        // gives true.
        const bool subscribed = c.action == Resubscribe || (c.action == Keep && (c.stored == 0 || c.stored == 1));
        modMembers::MemberEdit edit = editOf(id, c.newEmail ? QLatin1String(c.newEmail) : start, subscribed);
        // Restores the address from before the edit, since editOf set it to the new one; otherwise
        // no address change would be seen.
        edit.StartEmail = start;
        edit.ReSubscribed = c.action == Resubscribe;
        edit.BouncebackCount = c.bounces;
        const modMembers::EditOutcome outcome = modMembers::SaveMember(db, edit, Today);
        EXPECT_TRUE(outcome.found);
        EXPECT_EQ(outcome.oldStatus, c.stored);
        EXPECT_EQ(outcome.newStatus, c.status);
        EXPECT_EQ(field(id, "_Status").toInt(), c.status);
        const QVariant removed = field(id, "_DateRemoved");
        if (c.removalDateToday)
            EXPECT_EQ(removed.toString(), QStringLiteral("2024-05-17 00:00:00"));
        else if (c.removalDateEmpty)
            EXPECT_TRUE(removed.isNull());
        else
            EXPECT_EQ(removed.toString(), QStringLiteral("2020-01-01 00:00:00"));
        const QString address = edit.values.EmailAddress;
        EXPECT_EQ(modMembers::IsExcluded(db, list, address), c.excludedAfter);
        const QStringList entries = excluded();
        // IsExcluded tells whether an entry exists, not how many, so duplicates are counted here
        // without regard to letter case.
        EXPECT_LE(std::count_if(entries.begin(), entries.end(),
                                [&](const QString &e) { return e.compare(address, Qt::CaseInsensitive) == 0; }),
                  1);
        // The next case adds the same address again; a leftover row would put two members with
        // that address in the list.
        db.exec(QStringLiteral("DELETE FROM Member"));
    }
}

// The member is still marked as removed, but text that is not an address does not enter the
// exclusion table.
TEST_F(MemberStoreTest, UnsubscribingWithAnInvalidAddressExcludesNothing)
{
    const qint32 id = member(QStringLiteral("none"));
    modMembers::MemberEdit edit = editOf(id, QStringLiteral("none"), false);
    modMembers::SaveMember(db, edit, Today);
    EXPECT_EQ(field(id, "_Status").toInt(), -1);
    EXPECT_TRUE(excluded().isEmpty());
}

TEST_F(MemberStoreTest, GroupsOfTheListFollowTheDialogAndOtherListsStay)
{
    const qint32 a = group(QStringLiteral("A"));
    const qint32 b = group(QStringLiteral("B"));
    const qint32 c = group(QStringLiteral("C"));
    // This membership is added once, before the loop, and must outlast each save, because the
    // dialog returns groups of the member's own list alone.
    const qint32 foreign = group(QStringLiteral("Foreign"), otherList);
    const qint32 id = member(QStringLiteral("ann@example.com"));
    for (qint32 g : {a, b, foreign})
        db.add(QStringLiteral("GroupMember"), {{QStringLiteral("GroupID"), g}, {QStringLiteral("MemberID"), id}});

    // Each round starts with groups A and B. Returning A drops B and reports nothing added;
    // returning A, B and C adds C and sets groupAdded; returning an empty text removes the list's
    // own groups and leaves the foreign one.
    const struct {
        QList<qint32> returned;
        QList<qint32> stored;
        bool added;
    } cases[] = {
        {{a}, {a, foreign}, false},
        {{a, b, c}, {a, b, c, foreign}, true},
        {{}, {foreign}, false},
    };
    for (const auto &cs : cases) {
        // Undoes the previous round without touching the foreign membership, so the starting pair
        // can be inserted again without duplicates.
        db.exec(QStringLiteral("DELETE FROM GroupMember WHERE GroupID <> ?"), {foreign});
        for (qint32 g : {a, b})
            db.add(QStringLiteral("GroupMember"), {{QStringLiteral("GroupID"), g}, {QStringLiteral("MemberID"), id}});
        modMembers::MemberEdit edit = editOf(id, QStringLiteral("ann@example.com"), true);
        QStringList ids;
        for (qint32 g : cs.returned)
            ids << QString::number(g);
        edit.values.Groups = ids.join(QStringLiteral("\r\n"));
        const modMembers::EditOutcome outcome = modMembers::SaveMember(db, edit, Today);
        QList<qint32> expected = cs.stored;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(groupsOf(id), expected);
        EXPECT_EQ(outcome.groupAdded, cs.added);
    }
}

// A save must take effect as a whole or not at all. The edit changes address, subscription, group
// and exclusion together, so a part written before the failure and not taken back would be visible
// in one of the checks below.
TEST_F(MemberStoreTest, AnEditThatFailsToStoreLeavesGroupsAndExclusionsAsTheyWere)
{
    db.addField(QStringLiteral("Member"), QStringLiteral("Shoe"), DbType::Long);
    const qint32 a = group(QStringLiteral("A"));
    const qint32 id = member(QStringLiteral("ann@example.com"));
    exclude(QStringLiteral("ann@example.com"));
    modMembers::MemberEdit edit = editOf(id, QStringLiteral("new@example.com"), false);
    edit.StartEmail = QStringLiteral("ann@example.com");
    edit.ExcludedEmail = QStringLiteral("new@example.com");
    edit.values.Groups = QString::number(a);
    // The text consists of digits, so it is not turned into null like 12abc. It exceeds
    // 2147483647, the largest 32-bit value, and makes the save throw.
    edit.values.Fields = "Shoe" + E0 + "99999999999" + E0 + "4"; // a number beyond the column
    EXPECT_ANY_THROW(modMembers::SaveMember(db, edit, Today));
    EXPECT_TRUE(groupsOf(id).isEmpty());
    EXPECT_EQ(excluded(), QStringList{QStringLiteral("ann@example.com")});
    EXPECT_EQ(field(id, "_Status").toInt(), 0);
    EXPECT_EQ(field(id, "Email").toString(), QStringLiteral("ann@example.com"));
}

TEST_F(MemberStoreTest, AnExclusionCarriedOverMakesTheMemberRemoved)
{
    const qint32 id = member(QStringLiteral("ann@example.com"));
    exclude(QStringLiteral("ann@example.com"));
    // Subscribed is true, yet the member ends up removed. ExcludedEmail moves the old address's
    // exclusion to the new one, and an address that is excluded after the move outweighs the flag.
    modMembers::MemberEdit edit = editOf(id, QStringLiteral("new@example.com"), true);
    edit.StartEmail = QStringLiteral("ann@example.com");
    edit.ExcludedEmail = QStringLiteral("new@example.com");
    const modMembers::EditOutcome outcome = modMembers::SaveMember(db, edit, Today);
    EXPECT_EQ(excluded(), QStringList{QStringLiteral("new@example.com")});
    EXPECT_EQ(outcome.newStatus, -1);
    EXPECT_EQ(field(id, "Email").toString(), QStringLiteral("new@example.com"));
}

// The table is empty, so id 999 matches nothing. The save reports this through found instead of
// throwing, and must not insert a new row in place of the missing one.
TEST_F(MemberStoreTest, AMemberNoLongerThereIsNotWritten)
{
    modMembers::MemberEdit edit = editOf(999, QStringLiteral("ann@example.com"), true);
    EXPECT_FALSE(modMembers::SaveMember(db, edit, Today).found);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Member")).toInt(), 0);
}
