/*
 * Runs the Db layer against real SQLite files in the test's own folder: what it refuses to open,
 * how it stores and reads values, how it finds rows, and what it reports when a write cannot be
 * done. Most tests work on the small table T that scratch() makes; those that need real fields or
 * indexes take the main or reply schema from DbFixture. A second connection to the same file,
 * under another name, plays the other program. Connections are known by name, so a test that opens
 * several must keep their names apart. Failures are checked as BvnError numbers, mostly through
 * errorNumberOf().
 */
#include "shared/settings/Db.h"

#include "platform/BvnError.h"
#include "shared/settings/DbFixture.h"
#include "shared/settings/modDatabaseCheck.h"
#include "shared/settings/modSchema.h"
#include "support/SmallDisk.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Gives 0 when the action throws nothing, so a comparison with a DbErr value also fails when no
// error came, and "not 0" means that some error came. Only BvnError is caught; another exception
// leaves the helper and fails the test.
long errorNumberOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BvnError &e) {
        return e.number();
    }
    return 0;
}

// The look for T lets a test call this again on the same file and keep its rows. The NOCASE
// collation of Name matters to the tests: look-ups and a unique index on that field take "one" and
// "ONE" as equal.
Db scratch(const QString &connection = QStringLiteral("scratch"))
{
    Db db = DbFixture::createEmpty(QStringLiteral("scratch.db"), connection);
    if (!db.hasTable(QStringLiteral("T")))
        db.exec(QStringLiteral("CREATE TABLE \"T\" (\"TID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(255) COLLATE NOCASE, "
                               "\"N\" INTEGER, \"Flag\" BOOLEAN DEFAULT 0, \"When\" DATETIME)"));
    return db;
}

}

TEST(Db, OpenRefusesAMissingFileAndOneThatIsNoDatabase)
{
    const QString missing = DbFixture::folder() + "nothere.mdb";
    EXPECT_EQ(errorNumberOf([&] { Db::open(missing, "x"); }), DbErr::FileNotFound);
    EXPECT_FALSE(QFileInfo::exists(missing)); // no empty database left behind

    const QString text = DbFixture::folder() + "notes.mdb";
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EQ(errorNumberOf([&] { Db::open(text, "x"); }), DbErr::CannotOpen);
    // A refused open must also take its connection name out of Qt's list, or the name would stay
    // occupied. Both refused opens above used "x".
    EXPECT_FALSE(QSqlDatabase::contains("x"));
}

// What all three programs open: a file that is there but is no database of its kind is refused
// with the one text that names it, and is left byte for byte as it was.
TEST(Db, AFileThatIsNoDatabaseOfItsKindIsNamedAndLeftAsItWas)
{
    const QString path = DbFixture::folder() + "bvn.mdb";
    // ASSERT_TRUE returns from this lambda only, not from the test, and it compiles here because
    // the lambda returns nothing.
    const auto write = [&](const QByteArray &bytes) {
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto foreignDatabase = [&] {
        QFile::remove(path);
        Db::OpenOptions create;
        create.create = true;
        Db db = Db::open(path, QStringLiteral("foreign"), create);
        db.exec(QStringLiteral("CREATE TABLE Unrelated (x INTEGER)"));
        db.close();
    };
    // The damaged file starts with the correct 16 bytes of an SQLite header, the closing zero byte
    // included, and goes on with 4080 bytes of 0xff. A look at the header alone would take it for
    // a database. The foreign one is a sound SQLite file that merely lacks the expected tables, so
    // only the check of its kind can refuse it.
    const struct {
        const char *why;
        std::function<void()> make;
        bool engineRefuses; // Db::open itself refuses it, before the engine writes anything
    } cases[] = {
        {"empty", [&] { write(QByteArray()); }, true},
        {"text", [&] { write(QByteArray(4096, 'x')); }, true},
        {"a damaged database", [&] { write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff')); }, true},
        {"a database of another program", foreignDatabase, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        c.make();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The bytes are taken before the check and compared after it, so even a change to the file
        // header made by opening it would show. The file is closed in between, and the same QFile
        // is opened again for the second reading.
        const QByteArray before = f.readAll();
        f.close();
        try {
            modDatabaseCheck::CheckDatabaseFile(path, true);
            ADD_FAILURE() << "taken for a main database";
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), DbErr::CannotOpen);
            EXPECT_EQ(e.description(), QStringLiteral("The database file %1 cannot be read. It was left untouched.").arg(path));
        }
        // This runs before the second reading of the bytes, so the comparison covers the refused
        // open as well as the check.
        if (c.engineRefuses) {
            EXPECT_EQ(errorNumberOf([&] { Db::open(path, "x"); }), DbErr::CannotOpen);
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        f.close();
    }
    // The last case left the foreign database at this path; the main tables have to go into a new
    // file, not in beside its table.
    QFile::remove(path);
    {
        Db::OpenOptions create;
        create.create = true;
        Db db = Db::open(path, QStringLiteral("made"), create);
        modSchema::CreateMainDatabase(db);
        db.close();
    }
    EXPECT_NO_THROW(modDatabaseCheck::CheckDatabaseFile(path, true)) << "a main database as the set-up makes it";
    // The flag says which kind is expected, true for main and false for reply. The same sound file
    // passes as the one and is refused as the other.
    EXPECT_THROW(modDatabaseCheck::CheckDatabaseFile(path, false), BvnError) << "is no reply database";
}

TEST(Db, OpensSharedForThreePrograms)
{
    Db db = scratch();
    // With the write-ahead log, readers go on while another connection writes; the busy timeout
    // makes a second writer wait up to five seconds before it gets an error. Both are expected
    // from an open with default options.
    EXPECT_EQ(db.scalar("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(db.scalar("PRAGMA busy_timeout").toInt(), 5000);
    EXPECT_EQ(db.scalar("PRAGMA foreign_keys").toInt(), 0);
    EXPECT_EQ(QFileInfo(db.path()).fileName(), "scratch.db");
    db.close();
    EXPECT_FALSE(db.isOpen());
    // A query on a closed connection has to end in a BvnError like any other failure, not in an
    // empty value that a caller could take for a result.
    EXPECT_EQ(errorNumberOf([&] { db.scalar("SELECT 1"); }), DbErr::General);
}

TEST(Db, NewKeysComeFromTheDatabaseAndNeverReturn)
{
    Db db = scratch();
    EXPECT_EQ(db.add("T", {{"Name", "a"}}), 1);
    EXPECT_EQ(db.add("T", {{"Name", "b"}}), 2);
    EXPECT_EQ(db.add("T", {}), 3); // a row with every field at its default
    EXPECT_EQ(db.remove("T", "TID", 3), 1);
    // AUTOINCREMENT remembers the highest key ever given out. Row 3 is gone, yet the next key is
    // 4; a plain INTEGER PRIMARY KEY would give 3 again, and an id still stored elsewhere would
    // then point to the wrong row.
    EXPECT_EQ(db.add("T", {{"Name", "c"}}), 4);
    EXPECT_EQ(db.update("T", "TID", 1, {{"Name", "A"}, {"N", 7}}), 1);
    // The result is the number of rows changed, so a key that does not exist shows as 0 and not as
    // an error.
    EXPECT_EQ(db.update("T", "TID", 99, {{"Name", "none"}}), 0);
    const auto row = db.seek("T", "TID", {1});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("Name").toString(), "A");
    EXPECT_EQ(row->value("N").toInt(), 7);
    EXPECT_EQ(row->value("Flag").toInt(), 0);
}

TEST(Db, ValuesAreStoredAsEveryProgramReadsThem)
{
    Db db = scratch();
    // True is stored as -1, not as 1. Fractions of a second are cut off, so 14:05:09.700 becomes
    // 14:05:09, and a time alone gets the day 1899-12-30. A null QString is stored as an empty
    // text, whereas an invalid QVariant or a typed null one becomes Null.
    const struct {
        const char *what;
        QVariant value;
        const char *type;  // SQLite's storage class
        QVariant stored;
    } cases[] = {
        {"true", true, "integer", -1},
        {"false", false, "integer", 0},
        {"date and time", QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 700)), "text", "2025-03-01 14:05:09"},
        {"date alone", QDate(2025, 12, 31), "text", "2025-12-31 00:00:00"},
        {"time alone", QTime(7, 30), "text", "1899-12-30 07:30:00"},
        {"Empty", QVariant(), "null", QVariant()},
        {"typed Null", QVariant(QMetaType::fromType<QString>()), "null", QVariant()},
        {"null string", QVariant(QString()), "text", ""},
        {"empty string", QVariant(QStringLiteral("")), "text", ""},
        {"number", 42, "integer", 42},
        {"text", "O'Brien; DROP TABLE T", "text", "O'Brien; DROP TABLE T"},
    };
    for (const auto &c : cases) {
        const qint64 id = db.add("T", {{"When", c.value}});
        // The DATETIME column has numeric affinity in SQLite: it turns text that looks like a
        // number into one and leaves other text alone. The engine's typeof therefore shows how the
        // value really lies in the file, which the QVariant read back would not tell.
        const auto r = db.rows("SELECT typeof(\"When\"), \"When\" FROM \"T\" WHERE \"TID\" = ?", {id});
        ASSERT_EQ(r.size(), 1) << c.what;
        EXPECT_EQ(r[0].value(0).toString(), c.type) << c.what;
        // For the two Null cases the expected value is invalid, and the storage class "null" above
        // is the whole check.
        if (c.stored.isValid()) {
            EXPECT_EQ(r[0].value(1).toString(), c.stored.toString()) << c.what;
        }
    }
    EXPECT_TRUE(db.hasTable("T"));
}

// A row written by another program or an older file may hold Null in an id field: every read
// of the row gives 0, "none", as the programs store it themselves, so that no reader of an id
// meets a Null. Every other Null stays Null, and so does a figure the engine works out.
TEST(Db, ANullIdReadsAsZero)
{
    const Db main = DbFixture::createMain();
    const Db reply = DbFixture::createReply();
    const struct {
        const Db &db;
        const char *table;
        const char *field;
        const char *readBy; // one place the id is read
    } ids[] = {
        {main, "Issue", "TemplateID", "a card or an issue drawn with its template"},
        {main, "Issue", "PublicationID", "the tree's card and issue nodes"},
        {main, "IssueContent", "IssueID", "the articles of an issue"},
        {main, "IssueContent", "ContentID", "an article's text"},
        {main, "Content", "AuthorID", "the editor's author"},
        {main, "Content", "ContentTypeID", "the kind of a content item"},
        {main, "Publication", "PublicationTypeID", "the newsletters, calendars and cards of the tree"},
        {main, "MergeDefault", "TemplateID", "a template's merge defaults"},
        {main, "Member", "MailingListID", "the member lists"},
        {main, "Member", "_SourceID", "the member dialog's source"},
        {main, "Group", "MailingListID", "the groups of a list"},
        {main, "GroupMember", "GroupID", "a member's groups"},
        {main, "Session", "IssueID", "an issue's sending runs"},
        {main, "Activity", "ContentID", "a calendar event's text"},
        {main, "ActivityInstance", "ActivityID", "an event's dates"},
        {reply, "Activity", "EmailTypeID", "a reply's category"},
        {reply, "Phrase", "MailingListID", "the recognition phrases of a list"},
    };
    // A Null read as a whole number compares equal to 0: the Null itself must be gone.
    const auto zero = [](const QVariant &v) { return v.isValid() && !v.isNull() && v.toInt() == 0; };
    for (const auto &c : ids) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field + ": " + c.readBy);
        const QString table = Db::quoteName(QLatin1String(c.table));
        const QString field = Db::quoteName(QLatin1String(c.field));
        // The field is named with a Null value instead of being left out, so that a default of the
        // column cannot take its place.
        const qint64 row = c.db.add(QLatin1String(c.table), {{QLatin1String(c.field), QVariant()}});
        // IS NULL is worked out by the engine and proves that the file holds a Null. Without this,
        // a 0 written by add() would pass the reads below just as well.
        ASSERT_EQ(c.db.scalar("SELECT " + field + " IS NULL FROM " + table + " WHERE rowid = ?", {row}).toInt(), 1);
        const QList<QSqlRecord> rows = c.db.rows("SELECT * FROM " + table + " WHERE rowid = ?", {row});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(zero(rows[0].value(QLatin1String(c.field))));
        // The same field is read along each road in turn: rows() above, find() here and scalar()
        // below. The key given to find() is itself Null and must still match the stored Null,
        // although the reading then shows 0.
        const std::optional<QSqlRecord> found = c.db.find(QLatin1String(c.table), {QLatin1String(c.field)}, {QVariant()});
        ASSERT_TRUE(found);
        EXPECT_TRUE(zero(found->value(QLatin1String(c.field))));
        EXPECT_TRUE(zero(c.db.scalar("SELECT " + field + " FROM " + table + " WHERE rowid = ?", {row})));
    }

    // seek() is the remaining road. The row holds two Nulls, and only the one in the id field may
    // turn into 0.
    const qint64 issue = main.add("Issue", {{"IssueName", QVariant()}, {"TemplateID", QVariant()}});
    const std::optional<QSqlRecord> sought = main.seek("Issue", "IssueID", {issue});
    ASSERT_TRUE(sought);
    EXPECT_TRUE(zero(sought->value("TemplateID")));
    EXPECT_TRUE(sought->value("IssueName").isNull()) << "no id";
    // No issue has a negative key, so MAX has nothing to work on and gives Null. The result column
    // bears the name of an id field on purpose: the name alone must not turn a computed Null into
    // 0.
    EXPECT_TRUE(main.scalar("SELECT MAX(TemplateID) AS TemplateID FROM Issue WHERE IssueID < 0").isNull())
        << "a figure worked out of no row";
    const qint64 member = main.add("Member", {{"BirthMonth", QVariant()}});
    EXPECT_TRUE(main.rows("SELECT * FROM Member WHERE MemberID = ?", {member}).value(0).value("BirthMonth").isNull())
        << "a whole number that is no id";
    // MessageID ends like an id but holds text, so its Null has to stay; a rule that went by the
    // ending of the name would fail here.
    const qint64 answer = reply.add("Activity", {{"MessageID", QVariant()}});
    EXPECT_TRUE(reply.rows("SELECT * FROM Activity WHERE EmailID = ?", {answer}).value(0).value("MessageID").isNull())
        << "a text named as an id";
}

TEST(Db, SeekFindsByIndexWithoutRegardToCase)
{
    Db db = DbFixture::createMain();
    const qint64 ann = db.add("Member", {{"MailingListID", 1}, {"Email", "Ann@Example.com"}, {"LastName", "Zed"}});
    db.add("Member", {{"MailingListID", 1}, {"Email", "bob@example.com"}, {"LastName", "Young"}});
    db.add("Member", {{"MailingListID", 2}, {"Email", "ann@example.com"}});

    // The second argument of seek() names an index, not a field, and the keys follow the order of
    // the fields in that index: the list first, then the address. The same address is also on list
    // 2, so the list has to count for the right row to come back.
    auto found = db.seek("Member", "MailingListIDEmail", {1, "ANN@example.COM"});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value("MemberID").toLongLong(), ann);
    EXPECT_FALSE(db.seek("Member", "MailingListIDEmail", {3, "ann@example.com"}));
    EXPECT_TRUE(db.seek("Member", "mailinglistidemail", {"2", "ANN@EXAMPLE.COM"})); // names and numbers as text too

    // The key's index, and fewer keys than the index has fields (first in index order).
    ASSERT_TRUE(db.seek("Member", "MemberID", {ann}));
    // List 1 holds two members; Ann's address sorts before Bob's in the index, so hers is the row
    // expected.
    found = db.seek("Member", "MailingListIDEmail", {1});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value("Email").toString(), "Ann@Example.com");

    // A Null key finds a row whose field is Null.
    db.add("Member", {{"MailingListID", 4}});
    EXPECT_TRUE(db.seek("Member", "MailingListIDEmail", {4, QVariant()}));

    EXPECT_TRUE(db.find("Member", {"LastName"}, {"young"}));
    // All the fields given to find() must match together: Young is on list 1, so asking for list 2
    // finds nothing.
    EXPECT_FALSE(db.find("Member", {"LastName", "MailingListID"}, {"young", 2}));

    // An unknown index, three keys for an index of two fields, and no keys at all are errors, not
    // "not found". Which number they carry is left open here.
    EXPECT_NE(errorNumberOf([&] { db.seek("Member", "NoSuchIndex", {1}); }), 0);
    EXPECT_NE(errorNumberOf([&] { db.seek("Member", "MailingListIDEmail", {1, "a", "b"}); }), 0);
    EXPECT_NE(errorNumberOf([&] { db.seek("Member", "MailingListIDEmail", {}); }), 0);
}

TEST(Db, TransactionsCommitOrLeaveNothing)
{
    Db db = scratch();
    try {
        // The transaction lives inside the try block, so the exception destroys it, and so rolls
        // it back, before the handler and the count below are reached.
        Db::Transaction t(db);
        db.add("T", {{"Name", "lost"}});
        db.add("T", {{"Name", "lost too"}});
        throw BvnError(5, "cut off");
    } catch (const BvnError &) {
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"T\"").toInt(), 0);

    {
        Db::Transaction outer(db);
        db.add("T", {{"Name", "kept"}});
        {
            // A transaction begun inside another one that ends without commit takes back its own
            // row only; "kept", written before it, stays with the outer one. The inner commit
            // further down becomes final only through the outer commit.
            Db::Transaction inner(db);
            db.add("T", {{"Name", "inner, dropped"}});
        }
        {
            Db::Transaction inner(db);
            db.add("T", {{"Name", "inner, kept"}});
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(db.scalar("SELECT group_concat(\"Name\", '|') FROM (SELECT \"Name\" FROM \"T\" ORDER BY \"TID\")").toString(), "kept|inner, kept");

    // A transaction after a failed one starts afresh.
    {
        Db::Transaction t(db);
        db.add("T", {{"Name", "later"}});
        t.commit();
    }
    // The three rows are "kept", "inner, kept" and "later".
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"T\"").toInt(), 3);
}

TEST(Db, NamesAreCheckedBeforeTheyReachSql)
{
    Db db = DbFixture::createMain();
    // The list runs from an empty name and a leading blank to quoting signs, a tab and a name of
    // 65 characters. The good names below include one of 64, so the two together fix the limit at
    // exactly 64.
    const QString bad[] = {"", " Lead", "a.b", "a]b", "[x]", "x\" TEXT); DROP TABLE \"Member", "bang!", "back`tick",
                           "tab\there", QString(65, 'a')};
    for (const QString &name : bad) {
        EXPECT_FALSE(Db::isValidName(name)) << name.toStdString();
        EXPECT_EQ(errorNumberOf([&] { db.addField("Member", name, DbType::Text); }), DbErr::BadName) << name.toStdString();
        // add() builds its statement from field names too, so it has to refuse the same names as
        // addField(), and with the same number.
        EXPECT_EQ(errorNumberOf([&] { db.add("Member", {{name, 1}}); }), DbErr::BadName) << name.toStdString();
    }
    // One of the bad names closes the quote and goes on with a DROP TABLE; that Member is still
    // there shows that it was not run.
    EXPECT_TRUE(db.hasTable("Member"));

    // What users name their fields: blanks, reserved words, accents.
    const struct {
        QString name;
        int type;
        int size;
    } good[] = {{"Company", DbType::Text, 255}, {"Birth Place", DbType::Text, 255}, {"Order", DbType::Long, 0},
                {"Größe", DbType::Double, 0}, {"Joined On", DbType::Date, 0}, {QString(64, 'b'), DbType::Text, 255}};
    for (const auto &g : good) {
        ASSERT_TRUE(Db::isValidName(g.name));
        db.addField("Member", g.name, g.type);
    }
    // Type and size are read back from the database and must survive the trip: 255 for the text
    // fields, 0 for those that have no size.
    const QList<Db::Field> fields = db.fields("Member");
    for (const auto &g : good) {
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const Db::Field &f) { return f.name == g.name; });
        ASSERT_NE(it, fields.end()) << g.name.toStdString();
        EXPECT_EQ(it->type, g.type) << g.name.toStdString();
        EXPECT_EQ(it->size, g.size) << g.name.toStdString();
    }
    EXPECT_TRUE(db.hasField("Member", "birth place"));
    // An added field comes after the others and takes values like any other.
    EXPECT_EQ(fields.last().name, QString(64, 'b'));
    const qint64 id = db.add("Member", {{"Company", "ACME"}, {"Birth Place", "Oslo"}, {"Order", 3}});
    EXPECT_EQ(db.seek("Member", "MemberID", {id})->value("Birth Place").toString(), "Oslo");
    EXPECT_TRUE(db.find("Member", {"Company"}, {"acme"})); // a text field the user added ignores case too
}

TEST(Db, ErrorsCarryANumberAndTheEnginesText)
{
    Db db = scratch();
    try {
        db.exec("SELECT * FROM \"Nowhere\"");
        FAIL() << "no error";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), DbErr::NoSuchTable);
        EXPECT_TRUE(e.description().contains("no such table")) << e.description().toStdString();
    }
    // A misspelt field fails instead of being read as text.
    EXPECT_EQ(errorNumberOf([&] { db.exec("SELECT " + Db::quoteName("Nothing") + " FROM T"); }), DbErr::NoSuchField);
    // The value sought equals the misspelt field name. SQLite can take an unknown name in double
    // quotes as a text, and then the condition would compare "Nam" with "Nam", hold for every row
    // and raise no error.
    EXPECT_EQ(errorNumberOf([&] { db.find("T", {"Nam"}, {"Nam"}); }), DbErr::NoSuchField);
    EXPECT_EQ(errorNumberOf([&] { db.exec("SELEC 1"); }), DbErr::General);
    // The index takes over the NOCASE collation of the column, which is why "ONE" collides with
    // "one" below.
    db.exec("CREATE UNIQUE INDEX \"T_Name\" ON \"T\" (\"Name\")");
    db.add("T", {{"Name", "one"}});
    EXPECT_EQ(errorNumberOf([&] { db.add("T", {{"Name", "ONE"}}); }), DbErr::Duplicate);
}

TEST(Db, TwoProgramsShareOneFile)
{
    // Called for the file and its table T only. The same connection name is opened again below
    // with the short timeout, so that the blocked write costs a tenth of a second instead of the
    // default five.
    scratch("program1");
    Db::OpenOptions quick;
    quick.busyTimeoutMs = 100;
    Db first = Db::open(DbFixture::folder() + "scratch.db", "program1", quick);
    Db second = Db::open(DbFixture::folder() + "scratch.db", "program2", quick);

    first.add("T", {{"Name", "from the first"}});
    EXPECT_TRUE(second.find("T", {"Name"}, {"FROM THE FIRST"}));

    {
        Db::Transaction writing(first);
        first.add("T", {{"Name", "pending"}});
        // The reader is not held up and does not see what is not committed.
        EXPECT_EQ(second.scalar("SELECT count(*) FROM \"T\"").toInt(), 1);
        // A second writer waits out its busy timeout, then gives up with the locked error.
        EXPECT_EQ(errorNumberOf([&] { second.add("T", {{"Name", "blocked"}}); }), DbErr::Locked);
        writing.commit();
    }
    // Once the first program has committed, the second can write again. The count of 3 is made of
    // "from the first", "pending" and "after"; the blocked row must not turn up later.
    second.add("T", {{"Name", "after"}});
    EXPECT_EQ(first.scalar("SELECT count(*) FROM \"T\"").toInt(), 3);
    second.close();
    first.close();
}

// Another program's write that outlasts the wait is told as that, with the file, whichever road
// the refused write took: through this layer, or a statement prepared beside it.
TEST(Db, AWriteThatOutlastsTheWaitNamesTheFileAndTheOtherProgram)
{
    scratch("program1");
    const QString path = DbFixture::folder() + "scratch.db";
    Db::OpenOptions quick;
    quick.busyTimeoutMs = 100;
    Db other = Db::open(path, "program1", quick);
    Db waiting = Db::open(path, "program2", quick);
    Db::Transaction writing(other);
    // The row keeps the write lock with this connection until the commit at the end, so each case
    // below meets a file that is being written to.
    other.add("T", {{"Name", "held"}});
    // The second case writes no row and must still fail, so a transaction has to claim the write
    // lock when it begins, not at its first write. The last case goes round the layer: QSqlQuery
    // reports failure through its return value, and Db::error() makes the same BvnError from it.
    const struct {
        const char *road;
        std::function<void()> write;
    } cases[] = {
        {"a row added", [&] { waiting.add("T", {{"Name", "blocked"}}); }},
        {"a transaction begun", [&] { Db::Transaction t(waiting); }},
        {"a statement run", [&] { waiting.exec("DELETE FROM \"T\""); }},
        {"a statement prepared beside the layer",
         [&] {
             QSqlQuery q(waiting.database());
             if (!q.exec("INSERT INTO \"T\" (\"Name\") VALUES ('blocked')"))
                 throw Db::error(q, "test");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.road);
        try {
            c.write();
            ADD_FAILURE() << "written beside the other program's write";
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), DbErr::Locked);
            EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains("another program is writing to it")) << e.description().toStdString();
        }
    }
    writing.commit();
    waiting.close();
    other.close();
}

// A disk without room for a database's file or its write-ahead log is told as a full disk that
// names the file, never as a file that cannot be read: opening it, looking at it, writing a row,
// committing a transaction, or a statement prepared beside the layer. The file stays as it was.
TEST(Db, AFullDiskIsToldAsOneWithTheFile)
{
    SmallDisk disk(DbFixture::folder() + "small", 2 * 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    const QString path = disk.folder() + "/bvn.mdb";
    {
        Db::OpenOptions create;
        create.create = true;
        Db made = Db::open(path, "made", create);
        modSchema::CreateMainDatabase(made);
        made.add("MailingList", {{"MailingListName", "Friends"}});
        // Closing the last connection brings the write-ahead log back into the file, so the
        // mailing list is in the file itself before the disk is filled.
        made.close();
    }
    const auto addMember = [](const Db &db) { db.add("Member", {{"MailingListID", 1}, {"Email", "ann@example.org"}}); };
    // The actions name the connection "full" instead of holding a Db, because it is opened only
    // later, in the loop. Db("full") then reaches the connection that is open under that name.
    const struct {
        const char *road;
        bool roomToOpen; // the disk fills once the file is open, else before
        std::function<void()> act;
    } cases[] = {
        {"opened", false, [&] { Db::open(path, "full"); }},
        {"looked at", false, [&] { modDatabaseCheck::CheckDatabaseFile(path, true); }},
        {"a row added", true, [&] { addMember(Db("full")); }},
        {"a transaction committed", true,
         [&] {
             Db::Transaction t(Db("full"));
             addMember(Db("full"));
             t.commit();
         }},
        {"a statement prepared beside the layer", true,
         [&] {
             QSqlQuery q(Db("full").database());
             if (!q.exec("INSERT INTO [Member] ([MailingListID], [Email]) VALUES (1, 'ann@example.org')"))
                 throw Db::error(q, "test");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.road);
        disk.makeRoom();
        // Opening needs room of its own, for the log, so the cases about writing open the file
        // first and the disk is filled afterwards. The returned Db is dropped, but the connection
        // stays open under its name.
        if (c.roomToOpen)
            Db::open(path, "full");
        ASSERT_TRUE(disk.leaveFree(0));
        try {
            c.act();
            ADD_FAILURE() << "no room was missed";
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), BvnErr::DiskFull);
            EXPECT_EQ(e.description(), QStringLiteral("The disk is full: %1 could not be written.").arg(path));
        }
        // This also runs when the open was refused or "full" was never opened, as in the first two
        // cases. It comes before room is made, so that the next case can start with a new
        // connection of that name.
        Db("full").close();
        disk.makeRoom();
        // A new connection reads what the file really holds: the list stored beforehand is intact
        // and no member was added, not even by the transaction that failed.
        Db db = Db::open(path, "after");
        EXPECT_EQ(db.scalar("SELECT group_concat([MailingListName]) FROM [MailingList]").toString(), "Friends");
        EXPECT_EQ(db.scalar("SELECT count(*) FROM [Member]").toInt(), 0) << "nothing half written";
        db.close();
    }
}

TEST(Db, AdderAddsManyRowsThroughOneStatement)
{
    Db db = scratch();
    Db::Transaction t(db);
    // The field names are given once, and each add() then passes its values in the same order.
    Db::Adder adder(db, "T", {"Name", "Flag"});
    qint64 last = 0;
    for (int i = 0; i < 100; ++i) {
        const qint64 id = adder.add({QStringLiteral("n%1").arg(i), i % 2 == 0});
        EXPECT_GT(id, last);
        last = id;
    }
    // A row with too few values is refused, and the transaction remains usable: the commit below
    // still stores the hundred rows.
    EXPECT_NE(errorNumberOf([&] { adder.add({"only one"}); }), 0);
    t.commit();
    // Flag is true for the even numbers from 0 to 98, which makes 50 rows, and true is stored as
    // -1.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"T\" WHERE \"Flag\" = -1").toInt(), 50);
}

TEST(Db, LookUpsFollowAChangedSchema)
{
    Db db = scratch("program1");
    db.add("T", {{"Name", "a"}, {"N", 7}});
    db.add("T", {{"Name", "b"}, {"N", 8}});
    db.createIndex("T", "Pick", {"Name"});
    // This first look-up makes the connection learn that Pick stands for the field Name. The test
    // depends on it, since without it there would be nothing outdated to follow later.
    ASSERT_TRUE(db.seek("T", "Pick", {"A"}));

    // The same index name over another field, made by another program.
    Db other = Db::open(DbFixture::folder() + "scratch.db", "program2");
    // createIndex() puts the table's name before that of the index, so Pick on T is T_Pick in the
    // file; seek() takes the short name.
    other.exec("DROP INDEX [T_Pick]");
    other.createIndex("T", "Pick", {"N"});
    other.addField("T", "Extra", DbType::Text);
    other.update("T", "TID", 2, {{"Extra", "x"}});
    // Pick now stands for N, and 8 belongs to row "b". A connection that still went by the old
    // index would look for a Name of "8" and find nothing. The field Extra must show up in the row
    // as well, although it was added after this connection first read the table.
    const auto found = db.seek("T", "Pick", {8});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value("Name").toString(), "b");
    EXPECT_EQ(found->value("Extra").toString(), "x");
    EXPECT_EQ(db.find("T", {"Extra"}, {"X"})->value("TID").toInt(), 2);
    other.close();
    db.close();
}
