#include "BrevsendProgram.h"

#include "sender/clsSenderJob.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modHandOver.h"
#include "support/Servers.h"

#include <QFile>
#include <QProcess>

// A mailing is handed over with the last row of the records when its members were chosen. A row
// written after it (another mailing of the issue reaching the member since) keeps the member from
// getting the issue twice; a row up to it, however close in time, is one the user chose to send
// again over (a resend), and never keeps anybody out.

namespace {

class BrevsendResend : public BrevsendWithServer
{
protected:
    // The start's messages, by recipient.
    QStringList runAndCollect()
    {
        const qsizetype before = server.messages().size();
        const QStringList shown = runToTheEnd();
        EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
        QStringList got = recipientsOf(server.messages().mid(before));
        got.sort();
        return got;
    }

    // The job handed over, with the time of its files that many milliseconds after `row` was
    // written (its When, to the second, as the records keep it): the moment of the hand-over, as
    // the files of a description without LastRecord tell it.
    void handOver(const modHandOver::JobDescription &job, const QStringList &members, qint64 afterRow, qint64 ms)
    {
        writeFile(modHandOver::publishDatPath(), lines(7, members).toUtf8());
        modHandOver::writeDefaultPub(job);
        const QDateTime when = QDateTime::fromString(
            db.scalar("SELECT [When] FROM [IssueMember] WHERE rowid = ?", {afterRow}).toString(), "yyyy-MM-dd HH:mm:ss");
        ASSERT_TRUE(when.isValid());
        for (const QString &path : {modHandOver::publishDatPath(), modHandOver::defaultPubPath()}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(when.addMSecs(ms), QFileDevice::FileModificationTime));
        }
    }
};

}

// The first mailing of the issue goes to ann and bob; the second is handed over just after their
// rows, as the main window's resend to those who have received it (answered Yes) does.
TEST_F(BrevsendResend, AResendJustAfterTheFirstSendingGoesToEveryMemberAgain)
{
    const QStringList members{"ann@example.org", "bob@example.org"};
    struct Case {
        const char *why;
        qint64 ms;       // the hand-over after the last row of the first sending
        bool lastRecord; // the description names the last row, as the main program writes it
        QStringList got; // the second start's messages
    };
    const Case cases[] = {
        {"0.1 s after the rows, in their second: the rows are from before", 100, true, members},
        {"1.5 s after the rows", 1500, true, members},
        // A description of an earlier version names no row: its time tells, to the second, and a
        // row of its second may be one written after it.
        {"no LastRecord, 0.1 s after the rows, in their second", 100, false, {}},
        {"no LastRecord, 1.5 s after the rows", 1500, false, members},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        writeJob(job, lines(7, members));
        ASSERT_EQ(runAndCollect(), members);
        ASSERT_EQ(issueMembers().size(), 2);

        modHandOver::JobDescription again = job;
        again.lastRecord = c.lastRecord ? modHandOver::lastRecord(db) : -1;
        const qint64 lastRow = db.scalar("SELECT MAX(rowid) FROM [IssueMember]").toLongLong();
        handOver(again, members, lastRow, c.ms);
        EXPECT_EQ(runAndCollect(), c.got);
        EXPECT_FALSE(clsSenderJob::waiting());
        EXPECT_EQ(issueMembers().size(), 2) << "one row each, written again";
    }
}

// A mailing of the issue to ann and bob waits, kept because the Friends' mail server cannot be
// reached; meanwhile ann gets the issue through the Neighbours' list (a mailing of her own, or a
// resend after an earlier sending that left her a row). Once the Friends' server answers, the
// kept mailing goes to bob alone: ann has it since it was handed over.
TEST_F(BrevsendResend, AMemberReachedSinceTheHandOverIsNotSentItAgain)
{
    const ClosedPort closed;
    addFriendsAndNeighbours(server);
    addMember(2, "ann@example.org");
    modHandOver::JobDescription neighbours = job;
    neighbours.mailingListID = 2;
    struct Case {
        const char *why;
        bool rowBefore; // ann was sent the issue before the Friends' mailing was handed over
    };
    for (const Case &c : {Case{"her first row is written since", false},
                          Case{"her row of an earlier sending is written again since", true}}) {
        SCOPED_TRACE(c.why);
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        if (c.rowBefore) {
            writeJob(neighbours, lines(7, {"ann@example.org"}));
            ASSERT_EQ(runAndCollect(), QStringList{"ann@example.org"});
        }
        setList(closed.port());
        writeJob(job, lines(7, {"ann@example.org", "bob@example.org"})); // a resend when she has a row
        ASSERT_EQ(runToTheEnd().size(), 1) << "kept, told once";
        ASSERT_TRUE(clsSenderJob::waiting());

        const qsizetype before = server.messages().size();
        writeJob(neighbours, lines(7, {"ann@example.org"}));
        ASSERT_EQ(runToTheEnd().size(), 1) << "the Friends' mailing kept again, the Neighbours' sent";
        EXPECT_EQ(recipientsOf(server.messages().mid(before)), QStringList{"ann@example.org"});

        setList(server.port());
        EXPECT_EQ(runAndCollect(), QStringList{"bob@example.org"});
        EXPECT_FALSE(clsSenderJob::waiting());
        QStringList rows = issueMembers();
        rows.sort();
        EXPECT_EQ(rows, (QStringList{"7 ann@example.org", "7 bob@example.org"}));
    }
}
