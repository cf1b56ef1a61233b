#include "main/members/frmImport.h"
#include "main/members/frmNewField.h"

#include "ImportFixture.h"
#include "PanesFixture.h"

#include "shared/settings/DbBatch.h"
#include "support/ChildTest.h"
#include "support/ProcessStop.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTableView>

#include <algorithm>
#include <cstdio>

using namespace modMemberImport;

namespace {

QString fixture(const char *name) { return QStringLiteral(BVN_TEST_FIXTURES_DIR "/import/") + QString::fromLatin1(name); }

}

class ImportDialogTest : public PanesTest
{
protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        openWindow();
        list = addList(QStringLiteral("Readers"));
    }

    std::unique_ptr<frmImport> load(const QString &file, qint32 groupId = 0)
    {
        auto d = std::make_unique<frmImport>(w);
        d->FileName = file;
        d->MailingListID = list;
        d->GroupID = groupId;
        d->Form_Load();
        return d;
    }

    QStringList captions(const frmImport &d)
    {
        QStringList out;
        for (const Column &c : d.Columns())
            out << c.caption;
        return out;
    }

    void map(frmImport &d, int column, const QString &entry)
    {
        d.ListView1_ColumnClick(column);
        auto *combo = child<QComboBox>(&d, "cboField");
        combo->setCurrentIndex(combo->findText(entry));
    }

    // Writes the file and imports it through the command, the import dialog answered with OK and
    // the boxes after it as `after` says.
    void importFile(const QString &path, const QByteArray &text, const std::vector<Expected> &after = {})
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        expect("To import a list of members", 0);
        expect("Text File Location", QVariantMap{{"FileName", path}});
        for (const Expected &box : after)
            expect(box.textContains, box.answer);
        onNextModal([this](QDialog *up) { child<QPushButton>(up, "cmdOK")->click(); });
        w->cmdImportMembers_Click();
    }

    qint32 list = 0;
};

TEST_F(ImportDialogTest, LoadingRecognisesColumnsAndTheHeaderRow)
{
    auto d = load(fixture("header.csv"));
    EXPECT_EQ(captions(*d), (QStringList{"Full Name", "Email", "Ignore"}));
    EXPECT_EQ(d->EmailColumn(), 1);
    auto *first = child<QCheckBox>(d.get(), "chkFirstRow");
    auto *count = child<QLabel>(d.get(), "Label3");
    auto *view = child<QTableView>(d.get(), "ListView1");
    EXPECT_TRUE(first->isChecked());
    EXPECT_EQ(count->text(), "2 records");
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "Ann Smith");
    EXPECT_EQ(view->model()->index(1, 2).data().toString(), "[no data]");
    EXPECT_EQ(child<QLabel>(d.get(), "Label5")->text(), "Email identified as: 'ann@example.com'");
    // The first column's mapping shows in the field box.
    EXPECT_EQ(child<QComboBox>(d.get(), "cboField")->currentText(), "Full Name");

    first->setChecked(false);
    EXPECT_EQ(count->text(), "3 records");
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "Name");
    EXPECT_EQ(captions(*d), (QStringList{"Full Name", "Email", "Ignore"}));

    // The offered fields: the form's own, then Member's further columns; never "_..." ones.
    auto *combo = child<QComboBox>(d.get(), "cboField");
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    EXPECT_EQ(entries.mid(0, 7), (QStringList{"Ignore", "New Field", "Email", "Full Name", "First Name", "Last Name", "Birthdate"}));
    EXPECT_TRUE(entries.contains("Greeting"));
    EXPECT_TRUE(entries.contains("Notes"));
    EXPECT_FALSE(entries.contains("_Status"));
    EXPECT_FALSE(entries.contains("FirstName"));

    // An empty file: no column, no row, "0 records".
    QFile blank(TestEnvironment::home() + "empty.csv");
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.close();
    auto empty = load(blank.fileName());
    EXPECT_TRUE(empty->Columns().isEmpty());
    EXPECT_EQ(child<QLabel>(empty.get(), "Label3")->text(), "0 records");
}

TEST_F(ImportDialogTest, MappingMovesEntriesAndFollowsTheAddressColumn)
{
    auto d = load(fixture("noheader.csv"));
    EXPECT_EQ(captions(*d), (QStringList{"Ignore", "Email"}));
    map(*d, 0, "Full Name");
    map(*d, 1, "Full Name"); // taken from column 0; the address column is no more
    EXPECT_EQ(captions(*d), (QStringList{"Ignore", "Full Name"}));
    EXPECT_EQ(d->EmailColumn(), -1);
    d->ListView1_ItemClick(0);
    EXPECT_EQ(child<QLabel>(d.get(), "Label5")->text(), "Email not identified");

    // OK refuses while no column reads "Email", on every press.
    expect("You need to identify the field", 0);
    expect("You need to identify the field", 0);
    child<QPushButton>(d.get(), "cmdOK")->click();
    child<QPushButton>(d.get(), "cmdOK")->click();
    EXPECT_TRUE(d->Fields.isEmpty());

    // Mapping a column to "Email" by hand identifies it.
    map(*d, 0, "Email");
    EXPECT_EQ(d->EmailColumn(), 0);
    map(*d, 0, "Ignore");
    EXPECT_EQ(d->EmailColumn(), -1);
    map(*d, 1, "Email");
    EXPECT_EQ(captions(*d), (QStringList{"Ignore", "Email"}));
    EXPECT_EQ(d->EmailColumn(), 1);
}

TEST_F(ImportDialogTest, NewFieldsConflictOrJoinTheMapping)
{
    auto d = load(fixture("header.csv"));
    // "new field" and "Full Name" as typed reach the import cleaned ("new_field", "Full_Name"),
    // and still name an entry of the list.
    for (const char *name : {"notes", "EMAIL", "ignore", "birthdate", "_Own", "new field", "Full Name"}) {
        expect("New Field", QVariantMap{{"FieldName", QString::fromLatin1(name)}});
        expect("conflicts with another field", 0);
        map(*d, 2, "New Field");
        EXPECT_EQ(captions(*d).at(2), "Ignore") << name;
    }
    // Cancelled: the column reads Ignore, also when it carried the addresses.
    expect("New Field", QVariant());
    map(*d, 1, "New Field");
    EXPECT_EQ(captions(*d).at(1), "Ignore");
    EXPECT_EQ(d->EmailColumn(), -1);
    map(*d, 1, "Email");

    expect("New Field", QVariantMap{{"FieldName", "Phone"}, {"FieldType", 1}});
    map(*d, 2, "New Field");
    EXPECT_EQ(d->Columns().at(2).caption, "Phone");
    EXPECT_EQ(d->Columns().at(2).type, 1);
    // The same name again conflicts with the field just defined.
    expect("New Field", QVariantMap{{"FieldName", "PHONE"}});
    expect("conflicts with another field", 0);
    map(*d, 0, "New Field");
    EXPECT_EQ(captions(*d), (QStringList{"Ignore", "Email", "Phone"}));
    map(*d, 0, "Full Name");

    child<QPushButton>(d.get(), "cmdOK")->click();
    EXPECT_EQ(d->Fields, QString("Full Name") + ValueSeparator + "Email" + ValueSeparator + "Phone\t1");
    EXPECT_EQ(d->IgnoreFirstRow, 1);
    EXPECT_EQ(ReadHandOver(), QString("Name") + ValueSeparator + "Email" + ValueSeparator + "Phone" + RecordSeparator + "Ann Smith" +
                                  ValueSeparator + "ann@example.com" + ValueSeparator + "555-1234" + RecordSeparator + "Brown, Bob" +
                                  ValueSeparator + "bob@example.com" + ValueSeparator);
}

TEST_F(ImportDialogTest, GroupChoiceAndNewGroups)
{
    const qint32 a = qint32(db().add("Group", {{"MailingListID", list}, {"GroupName", "A"}}));
    const qint32 b = qint32(db().add("Group", {{"MailingListID", list}, {"GroupName", "B"}}));
    auto d = load(fixture("noheader.csv"), b);
    auto *box = child<QCheckBox>(d.get(), "chkAddToGroup");
    auto *groups = child<QComboBox>(d.get(), "cboGroupView");
    EXPECT_EQ(groups->currentText(), "B");
    EXPECT_FALSE(groups->isEnabled());
    EXPECT_EQ(d->GroupID, 0);
    box->setChecked(true);
    EXPECT_EQ(d->GroupID, b);
    box->setChecked(false);
    EXPECT_EQ(d->GroupID, 0);
    box->setChecked(true);

    // A name that differs from a stored one in letter case only adds nothing; a name with an
    // apostrophe and an ampersand is stored as typed.
    expect("Group", QVariantMap{{"GroupName", "a"}});
    child<QPushButton>(d.get(), "cmdNewGroup")->click();
    EXPECT_EQ(groups->count(), 2);
    expect("Group", QVariantMap{{"GroupName", "O'Brien & Co"}});
    child<QPushButton>(d.get(), "cmdNewGroup")->click();
    EXPECT_EQ(groups->currentText(), "O'Brien & Co");
    EXPECT_GT(d->GroupID, b);
    EXPECT_NE(d->GroupID, a);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM [Group] WHERE MailingListID = ?", {list}).toInt(), 3);
}

TEST_F(ImportDialogTest, TheCommandImportsAndOffersTheRejectedRecords)
{
    openList(list);
    const QString path = TestEnvironment::home() + "members.csv";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Email,Full Name,Shoe\r\nann@example.com,Ann Smith,41\r\nnot-an-address,\"Bob \"\"B\"\" Brown\",42\r\n"
               "cid@example.com,Cid Lee,x\r\n");
    file.close();

    expect("To import a list of members", 0);
    expect("Text File Location", QVariantMap{{"FileName", path}});
    expect("New Field", QVariantMap{{"FieldName", "Shoe Size"}, {"FieldType", 1}});
    onNextModal([this](QDialog *up) {
        auto *d = static_cast<frmImport *>(up);
        map(*d, 2, "New Field");
        child<QPushButton>(d, "cmdOK")->click();
    });
    expect("1 record was not imported", int(MessageBox::Yes));
    const QString saved = TestEnvironment::home() + "rejected";
    expect("Save Invalid Records", QVariantMap{{"FileName", saved}});
    w->cmdImportMembers_Click();

    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ?", {list}).toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT Shoe_Size FROM Member WHERE Email = 'ann@example.com'").toInt(), 41);
    EXPECT_EQ(db().scalar("SELECT Shoe_Size FROM Member WHERE Email = 'cid@example.com'").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT FirstName FROM Member WHERE Email = 'cid@example.com'").toString(), "Cid");
    EXPECT_FALSE(QFile::exists(HandOverPath()));
    QFile rejected(saved + ".txt");
    ASSERT_TRUE(rejected.open(QIODevice::ReadOnly));
    EXPECT_EQ(rejected.readAll(), QByteArray("\"Email\",\"Full Name\",\"Shoe_Size\"\r\n\"not-an-address\",\"Bob \"\"B\"\" Brown\",\"42\""));
    EXPECT_FALSE(child<QWidget>(w, "picSnapshot")->isVisible());
    EXPECT_FALSE(child<QWidget>(w, "ProgressBar1")->isVisible());

    // Cancel in the import dialog: nothing is imported, no column made.
    expect("To import a list of members", 0);
    expect("Text File Location", QVariantMap{{"FileName", path}});
    onNextModal();
    w->cmdImportMembers_Click();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ?", {list}).toInt(), 2);
}

// The file of rejected records takes ".txt" only when the user typed no extension.
TEST_F(ImportDialogTest, TheRejectedRecordsKeepATypedExtension)
{
    const struct {
        const char *chosen, *written;
    } cases[] = {{"rejected.csv", "rejected.csv"}, {"rejected", "rejected.txt"}, {"Rejected.TXT", "Rejected.TXT"}};
    openList(list);
    int n = 0;
    for (const auto &c : cases) {
        const QString path = TestEnvironment::home() + QStringLiteral("members%1.csv").arg(++n);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("Email,Full Name\r\nnew%1@example.com,Ann\r\nnot-an-address,Bob\r\n").arg(n).toUtf8());
        file.close();
        expect("To import a list of members", 0);
        expect("Text File Location", QVariantMap{{"FileName", path}});
        onNextModal([this](QDialog *up) { child<QPushButton>(up, "cmdOK")->click(); });
        expect("1 record was not imported", int(MessageBox::Yes));
        expect("Save Invalid Records", QVariantMap{{"FileName", TestEnvironment::home() + QLatin1String(c.chosen)}});
        w->cmdImportMembers_Click();
        EXPECT_TRUE(QFile::exists(TestEnvironment::home() + QLatin1String(c.written))) << c.chosen;
        if (QLatin1String(c.chosen) != QLatin1String(c.written))
            EXPECT_FALSE(QFile::exists(TestEnvironment::home() + QLatin1String(c.chosen))) << c.chosen;
        else
            EXPECT_FALSE(QFile::exists(TestEnvironment::home() + QLatin1String(c.chosen) + QStringLiteral(".txt"))) << c.chosen;
    }
}

// Every record the import goes without is told at its end by count, the first by name, and the
// figure is what the list lacks; an address too long for a member's address is one of them,
// never stored cut.
TEST_F(ImportDialogTest, EveryRecordLeftOutIsToldByCountAndFirstName)
{
    const QString tooLong = QString(95, QLatin1Char('a')) + QStringLiteral("@x.com"); // 101 characters
    const QString longer = QString(150, QLatin1Char('b')) + QStringLiteral("@x.com");
    const QString longest = QString(94, QLatin1Char('c')) + QStringLiteral("@x.com"); // 100: it fits
    const struct {
        const char *why;
        QStringList addresses; // of the file's records, in order
        int notImported;       // as the end says, and as the list lacks
        int named;             // the record the end names, -1 for none
        const char *told;      // what the end says before the name, "" for nothing
    } cases[] = {
        {"an address one character too long", {"ann@x.com", tooLong, "bob@x.com"}, 1, 1,
         "1 record was not imported because its email address is longer than the 100 characters a member's address may have: "},
        {"two too long, the first named, beside an invalid one", {longer, "ann@x.com", "not-an-address", tooLong}, 3, 0,
         "1 record was not imported because of an invalid email address. 2 records were not imported because their email "
         "addresses are longer than the 100 characters a member's address may have; the first is "},
        {"an address of 100 characters is imported whole", {longest, "ann@x.com"}, 0, -1, ""},
    };
    openList(list);
    int n = 0;
    for (const auto &c : cases) {
        db().exec("DELETE FROM Member");
        QByteArray text = "Email,Full Name\r\n";
        for (const QString &address : c.addresses)
            text += address.toUtf8() + ",Someone\r\n";
        const QString told = QString::fromUtf8(c.told);
        const std::size_t boxes = seen.size();
        std::vector<Expected> after;
        if (c.named >= 0)
            after.push_back({told, int(MessageBox::No)});
        importFile(TestEnvironment::home() + QStringLiteral("left%1.csv").arg(++n), text, after);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ?", {list}).toInt(),
                  c.addresses.size() - c.notImported)
            << c.why;
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE length(Email) = 100 AND Email <> ?", {longest}).toInt(), 0)
            << c.why << ": an address stored cut";
        if (c.named >= 0) {
            ASSERT_GT(seen.size(), boxes) << c.why;
            // Named by its ends: a word longer than a line of the box would be cut off at its edge.
            const QString &named = c.addresses.at(c.named);
            EXPECT_TRUE(seen.back().text.startsWith(told + named.left(50) + QChar(0x2026) + named.right(29) + QStringLiteral(". ")))
                << seen.back().text.toStdString();
        }
    }
}

// A name longer than its field is told at the end as a record left out, by the field and its
// size, and the list lacks it: it is never stored whole, to be cut when the member is next saved.
TEST_F(ImportDialogTest, ANameLongerThanItsFieldIsToldAtTheEndNeverStoredCut)
{
    const QByteArray first51(51, 'f');
    const QByteArray last76(76, 'l');
    const struct {
        const char *why;
        QByteArray records;
        int imported;
        const char *told;
    } cases[] = {
        {"one first name one character too long", "ann@x.com," + first51 + ",Lee\r\nbob@x.com,Bob,Lee\r\n", 1,
         "1 record was not imported because its first name is longer than the 50 characters a member's first name may "
         "have: ann@x.com. "},
        {"two, the first named with its field", "bob@x.com,Bob,Lee\r\nann@x.com," + first51 + ",Lee\r\ncy@x.com,Cy," + last76
             + "\r\n", 1,
         "2 records were not imported because a name in each is longer than its field may hold; the first is ann@x.com: its "
         "first name is longer than the 50 characters a member's first name may have. "},
        {"names as long as their fields go in whole", "ann@x.com," + first51.left(50) + "," + last76.left(75) + "\r\n", 1, ""},
    };
    openList(list);
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        db().exec("DELETE FROM Member");
        const std::size_t boxes = seen.size();
        std::vector<Expected> after;
        if (*c.told)
            after.push_back({QString::fromUtf8(c.told), int(MessageBox::No)});
        importFile(TestEnvironment::home() + QStringLiteral("names%1.csv").arg(++n), "Email,First Name,Last Name\r\n" + c.records, after);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ?", {list}).toInt(), c.imported);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE length(FirstName) > 50 OR length(LastName) > 75").toInt(), 0);
        if (*c.told) {
            ASSERT_GT(seen.size(), boxes);
            EXPECT_TRUE(seen.back().text.startsWith(QString::fromUtf8(c.told))) << seen.back().text.toStdString();
        } else {
            EXPECT_EQ(db().scalar("SELECT length(FirstName) + length(LastName) FROM Member").toInt(), 125);
        }
    }
}

// A member the database refuses as it goes in is named by the error's box, and the end tells it
// among the records not imported whatever the box is answered: Abort too, since the members
// beside it went in with the import's last transaction, and the import is whole.
TEST_F(ImportDialogTest, AMemberTheDatabaseRefusesIsToldAtTheEnd)
{
    const struct {
        const char *why;
        int answer;
    } cases[] = {
        {"Ignore, the default", MessageBox::Ignore},
        {"Retry: the members beside it are in, the refused one not", MessageBox::Retry},
        {"Abort after the last commit: the import is whole but the refused one", MessageBox::Abort},
    };
    openList(list);
    db().exec("CREATE TRIGGER Refuse BEFORE INSERT ON Member WHEN NEW.Email LIKE 'bad%' "
              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    int n = 0;
    for (const auto &c : cases) {
        db().exec("DELETE FROM Member");
        const std::vector<Expected> after = {
            {"bad@x.com could not be added", c.answer},
            {"1 record was not imported because an error stopped it: bad@x.com. The error: bad@x.com could not be added: "
             "refused by the test",
             int(MessageBox::No)},
        };
        importFile(TestEnvironment::home() + QStringLiteral("refused%1.csv").arg(++n),
                   "Email,Full Name\r\nann@x.com,Ann\r\nbad@x.com,Bob\r\ncid@x.com,Cid\r\n", after);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ?", {list}).toInt(), 2) << c.why;
    }
}

// The records left out are saved as the rejected ones always were, in the order of the file.
TEST_F(ImportDialogTest, TheRecordsLeftOutAreSavedInFileOrder)
{
    openList(list);
    const QString tooLong = QString(95, QLatin1Char('a')) + QStringLiteral("@x.com");
    const QString saved = TestEnvironment::home() + "left-out.txt";
    importFile(TestEnvironment::home() + "members.csv",
               "Email,Full Name\r\n" + tooLong.toUtf8() + ",Ann\r\nbob@x.com,Bob\r\nnot-an-address,Cid\r\n",
               {{"not imported because", int(MessageBox::Yes)}, {"Save Invalid Records", QVariantMap{{"FileName", saved}}}});
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "\"Email\",\"Full Name\"\r\n\"" + tooLong.toUtf8() + "\",\"Ann\"\r\n\"not-an-address\",\"Cid\"");
}

// A name that opens with a quoted nickname is no quoted value: every member of the file is
// imported, in comma and in TAB files alike, and no box speaks of records not imported.
TEST_F(ImportDialogTest, AQuoteThatClosesNoValueLosesNoMember)
{
    const struct {
        const char *why;
        char separator;
    } cases[] = {{"comma file", ','}, {"TAB file", '\t'}};
    openList(list);
    int n = 0;
    for (const auto &c : cases) {
        ++n;
        const QString path = TestEnvironment::home() + QStringLiteral("quotes%1.txt").arg(n);
        const QStringList names = {"Ann Smith", "Bob Brown", "Cid Lee", "\"Bud\" Jones", "Dot Cole",
                                   "Eve Hart", "Fay \"F\" Ward", "\"Gus", "Hal Ford"};
        QByteArray text = QByteArray("Email") + c.separator + "Full Name\r\n";
        for (int i = 0; i < names.size(); ++i)
            text += QStringLiteral("m%1.%2@example.com").arg(n).arg(i).toUtf8() + c.separator + names.at(i).toUtf8() + "\r\n";
        importFile(path, text);

        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = ? AND Email LIKE ?",
                              {list, QStringLiteral("m%1.%").arg(n)})
                      .toInt(),
                  names.size())
            << c.why;
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(db().scalar("SELECT FullName FROM Member WHERE Email = ?", {QStringLiteral("m%1.%2@example.com").arg(n).arg(i)})
                          .toString(),
                      names.at(i))
                << c.why;
    }
}

// The names of a file imported through the command greet each member spelled as written, and
// a last name that reads as a numeral, or written first with a comma, leaves the first name.
TEST_F(ImportDialogTest, ImportedNamesGreetTheMembersSpelledAsWritten)
{
    const struct {
        const char *full, *first, *last, *greeting;
    } cases[] = {
        {"Mary-Ann Smith", "Mary-Ann", "Smith", "Mary-Ann"},
        {"DeShawn Jones", "DeShawn", "Jones", "DeShawn"},
        {"McKenzie Brown", "McKenzie", "Brown", "McKenzie"},
        {"LaToya Lee", "LaToya", "Lee", "LaToya"},
        {"D'Angelo Russo", "D'Angelo", "Russo", "D'Angelo"},
        {"MARÍA-JOSÉ GARCÍA", "MARÍA-JOSÉ", "GARCÍA", "María-José"},
        {"O'NEIL ADAMS", "O'NEIL", "ADAMS", "O'Neil"},
        {"İLKER YILMAZ", "İLKER", "YILMAZ", "İlker"},
        {"Mary Ann Li", "Mary", "Li", "Mary"},
        {"Chen Mei Li", "Chen", "Li", "Chen"},
        {"Di Mi Li", "Di", "Li", "Di"},
        {"de la Cruz, Juan", "Juan", "Cruz", "Juan"},
        {"JOHN SMITH", "JOHN", "SMITH", "John"},
        {"john", "John", "", "John"},
        {"John Smith III", "John", "Smith", "John"},
        {"J.R.", "J.R.", "", "J.R."},
        {"Ann.Marie", "Ann.Marie", "", "Ann.Marie"},
        {"T.J", "T.J", "", "T.J"},
    };
    openList(list);
    QByteArray text = "Email,Full Name\r\n";
    for (int i = 0; i < int(std::size(cases)); ++i)
        text += QStringLiteral("n%1@example.com,\"%2\"\r\n").arg(i).arg(QString::fromUtf8(cases[i].full)).toUtf8();
    importFile(TestEnvironment::home() + "names.csv", text);

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QSqlRecord m = db().rows("SELECT FirstName, LastName, Greeting FROM Member WHERE MailingListID = ? AND Email = ?",
                                       {list, QStringLiteral("n%1@example.com").arg(i)})
                                 .value(0);
        EXPECT_EQ(m.value("FirstName").toString(), QString::fromUtf8(c.first)) << c.full;
        EXPECT_EQ(m.value("LastName").toString(), QString::fromUtf8(c.last)) << c.full;
        EXPECT_EQ(m.value("Greeting").toString(), QString::fromUtf8(c.greeting)) << c.full;
    }
}

TEST_F(ImportDialogTest, AFailedHandOverLeavesNoMapping)
{
    // A folder in the hand-over file's place: the file cannot be written.
    QFile::remove(HandOverPath());
    ASSERT_TRUE(QDir().mkpath(HandOverPath()));
    auto d = load(fixture("noheader.csv"));
    expect("Path/File access error", 0);
    child<QPushButton>(d.get(), "cmdOK")->click();
    EXPECT_TRUE(d->Fields.isEmpty());
    QDir().rmdir(HandOverPath());
}

TEST_F(ImportDialogTest, NewFieldDialogKeepsNamesPlain)
{
    MessageBox::setAnswerer({});
    const struct {
        const char *why;
        std::function<void(QDialog *)> act;
        const char *name;
        int type;
    } cases[] = {
        {"typed: only letters, digits, - and _ arrive",
         [](QDialog *d) {
             QTest::keyClicks(child<QLineEdit>(d, "txtFieldName"), QStringLiteral("Shoe size.-2_"));
             child<QRadioButton>(d, "optType_2")->setChecked(true);
             child<QPushButton>(d, "cmdOK")->click();
         },
         "Shoesize-2_", 2},
        {"pasted: cleaned when OK takes it",
         [](QDialog *d) {
             child<QLineEdit>(d, "txtFieldName")->setText(QString::fromUtf8("Größe 2"));
             child<QRadioButton>(d, "optType_3")->setChecked(true);
             child<QPushButton>(d, "cmdOK")->click();
         },
         "Gr__e_2", 3},
        {"no option touched: text",
         [](QDialog *d) {
             child<QLineEdit>(d, "txtFieldName")->setText("Town");
             child<QPushButton>(d, "cmdOK")->click();
         },
         "Town", 0},
        {"OK on an empty name", [](QDialog *d) { child<QPushButton>(d, "cmdOK")->click(); }, "", 0},
        {"Cancel whatever was typed",
         [](QDialog *d) {
             child<QLineEdit>(d, "txtFieldName")->setText("Town");
             child<QRadioButton>(d, "optType_1")->setChecked(true);
             child<QPushButton>(d, "cmdCancel")->click();
         },
         "", 0},
    };
    for (const auto &c : cases) {
        frmNewField d(w);
        onNextModal(c.act);
        d.showModal();
        EXPECT_EQ(d.FieldName, QString::fromUtf8(c.name)) << c.why;
        EXPECT_EQ(d.FieldType, c.type) << c.why;
    }
    frmNewField d(w);
    EXPECT_EQ(child<QLineEdit>(&d, "txtFieldName")->maxLength(), 64);
}

// The other side of ImportKill.TheNextStartSaysHowFarAnImportKilledPartWayWent and of the
// ImportLeftovers tests: the Import Members command on the test's long file, in the test's data
// folder, in short transactions, saying after each how many it has committed. Run on its own it
// has nothing to do.
class ImportKillChild : public PanesTest
{
};

TEST_F(ImportKillChild, ImportsTheLongFile)
{
    const QString home = qEnvironmentVariable(kKilledImportHome);
    if (home.isEmpty())
        GTEST_SKIP() << "the child side of ImportKill.TheNextStartSaysHowFarAnImportKilledPartWayWent";
    qputenv("BREVANT_HOME", home.toLocal8Bit());
    openWindow();
    const qint32 list = addList(QStringLiteral("Readers"));
    openList(list);
    DbBatch::setLimits(-1, 100, 0);
    int committed = 0;
    DbBatch::setBetweenBatches([&] {
        std::printf("committed %d\n", ++committed);
        std::fflush(stdout);
    });
    expect("To import a list of members", 0);
    expect("Text File Location", QVariantMap{{"FileName", home + QStringLiteral("members.csv")}});
    onNextModal([this](QDialog *up) { child<QPushButton>(up, "cmdOK")->click(); });
    w->cmdImportMembers_Click();
    DbBatch::setLimits();
    DbBatch::setBetweenBatches({});
    std::printf("finished\n");
}

// A kill part way through an import leaves the members of the transactions it committed; the
// next start says so, with the count of records done that those members make, and then forgets it.
TEST_F(ImportKill, TheNextStartSaysHowFarAnImportKilledPartWayWent)
{
    const QString file = writeMembers(kKilledImportRecords);
    QProcess child;
    ASSERT_TRUE(ChildTest::start(child, QStringLiteral("ImportKillChild.ImportsTheLongFile"),
                                 {{kKilledImportHome, TestEnvironment::home()}}));
    // Three transactions committed, the next one under way.
    ASSERT_EQ(ChildTest::lineStartingWith(child, QStringLiteral("committed 3")), QStringLiteral("committed 3"));
    ProcessStop::killNow(child);

    expect("was cut off", 0);
    openWindow();
    EXPECT_GE(readers(), 300);
    EXPECT_LT(readers(), kKilledImportRecords) << "the import ended before the kill";
    expectToldAsFarAsTheMembers(file, kKilledImportRecords);
    EXPECT_FALSE(QFile::exists(HandOverPath()));
    EXPECT_FALSE(QFile::exists(KeptRoomPath(db()))) << "the room the killed import kept is given back";

    // Told once: the start after it says nothing.
    close(w);
    start();
}

// A disk that fills part way through an import stops it with the error; left there, the import
// says at once how far it went, and the list holds the members of those records.
struct FullDiskMoment {
    const char *name;
    int records; // in transactions of 200; the disk fills in the pause after the third
};
void PrintTo(const FullDiskMoment &moment, std::ostream *os)
{
    *os << moment.name;
}
// The records after the third transaction need more room than the log's: they bring long names.
constexpr int kRoomyFrom = 600;
const FullDiskMoment kFullDiskMoments[] = {
    {"InATransactionOfTheRecords", 5000},
    {"InTheLastTransactionThatTheEndOfTheRunCommits", 700},
};

class ImportFullDisk : public ImportKill, public ::testing::WithParamInterface<FullDiskMoment>
{
};

TEST_P(ImportFullDisk, AnImportLeftThereSaysAtOnceHowFarItWent)
{
    SmallDisk disk(dataFolder(), 64 * 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    openWindow();
    const qint32 list = addList(QStringLiteral("Readers"));
    openList(list);
    const int records = GetParam().records;
    const QString file = writeMembers(records, kRoomyFrom);
    DbBatch::setLimits(-1, 200, 0);
    int committed = 0;
    DbBatch::setBetweenBatches([&] {
        if (++committed == 3)
            disk.leaveFree(16 * 1024);
    });
    // The user makes room while the box is up, so that the import's note can go.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) {
        if (r.text.contains(QStringLiteral("disk is full")))
            disk.makeRoom();
        return answer(r);
    });
    expect("To import a list of members", 0);
    expect("Text File Location", QVariantMap{{"FileName", file}});
    onNextModal([this](QDialog *up) { importNotesToo(up); });
    expect("The disk is full", int(MessageBox::OK)); // one box: the disk, the file and how far it went
    w->cmdImportMembers_Click();
    DbBatch::setLimits();
    DbBatch::setBetweenBatches({});

    EXPECT_EQ(readers(), kRoomyFrom);
    expectToldAsFarAsTheMembers(file, records);
    EXPECT_TRUE(seen.back().text.contains(QStringLiteral("The disk is full: %1 could not be written.").arg(db().path())))
        << seen.back().text.toStdString();
    EXPECT_TRUE(CutImports(db()).isEmpty()) << "told again at the next start";
    EXPECT_FALSE(QFile::exists(HandOverPath()));
}

INSTANTIATE_TEST_SUITE_P(Moments, ImportFullDisk, ::testing::ValuesIn(kFullDiskMoments),
                         [](const ::testing::TestParamInfo<FullDiskMoment> &info) { return std::string(info.param.name); });

// An import onto a disk with little room, answered as Enter answers each box, ends at the first
// write the disk refuses for want of room, whether that is the hand-over of the file or a member
// part way: one box says that the disk is full, names the file and says how far the import went,
// and nothing else is said. The list holds the members of the records the box counts as done.
struct RoomLeft {
    const char *name;
    bool handOver; // the hand-over's folder is short of room, else the data folder
    qint64 freeBytes;
    bool someCommitted; // room for some transactions of members before the refusal
};
void PrintTo(const RoomLeft &room, std::ostream *os)
{
    *os << room.name;
}
const RoomLeft kRoomsLeft[] = {
    {"NoRoomForTheHandOver", true, 0, false},
    {"HalfAMegabyte", false, 512 * 1024, false},
    {"TwoMegabytes", false, 2 * 1024 * 1024, true},
    {"SixMegabytes", false, 6 * 1024 * 1024, true},
};
// Far more than the largest room takes: some 25 MB of members with their indexes and log.
constexpr int kRoomRecords = 40000;
constexpr int kRoomNameLength = 50; // as long as a member's first name may be

class ImportOntoAFullDisk : public ImportKill, public ::testing::WithParamInterface<RoomLeft>
{
};

TEST_P(ImportOntoAFullDisk, EndsAtTheFirstRefusedWriteWithOneBox)
{
    const RoomLeft room = GetParam();
    const QString folder = room.handOver ? QFileInfo(HandOverPath()).absolutePath() : dataFolder();
    SmallDisk disk(folder, 64 * 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    openWindow();
    const qint32 list = addList(QStringLiteral("Readers"));
    openList(list);
    const QString file = TestEnvironment::home() + QStringLiteral("members.csv");
    {
        QByteArray csv = "Email,First Name,Last Name\r\n";
        const QByteArray name(kRoomNameLength, 'n');
        for (int i = 0; i < kRoomRecords; ++i)
            csv += "m" + QByteArray::number(i) + "@example.com," + name + "," + "Last" + QByteArray::number(i) + "\r\n";
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(csv), csv.size());
    }
    DbBatch::setLimits(3600 * 1000, 500, 0); // transactions of 500 records: some commit first
    ASSERT_TRUE(disk.leaveFree(room.freeBytes));

    // Once the dialog takes the mapping, every box is counted and answered with its default button.
    std::vector<MessageBox::Request> told;
    bool importing = false;
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (!importing)
            return answer(r);
        told.push_back(r);
        if (told.size() > 50)
            return int(MessageBox::Abort); // already wrong: the test need not sit through them all
        return r.kind == MessageBox::Request::Message ? QVariant(MessageBox::defaultAnswer(r.style)) : QVariant();
    });
    expect("To import a list of members", 0);
    expect("Text File Location", QVariantMap{{"FileName", file}});
    onNextModal([&](QDialog *up) {
        importing = true;
        child<QPushButton>(up, "cmdOK")->click();
    });
    w->cmdImportMembers_Click();
    DbBatch::setLimits();
    disk.makeRoom();

    ASSERT_EQ(told.size(), 1u) << "boxes: " << told.size() << ", the first: " << (told.empty() ? "" : told.front().text.toStdString());
    const QString &text = told.front().text;
    const QString full = room.handOver ? HandOverPath() : db().path();
    EXPECT_TRUE(text.startsWith(QStringLiteral("The disk is full: %1 could not be written.").arg(full))) << text.toStdString();
    const int members = readers();
    EXPECT_TRUE(text.contains(QStringLiteral("cut off after %1 of its %2 records").arg(members).arg(kRoomRecords)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Readers\""))) << text.toStdString();
    EXPECT_LT(members, kRoomRecords);
    if (room.handOver) {
        EXPECT_EQ(members, 0);
    }
    if (room.someCommitted) {
        EXPECT_GT(members, 0);
    }
    EXPECT_EQ(members % 500, 0) << "only whole transactions stay";
    EXPECT_TRUE(CutImports(db()).isEmpty()) << "told again at the next start";
    EXPECT_FALSE(QFile::exists(HandOverPath()));
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(QDir(dataFolder()).entryList({QStringLiteral("~import*")}).isEmpty()) << "the room kept for the end is given back";
}

INSTANTIATE_TEST_SUITE_P(Rooms, ImportOntoAFullDisk, ::testing::ValuesIn(kRoomsLeft),
                         [](const ::testing::TestParamInfo<RoomLeft> &info) { return std::string(info.param.name); });
