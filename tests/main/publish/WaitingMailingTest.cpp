#include "PublishFixture.h"

#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modSenderJobs.h"
#include "platform/Folders.h"
#include "support/ChildTest.h"
#include "support/ProcessStop.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// What the child running Process Mail is given: the test's BREVANT_HOME and the list.
const char *const kHomeVariable = "BVN_WAITING_MAILING_HOME";
const char *const kListVariable = "BVN_WAITING_MAILING_LIST";

// An issue mailing of the Garden Club to two members, handed to the stand-in sender, while
// another mailing waits in the hand-over folder.
class WaitingMailing : public PublishTest
{
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        replaceWaitingMailing = false;
        mailThrough(smtp);
        db().exec(QStringLiteral("UPDATE Issue SET Unsent = -1, SubjectLine = 'Spring news' WHERE IssueID = ?"), {issue});
        addMember(QStringLiteral("ann@example.org"));
        addMember(QStringLiteral("bob@example.org"));
        openIssue();
        chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
        QDir().mkpath(modHandOver::folder());
    }

    // Another issue's mailing of the list, to three members, with its files at the paths given;
    // its text at `text`, for a sender that sends it.
    void writeOther(const QString &pub, const QString &dat, const QString &text = QString())
    {
        modHandOver::JobDescription other;
        other.text = text;
        other.publicationTitle = QStringLiteral("Other News");
        other.mailingListID = list;
        other.publicationID = publication;
        other.subjectLine = QStringLiteral("Autumn");
        other.issueID = 99;
        modHandOver::writeDefaultPub(other, pub);
        QFile f(dat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("99\x02" "x@example.org\r\n99\x02" "y@example.org\r\n99\x02" "z@example.org\r\n"));
    }

    // The box shown under this caption.
    QString box(const QString &caption) const
    {
        for (const MessageBox::Request &r : seen)
            if (r.title == caption)
                return r.text;
        return QString();
    }

    static void expectNamesTheOther(const QString &text)
    {
        for (const QString &part : {QStringLiteral("Publication: Other News"), QStringLiteral("Issue: Autumn"),
                                    QStringLiteral("Mailing list: Garden Club"),
                                    QStringLiteral("Members still to receive it: 3")})
            EXPECT_TRUE(text.contains(part)) << text.toStdString() << " lacks " << part.toStdString();
    }

    SmtpServer smtp;
};

}

// A mailing handed over and not yet taken by the sender is replaced only on the user's yes; kept,
// this mailing is not handed over and its issue stays unsent. The box says why the mailing waits:
// Brevsend is busy with another, or not running, and then it is started to take the one kept.
TEST_F(WaitingMailing, HandedOverMailingIsReplacedOnlyOnYes)
{
    struct Case {
        const char *name;
        bool senderAtWork; // a sender holds its claim on the folder
        int answer;
        bool replaced;
        QString why;
        int starts; // of the sender
    };
    const Case cases[] = {
        {"No keeps the waiting mailing, and starts Brevsend to take it", false, MessageBox::No, false,
         QStringLiteral("It waits because Brevsend is not running"), 1},
        {"No keeps it for the Brevsend at work", true, MessageBox::No, false,
         QStringLiteral("It waits because Brevsend is sending another mailing now"), 0},
        {"Yes replaces it", false, MessageBox::Yes, true, QStringLiteral("It waits because Brevsend is not running"), 1},
        {"Yes replaces it while Brevsend is at work", true, MessageBox::Yes, true,
         QStringLiteral("It waits because Brevsend is sending another mailing now"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        QFile::remove(startsPath());
        db().exec(QStringLiteral("UPDATE Issue SET Unsent = -1 WHERE IssueID = ?"), {issue});
        writeOther(modHandOver::defaultPubPath(), modHandOver::publishDatPath());
        const QByteArray pub = readFile(modHandOver::defaultPubPath());
        const QByteArray dat = readFile(modHandOver::publishDatPath());
        // This process stands in for a sender at work: its claim names a process that runs.
        QLockFile claim(modHandOver::folder() + QStringLiteral("sender.lock"));
        if (c.senderAtWork) {
            ASSERT_TRUE(claim.tryLock(0));
        }

        expectSummary(QStringLiteral("You've selected 2 members"), 0);
        expect(QStringLiteral("Another mailing is waiting to be sent"), c.answer);
        w->PublishIt(false);
        const QString asked = box(QStringLiteral("Mailing Waiting"));
        expectNamesTheOther(asked);
        EXPECT_TRUE(asked.contains(c.why)) << asked.toStdString();
        EXPECT_EQ(senderStarts(c.starts), c.starts);

        if (c.replaced) {
            EXPECT_EQ(recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
            EXPECT_TRUE(jobKeys().contains(QStringLiteral("SubjectLine=Spring news")));
            EXPECT_FALSE(unsent(issue));
        } else {
            EXPECT_EQ(readFile(modHandOver::defaultPubPath()), pub);
            EXPECT_EQ(readFile(modHandOver::publishDatPath()), dat);
            EXPECT_TRUE(unsent(issue));
            EXPECT_EQ(QDir(modHandOver::folder()).entryList({QStringLiteral("publish.dat*")}, QDir::Files | QDir::Hidden),
                      QStringList{"publish.dat"})
                << "this mailing's recipients file is not left behind";
        }
    }
}

// One file of a job in the hand-over folder is a job whose hand-over was cut short: the file
// left is never written over nor given another job's file. The user hears of the mailing
// waiting, the sender is started to take it, and this mailing is not handed over.
TEST_F(WaitingMailing, OneFileOfAJobIsAMailingWaitingAndIsNeverWrittenOver)
{
    // Three members asked to leave the list; their replies wait to be processed.
    {
        Db replies = Db::open(dataFolder() + QStringLiteral("/response.mdb"), QStringLiteral("test.waiting.reply"));
        for (const char *a : {"c1@example.org", "c2@example.org", "c3@example.org"}) {
            addMember(QString::fromLatin1(a));
            replies.add(QStringLiteral("Activity"),
                        {{QStringLiteral("MailingListID"), list},
                         {QStringLiteral("Received"), QDateTime(QDate(2026, 3, 1), QTime(9, 0))},
                         {QStringLiteral("From"), QString::fromLatin1(a)}, {QStringLiteral("SenderName"), QStringLiteral("Pat Doe")},
                         {QStringLiteral("EmailTypeID"), 2}, {QStringLiteral("SendResponse"), -1},
                         {QStringLiteral("Processed"), 0}});
        }
        replies.close();
    }
    struct Case {
        const char *name;
        std::function<void()> leave; // what the hand-over cut short left
        QStringList names;           // what the box tells of the mailing waiting
        bool confirmations;          // the job is Process Mail's
    };
    const Case cases[] = {
        {"Process Mail killed between the renames that put its confirmations in place",
         [&] {
             QProcess child;
             ASSERT_TRUE(ChildTest::start(child, QStringLiteral("WaitingMailingChild.ProcessMail"),
                                          {{kHomeVariable, TestEnvironment::home()},
                                           {kListVariable, QString::number(list)},
                                           {"BREVANT_STOP_AT", QStringLiteral("process-mail-between-renames")}}));
             ASSERT_TRUE(ProcessStop::waitForStop(child));
             ProcessStop::killNow(child);
             ASSERT_TRUE(QFile::exists(modHandOver::publishDatPath()));
             ASSERT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
         },
         {QStringLiteral("Confirmation mails of processed replies"), QStringLiteral("Members still to receive it: 3")}, true},
        {"the description of a take cut short",
         [&] { writeOther(modHandOver::defaultPubPath(), modSenderJobs::path(1, QStringLiteral("dat"))); },
         {QStringLiteral("Publication: Other News"), QStringLiteral("Issue: Autumn")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        QFile::remove(startsPath());
        for (const QString &f : QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(modHandOver::folder() + f);
        c.leave();
        QMap<QString, QByteArray> before;
        for (const QString &f : QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden))
            before[f] = readFile(modHandOver::folder() + f);

        expectSummary(QStringLiteral("You've selected 2 members"), 0);
        expect(QStringLiteral("Its hand-over was cut short"), MessageBox::OK);
        w->PublishIt(false);
        const QString text = box(QStringLiteral("Mailing Waiting"));
        for (const QString &part : c.names)
            EXPECT_TRUE(text.contains(part)) << text.toStdString() << " lacks " << part.toStdString();

        QMap<QString, QByteArray> after;
        for (const QString &f : QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden))
            after[f] = readFile(modHandOver::folder() + f);
        EXPECT_EQ(after, before) << "nothing written over, nothing of this mailing left behind";
        EXPECT_EQ(senderStarts(1), 1) << "the sender is started to take the mailing waiting";
        EXPECT_TRUE(unsent(issue));
        if (c.confirmations) {
            // The next Process Mail puts the rest of its job in place, beside its own recipients.
            clsSettings settings;
            settings.setWorkingFolder(dataFolder());
            settings.setMailingListID(list);
            settings.ProcessMail();
            EXPECT_EQ(readFile(modHandOver::publishDatPath()), before.value(QStringLiteral("publish.dat")));
            EXPECT_EQ(jobKeys(), QStringList{QStringLiteral("MailingListID=%1").arg(list)});
            EXPECT_TRUE(modHandOver::stagedJobs().isEmpty());
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ConfirmationJob")).toInt(), 0);
            // It starts the sender for the job it made whole; that start is waited for here, so
            // that it is not counted with the next case's.
            EXPECT_EQ(senderStarts(2), 2);
        }
    }
}

// Process Mail in a program of its own, on the data folder of the test that starts it, which
// stops it at the moment it names. Run on its own it has nothing to do.
TEST(WaitingMailingChild, ProcessMail)
{
    const QByteArray home = qgetenv(kHomeVariable);
    if (home.isEmpty())
        GTEST_SKIP() << "the child side of WaitingMailing.OneFileOfAJobIsAMailingWaitingAndIsNeverWrittenOver";
    qputenv("BREVANT_HOME", home);
    clsSettings settings;
    settings.setWorkingFolder(Folders::defaultDataFolder());
    settings.setMailingListID(qgetenv(kListVariable).toInt());
    settings.ProcessMail();
}

// Mailings the sender holds are no reason to ask: this one is handed over, and the user learns
// what goes out before it and why each waits, as the files and the sender stand. Where nothing
// recorded why (an earlier version's sender kept it, or a run was stopped) the reason is not
// known, unless a sender holds its claim on the folder: then it is being sent. A mailing that has
// lost its recipients file is told by that, whatever its note says.
TEST_F(WaitingMailing, MailingsTheSenderHoldsAreNamedAfterTheHandOver)
{
    const QString notKnown = QStringLiteral("Kept for a reason not known: Brevsend recorded none (it was stopped while it "
                                            "sent this mailing, or an earlier version of it kept it). It is tried "
                                            "again the next time Brevsend starts.");
    struct Case {
        const char *why;
        bool note;       // a note of the job as an earlier version wrote it: no reason keys
        bool datLost;    // its recipients file is gone since
        enum { None, Sending, Killed } sender; // the real Brevsend took it and sends it, or was killed so
        QString reason;  // the last line of the mailing in the box
    };
    const Case cases[] = {
        {"no note of the sender's, and no sender runs", false, false, Case::None, notKnown},
        {"an earlier version's note, and no sender runs", true, false, Case::None, notKnown},
        {"an earlier version's note, its recipients file lost since", true, true, Case::None,
         QStringLiteral("Kept: its recipients file, sending.dat, is missing.")},
        {"the real Brevsend holds its claim and is sending it", false, false, Case::Sending,
         QStringLiteral("Not kept for a fault: Brevsend is sending it now.")},
        {"the real Brevsend was killed as it sent it: its claim names a sender that has ended", false, false,
         Case::Killed, notKnown},
    };
    const QString pub = modSenderJobs::path(1, QStringLiteral("pub"));
    const QString dat = modSenderJobs::path(1, QStringLiteral("dat"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        seen.clear();
        QFile::remove(startsPath());
        for (const QString &f : QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(modHandOver::folder() + f);
        db().exec(QStringLiteral("UPDATE Issue SET Unsent = -1 WHERE IssueID = ?"), {issue});

        QProcess sender;
        if (c.sender != Case::None) {
            const QString text = TestEnvironment::home() + QStringLiteral("autumn.txt");
            QFile f(text);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Autumn news");
            f.close();
            writeOther(modHandOver::defaultPubPath(), modHandOver::publishDatPath(), text);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("BREVANT_BOX_LOG"), TestEnvironment::home() + QStringLiteral("sender-boxes.txt"));
            env.insert(ProcessStop::variable(), QStringLiteral("sender-message-taken"));
            sender.setProcessEnvironment(env);
            sender.start(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevsend"), {});
            ASSERT_TRUE(sender.waitForStarted());
            ASSERT_TRUE(ProcessStop::waitForStop(sender))
                << "the sender sends the mailing it took: "
                << readFile(TestEnvironment::home() + QStringLiteral("sender-boxes.txt")).toStdString();
            if (c.sender == Case::Killed)
                ProcessStop::killNow(sender);
        } else {
            writeOther(pub, dat);
        }
        if (c.note) {
            modSenderJobs::Note note;
            note.size = QFileInfo(dat).size();
            note.left = 3;
            note.job = QStringLiteral("1 0123456789abcdef");
            note.description = modSenderJobs::descriptionDigest(readFile(pub));
            note.mailing = modSenderJobs::summarize(pub, QString());
            QFile pos(modSenderJobs::path(1, QStringLiteral("pos")));
            ASSERT_TRUE(pos.open(QIODevice::WriteOnly | QIODevice::Truncate));
            pos.write(modSenderJobs::noteBytes(note));
        }
        if (c.datLost) {
            ASSERT_TRUE(QFile::remove(dat));
        }
        const QByteArray held = readFile(dat);

        expectSummary(QStringLiteral("You've selected 2 members"), 0);
        expect(QStringLiteral("Your mailing is handed over to Brevsend. It goes out after these mailings"), MessageBox::OK);
        w->PublishIt(false);
        const QStringList told = box(QStringLiteral("Mailings Waiting")).split(QStringLiteral("\r\n\r\n")).mid(1);
        ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral("\n--\n")).toStdString();
        expectNamesTheOther(told[0]);
        EXPECT_TRUE(told[0].endsWith(QStringLiteral("\r\n") + c.reason)) << told[0].toStdString();
        EXPECT_EQ(recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
        EXPECT_EQ(senderStarts(1), 1);
        EXPECT_FALSE(unsent(issue));
        EXPECT_EQ(readFile(dat), held);
        if (c.sender == Case::Sending)
            ProcessStop::killNow(sender);
    }
}

// Each mailing the real Brevsend keeps is named with the reason it recorded when it kept it: its
// mail server, its content, a file of it lost. Four mailings of the list are handed over while
// its server cannot be reached, and kept; then the second loses its text, the third its
// description and the fourth its recipients file, and a start of the sender tells each.
TEST_F(WaitingMailing, EachMailingTheSenderKeepsIsNamedWithWhyItIsKept)
{
    const ClosedPort closed;
    saveList(list, [&](clsSettings &s) {
        s.m_sSendingSMTPServer = QStringLiteral("127.0.0.1");
        s.m_lSendingSMTPPort = closed.port();
        s.m_sSendingEmail = QStringLiteral("news@example.org");
    });
    const QString sender = QCoreApplication::applicationDirPath() + QStringLiteral("/Brevsend");
    const QString boxLog = TestEnvironment::home() + QStringLiteral("sender-boxes.txt");
    auto runSender = [&](int boxes) {
        QFile::remove(boxLog);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BREVANT_BOX_LOG"), boxLog);
        p.setProcessEnvironment(env);
        p.start(sender, {});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(readFile(boxLog).count('\n'), boxes) << readFile(boxLog).toStdString();
    };
    struct Case {
        const char *why;
        qint32 issueID;
        QString subject;
        QString reason; // the words of the Mailings Waiting box
    };
    // Each mailing's text, a file of its own.
    auto textOf = [&](qint32 issueID) {
        return QDir::cleanPath(dataFolder() + QStringLiteral("/Preview/%1_email_%2.txt").arg(publication).arg(issueID));
    };
    const Case cases[] = {
        {"its mail server cannot be reached", 97, QStringLiteral("Summer"),
         QStringLiteral("Kept: its mail server 127.0.0.1, port %1 could not be reached.").arg(closed.port())},
        {"its text is gone", 98, QStringLiteral("Autumn"),
         QStringLiteral("Kept: its content cannot be read: %1 (it is missing).").arg(QDir::toNativeSeparators(textOf(98)))},
        {"its description is lost", 99, QStringLiteral("Winter"),
         QStringLiteral("Kept: its description, sending3.pub, is missing.")},
        {"its recipients file is lost", 96, QStringLiteral("Midwinter"),
         QStringLiteral("Kept: its recipients file, sending4.dat, is missing.")},
    };
    QDir().mkpath(dataFolder() + QStringLiteral("/Preview"));
    int kept = 0;
    for (const Case &c : cases) {
        QFile text(textOf(c.issueID));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Season's news");
        text.close();
        modHandOver::JobDescription job;
        job.publicationTitle = QStringLiteral("Other News");
        job.mailingListID = list;
        job.publicationID = publication;
        job.subjectLine = c.subject;
        job.issueID = c.issueID;
        job.text = text.fileName();
        QFile dat(modHandOver::publishDatPath());
        ASSERT_TRUE(dat.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dat.write((modHandOver::ordinaryLine(c.issueID, QStringLiteral("x@example.org")) + QStringLiteral("\r\n")).toUtf8());
        dat.close();
        modHandOver::writeDefaultPub(job);
        runSender(++kept); // every mailing held is kept for its server, each told in its box
    }
    ASSERT_EQ(modSenderJobs::numbers(), (QList<int>{1, 2, 3, 4}));
    ASSERT_TRUE(QFile::remove(textOf(98)));
    ASSERT_TRUE(QFile::remove(modSenderJobs::path(3, QStringLiteral("pub"))));
    ASSERT_TRUE(QFile::remove(modSenderJobs::path(4, QStringLiteral("dat"))));
    runSender(4);

    useServer(smtp); // the list's own account, for the pre-flight check of this mailing
    expectSummary(QStringLiteral("You've selected 2 members"), 0);
    expect(QStringLiteral("Your mailing is handed over to Brevsend. It goes out after these mailings"), MessageBox::OK);
    w->PublishIt(false);
    const QStringList told = box(QStringLiteral("Mailings Waiting")).split(QStringLiteral("\r\n\r\n")).mid(1);
    ASSERT_EQ(told.size(), 4) << told.join(QStringLiteral("\n--\n")).toStdString();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].why);
        EXPECT_TRUE(told[i].contains(QStringLiteral("Issue: ") + cases[i].subject)) << told[i].toStdString();
        EXPECT_TRUE(told[i].endsWith(cases[i].reason)) << told[i].toStdString();
    }
    EXPECT_EQ(senderStarts(1), 1);
}

// A hand-over folder with room for this mailing's recipients alone: the hand-over lock cannot be
// written, and the user hears once that the disk is full, with the file, never that another
// program is handing a mailing over. Nothing is handed over, and the issue stays unsent.
TEST_F(WaitingMailing, AFullDiskIsToldOnceAndNothingIsHandedOver)
{
    SmallDisk disk(modHandOver::folder(), 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    ASSERT_TRUE(disk.leaveFree(4096));
    expectSummary(QStringLiteral("You've selected 2 members"), 0);
    expect(QStringLiteral("The disk is full: %1 could not be written.").arg(clsHandOverLock::path()), MessageBox::Ignore);
    w->PublishIt(false);
    EXPECT_EQ(senderStarts(), 0);
    EXPECT_TRUE(unsent(issue));
    QStringList left = QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral(".filler"));
    EXPECT_EQ(left, QStringList()) << "no piece of the mailing is left behind";
}
