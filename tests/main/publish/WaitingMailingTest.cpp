#include "PublishFixture.h"

#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modSenderJobs.h"
#include "platform/Folders.h"
#include "support/ChildTest.h"
#include "support/ProcessStop.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QProcess>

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

    // Another issue's mailing of the list, to three members, with its files at the paths given.
    void writeOther(const QString &pub, const QString &dat)
    {
        modHandOver::JobDescription other;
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
// this mailing is not handed over and its issue stays unsent.
TEST_F(WaitingMailing, HandedOverMailingIsReplacedOnlyOnYes)
{
    struct Case {
        const char *name;
        int answer;
        bool replaced;
    };
    const Case cases[] = {
        {"No keeps the waiting mailing", MessageBox::No, false},
        {"Yes replaces it", MessageBox::Yes, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        QFile::remove(startsPath());
        db().exec(QStringLiteral("UPDATE Issue SET Unsent = -1 WHERE IssueID = ?"), {issue});
        writeOther(modHandOver::defaultPubPath(), modHandOver::publishDatPath());
        const QByteArray pub = readFile(modHandOver::defaultPubPath());
        const QByteArray dat = readFile(modHandOver::publishDatPath());

        expectSummary(QStringLiteral("You've selected 2 members"), 0);
        expect(QStringLiteral("Another mailing is waiting to be sent"), c.answer);
        w->PublishIt(false);
        expectNamesTheOther(box(QStringLiteral("Mailing Waiting")));

        if (c.replaced) {
            EXPECT_EQ(recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
            EXPECT_TRUE(jobKeys().contains(QStringLiteral("SubjectLine=Spring news")));
            EXPECT_EQ(senderStarts(1), 1);
            EXPECT_FALSE(unsent(issue));
        } else {
            EXPECT_EQ(readFile(modHandOver::defaultPubPath()), pub);
            EXPECT_EQ(readFile(modHandOver::publishDatPath()), dat);
            EXPECT_EQ(senderStarts(), 0);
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

// Mailings the sender holds (one being sent, or kept because their server could not be reached)
// are no reason to ask: this one is handed over, and the user learns what goes out before it.
TEST_F(WaitingMailing, MailingsTheSenderHoldsAreNamedAfterTheHandOver)
{
    writeOther(modSenderJobs::path(1, QStringLiteral("pub")), modSenderJobs::path(1, QStringLiteral("dat")));
    const QByteArray held = readFile(modSenderJobs::path(1, QStringLiteral("dat")));
    expectSummary(QStringLiteral("You've selected 2 members"), 0);
    expect(QStringLiteral("Your mailing is handed over to Brevsend. It goes out after these mailings"), MessageBox::OK);
    w->PublishIt(false);
    expectNamesTheOther(box(QStringLiteral("Mailings Waiting")));
    EXPECT_EQ(recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(senderStarts(1), 1);
    EXPECT_FALSE(unsent(issue));
    EXPECT_EQ(readFile(modSenderJobs::path(1, QStringLiteral("dat"))), held);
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
