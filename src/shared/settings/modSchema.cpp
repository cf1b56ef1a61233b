/*
 * Holds the layout of two SQLite databases as data (tables, columns and indexes) and turns that
 * data into the SQL that creates them. The two layouts are built on first use, kept for the rest
 * of the run and handed out by reference, so the SQL builders and the name lookup work on the same
 * lists. Creating a database runs the generated statements first and then adds the fixed rows that
 * coded values refer to, within one transaction. Type definitions, name quoting and stored index
 * names come from Db. A few small predicates sit beside the layout and decide what a member
 * status, a content area or a Member column name means.
 */
#include "shared/settings/modSchema.h"

namespace {

const QString Key = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); // a deleted row's id never returns
const QString FixedKey = QStringLiteral("INTEGER PRIMARY KEY");          // coded values, written by the set-up
const QString Long = QStringLiteral("INTEGER");
// A row added without such a column reads 0, which is a coded value and not "unknown":
// Member._Status 0 is Subscribed, Issue.ContentStyle 0 is Template and PublicationTypeID 0 is
// Newsletter.
const QString LongZero = QStringLiteral("INTEGER DEFAULT 0");
const QString Date = QStringLiteral("DATETIME");
// SQLite takes an expression as a default only in parentheses and works it out at each insert,
// here as local time. It refuses such a default in ALTER TABLE ADD COLUMN when the table has rows,
// so a column of this kind cannot simply be added to a filled table.
const QString Now = QStringLiteral("DATETIME DEFAULT (datetime('now', 'localtime'))");

// These three take their definitions from Db. A change there reaches tables created afterwards; a
// table that exists keeps the definition it was created with.
QString text(int size = 255) { return Db::columnDefinition(DbType::Text, size); }
QString memo() { return Db::columnDefinition(DbType::Memo); }
QString yesNo() { return Db::columnDefinition(DbType::YesNo); }

// Link columns such as GroupMember.MemberID are plain INTEGER without a REFERENCES clause, so
// SQLite neither checks them nor removes dependent rows. Code that deletes a member or a group
// must itself see to the rows that point at it.
QList<modSchema::TableDef> buildMainTables()
{
    using modSchema::TableDef;
    // Each entry gives the table name, its columns and its indexes, and {} in the last place means
    // no index. The field order within an index counts: MailingListIDEmail serves a search by
    // list, or by list and address, but not one by address alone, which is why Member has an index
    // on Email as well.
    return {
        TableDef{QStringLiteral("MailingList"),
                 {{"MailingListID", Key}, {"MailingListName", text()}},
                 {{"MailingListName", {"MailingListName"}}}},
        TableDef{QStringLiteral("Member"),
                 {{"MemberID", Key},
                  {"MailingListID", Long},
                  {"Email", text()},
                  {"FullName", text()},
                  {"FirstName", text(50)},
                  {"LastName", text(75)},
                  {"Greeting", text()},
                  {"DateOfBirth", Date},
                  {"BirthMonth", Long},
                  {"BirthDay", Long},
                  {"Notes", memo()},
                  {"_TextOnly", yesNo()},
                  {"_Status", LongZero},
                  {"_DateEntered", Date},
                  {"_DateRemoved", Date},
                  {"_SourceID", Long}},
                 {{"MailingListIDEmail", {"MailingListID", "Email"}},
                  {"MailingListIDFirstNameLastName", {"MailingListID", "FirstName", "LastName"}},
                  {"Email", {"Email"}},
                  {"LastName", {"LastName"}},
                  {"FirstName", {"FirstName"}},
                  {"BirthMonth", {"BirthMonth"}},
                  {"BirthDay", {"BirthDay"}},
                  // The member list reads a list's members a page at a time in the order of a
                  // column, and counts them by status.
                  {"MailingListIDLastName", {"MailingListID", "LastName"}},
                  {"MailingListIDFirstName", {"MailingListID", "FirstName"}},
                  {"MailingListIDGreeting", {"MailingListID", "Greeting"}},
                  {"MailingListIDStatus", {"MailingListID", "_Status"}}}},
        TableDef{QStringLiteral("Removal"),
                 {{"RemovalID", Key}, {"MailingListID", Long}, {"Email", text()}},
                 {{"MailingListIDEmail", {"MailingListID", "Email"}}}},
        TableDef{QStringLiteral("Group"),
                 {{"GroupID", Key}, {"GroupName", text()}, {"MailingListID", Long}, {"PreviewGroup", yesNo()}},
                 {}},
        TableDef{QStringLiteral("GroupMember"),
                 {{"GroupID", Long}, {"MemberID", Long}},
                 {{"GroupIDMemberID", {"GroupID", "MemberID"}}, {"MemberID", {"MemberID"}}}},
        TableDef{QStringLiteral("Publication"),
                 {{"PublicationID", Key}, {"PublicationName", text()}, {"PublicationTypeID", LongZero}},
                 {}},
        TableDef{QStringLiteral("Issue"),
                 {{"IssueID", Key},
                  {"PublicationID", Long},
                  {"IssueName", text()},
                  {"IssueSubtitle", text()},
                  {"IssueDate", Date},
                  {"SubjectLine", text()},
                  {"TemplateID", Long},
                  {"ContentStyle", LongZero},
                  {"HTML", memo()},
                  {"Text", memo()},
                  {"Attachment", text()},
                  {"PreviousIssuesPage", yesNo()},
                  {"WebFileName", text()},
                  {"LocationOnline", text()},
                  {"Unsent", yesNo()}},
                 {}},
        TableDef{QStringLiteral("IssueContent"),
                 {{"IssueContentID", Key},
                  {"IssueID", Long},
                  {"ContentID", Long},
                  {"Title", text()},
                  {"ContentArea", text()},
                  {"Order", Long},
                  {"HTMLSubtemplate", text()},
                  {"DisplayInHTMLContentAreaList", yesNo()},
                  {"DisplayInTextContentAreaList", yesNo()},
                  {"BackToTop", yesNo()},
                  {"ShowTitle", yesNo()},
                  {"Link", yesNo()},
                  {"BackColor", Long},
                  {"TextColor", Long}},
                 {}},
        TableDef{QStringLiteral("Content"),
                 {{"ContentID", Key},
                  {"ContentName", text()},
                  {"AuthorID", Long},
                  {"ContentTypeID", Long},
                  {"DateCreated", Now},
                  {"RTF", memo()},
                  {"HTML", memo()},
                  {"Text", memo()},
                  {"KeepFont", yesNo()},
                  {"UseWidths", yesNo()}},
                 {}},
        // HTMLSubtemplate: the subtemplate file that frames reused content of this kind.
        TableDef{QStringLiteral("ContentType"),
                 {{"ContentTypeID", FixedKey}, {"Description", text()}, {"HTMLSubtemplate", text()}},
                 {}},
        TableDef{QStringLiteral("Author"),
                 {{"AuthorID", Key}, {"AuthorName", text()}},
                 {{"AuthorName", {"AuthorName"}}}},
        TableDef{QStringLiteral("Template"),
                 {{"TemplateID", Key}, {"TemplateName", text()}},
                 {}},
        TableDef{QStringLiteral("MergeDefault"),
                 {{"MergeDefaultID", Key}, {"TemplateID", Long}, {"MergeDefaultField", text(255)}, {"MergeDefaultValue", text(255)}},
                 {{"TemplateIDMergeDefaultField", {"TemplateID", "MergeDefaultField"}}}},
        TableDef{QStringLiteral("Cache"),
                 {{"CacheID", Key},
                  {"CacheName", text()},
                  {"CacheType", Long},
                  {"MachineName", text()},
                  {"SourceLocation", text()},
                  {"SourceName", text()},
                  {"PublishLocation", text()},
                  {"PublishName", text()},
                  {"Link", text()},
                  {"DateAdded", Now}},
                 {}},
        TableDef{QStringLiteral("FTP"),
                 {{"FTPID", Key}, {"FTPName", text()}},
                 {{"FTPName", {"FTPName"}}}},
        TableDef{QStringLiteral("PVN"),
                 {{"PVN_ID", Key},
                  {"AccountName", text(255)},
                  {"UseWebSite", yesNo()},
                  {"UseEmail", yesNo()},
                  {"UseAltEmail", yesNo()},
                  {"AltEmail", text(100)}},
                 {}},
        TableDef{QStringLiteral("IssueMember"),
                 {{"IssueID", Long}, {"Email", text()}, {"When", Date}},
                 {{"IssueIDEmail", {"IssueID", "Email"}}}},
        TableDef{QStringLiteral("Session"),
                 {{"IssueID", Long}, {"Start", Date}, {"End", Date}, {"Successful", Long}, {"Failure", Long}},
                 {}},
        TableDef{QStringLiteral("Failure"),
                 {{"FailureID", Key}, {"IssueID", LongZero}, {"MemberID", LongZero}, {"FailureCode", LongZero}, {"FailureDate", Now}},
                 {{"IssueID", {"IssueID"}}, {"FailureCode", {"FailureCode"}}, {"FailureDate", {"FailureDate"}}}},
        TableDef{QStringLiteral("Activity"),
                 {{"ActivityID", Key},
                  {"PublicationID", Long},
                  {"ContentID", Long},
                  {"ActivityName", text()},
                  {"Location", text()},
                  {"ActivityTime", text()},
                  {"ActivityEndTime", text()}},
                 {}},
        TableDef{QStringLiteral("ActivityInstance"),
                 {{"ActivityInstanceID", Key}, {"ActivityID", Long}, {"ActivityDate", Date}},
                 {}},
        // The replies whose member changes are made, saved in this file with the changes, so that
        // a change is made once even when the reply's own Processed mark was not saved with it,
        // and whatever copy of response.mdb is in place. A reply is named by Digest, a digest of
        // its message (what response.mdb holds of it, its header block and its text included),
        // whatever its row: a reply database made anew numbers its rows from 1 again and may hold
        // a message fetched again under another number, and an older copy put back holds replies
        // done since it was made. The rows are kept for good; those of an earlier version have no
        // Digest and name the reply by its row and date.
        TableDef{QStringLiteral("ProcessedReply"),
                 {{"EmailID", Long}, {"MailingListID", Long}, {"MessageID", text()}, {"Received", Date}, {"Digest", text(64)}},
                 {{"EmailID", {"EmailID"}}, {"Digest", {"Digest"}}}},
        // The confirmation jobs of response processing saved with the changes they confirm and
        // not yet put into the hand-over folder (modHandOver's staged jobs).
        TableDef{QStringLiteral("ConfirmationJob"),
                 {{"ConfirmationJobID", Key}, {"MailingListID", Long}},
                 {}},
        // A member import under way: its row is written with the import's first transaction,
        // its count of records done with every later one, and deleted with the last, so that
        // a start that finds a row can say that an import was cut off and how far it went.
        TableDef{QStringLiteral("MemberImport"),
                 {{"MemberImportID", Key},
                  {"MailingListID", Long},
                  {"MailingListName", text()},
                  {"FileName", memo()},
                  {"Started", Date},
                  {"Records", LongZero},
                  {"Done", LongZero}},
                 {}},
    };
}

// The reply file has a table Activity of its own, with other columns than the Activity of the main
// file. The shared name does no harm in separate files, but a lookup by name must be given the
// list of the right database.
QList<modSchema::TableDef> buildReplyTables()
{
    using modSchema::TableDef;
    return {
        TableDef{QStringLiteral("Activity"),
                 {{"EmailID", Key},
                  {"MailingListID", Long},
                  {"Received", Date},
                  {"From", text()},
                  {"Subject", text()},
                  {"MessageID", text()},
                  {"Headers", memo()},
                  {"Body", memo()},
                  {"BodyLength", Long},
                  {"SenderName", text()},
                  {"Greeting", text()},
                  {"RecognizedEmail", text()},
                  {"EmailCollection", text()},
                  {"EmailTypeID", Long},
                  {"SendResponse", yesNo()},
                  {"SendNewsletter", yesNo()},
                  {"Processed", yesNo()}},
                 {{"MailingListMessageIDReceivedBodyLength", {"MailingListID", "MessageID", "Received", "BodyLength"}}}},
        TableDef{QStringLiteral("EmailType"),
                 {{"EmailTypeID", FixedKey}, {"EmailType", text()}},
                 {}},
        // The phrase editor relies on MailingListID being the first field.
        TableDef{QStringLiteral("Phrase"),
                 {{"MailingListID", Long},
                  {"EmailTypeID", Long},
                  {"Phrase", text()},
                  {"InSubjectLine", yesNo()},
                  {"InBodyFirstLine", yesNo()},
                  {"InBody", yesNo()},
                  {"InSenderAddress", yesNo()}},
                 {}},
    };
}

}

namespace modSchema {

bool CanReceiveMail(int status)
{
    // Both bounds are exclusive: -1 fails, 0 and 1 pass, 2 fails, and so does a higher count such
    // as 5. The table Removal is not consulted, so a caller must check the address there itself.
    return status > MemberStatus::Removed && status < MemberStatus::BouncebackRemoval;
}

bool IsDefaultContentArea(const QVariant &contentArea)
{
    // An absent value and a database NULL both count as the default area, as does an empty text
    // below.
    if (!contentArea.isValid() || contentArea.isNull())
        return true;
    const QString area = contentArea.toString();
    // Upper and lower case are treated alike, so "(Default)" matches, but spaces are not trimmed:
    // " (default)" is taken as an area of its own.
    return area.isEmpty() || area.compare(DefaultContentArea, Qt::CaseInsensitive) == 0;
}

bool IsUserField(const QString &memberField)
{
    // Keep this list in step with the Member columns in buildMainTables. A new system column whose
    // name has no leading underscore must be added here too, or it will be taken for a field the
    // user made.
    static const QStringList systemFields = {
        QStringLiteral("MemberID"), QStringLiteral("MailingListID"), QStringLiteral("Email"), QStringLiteral("FullName"),
        QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("Greeting"), QStringLiteral("DateOfBirth"),
        QStringLiteral("BirthMonth"), QStringLiteral("BirthDay"), QStringLiteral("Notes")};
    // The underscore alone marks _Status, _SourceID and the like as system fields, so they need no
    // place in the list. An empty name is no field at all.
    if (memberField.isEmpty() || memberField.startsWith(QLatin1Char('_')))
        return false;
    // SQLite compares column names without regard to case, so "email" is the same column as
    // "Email" and must be refused as well.
    return !systemFields.contains(memberField, Qt::CaseInsensitive);
}

const QList<TableDef> &MainTables()
{
    // The language runs this initialisation once, even when threads make the first call together.
    // It copies the string constants at the top of the file, so the first call must not come from
    // another file's static initialiser, which may run before those constants exist.
    static const QList<TableDef> tables = buildMainTables();
    return tables;
}

const QList<TableDef> &ReplyTables()
{
    static const QList<TableDef> tables = buildReplyTables();
    return tables;
}

// Compares names without regard to case, as SQLite does. The result points into the list passed
// in, so that list must outlive the pointer and stay unchanged; a temporary list would leave it
// dangling. MainTables() and ReplyTables() meet this. The result is null when no table has the
// name, and callers must test for that.
const TableDef *FindTable(const QList<TableDef> &tables, const QString &name)
{
    for (const TableDef &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// For GroupMember this gives CREATE TABLE with the columns GroupID INTEGER and MemberID INTEGER,
// each name passed through Db::quoteName. Without IF NOT EXISTS, SQLite reports an error when the
// table is already there.
QString CreateTableSql(const TableDef &table)
{
    QStringList columns;
    // Quoting is needed because the layouts use SQL keywords as names, among them Group, Order,
    // When and End. The definition goes in unquoted and so must be valid SQL as it stands.
    for (const ColumnDef &c : table.columns)
        columns << Db::quoteName(c.name) + QLatin1Char(' ') + c.definition;
    // The form of arg with two arguments fills both places in one pass, so a "%2" inside a name
    // would not be taken for a place to fill.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(Db::quoteName(table.name), columns.join(QStringLiteral(", ")));
}

// The indexes are not UNIQUE: they speed up searches but do not stop the same address from
// standing twice in one list. Code that adds rows must look for duplicates itself. A table without
// indexes gives an empty list.
QStringList CreateIndexSql(const TableDef &table)
{
    QStringList statements;
    for (const IndexDef &i : table.indexes) {
        QStringList fields;
        for (const QString &f : i.fields)
            fields << Db::quoteName(f);
        // SQLite keeps index names unique across the whole database, not per table. Member and
        // Removal both have an index MailingListIDEmail, so the stored name is formed from the
        // table name and the index name together; with the bare name the second statement would
        // fail.
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(Db::quoteName(Db::storedIndexName(table.name, i.name)), Db::quoteName(table.name),
                               fields.join(QStringLiteral(", ")));
    }
    return statements;
}

// The view stores nothing and shows the current rows of ActivityInstance, with the row id under
// another name. SQLite does not let rows be written through a view without triggers, so changes
// must go to ActivityInstance.
QString CreateActivityCalendarSql()
{
    return QStringLiteral("CREATE VIEW [ActivityCalendar] AS SELECT [ActivityInstanceID] AS [ActivityCalendarID], "
                          "[ActivityID], [ActivityDate] FROM [ActivityInstance]");
}

QStringList MainSchemaSql()
{
    QStringList statements;
    // Each table comes directly before its own indexes, because CREATE INDEX fails when its table
    // does not exist yet. The statements must be run in the order of the list.
    for (const TableDef &t : MainTables())
        statements << CreateTableSql(t) << CreateIndexSql(t);
    statements << CreateActivityCalendarSql();
    return statements;
}

QStringList ReplySchemaSql()
{
    QStringList statements;
    for (const TableDef &t : ReplyTables())
        statements << CreateTableSql(t) << CreateIndexSql(t);
    return statements;
}

// Opens no transaction of its own. A caller that needs the table and its indexes together or not
// at all must put a Db::Transaction around the call.
void CreateTable(const Db &db, const TableDef &table)
{
    db.exec(CreateTableSql(table));
    for (const QString &sql : CreateIndexSql(table))
        db.exec(sql);
}

void CreateMainDatabase(const Db &db)
{
    // SQLite takes CREATE statements into a transaction like any others. The commit stands last,
    // so it is reached only when every table, index and fixed row has gone in without an
    // exception.
    Db::Transaction transaction(db);
    for (const QString &sql : MainSchemaSql())
        db.exec(sql);
    // The ids are written out because the key column does not belong to a counter, and stored
    // content refers to these numbers. Giving a constant another value would change the meaning of
    // the rows in files that already exist. HTMLSubtemplate is not given here, so it starts as
    // NULL.
    const std::pair<int, QString> contentTypes[] = {
        {ContentType::Article, QStringLiteral("Article")},
        {ContentType::Announcement, QStringLiteral("Announcement")},
        {ContentType::CalendarActivity, QStringLiteral("Calendar Activity")},
    };
    for (const auto &[id, description] : contentTypes)
        db.add(QStringLiteral("ContentType"), {{QStringLiteral("ContentTypeID"), id}, {QStringLiteral("Description"), description}});
    transaction.commit();
}

void CreateReplyDatabase(const Db &db)
{
    Db::Transaction transaction(db);
    for (const QString &sql : ReplySchemaSql())
        db.exec(sql);
    // The first id is 0. SQLite stores an explicit 0 in an integer primary key as it is and picks
    // a number itself only for NULL, so NotRecognized keeps its code.
    const std::pair<int, QString> emailTypes[] = {
        {EmailType::NotRecognized, QStringLiteral("Not Recognized")},
        {EmailType::Ignored, QStringLiteral("Ignored")},
        {EmailType::Removed, QStringLiteral("Removed")},
        {EmailType::Subscribed, QStringLiteral("Subscribed")},
        {EmailType::Bounceback, QStringLiteral("Bounceback")},
        {EmailType::Office, QStringLiteral("Office")},
    };
    for (const auto &[id, name] : emailTypes)
        db.add(QStringLiteral("EmailType"), {{QStringLiteral("EmailTypeID"), id}, {QStringLiteral("EmailType"), name}});
    // The phrases a new list starts with: a list copies those of the lowest list id that has
    // any, and these stand below every real list. They recognise the replies the programs' own
    // links and confirmation mails ask for ("remove", "Subscribe") and the usual delivery-failure
    // reports, so a new user's first replies are sorted without a visit to the phrase editor.
    struct DefaultPhrase {
        int type;
        // Read below with fromLatin1, so a phrase may hold only characters of Latin-1.
        const char *phrase;
        // Where the phrase is looked for: these become InSubjectLine, InBodyFirstLine and
        // InSenderAddress. InBody has no flag here, as it is 0 for all the default phrases.
        bool subject, firstLine, sender;
    };
    // The phrases for removal and subscription are set for the subject and the first line, the
    // bounce reports for the subject, and the two mail system names for the sender's address. Mind
    // that "unsubscribe" contains "subscribe" when changing or adding phrases.
    const DefaultPhrase phrases[] = {
        {EmailType::Removed, "remove", true, true, false},
        {EmailType::Removed, "unsubscribe", true, true, false},
        {EmailType::Subscribed, "subscribe", true, true, false},
        {EmailType::Bounceback, "Undelivered Mail Returned to Sender", true, false, false},
        {EmailType::Bounceback, "Delivery Status Notification (Failure)", true, false, false},
        {EmailType::Bounceback, "Mail delivery failed", true, false, false},
        {EmailType::Bounceback, "failure notice", true, false, false},
        {EmailType::Bounceback, "Returned mail", true, false, false},
        {EmailType::Bounceback, "Undeliverable:", true, false, false},
        {EmailType::Bounceback, "MAILER-DAEMON", false, false, true},
        {EmailType::Bounceback, "postmaster", false, false, true},
    };
    // True is stored as -1, the value Access uses for Yes, so a query that compares with 1 would
    // miss these rows. Inside this function the name hides the yesNo() above, which gives a column
    // definition.
    const auto yesNo = [](bool on) { return on ? -1 : 0; };
    // For "MAILER-DAEMON" the row gets InSubjectLine 0, InBodyFirstLine 0, InBody 0 and
    // InSenderAddress -1, under list id 0.
    for (const DefaultPhrase &p : phrases)
        db.add(QStringLiteral("Phrase"), {{QStringLiteral("MailingListID"), DefaultPhrasesList},
                                          {QStringLiteral("EmailTypeID"), p.type},
                                          {QStringLiteral("Phrase"), QString::fromLatin1(p.phrase)},
                                          {QStringLiteral("InSubjectLine"), yesNo(p.subject)},
                                          {QStringLiteral("InBodyFirstLine"), yesNo(p.firstLine)},
                                          {QStringLiteral("InBody"), 0},
                                          {QStringLiteral("InSenderAddress"), yesNo(p.sender)}});
    transaction.commit();
}

}
