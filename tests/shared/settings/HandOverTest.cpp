/*
 * Checks the files through which a mailing job is handed to the sender: default.pub with the job's
 * keys, publish.dat with one line per recipient, params.txt for the delivery service and the error
 * report. Most tests write with one function and then compare raw bytes or parse the result back,
 * so both ends of each format are pinned down. Confirmation jobs take two steps, staged under a
 * number and then put into place, and the tests cut that path short at several points. The last
 * part fills a small database and checks the recipient lines made from its members.
 */
#include "main/members/clsRecipientWriter.h"
#include "shared/settings/modHandOver.h"

#include "platform/Codec1252.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Files.h"
#include "platform/BvnError.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Creates missing parent folders first. A failed ASSERT returns from this helper only, so the
// calling test carries on after it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The keys of default.pub in file order, as "Key=Value".
QStringList keyLines()
{
    QStringList l = QString::fromUtf8(TestEnvironment::readFile(modHandOver::defaultPubPath())).split("\r\n");
    // Drops the empty piece that follows the final line break. The section header stays, so
    // "[Publish]" is the first entry in each expected list.
    l.removeAll(QString());
    return l;
}

TEST(HandOver, WhatTheSenderReadsIsUtf8AtBothEnds)
{
    // A character outside Windows-1252 in the subject or a custom line reaches the sender whole.
    modHandOver::JobDescription job;
    job.publicationTitle = QString::fromUtf8("Ωmega News");
    job.mailingListID = 4;
    job.subjectLine = QString::fromUtf8("中 and Grüße");
    modHandOver::writeDefaultPub(job);
    EXPECT_TRUE(TestEnvironment::readFile(modHandOver::defaultPubPath()).contains(QString::fromUtf8("SubjectLine=中 and Grüße").toUtf8()));
    const modHandOver::JobKeys keys = modHandOver::JobKeys::read(modHandOver::defaultPubPath());
    EXPECT_EQ(keys.value("subjectline"), QString::fromUtf8("中 and Grüße")) << "keys without regard to case";
    EXPECT_EQ(keys.value("PublicationTitle"), QString::fromUtf8("Ωmega News"));
    EXPECT_EQ(keys.value("IssueID"), QString()) << "a key not written reads empty";

    // The text holds a line break between two characters outside Windows-1252, so the round trip
    // covers both the encoding and the way breaks are carried inside a single line.
    modHandOver::stageConfirmationJob(1, 4, {modHandOver::customLine("a@x.org", QString::fromUtf8("Ω\r\n中"), QString(), "S")});
    modHandOver::placeStagedJob(1, 4);
    const QStringList read = modHandOver::splitRecipients(modHandOver::decodeText(TestEnvironment::readFile(modHandOver::publishDatPath())));
    EXPECT_EQ(modHandOver::parseCustomLine(read[0]).text, QString::fromUtf8("Ω\r\n中"));

    // What an older main program left is Windows-1252, and is read as such.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QString::fromUtf8("Grüße Ω").toUtf8(), QString::fromUtf8("Grüße Ω")},
        {"\xEF\xBB\xBF" "BOM dropped", "BOM dropped"},
        {"Gr\xFC\xDF" "e \x80", QString::fromUtf8("Grüße €")},
    };
    // The third row is not valid UTF-8, since 0xFC can't start a character there, so it has to be
    // read as Windows-1252, where 0x80 is the euro sign. The byte literals are split because a
    // following "e" or "B" would be taken as another hex digit.
    for (const auto &c : cases)
        EXPECT_EQ(modHandOver::decodeText(c.bytes), c.text) << c.bytes.toStdString();
}

// The report of the messages that did not go out names every member readably, whatever the
// letters of the address: it is UTF-8, and a report an earlier version wrote in Windows-1252 is
// put into UTF-8 whole before a line is added.
TEST(HandOver, ErrorReportNamesEveryAddressReadably)
{
    const QString folder = modBrevant::GetFolder(modBrevant::DataFolder);
    QDir().mkpath(folder);
    const QString report = folder + "email_errors.dat";
    const QString cyrillic = QString::fromUtf8("пётр@пример.рф: 550 5.1.1 Recipient address rejected");
    const QString chinese = QString::fromUtf8("中@例子.中国: not sent, it is not a valid e-mail address");
    const QString added = cyrillic + "\r\n" + chinese + "\r\n";
    struct Case {
        // An empty "before" means that no report file exists at all, not that an empty one does.
        const char *why;
        QByteArray before;
        QString after;
    };
    const Case cases[] = {
        {"no report yet", {}, added},
        {"a report in UTF-8", QString::fromUtf8("zoë@example.org: 550\r\n").toUtf8(),
         QString::fromUtf8("zoë@example.org: 550\r\n") + added},
        {"a report of an earlier version", "zo\xEB@example.org: 550 \x80\r\n",
         QString::fromUtf8("zoë@example.org: 550 €\r\n") + added},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QFile::remove(report);
        if (!c.before.isEmpty())
            writeFile(report, c.before);
        // Made anew for each case, because appendErrorReport takes the lines it has written out of
        // the list it is given.
        QStringList lines{cyrillic, chinese};
        modHandOver::appendErrorReport(folder, lines);
        EXPECT_TRUE(lines.isEmpty()) << "every line written is taken off";
        EXPECT_EQ(TestEnvironment::readFile(report), c.after.toUtf8());
    }
}

TEST(HandOver, JobDescriptionKeysInTheirOrder)
{
    const QString data = modBrevant::GetFolder(modBrevant::DataFolder);
    // With no file name given, the date forms the name: Preview/2_email_20050315.htm below the
    // data folder. The three files are created because a key is written only when its file exists.
    const QString html = modHandOver::htmlVersionPath(data, 2, QString(), "20050315", "htm");
    const QString text = modHandOver::textVersionPath(data, 2, "20050315");
    writeFile(html, "<p>x</p>");
    writeFile(text, "x");
    writeFile(data + "report.pdf", "%PDF");

    modHandOver::JobDescription job;
    job.publicationTitle = "Garden News";
    job.templateID = 3;
    job.mailingListID = 1;
    job.publicationID = 2;
    job.subjectLine = "Spring";
    job.issueID = 12;
    job.html = html;
    job.text = text;
    job.attachment = data + "report.pdf";
    modHandOver::writeDefaultPub(job);
    EXPECT_EQ(keyLines(), (QStringList{"[Publish]", "PublicationTitle=Garden News", "TemplateID=3", "MailingListID=1",
                                       "PublicationID=2", "SubjectLine=Spring", "IssueID=12", "HTML=" + html, "Text=" + text,
                                       "Attachment=" + data + "report.pdf"}));

    // A proof copy: no IssueID; a file that does not exist leaves its key out; the older job is gone.
    job.subjectLine = modHandOver::previewPrefix() + "Spring";
    job.issueID = 0;
    job.text = data + "missing.txt";
    job.attachment.clear();
    modHandOver::writeDefaultPub(job);
    // Written over the fuller job above, so a leftover IssueID, Text or Attachment line would show
    // that the old file had not been replaced. The missing text file and the cleared attachment
    // both leave their keys out.
    EXPECT_EQ(keyLines(), (QStringList{"[Publish]", "PublicationTitle=Garden News", "TemplateID=3", "MailingListID=1",
                                       "PublicationID=2", "SubjectLine=PREVIEW SAMPLE: Spring", "HTML=" + html}));

    // What the sender reads back: long values cut to 254 characters, "XXX" as nothing.
    job.subjectLine = QString(300, 's');
    job.publicationTitle = "XXX";
    modHandOver::writeDefaultPub(job);
    // Section and key are asked for in lower case on purpose: the lookup ignores case. Of the 300
    // characters written, 254 come back.
    EXPECT_EQ(modExtLib::ReadIniString("publish", "subjectline", modHandOver::defaultPubPath()), QString(254, 's'));
    EXPECT_EQ(modExtLib::ReadIniString("Publish", "PublicationTitle", modHandOver::defaultPubPath()), QString());
}

TEST(HandOver, MailVersionNames)
{
    const QString data = "/d/";
    // A given file name already carries its extension, so "htm" is not added again; only the name
    // built from the date needs it.
    EXPECT_EQ(modHandOver::htmlVersionPath(data, 7, "spring.htm", "20050315", "htm"), "/d/Preview/7_email_spring.htm");
    EXPECT_EQ(modHandOver::htmlVersionPath(data, 7, QString(), "20050315", "htm"), "/d/Preview/7_email_20050315.htm");
    EXPECT_EQ(modHandOver::textVersionPath(data, 7, "20050315"), "/d/Preview/7_email_20050315.txt");
}

TEST(HandOver, CustomLinesAndTheConfirmationJob)
{
    // The line is the marker, address, text, HTML and subject, parted by character 2. Each CR LF
    // in the text becomes one character 0, so "First.\r\n\r\nSecond." holds two of them and the
    // recipient stays on one physical line. The HTML part is empty, which leaves two separators
    // side by side.
    const QString line = modHandOver::customLine("ann@example.org", "First.\r\n\r\nSecond.", QString(), "Removal Confirmation");
    EXPECT_EQ(line, QString("!bvncustom!ann@example.org") + QChar(2) + "First." + QChar(0) + QChar(0) + "Second." + QChar(2)
                        + QChar(2) + "Removal Confirmation");
    EXPECT_FALSE(line.contains("\r\n"));

    // The marker is 11 characters long, so only it is put in upper case and the address keeps its
    // own. Parsing must accept the marker in either case.
    const modHandOver::CustomLine back = modHandOver::parseCustomLine(line.toUpper().left(11) + line.mid(11));
    EXPECT_EQ(back.address, "ann@example.org");
    EXPECT_EQ(back.text, "First.\r\n\r\nSecond.");
    EXPECT_EQ(back.html, QString());
    EXPECT_EQ(back.subject, "Removal Confirmation");
    // The marker counts wherever it stands in the line, not just at the start.
    EXPECT_TRUE(modHandOver::isCustomLine("x!BvnCustom!y"));

    // A separator or a line break would split the line: they never reach it.
    EXPECT_EQ(modHandOver::parseCustomLine(modHandOver::customLine("b@x.org", QString("a") + QChar(2) + "b", "", "S\r\nubject"))
                  .subject,
              "Subject");

    modHandOver::stageConfirmationJob(3, 4, {line, modHandOver::customLine("bob@example.org", "Hi", "", "S")});
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath())) << "staged, not yet in place";
    EXPECT_TRUE(modHandOver::placeStagedJob(3, 4));
    EXPECT_EQ(keyLines(), (QStringList{"[Publish]", "MailingListID=4"}));
    const QByteArray dat = TestEnvironment::readFile(modHandOver::publishDatPath());
    EXPECT_TRUE(dat.endsWith("\x02S\r\n"));
    // One line break per recipient: those inside the first message were turned into character 0
    // and don't add to the count.
    EXPECT_EQ(dat.count("\r\n"), 2);
}

// A confirmation job staged by a run that ended at any point of its put into place is finished
// by the next put, and never put there twice.
TEST(HandOver, AStagedJobGoesIntoPlaceOnce)
{
    const QByteArray pub = "[Publish]\r\nMailingListID=4\r\n";
    const QByteArray dat = modHandOver::customLine("ann@example.org", "Bye", "", "S").toUtf8() + "\r\n";
    const QByteArray older = "older\r\n"; // what a job before left as publish.dat
    // The two staged flags say which files are still waiting when the put starts. "put" is both
    // the expected return value and whether default.pub must exist afterwards.
    const struct Case {
        const char *why;
        bool datStaged;
        bool pubStaged;
        bool put;
        QByteArray datAfter;
    } cases[] = {
        {"staged whole: both go, recipients first", true, true, true, dat},
        {"the recipients went before the run ended: the description follows", false, true, true, older},
        {"a description gone missing is made again for the recipients", true, false, true, dat},
        {"put in place before: nothing is put again", false, false, false, older},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QFile::remove(modHandOver::defaultPubPath());
        // An older publish.dat is always present and default.pub is not, so whatever changes in
        // either comes from the put under test. A row without staged recipients must leave the
        // older file as it is.
        writeFile(modHandOver::publishDatPath(), older);
        // Stages the whole job and then removes parts of it, which gives the state a run would
        // leave if it ended midway.
        modHandOver::stageConfirmationJob(12, 4, {modHandOver::customLine("ann@example.org", "Bye", "", "S")});
        if (!c.datStaged)
            QFile::remove(modHandOver::stagedJobPath(12, "dat"));
        if (!c.pubStaged)
            QFile::remove(modHandOver::stagedJobPath(12, "pub"));
        // Either file alone is enough for the job to be listed; otherwise a half-placed job would
        // never be found and finished.
        EXPECT_EQ(modHandOver::stagedJobs(), (c.datStaged || c.pubStaged ? QList<qint64>{12} : QList<qint64>{}));

        EXPECT_EQ(modHandOver::placeStagedJob(12, 4), c.put);
        EXPECT_EQ(TestEnvironment::readFile(modHandOver::defaultPubPath()), c.put ? pub : QByteArray());
        EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()), c.datAfter);
        EXPECT_TRUE(modHandOver::stagedJobs().isEmpty());
        EXPECT_FALSE(modHandOver::placeStagedJob(12, 4)) << "a second put finds nothing";
    }
    // Files of the sender and of other kinds are no staged jobs.
    for (const char *name : {"sending.pub", "confirm.pub", "confirm0.dat", "confirm7.pos", "xconfirm8.pub"})
        writeFile(modHandOver::folder() + name, "x");
    // The larger number is written first, yet 9 must be listed before 30. Sorting by file name
    // would give the opposite order, as "confirm30" comes before "confirm9".
    writeFile(modHandOver::stagedJobPath(30, "pub"), "x");
    writeFile(modHandOver::stagedJobPath(9, "dat"), "x");
    EXPECT_EQ(modHandOver::stagedJobs(), (QList<qint64>{9, 30}));
    modHandOver::dropStagedJob(30);
    EXPECT_EQ(modHandOver::stagedJobs(), (QList<qint64>{9}));
}

// A hand-over file goes into place only whole: on a full disk each writer fails, naming the file
// and the full disk, and leaves no part of the new file at its name nor under a temporary one.
TEST(HandOver, AFullDiskPutsNoFileInPlaceCutShort)
{
    const QString folder = modHandOver::folder();
    SmallDisk disk(folder, 4 << 20);
    SKIP_UNLESS_MOUNTED(disk);
    QStringList many;
    // These lines come to roughly 190 KB, well over the 64 KB left free in the case that uses
    // them, so that write runs out of room partway and not at its start.
    for (int i = 0; i < 3000; ++i)
        many << modHandOver::customLine(QStringLiteral("member%1@example.org").arg(i), "You've been removed.", "", "Removal");
    modHandOver::JobDescription job;
    job.publicationTitle = "News";
    job.mailingListID = 4;
    job.subjectLine = "Spring";
    // In the last case one recipient line of about 60 bytes fits into the single free page of
    // 4096, so the recipients are written and it is the description, the second file, that fails.
    // That is why its path is the .pub one.
    const struct Case {
        const char *why;
        qint64 free;
        QString path;
        QByteArray before; // at the path before the write, and after its failure
        std::function<void()> write;
    } cases[] = {
        {"a job description on a disk with no room", 0, modHandOver::defaultPubPath(), QByteArray(),
         [&] { modHandOver::writeDefaultPub(job); }},
        {"the delivery service's parameters", 0, modHandOver::paramsTxtPath(), QByteArray(),
         [&] { modHandOver::writeParamsTxt("Spring", "cards@example.org"); }},
        {"confirmations that need more than is free", 64 * 1024, modHandOver::stagedJobPath(5, "dat"), "older",
         [&] { modHandOver::stageConfirmationJob(5, 4, many); }},
        {"a staged description once its recipients took the last page", 4096, modHandOver::stagedJobPath(6, "pub"), "older",
         [&] { modHandOver::stageConfirmationJob(6, 4, {many.first()}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Room is made before the old content is written, and only then is the disk filled to the
        // wanted level; the other way round, preparing the case could fail.
        disk.makeRoom();
        if (!c.before.isEmpty())
            writeFile(c.path, c.before);
        ASSERT_TRUE(disk.leaveFree(c.free));
        try {
            c.write();
            ADD_FAILURE() << "written without an error";
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), BvnErr::DiskFull);
            EXPECT_EQ(e.description(), QStringLiteral("The disk is full: %1 could not be written.").arg(c.path));
        }
        // The old content must survive the failure byte for byte. Where "before" is empty there
        // was no file, and a missing file reads as empty too.
        EXPECT_EQ(TestEnvironment::readFile(c.path), c.before);
        // The pattern matches names ending in a dot and six characters, the form of temporary
        // names; .pub, .dat and .txt don't match it.
        EXPECT_TRUE(QDir(folder).entryList({"*.??????"}, QDir::Files).isEmpty()) << "no temporary file is left";
        disk.makeRoom();
        // The same write now succeeds, which ties the earlier failure to the lack of space and not
        // to its input.
        c.write();
        EXPECT_NE(TestEnvironment::readFile(c.path), c.before) << "written once there is room";
        // Clears the folder, so files staged or placed by one case can't take up space or be
        // mistaken for results in the next.
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + name);
    }
}

TEST(HandOver, OrdinaryLines)
{
    // Character 2 parts the issue number from the address and anything after a second separator is
    // ignored. A line without a separator becomes the issue number whole, with an empty address.
    const struct { QString line; const char *issue; const char *address; } cases[] = {
        {modHandOver::ordinaryLine(12, "ann@example.org"), "12", "ann@example.org"},
        {QString("12") + QChar(2) + "ann@example.org" + QChar(2) + "ignored", "12", "ann@example.org"},
        {"no separator", "no separator", ""},
    };
    for (const auto &c : cases) {
        const modHandOver::OrdinaryLine o = modHandOver::parseOrdinaryLine(c.line);
        EXPECT_EQ(o.issueID, c.issue);
        EXPECT_EQ(o.address, c.address);
    }
}

TEST(HandOver, DeliveryServiceParameters)
{
    modHandOver::writeParamsTxt("Happy Birthday", "cards@example.org");
    EXPECT_EQ(TestEnvironment::readFile(modHandOver::paramsTxtPath()),
              QByteArray("SubjectLine\tAltEmail\tScheduleDate\tScheduleTime\r\nHappy Birthday\tcards@example.org\t\t"));
    // Without an address the column stays, only empty: four columns always need three tabs, so the
    // row ends in three of them.
    modHandOver::writeParamsTxt("Happy Birthday", QString());
    EXPECT_TRUE(TestEnvironment::readFile(modHandOver::paramsTxtPath()).endsWith("\r\nHappy Birthday\t\t\t"));
}

// Gives each test a main database with three members, two of them on list 1, and merge defaults
// for template 3. The writer under test sends its output to an in-memory buffer, which written()
// splits into lines.
class RecipientWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Db::OpenOptions options;
        options.create = true;
        db = Db::open(modBrevant::GetFolder(modBrevant::DataFolder) + "bvn.mdb", "test.publish", options);
        modSchema::CreateMainDatabase(db);
        // Added after the standard schema is made, so it stands for a field of the user's own; the
        // delivery service header must pick it up as its last column.
        db.addField("Member", "Company", DbType::Text, 50);
        // The values are picked for the merge rules: FirstName is null and BirthDay is 0, both
        // with a default below, while Company is the text "0", which must not be treated as
        // missing.
        db.add("Member", {{"MailingListID", 1}, {"Email", "Ann@Example.org"}, {"FirstName", QVariant()},
                          {"LastName", "Lee"}, {"BirthDay", 0}, {"BirthMonth", 5}, {"Company", "0"},
                          {"DateOfBirth", QDateTime(QDate(1980, 5, 4), QTime(0, 0))}});
        db.add("Member", {{"MailingListID", 2}, {"Email", "bob@example.org"}});
        db.add("Member", {{"MailingListID", 1}, {"Email", QString::fromUtf8("zoë@中.example")}});
        db.add("MergeDefault", {{"TemplateID", 3}, {"MergeDefaultField", "FirstName"}, {"MergeDefaultValue", "Friend"}});
        db.add("MergeDefault", {{"TemplateID", 3}, {"MergeDefaultField", "BirthDay"}, {"MergeDefaultValue", "?"}});
        buffer.open(QIODevice::WriteOnly);
    }
    void TearDown() override { db.close(); }

    QStringList written() const
    {
        // A last line that ends in CR LF leaves one empty piece after it, which is checked and
        // removed. An empty buffer gives just that piece, so the result is an empty list.
        QStringList l = (utf8 ? QString::fromUtf8(buffer.data()) : Codec1252::toUnicode(buffer.data())).split("\r\n");
        EXPECT_TRUE(l.last().isEmpty()) << "every line ends with CR LF";
        l.removeLast();
        return l;
    }

    Db db;
    QBuffer buffer;
    bool utf8 = true; // publish.dat; email.pvn stays Windows-1252
};

TEST_F(RecipientWriter, PublishDatLines)
{
    // The 1 matches the list of Ann and zoë, 12 comes back at the start of each line, and 3
    // matches the template that has the merge defaults.
    clsRecipientWriter w(db, &buffer, 1, 0, 12, 3);
    QStringList shown;
    w.status = [&](const QString &s) { shown << s; };
    w.SetMemberForPublishing("ann@example.org", QString());   // found without regard to case
    w.SetMemberForPublishing("bob@example.org", QString());   // a member of another list: no line
    w.SetMemberForPublishing(QString(), "proof@example.org"); // a direct address
    w.SetMemberForPublishing(QString(), "not an address");    // fails the test: no line
    w.SetMemberForPublishing(QString::fromUtf8("zoë@中.example"), QString()); // UTF-8 keeps it whole
    EXPECT_EQ(written(), (QStringList{QString("12") + QChar(2) + "Ann@Example.org", QString("12") + QChar(2) + "proof@example.org",
                                      QString("12") + QChar(2) + QString::fromUtf8("zoë@中.example")}));
    // The status bar follows at most every 50 ms, so a long list is not slowed by it: the first
    // line is shown at once, the next ones only once 50 ms have passed.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("Ann@Example.org"));
    // At most one update per line written, and possibly fewer on a fast run, so no exact number
    // can be expected.
    EXPECT_LE(shown.size(), 3);
}

TEST_F(RecipientWriter, DeliveryServiceLines)
{
    // Only changes how written() decodes the buffer; the writer itself is told by its own
    // arguments to make the other format.
    utf8 = false;
    clsRecipientWriter w(db, &buffer, 1, 2, 12, 3);
    // The header has to come first, as the rows carry no names and are understood only by its
    // column order.
    w.writeEmailPvnHeader();
    w.SetMemberForPublishing("ann@example.org", QString());
    w.SetMemberForPublishing(QString(), "proof@example.org");
    const QStringList l = written();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], "email\t[bvn_data_Email]\t[bvn_data_FullName]\t[bvn_data_FirstName]\t[bvn_data_LastName]\t"
                    "[bvn_data_Greeting]\t[bvn_data_BirthMonth]\t[bvn_data_BirthDay]\t[bvn_data_Notes]\t[bvn_data_Company]");
    // Null takes the merge default, a number 0 too; the text "0" stays; the address comes twice.
    EXPECT_EQ(l[1], "Ann@Example.org\tAnn@Example.org\t\tFriend\tLee\t\t5\t?\t\t0");
    // A direct address has no member record, so it fills only the first column and the Email field
    // stays empty. The defaults still apply, giving "Friend" and "?", while BirthMonth has none
    // and remains empty. Counting the empty ones, there are ten columns, as in the header.
    EXPECT_EQ(l[2], "proof@example.org\t\t\tFriend\t\t\t\t?\t\t");
}

}
