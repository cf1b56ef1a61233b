/*
 * Tests the upgrade of the two settings databases, main and reply, from older layouts to the
 * current one. UpgradeDatabase() takes no arguments and works on the globals m_oMainDatabase and
 * m_oResponseDatabase, so each test first puts its own files there, adds rows, runs the upgrade
 * and then looks at the same globals. The old layouts are made by taking tables, columns and
 * indexes away from the current schema definitions. Two text forms serve the comparisons:
 * describe() compares an upgraded file with a freshly created one, and dump() compares a file with
 * itself before and after a run.
 */
#include "shared/settings/modBrevant_Upgrade.h"

#include "platform/BvnError.h"
#include "shared/settings/DbFixture.h"
#include "support/NameCases.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

#include <gtest/gtest.h>

using modBrevant::m_oMainDatabase;
using modBrevant::m_oResponseDatabase;

namespace {

// Tables left out of the old main file altogether, so the upgrade has to create them. The
// comparison with contains() is case-sensitive, so the spelling must match the schema definitions
// exactly.
const QStringList laterMainTables = {"MergeDefault", "PVN", "Failure", "ProcessedReply", "ConfirmationJob", "MemberImport"};
const QStringList laterMemberFields = {"BirthMonth", "BirthDay", "LastName", "FirstName", "Notes"};

// The oldest layout an installation may carry: none of what the upgrade adds.
void createOldMain(const Db &db, const QString &extraMemberField = QString())
{
    Db::Transaction t(db);
    // The loop variable is a copy on purpose: columns and indexes are removed from it below, and
    // the schema definitions themselves must stay whole for the next caller.
    for (modSchema::TableDef table : modSchema::MainTables()) {
        if (laterMainTables.contains(table.name))
            continue;
        QStringList dropped;
        if (table.name == "Member")
            dropped = laterMemberFields;
        else if (table.name == "Removal")
            dropped = QStringList{"RemovalID"};
        else if (table.name == "Cache")
            dropped = QStringList{"DateAdded"};
        else if (table.name == "Group")
            dropped = QStringList{"PreviewGroup"};
        else if (table.name == "ContentType")
            dropped = QStringList{"HTMLSubtemplate"};
        table.columns.removeIf([&](const modSchema::ColumnDef &c) { return dropped.contains(c.name); });
        // An index goes as soon as one of its fields is gone, because it could not be created on a
        // column the table lacks. An index on MailingListID, FirstName and LastName therefore
        // disappears although MailingListID stays.
        table.indexes.removeIf([&](const modSchema::IndexDef &i) {
            return std::any_of(i.fields.begin(), i.fields.end(), [&](const QString &f) { return dropped.contains(f); });
        });
        // Added after the filtering, as a plain text column at the end of the table and with no
        // index. It lets a test put in a field whose name clashes with one the upgrade wants to
        // add.
        if (table.name == "Member" && !extraMemberField.isEmpty())
            table.columns.append({extraMemberField, Db::columnDefinition(DbType::Text)});
        modSchema::CreateTable(db, table);
    }
    // A row that is there before the upgrade. describe() looks at no rows, so it has no effect on
    // the schema comparison.
    db.add("ContentType", {{"ContentTypeID", 3}, {"Description", "Calendar Activity"}});
    t.commit();
}

// The reply counterpart of createOldMain(). Only Activity differs from the current layout: it
// loses BodyLength and every index, not just those that use the field.
void createOldReply(const Db &db)
{
    Db::Transaction t(db);
    for (modSchema::TableDef table : modSchema::ReplyTables()) {
        if (table.name == "Activity") {
            table.columns.removeIf([](const modSchema::ColumnDef &c) { return c.name == "BodyLength"; });
            table.indexes.clear();
        }
        modSchema::CreateTable(db, table);
    }
    t.commit();
}

// Holds an old pair of files in the two globals for the length of a test. The destructor does the
// cleaning up, so it also happens when a failed ASSERT returns from the test early.
struct OldFiles {
    OldFiles(const QString &extraMemberField = QString())
    {
        m_oMainDatabase = DbFixture::createEmpty("bvn.mdb", "upgrade.main");
        m_oResponseDatabase = DbFixture::createEmpty("response.mdb", "upgrade.reply");
        createOldMain(m_oMainDatabase, extraMemberField);
        createOldReply(m_oResponseDatabase);
    }
    ~OldFiles()
    {
        // Closed before the handles are replaced: the next test opens its files under the same
        // names, upgrade.main and upgrade.reply. Assigning an empty Db then keeps the globals from
        // referring to a closed file.
        m_oMainDatabase.close();
        m_oResponseDatabase.close();
        m_oMainDatabase = Db();
        m_oResponseDatabase = Db();
    }
};

// Fields (name, type, width, default, key) and indexes of every table, in a comparable form.
QStringList describe(const Db &db)
{
    QStringList lines;
    QStringList tables = db.tables();
    tables.sort(Qt::CaseInsensitive);
    for (const QString &t : tables) {
        QStringList fields;
        for (const Db::Field &f : db.fields(t))
            fields << QStringLiteral("%1 %2 %3 %4 %5").arg(f.name, f.declaredType).arg(f.size).arg(f.defaultSql).arg(f.key);
        // Sorted because ALTER TABLE puts a new column at the end of the table, while a fresh file
        // may have it in the middle. The position of a column is therefore not compared.
        fields.sort(Qt::CaseInsensitive);
        lines << t + ": " + fields.join(", ");
        QStringList indexes;
        // The fields inside an index keep their order, since an index on (a, b) serves other
        // searches than one on (b, a). Only the list of indexes is sorted.
        for (const QString &i : db.indexes(t))
            indexes << i + "(" + db.indexFields(t, i).join(",") + ")";
        indexes.sort(Qt::CaseInsensitive);
        lines << t + " indexes: " + indexes.join(", ");
    }
    return lines;
}

// Everything a file holds: its schema statements and every row.
QStringList dump(const Db &db)
{
    QStringList lines;
    // Takes in the SQL text of every table, index and trigger. That text differs between an
    // altered table and a freshly created one, so dump() suits only a comparison of one file with
    // itself; use describe() for two different files.
    for (const auto &r : db.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name"))
        lines << r.value(0).toString() + " " + r.value(1).toString() + " " + r.value(2).toString();
    for (const QString &t : db.tables()) {
        for (const auto &r : db.rows(QStringLiteral("SELECT * FROM %1").arg(Db::quoteName(t)))) {
            // A null is written as <null> and not as empty text, so a run that turned a null into
            // an empty string would show up as a change.
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
            lines << t + ": " + values.join("|");
        }
    }
    return lines;
}

}

TEST(SchemaUpgrade, BringsTheOldestFilesToTheCurrentSchemaThenChangesNothing)
{
    OldFiles old;
    // The rows make the upgrade work on tables that are not empty, where adding a column or key
    // also has to deal with existing data.
    m_oMainDatabase.add("Member", {{"MailingListID", 1}, {"Email", "a@b.c"}, {"FullName", "Ann Bell"}});
    m_oMainDatabase.add("Cache", {{"CacheName", "logo.gif"}, {"CacheType", 1}});
    m_oResponseDatabase.add("Activity", {{"MailingListID", 1}, {"MessageID", "<m1>"}});

    modBrevant::UpgradeDatabase();

    Db currentMain = DbFixture::create("current-bvn.mdb", "current.main", true);
    Db currentReply = DbFixture::create("current-response.mdb", "current.reply", false);
    EXPECT_EQ(describe(m_oMainDatabase), describe(currentMain));
    EXPECT_EQ(describe(m_oResponseDatabase), describe(currentReply));
    currentMain.close();
    currentReply.close();

    const QStringList mainBefore = dump(m_oMainDatabase);
    const QStringList replyBefore = dump(m_oResponseDatabase);
    // SQLite raises schema_version with each change to the schema. It therefore also catches an
    // index dropped and created again with the same text, which the two dumps would not show.
    const int versionBefore = m_oMainDatabase.scalar("PRAGMA schema_version").toInt();
    modBrevant::UpgradeDatabase();
    EXPECT_EQ(m_oMainDatabase.scalar("PRAGMA schema_version").toInt(), versionBefore);
    EXPECT_EQ(dump(m_oMainDatabase), mainBefore);
    EXPECT_EQ(dump(m_oResponseDatabase), replyBefore);
}

TEST(SchemaUpgrade, ACurrentFilePassesThroughUnchanged)
{
    m_oMainDatabase = DbFixture::createMain("upgrade.main");
    m_oResponseDatabase = DbFixture::createReply("upgrade.reply");
    const QStringList mainBefore = dump(m_oMainDatabase);
    const QStringList replyBefore = dump(m_oResponseDatabase);
    modBrevant::UpgradeDatabase();
    EXPECT_EQ(dump(m_oMainDatabase), mainBefore);
    EXPECT_EQ(dump(m_oResponseDatabase), replyBefore);
    m_oMainDatabase.close();
    m_oResponseDatabase.close();
}

// Response processing of the version before named a processed reply by its row and date alone:
// its rows stay and the field that names the reply by its message is added.
TEST(SchemaUpgrade, ProcessedRepliesOfTheVersionBeforeKeepTheirRowsAndTakeTheDigestField)
{
    m_oMainDatabase = DbFixture::createMain("upgrade.main");
    m_oResponseDatabase = DbFixture::createReply("upgrade.reply");
    // The index has to go first: SQLite refuses to drop a column that an index still uses.
    m_oMainDatabase.exec("DROP INDEX ProcessedReply_Digest");
    m_oMainDatabase.exec("ALTER TABLE ProcessedReply DROP COLUMN Digest");
    m_oMainDatabase.add("ProcessedReply", {{"EmailID", 7}, {"MailingListID", 1}, {"MessageID", "<m7>"}});

    modBrevant::UpgradeDatabase();

    Db current = DbFixture::create("current-bvn.mdb", "current.main", true);
    EXPECT_EQ(describe(m_oMainDatabase), describe(current));
    current.close();
    // On an empty result value(0) gives an empty record, so a lost row fails the checks below
    // instead of reading past the end of the list.
    const QSqlRecord row = m_oMainDatabase.rows("SELECT * FROM ProcessedReply").value(0);
    EXPECT_EQ(row.value("EmailID").toInt(), 7);
    EXPECT_EQ(row.value("MessageID").toString(), "<m7>");
    EXPECT_TRUE(row.isNull("Digest"));
    m_oMainDatabase.close();
    m_oResponseDatabase.close();
}

TEST(SchemaUpgrade, FillsNamesAndBirthdaysOfEveryMember)
{
    OldFiles old;
    // An empty QVariant as input stores a null; as an expected month or day it means the field
    // must stay null. In the first case the title, middle initial and suffix fall away, leaving
    // Smith and John, and 1970-05-17 gives month 5 and day 17. The dates around 1899-12-30 mark
    // the limit: that day and earlier ones give no birthday, the day after gives 12 and 31. In the
    // last case 60 and 80 letters are cut to 50 for the first name and 75 for the last.
    const struct {
        QVariant fullName;
        QVariant dateOfBirth;
        QString last;
        QString first;
        QVariant month;
        QVariant day;
    } cases[] = {
        {"Dr. John A. Smith, Jr.", "1970-05-17 00:00:00", "Smith", "John", 5, 17},
        {"smith, john", QVariant(), "Smith", "John", QVariant(), QVariant()},
        {"J. Robert Smith", "2001-12-31 00:00:00", "Smith", "Robert", 12, 31}, // an initial gives way to the middle name
        {"J. Smith", QVariant(), "Smith", "J.", QVariant(), QVariant()},       // and stays when none follows it
        {"J.R. Smith", QVariant(), "Smith", "J.R.", QVariant(), QVariant()},   // initials are no title
        {"John and Mary Jones", QVariant(), "Jones", "John and Mary", QVariant(), QVariant()},
        {"", QVariant(), "", "", QVariant(), QVariant()},
        {QVariant(), QVariant(), "", "", QVariant(), QVariant()},
        {"Ann Lee", "1899-12-30 00:00:00", "Lee", "Ann", QVariant(), QVariant()}, // serial 0 is no birthday
        {"Ann Lee", "1850-01-01 00:00:00", "Lee", "Ann", QVariant(), QVariant()},
        {"Ann Lee", "1899-12-31 00:00:00", "Lee", "Ann", 12, 31},
        {QString(60, 'x') + " " + QString(80, 'y'), QVariant(), QString("Y") + QString(74, 'y'), QString("X") + QString(49, 'x'),
         QVariant(), QVariant()}, // cut to the widths of the fields
    };
    // Runs parallel to cases: ids[i] is the key of the member made from cases[i]. The same holds
    // for named and kFullNames below, so rows must be added in table order.
    QList<qint64> ids;
    for (const auto &c : cases)
        ids << m_oMainDatabase.add("Member", {{"MailingListID", 1}, {"FullName", c.fullName}, {"DateOfBirth", c.dateOfBirth}});

    // And the names every road is tried with, named as every road names them.
    QList<qint64> named;
    for (const NameCases::FullName &c : NameCases::kFullNames)
        named << m_oMainDatabase.add("Member", {{"MailingListID", 1}, {"FullName", QString::fromUtf8(c.full)}});

    modBrevant::UpgradeDatabase();

    for (int i = 0; i < named.size(); ++i) {
        const NameCases::FullName &c = NameCases::kFullNames[i];
        const auto row = m_oMainDatabase.seek("Member", "MemberID", {named[i]});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value("FirstName").toString(), QString::fromUtf8(c.first)) << c.full << ": " << c.why;
        EXPECT_EQ(row->value("LastName").toString(), QString::fromUtf8(c.last)) << c.full << ": " << c.why;
    }
    for (int i = 0; i < ids.size(); ++i) {
        const auto &c = cases[i];
        const auto row = m_oMainDatabase.seek("Member", "MemberID", {ids[i]});
        ASSERT_TRUE(row);
        const std::string what = c.fullName.toString().toStdString();
        EXPECT_EQ(row->value("LastName").toString(), c.last) << what;
        // Needed beside the text check, because toString() gives empty text for a null as well. A
        // member without a name must end up with an empty last name, not a null one.
        EXPECT_FALSE(row->isNull("LastName")) << what;
        EXPECT_EQ(row->value("FirstName").toString(), c.first) << what;
        EXPECT_EQ(row->isNull("BirthMonth"), !c.month.isValid()) << what;
        EXPECT_EQ(row->isNull("BirthDay"), !c.day.isValid()) << what;
        if (c.month.isValid()) {
            EXPECT_EQ(row->value("BirthMonth").toInt(), c.month.toInt()) << what;
            EXPECT_EQ(row->value("BirthDay").toInt(), c.day.toInt()) << what;
        }
        EXPECT_TRUE(row->isNull("Notes"));
    }
    // The new name fields compare without regard to case, through their index too.
    EXPECT_TRUE(m_oMainDatabase.seek("Member", "MailingListIDFirstNameLastName", {1, "JOHN", "smith"}));
}

TEST(SchemaUpgrade, ExistingExcludedAddressesAndCachedFilesKeepTheirRows)
{
    OldFiles old;
    for (const char *email : {"c@x.org", "A@x.org", "b@x.org"})
        m_oMainDatabase.add("Removal", {{"MailingListID", 2}, {"Email", email}});
    m_oMainDatabase.add("Cache", {{"CacheName", "old.gif"}, {"CacheType", 1}});

    modBrevant::UpgradeDatabase();

    // Keys numbered in the stored order; the lookup still ignores case.
    const auto rows = m_oMainDatabase.rows("SELECT \"RemovalID\", \"Email\" FROM \"Removal\" ORDER BY \"RemovalID\"");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value(0).toInt(), 1);
    EXPECT_EQ(rows[0].value(1).toString(), "c@x.org");
    EXPECT_EQ(rows[2].value(0).toInt(), 3);
    const auto found = m_oMainDatabase.seek("Removal", "MailingListIDEmail", {2, "a@X.ORG"});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value("RemovalID").toInt(), 2);
    // The next key follows the highest one given to the old rows, so new addresses do not collide
    // with them.
    EXPECT_EQ(m_oMainDatabase.add("Removal", {{"MailingListID", 2}, {"Email", "d@x.org"}}), 4);

    // An old row has no date of adding; a new row gets the time it was added.
    EXPECT_TRUE(m_oMainDatabase.seek("Cache", "CacheID", {1})->isNull("DateAdded"));
    const qint64 added = m_oMainDatabase.add("Cache", {{"CacheName", "new.gif"}, {"CacheType", 1}});
    // The stored text names no time zone and is read as local time, like currentDateTime(). A time
    // written in UTC would be off by the whole zone offset, far beyond the five seconds allowed.
    const QDateTime when = QDateTime::fromString(m_oMainDatabase.seek("Cache", "CacheID", {added})->value("DateAdded").toString(),
                                                 "yyyy-MM-dd HH:mm:ss");
    EXPECT_LT(std::abs(when.secsTo(QDateTime::currentDateTime())), 5);
}

TEST(SchemaUpgrade, EachStepTestsOnlyItsOwnNameWithoutRegardToCase)
{
    // SQLite ignores case in column names, so adding LastName beside lastname would fail as a
    // duplicate. The upgrade has to see the two as the same field.
    OldFiles old("lastname");
    m_oMainDatabase.add("Member", {{"MailingListID", 1}, {"FullName", "Ann Bell"}, {"lastname", "kept"}});
    // PVN from a release that had UseWebSite but not UseEmail.
    m_oMainDatabase.exec("CREATE TABLE \"PVN\" (\"PVN_ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"AccountName\" VARCHAR(255) COLLATE NOCASE, "
                         "\"UseWebSite\" BOOLEAN DEFAULT 0)");

    modBrevant::UpgradeDatabase();

    // "lastname" counts as LastName: no field added, no back-fill.
    EXPECT_FALSE(m_oMainDatabase.hasField("Member", "BirthMonth"));
    EXPECT_FALSE(m_oMainDatabase.hasIndex("Member", "MailingListIDFirstNameLastName"));
    EXPECT_EQ(m_oMainDatabase.seek("Member", "MemberID", {1})->value("lastname").toString(), "kept");
    // Notes is added although the name fields were skipped, so it belongs to a step with a test of
    // its own.
    EXPECT_TRUE(m_oMainDatabase.hasField("Member", "Notes"));
    // UseWebSite present: the step that would add UseEmail with it is skipped; the next step runs.
    EXPECT_FALSE(m_oMainDatabase.hasField("PVN", "UseEmail"));
    EXPECT_TRUE(m_oMainDatabase.hasField("PVN", "UseAltEmail"));
    EXPECT_TRUE(m_oMainDatabase.hasField("PVN", "AltEmail"));
}

TEST(SchemaUpgrade, TheNameActivityMeansTheReplyDatabase)
{
    OldFiles old;
    modBrevant::UpgradeDatabase();
    EXPECT_TRUE(m_oResponseDatabase.hasField("Activity", "BodyLength"));
    EXPECT_TRUE(m_oResponseDatabase.hasIndex("Activity", "MailingListMessageIDReceivedBodyLength"));
    EXPECT_FALSE(m_oMainDatabase.hasField("Activity", "BodyLength"));
    EXPECT_FALSE(m_oMainDatabase.hasIndex("Activity", "MailingListMessageIDReceivedBodyLength"));

    // Another spelling of the name is a main-database table; a field or table without an
    // addition of its own changes nothing.
    const QStringList before = dump(m_oMainDatabase);
    // Here the upper and lower case of a table name does matter: only the exact spelling Activity
    // leads to the reply database. None of these four calls may throw.
    modBrevant::AddMissingField("activity", "BodyLength");
    modBrevant::AddMissingField("Member", "Shoe Size");
    modBrevant::AddMissingTable("Nonsense");
    modBrevant::AddMissingIndex("Member", "Nonsense");
    EXPECT_EQ(dump(m_oMainDatabase), before);
}

TEST(SchemaUpgrade, ABackFillCutOffHalfWayIsDoneWholeNextTime)
{
    OldFiles old;
    // Each member has a last name of its own, Number1 to Number5, so the final loop can tell that
    // every row was filled from its own full name.
    for (int i = 1; i <= 5; ++i)
        m_oMainDatabase.add("Member", {{"MailingListID", 1}, {"FullName", QStringLiteral("Person Number%1").arg(i)}});
    // The third member cannot be written, as if the program ended there.
    m_oMainDatabase.exec("CREATE TRIGGER \"stop\" BEFORE UPDATE ON \"Member\" WHEN old.\"MemberID\" = 3 "
                         "BEGIN SELECT RAISE(ABORT, 'cut off'); END");

    EXPECT_THROW(modBrevant::UpgradeDatabase(), BvnError);
    // The step before is done; the failed step left nothing behind, not even its fields.
    EXPECT_TRUE(m_oMainDatabase.hasField("Removal", "RemovalID"));
    // RAISE(ABORT) undoes only the failing statement, so the fields vanish only if the whole step
    // is rolled back as one transaction. This matters because a LastName field that is present
    // makes the upgrade skip the back-fill: had the fields stayed, the remaining members would
    // never get their names.
    EXPECT_FALSE(m_oMainDatabase.hasField("Member", "LastName"));
    EXPECT_FALSE(m_oMainDatabase.hasField("Member", "BirthMonth"));
    EXPECT_FALSE(m_oResponseDatabase.hasField("Activity", "BodyLength")); // later steps did not run

    m_oMainDatabase.exec("DROP TRIGGER \"stop\"");
    modBrevant::UpgradeDatabase();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(m_oMainDatabase.seek("Member", "MemberID", {i})->value("LastName").toString(), QStringLiteral("Number%1").arg(i));
}

TEST(SchemaUpgrade, AMissingTableStopsTheUpgradeWithAnError)
{
    OldFiles old;
    m_oMainDatabase.exec("DROP TABLE \"Member\"");
    // Written out instead of using EXPECT_THROW, so that the number of the error can be checked as
    // well as its type.
    try {
        modBrevant::UpgradeDatabase();
        FAIL() << "no error";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), DbErr::NoSuchTable);
    }
    EXPECT_TRUE(m_oMainDatabase.hasField("Removal", "RemovalID"));
    // Shows the order of the steps: RemovalID is added before the upgrade reaches Member and is
    // kept, while MergeDefault comes later and is not created once the error is thrown.
    EXPECT_FALSE(m_oMainDatabase.hasTable("MergeDefault"));
}

TEST(SchemaUpgrade, TheMemberListIndexesAreAddedOnceAndOnlyWhereTheirFieldsAre)
{
    OldFiles old;
    modBrevant::UpgradeDatabase();
    // The old Member table has neither LastName nor FirstName, so an index on either can be made
    // only after the step that adds those fields.
    for (const char *index : {"MailingListIDLastName", "MailingListIDFirstName", "MailingListIDGreeting", "MailingListIDStatus"})
        EXPECT_TRUE(m_oMainDatabase.hasIndex("Member", index)) << index;
    EXPECT_TRUE(m_oMainDatabase.hasIndex("GroupMember", "MemberID"));
    // Taken after the first run, so the second one must find every index in place and add none
    // again.
    const QStringList after = dump(m_oMainDatabase);
    modBrevant::UpgradeDatabase();
    EXPECT_EQ(dump(m_oMainDatabase), after);
}
