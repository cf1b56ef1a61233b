#include "sender/clsProtocolLog.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(ProtocolLog, MasksCredentials)
{
    clsProtocolLog log;
    log.setSecret("s3cret!");
    const struct { const char *in; const char *out; } conversation[] = {
        {"220 mail.example.org ESMTP", "220 mail.example.org ESMTP"},
        {"EHLO host", "EHLO host"},
        {"250-AUTH PLAIN LOGIN", "250-AUTH PLAIN LOGIN"},
        {"AUTH PLAIN AGFsaWNlAHMzY3JldCE=", "AUTH PLAIN ********"},
        {"235 2.7.0 Authentication successful", "235 2.7.0 Authentication successful"},
        {"AUTH LOGIN", "AUTH LOGIN"},
        {"334 VXNlcm5hbWU6", "334 VXNlcm5hbWU6"},
        {"YWxpY2U=", "********"},
        {"334 UGFzc3dvcmQ6", "334 UGFzc3dvcmQ6"},
        {"czNjcmV0IQ==", "********"},
        {"235 ok", "235 ok"},
        {"MAIL FROM:<a@example.org>", "MAIL FROM:<a@example.org>"}, // after the exchange: as given
        {"X-Note: the password is s3cret! here", "X-Note: the password is ******** here"},
    };
    for (const auto &c : conversation)
        EXPECT_EQ(log.mask(c.in), QString(c.out)) << c.in;

    clsProtocolLog pop(clsProtocolLog::Pop3);
    const struct { const char *in; const char *out; } popConversation[] = {
        {"+OK Dovecot ready.", "+OK Dovecot ready."},
        {"USER alice", "USER alice"},
        {"PASS s3cret!", "PASS ********"},
        {"+OK Logged in.\r\n", "+OK Logged in."},
        {"AUTH PLAIN", "AUTH PLAIN"},
        {"+ ", "+ "},
        {"AGFsaWNlAHMzY3JldCE=", "********"},
        {"+OK Logged in.", "+OK Logged in."},
        {"STAT", "STAT"},
    };
    for (const auto &c : popConversation)
        EXPECT_EQ(pop.mask(c.in), QString(c.out)) << c.in;
}

TEST(ProtocolLog, AppendsQuotedRecords)
{
    const QString path = TestEnvironment::home() + "smtplog.txt";
    clsProtocolLog log(clsProtocolLog::Smtp, path);
    log.append("220 ready");
    log.append("250 \"quoted\" text\r\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"220 ready\"\r\n\"250 \"quoted\" text\"\r\n"));
}

// The log names every member the run wrote to: another local user may not read it, whatever
// the default for new files of the process that writes it.
TEST(ProtocolLog, ANewLogIsTheUsersAlone)
{
    const ScopedUmask usual(022);
    const QString path = TestEnvironment::home() + "smtplog.txt";
    clsProtocolLog log(clsProtocolLog::Smtp, path);
    log.append("220 ready");
    EXPECT_EQ(TestEnvironment::fileMode(path), 0600);
}

TEST(ProtocolLog, AFileRemovedBetweenLinesIsMadeAgain)
{
    const QString path = TestEnvironment::home() + "smtplog.txt";
    clsProtocolLog log(clsProtocolLog::Smtp, path);
    log.append("220 ready");
    ASSERT_TRUE(QFile::remove(path));
    log.append("250 ok");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"250 ok\"\r\n"));
    f.close();

    // A new path starts a new file; the old one keeps what it had.
    const QString other = TestEnvironment::home() + "poplog.txt";
    log.setPath(other);
    log.append("+OK");
    QFile g(other);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("\"+OK\"\r\n"));
    EXPECT_EQ(QFileInfo(path).size(), 10);
}

TEST(ProtocolLog, HeldLinesGoOutTogetherAndTheSame)
{
    // A message's lines are written in one piece when it is answered: the file then holds
    // what a write per line would have left.
    const QString held = TestEnvironment::home() + "held.txt";
    const QString each = TestEnvironment::home() + "each.txt";
    clsProtocolLog a(clsProtocolLog::Smtp, held), b(clsProtocolLog::Smtp, each);
    a.setSecret("pw");
    b.setSecret("pw");
    a.setHold(true);
    for (const char *line : {"MAIL FROM:<a@x.org>", "250 ok", "AUTH PLAIN cHc=", "235 ok", "note pw"}) {
        a.append(line);
        b.append(line);
    }
    EXPECT_FALSE(QFileInfo::exists(held)) << "nothing written before the flush";
    a.flush();
    QFile fa(held), fb(each);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), fb.readAll());
}
