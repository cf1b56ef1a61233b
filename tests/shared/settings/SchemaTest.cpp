/*
 * Checks the structure, defaults and coded values of the main and reply databases, and the set-up
 * that puts their files into the data folder. The Schema tests get their databases from DbFixture
 * and look at them through Db, either reading the structure back or adding rows and finding them
 * again with seek, which takes an index name and values. The Setup tests run PrepareDataFolder on
 * real folders and compare the paths it says it created with what is on disk. Tables, fields and
 * created paths are compared as ordered lists, so a change of order fails just as a missing name
 * does.
 */
#include "shared/settings/modSchema.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/VBCompat.h"
#include "shared/settings/DbFixture.h"
#include "shared/settings/modSetup.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace modSchema;

namespace {

// Keeps the order in which Db reports the fields, which the first test relies on.
QStringList fieldNames(const Db &db, const QString &table)
{
    QStringList names;
    for (const Db::Field &f : db.fields(table))
        names << f.name;
    return names;
}

// The name must match with its case. A missing field is recorded as a failure and an empty Field
// is returned, so the caller's loop goes on to its other rows.
Db::Field field(const Db &db, const QString &table, const QString &name)
{
    for (const Db::Field &f : db.fields(table))
        if (f.name == name)
            return f;
    ADD_FAILURE() << "no field " << table.toStdString() << "." << name.toStdString();
    return {};
}

// Covers the content only, so a file that was merely opened or got a new time stamp still has the
// same hash.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}

TEST(Schema, EveryTableAndFieldInItsOrder)
{
    Db main = DbFixture::createMain();
    Db reply = DbFixture::createReply();
    // The flag main picks the database. It is needed because both databases have a table named
    // Activity, with different fields. A new table or field must be entered here at the place
    // where the schema has it.
    const struct {
        bool main;
        QString table;
        QStringList fields;
    } expected[] = {
        {true, "MailingList", {"MailingListID", "MailingListName"}},
        {true, "Member", {"MemberID", "MailingListID", "Email", "FullName", "FirstName", "LastName", "Greeting", "DateOfBirth",
                          "BirthMonth", "BirthDay", "Notes", "_TextOnly", "_Status", "_DateEntered", "_DateRemoved", "_SourceID"}},
        {true, "Removal", {"RemovalID", "MailingListID", "Email"}},
        {true, "Group", {"GroupID", "GroupName", "MailingListID", "PreviewGroup"}},
        {true, "GroupMember", {"GroupID", "MemberID"}},
        {true, "Publication", {"PublicationID", "PublicationName", "PublicationTypeID"}},
        {true, "Issue", {"IssueID", "PublicationID", "IssueName", "IssueSubtitle", "IssueDate", "SubjectLine", "TemplateID",
                         "ContentStyle", "HTML", "Text", "Attachment", "PreviousIssuesPage", "WebFileName", "LocationOnline", "Unsent"}},
        {true, "IssueContent", {"IssueContentID", "IssueID", "ContentID", "Title", "ContentArea", "Order", "HTMLSubtemplate",
                                "DisplayInHTMLContentAreaList", "DisplayInTextContentAreaList", "BackToTop", "ShowTitle", "Link",
                                "BackColor", "TextColor"}},
        {true, "Content", {"ContentID", "ContentName", "AuthorID", "ContentTypeID", "DateCreated", "RTF", "HTML", "Text", "KeepFont",
                           "UseWidths"}},
        {true, "ContentType", {"ContentTypeID", "Description", "HTMLSubtemplate"}},
        {true, "Author", {"AuthorID", "AuthorName"}},
        {true, "Template", {"TemplateID", "TemplateName"}},
        {true, "MergeDefault", {"MergeDefaultID", "TemplateID", "MergeDefaultField", "MergeDefaultValue"}},
        {true, "Cache", {"CacheID", "CacheName", "CacheType", "MachineName", "SourceLocation", "SourceName", "PublishLocation",
                         "PublishName", "Link", "DateAdded"}},
        {true, "FTP", {"FTPID", "FTPName"}},
        {true, "PVN", {"PVN_ID", "AccountName", "UseWebSite", "UseEmail", "UseAltEmail", "AltEmail"}},
        {true, "IssueMember", {"IssueID", "Email", "When"}},
        {true, "Session", {"IssueID", "Start", "End", "Successful", "Failure"}},
        {true, "Failure", {"FailureID", "IssueID", "MemberID", "FailureCode", "FailureDate"}},
        {true, "Activity", {"ActivityID", "PublicationID", "ContentID", "ActivityName", "Location", "ActivityTime", "ActivityEndTime"}},
        {true, "ActivityInstance", {"ActivityInstanceID", "ActivityID", "ActivityDate"}},
        {true, "ProcessedReply", {"EmailID", "MailingListID", "MessageID", "Received", "Digest"}},
        {true, "ConfirmationJob", {"ConfirmationJobID", "MailingListID"}},
        {true, "MemberImport", {"MemberImportID", "MailingListID", "MailingListName", "FileName", "Started", "Records", "Done"}},
        {true, "ActivityCalendar", {"ActivityCalendarID", "ActivityID", "ActivityDate"}},
        {false, "Activity", {"EmailID", "MailingListID", "Received", "From", "Subject", "MessageID", "Headers", "Body", "BodyLength",
                             "SenderName", "Greeting", "RecognizedEmail", "EmailCollection", "EmailTypeID", "SendResponse",
                             "SendNewsletter", "Processed"}},
        {false, "EmailType", {"EmailTypeID", "EmailType"}},
        {false, "Phrase", {"MailingListID", "EmailTypeID", "Phrase", "InSubjectLine", "InBodyFirstLine", "InBody", "InSenderAddress"}},
    };
    // Collected in the order of the rows above, to be held against the full table lists. This
    // catches a table that exists in a database but has no row here, which the loop alone would
    // miss.
    QStringList mainTables, replyTables;
    for (const auto &e : expected) {
        EXPECT_EQ(fieldNames(e.main ? main : reply, e.table), e.fields) << e.table.toStdString();
        (e.main ? mainTables : replyTables) << e.table;
    }
    EXPECT_EQ(main.tables(), mainTables);
    EXPECT_EQ(reply.tables(), replyTables);
}

TEST(Schema, IndexesOtherProgramsLookUpByName)
{
    Db main = DbFixture::createMain();
    Db reply = DbFixture::createReply();
    // The order of the fields counts, because seek is given its values by position. The index name
    // cannot always be derived from the fields: MailingListMessageIDReceivedBodyLength begins with
    // the field MailingListID, without the ID in its name.
    const struct {
        bool main;
        QString table;
        QString index;
        QStringList fields;
    } expected[] = {
        {true, "Member", "MailingListIDEmail", {"MailingListID", "Email"}},
        {true, "Member", "MailingListIDFirstNameLastName", {"MailingListID", "FirstName", "LastName"}},
        {true, "Member", "MemberID", {"MemberID"}},
        {true, "Member", "Email", {"Email"}},
        {true, "Member", "LastName", {"LastName"}},
        {true, "Member", "FirstName", {"FirstName"}},
        {true, "Member", "BirthMonth", {"BirthMonth"}},
        {true, "Member", "BirthDay", {"BirthDay"}},
        {true, "Removal", "RemovalID", {"RemovalID"}},
        {true, "Removal", "MailingListIDEmail", {"MailingListID", "Email"}},
        {true, "GroupMember", "GroupIDMemberID", {"GroupID", "MemberID"}},
        {true, "IssueMember", "IssueIDEmail", {"IssueID", "Email"}},
        {true, "MergeDefault", "MergeDefaultID", {"MergeDefaultID"}},
        {true, "MergeDefault", "TemplateIDMergeDefaultField", {"TemplateID", "MergeDefaultField"}},
        {true, "MailingList", "MailingListID", {"MailingListID"}},
        {true, "MailingList", "MailingListName", {"MailingListName"}},
        {true, "Publication", "PublicationID", {"PublicationID"}},
        {true, "Issue", "IssueID", {"IssueID"}},
        {true, "IssueContent", "IssueContentID", {"IssueContentID"}},
        {true, "Content", "ContentID", {"ContentID"}},
        {true, "ContentType", "ContentTypeID", {"ContentTypeID"}},
        {true, "Author", "AuthorID", {"AuthorID"}},
        {true, "Author", "AuthorName", {"AuthorName"}},
        {true, "Template", "TemplateID", {"TemplateID"}},
        {true, "FTP", "FTPID", {"FTPID"}},
        {true, "FTP", "FTPName", {"FTPName"}},
        {true, "PVN", "PVN_ID", {"PVN_ID"}},
        {true, "Failure", "FailureID", {"FailureID"}},
        {true, "Failure", "IssueID", {"IssueID"}},
        {true, "Failure", "FailureCode", {"FailureCode"}},
        {true, "Failure", "FailureDate", {"FailureDate"}},
        {true, "Activity", "ActivityID", {"ActivityID"}},
        {true, "ActivityInstance", "ActivityInstanceID", {"ActivityInstanceID"}},
        {false, "Activity", "EmailID", {"EmailID"}},
        {false, "Activity", "MailingListMessageIDReceivedBodyLength", {"MailingListID", "MessageID", "Received", "BodyLength"}},
    };
    // Both sides of the choice are existing Db objects of one type, so the expression refers to
    // one of them and copies nothing.
    for (const auto &e : expected)
        EXPECT_EQ((e.main ? main : reply).indexFields(e.table, e.index), e.fields)
            << e.table.toStdString() << "." << e.index.toStdString();
    // Failure does have a field MemberID, so this also shows that hasIndex does not take a field
    // for an index. The check after it asks for a name in lower case, and index names are found in
    // that form too.
    EXPECT_FALSE(main.hasIndex("Failure", "MemberID"));
    // Both Member and Removal have an index of the same name, each on its own table.
    EXPECT_TRUE(main.hasIndex("Removal", "mailinglistidemail"));
}

TEST(Schema, FieldTypesAndWidths)
{
    Db main = DbFixture::createMain();
    Db reply = DbFixture::createReply();
    // A selection of fields, not the whole schema. The size is the width of a Text field and is 0
    // for the other types listed, so Email gives 255 while the Memo field Notes gives 0.
    const struct {
        bool main;
        QString table;
        QString field;
        int type;
        int size;
    } expected[] = {
        {true, "Member", "MemberID", DbType::Long, 0},      {true, "Member", "Email", DbType::Text, 255},
        {true, "Member", "FirstName", DbType::Text, 50},    {true, "Member", "LastName", DbType::Text, 75},
        {true, "Member", "DateOfBirth", DbType::Date, 0},   {true, "Member", "BirthMonth", DbType::Long, 0},
        {true, "Member", "Notes", DbType::Memo, 0},         {true, "Member", "_TextOnly", DbType::YesNo, 0},
        {true, "Member", "_Status", DbType::Long, 0},       {true, "PVN", "AccountName", DbType::Text, 255},
        {true, "PVN", "AltEmail", DbType::Text, 100},       {true, "MergeDefault", "MergeDefaultField", DbType::Text, 255},
        {true, "MergeDefault", "MergeDefaultValue", DbType::Text, 255},
        {true, "Cache", "DateAdded", DbType::Date, 0},      {true, "Issue", "HTML", DbType::Memo, 0},
        {true, "IssueContent", "Link", DbType::YesNo, 0},   {false, "Activity", "Body", DbType::Memo, 0},
        {false, "Activity", "Processed", DbType::YesNo, 0}, {false, "Activity", "BodyLength", DbType::Long, 0},
    };
    for (const auto &e : expected) {
        // A name that is missing from the table has already been reported by field() before type
        // and size are compared.
        const Db::Field f = field(e.main ? main : reply, e.table, e.field);
        EXPECT_EQ(f.type, e.type) << e.table.toStdString() << "." << e.field.toStdString();
        EXPECT_EQ(f.size, e.size) << e.table.toStdString() << "." << e.field.toStdString();
    }
    // MailingListID is part of two indexes of Member but is not its key, so the flag must not be
    // set just because a field is indexed.
    EXPECT_TRUE(field(main, "Member", "MemberID").key);
    EXPECT_FALSE(field(main, "Member", "MailingListID").key);
}

TEST(Schema, NewRowsGetTheDefaultsWritersRelyOn)
{
    Db main = DbFixture::createMain();
    // The window is two seconds wider on each side than the inserts themselves, which allows for
    // stored times that hold whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // Each add names only a few fields, so the others have to come from the defaults. It returns
    // the id of the new row, which the look-ups below use and which links the issue to its
    // publication.
    const qint64 member = main.add("Member", {{"MailingListID", 1}, {"Email", "a@b.c"}});
    const qint64 publication = main.add("Publication", {{"PublicationName", "News"}});
    const qint64 issue = main.add("Issue", {{"PublicationID", publication}});
    const qint64 content = main.add("Content", {{"ContentName", "Story"}});
    const qint64 cache = main.add("Cache", {{"CacheName", "x.gif"}});
    // A row with no values given at all, so whatever it holds was filled in by the database.
    const qint64 failure = main.add("Failure", {});
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);

    const auto m = main.seek("Member", "MemberID", {member});
    EXPECT_EQ(m->value("_Status").toInt(), MemberStatus::Subscribed);
    EXPECT_EQ(m->value("_TextOnly").toInt(), 0);
    EXPECT_TRUE(m->value("_DateRemoved").isNull());
    EXPECT_EQ(main.seek("Publication", "PublicationID", {publication})->value("PublicationTypeID").toInt(), PublicationType::Newsletter);
    EXPECT_EQ(main.seek("Issue", "IssueID", {issue})->value("ContentStyle").toInt(), ContentStyle::Template);
    const auto f = main.seek("Failure", "FailureID", {failure});
    EXPECT_EQ(f->value("IssueID").toInt(), 0);
    EXPECT_EQ(f->value("FailureCode").toInt(), 0);

    // Creation times are the local date and time, in the ISO form of every other date.
    const QVariant dates[] = {main.seek("Content", "ContentID", {content})->value("DateCreated"),
                              main.seek("Cache", "CacheID", {cache})->value("DateAdded"), f->value("FailureDate")};
    for (const QVariant &d : dates) {
        // The pattern has to fit exactly. A text with a T between date and time, or with
        // milliseconds, gives an invalid QDateTime and stops at the ASSERT.
        const QDateTime when = QDateTime::fromString(d.toString(), "yyyy-MM-dd HH:mm:ss");
        ASSERT_TRUE(when.isValid()) << d.toString().toStdString();
        // Cuts the lower limit to the full second, as the stored value has no milliseconds. A
        // limit of 10:00:03.700 becomes 10:00:03.000, so a row stamped 10:00:03 is not judged too
        // early.
        EXPECT_GE(when, before.addMSecs(-before.time().msec()));
        EXPECT_LE(when, after);
    }
}

TEST(Schema, AddressesAndNamesCompareWithoutRegardToCase)
{
    Db main = DbFixture::createMain();
    // These rows feed the mailing query at the end. On list 1 Pat has the default status, Kim has
    // status 1 but also a Removal row, and Sam has status 2. The second Pat belongs to list 2.
    main.add("Member", {{"MailingListID", 1}, {"Email", "Pat@Example.org"}, {"FirstName", "Pat"}, {"LastName", "Lee"}});
    main.add("Member", {{"MailingListID", 2}, {"Email", "pat@example.org"}, {"_Status", 1}});
    main.add("Member", {{"MailingListID", 1}, {"Email", "kim@example.org"}, {"_Status", 1}});
    main.add("Member", {{"MailingListID", 1}, {"Email", "sam@example.org"}, {"_Status", 2}});
    main.add("Removal", {{"MailingListID", 1}, {"Email", "KIM@EXAMPLE.ORG"}});
    main.add("Group", {{"GroupName", "Board"}, {"MailingListID", 1}});

    // The same address differing in case is the same member of a list, and a member of two lists.
    EXPECT_TRUE(main.seek("Member", "MailingListIDEmail", {1, "PAT@example.ORG"}));
    // The statement uses a plain =, so ignoring case comes from the database and not from the SQL.
    // Both spellings of the address match, one on each list, which gives 2.
    EXPECT_EQ(main.scalar("SELECT count(*) FROM \"Member\" WHERE \"Email\" = ?", {"pat@EXAMPLE.org"}).toInt(), 2);
    EXPECT_TRUE(main.seek("Member", "MailingListIDFirstNameLastName", {1, "PAT", "lee"}));
    EXPECT_TRUE(main.seek("Removal", "MailingListIDEmail", {1, "kim@example.org"}));
    EXPECT_EQ(main.scalar("SELECT \"GroupID\" FROM \"Group\" WHERE \"GroupName\" = ?", {"board"}).toInt(), 1);

    // Who gets mail on list 1: status 0 or 1 and no Removal row for the address, whatever its case.
    const auto rows = main.rows("SELECT \"Email\", \"_Status\" FROM \"Member\" m WHERE m.\"MailingListID\" = 1 AND NOT EXISTS "
                                "(SELECT 1 FROM \"Removal\" r WHERE r.\"MailingListID\" = m.\"MailingListID\" AND r.\"Email\" = m.\"Email\") "
                                "ORDER BY \"Email\"");
    // The query has already dropped Kim, whose Removal row is in capitals, and CanReceiveMail now
    // drops Sam. The address that is left keeps the spelling it was stored with, since case is
    // ignored in comparing and not changed in storing.
    QStringList mailed;
    for (const auto &r : rows)
        if (CanReceiveMail(r.value(1).toInt()))
            mailed << r.value(0).toString();
    EXPECT_EQ(mailed, QStringList{"Pat@Example.org"});
}

TEST(Schema, CodedValues)
{
    // Only 0 and 1 get mail. The values -1 and 7 show that a status outside the known range is
    // refused and not let through.
    const struct {
        int status;
        bool mailed;
    } statuses[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {7, false}};
    for (const auto &s : statuses)
        EXPECT_EQ(CanReceiveMail(s.status), s.mailed) << s.status;

    // A user field has a name that neither starts with an underscore nor belongs to the built-in
    // ones. "notes" shows that the built-in names are matched without regard to case, and an empty
    // name is not a user field.
    const struct {
        const char *name;
        bool user;
    } fields[] = {{"_Extra", false}, {"Company", true}, {"Notes", false}, {"notes", false}, {"BirthDay", false},
                  {"Email", false},  {"Greeting", false}, {"Region", true}, {"", false}};
    for (const auto &f : fields)
        EXPECT_EQ(IsUserField(f.name), f.user) << f.name;

    // Null comes in two forms here, a QVariant without a type and a Null of type QString, and both
    // must count as the default area. So do the empty text and "(default)" in either spelling.
    const struct {
        QVariant area;
        bool isDefault;
    } areas[] = {{QVariant(), true}, {QVariant(QMetaType::fromType<QString>()), true}, {"", true},
                 {"(default)", true}, {"(Default)", true}, {"Sidebar", false}};
    for (const auto &a : areas)
        EXPECT_EQ(IsDefaultContentArea(a.area), a.isDefault) << a.area.toString().toStdString();

    // An article stored with a Null area reads back as the default area.
    Db main = DbFixture::createMain();
    const qint64 id = main.add("IssueContent", {{"IssueID", 1}, {"ContentArea", QVariant()}});
    EXPECT_TRUE(IsDefaultContentArea(main.seek("IssueContent", "IssueContentID", {id})->value("ContentArea")));
}

TEST(Schema, FixedRowsOfTheSetUp)
{
    Db main = DbFixture::createMain();
    Db reply = DbFixture::createReply();
    // The sorting makes row i belong to entry i of the arrays below, so the ids there have to stay
    // in ascending order.
    const auto types = reply.rows("SELECT \"EmailTypeID\", \"EmailType\" FROM \"EmailType\" ORDER BY \"EmailTypeID\"");
    // Has to stop the test on a wrong count, because the loop below reads six rows by index.
    ASSERT_EQ(types.size(), 6);
    const int ids[] = {EmailType::NotRecognized, EmailType::Ignored, EmailType::Removed, EmailType::Subscribed,
                       EmailType::Bounceback, EmailType::Office};
    const char *names[] = {"Not Recognized", "Ignored", "Removed", "Subscribed", "Bounceback", "Office"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(types[i].value(0).toInt(), ids[i]);
        EXPECT_EQ(types[i].value(1).toString(), names[i]);
    }
    EXPECT_TRUE(main.seek("ContentType", "ContentTypeID", {ContentType::CalendarActivity}));
    EXPECT_TRUE(main.seek("ContentType", "ContentTypeID", {ContentType::Article}));
    // A new main database has its content types but no mailing list, so code that opens it must
    // cope with an empty list table.
    EXPECT_EQ(main.scalar("SELECT count(*) FROM \"MailingList\"").toInt(), 0);
}

TEST(Schema, ReplyFetchedTwiceIsFoundByItsFourValues)
{
    Db reply = DbFixture::createReply();
    const QDateTime received(QDate(2025, 4, 2), QTime(9, 15, 0));
    // The values stand in the order of the index fields: list, message id, time received and body
    // length.
    const QVariantList key = {3, "<abc@mail.example>", received, 120};
    // Proves that the row is not there beforehand, so the hit after the add can only come from the
    // added row.
    ASSERT_FALSE(reply.seek("Activity", "MailingListMessageIDReceivedBodyLength", key));
    reply.add("Activity", {{"MailingListID", 3}, {"MessageID", "<abc@mail.example>"}, {"Received", received},
                           {"BodyLength", 120}, {"Processed", false}});
    EXPECT_TRUE(reply.seek("Activity", "MailingListMessageIDReceivedBodyLength", key));
    // All four values have to agree. A body of 121 instead of 120 is another message, and so is
    // one received a second later.
    EXPECT_FALSE(reply.seek("Activity", "MailingListMessageIDReceivedBodyLength", {3, "<abc@mail.example>", received, 121}));
    EXPECT_FALSE(reply.seek("Activity", "MailingListMessageIDReceivedBodyLength", {3, "<abc@mail.example>", received.addSecs(1), 120}));
    // Processed was stored as false and is found by comparing with 0, the form in which SQL
    // statements have to ask for it.
    EXPECT_EQ(reply.scalar("SELECT count(*) FROM \"Activity\" WHERE \"Processed\" = 0").toInt(), 1);
}

TEST(Schema, ActivityCalendarListsEachDatedOccurrence)
{
    Db main = DbFixture::createMain();
    const qint64 walk = main.add("Activity", {{"PublicationID", 5}, {"ActivityName", "Walk"}});
    const qint64 talk = main.add("Activity", {{"PublicationID", 5}, {"ActivityName", "Talk"}});
    // One date carries a time and the others are plain dates, so the calendar has to cope with
    // both forms.
    main.add("ActivityInstance", {{"ActivityID", walk}, {"ActivityDate", QDateTime(QDate(2025, 6, 2), QTime(7, 0))}});
    main.add("ActivityInstance", {{"ActivityID", walk}, {"ActivityDate", QDate(2025, 6, 9)}});
    // The id is kept because the calendar row is expected to carry the id of the instance it
    // stands for. Nothing is ever added to ActivityCalendar itself in this test, so its rows must
    // follow from ActivityInstance.
    const qint64 third = main.add("ActivityInstance", {{"ActivityID", talk}, {"ActivityDate", QDate(2025, 6, 4)}});

    // date() cuts off the time, so 7 o'clock on 2 June compares as 2025-06-02 with the limits,
    // which are text in the same form. Walk on 9 June lies after 7 June and drops out. Walk on the
    // 2nd and Talk on the 4th remain, in that order.
    const auto rows = main.rows("SELECT c.\"ActivityCalendarID\", a.\"ActivityName\", date(c.\"ActivityDate\") FROM \"ActivityCalendar\" c "
                                "INNER JOIN \"Activity\" a ON c.\"ActivityID\" = a.\"ActivityID\" "
                                "WHERE date(c.\"ActivityDate\") BETWEEN ? AND ? ORDER BY c.\"ActivityDate\"",
                                {"2025-06-01", "2025-06-07"});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(1).toString(), "Walk");
    EXPECT_EQ(rows[0].value(2).toString(), "2025-06-02");
    EXPECT_EQ(rows[1].value(0).toLongLong(), third);
}

TEST(Setup, MakesTheDataFolderAndBothDatabasesOnce)
{
    const QString folder = Folders::defaultDataFolder();
    // The test needs a home without a data folder. If one were there, the list of created paths
    // would lack it and the comparison below would say nothing about a first run.
    ASSERT_FALSE(QFileInfo::exists(folder));
    const modSetup::Result first = modSetup::PrepareDataFolder();
    EXPECT_EQ(first.folder, folder);
    // The paths come in the order of creation: the folder first, as the files need it, then the
    // two databases and the graphics archive.
    EXPECT_EQ(first.created, (QStringList{folder, folder + "bvn.mdb", folder + "response.mdb", folder + "graphics.zip"}));

    {
        // Both connections are open at once and so need different names. They are closed before
        // the files are hashed and the set-up runs again, so nothing of this check is still at
        // work on the files.
        Db main = Db::open(folder + "bvn.mdb", "check.main");
        Db reply = Db::open(folder + "response.mdb", "check.reply");
        EXPECT_TRUE(main.hasTable("ActivityCalendar"));
        EXPECT_EQ(reply.scalar("SELECT count(*) FROM \"EmailType\"").toInt(), 6);
        main.close();
        reply.close();
    }
    // Taken after the check above, so that only the second run lies between the two hashes of each
    // file.
    const QByteArray mainHash = fileHash(folder + "bvn.mdb");
    const QByteArray replyHash = fileHash(folder + "response.mdb");
    // Running the set-up again must be harmless to existing data: it reports nothing created and
    // both databases keep every byte.
    const modSetup::Result second = modSetup::PrepareDataFolder();
    EXPECT_TRUE(second.created.isEmpty());
    EXPECT_EQ(fileHash(folder + "bvn.mdb"), mainHash);
    EXPECT_EQ(fileHash(folder + "response.mdb"), replyHash);
    // The full listing, which QDir sorts by name, also shows that no temporary file is left in the
    // folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"bvn.mdb", "graphics.zip", "response.mdb"}));
}

TEST(Setup, MakesOnlyWhatIsMissingWhereTheRegistrySays)
{
    const QString mine = TestEnvironment::home() + "elsewhere/";
    QDir().mkpath(mine);
    // The text is no database at all. That it survives shows that a file of this name is left
    // alone because it exists, whatever it contains.
    QFile kept(mine + "bvn.mdb");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("not touched");
    kept.close();
    // A half-built file left by an interrupted run is no obstacle.
    QFile leftover(mine + "response.mdb.new");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("junk");
    leftover.close();

    // The folder was made above, before its path goes into the registry, because a path that does
    // not exist would not be used.
    Registry::write(Registry::Root::CurrentUser, "Software\\BVN\\2.0\\Settings", "DatabaseFolder", mine, Registry::String);
    const modSetup::Result result = modSetup::PrepareDataFolder();
    EXPECT_EQ(result.folder, mine);
    // Neither the folder nor bvn.mdb is listed, since both were there already. Only the two files
    // that had to be made are reported.
    EXPECT_EQ(result.created, (QStringList{mine + "response.mdb", mine + "graphics.zip"}));
    QFile check(mine + "bvn.mdb");
    check.open(QIODevice::ReadOnly);
    EXPECT_EQ(check.readAll(), "not touched");
    // No leftover may remain, and its junk must not have ended up in the new database either. The
    // lines below open that file and find a real table in it.
    EXPECT_FALSE(QFileInfo::exists(mine + "response.mdb.new"));
    Db reply = Db::open(mine + "response.mdb", "check.reply");
    EXPECT_TRUE(reply.hasTable("Phrase"));
    reply.close();

    // A folder named in the registry that does not exist is passed over.
    Registry::write(Registry::Root::CurrentUser, "Software\\BVN\\2.0\\Settings", "DatabaseFolder",
                    TestEnvironment::home() + "gone", Registry::String);
    // Falls back to the default folder and does not create the one named in the registry.
    EXPECT_EQ(modSetup::DataFolder(), Folders::defaultDataFolder());
}
