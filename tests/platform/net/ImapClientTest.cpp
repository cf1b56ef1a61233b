/*
 * Checks the IMAP client against a Dovecot server and against scripted ones that send answers
 * Dovecot would not give on demand. Unlike the HTTP client it works in calls that return when the
 * server has answered, so a test reads the results straight after the call and gets a failure's
 * number through errorOf. The order is the same throughout: connect, choose and select a mailbox,
 * then fetch by message number. The logged lines and the scripts' received lines show which
 * commands went out, and the tags A001, A002 and so on count them.
 */
#include "platform/net/ImapClient.h"

#include "platform/net/CurlSession.h"

#include "support/Servers.h"
#include "NetTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using NetTest::errorOf;

namespace {

struct Client {
    ImapClient imap;
    QStringList lines;

    // Takes just a port, so tests with a scripted server can leave out the login or set their own.
    explicit Client(int port)
    {
        QObject::connect(&imap, &ImapClient::protocolLine, [this](const QString &l) { lines << l; });
        imap.setMailServer(QStringLiteral("127.0.0.1"));
        imap.setPort(port);
        imap.setTimeout(10);
    }
    // The user comes from the server, while the password can be replaced to try a wrong one.
    Client(const DovecotServer &server, const QString &password = QStringLiteral("secret")) : Client(server.imapPort())
    {
        imap.setUser(server.user());
        imap.setPassword(password);
    }
};

}

TEST(ImapClient, ReadsTheSeededInboxWithoutTouchingItsFlags)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::alternativeReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    // Has to be attached before listMailboxes(), which emits the signal during the call.
    QSignalSpy listed(&c.imap, &ImapClient::mailboxList);
    c.imap.connectToServer();
    EXPECT_TRUE(c.imap.isConnected());
    EXPECT_EQ(c.imap.listMailboxes(), QStringList{QStringLiteral("INBOX")});
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().at(0).toString(), QStringLiteral("INBOX"));
    EXPECT_EQ(listed.first().at(1).toString(), QStringLiteral("."));
    EXPECT_TRUE(listed.first().at(2).toString().contains(QStringLiteral("\\HasNoChildren")));

    // IMAP treats the name INBOX without regard to case, so the lower-case spelling has to open
    // the same mailbox.
    c.imap.setMailbox(QStringLiteral("inbox"));
    c.imap.selectMailbox();
    ASSERT_EQ(c.imap.messageCount(), 2);

    // The message number stays set for the fetches that follow, until the next setMessageSet().
    c.imap.setMessageSet(QStringLiteral("1"));
    c.imap.fetchMessageInfo();
    c.imap.fetchMessageHeaders();
    EXPECT_EQ(c.imap.messageNetId(), QStringLiteral("<1@example.org>"));
    EXPECT_EQ(c.imap.messageContentType(), QStringLiteral("text/plain"));
    // The expected values are decoded text: the headers' encoded words have been turned into the
    // characters they stand for.
    EXPECT_EQ(c.imap.messageSubject(), QStringLiteral("Abmelden bitte – danke"));
    EXPECT_EQ(c.imap.messageFrom(), QStringLiteral("Jörg Ünger <joerg@example.org>"));
    EXPECT_EQ(c.imap.messageDate(), QStringLiteral("Tue, 14 Dec 2004 10:11:12 -0500 (EST)"));
    EXPECT_EQ(c.imap.messageReplyTo(), QStringLiteral("\"Hans Meier\" <hans@example.org>"));
    EXPECT_EQ(c.imap.messageToCount(), 2);
    EXPECT_EQ(c.imap.messageTo(0), QStringLiteral("News <news@example.net>"));
    EXPECT_EQ(c.imap.messageTo(1), QStringLiteral("other@example.net"));
    EXPECT_TRUE(c.imap.messageHeaders().startsWith(QStringLiteral("Received: from mx.example.org")));
    EXPECT_TRUE(c.imap.messageHeaders().contains(QStringLiteral("\r\nMessage-ID: <1@example.org>\r\n")));
    // In a message that is not multipart, part 1 is the body itself, so this gives the same text
    // as fetchMessageText() below.
    c.imap.setPartId(QStringLiteral("1"));
    c.imap.fetchMessagePart();
    EXPECT_EQ(c.imap.messageText(), QStringLiteral("Bitte streichen Sie mich. Grüße\r\n"));
    c.imap.fetchMessageText();
    EXPECT_EQ(c.imap.messageText(), QStringLiteral("Bitte streichen Sie mich. Grüße\r\n"));

    c.imap.setMessageSet(QStringLiteral("2"));
    c.imap.fetchMessageInfo();
    EXPECT_EQ(c.imap.messageContentType(), QStringLiteral("multipart/alternative"));
    c.imap.setPartId(QStringLiteral("1"));
    c.imap.fetchMessagePart();
    EXPECT_EQ(c.imap.messageText(), QStringLiteral("Bitte aufnehmen ä"));
    c.imap.setPartId(QStringLiteral("2"));
    c.imap.fetchMessagePart();
    EXPECT_EQ(c.imap.messageText(), QStringLiteral("<p>Bitte aufnehmen</p>"));
    // The message has two parts. Asking for a third is no error but gives an empty text, and the
    // text of part 2 must not be left over from the call before.
    c.imap.setPartId(QStringLiteral("3"));
    c.imap.fetchMessagePart();
    EXPECT_TRUE(c.imap.messageText().isEmpty());
    c.imap.fetchMessageText();
    // The whole body of a multipart message is raw: it starts at the first boundary line, with the
    // parts not taken apart.
    EXPECT_TRUE(c.imap.messageText().startsWith(QStringLiteral("--b1\r\n")));

    c.imap.setAction(ImapClient::Idle);
    c.imap.disconnectFromServer();
    EXPECT_FALSE(c.imap.isConnected());
    EXPECT_FALSE(c.lines.filter(QRegularExpression(QStringLiteral("LOGOUT$"))).isEmpty());
    // EXAMINE opens a mailbox for reading only, while SELECT would let a fetch change the flags.
    EXPECT_FALSE(c.lines.filter(QRegularExpression(QStringLiteral("^A\\d+ EXAMINE"))).isEmpty());

    // Read-only: no message was marked seen (Maildir keeps the flags in the file name).
    for (const QString &file : server.messageFiles())
        EXPECT_FALSE(file.section(QLatin1Char(','), -1).contains(QLatin1Char('S'))) << file.toStdString();
}

// What a caller asks for before it fetches: the sizes the server tells, to fetch by bytes, and
// the headers that name a message it leaves on the server. Neither reads a message or marks it.
TEST(ImapClient, TellsSizesAndNamesWithoutFetchingTheMessages)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::bigReply());
    server.addMessage(NetTest::alternativeReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    c.imap.connectToServer();
    c.imap.setMailbox(QStringLiteral("INBOX"));
    c.imap.selectMailbox();
    // The range includes both ends and the sizes come in message order: the big reply is number 2,
    // the alternative one number 3.
    EXPECT_EQ(c.imap.fetchSizes(2, 3), (QList<qint64>{NetTest::bigReply().size(), NetTest::alternativeReply().size()}));
    // The result follows the order asked for, not the order in the mailbox: named[0] is message 3
    // and named[1] is message 1.
    const QList<MailMessage> named = c.imap.fetchHeaders({3, 1});
    ASSERT_EQ(named.size(), 2);
    EXPECT_EQ(named[0].from(), QStringLiteral("plain@example.org"));
    EXPECT_EQ(named[0].subject(), QStringLiteral("Subscribe"));
    EXPECT_EQ(named[0].dateText(), QStringLiteral("Wed, 15 Dec 2004 08:00:00 +0100"));
    EXPECT_EQ(named[1].subject(), QStringLiteral("Abmelden bitte – danke"));
    EXPECT_EQ(named[1].headers().size(), 3) << "From, Subject and Date alone";
    EXPECT_TRUE(named[1].bodyText().isEmpty());
    // An empty list of numbers gives an empty result and not an error.
    EXPECT_TRUE(c.imap.fetchHeaders({}).isEmpty());
    c.imap.disconnectFromServer();
    // A Maildir name ends in its flags after the last comma, as in "x:2,RS", so section -1 gives
    // "RS" and an S in it means seen.
    for (const QString &file : server.messageFiles())
        EXPECT_FALSE(file.section(QLatin1Char(','), -1).contains(QLatin1Char('S'))) << file.toStdString();
}

TEST(ImapClient, ListsEveryMailboxAndOpensOneByName)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::alternativeReply(), QStringLiteral("Archive"));
    server.addMessage(NetTest::bigReply(), QStringLiteral("Archive"));
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    c.imap.connectToServer();
    QStringList names = c.imap.listMailboxes();
    // A server may list its mailboxes in whatever order it likes, so the names are sorted before
    // they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Archive"), QStringLiteral("INBOX")}));

    c.imap.setMailbox(QStringLiteral("Archive"));
    c.imap.selectMailbox();
    ASSERT_EQ(c.imap.messageCount(), 2);
    // Numbers count within the selected mailbox: 2 is the big reply, the second message added to
    // Archive, though it was the third added in all.
    c.imap.setMessageSet(QStringLiteral("2"));
    c.imap.fetchMessageInfo();
    EXPECT_EQ(c.imap.messageSubject(), QStringLiteral("Big"));
    EXPECT_TRUE(c.imap.messageContentType().isEmpty()); // the message has no Content-Type
    c.imap.fetchMessageText();
    // The text begins after the empty line that ends the headers: the message's size, less the
    // position of the first CR LF CR LF, less those 4 bytes.
    EXPECT_EQ(c.imap.messageText().size(), NetTest::bigReply().size() - NetTest::bigReply().indexOf("\r\n\r\n") - 4);

    c.imap.setMailbox(QStringLiteral("inbox"));
    c.imap.selectMailbox();
    // The count is that of the newly selected mailbox, not the 2 of Archive, and no new connection
    // was needed for it.
    EXPECT_EQ(c.imap.messageCount(), 1);

    // A message number that is none, and a mailbox that is not there.
    c.imap.setMessageSet(QStringLiteral("x"));
    EXPECT_EQ(errorOf([&] { c.imap.fetchMessageInfo(); }), NetErr::InvalidArgument);
    c.imap.setMailbox(QStringLiteral("Nothing"));
    // A refusal by the server has no number of its own here; callers tell one from another by the
    // text.
    EXPECT_EQ(errorOf([&] { c.imap.selectMailbox(); }), NetErr::InternalError);
    // The server's own words, without the command's tag.
    EXPECT_TRUE(c.imap.lastErrorText().startsWith(QStringLiteral("Mailbox doesn't exist"))) << c.imap.lastErrorText().toStdString();
}

TEST(ImapClient, FailuresCarryTheirNumbers)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    const ClosedPort closed;
    // A row without a script uses its own host and port. The rows with port 0 have a script and
    // get the scripted server's port in the loop.
    struct Case {
        const char *name;
        QStringList script; // empty: no scripted server
        QString host;
        int port;
        QString password;
        int expected;
        QString text; // what the description holds
        int timeout = 10; // short only where nothing will answer: Dovecot is slow to refuse a login
    };
    const QList<Case> cases = {
        // The server's own words, so callers can show the sentence after its "[...]" tag.
        {"wrong password", {}, QStringLiteral("127.0.0.1"), dovecot.imapPort(), QStringLiteral("wrong"),
         NetErr::ImapLoginRefused, QStringLiteral("[AUTHENTICATIONFAILED] Authentication failed.")},
        {"unknown host", {}, NetTest::unknownHost(), 143, QStringLiteral("secret"), NetErr::ImapHostNotFound,
         NetError::text(NetErr::HostNotFound)},
        {"refused", {}, QStringLiteral("127.0.0.1"), closed.port(), QStringLiteral("secret"),
         NetErr::ImapCannotConnect, NetError::text(NetErr::ConnectionRefused)},
        {"no greeting", {QStringLiteral("sleep 10000")}, QStringLiteral("127.0.0.1"), 0, QStringLiteral("secret"),
         NetErr::ImapCannotConnect, NetError::text(NetErr::TimedOut), 1},
        {"a POP3 server there", {}, QStringLiteral("127.0.0.1"), dovecot.pop3Port(), QStringLiteral("secret"),
         NetErr::ImapCannotConnect, QString(), 1},
        {"closes after the greeting", {QStringLiteral("send * OK ready"), QStringLiteral("recv"), QStringLiteral("close")},
         QStringLiteral("127.0.0.1"), 0, QStringLiteral("secret"), NetErr::Disconnected, NetError::text(NetErr::Disconnected)},
    };
    // Each row gets a new client, so no error or connection is left over from the row before.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedServer scripted;
        int port = k.port;
        if (!k.script.isEmpty()) {
            ASSERT_TRUE(scripted.start(k.script)) << scripted.errorString().toStdString();
            port = scripted.port();
        }
        Client c(port);
        // Replaces the address that Client set, which the unknown host row needs.
        c.imap.setMailServer(k.host);
        c.imap.setUser(dovecot.user());
        c.imap.setPassword(k.password);
        c.imap.setTimeout(k.timeout);
        EXPECT_EQ(errorOf([&] { c.imap.connectToServer(); }), k.expected);
        EXPECT_EQ(c.imap.lastError(), k.expected);
        // An empty k.text is contained in any string, so for the POP3 row only the next check,
        // that there is some description, says anything.
        EXPECT_TRUE(c.imap.lastErrorText().contains(k.text)) << c.imap.lastErrorText().toStdString();
        EXPECT_FALSE(c.imap.lastErrorText().isEmpty());
        EXPECT_FALSE(c.imap.isConnected());
        EXPECT_TRUE(NetTest::noLineHolds(c.lines, QString::fromLatin1(("\0alice\0" + k.password.toLatin1()).toBase64())));
        // A failed connect leaves a client that refuses further commands with its own number,
        // where it might otherwise wait for an answer.
        EXPECT_EQ(errorOf([&] { c.imap.listMailboxes(); }), NetErr::NotConnected);
    }
}

TEST(ImapClient, AServerOfAnotherProtocolOrOfNoneIsToldWithinTheConnectionTimeOut)
{
    // A client as the programs make it, with its own time-out: a server that greets in another
    // protocol is told at its first words, one that says nothing once the 15 seconds a
    // connection may take have passed. (The client's time-out of 30 seconds is the fault.)
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    ScriptedServer smtp;
    ASSERT_TRUE(smtp.start({QStringLiteral("send 220 mail.example.org ESMTP"), QStringLiteral("sleep 60000")}))
        << smtp.errorString().toStdString();
    ScriptedServer silent;
    ASSERT_TRUE(silent.start({QStringLiteral("sleep 60000")})) << silent.errorString().toStdString();
    struct Case {
        const char *why;
        int port;
        QString text;  // the description begins with it
        qint64 within; // ms
    };
    // The bound of 25000 ms lies between the 15 seconds allowed for a connection and the 30 of the
    // client's own time-out, so waiting out the longer one fails the test. The two servers that do
    // greet have to be recognised within 5 seconds.
    const Case cases[] = {
        {"a POP3 server", dovecot.pop3Port(), QStringLiteral("+OK "), 5000},
        {"an SMTP server", smtp.port(), QStringLiteral("220 mail.example.org ESMTP"), 5000},
        {"a server that says nothing", silent.port(), NetError::text(NetErr::TimedOut), 25000},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        // Made directly and not through Client, whose constructor would set the time-out to 10 and
        // hide the default that is tested here.
        ImapClient imap;
        imap.setMailServer(QStringLiteral("127.0.0.1"));
        imap.setPort(k.port);
        imap.setUser(dovecot.user());
        imap.setPassword(dovecot.password());
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(errorOf([&] { imap.connectToServer(); }), NetErr::ImapCannotConnect);
        EXPECT_LT(clock.elapsed(), k.within);
        // For a server of another protocol the description begins with that server's own first
        // line, which tells the user what answered.
        EXPECT_TRUE(imap.lastErrorText().startsWith(k.text)) << imap.lastErrorText().toStdString();
        EXPECT_FALSE(imap.isConnected());
    }
    EXPECT_FALSE(dovecot.log().contains(QStringLiteral("secret")));
}

TEST(ImapClient, ATimeOutAfterTheLoginStaysATimeOut)
{
    // Only a server that never answered counts as one that cannot be reached.
    ScriptedServer scripted;
    // Two commands are answered with OK, so the connection stands. The third, which
    // listMailboxes() sends, is taken in and left without an answer.
    ASSERT_TRUE(scripted.start({QStringLiteral("send * OK ready"), QStringLiteral("recv"),
                                QStringLiteral("send * CAPABILITY IMAP4rev1"), QStringLiteral("send A001 OK done"),
                                QStringLiteral("recv"), QStringLiteral("send A002 OK done"), QStringLiteral("recv"),
                                QStringLiteral("sleep 10000")}))
        << scripted.errorString().toStdString();
    Client c(scripted.port());
    c.imap.setMailServer(QStringLiteral("127.0.0.1"));
    // Well below the 10000 ms of the script's last sleep, so it is the client that gives up first.
    c.imap.setTimeout(1);
    c.imap.connectToServer();
    EXPECT_EQ(errorOf([&] { c.imap.listMailboxes(); }), NetErr::TimedOut);
}

namespace {

// A message whose lines look like the answers around it: a tagged completion, an untagged
// FETCH, a literal's size and a lone closing parenthesis.
QByteArray trickyReply()
{
    // A reader that went by lines would stop at the text that looks like a completion or a closing
    // parenthesis; only counting the literal's bytes gets through. The last line has no CR LF, so
    // the real closing parenthesis follows on that same line.
    return "From: tricky@example.org\r\n"
           "To: news@example.net\r\n"
           "Subject: A004 OK FETCH completed\r\n"
           "Message-ID: <4@example.org>\r\n"
           "\r\n"
           "A004 OK FETCH completed.\r\n"
           "* 9 FETCH (BODY[] {12}\r\n"
           ")\r\n"
           "\r\n"
           "last line without its end";
}

}

TEST(ImapClient, FetchesARangeWholeInOneCommand)
{
    DovecotServer server;
    // In the order of their numbers: seeded[0] becomes message 1, and so on up to message 4.
    const QList<QByteArray> seeded = {NetTest::plainReply(), trickyReply(), NetTest::bigReply(), NetTest::alternativeReply()};
    for (const QByteArray &m : seeded)
        server.addMessage(m);
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    c.imap.connectToServer();
    c.imap.setMailbox(QStringLiteral("INBOX"));
    c.imap.selectMailbox();
    ASSERT_EQ(c.imap.messageCount(), 4);

    // Drops the lines of the login and the mailbox, so the counts below concern this one fetch.
    c.lines.clear();
    // Compared byte for byte, so line ends and the missing last one have to survive the transfer.
    EXPECT_EQ(c.imap.fetchRange(1, 4), seeded);
    // One command for all four messages, where four would cost a round trip each. BODY.PEEK is the
    // form of the fetch that leaves the seen flag alone.
    EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^A\\d+ FETCH 1:4 \\(BODY.PEEK\\[\\]\\)$"))).size(), 1)
        << c.lines.join(QLatin1Char('\n')).toStdString();
    // The log has the answers' own lines, none of the messages'.
    EXPECT_TRUE(c.lines.filter(QStringLiteral("Bitte streichen")).isEmpty());
    EXPECT_TRUE(c.lines.filter(QStringLiteral("0123456789")).isEmpty());
    // The tricky message holds a line that begins "* 9 FETCH". Had its text been logged, this
    // would count 5 lines instead of 4.
    EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^\\* \\d FETCH"))).size(), 4);

    // Message numbers start at 1 and list positions at 0: messages 2 to 3 are the two entries from
    // position 1.
    EXPECT_EQ(c.imap.fetchRange(2, 3), seeded.mid(1, 2));
    // The single message calls read from the same connection, before and after a batch.
    c.imap.setMessageSet(QStringLiteral("2"));
    c.imap.fetchMessageText();
    EXPECT_EQ(c.imap.messageSubject(), QStringLiteral("A004 OK FETCH completed"));
    EXPECT_TRUE(c.imap.messageText().endsWith(QStringLiteral(")\r\n\r\nlast line without its end")));
    EXPECT_EQ(c.imap.fetchRange(4, 4), seeded.mid(3));

    // A range whose end lies before its start is turned down as a bad argument, a different number
    // from the refusal the server gives below.
    EXPECT_EQ(errorOf([&] { c.imap.fetchRange(3, 2); }), NetErr::InvalidArgument);
    EXPECT_EQ(errorOf([&] { c.imap.fetchRange(5, 6); }), NetErr::InternalError) << "no such messages: the server refuses";
    EXPECT_TRUE(c.imap.isConnected()) << "a refusal keeps the connection";
    // A fetch that works after the refusal shows that the refused command's answer was read to its
    // end.
    EXPECT_EQ(c.imap.fetchRange(1, 1), seeded.mid(0, 1));

    c.imap.disconnectFromServer();
    EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^A\\d+ LOGOUT$"))).size(), 1);
    for (const QString &file : server.messageFiles())
        EXPECT_FALSE(file.section(QLatin1Char(','), -1).contains(QLatin1Char('S'))) << file.toStdString();
}

TEST(ImapClient, LogsInOverStartTlsWhateverTheCertificateAndSaysWhenItDidNotVerify)
{
    DovecotServer server;
    // TLS has to be offered before start(), so that the server comes up with the certificate and
    // its key.
    server.offerTls(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key")));
    server.addMessage(NetTest::bigReply());
    server.addMessage(NetTest::plainReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    for (const NetTest::OfferedTls &k : NetTest::offeredTlsCases()) {
        SCOPED_TRACE(k.name);
        CurlSession::setTrustedAuthorities(k.trusted ? NetTest::fixture(QStringLiteral("selfsigned.crt")) : QString());
        Client c(server);
        // The name matters as well as the trust: a certificate is checked against the host the
        // client asked for.
        c.imap.setMailServer(k.host);
        c.imap.connectToServer();
        const QString conversation = c.lines.join(QLatin1Char('\n'));
        EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^A\\d+ STARTTLS$"))).size(), 1) << conversation.toStdString();
        EXPECT_EQ(c.imap.listMailboxes(), QStringList{QStringLiteral("INBOX")});
        c.imap.setMailbox(QStringLiteral("INBOX"));
        // Fetched over the encrypted connection, so the batch reader has to work there as it does
        // on a plain one.
        EXPECT_EQ(c.imap.fetchRange(1, 2), (QList<QByteArray>{NetTest::bigReply(), NetTest::plainReply()}));
        c.imap.disconnectFromServer();
        EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^A\\d+ LOGOUT$"))).size(), 1);

        // The same login succeeds in every case; what differs is the note in the log, which
        // k.unverified describes.
        NetTest::expectUnverifiedNote(c.lines, k.unverified, QRegularExpression(QStringLiteral("^A\\d+ STARTTLS$")),
                                      QRegularExpression(QStringLiteral("^A\\d+ (LOGIN|AUTHENTICATE)")));
    }
    // The setting belongs to the process and not to a client, so later tests would otherwise go on
    // trusting the test certificate.
    CurlSession::setTrustedAuthorities(QString());
    EXPECT_TRUE(server.log().contains(QStringLiteral("TLS"))) << server.log().toStdString();
}

TEST(ImapClient, AFetchEndsAsTheServerOrTheCallerEndsIt)
{
    // curl logs in with A001 and A002; the client's EXAMINE is A003 and its FETCH A004.
    const QStringList login = {QStringLiteral("send * OK ready"), QStringLiteral("recv"),
                               QStringLiteral("send * CAPABILITY IMAP4rev1"), QStringLiteral("send A001 OK done"),
                               QStringLiteral("recv"), QStringLiteral("send A002 OK logged in"),
                               QStringLiteral("recv"), QStringLiteral("send * 2 EXISTS"),
                               QStringLiteral("send * OK [UIDVALIDITY 1] ok"),
                               QStringLiteral("send A003 OK [READ-ONLY] done"), QStringLiteral("recv"),
                               // 22 bytes: "Subject: one", an empty line and "body", each with CR LF.
                               QStringLiteral("send * 1 FETCH (BODY[] {22}"), QStringLiteral("send Subject: one"),
                               QStringLiteral("send "), QStringLiteral("send body"), QStringLiteral("send )")};
    struct Case {
        const char *name;
        QStringList rest; // what the server does after the first message's body
        bool endByCaller;
        int expected;
        QString text;
        bool staysConnected;
        ReadLimits limits = {};
        ImapClient::Refused refused = {}; // the message whose literal was refused, for the caller to name
    };
    const ReadLimits small{100, 10}; // an answer to a fetch holds 2 x 10 + 100 bytes at most
    // The first size too large is 4294967296, which is 2 to the power of 32: a 32-bit number would
    // turn it into 0 and let the message pass. In the last row the 90 bytes announced stay below
    // the limit of 100 for one message, so it is the limit of 120 for the whole answer that ends
    // the fetch.
    const QList<Case> cases = {
        {"refused in the middle of the batch",
         {QStringLiteral("send A004 NO [SERVERBUG] Internal error occurred."),
          QStringLiteral("recv"), QStringLiteral("send * BYE bye"), QStringLiteral("send A005 OK bye")},
         false, NetErr::InternalError, QStringLiteral("[SERVERBUG] Internal error occurred."), true},
        {"hung up in the middle of a literal",
         {QStringLiteral("send * 2 FETCH (BODY[] {400}"), QStringLiteral("send Subject: two"), QStringLiteral("close")},
         false, NetErr::Disconnected, NetError::text(NetErr::Disconnected), false},
        {"ended by the caller", {QStringLiteral("sleep 5000")}, true, NetErr::Interrupted,
         NetError::text(NetErr::Interrupted), false},
        // Held by bytes: the client never takes in what it would not keep.
        {"a message past the size limit, sent on and on",
         {QStringLiteral("send * 2 FETCH (BODY[] {4294967296}"), QStringLiteral("flood 0123456789")}, false,
         NetErr::MessageTooLarge, ReadLimits().toldTooLarge(2, 4294967296LL), false, {}, {2, 4294967296LL}},
        {"a line that never ends", {QStringLiteral("floodraw * 2 FETCH (FLAGS")}, false, NetErr::MessageTooLarge,
         QStringLiteral("The server sent a line longer than 1.0 MB."), false},
        {"more than the sizes asked for, each message within the limit",
         {QStringLiteral("send * 2 FETCH (BODY[] {90}"), QStringLiteral("flood 01234567")}, false, NetErr::MessageTooLarge,
         QStringLiteral("The server sent more than it told: its answer went past the 120 bytes it may have."), false, small},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedServer scripted;
        ASSERT_TRUE(scripted.start(login + k.rest)) << scripted.errorString().toStdString();
        Client c(scripted.port());
        c.imap.setUser(QStringLiteral("alice"));
        c.imap.setPassword(QStringLiteral("secret"));
        // The rows that name no limits get the defaults of ReadLimits.
        c.imap.setReadLimits(k.limits);
        c.imap.connectToServer();
        c.imap.setMailbox(QStringLiteral("INBOX"));
        c.imap.selectMailbox();
        EXPECT_EQ(c.imap.messageCount(), 2);
        if (k.endByCaller) {
            // The timer fires while fetchRange() below is still waiting, so that call has to let
            // events through. With c.imap as its context the timer is dropped if the client goes
            // first.
            QTimer::singleShot(300, &c.imap, [&] {
                EXPECT_EQ(c.imap.action(), ImapClient::Fetching);
                // A second command in the middle of a fetch would mix the answers on one
                // connection, so it is refused and the running fetch goes on.
                EXPECT_EQ(errorOf([&] { c.imap.listMailboxes(); }), NetErr::Busy);
                // Going back to Idle is how a caller ends a fetch: the running fetchRange() then
                // fails with Interrupted.
                c.imap.setAction(ImapClient::Idle);
            });
        }
        EXPECT_EQ(errorOf([&] { c.imap.fetchRange(1, 2); }), k.expected);
        EXPECT_EQ(c.imap.lastErrorText(), k.text);
        // In the rows where no single message was too large, number and size have to be those of
        // an empty Refused.
        EXPECT_EQ(c.imap.refused().number, k.refused.number);
        EXPECT_EQ(c.imap.refused().size, k.refused.size);
        EXPECT_EQ(c.imap.action(), ImapClient::Idle);
        // After a plain NO the answer has been read to its end and the connection can be used
        // again. In the other rows it was broken off somewhere inside an answer, so the client
        // gives it up.
        EXPECT_EQ(c.imap.isConnected(), k.staysConnected);
        // Called in every row, so it also has to do no harm where the connection is already gone.
        c.imap.disconnectFromServer();
        EXPECT_FALSE(c.imap.isConnected());
        const QStringList sent = scripted.received();
        EXPECT_TRUE(sent.contains(QStringLiteral("A004 FETCH 1:2 (BODY.PEEK[])"))) << sent.join(QLatin1Char('\n')).toStdString();
        // A goodbye only where the connection was still good.
        EXPECT_EQ(sent.contains(QStringLiteral("A005 LOGOUT")), k.staysConnected) << sent.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ImapClient, ReadsNamesAndMessagesInEveryFormTheServerMayUse)
{
    // Names as atoms, quoted strings and literals; message bodies as literals and quoted
    // strings among other items, and answers the server adds on its own.
    ScriptedServer scripted;
    // Message 2 comes as a literal of 4 bytes: "x)" and the CR LF that the script adds. The
    // parenthesis belongs to the message, and the item's real end follows only after UID 8.
    ASSERT_TRUE(scripted.start({QStringLiteral("send * OK ready"), QStringLiteral("recv"),
                                QStringLiteral("send * CAPABILITY IMAP4rev1"), QStringLiteral("send A001 OK done"),
                                QStringLiteral("recv"), QStringLiteral("send A002 OK logged in"), QStringLiteral("recv"),
                                QStringLiteral("send * LIST (\\HasNoChildren) \"/\" {10}"), QStringLiteral("send Sent Items"),
                                QStringLiteral("send * LIST (\\Noselect \\HasChildren) NIL \"Quoted \\\"name\\\"\""),
                                QStringLiteral("send * list () \".\" INBOX"), QStringLiteral("send A003 OK done"),
                                QStringLiteral("recv"), QStringLiteral("send * 3 EXISTS"), QStringLiteral("send A004 OK done"),
                                QStringLiteral("recv"), QStringLiteral("send * 1 FETCH (UID 7 FLAGS (\\Seen) BODY[] \"short\")"),
                                QStringLiteral("send * 2 FETCH (BODY[] {4}"), QStringLiteral("send x)"),
                                QStringLiteral("send  UID 8)"), QStringLiteral("send * 4 EXISTS"),
                                QStringLiteral("send * 1 FETCH (FLAGS (\\Seen))"), QStringLiteral("send A005 OK done"),
                                QStringLiteral("recv")}))
        << scripted.errorString().toStdString();
    Client c(scripted.port());
    c.imap.connectToServer();
    QSignalSpy listed(&c.imap, &ImapClient::mailboxList);
    // A literal and an atom give the bare name, while a quoted one keeps its quotes and
    // backslashes.
    EXPECT_EQ(c.imap.listMailboxes(), (QStringList{QStringLiteral("Sent Items"), QStringLiteral("\"Quoted \\\"name\\\"\""),
                                                   QStringLiteral("INBOX")}));
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0], (QList<QVariant>{QStringLiteral("Sent Items"), QStringLiteral("/"), QStringLiteral("\\HasNoChildren")}));
    // NIL in the place of the delimiter means there is none, and the signal passes an empty string
    // for it.
    EXPECT_EQ(listed[1], (QList<QVariant>{QStringLiteral("\"Quoted \\\"name\\\"\""), QString(),
                                          QStringLiteral("\\Noselect \\HasChildren")}));
    // The server wrote this answer in lower case, so the keyword has to be recognised without
    // regard to case.
    EXPECT_EQ(listed[2], (QList<QVariant>{QStringLiteral("INBOX"), QStringLiteral("."), QString()}));
    c.imap.setMailbox(QStringLiteral("INBOX"));
    c.imap.selectMailbox();
    EXPECT_EQ(c.imap.messageCount(), 3);
    // Message 1 is mentioned twice, the second time with its flags alone, and that must not wipe
    // the text already read. Message 3 never comes, but keeps its place so that position and
    // number still match.
    EXPECT_EQ(c.imap.fetchRange(1, 3), (QList<QByteArray>{"short", "x)\r\n", QByteArray()}))
        << "a message the server did not send stays empty";
    EXPECT_TRUE(scripted.received().contains(QStringLiteral("A003 LIST \"\" \"*\"")));
    EXPECT_TRUE(scripted.received().contains(QStringLiteral("A004 EXAMINE \"INBOX\"")));
}

TEST(ImapClient, TheNextBatchIsAskedForAtOnceAndKeptEvenWhenItsAnswersComeEarly)
{
    // The script takes both fetch commands before it answers either: a client that waited for
    // the first answer before sending the second would wait for nothing. It answers the two
    // interleaved, as a server may, and refuses a batch asked for ahead that the client then
    // does not take.
    ScriptedServer scripted;
    // The answer to message 3 comes before message 2 and before the first command's completion, so
    // it has to be sorted by its number and not by the command being waited for.
    ASSERT_TRUE(scripted.start({QStringLiteral("send * OK ready"), QStringLiteral("recv"),
                                QStringLiteral("send * CAPABILITY IMAP4rev1"), QStringLiteral("send A001 OK done"),
                                QStringLiteral("recv"), QStringLiteral("send A002 OK logged in"), QStringLiteral("recv"),
                                QStringLiteral("send * 4 EXISTS"), QStringLiteral("send A003 OK done"),
                                QStringLiteral("recv"), QStringLiteral("recv"),
                                QStringLiteral("send * 1 FETCH (BODY[] \"one\")"),
                                QStringLiteral("send * 3 FETCH (BODY[] {5}"), QStringLiteral("send three)"),
                                QStringLiteral("send * 2 FETCH (BODY[] \"two\")"), QStringLiteral("send A004 OK done"),
                                QStringLiteral("send * 4 FETCH (BODY[] \"four\")"), QStringLiteral("send A005 OK done"),
                                QStringLiteral("recv"), QStringLiteral("recv"),
                                QStringLiteral("send * 1 FETCH (BODY[] \"one\")"), QStringLiteral("send A006 OK done"),
                                QStringLiteral("send A007 NO not now"), QStringLiteral("recv"),
                                QStringLiteral("send * LIST () \"/\" INBOX"), QStringLiteral("send A008 OK done"),
                                QStringLiteral("recv")}))
        << scripted.errorString().toStdString();
    Client c(scripted.port());
    c.imap.connectToServer();
    c.imap.setMailbox(QStringLiteral("INBOX"));
    c.imap.selectMailbox();
    // The first two numbers are the batch wanted now, the last two the one to ask for ahead. The
    // call returns as soon as the first is complete.
    EXPECT_EQ(c.imap.fetchRange(1, 2, 3, 4), (QList<QByteArray>{"one", "two"}));
    // Sends no new command, since A005 has already asked for these messages. The tags bear it out:
    // the next fetch is A006.
    EXPECT_EQ(c.imap.fetchRange(3, 4), (QList<QByteArray>{"three", "four"})) << "the early answer kept for its batch";
    // The batch asked for ahead is refused by the server with A007, which must not turn this call
    // into a failure.
    EXPECT_EQ(c.imap.fetchRange(1, 1, 2, 2), QList<QByteArray>{"one"});
    // The refusal of A007 is still unread when A008 goes out. It has to be passed over, or the
    // list would take it for its own answer and fail.
    EXPECT_EQ(c.imap.listMailboxes(), QStringList{QStringLiteral("INBOX")}) << "the unwanted batch read away first";
    EXPECT_TRUE(c.imap.isConnected());
    const QStringList sent = scripted.received();
    EXPECT_TRUE(sent.contains(QStringLiteral("A004 FETCH 1:2 (BODY.PEEK[])"))) << sent.join(u'\n').toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("A005 FETCH 3:4 (BODY.PEEK[])")));
    // A range of one message is sent as the single number 2 and not as 2:2.
    EXPECT_TRUE(sent.contains(QStringLiteral("A007 FETCH 2 (BODY.PEEK[])")));
    EXPECT_TRUE(sent.contains(QStringLiteral("A008 LIST \"\" \"*\"")));
}
