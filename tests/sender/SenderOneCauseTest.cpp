// One cause, one box: a file of the sender's that fails at the start of a run and again at its end
// is told once, in a box that names it, however many of the run's steps it stops.

#include "BrevsendProgram.h"

#include <QDir>

#include <csignal>

#include <unistd.h>

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A mailing of three members of the list, through a server that takes every message.
class BrevsendOneCause : public BrevsendWithServer
{
protected:
    void SetUp() override
    {
        BrevsendWithServer::SetUp();
        for (const QString &m : members)
            addMember(1, m);
    }

    const QStringList members = {"m0@example.org", "m1@example.org", "m2@example.org"};
};

// smtplog.txt that can be neither removed nor written (a folder stands in its place): the start
// cannot remove it and says so, naming it; the mailing then goes out without its log, and the end
// of the run does not tell the same file again. Answered Abort, the run does not begin and keeps
// the mailing; its window, left idle, goes at the log-out.
TEST_F(BrevsendOneCause, AProtocolLogThatCanBeNeitherRemovedNorWrittenIsToldOnce)
{
    const QString smtpLog = appDataFolder() + "smtplog.txt";
    struct Case {
        const char *answers; // BREVANT_BOX_ANSWERS; empty: the default, Ignore
        int boxes;           // a retry that fails is told again
        bool sent;
    };
    const Case cases[] = {
        {"", 1, true},
        {"Retry,Ignore", 2, true},
        {"Abort", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("answers \"%1\"").arg(c.answers).toStdString());
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        const qsizetype before = server.messages().size();
        ASSERT_TRUE(QDir().mkpath(smtpLog + "/kept"));
        writeJob(job, lines(7, members));

        boxAnswers = c.answers;
        QProcess p;
        start(p);
        if (!c.sent) {
            ASSERT_TRUE(waitWhileRunning(p, [&] { return !boxes().isEmpty(); }));
            ::kill(pid_t(p.processId()), SIGTERM);
        }
        ASSERT_TRUE(p.waitForFinished(60000));
        boxAnswers.clear();
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), c.boxes) << shown.join('\n').toStdString();
        for (const QString &box : shown)
            EXPECT_TRUE(box.contains(QDir::toNativeSeparators(smtpLog))) << box.toStdString();
        EXPECT_EQ(recipientsOf(server.messages().mid(before)), c.sent ? members : QStringList());
        EXPECT_EQ(clsSenderJob::waiting(), !c.sent) << "the mailing is kept unless it went out";
        if (!c.sent) {
            EXPECT_EQ(waitingLines(), lines(7, members));
        }
        ASSERT_TRUE(QDir(smtpLog).removeRecursively());
    }
}

// A bvn.mdb its user may read but not write: the first member's message goes out (and the one
// handed on behind it) and its row cannot be written, so the run stops there and keeps the
// mailing, in one box that names the file;
// the Session row of the run's end, refused for the same cause, is not told again. Once the file
// may be written, the next start records that member and sends the rest, each member once.
TEST_F(BrevsendOneCause, ADatabaseThatCanBeReadButNotWrittenIsToldOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start the sender as a user whom the file's permissions hold back";
    writeJob(job, lines(7, members));
    const QString database = dataFolder() + "bvn.mdb";
    db.close(); // no connection of the test's holds the file while the sender has it
    ASSERT_TRUE(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    startAsOrdinaryUser();

    QProcess p;
    start(p);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0) << "the mailing is not done";
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].contains(QDir::toNativeSeparators(database) + " is read-only")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("m0@example.org")) << shown[0].toStdString();
    EXPECT_EQ(recipientsOf(server.messages()).value(0), "m0@example.org") << "the first member's message went out";
    EXPECT_TRUE(clsSenderJob::waiting());

    // Writable again, with the files the engine made beside it in its mode.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        if (QFile::exists(database + suffix)) {
            ASSERT_TRUE(QFile::setPermissions(database + suffix, QFile::ReadOwner | QFile::WriteOwner));
        }
    }
    EXPECT_TRUE(runToTheEnd().isEmpty());
    EXPECT_FALSE(clsSenderJob::waiting());
    EXPECT_EQ(sorted(recipientsOf(server.messages())), members) << "each member once";
    db = Db::open(database, QStringLiteral("test.sender"));
    QStringList rows;
    for (const QString &m : members)
        rows << "7 " + m;
    EXPECT_EQ(sorted(issueMembers()), rows) << "one row each";
}

}
