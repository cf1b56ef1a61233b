#include "main/members/modMemberImport.h"
#include "shared/settings/DbBatch.h"

#include "PanesFixture.h"

#include "platform/BvnError.h"
#include "shared/util/modExtLib_Files.h"
#include "support/NameCases.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <tuple>
#include <vector>

using namespace modMemberImport;
using ImportRun = modMemberImport::Run;

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }
// A row or record written with '|' between its values.
QString R(const char *values) { return S(values).replace(QLatin1Char('|'), ValueSeparator); }

QString fixture(const char *name)
{
    QFile file(QStringLiteral(BVN_TEST_FIXTURES_DIR "/import/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return modExtLib::DecodeText(file.readAll());
}

}

TEST(modMemberImport, ReadsTheRowsOfEveryKindOfFile)
{
    const struct {
        const char *file;
        QStringList rows;
    } cases[] = {
        {"header.csv", {R("Name|Email|Phone"), R("Ann Smith|ann@example.com|555-1234"), R("Brown, Bob|bob@example.com|")}},
        {"noheader.csv", {R("Ann Smith|ann@example.com"), R("Bob Brown|bob@example.com"), R("Cid Lee|cid@example.com")}},
        // Commas and TABs mixed in one line, a quoted value holding a comma.
        {"mixed.txt", {R("ann@example.com|Ann|Smith"), R("bob@example.com|Bob|Brown"), R("cid@example.com|Cid, Jr.|Lee")}},
        // Doubled quotes become one; a line end inside quotes stays in the value.
        {"quoted.csv", {R("Email|Notes"), R("ann@example.com|She said \"hi\", then left"), R("bob@example.com|two\r\nlines")}},
        // LF alone ends a record as CR LF does.
        {"lf.csv", {R("Email|First Name|Last Name"), R("ann@example.com|Ann|Smith"), R("bob@example.com|Bob|Brown")}},
        // UTF-8 with its BOM dropped, and the same text in Windows-1252.
        {"utf8.csv", {R("Email|Full Name"), R("rene@example.com|René Müller")}},
        {"cp1252.csv", {R("Email|Full Name"), R("rene@example.com|René Müller")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadRows(fixture(c.file)), c.rows) << c.file;
}

TEST(modMemberImport, ReadingKeepsRecordsWholeAndDropsBlankLines)
{
    // CR alone ends a record; blank lines are no rows.
    EXPECT_EQ(ReadRows(S("a@x.com,A\r\rb@x.com,B\r\n\r\nc@x.com")), (QStringList{R("a@x.com|A"), R("b@x.com|B"), R("c@x.com")}));
    // Characters 1 and 2 in a value become blanks, so they cannot split a record or a value.
    EXPECT_EQ(ReadRows(S("a@x.com,A\x01" "B\x02" "C\nb@x.com")), (QStringList{R("a@x.com|A B C"), R("b@x.com")}));
    // An empty value between separators keeps its place, also at the end of a line and of the text.
    EXPECT_EQ(ReadRows(S(",a@x.com,\n")), QStringList{R("|a@x.com|")});
    EXPECT_EQ(ReadRows(S("a@x.com,\tb")), QStringList{R("a@x.com||b")});
    EXPECT_EQ(ReadRows(S("a@x.com,")), QStringList{R("a@x.com|")});
    // Four quotes inside quotes stand for two; a NUL character is dropped.
    EXPECT_EQ(ReadRows(S("\"say \"\"\"\"\",a@x.com")), QStringList{R("say \"\"|a@x.com")});
    EXPECT_EQ(ReadRows(QStringLiteral("a@x.com,A") + QChar(0) + QStringLiteral("B")), QStringList{R("a@x.com|AB")});
    EXPECT_EQ(CalculateColumns({R("a|b"), R("a|b|c|d"), R("a")}), 4);
    EXPECT_EQ(CalculateColumns({}), 0);
    std::vector<int> progress;
    ReadRows(S("a@x.com\nb@x.com\n"), [&](int q) { progress.push_back(q); });
    EXPECT_EQ(progress.back(), 80);
}

// A value in quotes may hold separators, quotes and line ends. A quote that closes no value
// before the separator or the line end, and an opening quote that never closes, are part of a
// value read as it stands: the lines after them stay records of their own.
TEST(modMemberImport, AQuoteThatClosesNoValueIsPartOfIt)
{
    const struct {
        const char *why;
        const char *text;
        QStringList rows;
    } cases[] = {
        {"a quoted nickname before the name, comma file", "a@x.com,\"Bud\" Jones\r\nb@x.com,Ann\r\nc@x.com,Cid\r\n",
         {R("a@x.com|\"Bud\" Jones"), R("b@x.com|Ann"), R("c@x.com|Cid")}},
        {"the same, TAB file", "\"Bud\" Jones\ta@x.com\nAnn\tb@x.com\nCid\tc@x.com",
         {R("\"Bud\" Jones|a@x.com"), R("Ann|b@x.com"), R("Cid|c@x.com")}},
        {"a later line that holds quotes of its own", "\"Bud\" Jones,a@x.com\nAnn \"A\",b@x.com\n\"Cid\",c@x.com\n",
         {R("\"Bud\" Jones|a@x.com"), R("Ann \"A\"|b@x.com"), R("Cid|c@x.com")}},
        {"a quote right before more of the value", "\"Bud\"Jones,a@x.com\nb@x.com", {R("\"Bud\"Jones|a@x.com"), R("b@x.com")}},
        {"an opening quote that never closes before a later line's quoted value",
         "a@x.com,\"Bud Jones\nb@x.com,\"Ann\"\nc@x.com,Cid", {R("a@x.com|\"Bud Jones"), R("b@x.com|Ann"), R("c@x.com|Cid")}},
        {"the same on one line", "\"Bud Jones,a@x.com,\"Ann\"\nb@x.com",
         {R("\"Bud Jones|a@x.com|Ann"), R("b@x.com")}},
        {"an opening quote that never closes, at the end of a line", "a@x.com,\"Bud Jones\nb@x.com,Ann",
         {R("a@x.com|\"Bud Jones"), R("b@x.com|Ann")}},
        {"a quote alone as the value", "a@x.com,\"\nb@x.com,Ann", {R("a@x.com|\""), R("b@x.com|Ann")}},
        {"quotes inside a value that still closes before the separator", "\"He said \"hi\" ok\",a@x.com\nb@x.com",
         {R("He said \"hi\" ok|a@x.com"), R("b@x.com")}},
        {"blanks between the closing quote and the separator", "\"Bud Jones\"  ,a@x.com\n\"Ann\" \nb@x.com",
         {R("Bud Jones|a@x.com"), R("Ann"), R("b@x.com")}},
        {"a closed value holds its separators and line ends", "a@x.com,\"Smith, Jr.\nline two\"\nb@x.com",
         {R("a@x.com|Smith, Jr.\nline two"), R("b@x.com")}},
        {"an empty quoted value", "\"\",a@x.com\n", {R("|a@x.com")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadRows(S(c.text)), c.rows) << c.why;
}

TEST(modMemberImport, RecognisesAddressAndNameColumns)
{
    const struct {
        const char *why;
        QStringList rows;
        QStringList captions;
        int email;
        bool header;
    } cases[] = {
        {"a Name and an Email header", {R("Name|EMAIL"), R("Ann Smith|ann@x.com")}, {"Full Name", "Email"}, 1, true},
        {"no header: the address found in the first line", {R("Ann|ann@x.com"), R("Bob|bob@x.com")}, {"Ignore", "Email"}, 1, false},
        {"an address header over no address: found in a later line, no header row",
         {R("E-Mail Address"), R("none"), R("cid@x.com")}, {"Email"}, 0, false},
        {"a single line: no header, its address still found", {R("Name|ann@x.com")}, {"Ignore", "Email"}, 1, false},
        {"first names", {R("first|Firstname|Member First Name|First Initial"), R("a|b|c|d")}, {"First Name", "Ignore", "Ignore", "Ignore"}, -1, true},
        {"Company Name is no full name, Contact Person is", {R("Company Name|Contact Person"), R("a|b")}, {"Ignore", "Full Name"}, -1, true},
        {"a first name stops the full name", {R("First Name|Full Name"), R("a|b")}, {"First Name", "Ignore"}, -1, true},
        {"a full name stops first and last", {R("Full Name|First Name|Last Name"), R("a|b|c")}, {"Full Name", "Ignore", "Ignore"}, -1, true},
        {"last and first both found", {R("Last Name|First Name"), R("a|b")}, {"Last Name", "First Name"}, -1, true},
        {"email and contact in one header", {R("Email Contact"), R("ann@x.com")}, {"Full Name"}, 0, true},
    };
    for (const auto &c : cases) {
        const Recognition r = Recognize(c.rows, CalculateColumns(c.rows));
        EXPECT_EQ(r.captions, c.captions) << c.why;
        EXPECT_EQ(r.emailColumn, c.email) << c.why;
        EXPECT_EQ(r.headerRow, c.header) << c.why;
    }
}

TEST(modMemberImport, HandOverOfTheWorkedExample)
{
    const QList<Column> columns = {{"Email", -1}, {"First Name", -1}, {"ShoeSize", 1}, {"ignore", -1}};
    EXPECT_EQ(FieldsOf(columns), S("Email\x02" "First Name\x02" "ShoeSize\t1"));
    const QStringList rows = {R("ann@x.com||42|a note"), R("bob@x.com")};
    const QString text = HandOverText(rows, columns);
    WriteHandOver(text);
    QFile file(HandOverPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("ann@x.com\x02\x02" "42\x01" "bob@x.com"));
    EXPECT_EQ(ReadHandOver(), text);

    // Empty values keep their places; a new text field keeps its "0"; one empty value is an
    // empty file; every character survives.
    EXPECT_EQ(HandOverText({R("|v|")}, {{"A", -1}, {"B", -1}, {"C", -1}}), R("|v|"));
    EXPECT_EQ(FieldsOf({{"Note", 0}, {"IGNORE", -1}}), S("Note\t0"));
    EXPECT_EQ(HandOverText({R("")}, {{"Email", -1}}), QString());
    WriteHandOver(S("Ω中ł€"));
    EXPECT_EQ(ReadHandOver(), S("Ω中ł€"));
}

TEST(modMemberImport, NewFieldNamesAreCleanedAndChecked)
{
    EXPECT_EQ(CleanFieldName(S("Last name 2")), S("Last_name_2"));
    EXPECT_EQ(CleanFieldName(S("Größe")), S("Gr__e"));
    const QStringList taken = {"Email", "Notes", "New Field", "Full Name"};
    const struct {
        const char *name;
        bool conflicts;
    } cases[] = {
        {"notes", true},
        {"_Status2", true},
        {"Shoe", false},
        // A taken name as the name box leaves it: typed, what it may not hold is left out;
        // pasted, it becomes "_".
        {"newfield", true},
        {"NEW_FIELD", true},
        {"FullName", true},
        {"Full_Name", true},
        {"New-Field", false},
        {"NewFields", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldNameConflicts(S(c.name), taken), c.conflicts) << c.name;
}

TEST(modMemberImport, InvalidRecordsAreValidCsvAndCounted)
{
    EXPECT_EQ(InvalidRecordsText({"Email", "Full Name"}, {R("no address|Ann \"A\" Smith"), R(" x |")}),
              S("\"Email\",\"Full Name\"\r\n\"no address\",\"Ann \"\"A\"\" Smith\"\r\n\" x \",\"\""));
    EXPECT_TRUE(InvalidRecordsMessage(1).startsWith(S("1 record was not imported")));
    EXPECT_TRUE(InvalidRecordsMessage(3).startsWith(S("3 records were not imported")));
    // Five records: 25, 43, 62, 81, 100; a single record shows the end at once.
    std::vector<int> values;
    for (int i = 0; i <= 4; ++i)
        values.push_back(ProgressOf(i, 4));
    EXPECT_EQ(values, (std::vector<int>{25, 43, 62, 81, 100}));
    EXPECT_EQ(ProgressOf(0, 0), 100);
}

// What the end of an import says of the records it left out: each kind by count, the first in
// the file by name, whatever order they were noted in; a cut counts only those before it.
TEST(modMemberImport, RecordsLeftOutAreToldByKindCountAndFirstName)
{
    const QString huge = QString(300, QLatin1Char('h')) + QStringLiteral("@x.com");
    const struct {
        const char *why;
        std::vector<std::tuple<LeftOut::Why, int, const char *>> added; // kind, place, name
        int upTo;                                                        // 0: all of them
        const char *told;
    } cases[] = {
        {"one stopped by an error", {{LeftOut::Failed, 3, "c@x.com"}}, 0,
         "1 record was not imported because an error stopped it: c@x.com. The error: The file is held."},
        {"several, the first in the file named though noted last",
         {{LeftOut::Failed, 7, "g@x.com"}, {LeftOut::Failed, 9, "i@x.com"}, {LeftOut::Failed, 2, "b@x.com"}}, 0,
         "3 records were not imported because errors stopped them; the first is b@x.com. Its error: The file is held."},
        {"each kind in its own sentence",
         {{LeftOut::LongAddress, 4, "d@x.com"}, {LeftOut::InvalidAddress, 1, "a"}, {LeftOut::Failed, 5, "e@x.com"}}, 0,
         "1 record was not imported because of an invalid email address. 1 record was not imported because its email address "
         "is longer than the 100 characters a member's address may have: d@x.com. 1 record was not imported because an error "
         "stopped it: e@x.com. The error: The file is held."},
        {"a name too long, told by what it is", {{LeftOut::LongName, 6, "f@x.com"}}, 0,
         "1 record was not imported because its first name is longer than the 50 characters a member's first name may "
         "have: f@x.com."},
        {"several names too long, the first named with what it is",
         {{LeftOut::LongName, 8, "h@x.com"}, {LeftOut::LongName, 6, "f@x.com"}}, 0,
         "2 records were not imported because a name in each is longer than its field may hold; the first is f@x.com: its "
         "first name is longer than the 50 characters a member's first name may have."},
        {"a cut counts only those before it", {{LeftOut::Failed, 2, "b@x.com"}, {LeftOut::Failed, 8, "h@x.com"}}, 5,
         "1 record was not imported because an error stopped it: b@x.com. The error: The file is held."},
        {"nothing before the cut", {{LeftOut::Failed, 8, "h@x.com"}}, 5, ""},
    };
    for (const auto &c : cases) {
        LeftOut left;
        for (const auto &[why, place, name] : c.added)
            left.add(why, place, QStringLiteral("record %1").arg(place), S(name),
                     why == LeftOut::LongName ? LongNameOf(QString(), {QString(51, u'f'), {}, {}}) : S("The file is held"));
        EXPECT_EQ((c.upTo > 0 ? left.upTo(c.upTo) : left).Told(), S(c.told)) << c.why;
    }
    // The records in the order of the file, for saving; a name too long for a line of the box shown by its ends.
    LeftOut left;
    left.add(LeftOut::Failed, 9, R("late@x.com|Late"), "late@x.com");
    left.add(LeftOut::LongAddress, 2, R("|Early"), huge);
    EXPECT_EQ(left.records(), (QStringList{R("|Early"), R("late@x.com|Late")}));
    EXPECT_TRUE(left.Told().contains(huge.left(50) + QChar(0x2026) + huge.right(29) + QLatin1Char('.'))) << left.Told().toStdString();
    EXPECT_TRUE(LeftOutMessage(left).endsWith(S("Would you like to save the information now?")));
    // Named by the address, or by its values where it has none.
    EXPECT_EQ(RecordName(R("Ann| ann@x.com "), 1), S("ann@x.com"));
    EXPECT_EQ(RecordName(R("Ann Smith| |42"), 1), S("Ann Smith, 42"));
}

class ImportRecordTest : public PanesTest
{
protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        openWindow();
        list = addList(QStringLiteral("Readers"));
    }

    std::unique_ptr<ImportRun> run(const QStringList &mapping, qint32 groupId = 0)
    {
        auto r = std::make_unique<ImportRun>(db(), list, groupId, mapping, QDate::currentDate());
        r->AskUpdate = [this] {
            ++questions;
            return answerYes;
        };
        return r;
    }

    QSqlRecord byEmail(const QString &email)
    {
        return db().rows(QStringLiteral("SELECT * FROM Member WHERE MailingListID = ? AND Email = ?"), {list, email}).value(0);
    }

    qint32 list = 0;
    int questions = 0;
    bool answerYes = true;
};

TEST_F(ImportRecordTest, NamesComeFromTheFileOrTheParser)
{
    const struct {
        const char *why;
        QStringList mapping;
        const char *record;
        const char *first, *last, *greeting, *full;
    } cases[] = {
        {"full name only", {"Email", "Full Name"}, "a1@x.com|ann smith", "Ann", "Smith", "Ann", "ann smith"},
        {"an initial gives the middle name", {"Email", "Full Name"}, "a2@x.com|J. Robert Smith", "Robert", "Smith", "Robert", "J. Robert Smith"},
        {"a whole name as first name", {"Email", "First Name"}, "a3@x.com|Ann Smith", "Ann", "Smith", "Ann", ""},
        {"first and last as given", {"Email", "First Name", "Last Name"}, "a4@x.com|aNN|sMITH", "aNN", "sMITH", "Ann", ""},
        {"a one-word last name", {"Email", "Last Name"}, "a5@x.com|smith", "Smith", "", "Smith", ""},
        {"a greeting alone", {"Email", "Greeting"}, "a6@x.com| Dear Ann ", "Dear", "Ann", "Dear Ann", ""},
        {"the record ends before the names", {"Email", "First Name", "Last Name"}, "a7@x.com", "", "", "", ""},
        {"a first name beginning with a letter outside A to Z", {"Email", "Full Name"}, "a8@x.com|Élodie Martin", "Élodie", "Martin",
         "Élodie", "Élodie Martin"},
        {"a character beyond the Basic Multilingual Plane stored whole", {"Email", "Full Name"}, "a9@x.com|𠀋 Lee", "𠀋", "Lee", "𠀋",
         "𠀋 Lee"},
        // A name is never lost: a word that is the whole name is the first name, and a letter
        // after a full stop begins a word of the greeting.
        {"initials as the first name, no last-name column", {"Email", "First Name"}, "i1@x.com|J.R.", "J.R.", "", "J.R.", ""},
        {"the same, other initials", {"Email", "First Name"}, "i2@x.com|A.J.", "A.J.", "", "A.J.", ""},
        {"initials without a last full stop", {"Email", "First Name"}, "i3@x.com|T.J", "T.J", "", "T.J", ""},
        {"two names joined by a full stop", {"Email", "First Name"}, "i4@x.com|Ann.Marie", "Ann.Marie", "", "Ann.Marie", ""},
        {"initials as the first name beside a last name", {"Email", "First Name", "Last Name"}, "i5@x.com|J.R.|Smith", "J.R.",
         "Smith", "J.R.", ""},
        {"initials in small letters beside a last name", {"Email", "First Name", "Last Name"}, "i6@x.com|a.j.|Lee", "a.j.", "Lee",
         "A.J.", ""},
        {"initials alone in the name column", {"Email", "Full Name"}, "i7@x.com|J.R.", "J.R.", "", "J.R.", "J.R."},
        {"an initial with nothing between it and the last name", {"Email", "Full Name"}, "i8@x.com|J. Smith", "J.", "Smith", "J.",
         "J. Smith"},
        {"initials alone in the last-name column", {"Email", "Last Name"}, "i9@x.com|T.J", "T.J", "", "T.J", ""},
        {"initials as the greeting alone", {"Email", "Greeting"}, "ia@x.com|J.R.", "J.R.", "", "J.R.", ""},
        {"a title alone is the name", {"Email", "First Name"}, "ib@x.com|Dr.", "Dr.", "", "Dr.", ""},
        {"a title before a name is still a title", {"Email", "Full Name"}, "ic@x.com|Dr. Ann Lee", "Ann", "Lee", "Ann",
         "Dr. Ann Lee"},
    };
    for (const auto &c : cases) {
        auto r = run(c.mapping);
        ASSERT_EQ(r->ImportRecord(R(c.record)), ImportRun::Imported) << c.why;
        r->Finish();
        const QSqlRecord m = byEmail(R(c.record).section(ValueSeparator, 0, 0));
        EXPECT_EQ(m.value("FirstName").toString(), S(c.first)) << c.why;
        EXPECT_EQ(m.value("LastName").toString(), S(c.last)) << c.why;
        EXPECT_EQ(m.value("Greeting").toString(), S(c.greeting)) << c.why;
        EXPECT_EQ(m.value("FullName").toString(), S(c.full)) << c.why;
        EXPECT_EQ(m.value("_SourceID").toInt(), 2) << c.why;
        EXPECT_EQ(m.value("_DateEntered").toString(), today()) << c.why;
    }
}

// The import names a member by the rule every road uses: from the name column alone, and a
// first name given beside a last name greets as the member dialog greets it.
TEST_F(ImportRecordTest, NamesAreTheOnesEveryRoadGives)
{
    int n = 0;
    for (const NameCases::FullName &c : NameCases::kFullNames) {
        SCOPED_TRACE(c.full);
        const QString email = QStringLiteral("f%1@x.com").arg(++n);
        auto r = run({"Email", "Full Name"});
        ASSERT_EQ(r->ImportRecord(email + ValueSeparator + S(c.full)), ImportRun::Imported);
        r->Finish();
        const QSqlRecord m = byEmail(email);
        EXPECT_EQ(m.value("FirstName").toString(), S(c.first)) << c.why;
        EXPECT_EQ(m.value("LastName").toString(), S(c.last)) << c.why;
        EXPECT_EQ(m.value("Greeting").toString(), S(c.greeting)) << c.why;
    }
    for (const NameCases::FirstName &c : NameCases::kFirstNames) {
        SCOPED_TRACE(c.first);
        const QString email = QStringLiteral("f%1@x.com").arg(++n);
        auto r = run({"Email", "First Name", "Last Name"});
        ASSERT_EQ(r->ImportRecord(email + ValueSeparator + S(c.first) + ValueSeparator + S("Lee")), ImportRun::Imported);
        r->Finish();
        const QSqlRecord m = byEmail(email);
        EXPECT_EQ(m.value("FirstName").toString(), S(c.first)) << "as given";
        EXPECT_EQ(m.value("Greeting").toString(), S(c.greeting)) << c.why;
    }
    // A first name given alone is split as a full name is, with no word taken for a title.
    auto r = run({"Email", "First Name"});
    ASSERT_EQ(r->ImportRecord(R("j1@x.com|Ann.Marie Jo")), ImportRun::Imported);
    r->Finish();
    EXPECT_EQ(byEmail("j1@x.com").value("FirstName").toString(), "Ann.Marie");
    EXPECT_EQ(byEmail("j1@x.com").value("LastName").toString(), "Jo");
}

// A name longer than its field may hold leaves the record out, told by the field, never stored
// whole to be cut when the member is next saved; a name as long as its field goes in whole. A
// member the file would update keeps what it had.
TEST_F(ImportRecordTest, NamesLongerThanTheirFieldsAreLeftOutNeverStoredCut)
{
    db().add("Member", {{"MailingListID", list}, {"Email", "kept@x.com"}, {"FirstName", "Kay"}, {"_DateEntered", "2001-01-01 00:00:00"}});
    const struct {
        const char *why;
        QStringList mapping;
        QString names; // after the address
        ImportRun::Outcome outcome;
        const char *told;
    } cases[] = {
        {"a first name one character too long", {"Email", "First Name", "Last Name"}, QString(51, u'f') + ValueSeparator + "Lee",
         ImportRun::LongName, "its first name is longer than the 50 characters a member's first name may have"},
        {"a first name as long as its field", {"Email", "First Name", "Last Name"}, QString(50, u'f') + ValueSeparator + "Lee",
         ImportRun::Imported, ""},
        {"a first name made from the full name", {"Email", "Full Name"}, QString(51, u'f') + " Lee", ImportRun::LongName,
         "its first name is longer than the 50 characters a member's first name may have"},
        {"a last name too long", {"Email", "First Name", "Last Name"}, S("Ann") + ValueSeparator + QString(76, u'l'),
         ImportRun::LongName, "its last name is longer than the 75 characters a member's last name may have"},
        {"a last name as long as its field", {"Email", "First Name", "Last Name"}, S("Ann") + ValueSeparator + QString(75, u'l'),
         ImportRun::Imported, ""},
        {"a full name too long", {"Email", "Full Name"}, "Ann " + QString(252, u'n'), ImportRun::LongName,
         "its full name is longer than the 255 characters a member's full name may have"},
        {"a greeting too long", {"Email", "First Name", "Greeting"}, S("Ann") + ValueSeparator + QString(256, u'g'),
         ImportRun::LongName,
         "its greeting is longer than the 255 characters a member's greeting may have"},
    };
    int n = 0;
    for (const auto &c : cases) {
        for (const bool update : {false, true}) {
            SCOPED_TRACE(std::string(c.why) + (update ? ", an update" : ", a new member"));
            const QString email = update ? QStringLiteral("kept@x.com") : QStringLiteral("l%1@x.com").arg(++n);
            auto r = run(c.mapping);
            EXPECT_EQ(r->ImportRecord(email + ValueSeparator + c.names), c.outcome);
            EXPECT_EQ(r->LongNameTold(), S(c.told));
            r->Finish();
            const QSqlRecord m = byEmail(email);
            if (c.outcome == ImportRun::LongName) {
                EXPECT_EQ(m.isEmpty() ? QString() : m.value("FirstName").toString(), update ? "Kay" : "");
            } else {
                EXPECT_FALSE(m.isEmpty());
                db().exec("UPDATE Member SET FirstName = 'Kay', LastName = NULL, FullName = NULL, Greeting = NULL, _DateEntered = '2001-01-01 00:00:00' WHERE Email = 'kept@x.com'");
            }
        }
    }
}

// A one-word name is the member's first name, whatever it reads as, and greets the member; a
// name in capitals greets in proper case by the rules for whole words of its alphabet.
TEST_F(ImportRecordTest, OneWordNamesStayAndCapitalsOfAnyAlphabetAreProperCased)
{
    const struct {
        const char *why;
        QStringList mapping;
        const char *record;
        const char *first, *last, *greeting;
    } cases[] = {
        {"a Roman numeral alone in the name column", {"Email", "Full Name"}, "r1@x.com|Li", "Li", "", "Li"},
        {"the same in capitals", {"Email", "Full Name"}, "r2@x.com|XI", "XI", "", "Xi"},
        {"alone in the first-name column", {"Email", "First Name"}, "r3@x.com|Di", "Di", "", "Di"},
        {"in the first-name column, the last-name column empty", {"Email", "First Name", "Last Name"}, "r4@x.com|Liv|", "Liv", "",
         "Liv"},
        {"alone in the last-name column", {"Email", "Last Name"}, "r5@x.com|Mi", "Mi", "", "Mi"},
        {"a Roman numeral after a first name is the last name", {"Email", "Full Name"}, "r6@x.com|Wang Li", "Wang", "Li", "Wang"},
        {"and after a first name in the first-name column", {"Email", "First Name"}, "r7@x.com|wang li", "Wang", "Li", "Wang"},
        {"a suffix after a whole name stays a suffix", {"Email", "Full Name"}, "r8@x.com|John Smith III", "John", "Smith", "John"},
        {"Greek capitals: a sigma ending the word is final", {"Email", "First Name"}, "g1@x.com|ΣΩΚΡΆΤΗΣ", "ΣΩΚΡΆΤΗΣ", "",
         "Σωκράτης"},
        {"Greek capitals in the name column, sigmas inside and at the end", {"Email", "Full Name"}, "g2@x.com|ΣΊΣΥΦΟΣ ΠΑΠΑΔΌΠΟΥΛΟΣ",
         "ΣΊΣΥΦΟΣ", "ΠΑΠΑΔΌΠΟΥΛΟΣ", "Σίσυφος"},
        {"a lone capital sigma is no final one", {"Email", "First Name", "Last Name"}, "g3@x.com|Σ|Lee", "Σ", "Lee", "Σ"},
        {"Cyrillic capitals", {"Email", "First Name"}, "c1@x.com|ИВАН", "ИВАН", "", "Иван"},
        {"a two-part letter begins the word in its title case", {"Email", "First Name"}, "d1@x.com|ǄEMAL", "ǄEMAL", "", "ǅemal"},
        {"Latin capitals with accents", {"Email", "First Name"}, "l1@x.com|ÉLODIE", "ÉLODIE", "", "Élodie"},
    };
    for (const auto &c : cases) {
        auto r = run(c.mapping);
        ASSERT_EQ(r->ImportRecord(R(c.record)), ImportRun::Imported) << c.why;
        r->Finish();
        const QSqlRecord m = byEmail(R(c.record).section(ValueSeparator, 0, 0));
        EXPECT_EQ(m.value("FirstName").toString(), S(c.first)) << c.why;
        EXPECT_EQ(m.value("LastName").toString(), S(c.last)) << c.why;
        EXPECT_EQ(m.value("Greeting").toString(), S(c.greeting)) << c.why;
    }
}

// An address longer than a member's address may be is refused, never stored cut: cut, it would
// be another address (...@x.com would be ...@x.co).
TEST_F(ImportRecordTest, AddressesAreTrimmedRefusedWhenTooLongAndRejected)
{
    const QString longest = QString(95, QLatin1Char('d')) + QStringLiteral("@x.com"); // 101 characters
    auto r = run({"Full Name", "Email"});
    EXPECT_EQ(r->ImportRecord(R("Ann|  ann@x.com  ")), ImportRun::Imported);
    EXPECT_EQ(r->ImportRecord(R("Bob")), ImportRun::Rejected);             // shorter than the address column
    EXPECT_EQ(r->ImportRecord(R("Cid|not an address")), ImportRun::Rejected);
    EXPECT_EQ(r->ImportRecord(R("Ann again|ANN@x.com")), ImportRun::LeftAlone); // entered today: the first wins
    EXPECT_EQ(r->ImportRecord(R("Dot|") + longest), ImportRun::LongAddress);
    EXPECT_EQ(r->ImportRecord(R("Dot|  ") + longest.mid(1) + QStringLiteral("  ")), ImportRun::Imported); // 100, blanks around
    EXPECT_EQ(r->ImportRecord(R("Eve|") + QString(200, QLatin1Char('e'))), ImportRun::Rejected); // long and no address
    r->Finish();
    EXPECT_EQ(byEmail("ann@x.com").value("FullName").toString(), "Ann");
    EXPECT_EQ(byEmail(longest.mid(1)).value("FullName").toString(), "Dot");
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ?", {list}).toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE Email = ?", {longest.left(100)}).toInt(), 0) << "stored cut";
}

TEST_F(ImportRecordTest, ExistingMembersAskOnceAndKeepWhatTheFileDoesNotMap)
{
    const qint32 ann = addMember(list, "Ann@X.com");
    db().update("Member", "MemberID", ann,
                {{"LastName", "Smith"}, {"Greeting", "Dear Ann"}, {"FullName", "Ann Smith"}, {"_DateEntered", "2020-01-01 00:00:00"},
                 {"_Status", -1}});
    const qint32 bob = addMember(list, "bob@x.com");
    db().update("Member", "MemberID", bob, {{"_DateEntered", "2020-01-01 10:00:00"}});
    auto r = run({"Email"});
    EXPECT_EQ(r->ImportRecord(R("ann@x.com")), ImportRun::Imported);
    EXPECT_EQ(r->ImportRecord(R("bob@x.com")), ImportRun::Imported);
    r->Finish();
    EXPECT_EQ(questions, 1);
    const QSqlRecord m = member(ann);
    EXPECT_EQ(m.value("Email").toString(), "ann@x.com"); // the file's letter case
    EXPECT_EQ(m.value("FirstName").toString(), "Ann");  // an address-only file empties no name
    EXPECT_EQ(m.value("LastName").toString(), "Smith");
    EXPECT_EQ(m.value("Greeting").toString(), "Dear Ann");
    EXPECT_EQ(m.value("_Status").toInt(), -1); // a removed member stays removed
    EXPECT_EQ(m.value("_DateEntered").toString(), today());

    // No: the member is left as it was.
    const qint32 cid = addMember(list, "cid@x.com");
    db().update("Member", "MemberID", cid, {{"_DateEntered", "2020-01-01 00:00:00"}});
    answerYes = false;
    auto no = run({"Email", "Last Name"});
    EXPECT_EQ(no->ImportRecord(R("cid@x.com|Other")), ImportRun::LeftAlone);
    no->Finish();
    EXPECT_EQ(member(cid).value("_DateEntered").toString(), "2020-01-01 00:00:00");
    EXPECT_EQ(questions, 2);
}

TEST_F(ImportRecordTest, NoTransactionIsOpenWhileTheQuestionWaits)
{
    addMember(list, "old@x.com");
    db().exec("UPDATE Member SET _DateEntered = '2020-01-01 00:00:00'");
    auto r = run({"Email"});
    bool otherWrote = false;
    r->AskUpdate = [&] {
        // Another program writes while the question is up, after a new member was written.
        Db::OpenOptions quick;
        quick.busyTimeoutMs = 50;
        Db other = Db::open(db().path(), QStringLiteral("other"), quick);
        other.add("Removal", {{"MailingListID", list}, {"Email", "late@x.com"}});
        other.close();
        otherWrote = true;
        return true;
    };
    EXPECT_EQ(r->ImportRecord(R("new@x.com")), ImportRun::Imported);
    EXPECT_EQ(r->ImportRecord(R("old@x.com")), ImportRun::Imported);
    r->Finish();
    EXPECT_TRUE(otherWrote);
    EXPECT_EQ(excluded(list), QStringList{"late@x.com"});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ?", {list}).toInt(), 2);
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

TEST_F(ImportRecordTest, ExcludedAddressesBirthdatesTypedColumnsAndGroups)
{
    db().add("Removal", {{"MailingListID", list}, {"Email", "gone@x.com"}});
    QStringList mapping = {"Email", "Birthdate", "Shoe\t1", "Height\t2", "Joined\t3", "Town\t0"};
    AddNewColumns(db(), mapping);
    EXPECT_EQ(mapping, (QStringList{"Email", "Birthdate", "Shoe", "Height", "Joined", "Town"}));
    const qint32 group = qint32(db().add("Group", {{"MailingListID", list}, {"GroupName", "Board"}}));
    auto r = run(mapping, group);
    EXPECT_EQ(r->ImportRecord(R("GONE@x.com|12/31/1980|42|1.85|3/4/2024 10:30|Oslo")), ImportRun::Imported);
    EXPECT_EQ(r->ImportRecord(R("b@x.com|someday|big|tall|never|")), ImportRun::Imported);
    EXPECT_EQ(r->ImportRecord(R("b@x.com")), ImportRun::LeftAlone); // still linked once only
    r->Finish();
    const QSqlRecord gone = byEmail("GONE@x.com");
    EXPECT_EQ(gone.value("_Status").toInt(), -1);
    EXPECT_EQ(gone.value("_DateRemoved").toString(), today());
    EXPECT_EQ(gone.value("BirthMonth").toInt(), 12);
    EXPECT_EQ(gone.value("BirthDay").toInt(), 31);
    EXPECT_EQ(gone.value("Shoe").toInt(), 42);
    EXPECT_DOUBLE_EQ(gone.value("Height").toDouble(), 1.85);
    EXPECT_EQ(gone.value("Joined").toString(), "2024-03-04 00:00:00");
    EXPECT_EQ(gone.value("Town").toString(), "Oslo");
    const QSqlRecord b = byEmail("b@x.com");
    EXPECT_TRUE(b.value("BirthMonth").isNull());
    EXPECT_EQ(b.value("Shoe").toInt(), 0); // the column's default
    EXPECT_TRUE(b.value("Joined").isNull());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM GroupMember WHERE GroupID = ?", {group}).toInt(), 2);

    // A column that is already there, or one of the program's own, cannot be added.
    QStringList again = {"email\t0"};
    EXPECT_THROW(AddNewColumns(db(), again), BvnError);
    QStringList own = {"_Mine\t0"};
    EXPECT_THROW(AddNewColumns(db(), own), BvnError);
    // A mapping that names no column of Member fails through the error reporter.
    auto bad = run({"Email", "NoSuchColumn"});
    EXPECT_THROW(bad->ImportRecord(R("c@x.com|v")), BvnError);
}

TEST_F(ImportRecordTest, AWriteTheFileRefusesIsReportedAndTheRunGoesOn)
{
    // The engine refuses one member, as a full disk or a locked file would refuse any. New
    // members go in several to a statement: the refusal names the member with the engine's
    // words when they are written, and the members beside it, the records after it and the
    // commit still go in.
    db().exec("CREATE TRIGGER Refuse BEFORE INSERT ON Member WHEN NEW.Email LIKE 'bad%' "
              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    const auto refusedAt = [](const std::function<void()> &step, const char *address) {
        try {
            step();
            ADD_FAILURE() << "the refused write of " << address << " was not reported";
        } catch (const BvnError &e) {
            EXPECT_TRUE(e.description().contains("refused by the test")) << qPrintable(e.description());
            EXPECT_TRUE(e.description().contains(QLatin1String(address))) << qPrintable(e.description());
        }
    };
    auto r = run({"Email", "First Name"});
    EXPECT_EQ(r->ImportRecord(R("a@x.com|Ann")), ImportRun::Imported);
    EXPECT_EQ(r->ImportRecord(R("bad@x.com|Bob")), ImportRun::Imported);
    // The address met again writes the members held so far, the refused one told there.
    refusedAt([&] { r->ImportRecord(R("BAD@x.com|Bob")); }, "bad@x.com");
    // The refused member's record, with its place, for the end of the import to tell.
    auto refused = r->TakeRefused();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).position, 2);
    EXPECT_EQ(refused.at(0).record, R("bad@x.com|Bob"));
    EXPECT_EQ(r->ImportRecord(R("c@x.com|Cy")), ImportRun::Imported);
    EXPECT_EQ(r->ImportRecord(R("bad2@x.com|Bo")), ImportRun::Imported);
    EXPECT_EQ(r->ImportRecord(R("d@x.com|Dot")), ImportRun::Imported);
    // The last ones are written when the run ends, and committed before the refusal is told.
    refusedAt([&] { r->Finish(); }, "bad2@x.com");
    refused = r->TakeRefused();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).position, 5);
    EXPECT_TRUE(r->TakeRefused().isEmpty()) << "taken once";
    r.reset();
    for (const auto &[address, first] : {std::pair{"a@x.com", "Ann"}, {"c@x.com", "Cy"}, {"d@x.com", "Dot"}})
        EXPECT_EQ(byEmail(address).value("FirstName").toString(), first) << address;
    EXPECT_TRUE(byEmail("bad@x.com").isEmpty());
    EXPECT_TRUE(byEmail("bad2@x.com").isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ImportRecordTest, NewMembersWrittenSeveralToAStatementLandOnceInFileOrder)
{
    // More members than go into one statement, over batches of a few members each, with another
    // program writing between the batches; an address comes again in other capitals while its
    // first member still waits to be written.
    DbBatch::setLimits(-1, 7, 0);
    int between = 0;
    DbBatch::setBetweenBatches([&] {
        Db::OpenOptions quick;
        quick.busyTimeoutMs = 50;
        Db other = Db::open(db().path(), QStringLiteral("other"), quick);
        other.add("Removal", {{"MailingListID", list}, {"Email", QStringLiteral("late%1@x.com").arg(++between)}});
        other.close();
    });
    auto r = run({"Email", "First Name"});
    QStringList expected;
    for (int i = 0; i < 150; ++i) {
        const QString address = QStringLiteral("m%1@x.com").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(r->ImportRecord(address + ValueSeparator + QStringLiteral("N%1").arg(i)), ImportRun::Imported) << i;
        expected << address;
        if (i == 70) {
            EXPECT_EQ(r->ImportRecord(QStringLiteral("M069@X.COM") + ValueSeparator + QStringLiteral("Again")), ImportRun::LeftAlone);
        }
    }
    r->Finish();
    DbBatch::setLimits();
    DbBatch::setBetweenBatches({});
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QStringList stored;
    for (const QSqlRecord &m : db().rows("SELECT Email FROM Member WHERE MailingListID = ? ORDER BY MemberID", {list}))
        stored << m.value("Email").toString();
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(byEmail("m069@x.com").value("FirstName").toString(), "N69");
    EXPECT_GT(between, 10);
    EXPECT_EQ(excluded(list).size(), between);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ImportRecordTest, DatesAndNumbersAreReadInTheirPlainAndOtherForms)
{
    // The plain forms are read by the record step itself, every other one by the general
    // readers; both roads must give what the general readers give.
    QStringList mapping = {"Email", "Birthdate", "Joined\t3", "Shoe\t1", "Height\t2"};
    AddNewColumns(db(), mapping);
    const struct {
        const char *date, *number;
        const char *joined; // the stored date, "-" for none
        const char *shoe, *height;
    } cases[] = {
        {"12/31/1980", "42", "1980-12-31 00:00:00", "42", "42"},
        {"1/2/80", "007", "1980-01-02 00:00:00", "7", "7"},
        {"1/2/29", " 123456789 ", "2029-01-02 00:00:00", "123456789", "123456789"},
        {"01/02/30", "1234567890", "1930-01-02 00:00:00", "1234567890", "1234567890"},
        {"1980-12-31", "-5", "1980-12-31 00:00:00", "-5", "-5"},
        {"1980-2-3", "+5", "1980-02-03 00:00:00", "5", "5"},
        {"2/30/1980", "2.5", "-", "2", "2.5"},
        {"12/31/198", "1e3", "-", "1000", "1000"},
        {"13/1/1980", "\u0663", "-", "0", "0"},
        {"1980/12/31", "", "-", "0", "0"},
        {"3/4/2024 10:30", "x1", "2024-03-04 00:00:00", "0", "0"},
        {"", "1 2", "-", "0", "0"},
    };
    auto r = run(mapping);
    int n = 0;
    for (const auto &c : cases)
        r->ImportRecord(QStringList{QStringLiteral("d%1@x.com").arg(++n), S(c.date), S(c.date), S(c.number), S(c.number)}.join(ValueSeparator));
    r->Finish();
    n = 0;
    for (const auto &c : cases) {
        const QSqlRecord m = byEmail(QStringLiteral("d%1@x.com").arg(++n));
        const QString why = S(c.date) + QStringLiteral(" / ") + S(c.number);
        EXPECT_EQ(m.value("Joined").isNull() ? QStringLiteral("-") : m.value("Joined").toString(), S(c.joined)) << qPrintable(why);
        const bool dated = S(c.joined) != QLatin1String("-");
        EXPECT_EQ(m.value("BirthMonth").isNull(), !dated) << qPrintable(why);
        if (dated) {
            EXPECT_EQ(m.value("BirthMonth").toInt(), S(c.joined).mid(5, 2).toInt()) << qPrintable(why);
            EXPECT_EQ(m.value("BirthDay").toInt(), S(c.joined).mid(8, 2).toInt()) << qPrintable(why);
        }
        EXPECT_EQ(m.value("Shoe").toString(), S(c.shoe)) << qPrintable(why);
        EXPECT_EQ(m.value("Height").toString(), S(c.height)) << qPrintable(why);
    }
}

TEST_F(ImportRecordTest, AnUpdateStoresEveryValueThatDiffersInKindOrCase)
{
    // An update leaves out the values the member holds already; one that differs only in letter
    // case or in its kind of value is no such value.
    QStringList mapping = {"Email", "First Name", "Last Name", "Greeting", "Visits\t1", "Height\t2", "Joined\t3", "Town\t0"};
    AddNewColumns(db(), mapping);
    const qint32 ann = addMember(list, "ann@x.com");
    db().exec("UPDATE Member SET FirstName = 'ann', LastName = 'Smith', Greeting = 'Dear Ann', Visits = 42.5, Height = 1.85, "
              "Joined = '2024-03-04 10:30:00', Town = NULL, _DateEntered = '2020-01-01 00:00:00' WHERE MemberID = ?",
              {ann});
    const qint32 bob = addMember(list, "bob@x.com");
    db().exec("UPDATE Member SET FirstName = 'Bob', LastName = 'Jones', Greeting = 'Bob', Visits = 7, Height = 2, "
              "Joined = '2024-03-04 00:00:00', Town = 'Oslo', _DateEntered = '2020-01-01 00:00:00' WHERE MemberID = ?",
              {bob});
    auto r = run(mapping);
    EXPECT_EQ(r->ImportRecord(R("ann@x.com|Ann|Smith|Dear Ann|42|1.85|3/4/2024|Oslo")), ImportRun::Imported);
    EXPECT_EQ(r->ImportRecord(R("bob@x.com|Bob|Jones||7|2|2024-03-04|Oslo")), ImportRun::Imported);
    r->Finish();
    const QSqlRecord a = member(ann);
    EXPECT_EQ(a.value("FirstName").toString(), "Ann");
    EXPECT_EQ(a.value("LastName").toString(), "Smith");
    EXPECT_EQ(a.value("Greeting").toString(), "Dear Ann");
    EXPECT_EQ(a.value("Visits").typeId(), QMetaType::LongLong);
    EXPECT_EQ(a.value("Visits").toLongLong(), 42);
    EXPECT_DOUBLE_EQ(a.value("Height").toDouble(), 1.85);
    EXPECT_EQ(a.value("Joined").toString(), "2024-03-04 00:00:00");
    EXPECT_EQ(a.value("Town").toString(), "Oslo");
    EXPECT_EQ(a.value("_DateEntered").toString(), today());
    EXPECT_EQ(a.value("_SourceID").toInt(), 2);
    const QSqlRecord b = member(bob);
    EXPECT_EQ(b.value("FirstName").toString(), "Bob");
    EXPECT_EQ(b.value("Greeting").toString(), "Bob");
    EXPECT_EQ(b.value("Visits").toLongLong(), 7);
    EXPECT_DOUBLE_EQ(b.value("Height").toDouble(), 2.0);
    EXPECT_EQ(b.value("Joined").toString(), "2024-03-04 00:00:00");
    EXPECT_EQ(b.value("Town").toString(), "Oslo");
    EXPECT_EQ(b.value("_DateEntered").toString(), today());
}

TEST_F(ImportRecordTest, ATrackedRunKeepsHowFarItWentWithEveryTransaction)
{
    // What another program, or the next start after a crash, finds committed: the run's count of
    // records done, and the members of exactly those records.
    const auto committed = [this] {
        Db::OpenOptions quick;
        quick.busyTimeoutMs = 50;
        Db other = Db::open(db().path(), QStringLiteral("other"), quick);
        const QString seen = QStringLiteral("%1 of %2, %3 members")
                                 .arg(other.scalar("SELECT Done FROM MemberImport").toString(),
                                      other.scalar("SELECT Records FROM MemberImport").toString(),
                                      other.scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ?", {list}).toString());
        other.close();
        return seen;
    };
    const qint32 old = addMember(list, "old@x.com");
    db().update("Member", "MemberID", old, {{"_DateEntered", "2020-01-01 00:00:00"}});
    DbBatch::setLimits(-1, 10, 0);
    auto r = run({"Email"});
    QString whileAsked;
    r->AskUpdate = [&] {
        whileAsked = committed();
        return true;
    };
    r->Track(QStringLiteral("/home/ann/members.csv"), 40);
    for (int i = 0; i < 25; ++i) // one record of three refused for its address
        r->ImportRecord(i % 3 == 2 ? QStringLiteral("not an address") : QStringLiteral("m%1@x.com").arg(i));
    EXPECT_EQ(committed(), "20 of 40, 15 members"); // the old member and the first 14 new ones
    r->ImportRecord(QStringLiteral("old@x.com"));
    EXPECT_EQ(whileAsked, "25 of 40, 18 members") << "the question waits with every record before it committed";
    for (int i = 26; i < 36; ++i) // the tenth record since the question commits
        r->ImportRecord(QStringLiteral("m%1@x.com").arg(i));
    // Cut off before its end: the transaction in progress goes, the count of the last one stays.
    r.reset();
    DbBatch::setLimits();
    ASSERT_EQ(CutImports(db()).size(), 1);
    const CutImport cut = CutImports(db()).first();
    EXPECT_EQ(cut.listName, "Readers");
    EXPECT_EQ(cut.fileName, "/home/ann/members.csv");
    EXPECT_EQ(cut.records, 40);
    EXPECT_EQ(cut.done, 35);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ?", {list}).toInt(), 27);
    ForgetCutImport(db(), cut);
    EXPECT_TRUE(CutImports(db()).isEmpty());

    // A run that ends leaves nothing to tell, also one that ends with a refused member.
    db().exec("CREATE TRIGGER Refuse BEFORE INSERT ON Member WHEN NEW.Email LIKE 'bad%' "
              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    auto done = run({"Email"});
    done->Track(QStringLiteral("members.csv"), 2);
    done->ImportRecord(QStringLiteral("n1@x.com"));
    done->ImportRecord(QStringLiteral("bad@x.com"));
    EXPECT_THROW(done->Finish(), BvnError);
    EXPECT_TRUE(CutImports(db()).isEmpty());
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

TEST_F(ImportRecordTest, MembersAndExclusionsAnotherProgramAddsBetweenBatchesAreFound)
{
    // Brevwatch subscribes an address of the file and excludes another while the import pauses
    // between two batches: the import finds both when their records come, as it finds what the
    // list held before it began, whether it keeps the list's addresses or looks each one up.
    const struct {
        const char *why;
        int told; // the records the run is told it will be given; 0: not told
    } cases[] = {
        {"the run keeps the addresses of a list not large beside the file", 0},
        {"a list of more than sixteen addresses a record is looked up address by address", 1},
    };
    for (int i = 0; i < 20; ++i)
        addMember(list, QStringLiteral("before%1@x.com").arg(i));
    db().exec("UPDATE Member SET _DateEntered = ?", {today()});
    DbBatch::setLimits(-1, 5, 0);
    for (const auto &c : cases) {
        db().exec("DELETE FROM Member WHERE MailingListID = ? AND Email NOT LIKE 'before%'", {list});
        db().exec("DELETE FROM Removal");
        bool wrote = false;
        DbBatch::setBetweenBatches([&] {
            if (wrote)
                return;
            wrote = true;
            Db::OpenOptions quick;
            quick.busyTimeoutMs = 50;
            Db other = Db::open(db().path(), QStringLiteral("other"), quick);
            other.add("Member", {{"MailingListID", list}, {"Email", "later@x.com"}, {"FirstName", "Lou"}, {"_DateEntered", today()}});
            other.add("Removal", {{"MailingListID", list}, {"Email", "gone@x.com"}});
            other.close();
        });
        auto r = run({"Email", "First Name"});
        if (c.told > 0)
            r->Track(QStringLiteral("members.csv"), c.told);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(r->ImportRecord(R("m%1@x.com|M").replace("%1", QString::number(i))), ImportRun::Imported) << c.why;
        EXPECT_TRUE(wrote) << c.why;
        EXPECT_EQ(r->ImportRecord(R("LATER@x.com|Other")), ImportRun::LeftAlone) << c.why;
        EXPECT_EQ(r->ImportRecord(R("Gone@X.com|Gus")), ImportRun::Imported) << c.why;
        EXPECT_EQ(r->ImportRecord(R("BEFORE7@x.com|Other")), ImportRun::LeftAlone) << c.why;
        r->Finish();
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ? AND Email IN ('later@x.com', 'before7@x.com')",
                              {list})
                      .toInt(),
                  2)
            << c.why;
        EXPECT_EQ(byEmail("later@x.com").value("FirstName").toString(), "Lou") << c.why;
        EXPECT_EQ(byEmail("gone@x.com").value("_Status").toInt(), -1) << c.why;
        EXPECT_EQ(byEmail("gone@x.com").value("FirstName").toString(), "Gus") << c.why;
    }
    DbBatch::setLimits();
    DbBatch::setBetweenBatches({});
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

// What an import left out is found in the list by address, as the record step matches it (the
// blanks around it dropped, letters A to Z in either case alike, within the list), whether the
// list is read whole or, far larger than the file, its addresses are looked up: each record
// missing named once, in file order, duplicates each for itself; for an update a member entered
// before the day (not brought up to date) is missing, one with no entry date is as the run
// leaves it; into a group, a member of the list that is not in the group is missing.
TEST_F(ImportRecordTest, WhatWasLeftOutIsFoundInTheListByAddress)
{
    const QString today = PanesTest::today();
    const qint32 other = addList(QStringLiteral("Others"));
    const qint32 group = qint32(db().add("Group", {{"GroupName", "Friends"}, {"MailingListID", list}}));
    const auto add = [&](qint32 listId, const QString &email, const QVariant &entered, bool inGroup = true) {
        const qint64 id = db().exec("INSERT INTO Member (MailingListID, Email, _DateEntered) VALUES (?, ?, ?)", {listId, email, entered})
                              .lastInsertId()
                              .toLongLong();
        if (inGroup)
            db().exec("INSERT INTO GroupMember (GroupID, MemberID) VALUES (?, ?)", {group, id});
    };
    add(list, "ann@x.com", today);
    add(list, "Bob@X.com", today);
    add(list, "old@x.com", "2020-01-01 00:00:00");
    add(list, "none@x.com", QVariant(), false);
    add(other, "cid@x.com", today);
    const QString tooLong = QString(95, QLatin1Char('a')) + QStringLiteral("@x.com");
    const QStringList records = {R("Name|Email"), R("Ann| ann@x.com "), QString(), R("Bob|bob@x.com"), R("Cid|cid@x.com"),
                                 R("Old|old@x.com"), R("None|none@x.com"), R("Bad|not-an-address"),
                                 S("Long") + ValueSeparator + tooLong, R("Ann again|ann@x.com"), R("Dee|dee@x.com"),
                                 R("Dee|dee@x.com")};
    const QStringList missing = {R("Cid|cid@x.com"), R("Bad|not-an-address"), S("Long") + ValueSeparator + tooLong,
                                 R("Dee|dee@x.com"), R("Dee|dee@x.com")};
    QStringList missingInAnUpdate = missing;
    missingInAnUpdate.insert(1, R("Old|old@x.com"));
    QStringList missingFromTheGroup = missing;
    missingFromTheGroup.insert(1, R("None|none@x.com"));
    const struct {
        const char *why;
        int othersInTheList; // members of the list that the file does not name
        bool update;
        bool intoTheGroup;
        QStringList missing;
    } cases[] = {
        {"a list not much larger than the file, read whole", 0, false, false, missing},
        {"the same, an update", 0, true, false, missingInAnUpdate},
        {"the same, into a group", 0, false, true, missingFromTheGroup},
        {"a list far larger than the file, its addresses looked up", 200, false, false, missing},
        {"the same, an update", 200, true, false, missingInAnUpdate},
        {"the same, into a group", 200, false, true, missingFromTheGroup},
    };
    for (const auto &c : cases) {
        {
            Db::Transaction together(db());
            db().exec("DELETE FROM Member WHERE Email LIKE 'filler%'");
            for (int i = 0; i < c.othersInTheList; ++i)
                add(list, QStringLiteral("filler%1@x.com").arg(i), today);
            together.commit();
        }
        const LeftOut left = LeftOutOf(db(), list, c.intoTheGroup ? group : 0, 1, records, 1, c.update ? today : QString(),
                                       [](int position) { return QStringLiteral("Stopped at %1").arg(position); });
        EXPECT_EQ(left.records(), c.missing) << c.why;
        EXPECT_EQ(left.count(LeftOut::InvalidAddress), 1) << c.why;
        EXPECT_EQ(left.count(LeftOut::LongAddress), 1) << c.why;
        // The first stopped, with the words of what stopped it, at its place among the records.
        EXPECT_TRUE(left.Told().contains(QStringLiteral("the first is cid@x.com. Its error: Stopped at 3.")))
            << c.why << ": " << left.Told().toStdString();
    }
}
