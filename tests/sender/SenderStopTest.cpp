// The sender's run ends at a stop (Stop, the window closed, SIGTERM at a log-out, SIGINT or SIGHUP
// from the terminal it was started from) within a moment, whatever it waits for: the answer to the
// message on the wire, another program that holds bvn.mdb far longer than that, or a row tried
// again on a full disk. The mailing is kept as any stop keeps it, no box comes after the stop, and
// the next start finishes it, each member once, and writes the Session row a stop kept out.

#include "BrevsendProgram.h"

#include "platform/MessageBox.h"
#include "sender/frmBrevsend.h"
#include "sender/modSenderInstance.h"
#include "support/ChildTest.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

// How long a stop may take to end the run: two seconds, the grace it gives a wait (1.5 s) and the
// closing. A wait it gives up at the end of the grace may take the end of the program on top, on a
// machine busy with other tests.
constexpr qint64 kStopEndsWithinMs = 2000;
constexpr qint64 kGraceEndsWithinMs = 2500;

// A write transaction on bvn.mdb held by a connection of the test's own, as another program
// holds the file for its long work (a backup, a long import), until the test lets it go.
class DatabaseHolder
{
public:
    explicit DatabaseHolder(const QString &path) : m_db(Db::open(path, QStringLiteral("test.holder")))
    {
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~DatabaseHolder() { release(); }
    bool holds() const { return m_db.isOpen(); }
    void release()
    {
        if (!m_db.isOpen())
            return;
        m_db.exec(QStringLiteral("ROLLBACK"));
        m_db.close();
    }

private:
    Db m_db;
};

// Another program that keeps bvn.mdb to itself once it has written to it (locking_mode=EXCLUSIVE),
// readers too, until it ends: the sqlite3 shell, left open at its prompt.
class ExclusiveHolder
{
public:
    explicit ExclusiveHolder(const QString &path)
    {
        m_shell.start(QStringLiteral("sqlite3"), {path});
        m_shell.write("SELECT count(*) FROM [Member];\n"
                      "PRAGMA locking_mode=EXCLUSIVE;\n"
                      "BEGIN IMMEDIATE;\n"
                      "UPDATE [Member] SET [Email] = [Email];\n"
                      "COMMIT;\n"
                      "SELECT 'held';\n");
        QByteArray said;
        while (!said.contains("held\n") && m_shell.waitForReadyRead(30000))
            said += m_shell.readAllStandardOutput();
        m_held = said.contains("held\n");
    }
    ~ExclusiveHolder() { release(); }
    bool holds() const { return m_held && m_shell.state() == QProcess::Running; }
    void release()
    {
        if (m_shell.state() == QProcess::NotRunning)
            return;
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(30000))
            m_shell.kill();
        m_shell.waitForFinished();
    }

private:
    QProcess m_shell;
    bool m_held = false;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList rowsOf(const QStringList &addresses)
{
    QStringList rows;
    for (const QString &a : addresses)
        rows << "7 " + a;
    return sorted(rows);
}

const QStringList kMembers = {"m0@example.org", "m1@example.org", "m2@example.org", "m3@example.org",
                              "m4@example.org"};

// Another program holds bvn.mdb for as long as a backup may. SIGTERM at the moment the sender
// waits for it ends the run within the grace of a stop, the file still held: no box, the mailing
// kept as a stop keeps it, nothing written. With the file free again, the next start records what
// the stopped run could not, its Session row too, and sends the rest, each member once.
TEST_F(BrevsendProgram, SigtermWhileAnotherProgramHoldsTheDatabaseEndsTheRunAtOnce)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    for (const QString &m : kMembers)
        addMember(1, m);
    struct Case {
        const char *wait;
        bool leftOnItsWay;   // a run that was killed left m0 on its way: the start records it first
        bool readersKeptOff; // the other program keeps the file to itself: the start's look at it waits
        QStringList sessions; // once the next start is through: the stopped run's row, if it had one, and its own
    };
    const Case cases[] = {
        {"the row of the first message the server took", false, false, {"7 0 0", "7 3 0"}},
        {"the row of a member a killed run left on its way, as the mailing is taken", true, false, {"7 4 0"}},
        {"the start's look at the file, which the other program keeps to itself", false, true, {"7 5 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wait);
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        db.exec("DELETE FROM [Session]");
        const qsizetype before = server.messages().size();
        const QStringList handedOver = c.leftOnItsWay ? kMembers.mid(1) : kMembers;
        writeJob(job, lines(7, handedOver));
        if (c.leftOnItsWay)
            writeFile(modHandOver::folder() + "sending.jnl", "+7\x02m0@example.org\r\n");

        std::optional<DatabaseHolder> writer;
        std::optional<ExclusiveHolder> keeper;
        if (c.readersKeptOff)
            keeper.emplace(dataFolder() + "bvn.mdb");
        else
            writer.emplace(dataFolder() + "bvn.mdb");
        ASSERT_TRUE(keeper ? keeper->holds() : writer->holds());
        QProcess p;
        start(p, QString(), "database-waiting");
        ASSERT_TRUE(ProcessStop::waitForStop(p)) << "the sender waits for the database";
        QElapsedTimer stopped;
        stopped.start();
        ::kill(pid_t(p.processId()), SIGTERM);
        ProcessStop::resume(p);
        ASSERT_TRUE(p.waitForFinished(60000)) << "the sender ends while the database is still held";
        EXPECT_LT(stopped.elapsed(), kGraceEndsWithinMs);
        EXPECT_TRUE(keeper ? keeper->holds() : writer->holds());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << "a stopped run is no failure";
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
        writer.reset();
        keeper.reset();
        EXPECT_TRUE(issueMembers().isEmpty()) << "nothing could be written while the file was held";
        EXPECT_TRUE(sessions().isEmpty());
        EXPECT_TRUE(clsSenderJob::waiting()) << "the mailing is kept";

        EXPECT_TRUE(runToTheEnd().isEmpty());
        EXPECT_EQ(sorted(recipientsOf(server.messages().mid(before))), sorted(handedOver)) << "each member once";
        EXPECT_EQ(sorted(issueMembers()), rowsOf(kMembers)) << "one row each";
        EXPECT_EQ(sessions(), c.sessions);
        EXPECT_FALSE(clsSenderJob::waiting());
    }
}

// Another program holds bvn.mdb while the run waits to write to it: Stop pressed as the row of a
// message the server took waits, or the window closed as the closing step's Session row waits
// (the run ended once the mail server could not be reached). Either ends the run at once, the file
// still held, without a box of its own, and keeps the rest of the mailing; the next run records
// what the stopped one could not, its Session row too, and sends the rest, each member once.
TEST_F(SenderEndToEnd, StopWhileAnotherProgramHoldsTheDatabaseEndsTheRunAtOnce)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const ClosedPort closed;
    const QStringList members = {"ann@example.org", "bob@example.org", "zoe@example.org"};
    struct Case {
        const char *wait;
        bool reachable; // the mail server answers
        QString box;    // the run's own box, answered to keep the mailing
        QStringList sessions; // the stopped run's row and the next run's
    };
    const Case cases[] = {
        {"Stop, as the row of the first message waits", true, QString(), {"7 0 0", "7 1 0"}},
        {"the window closed, as the closing step waits", false, "Brevsend cannot connect to the mail server",
         {"7 0 3", "7 3 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wait);
        for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath()})
            QFile::remove(f);
        db.exec("DELETE FROM [IssueMember]");
        db.exec("DELETE FROM [Session]");
        setList(c.reachable ? server.port() : closed.port());
        const qsizetype before = server.messages().size();
        writeJob(job, lines(7, members));
        DatabaseHolder holder(dataFolder() + "bvn.mdb");
        {
            ScopedAnswers answers;
            if (!c.box.isEmpty())
                answers.expect(c.box, MessageBox::No);
            clsBrevsend run;
            frmBrevsend form(&run);
            // The moment comes when the run has nothing left to do but the write: the first
            // message's lines are in the log once its answer is in, and the run's box is answered
            // just before it closes. This test's timer runs only while the run lets events run,
            // which it does next in its wait for the file.
            const auto waits = [&] {
                return c.reachable ? log("smtplog.txt").contains("RCPT TO:<ann@example.org>") : answers.count() > 0;
            };
            bool acted = false;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (acted || !waits())
                    return;
                acted = true;
                if (c.reachable) {
                    QTest::mouseClick(form.findChild<QPushButton *>("cmdStop"), Qt::LeftButton);
                } else {
                    EXPECT_FALSE(form.close()) << "the close under way ends by itself";
                }
            });
            watch.start(10);
            run.Form_Load(); // returns once the run is over
            watch.stop();
            EXPECT_TRUE(acted);
            EXPECT_TRUE(run.isUnloaded());
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(answers.count(), c.box.isEmpty() ? 0 : 1);
        }
        EXPECT_TRUE(holder.holds());
        holder.release();
        EXPECT_TRUE(issueMembers().isEmpty());
        EXPECT_TRUE(sessions().isEmpty()) << "given up with the wait";
        EXPECT_TRUE(clsSenderJob::waiting()) << "the mailing is kept";

        setList(server.port());
        clsBrevsend next;
        next.Form_Load();
        EXPECT_TRUE(next.isUnloaded());
        EXPECT_EQ(sorted(recipientsOf(server.messages().mid(before))), sorted(members)) << "each member once";
        EXPECT_EQ(sorted(issueMembers()), rowsOf(members)) << "one row each";
        EXPECT_EQ(sessions(), c.sessions);
        EXPECT_FALSE(clsSenderJob::waiting());
    }
}

// A log-out (SIGTERM), Ctrl+C in the terminal the sender was started from (SIGINT) and that
// terminal closed (SIGHUP) each ask the sender to end, and each is a stop: sent while the server
// holds its answer to m1's message, the message on the wire is answered and recorded, the run ends
// in order without a box, and the next start sends the rest. Every member gets the mailing once
// and is recorded once, the runs' Session rows count every message, and no member is named as
// one whose message may not have arrived.
TEST_F(BrevsendProgram, EachSignalThatAsksTheSenderToEndIsAStop)
{
    for (const QString &m : kMembers)
        addMember(1, m);
    struct Case {
        const char *name;
        int signal;
    };
    const Case cases[] = {
        {"SIGTERM, a log-out", SIGTERM},
        {"SIGINT, Ctrl+C in the terminal it was started from", SIGINT},
        {"SIGHUP, that terminal closed", SIGHUP},
    };
    const QString errorFile = dataFolder() + "email_errors.dat";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        db.exec("DELETE FROM [Session]");
        SmtpServer server;
        SmtpServer::Options options;
        options.holds = {"m1@example.org"};
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        setList(server.port());
        writeJob(job, lines(7, kMembers));

        QProcess p;
        start(p);
        ASSERT_TRUE(waitWhileRunning(p, [&] { return server.conversation().join('\n').contains("held m1@example.org"); }))
            << "m1's message has come whole to the server";
        ::kill(pid_t(p.processId()), c.signal);
        server.release();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "the signal itself ended the program";
        EXPECT_EQ(p.exitCode(), 0) << "a stopped run is no failure";
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
        EXPECT_TRUE(issueMembers().contains("7 m1@example.org")) << "the message on the wire is answered and recorded";
        EXPECT_TRUE(clsSenderJob::waiting()) << "the rest of the mailing is kept";

        EXPECT_TRUE(runToTheEnd().isEmpty());
        EXPECT_FALSE(clsSenderJob::waiting());
        EXPECT_EQ(sorted(recipientsOf(server.messages())), sorted(kMembers)) << "each member once";
        EXPECT_EQ(sorted(issueMembers()), rowsOf(kMembers)) << "recorded once each";
        const QStringList runs = sessions();
        EXPECT_EQ(runs.size(), 2) << runs.join(", ").toStdString();
        int sent = 0;
        for (const QString &run : runs)
            sent += run.section(' ', 1, 1).toInt();
        EXPECT_EQ(sent, kMembers.size()) << runs.join(", ").toStdString();
        const QString errors = QString::fromUtf8(TestEnvironment::readFile(errorFile));
        EXPECT_FALSE(errors.contains("Delivery uncertain")) << errors.toStdString();
    }
}

// Another program holds bvn.mdb as the closing step of a run waits to write its Session row (the
// run ended once the mail server could not be reached), and SIGTERM ends the wait. The next start
// writes that row as the stopped run would have, before anything else, and only once: a start
// ended once it has written the row, before it has let go of its note, leaves it to the start
// after, which writes no second row.
TEST_F(BrevsendProgram, ARunStoppedAsItsSessionRowWaitsIsRecordedByTheNextStartOnce)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const ClosedPort closed;
    const QStringList members = kMembers.mid(0, 3);
    for (const QString &m : members)
        addMember(1, m);
    struct Case {
        const char *next;
        const char *killedAt; // where the next start is killed; none: it ends by itself
    };
    const Case cases[] = {
        {"the next start ends by itself", nullptr},
        {"the next start killed once it has written the row, before it lets go of its note", "sender-sessions-recorded"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        db.exec("DELETE FROM [Session]");
        setList(closed.port());
        writeJob(job, lines(7, members));
        const qsizetype before = server.messages().size();

        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        {
            DatabaseHolder holder(dataFolder() + "bvn.mdb");
            QProcess p;
            start(p, QString(), "database-waiting");
            ASSERT_TRUE(ProcessStop::waitForStop(p)) << "the closing step waits for the database";
            ::kill(pid_t(p.processId()), SIGTERM);
            ProcessStop::resume(p);
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_TRUE(holder.holds());
            const QStringList shown = boxes();
            ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
            EXPECT_TRUE(shown[0].contains("Brevsend cannot connect to the mail server")) << shown[0].toStdString();
        }
        const QDateTime ended = QDateTime::currentDateTime().addSecs(1);
        EXPECT_TRUE(sessions().isEmpty()) << "given up with the wait";
        EXPECT_TRUE(clsSenderJob::waiting()) << "the mailing is kept";

        setList(server.port());
        if (c.killedAt)
            killAt(c.killedAt);
        nextStartEndsWell();
        EXPECT_EQ(sorted(recipientsOf(server.messages().mid(before))), sorted(members)) << "each member once";
        EXPECT_EQ(sorted(issueMembers()), rowsOf(members)) << "one row each";
        EXPECT_EQ(sessions(), QStringList({"7 0 3", "7 3 0"})) << "the stopped run's row once, and the next run's";
        const QList<QSqlRecord> rows = db.rows("SELECT [Start], [End] FROM [Session] ORDER BY rowid");
        ASSERT_FALSE(rows.isEmpty());
        const QDateTime start = QDateTime::fromString(rows[0].value(0).toString(), "yyyy-MM-dd HH:mm:ss");
        const QDateTime end = QDateTime::fromString(rows[0].value(1).toString(), "yyyy-MM-dd HH:mm:ss");
        EXPECT_TRUE(started <= start && start <= end && end <= ended)
            << "the stopped run's own times: " << rows[0].value(0).toString().toStdString() << " to "
            << rows[0].value(1).toString().toStdString();
    }
}

// The same stopped run, with the note of Session rows (sessions.txt) made something the sender
// cannot write as it waits: a folder in its place, or a file of another user's. The row goes into a second note and
// email_errors.dat names the first and why; the next start records the row once and sends the
// mailing, held up by nothing, and its box names the note it cannot read and what to do.
TEST_F(BrevsendProgram, ARunStoppedAsItsSessionRowWaitsKeepsItThoughTheNoteCannotBeWritten)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const ClosedPort closed;
    const QStringList members = kMembers.mid(0, 3);
    for (const QString &m : members)
        addMember(1, m);
    const QString note = modHandOver::folder() + "sessions.txt";
    struct Case {
        const char *why;
        bool folder;    // a folder in its place; else a file of the root's, the sender an ordinary user
        QString fault;  // why, and what to do, as the report and the box say
    };
    const Case cases[] = {
        {"a folder in its place", true,
         "something other than a file is in its place. Move it out of " + QDir::toNativeSeparators(modHandOver::folder())},
        {"a file of another user's", false, "your user is not allowed to read and write it. Give your user that right "
                                            "to sessions.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        if (!c.folder && ::geteuid() != 0) {
            std::printf("skipped: %s needs root to start the sender as a user the file holds back\n", c.why);
            continue;
        }
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        db.exec("DELETE FROM [Session]");
        setList(closed.port());
        writeJob(job, lines(7, members));
        const qsizetype before = server.messages().size();
        // The home given to the ordinary user before each start, the note staying the root's own.
        auto giveHomeAway = [&] {
            if (c.folder)
                return;
            startAsOrdinaryUser();
            if (QFile::exists(note)) {
                ASSERT_EQ(::lchown(QFile::encodeName(note).constData(), 0, 0), 0);
            }
        };
        ASSERT_NO_FATAL_FAILURE(giveHomeAway());

        {
            DatabaseHolder holder(dataFolder() + "bvn.mdb");
            QProcess p;
            start(p, QString(), "database-waiting");
            ASSERT_TRUE(ProcessStop::waitForStop(p)) << "the closing step waits for the database";
            if (c.folder) {
                ASSERT_TRUE(QDir().mkpath(note));
            } else {
                QFile f(note); // the root's own
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.close();
                ASSERT_TRUE(QFile::setPermissions(note, QFile::ReadOwner | QFile::WriteOwner));
            }
            ::kill(pid_t(p.processId()), SIGTERM);
            ProcessStop::resume(p);
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_TRUE(holder.holds());
            const QStringList shown = boxes();
            ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
            EXPECT_TRUE(shown[0].contains("Brevsend cannot connect to the mail server")) << shown[0].toStdString();
        }
        const QString report = QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat"));
        EXPECT_TRUE(report.contains("The Session row of this run of issue 7 (")) << report.toStdString();
        EXPECT_TRUE(report.contains(" 0 sent, 3 not sent) is kept in sessions2.txt for the next start, as "
                                    + QDir::toNativeSeparators(note) + " could not be written: " + c.fault))
            << report.toStdString();
        EXPECT_TRUE(sessions().isEmpty()) << "given up with the wait";

        setList(server.port());
        ASSERT_NO_FATAL_FAILURE(giveHomeAway());
        const QStringList shown = runToTheEnd();
        ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
        EXPECT_TRUE(shown[0].startsWith("Session Records\tBrevsend cannot read " + QDir::toNativeSeparators(note)))
            << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.fault)) << shown[0].toStdString();
        EXPECT_EQ(sorted(recipientsOf(server.messages().mid(before))), sorted(members)) << "each member once";
        EXPECT_EQ(sessions(), QStringList({"7 0 3", "7 3 0"})) << "the stopped run's row once, and the next run's";
        EXPECT_FALSE(QFile::exists(modHandOver::folder() + "sessions2.txt")) << "its rows are recorded";
        EXPECT_FALSE(clsSenderJob::waiting());
        if (c.folder)
            ASSERT_TRUE(QDir().rmdir(note));
        else
            ASSERT_TRUE(QFile::remove(note));
    }
}

// What the child running the sender's window is given: the home of the test that started it, and
// how the stop comes ("button": the window's Stop; "close": the window closed).
const char *const kChildHome = "BVN_SENDER_STOP_HOME";
const char *const kChildStop = "BVN_SENDER_STOP_HOW";

// The file the test writes into its home when the child is to stop the run.
QString stopNowFile(const QString &home)
{
    return home + "stop-now";
}

// On a full disk the row of a message the server took cannot be written, and the sender tries it
// again a few times, a while apart. A stop in such a while, whichever way it comes, ends the run
// within two seconds: no try comes after it, no box (the disk is full, but the user asked for the
// end), and the mailing is kept. With room again the next start records the member from its note
// and sends the rest, each member once.
TEST_F(BrevsendOnASmallDisk, AStopWhileTheRowOfAMessageWaitsToBeTriedAgainEndsTheRunWithoutABox)
{
    SmtpServer server;
    QStringList members;
    const QStringList reached = tenMembersOneRefused(server, members);
    ASSERT_TRUE(server.isRunning());
    struct Case {
        const char *how;
        const char *child; // the window's action, in a window of a test program's own; none: SIGTERM to the program
    };
    const Case cases[] = {
        {"SIGTERM to the program, at a log-out", nullptr},
        {"the window's Stop", "button"},
        {"the window closed", "close"},
    };
    const QString moments = "sender-message-taken,sender-record-waiting";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        handOverAnew(members);
        QFile::remove(stopNowFile(TestEnvironment::home()));
        const qsizetype before = server.messages().size();

        QProcess p;
        if (c.child) {
            ASSERT_TRUE(ChildTest::start(p, "SenderStopChild.RunsTheMailingInItsWindow",
                                         {{kChildHome, TestEnvironment::home()},
                                          {kChildStop, QString::fromLatin1(c.child)},
                                          {"BREVANT_STOP_AT", moments}}));
        } else {
            start(p, QString(), moments);
        }
        ASSERT_TRUE(ProcessStop::waitForStop(p)) << "the server took the first message";
        ASSERT_TRUE(disk->leaveFree(0));
        ProcessStop::resume(p);
        ASSERT_TRUE(ProcessStop::waitForStop(p)) << "its row waits to be tried again";
        QElapsedTimer stopped;
        stopped.start();
        if (c.child)
            writeFile(stopNowFile(TestEnvironment::home()), "");
        else
            ::kill(pid_t(p.processId()), SIGTERM);
        ProcessStop::resume(p);
        EXPECT_FALSE(ProcessStop::waitForStop(p)) << "no try after the stop";
        if (c.child) {
            // Measured in the child, from the stop to the end of the run: the test program's own end
            // is no part of it.
            const QString ended = ChildTest::lineStartingWith(p, "ended ");
            ASSERT_FALSE(ended.isNull()) << "the run in the child came to its end";
            EXPECT_LT(ended.section(' ', 1, 1).toLongLong(), kStopEndsWithinMs) << ended.toStdString();
        }
        ASSERT_TRUE(p.waitForFinished(60000));
        if (!c.child) {
            EXPECT_LT(stopped.elapsed(), kStopEndsWithinMs);
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        if (c.child) {
            EXPECT_EQ(p.exitCode(), 0) << "the child's checks";
        }
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
        EXPECT_TRUE(clsSenderJob::waiting()) << "the mailing is kept";

        nextStartWithRoomSendsEachOnce(server, before, reached);
        EXPECT_EQ(sorted(issueMembers()), rowsOf(reached)) << "one row each, the member whose row waited too";
    }
}

}

// The child: the sender's run in its window, as the program runs it, on the home of the test that
// started it, its boxes written to that home's box log. Once the test has written stop-now there,
// the window's Stop is pressed (or the window closed) at the next moment the run lets events run;
// the child then says how long the run took to end after it.
TEST(SenderStopChild, RunsTheMailingInItsWindow)
{
    const QString home = qEnvironmentVariable(kChildHome);
    if (home.isEmpty())
        GTEST_SKIP() << "run by BrevsendOnASmallDisk.AStopWhileTheRowOfAMessageWaitsToBeTriedAgainEndsTheRunWithoutABox";
    const QString how = qEnvironmentVariable(kChildStop);
    qputenv("BREVANT_HOME", QDir(home).absolutePath().toLocal8Bit());
    Folders::overrideProgramFolder(home + "program");
    MessageBox::logBoxesTo(home + "boxes.txt");
    {
        clsBrevsend run;
        frmBrevsend form(&run);
        QElapsedTimer stopped;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (stopped.isValid() || !QFile::exists(stopNowFile(home)))
                return;
            stopped.start();
            if (how == "close") {
                EXPECT_FALSE(form.close()) << "the close only asks the run to stop";
            } else {
                QTest::mouseClick(form.findChild<QPushButton *>("cmdStop"), Qt::LeftButton);
            }
        });
        watch.start(10);
        run.Form_Load(); // returns once the run is over
        watch.stop();
        EXPECT_TRUE(run.isUnloaded());
        EXPECT_TRUE(stopped.isValid()) << "the run was stopped";
        std::printf("ended %lld ms after the stop\n", static_cast<long long>(stopped.isValid() ? stopped.elapsed() : -1));
        std::fflush(stdout);
    }
    modSenderInstance::release();
}
