#pragma once

#include "SenderFixture.h"

#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "sender/clsSenderJob.h"
#include "shared/settings/clsSettings.h"
#include "support/ProcessStop.h"
#include "support/Servers.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>

#include <unistd.h>

// The fixtures of the sender's tests that run it over real mail clients against real servers on
// loopback, in the test's process or as the program itself.

// The sender over the platform's real mail clients, against real servers on loopback.
class SenderEndToEnd : public SenderFixture
{
protected:
    void SetUp() override
    {
        SenderFixture::SetUp();
        addMember(1, "ann@example.org", {{"FirstName", "Ann"}});
        addMember(1, "bob@example.org", {{"FirstName", "Bob"}, {"Greeting", "Hi Bob"}, {"_TextOnly", true}});
        addMember(1, "zoe@example.org", {{"FirstName", QString::fromUtf8("Zoë")}, {"LastName", QString::fromUtf8("Müller")}});
        addMergeDefault(3, "Greeting", "Friend");

        const QString preview = dataFolder() + "Preview/";
        writeFile(preview + "2_email_20250315.htm",
                  "<p>[bvn_data_Greeting] [bvn_data_FirstName] [bvn_data_LastName]</p>");
        writeFile(preview + "2_email_20250315.txt", "[bvn_data_Greeting] [bvn_data_FirstName] [bvn_data_LastName]");
        job = issueJob();
        job.subjectLine = "Spring for [bvn_data_FirstName] [bvn_data_LastName]";
        job.html = preview + "2_email_20250315.htm";
        job.text = preview + "2_email_20250315.txt";
    }

    void setList(int port, const std::function<void(clsSettings &)> &edit = {})
    {
        saveList(1, [&](clsSettings &s) {
            s.m_sSendingSMTPServer = "127.0.0.1";
            s.m_lSendingSMTPPort = port;
            s.m_sSendingEmail = "news@example.org";
            s.m_sSendingOrgName = "Garden Club";
            s.m_lSendingSeconds = 0;
            s.m_lSendingBatchNumber = 0;
            if (edit)
                edit(s);
        });
    }

    std::unique_ptr<clsBrevsend> run(const QString &recipients)
    {
        writeJob(job, recipients);
        auto r = std::make_unique<clsBrevsend>();
        r->Form_Load();
        return r;
    }

    QString log(const char *name) const { return Codec1252::toUnicode(TestEnvironment::readFile(appDataFolder() + name)); }

    static QStringList recipientsOf(const QList<SmtpServer::Message> &messages)
    {
        QStringList r;
        for (const auto &m : messages)
            r << m.recipients;
        return r;
    }

    modHandOver::JobDescription job;
};

// The program itself, as the main program starts it. Its boxes are written to a file and get
// their default answer.
class BrevsendProgram : public SenderEndToEnd
{
protected:
    // Issue 7 of Garden News, "Spring", of the list Friends.
    void addSpringIssue()
    {
        db.add("MailingList", {{"MailingListName", "Friends"}});
        db.add("Publication", {{"PublicationID", 2}, {"PublicationName", "Garden News"}});
        db.add("Issue", {{"IssueID", 7}, {"PublicationID", 2}, {"SubjectLine", "Spring for [bvn_data_FirstName]"}});
    }

    // The lists Friends (1) and Neighbours (2), the Neighbours' mail going through `server`.
    void addFriendsAndNeighbours(const SmtpServer &server)
    {
        db.add("MailingList", {{"MailingListName", "Friends"}});
        db.add("MailingList", {{"MailingListName", "Neighbours"}});
        saveList(2, [&](clsSettings &s) {
            s.m_sSendingSMTPServer = "127.0.0.1";
            s.m_lSendingSMTPPort = server.port();
            s.m_sSendingEmail = "hello@example.org";
            s.m_lSendingSeconds = 0;
        });
    }

    // stopAt: the moment the program stops itself at (platform/StopPoint.h). With boxesWait its
    // boxes are shown and wait for an answer, as on a desktop, instead of going to the box log.
    void start(QProcess &p, const QString &home = QString(), const QString &stopAt = QString(), bool boxesWait = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BREVANT_HOME", QDir(home.isEmpty() ? TestEnvironment::home() : home).absolutePath());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (boxesWait)
            env.remove("BREVANT_BOX_LOG");
        else
            env.insert("BREVANT_BOX_LOG", boxLog());
        if (!stopAt.isEmpty())
            env.insert(ProcessStop::variable(), stopAt);
        if (!boxAnswers.isEmpty())
            env.insert("BREVANT_BOX_ANSWERS", boxAnswers);
        p.setProcessEnvironment(env);
        if (asOrdinaryUser)
            p.start("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                         Folders::resourceFolder() + "Brevsend"});
        else
            p.start(Folders::resourceFolder() + "Brevsend", {});
        ASSERT_TRUE(p.waitForStarted());
    }
    // The starts after it run as an ordinary user (uid 65534), to whom the test's home is given:
    // the tests run as root, whom no file's permissions hold back.
    void startAsOrdinaryUser()
    {
        const QByteArray home = QFile::encodeName(QDir(TestEnvironment::home()).absolutePath());
        ASSERT_EQ(::lchown(home.constData(), 65534, 65534), 0);
        QDirIterator it(QString::fromLocal8Bit(home), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), 65534, 65534), 0);
        asOrdinaryUser = true;
    }
    bool asOrdinaryUser = false;

    QString boxLog() const { return TestEnvironment::home() + "boxes.txt"; }
    // The answers the logged boxes of the next start take in turn (their default buttons' after).
    QString boxAnswers;
    // Waits for the moment `reached` tells of while the program runs, as long as a loaded machine
    // may need; false when the program ended first or the moment never came.
    static bool waitWhileRunning(const QProcess &p, const std::function<bool()> &reached)
    {
        QElapsedTimer waited;
        waited.start();
        while (!reached() && p.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::msleep(2);
        return reached();
    }
    // Each box as its caption, a TAB and its text.
    QStringList boxes() const
    {
        QStringList b = QString::fromUtf8(TestEnvironment::readFile(boxLog())).split('\n');
        b.removeAll(QString());
        return b;
    }
    // The recipient lines waiting in the hand-over folder, under the sender's names or as handed over.
    static QString waitingLines()
    {
        const QString own = clsSenderJob::datPath();
        return QString::fromUtf8(TestEnvironment::readFile(QFile::exists(own) ? own : modHandOver::publishDatPath()));
    }
    // A start killed the (passes + 1)-th time it reaches the moment.
    void killAt(const QString &moment, int passes = 0)
    {
        QProcess p;
        start(p, QString(), moment);
        for (int i = 0; i < passes; ++i) {
            ASSERT_TRUE(ProcessStop::waitForStop(p)) << moment.toStdString();
            ProcessStop::resume(p);
        }
        ASSERT_TRUE(ProcessStop::waitForStop(p)) << moment.toStdString();
        ProcessStop::killNow(p);
    }
    // A start left to end by itself; the boxes it showed.
    // The next start goes through the mailing it finds without a box and ends with success.
    void nextStartEndsWell()
    {
        QFile::remove(boxLog());
        QProcess next;
        start(next);
        ASSERT_TRUE(next.waitForFinished(60000));
        EXPECT_EQ(next.exitCode(), 0);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    }
    QStringList runToTheEnd()
    {
        QFile::remove(boxLog());
        QProcess p;
        start(p);
        EXPECT_TRUE(p.waitForFinished(30000));
        return boxes();
    }
    // Nothing of the sender's and nothing handed over: a fresh hand-over folder.
    void clearHandOverFolder()
    {
        const QDir folder(modHandOver::folder());
        for (const QString &f : folder.entryList(QDir::Files | QDir::Hidden))
            if (f != "sender.lock")
                QFile::remove(folder.filePath(f));
        QFile::remove(boxLog());
        QFile::remove(dataFolder() + "email_errors.dat");
    }
};

// The program, the list's mail going through a server of the test's that takes every message.
class BrevsendWithServer : public BrevsendProgram
{
protected:
    void SetUp() override
    {
        BrevsendProgram::SetUp();
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        setList(server.port());
    }

    SmtpServer server;
};

// A home whose data folder and documents (the hand-over folder, the protocol logs) are on one
// small disk, as for a user whose disk is full: bvn.mdb, email_errors.dat, the job, the sender's
// note and its logs all run out of room together.
class BrevsendOnASmallDisk : public BrevsendProgram
{
protected:
    void SetUp() override
    {
        const QString home = TestEnvironment::home();
        disk = std::make_unique<SmallDisk>(home + "disk", 4 * 1024 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "a small file system cannot be mounted here: " << disk->skipReason().toStdString();
        for (const QString &folder : {QString("data"), QString("documents")}) {
            QDir().mkpath(home + "disk/" + folder);
            QDir().rmdir(home + folder); // made empty before the test, if at all
            ASSERT_TRUE(QFile::link(home + "disk/" + folder, home + folder)) << folder.toStdString();
        }
        BrevsendProgram::SetUp();
    }
    void TearDown() override
    {
        if (disk && disk->mounted())
            BrevsendProgram::TearDown();
    }

    // Ten members of the list on a server that refuses m1, a line for email_errors.dat early on;
    // answers the members the server takes, sorted.
    QStringList tenMembersOneRefused(SmtpServer &server, QStringList &members)
    {
        SmtpServer::Options options;
        options.rejectRecipients = {"m1@example.org"};
        EXPECT_TRUE(server.start(options)) << server.errorString().toStdString();
        setList(server.port());
        for (int i = 0; i < 10; ++i) {
            members << QStringLiteral("m%1@example.org").arg(i);
            addMember(1, members.last());
        }
        QStringList reached = members;
        reached.removeAll("m1@example.org");
        reached.sort();
        return reached;
    }

    // The mailing handed over anew, with room on the disk and nothing of a run before it.
    void handOverAnew(const QStringList &members)
    {
        disk->makeRoom();
        clearHandOverFolder();
        QFile::remove(modHandOver::folder() + "sender.lock");
        QFile::remove(appDataFolder() + "smtplog.txt");
        db.exec("DELETE FROM [IssueMember]");
        db.exec("DELETE FROM [Session]");
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)"); // what the sender writes needs room of its own
        writeJob(job, lines(7, members));
    }

    // With room again, the next start does the rest without a box: each member the server takes
    // gets the mailing once since `before` messages.
    void nextStartWithRoomSendsEachOnce(const SmtpServer &server, qsizetype before, const QStringList &reached)
    {
        disk->makeRoom();
        ASSERT_NO_FATAL_FAILURE(nextStartEndsWell());
        EXPECT_FALSE(clsSenderJob::waiting());
        QStringList got = recipientsOf(server.messages().mid(before));
        got.sort();
        EXPECT_EQ(got, reached) << "each member once";
    }

    std::unique_ptr<SmallDisk> disk;
};
