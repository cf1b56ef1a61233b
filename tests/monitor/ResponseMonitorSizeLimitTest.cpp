#include "ResponseMonitorFixture.h"

#include "platform/net/NetError.h"
#include "platform/net/ReadLimits.h"

#include <QRegularExpression>
#include <QSqlRecord>

// What the monitor holds of what a server sends, and how a reply past the size a reply may have
// is told.

namespace {

// The scripted server's greeting and its answers to curl's log-in (A001, A002).
const QStringList kLogin = {"send * OK ready", "recv", "send * CAPABILITY IMAP4rev1", "send A001 OK done", "recv",
                            "send A002 OK logged in"};
// The headers the scripted server gives of its reply past the limit, and that reply as they name it.
const QByteArray kBigHeaders = "From: Big Sender <big@x.org>\r\nSubject: my photos\r\nDate: Tue, 14 Dec 2004 10:11:12 -0500\r\n\r\n";
const QString kNamedByHeaders = QStringLiteral("from Big Sender <big@x.org>, \"my photos\", Tue, 14 Dec 2004 10:11:12 -0500 (4.0 GB)");

// A new connection to the scripted server: the log-in, the mailbox of `exists` replies opened, reply
// `fetched` given whole (A004), reply `named` named by kBigHeaders (A005), and the log-out (A006).
QStringList restOverANewConnection(int exists, int fetched, const QByteArray &message, int named)
{
    return kLogin
           + QStringList{"recvuntil A003 EXAMINE \"inbox\"", QStringLiteral("send * %1 EXISTS").arg(exists), "send A003 OK done",
                         QStringLiteral("recvuntil A004 FETCH %1 (BODY.PEEK[])").arg(fetched),
                         QStringLiteral("send * %1 FETCH (BODY[] {%2}").arg(fetched).arg(message.size())}
           + ScriptedServer::sendLines(message)
           + QStringList{"send )", "send A004 OK done",
                         QStringLiteral("recvuntil A005 FETCH %1 (BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])").arg(named),
                         QStringLiteral("send * %1 FETCH (BODY[HEADER.FIELDS (FROM SUBJECT DATE)] {%2}").arg(named).arg(kBigHeaders.size())}
           + ScriptedServer::sendLines(kBigHeaders)
           + QStringList{"send )", "send A005 OK done", "recvuntil A006 LOGOUT", "send * BYE bye", "send A006 OK bye"};
}

// The error that tells the one reply of alice's mailbox on the scripted server left there for its size.
std::string toldTooLarge(const ScriptedServer &server, const QString &named)
{
    return QStringLiteral("%1 frmEmailReader_TooLarge A reply in the mailbox alice on 127.0.0.1:%2 is larger than the %3 "
                          "a reply may have. It was not fetched and stays on the mail server:\n%4")
        .arg(NetErr::MessageTooLarge)
        .arg(server.port())
        .arg(ReadLimits::sizeText(ReadLimits().messageSize), named)
        .toStdString();
}

}

// A reply larger than a reply may have is not fetched over either route: it stays on the
// server, and one message names it by its sender, subject, date and size; the others are
// stored (and deleted, where the list cleans the server) as ever.
TEST_F(ResponseMonitor, AReplyPastTheSizeLimitStaysOnTheServerAndIsNamed)
{
    const ReadLimits limits{64 * 1024, 16 * 1024};
    const QByteArray big = mail("Big Sender <big@x.org>", "news@news.example", "my photos", QByteArray(100 * 1024, 'x') + "\r\n",
                                "big@x");
    for (const bool imap : {true, false}) { // IMAP first: it leaves the replies for POP3
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        errors.clear();
        reply.exec(QStringLiteral("DELETE FROM [Activity]"));
        if (imap) {
            dovecot.addMessage(mail("ann@x.org", "news@news.example", "first", "1\r\n", "1@x"));
            dovecot.addMessage(big);
            dovecot.addMessage(mail("bob@x.org", "news@news.example", "third", "3\r\n", "3@x"));
        }
        saveListOn(dovecot, imap, true);
        ASSERT_NO_FATAL_FAILURE(fetchList(limits));
        QStringList subjects;
        for (const QSqlRecord &row : replies())
            subjects << row.value("Subject").toString();
        EXPECT_EQ(subjects, QStringList({"first", "third"}));
        ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
        EXPECT_EQ(errors[0].toStdString(), QStringLiteral("%1 frmEmailReader_TooLarge A reply in the mailbox alice on 127.0.0.1:%2 is larger "
                                            "than the %3 a reply may have. It was not fetched and stays on the mail "
                                            "server:\nfrom Big Sender <big@x.org>, \"my photos\", Tue, 14 Dec 2004 10:11:12 "
                                            "-0500 (EST) (%4)")
                                 .arg(NetErr::MessageTooLarge)
                                 .arg(imap ? dovecot.imapPort() : dovecot.pop3Port())
                                 .arg(ReadLimits::sizeText(limits.messageSize), ReadLimits::sizeText(big.size()))
                                 .toStdString());
        EXPECT_EQ(dovecot.messageFiles().size(), imap ? 3 : 1) << "over POP3 the stored two are deleted";
    }
    // What was left is the large reply, which a run that takes it then stores.
    errors.clear();
    ASSERT_NO_FATAL_FAILURE(fetchList());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    ASSERT_EQ(replies().size(), 3);
    EXPECT_EQ(replies().last().value("Subject").toString(), "my photos");
    EXPECT_TRUE(dovecot.messageFiles().isEmpty());
}

// Whatever a server sends, the monitor holds no more than a message may have: a literal that
// says it is 4 GB is never read, a message that never ends is read only that far. The replies
// before it are stored, the run tells the one failure, and over POP3 nothing is deleted (no
// logout follows a connection closed in the middle of a message).
TEST_F(ResponseMonitor, WhateverTheServerSendsTheMonitorHoldsNoMoreThanAMessageMayHave)
{
    const QByteArray first = mail("ann@x.org", "news@news.example", "first", "1\r\n", "1@x");
    struct Case {
        const char *name;
        bool imap;
        QStringList script;
        QString error; // what the one error says
    };
    const QList<Case> cases = {
        {"a literal of 4 GB",
         true,
         // curl logs in with A001 and A002; the monitor lists, examines, asks the sizes and then
         // for the two messages, which their sizes put in a batch each.
         QStringList{"send * OK ready", "recv", "send * CAPABILITY IMAP4rev1", "send A001 OK done", "recv",
                     "send A002 OK logged in", "recv", "send * LIST () \"/\" INBOX", "send A003 OK done", "recv",
                     "send * 2 EXISTS", "send A004 OK done", "recv", "send * 1 FETCH (RFC822.SIZE 5000000)",
                     "send * 2 FETCH (RFC822.SIZE 5000000)", "send A005 OK done", "recv", "recv",
                     QStringLiteral("send * 1 FETCH (BODY[] {%1}").arg(first.size())}
             + ScriptedServer::sendLines(first) + QStringList{"send )", "send A006 OK done", "send * 2 FETCH (BODY[] {4294967296}", "flood 0123456789"},
         // Named with the replies left on the server; the script played again over the new
         // connection gives no headers for it.
         QStringLiteral("\nmessage 2 (4.0 GB)")},
        {"a RETR that never ends",
         false,
         QStringList{"send +OK ready", "recv", "send +OK", "send USER", "send PIPELINING", "send .", "recv", "send +OK",
                     "recv", "send +OK logged in", "recv", "send +OK", "recv", "send +OK 2 messages",
                     QStringLiteral("send 1 %1").arg(first.size()), "send 2 40", "send .", "recvuntil RETR 2",
                     QStringLiteral("send +OK %1 octets").arg(first.size())}
             + ScriptedServer::sendLines(first) + QStringList{"send .", "send +OK 40 octets", "flood and on and on"},
         ReadLimits().cameTooLarge(2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        reply.exec(QStringLiteral("DELETE FROM [Activity]"));
        ScriptedServer server;
        ASSERT_TRUE(server.start(c.script)) << server.errorString().toStdString();
        saveListReadingFrom(server, c.imap, [](clsSettings &s) { s.m_lAlwaysCleanServer = 1; });
        ASSERT_NO_FATAL_FAILURE(fetchList());
        ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
        EXPECT_TRUE(errors[0].startsWith(QString::number(NetErr::MessageTooLarge))) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].endsWith(c.error)) << errors[0].toStdString();
        ASSERT_EQ(replies().size(), 1);
        EXPECT_EQ(replies()[0].value("Subject").toString(), "first");
        EXPECT_TRUE(server.received().filter(QRegularExpression("^(DELE|QUIT)")).isEmpty()) << "nothing marked, no logout";
    }
}

// A server that tells a reply's size within the limit and then announces it as a literal of
// 4 GB: the connection is closed before its bytes, the reply is named once with its sender,
// subject, date and the size announced, as a reply told past the limit is, and the rest of the
// mailbox is read over a new connection. Nothing else is told (once, the next batch met a
// connection that was not there and said so).
TEST_F(ResponseMonitor, AReplyAnnouncedPastTheSizeLimitAsItComesIsNamedOnceAndTheRestIsRead)
{
    const QByteArray first = mail("ann@x.org", "news@news.example", "first", "1\r\n", "1@x");
    const QByteArray third = mail("bob@x.org", "news@news.example", "third", "3\r\n", "3@x");
    // The sizes put each message in a batch of its own; the next batch's command goes out with
    // each, so message 2 is announced while message 3 is asked for.
    const QStringList script =
        kLogin
        + QStringList{"recv", "send * LIST () \"/\" INBOX", "send A003 OK done", "recv", "send * 3 EXISTS", "send A004 OK done",
                      "recv", "send * 1 FETCH (RFC822.SIZE 5000000)", "send * 2 FETCH (RFC822.SIZE 5000000)",
                      "send * 3 FETCH (RFC822.SIZE 5000000)", "send A005 OK done", "recv", "recv",
                      QStringLiteral("send * 1 FETCH (BODY[] {%1}").arg(first.size())}
        + ScriptedServer::sendLines(first)
        + QStringList{"send )", "send A006 OK done", "send * 2 FETCH (BODY[] {4294967296}", "flood 0123456789", "connection"}
        + restOverANewConnection(3, 3, third, 2);
    ScriptedServer server;
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    saveListReadingFrom(server, true);
    ASSERT_NO_FATAL_FAILURE(fetchList());
    QStringList subjects;
    for (const QSqlRecord &row : replies())
        subjects << row.value("Subject").toString();
    EXPECT_EQ(subjects, QStringList({"first", "third"}));
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_EQ(errors[0].toStdString(), toldTooLarge(server, kNamedByHeaders));
    EXPECT_TRUE(server.received().contains("A006 LOGOUT")) << server.received().join(u'\n').toStdString();
}

// The one reply of a mailbox, announced as a literal of 4 GB or told past the size limit, is told
// once, in the one message that names it, whatever the server does when it is asked for the
// reply's headers to name it (over a new connection where the first was closed before the reply's
// bytes): it names it, it announces 4 GB again, or it hangs up. Once a second message told of the
// new connection's failure, or of the header fetch's, as the reply's own. The message is the
// last step of the run: whatever it is answered, it is told once (again when answered retry) and
// nothing is stored or told after it.
TEST_F(ResponseMonitor, TheOneReplyOfAMailboxPastTheSizeLimitIsToldOnceWhateverTheServerDoesToNameIt)
{
    const QString fieldsFetch = QStringLiteral("FETCH 1 (BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])");
    const QString fields = QStringLiteral("send * 1 FETCH (BODY[HEADER.FIELDS (FROM SUBJECT DATE)] {%1}");
    // The first connection up to the sizes of the one message.
    const auto sized = [&](const char *size) {
        return kLogin
               + QStringList{"recv", "send * LIST () \"/\" INBOX", "send A003 OK done", "recv", "send * 1 EXISTS",
                             "send A004 OK done", "recv", QStringLiteral("send * 1 FETCH (RFC822.SIZE %1)").arg(size),
                             "send A005 OK done"};
    };
    const QStringList announced = sized("5000000") + QStringList{"recv", "send * 1 FETCH (BODY[] {4294967296}", "flood 0123456789"};
    // The sizes asked for answered with the message, announced as 4 GB and streamed.
    const QStringList sizesAnnounced =
        kLogin
        + QStringList{"recv", "send * LIST () \"/\" INBOX", "send A003 OK done", "recv", "send * 1 EXISTS",
                      "send A004 OK done", "recvuntil A005 FETCH 1:1 (RFC822.SIZE)", "send * 1 FETCH (BODY[] {4294967296}",
                      "flood 0123456789"};
    const QStringList again = QStringList{"connection"} + kLogin
                              + QStringList{"recvuntil A003 EXAMINE \"inbox\"", "send * 1 EXISTS", "send A003 OK done"};
    const QStringList named = ScriptedServer::sendLines(kBigHeaders) + QStringList{"send )", "send A004 OK done"};
    const QString byNumber = QStringLiteral("message 1 (4.0 GB)");
    const struct {
        const char *why;
        QStringList script;
        QString named;
    } cases[] = {
        {"announced as 4 GB, named over a new connection",
         announced + again + QStringList{"recvuntil A004 " + fieldsFetch, fields.arg(kBigHeaders.size())} + named, kNamedByHeaders},
        {"announced as 4 GB, the header fetch announced as 4 GB too",
         announced + again + QStringList{"recvuntil A004 " + fieldsFetch, fields.arg(4294967296LL), "flood 0123456789"},
         byNumber},
        {"announced as 4 GB, the new connection closed at once", announced + QStringList{"connection", "close"}, byNumber},
        {"announced as 4 GB, the new connection closed after its log-in", announced + QStringList{"connection"} + kLogin,
         byNumber},
        {"announced as 4 GB, the new connection closed at the header fetch",
         announced + again + QStringList{"recvuntil A004 " + fieldsFetch, "close"}, byNumber},
        {"told as 4 GB, the header fetch announced as 4 GB",
         sized("4294967296") + QStringList{"recvuntil A006 " + fieldsFetch, fields.arg(4294967296LL), "flood 0123456789"},
         byNumber},
        // Once the size fetch's own words came first ("Message 1 on the server is 4.0 GB"), and
        // then, for the fetch asked of the connection it had closed, "The current socket has not
        // been connected."
        {"the sizes answered with it as 4 GB, every later fetch too",
         sizesAnnounced + again + QStringList{"recvuntil A004 " + fieldsFetch, fields.arg(4294967296LL), "flood 0123456789"},
         byNumber},
        {"the sizes answered with it as 4 GB, named over a new connection",
         sizesAnnounced + again + QStringList{"recvuntil A004 " + fieldsFetch, fields.arg(kBigHeaders.size())} + named,
         kNamedByHeaders},
    };
    for (const auto &c : cases) {
        for (const auto &a : kEveryAnswer) {
            SCOPED_TRACE(std::string(c.why) + ", answered " + a.name);
            ScriptedServer server;
            ASSERT_TRUE(server.start(c.script)) << server.errorString().toStdString();
            ASSERT_NO_FATAL_FAILURE(fetchAnswering(server, a));
            EXPECT_EQ(errors.size(), a.told) << errors.join(u'|').toStdString();
            for (const QString &error : std::as_const(errors))
                EXPECT_EQ(error.toStdString(), toldTooLarge(server, c.named));
            EXPECT_TRUE(replies().isEmpty());
        }
    }
}

// A server that answers the sizes of a mailbox of two with the first reply, announced as 4 GB: the
// connection is closed before its bytes, the second reply is read over a new connection, whose
// size is not known, and the first is named once, as one told past the limit is.
TEST_F(ResponseMonitor, AReplyAnnouncedPastTheSizeLimitWhenTheSizesAreAskedIsNamedOnceAndTheRestIsRead)
{
    const QByteArray second = mail("bob@x.org", "news@news.example", "second", "2\r\n", "2@x");
    const QStringList script =
        kLogin
        + QStringList{"recv", "send * LIST () \"/\" INBOX", "send A003 OK done", "recv", "send * 2 EXISTS", "send A004 OK done",
                      "recvuntil A005 FETCH 1:2 (RFC822.SIZE)", "send * 1 FETCH (BODY[] {4294967296}", "flood 0123456789",
                      "connection"}
        + restOverANewConnection(2, 2, second, 1);
    ScriptedServer server;
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    saveListReadingFrom(server, true);
    ASSERT_NO_FATAL_FAILURE(fetchList());
    ASSERT_EQ(replies().size(), 1);
    EXPECT_EQ(replies()[0].value("Subject").toString(), "second");
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_EQ(errors[0].toStdString(), toldTooLarge(server, kNamedByHeaders));
    EXPECT_TRUE(server.received().contains("A006 LOGOUT")) << server.received().join(u'\n').toStdString();
}

// A server that hangs up when asked for the sizes: that is told once, whatever it is answered, and
// nothing is asked of the connection that is gone (once a second message said that the socket
// was not connected). Retry asks again over a new connection, where the server hangs up again.
TEST_F(ResponseMonitor, AServerThatHangsUpAtTheSizesIsToldOnceWhateverTheAnswer)
{
    // The second connection, for the retry, opens the mailbox without listing it first.
    const QStringList script =
        kLogin
        + QStringList{"recv", "send * LIST () \"/\" INBOX", "send A003 OK done", "recv", "send * 1 EXISTS", "send A004 OK done",
                      "recvuntil A005 FETCH 1:1 (RFC822.SIZE)", "close", "connection"}
        + kLogin
        + QStringList{"recvuntil A003 EXAMINE \"inbox\"", "send * 1 EXISTS", "send A003 OK done",
                      "recvuntil A004 FETCH 1:1 (RFC822.SIZE)", "close"};
    for (const auto &a : kEveryAnswer) {
        SCOPED_TRACE(std::string("answered ") + a.name);
        ScriptedServer server;
        ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
        ASSERT_NO_FATAL_FAILURE(fetchAnswering(server, a));
        EXPECT_EQ(errors.size(), a.told) << errors.join(u'|').toStdString();
        for (const QString &error : std::as_const(errors))
            EXPECT_TRUE(error.startsWith(QStringLiteral("%1 frmEmailReader_ProcessIMAPMessages").arg(NetErr::Disconnected)))
                << error.toStdString();
        EXPECT_EQ(server.received().filter(QStringLiteral("RFC822.SIZE")).size(), a.told) << "asked once a showing";
        EXPECT_TRUE(replies().isEmpty());
    }
}

// A server that hangs up in the middle of a reply over IMAP: that is told once, the replies
// before it are stored, and the batches after it are not asked of a connection that is gone
// (each once told that the socket was not connected).
TEST_F(ResponseMonitor, AnImapConnectionLostInTheMiddleOfTheMailboxIsToldOnce)
{
    const QByteArray first = mail("ann@x.org", "news@news.example", "first", "1\r\n", "1@x");
    const QStringList script = {"send * OK ready", "recv", "send * CAPABILITY IMAP4rev1", "send A001 OK done", "recv",
                                "send A002 OK logged in", "recv", "send * LIST () \"/\" INBOX", "send A003 OK done", "recv",
                                "send * 4 EXISTS", "send A004 OK done", "recv", "send * 1 FETCH (RFC822.SIZE 5000000)",
                                "send * 2 FETCH (RFC822.SIZE 5000000)", "send * 3 FETCH (RFC822.SIZE 5000000)",
                                "send * 4 FETCH (RFC822.SIZE 5000000)", "send A005 OK done", "recv", "recv",
                                QStringLiteral("send * 1 FETCH (BODY[] {%1}").arg(first.size())};
    ScriptedServer server;
    ASSERT_TRUE(server.start(script + ScriptedServer::sendLines(first)
                             + QStringList{"send )", "send A006 OK done", "send * 2 FETCH (BODY[] {400}", "send Subject: cut",
                                           "close"}))
        << server.errorString().toStdString();
    saveListReadingFrom(server, true);
    ASSERT_NO_FATAL_FAILURE(fetchList());
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QString::number(NetErr::Disconnected))) << errors[0].toStdString();
    ASSERT_EQ(replies().size(), 1);
    EXPECT_EQ(replies()[0].value("Subject").toString(), "first");
}
