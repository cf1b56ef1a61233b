/*
 * Reads files of addresses that a list must not mail, stores them as exclusions and writes them
 * out again. The plain tests cover text handling: CandidateOf cuts an address from one line, and
 * Candidates decodes a whole file and applies such cuts. The fixture tests then use a database to
 * check that Import and Exclude add an address once per list and mark the matching member as
 * removed. The last two tests set small DbBatch limits to observe what is committed between
 * batches and after a failure.
 */
#include "main/members/modNeverImport.h"

#include "PanesFixture.h"

#include "platform/BvnError.h"
#include "shared/settings/DbBatch.h"

namespace {

struct CandidateCase {
    const char *line;
    const char *candidate;
};

}

TEST(modNeverImport, CutsTheAddressOutOfALine)
{
    // The literal with \x01 is split in two because the letter a is a hex digit and would
    // otherwise become part of the escape.
    const CandidateCase cases[] = {
        {"ann@example.com", "ann@example.com"},
        {"  ann@example.com  ", "ann@example.com"},
        {"ann@example.com,Ann Smith", "ann@example.com"},
        {" ann@example.com , Ann", "ann@example.com"},
        {"ann@example.com\tAnn Smith", "ann@example.com"},
        {"\tann@example.com", ""},
        {"Ann Smith <ann@example.com>", "Ann Smith <ann@example.com>"},
        {"\x01" "ann@example.com ", "\x01" "ann@example.com"}, // only spaces are trimmed
    };
    for (const CandidateCase &c : cases)
        EXPECT_EQ(modNeverImport::CandidateOf(QString::fromLatin1(c.line)), QString::fromLatin1(c.candidate)) << c.line;
}

TEST(modNeverImport, ReadsEveryLineEndEncodingAndDropsQuotes)
{
    const QStringList expected = {QStringLiteral("a@example.com"), QStringLiteral("b@example.com")};
    // Writes the byte order mark FF FE, then each character as its own byte followed by a zero,
    // which is right for ASCII text alone. The zero is added with an explicit length, since a C
    // string would end at it.
    const auto utf16le = [](const char *text) {
        QByteArray bytes("\xFF\xFE");
        for (const char *c = text; *c; ++c)
            bytes += QByteArray(1, *c) + QByteArray(1, '\0');
        return bytes;
    };
    const struct {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"CR LF", "a@example.com\r\nb@example.com"},
        {"LF", "a@example.com\nb@example.com"},
        {"CR", "a@example.com\rb@example.com"},
        {"quoted", "\"a@example.com\",\"A\"\n\"b@example.com\""},
        {"UTF-8 with a BOM keeps its first address", "\xEF\xBB\xBF" "a@example.com\r\nb@example.com"},
        {"UTF-16 with a BOM", utf16le("a@example.com\r\nb@example.com")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modNeverImport::Candidates(c.file), expected) << c.what;
    // An address with an accent, in Windows-1252 or in UTF-8.
    EXPECT_EQ(modNeverImport::Candidates("b\xE9" "a@example.com"), QStringList{QStringLiteral("b\u00e9a@example.com")});
    // E9 followed by a plain letter is not valid UTF-8, so such a file is read as Windows-1252; C3
    // A9 is valid UTF-8. Both give the same accented letter.
    EXPECT_EQ(modNeverImport::Candidates("b\xC3\xA9" "a@example.com"), QStringList{QStringLiteral("b\u00e9a@example.com")});
}

class NeverDataTest : public PanesTest
{
protected:
    void TearDown() override
    {
        // These settings are static and outlive a test. The hook also captures local variables of
        // the test body by reference, so it has to be removed before another batch runs.
        DbBatch::setLimits();
        DbBatch::setBetweenBatches({});
        PanesTest::TearDown();
    }
};

TEST_F(NeverDataTest, ImportExcludesEachAddressOnceAndMarksMembers)
{
    openWindow();
    const qint32 list = addList(QStringLiteral("Readers"));
    const qint32 other = addList(QStringLiteral("Others"));
    const qint32 fresh = addMember(list, QStringLiteral("Fresh@Example.com"));
    const qint32 gone = addMember(list, QStringLiteral("gone@example.com"), QStringLiteral("2020-01-02 00:00:00"), 0);
    // Same address as an imported one but in another list, so its status must stay 0.
    const qint32 elsewhere = addMember(other, QStringLiteral("fresh@example.com"));
    db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), QStringLiteral("old@example.com")}});

    // Three lines count: fresh, gone and the first new. The heading, the name with angle brackets
    // and the blank line are not addresses, OLD is already excluded, and NEW repeats the line
    // before it in capitals.
    const QByteArray file = "Email,Name\r\n"
                            "fresh@example.com,Fresh\r\n"
                            "gone@example.com\r\n"
                            "OLD@example.com\r\n"
                            "new@example.com\r\n"
                            "NEW@example.com\r\n"
                            "Ann <ann@example.com>\r\n"
                            "\r\n";
    EXPECT_EQ(modNeverImport::Import(db(), list, file, QDate::currentDate()), 3);
    EXPECT_EQ(excluded(list), (QStringList{"old@example.com", "fresh@example.com", "gone@example.com", "new@example.com"}));
    EXPECT_TRUE(excluded(other).isEmpty());

    EXPECT_EQ(member(fresh).value("_Status").toInt(), -1);
    EXPECT_EQ(member(fresh).value("_DateRemoved").toString(), today());
    // Removed before: keeps its date and status.
    EXPECT_EQ(member(gone).value("_Status").toInt(), 0);
    EXPECT_EQ(member(gone).value("_DateRemoved").toString(), QStringLiteral("2020-01-02 00:00:00"));
    EXPECT_EQ(member(elsewhere).value("_Status").toInt(), 0);
}

// Exclude returns true when it adds an entry and false when the address is already there in any
// letter case. Trimming matters twice: for the stored text and for finding the member.
TEST_F(NeverDataTest, ExclusionIsStoredWithoutSurroundingSpacesAndMeetsItsMember)
{
    openWindow();
    const qint32 list = addList(QStringLiteral("Readers"));
    const qint32 ann = addMember(list, QStringLiteral("ann@example.com"));
    EXPECT_TRUE(modNeverImport::Exclude(db(), list, QStringLiteral("  ann@example.com "), QDate::currentDate()));
    EXPECT_EQ(excluded(list), QStringList{"ann@example.com"});
    EXPECT_EQ(member(ann).value("_Status").toInt(), -1);
    EXPECT_FALSE(modNeverImport::Exclude(db(), list, QStringLiteral("ANN@example.com"), QDate::currentDate()));
    EXPECT_EQ(excluded(list).size(), 1);
}

// An empty list gives no bytes at all. Otherwise the addresses are sorted, whatever their order of
// entry, each followed by CR LF including the last, and the accented letter is written as the
// single byte E9.
TEST_F(NeverDataTest, ExportWritesOneAddressPerLineInOrder)
{
    openWindow();
    const qint32 list = addList(QStringLiteral("Readers"));
    EXPECT_EQ(modNeverImport::ExportText(db(), list), QByteArray());
    for (const QString &a : {QStringLiteral("zed@example.com"), QStringLiteral("b\u00e9a@example.com"), QStringLiteral("amy@example.com")})
        db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), a}});
    EXPECT_EQ(modNeverImport::ExportText(db(), list), QByteArray("amy@example.com\r\nb\xe9" "a@example.com\r\nzed@example.com\r\n"));
}

TEST_F(NeverDataTest, ALongImportLetsAnotherProgramWriteBetweenItsBatches)
{
    openWindow();
    const qint32 list = addList(QStringLiteral("Readers"));
    QByteArray file;
    // Every tenth address, from 0 to 990, also belongs to a member, which makes 100 members to be
    // marked.
    for (int i = 0; i < 1000; ++i) {
        file += QStringLiteral("reader%1@example.com\r\n").arg(i).toLatin1();
        if (i % 10 == 0)
            addMember(list, QStringLiteral("reader%1@example.com").arg(i));
    }
    // Brevsend's connection, with a busy timeout far shorter than the whole import.
    Db::OpenOptions impatient;
    // If the import still held its write lock when the hook runs, this connection would give up
    // after one second and its insert would fail.
    impatient.busyTimeoutMs = 1000;
    Db sender = Db::open(db().path(), QStringLiteral("sender"), impatient);
    // With 100 rows per batch, 1000 addresses make ten batches and nine gaps between them, hence
    // the minimum of 9 below.
    DbBatch::setLimits(-1, 100, 0);
    int written = 0;
    int unmarked = 0;
    DbBatch::setBetweenBatches([&] {
        // The list id is shifted by 1000 so that these rows do not count among the exclusions of
        // the imported list.
        sender.add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list + 1000},
                                               {QStringLiteral("Email"), QStringLiteral("sender%1@example.com").arg(written)}});
        ++written;
        // Each excluded address came with its member's mark, in the same batch.
        unmarked += sender.scalar(QStringLiteral("SELECT COUNT(*) FROM Member JOIN Removal ON Removal.MailingListID = "
                                                 "Member.MailingListID AND Removal.Email = Member.Email "
                                                 "WHERE Member.MailingListID = ? AND Member._Status <> -1"),
                                  {list})
                        .toInt();
    });

    EXPECT_EQ(modNeverImport::Import(db(), list, file, QDate::currentDate()), 1000);
    EXPECT_GE(written, 9);
    EXPECT_EQ(unmarked, 0);
    EXPECT_EQ(excluded(list).size(), 1000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Member WHERE MailingListID = ? AND _Status = -1"), {list}).toInt(), 100);
    sender.close();
}

TEST_F(NeverDataTest, AnImportThatFailsPartWayKeepsTheBatchesWrittenBeforeIt)
{
    openWindow();
    const qint32 list = addList(QStringLiteral("Readers"));
    QByteArray file;
    for (int i = 1; i <= 35; ++i)
        file += QStringLiteral("reader%1@example.com\n").arg(i).toLatin1();
    // Refuses the 25th address, in the middle of the third batch. Addresses 21 to 24 are inserted
    // before it and must vanish with it, while 31 to 35 are not reached, so 20 remain.
    db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Removal WHEN NEW.Email = 'reader25@example.com' "
                             "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    DbBatch::setLimits(-1, 10, 0);
    EXPECT_THROW(modNeverImport::Import(db(), list, file, QDate::currentDate()), BvnError);
    // Batches of ten: the first two stand; the third, failed, is taken back whole.
    EXPECT_EQ(excluded(list).size(), 20);
    EXPECT_EQ(excluded(list).last(), QStringLiteral("reader20@example.com"));
}
