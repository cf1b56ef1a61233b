/*
 * Covers mail addresses and search conditions: finding addresses in free text, checking and
 * splitting single ones, quoting field names, and building conditions from typed values. A
 * condition is proved by running it. The builder returns SQL text and, apart from it, the values;
 * MemberTable prepares the text against a small SQLite table, binds the values and returns the
 * first names of the matching rows. A refused value brings up a message box and sets the cancel
 * flag, which condition() reports as a failure, so tests of bad input call the builder directly.
 */
#include "shared/util/modExtLib_Address.h"

#include "platform/BvnError.h"
#include "support/TestEnvironment.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace modExtLib;

namespace {

// A small member table in a private in-memory database, dropped after the test.
class MemberTable
{
public:
    MemberTable()
    {
        {
            // The in-memory database lives only as long as this connection. The other methods
            // therefore look the connection up by name; opening a second one would give them an
            // empty database.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
            db.setDatabaseName(QStringLiteral(":memory:"));
            EXPECT_TRUE(db.open());
        }
        // "First Name", "Group" and "Order" cannot stand in a statement without quotes, which is
        // what makes them useful here. NOCASE lets = on LastName ignore the case of ASCII letters.
        exec("CREATE TABLE Member (MemberID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT COLLATE NOCASE, "
             "\"First Name\" TEXT, \"Group\" TEXT, BirthMonth INTEGER, Score REAL, Active INTEGER, "
             "Joined TEXT, Notes TEXT, \"Order\" INTEGER)");
        // The rows sit on the edges the tests need: times just before, on and after one day, a
        // name with a real percent sign, and a name that is itself a piece of SQL. True is stored
        // as -1. The ids run from 1 to 5 in this order, and the tests' expected lists follow it.
        exec("INSERT INTO Member (LastName, \"First Name\", \"Group\", BirthMonth, Score, Active, Joined, Notes, \"Order\") "
             "VALUES ('Smith', 'Ann', 'A', 5, 12, -1, '2004-03-05 00:00:00', 'n', 1), "
             "('O''Brien', 'Bob', 'B', 12, 7, 0, '2004-03-05 17:30:00', 'n', 2), "
             "('Smithers', 'Cy', 'A', 5, 12.5, -1, '2004-03-06 00:00:00', 'n', 3), "
             "('100% Pure', 'Di', 'C', 1, 0, 0, '2004-03-04 23:59:59', 'n', 4), "
             "('x'' OR ''1''=''1', 'Ed', 'C', 2, 0, 0, '2005-01-01 00:00:00', 'n', 5)");
    }
    // Qt wants no handle or query left on a connection when it is removed, so the methods keep
    // theirs local. Removing it also ends the in-memory database.
    ~MemberTable() { QSqlDatabase::removeDatabase(kName); }

    void exec(const char *sql)
    {
        QSqlQuery q(QSqlDatabase::database(kName));
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
    }

    // The first names of the members that meet the condition, in id order.
    QStringList select(const SqlCondition &c)
    {
        QSqlQuery q(QSqlDatabase::database(kName));
        // The table name is put directly in front of the condition, so its text has to begin with
        // the field name. The parentheses keep the condition in one piece.
        EXPECT_TRUE(q.prepare(QStringLiteral("SELECT \"First Name\" FROM Member WHERE (Member.") + c.sql
                              + QStringLiteral(") ORDER BY MemberID")))
            << q.lastError().text().toStdString() << " in " << c.sql.toStdString();
        // Values are bound by position, so their order has to be that of the placeholders in the
        // text.
        for (const QVariant &v : c.values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    // A failed query, as after the table was dropped, gives -1 and so differs from an empty table,
    // which gives 0.
    int count()
    {
        QSqlQuery q(QSqlDatabase::database(kName));
        q.exec(QStringLiteral("SELECT COUNT(*) FROM Member"));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Public, so that a test can run its own query on the same connection. As the name is fixed,
    // only one MemberTable may be alive at a time; a second would replace the connection of the
    // first.
    static inline const QString kName = QStringLiteral("addressTest");
};

// For values that should be accepted: a set cancel flag fails the test, though the condition is
// still returned. Without an operator the search is ANY.
SqlCondition condition(const char *field, qint32 type, const QString &value, const char *op = "ANY")
{
    bool cancel = false;
    const SqlCondition c = BuildFieldCondition(QString::fromLatin1(field), type, value, cancel, QString::fromLatin1(op));
    EXPECT_FALSE(cancel) << field << " " << value.toStdString();
    return c;
}

}

TEST(modExtLib_Address, IsValidEmail)
{
    // Blanks around the address are ignored. Before the @, brackets, an ampersand, and dots at the
    // start, at the end or in a row are let through; the host may hold digits, hyphens and
    // underscores.
    for (const char *good : {"a@b.cc", "  bob@x.com  ", "o'brien@x.com", "a&b@x.com", "(jo)@x.com", "a..b@x.y.com",
                             ".a.@x.com", "a_b-c@sub-x.my_host.org", "A1@B2.COM"})
        EXPECT_TRUE(IsValidEmail(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "   ", "nobody", "a.b@com", "@x.com", "a@.com", "a@x.", "a@x.c0m", "a@b@x.com",
                            "a b@x.com", "a+b@x.com", "a@x!y.com", "a@x.com,"})
        EXPECT_FALSE(IsValidEmail(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(IsValidEmail(QString::fromUtf8("jos\u00e9@x.com")));
}

TEST(modExtLib_Address, ExtractEmailAddressesFindsEachAddressOnce)
{
    const struct { const char *text, *sep, *found; } cases[] = {
        {"Write to Bob@X.com or bob@x.com today", ";", "Bob@X.com"},
        {"From: \"Ann\" <ann@x.com>\r\nReply: mailto:reply@y.org today.", ", ", "ann@x.com, reply@y.org"},
        {"(see ann@x.com). And [cy@z.net]", "|", "ann@x.com|cy@z.net"},
        {"ends the sentence: ann@x.com.", ";", ""},       // the final dot stays on the address
        {"site www.mail.example.com and user@www.example.com", ";", ""},
        {"no addresses here", ";", ""},
        // A shorter address is found after a longer one that ends in it.
        {"jimbob@x.com wrote to bob@x.com", ";", "jimbob@x.com;bob@x.com"},
        {"tab\tann@x.com\tbob@y.com", ";", "ann@x.com;bob@y.com"},
        // Every address of a list comes back, in order, whatever parts them.
        {"bob@x.org, carl@x.org", ";", "bob@x.org;carl@x.org"},
        {"bob@x.org,carl@x.org", " ", "bob@x.org carl@x.org"},
        {"bob@x.org;carl@x.org; dave@x.org", ",", "bob@x.org,carl@x.org,dave@x.org"},
        {"bob@x.org  carl@x.org , dave@x.org,", ";", "bob@x.org;carl@x.org;dave@x.org"},
        {"\"Lee, Ann\" <ann@x.com>, Bob <bob@y.org>", ";", "ann@x.com;bob@y.org"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractEmailAddresses(QString::fromLatin1(c.text), QString::fromLatin1(c.sep)),
                  QString::fromLatin1(c.found))
            << c.text;
}

// Texts of every shape a reply has give the addresses they always gave, each character of the
// text looked at once: separators of one and of several characters, and what only parts words
// where it stands (a full stop, "www.", "mailto:", the line ends).
TEST(modExtLib_Address, ExtractEmailAddressesOfTextsOfEveryShape)
{
    const auto repeated = [](const char *piece, int times) { return QString::fromLatin1(piece).repeated(times); };
    const struct {
        // Printed when a row fails, in place of the text, which in one row is more than a million
        // characters long.
        const char *why;
        QString text;
        const char *found;
    } cases[] = {
        {"lines parted by CR LF, empty lines between", QStringLiteral("Hi\r\n\r\nann@x.com\r\n\r\nbob@y.org\r\n"),
         "ann@x.com;bob@y.org"},
        {"a carriage return before CR LF ends the line too", QStringLiteral("ann@x.com\r\r\nbob@y.org"),
         "ann@x.com;bob@y.org"},
        {"a line feed before CR LF too", QStringLiteral("ann@x.com\n\r\nbob@y.org"), "ann@x.com;bob@y.org"},
        {"a full stop before CR LF ends a sentence", QStringLiteral("write to ann@x.com.\r\nbob@y.org"),
         "ann@x.com;bob@y.org"},
        {"of two full stops the first stays on the address", QStringLiteral("ann@x.com.. bob@y.org..\r\n"), ""},
        {"a full stop before a tab stays on the address", QStringLiteral("ann@x.com.\tbob@y.org"), "bob@y.org"},
        {"a web address loses its www.", QStringLiteral("see www.ann@x.com"), "ann@x.com"},
        {"of wwww. the last three w and the stop", QStringLiteral("wwww.ann@x.com"), "ann@x.com"},
        {"www. that ends a sentence stays", QStringLiteral("ann@x.www. and ann@x.www.\r\n"), "ann@x.www"},
        {"WWW. in capitals stays", QStringLiteral("WWW.ann@x.com"), "WWW.ann@x.com"},
        {"mailto: goes whole, in small letters only",
         QStringLiteral("bob@y.orgmailto:ann@x.com bob@y.orgMAILTO:cy@z.net"), "bob@y.org;ann@x.com;bob@y.orgMAILTO;cy@z.net"},
        {"every other separator", QStringLiteral("a@b.cc/c@d.ee\\e@f.gg>g@h.ii<i@j.kk(k@l.mm)m@n.oo]o@p.qq[q@r.ss&s@t.uu:u@v.ww"),
         "a@b.cc;c@d.ee;e@f.gg;g@h.ii;i@j.kk;k@l.mm;m@n.oo;o@p.qq;q@r.ss;s@t.uu;u@v.ww"},
        {"the same address in other letters, far apart",
         QStringLiteral("A@B.CC") + repeated("\r\n", 100000) + QStringLiteral("a@b.cc"), "A@B.CC"},
        {"a hundred thousand lines of ten bytes", repeated("abcdefgh\r\n", 100000) + QStringLiteral("ann@x.com"),
         "ann@x.com"},
        {"thousands of addresses, each once",
         repeated("ann@x.com\r\nbob@y.org\r\n", 5000) + QStringLiteral("cy@z.net"), "ann@x.com;bob@y.org;cy@z.net"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractEmailAddresses(c.text, QStringLiteral(";")), QString::fromLatin1(c.found)) << c.why;

    // Many addresses, each its own, all found in order.
    QString many;
    QStringList each;
    // With 20000 different addresses, comparing each new one with those already found would take
    // about 200 million comparisons, so a slow search for duplicates shows in the running time.
    // The stop and line end after "wrote" also put two separators side by side on each line.
    for (int i = 0; i < 20000; ++i) {
        each << QStringLiteral("reader%1@example.net").arg(i);
        many += each.last() + QStringLiteral(" wrote.\r\n");
    }
    EXPECT_EQ(ExtractEmailAddresses(many, QStringLiteral(";")), each.join(u';'));
}

// A text's lines end with CR LF, LF or CR, as its sender wrote them (a part decoded from base64
// or quoted-printable keeps them): each ends a line, and so parts words, wherever it stands.
TEST(modExtLib_Address, ExtractEmailAddressesEndsALineAtEachLineEnd)
{
    const struct {
        const char *why;
        const char *text; // "|" stands for the line end of the row
        const char *found;
    } shapes[] = {
        {"an address at the end of a line, another at the start of the next", "ann@x.com|bob@y.org", "ann@x.com;bob@y.org"},
        {"lines of a bounce, an empty line between", "Delivery failed:|<ann@x.com>: unknown user||bob@y.org|",
         "ann@x.com;bob@y.org"},
        {"a full stop at the end of a line ends a sentence", "Write to ann@x.com.|Thanks", "ann@x.com"},
        {"a word before the line end stays off the address", "Failed:|ann@x.com|end", "ann@x.com"},
        {"a line end first and last", "|ann@x.com|", "ann@x.com"},
        {"www. at the start of a line goes whole", "see|www.ann@x.com", "ann@x.com"},
        {"mailto: at the start of a line goes whole", "write|mailto:ann@x.com", "ann@x.com"},
        {"the same address on two lines is found once", "ann@x.com|ANN@X.COM", "ann@x.com"},
    };
    const struct {
        const char *name;
        QString lineEnd;
    } lineEnds[] = {{"CR LF", QStringLiteral("\r\n")}, {"LF", QStringLiteral("\n")}, {"CR", QStringLiteral("\r")}};
    // Eight shapes with three line ends make 24 texts, and the message of a failure names both the
    // line end and the shape.
    for (const auto &end : lineEnds) {
        for (const auto &c : shapes) {
            const QString text = QString::fromLatin1(c.text).replace(u'|', end.lineEnd);
            EXPECT_EQ(ExtractEmailAddresses(text, QStringLiteral(";")), QString::fromLatin1(c.found))
                << end.name << ": " << c.why;
        }
    }
}

TEST(modExtLib_Address, SplitAddress)
{
    // A value set beforehand tells a name that was left alone from one that was set to empty.
    QString name = QStringLiteral("kept");
    EXPECT_EQ(SplitAddress(QStringLiteral("\"Ann Lee\" <ann@x.com>"), name), "ann@x.com");
    EXPECT_EQ(name, "Ann Lee");

    name = QStringLiteral("kept");
    EXPECT_EQ(SplitAddress(QStringLiteral("ann@x.com"), name), "ann@x.com");
    EXPECT_EQ(name, "kept"); // the candidate holds "@": the display name is left alone

    // With no address in the text, the last word comes back in its place and the whole text
    // becomes the name.
    name.clear();
    EXPECT_EQ(SplitAddress(QStringLiteral("Ann Lee"), name), "Lee"); // the caller tests the address
    EXPECT_EQ(name, "Ann Lee");

    // The name still holds "Ann Lee" from the step before, so this also shows that it is replaced.
    // The run of blanks before the bracket is not part of the name.
    EXPECT_EQ(SplitAddress(QStringLiteral("Bob   <bob@y.org>"), name), "bob@y.org");
    EXPECT_EQ(name, "Bob");
}

TEST(modExtLib_Address, IsNotWebMail)
{
    // The answer is a negative one: false means web mail. A server name and a full address are
    // both accepted, in any letter case.
    EXPECT_FALSE(IsNotWebMail(QStringLiteral("pop3.HOTMAIL.com")));
    EXPECT_FALSE(IsNotWebMail(QStringLiteral("someone@yahoo.com")));
    EXPECT_TRUE(IsNotWebMail(QStringLiteral("mail.example.org")));
}

TEST(modExtLib_Address, ReservedWordsAndFieldNames)
{
    EXPECT_TRUE(IsReservedWord(QStringLiteral("where"))); // found inside the stored entry
    EXPECT_TRUE(IsReservedWord(QStringLiteral("ID")));    // part of TableID
    // Because a part of a stored entry is enough, even a single letter can match. For a field name
    // that costs no more than a pair of brackets it did not need.
    EXPECT_TRUE(IsReservedWord(QStringLiteral("x")));
    EXPECT_FALSE(IsReservedWord(QStringLiteral("Name")));
    EXPECT_FALSE(IsReservedWord(QStringLiteral("Email")));

    // Plain names stay as they are, and so does a name already in brackets. Blanks, signs, a digit
    // in front or a reserved word call for brackets. A name with loose square brackets or
    // backticks inside is put in backticks, with its own backticks doubled. "[a]; DROP TABLE
    // Member; --[b]" shows why looking at the first and last character is not enough: it begins
    // and ends like a bracketed name but closes its bracket early.
    const struct { const char *in, *out; } cases[] = {
        {"First Name", "[First Name]"},
        {"Group", "[Group]"},
        {"ID", "[ID]"},
        {"Email", "Email"},
        {"LastName", "LastName"},
        {"[Name]", "[Name]"},
        {"Birth-Day", "[Birth-Day]"},
        {"Cost$", "[Cost$]"},
        {"Limit", "[Limit]"},          // a keyword of the database in use
        {"2ndLine", "[2ndLine]"},
        {"a;b", "[a;b]"},
        {"x] FROM Member; --", "`x] FROM Member; --`"},
        {"[a]; DROP TABLE Member; --[b]", "`[a]; DROP TABLE Member; --[b]`"},
        {"say `hi` [x", "`say ``hi`` [x`"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BracketFieldName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // An empty name cannot be a column, so it is stopped here by an exception and does not reach a
    // statement.
    EXPECT_THROW(BracketFieldName(QString()), BvnError);
}

TEST(modExtLib_Address, QuotedFieldNamesWorkAndCannotChangeTheQuery)
{
    MemberTable t;
    // These names work because SQLite accepts both brackets and backticks as quotes round an
    // identifier.
    EXPECT_EQ(t.select(condition("First Name", FieldType::Text, QStringLiteral("Ann"), "=")), QStringList{"Ann"});
    EXPECT_EQ(t.select(condition("Group", FieldType::Text, QStringLiteral("B"), "=")), QStringList{"Bob"});
    EXPECT_EQ(t.select(condition("Order", FieldType::Long, QStringLiteral("3"))), QStringList{"Cy"});
    // In brackets this name would end at its own "]", after "Tag", so it is the case that needs
    // backticks in a real table.
    t.exec("ALTER TABLE Member ADD COLUMN `Tag]s` TEXT");
    t.exec("UPDATE Member SET `Tag]s` = 'vip' WHERE MemberID = 2");
    EXPECT_EQ(t.select(condition("Tag]s", FieldType::Text, QStringLiteral("vip"), "=")), QStringList{"Bob"});

    // A hostile name is one unknown column: the statement fails and the table stays.
    bool cancel = false;
    const SqlCondition c = BuildFieldCondition(QStringLiteral("x] IS NULL OR 1=1; DROP TABLE Member; --"),
                                               FieldType::Text, QStringLiteral("a"), cancel, QStringLiteral("ANY"));
    // Declared after t, the query is destroyed before t removes the connection.
    QSqlQuery q(QSqlDatabase::database(MemberTable::kName));
    EXPECT_FALSE(q.prepare(QStringLiteral("SELECT * FROM Member WHERE ") + c.sql));
    EXPECT_EQ(t.count(), 5);
}

TEST(modExtLib_Address, TextConditionsKeepTheValueAValue)
{
    MemberTable t;
    // Pasted into the statement, this would read LastName = 'x' OR '1'='1' and match all five
    // rows. Bound as a value it is compared as a whole and finds only Ed, whose last name is this
    // very text. The variant with 'a'='b is no one's name and finds nothing.
    const QString attack = QStringLiteral("x' OR '1'='1");
    EXPECT_EQ(t.select(condition("LastName", FieldType::Text, attack, "=")), QStringList{"Ed"});
    EXPECT_EQ(t.select(condition("LastName", FieldType::Text, attack, "ANY")), QStringList{"Ed"});
    EXPECT_EQ(t.select(condition("LastName", FieldType::Text, QStringLiteral("x' OR 'a'='b"), "=")), QStringList{});
    EXPECT_EQ(t.select(condition("LastName", FieldType::Text, QStringLiteral("O'Brien"), "=")), QStringList{"Bob"});
    EXPECT_EQ(t.count(), 5);
}

TEST(modExtLib_Address, TextConditionsByOperator)
{
    MemberTable t;
    // Operators are recognised in any letter case. ANY finds the value anywhere in the field,
    // BEGINNING only at its start. "Smit?" has to act as "Smit_%": the question mark takes the h,
    // and the open end lets Smithers match as well as Smith. Left unescaped, "%" and "_" would
    // match every row.
    const struct { const char *op, *value; QStringList names; } cases[] = {
        {"ANY", "mith", {"Ann", "Cy"}},
        {"any", "SMITH", {"Ann", "Cy"}},
        {"BEGINNING", "Smith", {"Ann", "Cy"}},
        {"BEGINNING", "mith", {}},
        {"=", "smith", {"Ann"}},             // the column compares without regard to case
        {"<>", "Smith", {"Bob", "Cy", "Di", "Ed"}},
        {"ANY", "S*ers", {"Cy"}},            // typed wildcards keep their meaning
        {"BEGINNING", "Smit?", {"Ann", "Cy"}},
        {"LIKE", "o'*", {"Bob"}},
        {"ANY", "%", {"Di"}},                // SQLite's own wildcards are plain characters
        {"ANY", "_", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(t.select(condition("LastName", FieldType::Text, QString::fromLatin1(c.value), c.op)), c.names)
            << c.op << " " << c.value;

    bool cancel = false;
    // An operator cannot be bound as a value can, so a text that is not a known operator is
    // refused with an exception before any SQL is built from it.
    EXPECT_THROW(BuildFieldCondition(QStringLiteral("LastName"), FieldType::Text, QStringLiteral("a"), cancel,
                                     QStringLiteral("= 'a' OR 1=1 OR LastName =")),
                 BvnError);
}

TEST(modExtLib_Address, NumberYesNoAndDateConditions)
{
    MemberTable t;
    EXPECT_EQ(t.select(condition("BirthMonth", FieldType::Long, QStringLiteral("5"))), (QStringList{"Ann", "Cy"}));
    // Numbers are compared for equality even though the operator is ANY: 12 finds Ann and not Cy,
    // whose score is 12.5.
    EXPECT_EQ(t.select(condition("Score", FieldType::Double, QStringLiteral("12"))), QStringList{"Ann"});
    // Too large for a 64-bit integer, yet still accepted as a number; it simply matches no row.
    EXPECT_EQ(t.select(condition("Score", FieldType::Double, QStringLiteral("99999999999999999999999"))), QStringList{});
    EXPECT_EQ(t.select(condition("Active", FieldType::YesNo, QStringLiteral("TRUE"))), (QStringList{"Ann", "Cy"}));
    EXPECT_EQ(t.select(condition("Active", FieldType::YesNo, QStringLiteral("false"))), (QStringList{"Bob", "Di", "Ed"}));

    // "=" matches the day's midnight only; BETWEEN and LIKE match any time of that day.
    EXPECT_EQ(t.select(condition("Joined", FieldType::DateTime, QStringLiteral("3/5/2004 10:00"), "ANY")),
              QStringList{"Ann"});
    // The range runs from midnight to the next midnight with both ends included. That brings in
    // Cy, who joined at 2004-03-06 00:00:00, while Di, at 23:59:59 on the day before, stays out.
    EXPECT_EQ(t.select(condition("Joined", FieldType::DateTime, QStringLiteral("March 5, 2004"), "between")),
              (QStringList{"Ann", "Bob", "Cy"}));
    // The three spellings used in this test name the same day; in 3/5/2004 the month comes first.
    EXPECT_EQ(t.select(condition("Joined", FieldType::DateTime, QStringLiteral("2004-03-05"), "LIKE")),
              (QStringList{"Ann", "Bob", "Cy"}));
}

TEST(modExtLib_Address, InvalidValuesAreReportedAndCancel)
{
    // YesNo takes the words True and False only, so "yes" is refused. For numbers the rows show a
    // decimal point in a Byte, a minus sign, a thousands comma, a leading blank and an empty text
    // being turned down.
    const struct { qint32 type; const char *value, *prompt, *title; } cases[] = {
        {FieldType::YesNo, "yes", "Must be True or False", "Invalid Entry"},
        {FieldType::Byte, "12.5", "Not a valid number", "Invlid Number"},
        {FieldType::Double, "-1", "Not a valid number", "Invlid Number"},
        {FieldType::Long, "1,000", "Not a valid number", "Invlid Number"},
        {FieldType::Currency, " 5", "Not a valid number", "Invlid Number"},
        {FieldType::Integer, "", "Not a valid number", "Invlid Number"},
        {FieldType::DateTime, "someday", "Not a valid date", "Invalid Date"},
    };
    for (const auto &c : cases) {
        ScopedAnswers answers;
        answers.expect(QString::fromLatin1(c.prompt), MessageBox::OK);
        bool cancel = false;
        const SqlCondition cond = BuildFieldCondition(QStringLiteral("F"), c.type, QString::fromLatin1(c.value), cancel,
                                                      QStringLiteral("ANY"));
        // Both the text and the values are empty, so no half-built condition can reach a query;
        // the flag tells the caller to stop.
        EXPECT_TRUE(cond.isEmpty()) << c.value;
        EXPECT_TRUE(cond.values.isEmpty());
        EXPECT_TRUE(cancel) << c.value;
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(answers.seen()[0].style, MessageBox::OKOnly | MessageBox::Exclamation);
    }
}

TEST(modExtLib_Address, UnhandledTypesGiveNoConditionAndLeaveTheFlag)
{
    // An empty condition has two meanings. With the flag set the value was refused; with the flag
    // still clear the field's type gives no condition. A caller has to look at both.
    for (qint32 type : {FieldType::Memo, 11, 0, 99}) {
        bool cancel = false;
        EXPECT_TRUE(BuildFieldCondition(QStringLiteral("Notes"), type, QStringLiteral("x"), cancel, QStringLiteral("ANY"))
                        .isEmpty());
        EXPECT_FALSE(cancel);
    }
    // The builder sets the flag on a refused value and otherwise does not touch it. One flag can
    // therefore collect the outcome of several fields, but the caller must clear it before the
    // first.
    bool cancel = true; // never set back to false
    EXPECT_FALSE(BuildFieldCondition(QStringLiteral("A"), FieldType::Long, QStringLiteral("3"), cancel, QStringLiteral("ANY"))
                     .isEmpty());
    EXPECT_TRUE(cancel);
}

TEST(modExtLib_Address, LikePattern)
{
    // The typed wildcards turn into those of SQL: * for any run of characters, ? for exactly one.
    EXPECT_EQ(LikePattern(QStringLiteral("a*b?c")), "a%b_c");
    EXPECT_EQ(LikePattern(QStringLiteral("50%_off\\")), "50\\%\\_off\\\\");
}
