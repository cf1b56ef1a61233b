#include "FakeMailLinks.h"
#include "SenderFixture.h"

#include "platform/Codec1252.h"
#include "platform/MessageBox.h"
#include "sender/clsSendJournal.h"
#include "sender/clsSenderJob.h"
#include "shared/settings/modSenderJobs.h"
#include "shared/settings/clsSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <optional>

namespace {

const QString kUncertain = "Delivery uncertain";
const QString kCannotRecord = "cannot record it";

// The record of what went out: the note of the message in flight, its settling, and a database
// that cannot take the row.
class SendRecord : public SenderFixture
{
protected:
    void SetUp() override
    {
        SenderFixture::SetUp();
        saveList(1, [](clsSettings &s) {
            s.m_sSendingSMTPServer = "smtp.example.org";
            s.m_sSendingEmail = "news@example.org";
            s.m_lSendingSeconds = 0;
            s.m_lSendingBatchNumber = 0;
        });
        for (const char *a : {"ann@example.org", "bob@example.org", "zoe@example.org"})
            addMember(1, a);
    }

    std::unique_ptr<clsBrevsend> start(const QString &recipients, const std::function<void()> &script = {},
                                       const modHandOver::JobDescription &job = issueJob(7))
    {
        writeJob(job, recipients);
        auto run = makeRun(smtp, pop);
        runPtr = run.get();
        if (script)
            script();
        run->Form_Load();
        return run;
    }

    static QString journalPath() { return clsSendJournal::defaultPath(); }
    // The notes still open, as "<IssueID> <address>".
    static QStringList openNotes()
    {
        clsSendJournal j;
        j.setPath(journalPath());
        QStringList out;
        for (const auto &n : j.leftBehind())
            out << QString::number(n.issueID) + ' ' + n.address;
        return out;
    }
    static void leaveNotes(const QByteArray &bytes)
    {
        QFile f(journalPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QStringList errorFile() const
    {
        QStringList l = QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat")).split("\r\n");
        l.removeAll(QString());
        return l;
    }

    FakeSmtpLink *smtp = nullptr;
    FakePopLink *pop = nullptr;
    clsBrevsend *runPtr = nullptr;
};

TEST_F(SendRecord, EachMessageIsNotedWhileInFlightAndSettledOnceRecorded)
{
    QStringList duringFlight;
    auto run = start(lines(7, {"ann@example.org", "bob@example.org"}), [&] {
        smtp->refuse = {"bob@example.org"};
        smtp->onSend = [&](const OutgoingMail &) { duringFlight << openNotes(); };
    });
    EXPECT_EQ(duringFlight, (QStringList{"7 ann@example.org", "7 bob@example.org"}));
    EXPECT_TRUE(openNotes().isEmpty()) << "a row written and a refusal both settle the note";
    EXPECT_EQ(issueMembers(), QStringList{"7 ann@example.org"});
}

TEST_F(SendRecord, ProofsAreNotNotedConfirmationMailsAreNotedWithoutARow)
{
    // Neither gets a row. A proof copy may go again; a confirmation mail must not, so it is noted
    // while on the wire, as "0 <address>", and settled once answered.
    modHandOver::JobDescription proof = issueJob(7);
    proof.subjectLine = "PREVIEW SAMPLE: Spring";
    const QString confirmation = modHandOver::customLine("new@example.org", "Welcome", QString(), "Confirmation") + "\r\n";
    struct Case {
        modHandOver::JobDescription job;
        QString recipients;
        QStringList noted;
    };
    const Case cases[] = {
        {proof, lines(7, {"ann@example.org"}), {}},
        {issueJob(7), confirmation, {"0 new@example.org"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.recipients.toStdString());
        QStringList noted;
        auto run = start(c.recipients, [&] { smtp->onSend = [&](const OutgoingMail &) { noted = openNotes(); }; }, c.job);
        EXPECT_EQ(smtp->sent.size(), 1u);
        EXPECT_EQ(noted, c.noted);
        EXPECT_TRUE(openNotes().isEmpty());
    }
    EXPECT_TRUE(issueMembers().isEmpty());
}

TEST_F(SendRecord, NoteLeftBehindIsSettledAtTheNextStart)
{
    struct Case {
        const char *why;
        QByteArray journal;
        QStringList rowsBefore;
        QStringList sent;
        QStringList rowsAfter;
        int errorLines;
    };
    const Case cases[] = {
        {"the member in flight is recorded and not sent again",
         "+7\x02" "ann@example.org\r\n+7\x02" "bob@example.org\r\n-7\x02" "ann@example.org\r\n", {"7 ann@example.org"}, {"zoe@example.org"},
         {"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}, 1},
        {"a member whose row was written just before the end is recorded once",
         "+7\x02" "bob@example.org\r\n", {"7 ann@example.org", "7 bob@example.org"}, {"zoe@example.org"},
         {"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}, 1},
        {"a note of another issue is recorded under its own issue, and this one's member is sent",
         "+6\x02" "bob@example.org\r\n", {"7 ann@example.org"}, {"bob@example.org", "zoe@example.org"},
         {"7 ann@example.org", "6 bob@example.org", "7 bob@example.org", "7 zoe@example.org"}, 1},
        {"a note cut short was never finished, so its message never went out",
         "+7\x02" "bob@exa", {"7 ann@example.org"}, {"bob@example.org", "zoe@example.org"},
         {"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        db.exec("DELETE FROM [IssueMember]");
        QFile::remove(dataFolder() + "email_errors.dat");
        for (const QString &r : c.rowsBefore)
            db.add("IssueMember", {{"IssueID", r.section(' ', 0, 0).toInt()}, {"Email", r.section(' ', 1)}, {"When", clock.current}});
        leaveNotes(c.journal);

        // The main program's resend: every member of the issue without a row.
        QStringList resend;
        for (const QString &a : QStringList{"ann@example.org", "bob@example.org", "zoe@example.org"})
            if (!c.rowsBefore.contains("7 " + a))
                resend << a;
        auto run = start(lines(7, resend));

        EXPECT_EQ(smtp->recipients(), c.sent);
        QStringList after = issueMembers();
        after.sort();
        QStringList expected = c.rowsAfter;
        expected.sort();
        EXPECT_EQ(after, expected);
        const QStringList errors = errorFile();
        ASSERT_EQ(errors.size(), c.errorLines);
        if (c.errorLines) {
            EXPECT_TRUE(errors[0].startsWith("bob@example.org: " + kUncertain)) << errors[0].toStdString();
        }
        EXPECT_TRUE(openNotes().isEmpty());
    }
}

// A confirmation mail gets no row, so its note alone keeps it from going twice: a note of this
// job's line that a run left behind leaves the line out, once, and says so; a note of another job
// held waits for that job.
TEST_F(SendRecord, ConfirmationLeftOnItsWayIsNotSentAgain)
{
    const QString welcome = modHandOver::customLine("new@example.org", "Welcome", QString(), "Confirmation");
    const QString goodbye = modHandOver::customLine("old@example.org", "Goodbye", QString(), "Removal Confirmation");
    const QString again = modHandOver::customLine("two@example.org", "Welcome", QString(), "Confirmation");
    const QString uncertain = ": Delivery uncertain";
    // Takes a confirmation job as the sender does, under the next number; its mark names it.
    auto take = [&](const QString &recipients) {
        handOverConfirmations(1, recipients.split("\r\n", Qt::SkipEmptyParts));
        const clsSenderJob::Files files = clsSenderJob::locate(modSenderJobs::jobNumbers());
        return clsSenderJob::take(files, QFileInfo(files.dat).size(), 0);
    };
    struct Case {
        const char *why;
        QString recipients;
        int line;            // the line the note was made for
        bool sameFile;       // else the file was written anew since (another size, other places)
        int done;            // the lines the position note tells are done
        bool otherJob;       // the note names a second job held, "gone": a job no longer held
        bool gone;
        QStringList sent;
        QStringList errors;  // who email_errors.dat names
        QStringList open;    // the notes still open after the run
    };
    const Case cases[] = {
        {"the line on its way is left out and told", welcome + "\r\n" + goodbye + "\r\n", 0, true, 0, false, false,
         {"old@example.org"}, {"new@example.org"}, {}},
        {"a line the note tells done was answered: nothing is uncertain", welcome + "\r\n" + goodbye + "\r\n", 0, true,
         1, false, false, {"old@example.org"}, {}, {}},
        {"in a file written anew the line is found by what it holds", goodbye + "\r\n" + welcome + "\r\n", 7, false, 0,
         false, false, {"old@example.org"}, {"new@example.org"}, {}},
        {"of two lines alike only the one on its way is left out", welcome + "\r\n" + welcome + "\r\n", 0, true, 0, false,
         false, {"new@example.org"}, {"new@example.org"}, {}},
        {"the note of another job held waits for it", welcome + "\r\n" + goodbye + "\r\n", 0, true, 0, true, false,
         {"new@example.org", "old@example.org"}, {}, {"0 two@example.org"}},
        {"the note of a job no longer held goes", welcome + "\r\n" + goodbye + "\r\n", 0, true, 0, false, true,
         {"new@example.org", "old@example.org"}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        for (const QString &f : QDir(modHandOver::folder()).entryList({"sending*"}, QDir::Files))
            QFile::remove(modHandOver::folder() + f);
        QFile::remove(dataFolder() + "email_errors.dat");
        const QString job = take(c.recipients);
        const qint64 size = QFileInfo(clsSenderJob::datPath()).size();
        if (c.done > 0) {
            clsSenderJob position(1);
            position.notePosition(c.done, size);
        }
        const QString line = c.otherJob ? again : c.recipients.split("\r\n").at(c.sameFile ? c.line : 1);
        const QString noteJob = c.otherJob ? take(again + "\r\n") : c.gone ? QString("5 0123456789abcdef") : job;
        {
            clsSendJournal j;
            j.setPath(journalPath());
            j.noteInFlight(clsSendJournal::Note::confirmation(modHandOver::parseCustomLine(line).address, noteJob,
                                                              c.sameFile ? size : size + 100, c.line,
                                                              clsSendJournal::digestOf(line)));
        }

        auto run = makeRun(smtp, pop);
        run->Form_Load();
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(smtp->recipients(), c.sent);
        QStringList told;
        for (const QString &e : errorFile()) {
            EXPECT_TRUE(e.contains(uncertain)) << e.toStdString();
            EXPECT_TRUE(e.endsWith("It is not sent again.")) << e.toStdString();
            told << e.section(':', 0, 0);
        }
        EXPECT_EQ(told, c.errors);
        EXPECT_EQ(openNotes(), c.open);
        EXPECT_TRUE(issueMembers().isEmpty());
    }
}

// The note file of a run that was killed cannot be read whole, or is gone: the message that
// was then on its way may go a second time, and email_errors.dat says so once. The job goes on.
TEST_F(SendRecord, NoteFileThatCannotBeReadIsToldInTheErrorFile)
{
    const QString damaged = "sending.jnl: it cannot be read whole.";
    const QString missing = "sending.jnl: it is missing.";
    struct Case {
        const char *why;
        std::optional<QByteArray> journal; // none: no file
        bool killedRun;                    // the job is the rest of a run that did not end in order
        QStringList errors;                // the beginnings of the lines of email_errors.dat
    };
    const Case cases[] = {
        {"bytes of something else", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\x01", 16), true, {damaged}},
        {"a line among the notes that is none", "+7\x02" "ann@example.org\r\n%%garbage\r\n", true,
         {damaged, "ann@example.org: " + kUncertain}},
        {"a last line that no note begins with", "+7\x02" "ann@example.org\r\n-7\x02" "ann@example.org\r\nzz\x03", true,
         {damaged}},
        {"gone after a killed run", std::nullopt, true, {missing}},
        {"none before the job's first run", std::nullopt, false, {}},
        {"whole after a killed run", "+7\x02" "ann@example.org\r\n-7\x02" "ann@example.org\r\n", true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        db.exec("DELETE FROM [IssueMember]");
        QFile::remove(dataFolder() + "email_errors.dat");
        QFile::remove(journalPath());
        if (c.journal)
            leaveNotes(*c.journal);
        const QString job = lines(7, {"bob@example.org", "zoe@example.org"});
        std::unique_ptr<clsBrevsend> run;
        if (c.killedRun) {
            // The rest of a job under the sender's names, with the note of the run that ended.
            modHandOver::writeDefaultPub(issueJob(7));
            ASSERT_TRUE(QFile::rename(modHandOver::defaultPubPath(), clsSenderJob::pubPath()));
            writeFile(clsSenderJob::datPath(), job.toUtf8());
            clsSenderJob note;
            note.notePosition(0, job.toUtf8().size());
            run = makeRun(smtp, pop);
            run->Form_Load();
        } else {
            run = start(job);
        }
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(smtp->recipients(), (QStringList{"bob@example.org", "zoe@example.org"}));
        const QStringList errors = errorFile();
        ASSERT_EQ(errors.size(), c.errors.size()) << errors.join('\n').toStdString();
        for (int i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors[i].startsWith(c.errors[i])) << errors[i].toStdString();
        if (!c.errors.isEmpty()) {
            EXPECT_TRUE(errors[0].contains("may receive it a second time")) << errors[0].toStdString();
        }

        // Told once: the next start finds the file whole.
        QFile::remove(dataFolder() + "email_errors.dat");
        auto next = start(lines(7, {"max@example.org"}));
        EXPECT_TRUE(errorFile().isEmpty()) << errorFile().join('\n').toStdString();
    }
}

TEST_F(SendRecord, FinishedRunLeavesNoNoteFileBehind)
{
    // The note file lives only while it may be needed: once the job is done and no other waits,
    // the hand-over folder holds nothing of the sender's.
    struct Case {
        const char *why;
        QByteArray leftBehind; // the note file an earlier run left
        QString recipients;
    };
    const Case cases[] = {
        {"a run that sent its job", {}, lines(7, {"ann@example.org", "bob@example.org"})},
        {"a run that refused a member", {}, lines(7, {"ann@example.org", "gone@example.org"})},
        {"a run that settled a note left behind", "+7\x02" "bob@example.org\r\n",
         lines(7, {"ann@example.org", "zoe@example.org"})},
        {"a run that found its notes settled", "+7\x02" "bob@example.org\r\n-7\x02" "bob@example.org\r\n",
         lines(7, {"zoe@example.org"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        if (!c.leftBehind.isEmpty())
            leaveNotes(c.leftBehind);
        auto run = start(c.recipients, [&] { smtp->refuse = {"gone@example.org"}; });
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_TRUE(run->jobDone());
        EXPECT_FALSE(smtp->sent.empty());
        EXPECT_EQ(QDir(modHandOver::folder()).entryList({"sending*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(SendRecord, RowThatFailsOnceIsWrittenOnTheNextTry)
{
    // The table is gone while ann's message is on the wire and back before the first retry:
    // the run waits, writes the row and goes on.
    auto run = start(lines(7, {"ann@example.org", "bob@example.org"}), [&] {
        smtp->onSend = [&](const OutgoingMail &m) {
            if (m.to != "ann@example.org")
                return;
            db.exec("ALTER TABLE [IssueMember] RENAME TO [IssueMemberAway]");
            QTimer::singleShot(0, [&] { db.exec("ALTER TABLE [IssueMemberAway] RENAME TO [IssueMember]"); });
        };
    });
    EXPECT_EQ(smtp->recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 bob@example.org"}));
    EXPECT_EQ(sessions(), QStringList{"7 2 0"});
}

TEST_F(SendRecord, DatabaseThatStaysUnusableStopsTheRunAndKeepsTheJob)
{
    ScopedAnswers answers;
    answers.expect(kCannotRecord, MessageBox::OK);
    const QDateTime began = clock.current;
    auto run = start(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}), [&] {
        smtp->onSend = [&](const OutgoingMail &m) {
            if (m.to == "bob@example.org")
                db.exec("ALTER TABLE [IssueMember] RENAME TO [IssueMemberAway]");
        };
    });
    EXPECT_EQ(smtp->recipients(), (QStringList{"ann@example.org", "bob@example.org"})) << "nothing after the unrecorded one";
    EXPECT_GE(began.secsTo(clock.current), 8) << "it waited and tried again before giving up";
    EXPECT_TRUE(run->isUnloaded());
    EXPECT_EQ(answers.seen().at(0).style & MessageBox::YesNo, 0) << "nothing to choose: no Continue";
    // The rest of the job waits for the next start, and the note of bob stays with it.
    EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), lines(7, {"zoe@example.org"}));
    EXPECT_TRUE(QFile::exists(clsSenderJob::pubPath()));
    EXPECT_EQ(openNotes(), QStringList{"7 bob@example.org"});

    // The next start, with the database back: bob recorded without a second message, zoe sent.
    db.exec("ALTER TABLE [IssueMemberAway] RENAME TO [IssueMember]");
    auto next = makeRun(smtp, pop);
    next->Form_Load();
    EXPECT_EQ(smtp->recipients(), QStringList{"zoe@example.org"});
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}));
    EXPECT_EQ(errorFile().size(), 1);
}

TEST(SendJournal, NotesAndSettles)
{
    clsSendJournal j;
    j.setPath(clsSendJournal::defaultPath());
    EXPECT_TRUE(j.leftBehind().isEmpty()) << "no file, no notes";
    j.noteInFlight(7, QString::fromUtf8("zoë@example.org"));
    j.noteInFlight(8, "bob@example.org");
    EXPECT_EQ(j.leftBehind(), (QList<clsSendJournal::Note>{{7, QString::fromUtf8("zoë@example.org")}, {8, "bob@example.org"}}));
    j.settle(7, QString::fromUtf8("zoë@example.org"));
    EXPECT_EQ(j.leftBehind(), (QList<clsSendJournal::Note>{{8, "bob@example.org"}}));
    j.settle(8, "bob@example.org");
    EXPECT_TRUE(j.leftBehind().isEmpty());
    EXPECT_EQ(j.open(), 0);
}

}

namespace {

TEST_F(SendRecord, PreparedMessagesForALinkThatSendsBytes)
{
    // The link that sends prepared bytes gets each message whole, made while the one before
    // was on the wire; what the run counts, records and notes stays as with any link.
    auto run = start(lines(7, {"ann@example.org", "bob@example.org"}) + "\r\n" + lines(7, {"zoe@example.org"}), [&] {
        smtp->wire = true;
        smtp->refuse = {"bob@example.org"};
    });
    ASSERT_EQ(smtp->recipients(), (QStringList{"ann@example.org", "zoe@example.org"}));
    for (const OutgoingMail &m : smtp->sent) {
        EXPECT_EQ(m.envelopeFrom, "news@example.org");
        EXPECT_EQ(m.envelopeTo, m.to.toUtf8());
        EXPECT_TRUE(m.wire.contains("\r\nTo: " + m.to.toUtf8() + "\r\n")) << m.wire.toStdString();
        EXPECT_TRUE(m.wire.contains("\r\nSubject: Spring issue\r\n"));
    }
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 zoe@example.org"}));
    EXPECT_EQ(run->failures(), 1);
    EXPECT_EQ(sessions(), QStringList{"7 2 1"});
    EXPECT_TRUE(openNotes().isEmpty());
}

}

namespace {

TEST_F(SendRecord, MessagesHandedOnAheadKeepTheQuestionAfterThreeFailures)
{
    // The next message goes out before this one is answered only after a success, so the
    // question still comes before the fourth line and nothing goes out after the answer Yes.
    QStringList attempted;
    ScopedAnswers answers;
    answers.expect("The last 3 emails sent encountered errors.", MessageBox::Yes);
    auto run = start(lines(7, {"ok@example.org", "r1@example.org", "r2@example.org", "r3@example.org", "ann@example.org"}),
                     [&] {
                         smtp->wire = true;
                         smtp->refuse = {"r1@example.org", "r2@example.org", "r3@example.org"};
                         smtp->onSend = [&](const OutgoingMail &m) { attempted << m.to; };
                     });
    EXPECT_EQ(attempted, (QStringList{"ok@example.org", "r1@example.org", "r2@example.org", "r3@example.org"}));
    EXPECT_EQ(issueMembers(), QStringList{"7 ok@example.org"});
    EXPECT_EQ(sessions(), QStringList{"7 1 3"});
    EXPECT_TRUE(openNotes().isEmpty());
}

}

namespace {

TEST_F(SendRecord, StopWhileAMessageIsHandedOnAhead)
{
    // Stop pressed while the server answers ann: bob has gone out behind her already, so both
    // are counted and recorded; nothing after them goes out and no note stays open.
    int waits = 0;
    auto run = start(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}), [&] {
        smtp->wire = true;
        smtp->onWait = [&] {
            if (++waits == 1)
                runPtr->cmdStop_Click();
        };
    });
    EXPECT_EQ(smtp->recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 bob@example.org"}));
    EXPECT_EQ(sessions(), QStringList{"7 2 0"});
    EXPECT_TRUE(run->isUnloaded());
    EXPECT_TRUE(openNotes().isEmpty());
}

}

namespace {

TEST(SendJournal, StaysSmallWhileNotesAreAlwaysOpen)
{
    // With a message always handed on ahead, some note is open at every moment: the file is
    // still made anew now and then, and keeps the open notes.
    clsSendJournal j;
    j.setPath(clsSendJournal::defaultPath());
    j.noteInFlight(7, "first@example.org");
    for (int i = 0; i < 5000; ++i) {
        j.noteInFlight(7, QStringLiteral("m%1@example.org").arg(i));
        j.settle(7, i == 0 ? QStringLiteral("first@example.org") : QStringLiteral("m%1@example.org").arg(i - 1));
    }
    EXPECT_LT(QFileInfo(clsSendJournal::defaultPath()).size(), 80 * 1024);
    EXPECT_EQ(j.leftBehind(), (QList<clsSendJournal::Note>{{7, "m4999@example.org"}}));
}

}

namespace {

TEST_F(SendRecord, WhereTheLinkTellsTheEndOfDataTheNoteWaitsForIt)
{
    // Handed on, a message is not noted yet: only just before its end of data goes out. One
    // refused before its content is never noted; what is recorded and settled stays the same.
    QStringList atFirstWait;
    QStringList duringFlight;
    int waits = 0;
    auto run = start(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}), [&] {
        smtp->wire = true;
        smtp->endOfData = true;
        smtp->refuse = {"bob@example.org"};
        smtp->onWait = [&] {
            if (++waits == 1)
                atFirstWait = openNotes();
        };
        smtp->onSend = [&](const OutgoingMail &) { duringFlight << openNotes().join(','); };
    });
    EXPECT_GE(waits, 1);
    EXPECT_TRUE(atFirstWait.isEmpty()) << atFirstWait.join(',').toStdString();
    EXPECT_EQ(duringFlight, (QStringList{"7 ann@example.org", "7 zoe@example.org"}));
    EXPECT_FALSE(TestEnvironment::readFile(journalPath()).contains("bob@example.org"));
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 zoe@example.org"}));
    EXPECT_EQ(sessions(), QStringList{"7 2 1"});
    EXPECT_TRUE(openNotes().isEmpty());
}

TEST_F(SendRecord, NoteThatCannotBeWrittenHoldsTheMessageBack)
{
    // The note file cannot be made: the first message is held back before its end of data,
    // nothing goes out, and the whole job waits for the next start.
    ScopedAnswers answers;
    answers.expect("cannot keep its note", MessageBox::OK);
    QFile::remove(journalPath());
    ASSERT_TRUE(QFile::link(dataFolder() + "no such folder/sending.jnl", journalPath()));
    const QString job = lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"});
    auto run = start(job, [&] {
        smtp->wire = true;
        smtp->endOfData = true;
    });
    EXPECT_TRUE(smtp->sent.empty());
    EXPECT_TRUE(run->isUnloaded());
    EXPECT_EQ(answers.seen().size(), 1);
    EXPECT_TRUE(issueMembers().isEmpty());
    EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), job);
}

TEST_F(SendRecord, MemberSettledAtTheStartStaysOutOfTheJobKeptForLater)
{
    // bob was in flight when the last run ended, so this start records him; the run then stops
    // on ann's row: the job kept for later must not send bob again.
    ScopedAnswers answers;
    answers.expect(kCannotRecord, MessageBox::OK);
    leaveNotes("+7\x02" "bob@example.org\r\n");
    auto run = start(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}), [&] {
        smtp->onSend = [&](const OutgoingMail &m) {
            if (m.to == "ann@example.org")
                db.exec("ALTER TABLE [IssueMember] RENAME TO [IssueMemberAway]");
        };
    });
    EXPECT_EQ(smtp->recipients(), QStringList{"ann@example.org"});
    EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), lines(7, {"zoe@example.org"}));
}

}
