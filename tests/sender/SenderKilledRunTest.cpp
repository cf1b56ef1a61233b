// What the start after a killed run of the sender tells of it in email_errors.dat.

#include "BrevsendProgram.h"

#include <QRegularExpression>

namespace {

// The note of the messages on their way (sending.jnl) is what keeps a member from getting the
// mailing twice after a kill. A start that finds it gone says so, and that a member may receive
// the mailing a second time, only where one may have been on its way: not after a run killed as
// it took the mailing, before anything of it went out.
TEST_F(BrevsendProgram, TheNoteFileGoneIsToldOnlyWhereAMemberMayHaveBeenOnItsWay)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    const QStringList members = {"m0@example.org", "m1@example.org", "m2@example.org", "m3@example.org"};
    for (const QString &m : members)
        addMember(1, m);
    struct Case {
        const char *why;
        const char *killAt;
        int passes;        // how often the run gets past the moment before it is killed there
        bool noteFileLost; // the note file is removed after the kill
        bool told;
    };
    const Case cases[] = {
        {"killed as it took the mailing, nothing of it sent", "sender-take-before-description", 0, false, false},
        {"killed once the server took a message, the note file lost since", "sender-message-taken", 1, true, true},
    };
    const QString errorFile = dataFolder() + "email_errors.dat";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        const qsizetype before = server.messages().size();
        writeJob(job, lines(7, members));
        killAt(c.killAt, c.passes);
        if (c.noteFileLost) {
            ASSERT_TRUE(QFile::remove(modHandOver::folder() + "sending.jnl"));
        }

        EXPECT_TRUE(runToTheEnd().isEmpty());
        EXPECT_FALSE(clsSenderJob::waiting());
        const QStringList told = QString::fromUtf8(TestEnvironment::readFile(errorFile))
                                     .split("\r\n")
                                     .filter(QRegularExpression("^sending\\.jnl: "));
        ASSERT_EQ(told.size(), c.told ? 1 : 0) << told.join('\n').toStdString();
        if (c.told) {
            EXPECT_TRUE(told[0].contains("may receive it a second time")) << told[0].toStdString();
        }
        QStringList got = recipientsOf(server.messages().mid(before));
        got.removeDuplicates();
        got.sort();
        EXPECT_EQ(got, members) << "everyone has the mailing";
    }
}

}
