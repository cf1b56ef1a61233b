/*
 * Runs PopClient against a real Dovecot server, or against a scripted one where the test needs a
 * refusal, a stall, a hang-up or a flood at an exact point. Each test logs in, retrieves or marks
 * messages by position, and compares the messages, the error numbers and the state. Client also
 * collects the protocol lines, so the tests can check the order of commands and what stays out of
 * the log. A script and the client have to stay in step: where a script waits for a command the
 * client does not send, both sides stand still until a timeout.
 */
#include "platform/net/PopClient.h"

#include "platform/net/CurlSession.h"

#include "support/Servers.h"
#include "NetTestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using NetTest::errorOf;

namespace {

// A PopClient with the lines of its conversation. The slot keeps a pointer to this object, so it
// has to stay where it was made.
struct Client {
    PopClient pop;
    QStringList lines;

    // Sets no user name or password; the tests with a scripted server do that themselves before
    // they connect.
    explicit Client(int port)
    {
        QObject::connect(&pop, &PopClient::protocolLine, [this](const QString &l) { lines << l; });
        pop.setServer(QStringLiteral("127.0.0.1"));
        pop.setPort(port);
        pop.setTimeout(10);
    }
    // Delegates to the constructor above, so the lines are collected here too. The default
    // password is the one Dovecot accepts; a test of a refused login passes another.
    Client(const DovecotServer &server, const QString &password = QStringLiteral("secret")) : Client(server.pop3Port())
    {
        pop.setUserName(server.user());
        pop.setPassword(password);
    }
};

// A scripted POP3 server's login: greeting, CAPA (with PIPELINING or without), USER, PASS,
// the NOOP after the login and the list of messages of the sizes given.
QStringList scriptedLogin(bool pipelining, const QList<int> &sizes)
{
    // The five recv steps take CAPA, USER, PASS, NOOP and LIST in this order. That is why the
    // tests read the server's received() from index 4 on: the first entry left is LIST.
    QStringList script = {QStringLiteral("send +OK ready"), QStringLiteral("recv"), QStringLiteral("send +OK"),
                          QStringLiteral("send USER")};
    // Has to stand before the dot that ends the CAPA answer. With or without it the answer never
    // names TOP, which the test of retrieveHeaders relies on.
    if (pipelining)
        script << QStringLiteral("send PIPELINING");
    script << QStringLiteral("send .") << QStringLiteral("recv") << QStringLiteral("send +OK") << QStringLiteral("recv")
           << QStringLiteral("send +OK logged in") << QStringLiteral("recv") << QStringLiteral("send +OK")
           << QStringLiteral("recv") << QStringLiteral("send +OK %1 messages").arg(sizes.size());
    // The server numbers messages from 1 while PopClient's positions start at 0: sizes {40, 5000}
    // give "1 40" and "2 5000", and the second is retrieve(1).
    for (int i = 0; i < sizes.size(); ++i)
        script << QStringLiteral("send %1 %2").arg(i + 1).arg(sizes[i]);
    // This dot has to stay the last entry, since the test of an endless list takes it off with
    // removeLast.
    script << QStringLiteral("send .");
    return script;
}

// One message of a scripted answer: "+OK", its lines, the closing dot.
QStringList scriptedMessage(const QString &subject)
{
    // The "send " with nothing after it is the blank line between headers and body. The 40 octets
    // are not the true length: for "one" the three lines come to 14 + 2 + 13 = 29 bytes, so it is
    // the dot and not the number that ends the message.
    return {QStringLiteral("send +OK 40 octets"), QStringLiteral("send Subject: ") + subject, QStringLiteral("send "),
            QStringLiteral("send body of ") + subject, QStringLiteral("send .")};
}

// A message whose body has the lines that POP3 dot-stuffs.
QByteArray dottedMessage(int i)
{
    // A line that starts with a dot goes over the wire with a second one in front, so that a lone
    // "." in the body does not end the message early. The run of 0 to 6 x varies the length from
    // message to message, and for i = 0, 7, 14 it leaves an empty line.
    return "From: a@example.org\r\nSubject: m" + QByteArray::number(i) + "\r\nMessage-ID: <" + QByteArray::number(i)
           + "@example.org>\r\n\r\nfirst\r\n.\r\n..\r\n.leading dot\r\n. and more\r\n" + QByteArray(i % 7, 'x')
           + "\r\nlast line\r\n";
}

// Dovecot notices a dropped connection on its own time; wait for the files to settle.
QStringList filesAfterSettling(const DovecotServer &server, int expected)
{
    // Looks at most 500 times, 20 ms apart, so for about ten seconds, and returns at once when the
    // count is already right. After that it returns whatever is there, so the caller still has to
    // check the count.
    for (int i = 0; i < 500 && server.messageFiles().size() != expected; ++i)
        QThread::msleep(20);
    return server.messageFiles();
}

}

TEST(PopClient, ReadsTheSeededMailboxWithTheRightFields)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::alternativeReply());
    server.addMessage(NetTest::bigReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    ASSERT_TRUE(c.pop.connectToServer()) << c.pop.lastErrorText().toStdString();
    EXPECT_EQ(c.pop.state(), PopClient::Connected);
    ASSERT_EQ(c.pop.messageCount(), 3);
    // The big message has 3000 lines of 72 bytes, so 216000 bytes of body.
    EXPECT_GT(c.pop.messageSize(2), 100000);

    const MailMessage plain = c.pop.retrieve(0);
    QStringList names;
    for (const auto &h : plain.headers())
        names << h.name;
    // The whole list is compared, so the names have to come in the order and the spelling in which
    // they were sent, with nothing added.
    EXPECT_EQ(names, (QStringList{"Received", "Reply-To", "From", "To", "Subject", "Message-ID", "Date", "Content-Type",
                                  "Content-Transfer-Encoding"}));
    // The name is looked up without regard to case, and the value keeps its quotes.
    EXPECT_EQ(plain.header(QStringLiteral("reply-to")), QStringLiteral("\"Hans Meier\" <hans@example.org>"));
    // The encoded words of the From field are decoded: =C3=B6 is ö, and the underscore stands for
    // a space.
    EXPECT_EQ(plain.from(), QStringLiteral("Jörg Ünger <joerg@example.org>"));
    EXPECT_EQ(plain.fromAddress(), QStringLiteral("joerg@example.org"));
    EXPECT_EQ(plain.to(), QStringLiteral("\"News\" <news@example.net>, other@example.net"));
    EXPECT_EQ(plain.subject(), QStringLiteral("Abmelden bitte – danke"));
    EXPECT_EQ(plain.messageId(), QStringLiteral("<1@example.org>"));
    // The "(EST)" after the offset is a comment and must not keep the date from being read.
    EXPECT_EQ(plain.date(), QDateTime(QDate(2004, 12, 14), QTime(10, 11, 12), Qt::OffsetFromUTC, -5 * 3600));
    EXPECT_EQ(plain.mainType(), QStringLiteral("text"));
    EXPECT_EQ(plain.contentType(), QStringLiteral("text/plain"));
    EXPECT_EQ(plain.bodyText(), QStringLiteral("Bitte streichen Sie mich. Grüße\r\n"));
    EXPECT_TRUE(plain.headerText().startsWith(QStringLiteral("Received: from mx.example.org")));
    // The header text ends with the last field, without the line break after it.
    EXPECT_TRUE(plain.headerText().endsWith(QStringLiteral("Content-Transfer-Encoding: quoted-printable")));

    const MailMessage alternative = c.pop.retrieve(1);
    EXPECT_EQ(alternative.mainType(), QStringLiteral("multipart"));
    // The line break before a boundary belongs to the boundary.
    EXPECT_EQ(alternative.partTexts(), (QStringList{QStringLiteral("Bitte aufnehmen ä"), QStringLiteral("<p>Bitte aufnehmen</p>")}));

    // Made just before the fetch, so it holds the signals of this one message. Their arguments are
    // the position, the percentage, the bytes read and the size from the list.
    QSignalSpy progress(&c.pop, &PopClient::progress);
    const MailMessage big = c.pop.retrieve(2);
    EXPECT_EQ(big.subject(), QStringLiteral("Big"));
    ASSERT_FALSE(progress.isEmpty());
    const QList<QVariant> last = progress.last();
    EXPECT_EQ(last.at(0).toInt(), 2);
    EXPECT_EQ(last.at(3).toLongLong(), c.pop.messageSize(2));
    EXPECT_EQ(last.at(1).toInt(), 100);
    // The bytes read are compared with what was seeded, so the count covers the message itself
    // without dot-stuffing or the closing dot.
    EXPECT_EQ(last.at(2).toLongLong(), NetTest::bigReply().size());

    c.pop.disconnectFromServer();
    EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
    EXPECT_EQ(server.messageFiles().size(), 3); // nothing marked, nothing deleted
}

TEST(PopClient, DeletionsTakeEffectAtLogoutOnly)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::alternativeReply());
    server.addMessage(NetTest::bigReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();

    // Marked, then the connection goes without a logout: nothing is deleted.
    {
        // Client goes out of scope without disconnectFromServer. POP3 removes marked messages at
        // QUIT, so dropping the connection has to leave the mailbox as it was.
        Client c(server);
        ASSERT_TRUE(c.pop.connectToServer());
        c.pop.deleteMessage(0);
        EXPECT_TRUE(c.pop.isMarkedForDeletion(0));
    }
    EXPECT_EQ(filesAfterSettling(server, 3).size(), 3);

    Client c(server);
    // Set up before connecting, or the change to Connecting would be missed.
    QSignalSpy states(&c.pop, &PopClient::stateChanged);
    ASSERT_TRUE(c.pop.connectToServer());
    c.pop.retrieve(0);
    c.pop.deleteMessage(0);
    c.pop.deleteMessage(2);
    EXPECT_EQ(c.pop.messageCount(), 3); // positions stay put until the logout
    // The deletions have been asked for by now, but the files stay until the logout.
    EXPECT_EQ(server.messageFiles().size(), 3);
    c.pop.disconnectFromServer();
    EXPECT_EQ(filesAfterSettling(server, 1).size(), 1);
    EXPECT_TRUE(c.lines.contains(QStringLiteral("QUIT")));
    QList<int> seen;
    for (const auto &s : states)
        seen << s.at(0).toInt();
    // Compared as a whole list, so a state reported twice or out of order fails as well.
    EXPECT_EQ(seen, (QList<int>{PopClient::Connecting, PopClient::Connected, PopClient::Disconnecting, PopClient::Disconnected}));

    Client again(server);
    ASSERT_TRUE(again.pop.connectToServer());
    // A new session numbers the mailbox afresh. Positions 0 and 2 are gone, so the message that
    // was at 1 is now at 0.
    ASSERT_EQ(again.pop.messageCount(), 1);
    EXPECT_EQ(again.pop.retrieve(0).subject(), QStringLiteral("Subscribe"));
}

TEST(PopClient, ReadsOverStlsWhateverTheCertificateAndSaysWhenItDidNotVerify)
{
    DovecotServer server;
    server.offerTls(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key")));
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::alternativeReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    for (const NetTest::OfferedTls &k : NetTest::offeredTlsCases()) {
        SCOPED_TRACE(k.name);
        // Static, so it holds beyond this client, and it has to be set before the client connects.
        // An empty string is what the untrusted case uses.
        CurlSession::setTrustedAuthorities(k.trusted ? NetTest::fixture(QStringLiteral("selfsigned.crt")) : QString());
        Client c(server);
        c.pop.setServer(k.host);
        ASSERT_TRUE(c.pop.connectToServer()) << c.pop.lastErrorText().toStdString();
        ASSERT_EQ(c.pop.messageCount(), 2);
        EXPECT_EQ(c.pop.retrieve(1).subject(), QStringLiteral("Subscribe"));
        c.pop.disconnectFromServer();
        const QString conversation = c.lines.join(QLatin1Char('\n'));
        // Offered among the capabilities, then taken once.
        EXPECT_EQ(c.lines.count(QStringLiteral("STLS")), 2) << conversation.toStdString();
        EXPECT_TRUE(c.lines.contains(QStringLiteral("QUIT")));

        // The note has to stand two lines after the STLS command, with the server's +OK between
        // them, and before the login. The login pattern takes USER as well as AUTH, as either may
        // start it.
        NetTest::expectUnverifiedNote(c.lines, k.unverified, QRegularExpression(QStringLiteral("^STLS$")),
                                      QRegularExpression(QStringLiteral("^(USER|AUTH) .*")));
    }
    // Puts the static setting back, so that later tests do not trust the self-signed certificate.
    CurlSession::setTrustedAuthorities(QString());
}

TEST(PopClient, RefusedLoginReturnsFalseWithoutRaising)
{
    DovecotServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server, QStringLiteral("wrong"));
    // Starts as true, so the check below shows that the call really returned false and did not
    // leave the variable alone.
    bool result = true;
    // A refused password is an answer and not a failure: nothing is raised, and the reason is left
    // in lastError and lastErrorText. A server that cannot be reached raises instead.
    EXPECT_EQ(errorOf([&] { result = c.pop.connectToServer(); }), 0);
    EXPECT_FALSE(result);
    EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
    EXPECT_EQ(c.pop.lastError(), NetErr::InvalidPassword);
    EXPECT_EQ(c.pop.lastErrorText(), QStringLiteral("Invalid Password"));
    // AUTH PLAIN sends a NUL, the name, a NUL and the password in base64, where a search for the
    // password itself would find nothing. The length 12 (1 + 5 + 1 + 5) has to be given, because
    // the text starts with a NUL.
    EXPECT_TRUE(NetTest::noLineHolds(c.lines, QString::fromLatin1(QByteArray("\0alice\0wrong", 12).toBase64())));
}

TEST(PopClient, MasksThePasswordOfAUserPassLogin)
{
    ScriptedServer server;
    // The CAPA answer offers USER and no SASL mechanism, so the client has to log in with USER and
    // PASS, where the password goes over as plain text.
    ASSERT_TRUE(server.start({QStringLiteral("send +OK ready"), QStringLiteral("recv"), QStringLiteral("send +OK"),
                              QStringLiteral("send USER"), QStringLiteral("send ."), QStringLiteral("recv"),
                              QStringLiteral("send +OK"), QStringLiteral("recv"), QStringLiteral("send +OK logged in"),
                              QStringLiteral("recv"), QStringLiteral("send +OK"), QStringLiteral("recv"),
                              QStringLiteral("send +OK 0 messages"), QStringLiteral("send ."), QStringLiteral("sleep 2000")}))
        << server.errorString().toStdString();
    Client c(server.port());
    c.pop.setUserName(QStringLiteral("alice"));
    c.pop.setPassword(QStringLiteral("pa55word"));
    ASSERT_TRUE(c.pop.connectToServer()) << c.lines.join('\n').toStdString();
    EXPECT_TRUE(c.lines.contains(QStringLiteral("USER alice")));
    EXPECT_TRUE(c.lines.contains(QStringLiteral("PASS ****"))) << c.lines.join('\n').toStdString();
    EXPECT_TRUE(NetTest::noLineHolds(c.lines, QStringLiteral("pa55word")));
    // The mask is for the log alone; the server still has to get the real password.
    EXPECT_TRUE(server.received().contains(QStringLiteral("PASS pa55word")));
    EXPECT_EQ(c.pop.messageCount(), 0);
}

TEST(PopClient, FailuresCarryTheirNumbers)
{
    // An empty script means that nothing listens, and the client is sent to a closed port.
    // expected is both the number raised and what lastError keeps afterwards.
    struct Case {
        const char *name;
        QStringList script; // empty: no server
        QString host;
        int expected;
    };
    // The first two cases never reach a server, the third connects and hears nothing, and the last
    // two break off after one command or at the greeting. An -ERR greeting counts as a protocol
    // error and not as a wrong password.
    const QList<Case> cases = {
        {"unknown host", {}, NetTest::unknownHost(), NetErr::HostNotFound},
        {"refused", {}, QStringLiteral("127.0.0.1"), NetErr::ConnectionRefused},
        {"no greeting", {QStringLiteral("sleep 10000")}, QStringLiteral("127.0.0.1"), NetErr::TimedOut},
        {"closes after CAPA", {QStringLiteral("send +OK ready"), QStringLiteral("recv"), QStringLiteral("close")},
         QStringLiteral("127.0.0.1"), NetErr::Disconnected},
        {"refuses at the greeting", {QStringLiteral("send -ERR too busy")}, QStringLiteral("127.0.0.1"), NetErr::Pop3ProtocolError},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedServer server;
        // Lives as long as this round of the loop. The unknown host gets this port too, but fails
        // at the name before the port matters.
        const ClosedPort closed;
        int port = closed.port();
        if (!k.script.isEmpty()) {
            ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
            port = server.port();
        }
        Client c(port);
        c.pop.setServer(k.host);
        c.pop.setUserName(QStringLiteral("alice"));
        c.pop.setPassword(QStringLiteral("secret"));
        // Shorter than the 10 from the constructor, so the case without a greeting ends well
        // before the server's long sleep is over.
        c.pop.setTimeout(1);
        EXPECT_EQ(errorOf([&] { c.pop.connectToServer(); }), k.expected);
        EXPECT_EQ(c.pop.lastError(), k.expected);
        EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
    }
}

TEST(PopClient, RefusedCommandsAndBadPositionsRaise)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    // Before the login the missing connection is what counts, not the position, though there are
    // no messages yet either.
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(0); }), NetErr::NotConnected);
    ASSERT_TRUE(c.pop.connectToServer());
    // With one message 0 is the sole valid position. A bad one raises and leaves the session
    // usable, as the calls below show.
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(1); }), NetErr::InvalidArgument);
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(-1); }), NetErr::InvalidArgument);
    c.pop.deleteMessage(0);
    c.pop.deleteMessage(0); // marking twice is marking once
    EXPECT_EQ(c.pop.state(), PopClient::Connected);
    // The server refuses to hand out a marked message.
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(0); }), NetErr::Pop3ProtocolError);
    // lastErrorText holds the server's own answer, -ERR included.
    EXPECT_TRUE(c.pop.lastErrorText().startsWith(QStringLiteral("-ERR"))) << c.pop.lastErrorText().toStdString();
    EXPECT_EQ(c.pop.state(), PopClient::Connected) << "the server answered for that message alone";
}

TEST(PopClient, WithoutTheListTheLoginOnlyChecksTheAccount)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::alternativeReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    // Has to be set before connecting, since the list is otherwise part of the login.
    c.pop.setListOnLogin(false);
    ASSERT_TRUE(c.pop.connectToServer());
    EXPECT_EQ(c.pop.messageCount(), 0);
    // Checked before the first retrieve, so it speaks for the login alone.
    EXPECT_TRUE(c.lines.filter(QRegularExpression(QStringLiteral("^LIST"))).isEmpty());
    // A count of 0 means here that no list was read, not that the mailbox is empty, so position 1
    // must not be turned down as out of range.
    EXPECT_EQ(c.pop.retrieve(1).subject(), QStringLiteral("Subscribe"));
}

TEST(PopClient, ProgressHandlerMayLetEventsRunButACallThereIsBusyAndCancelEndsTheFetch)
{
    // A server that stops in the middle of a message.
    ScriptedServer server;
    // After "line one" the server sleeps for 5000 before it goes on, so the fetch is still open
    // when the handler cancels it.
    ASSERT_TRUE(server.start({QStringLiteral("send +OK ready"), QStringLiteral("recv"), QStringLiteral("send +OK"),
                              QStringLiteral("send USER"), QStringLiteral("send ."), QStringLiteral("recv"),
                              QStringLiteral("send +OK"), QStringLiteral("recv"), QStringLiteral("send +OK logged in"),
                              QStringLiteral("recv"), QStringLiteral("send +OK"), QStringLiteral("recv"),
                              QStringLiteral("send +OK 1 messages"), QStringLiteral("send 1 5000"), QStringLiteral("send ."),
                              QStringLiteral("recv"), QStringLiteral("send +OK 5000 octets"), QStringLiteral("send Subject: slow"),
                              QStringLiteral("send "), QStringLiteral("send line one"), QStringLiteral("sleep 5000"),
                              QStringLiteral("send line two"), QStringLiteral("send .")}))
        << server.errorString().toStdString();
    Client c(server.port());
    c.pop.setUserName(QStringLiteral("alice"));
    c.pop.setPassword(QStringLiteral("secret"));
    ASSERT_TRUE(c.pop.connectToServer()) << c.lines.join('\n').toStdString();
    ASSERT_EQ(c.pop.messageCount(), 1);

    int busy = 0;
    bool cancelled = false;
    QObject::connect(&c.pop, &PopClient::progress, [&] {
        // Runs events in the middle of a fetch, as a handler that keeps a window alive would.
        QCoreApplication::processEvents();
        if (cancelled)
            return;
        // Set before the nested call, so a further progress signal returns above and the retrieve
        // and the cancel happen once.
        cancelled = true;
        // The outer retrieve still owns the connection, so this one has to raise at once and not
        // send a command into the open answer.
        busy = errorOf([&] { c.pop.retrieve(0); });
        c.pop.cancel();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(0); }), NetErr::Interrupted);
    // Shorter than the server's sleep: the cancel has to end the wait itself and not be noticed
    // with the next line.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(busy, NetErr::Busy);
    EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
    EXPECT_FALSE(c.lines.contains(QStringLiteral("QUIT"))); // cancelled: no logout
}

TEST(PopClient, PipelinedRetrievalHandsOutEveryMessageWhole)
{
    // More messages than RETR commands go ahead at once, with lines that go dot-stuffed.
    const int count = PopClient::Window * 2 + 20;
    DovecotServer server;
    for (int i = 0; i < count; ++i)
        server.addMessage(dottedMessage(i));
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    ASSERT_TRUE(c.pop.connectToServer()) << c.pop.lastErrorText().toStdString();
    ASSERT_EQ(c.pop.messageCount(), count);
    QSignalSpy progress(&c.pop, &PopClient::progress);
    for (int i = 0; i < count; ++i) {
        const MailMessage m = c.pop.retrieve(i);
        // raw() equal to the seeded bytes shows that the doubled dots were taken off and that no
        // message ran into the next.
        ASSERT_EQ(m.raw(), dottedMessage(i)) << "message " << i;
        EXPECT_EQ(m.subject(), QStringLiteral("m%1").arg(i));
        ASSERT_FALSE(progress.isEmpty());
        // Progress has to be reported for the message asked for, up to 100 percent, even when its
        // bytes were read ahead during an earlier call.
        EXPECT_EQ(progress.last().at(0).toInt(), i);
        EXPECT_EQ(progress.last().at(1).toInt(), 100);
        EXPECT_EQ(progress.last().at(2).toLongLong(), dottedMessage(i).size());
        if (i == 0) { // the commands of the next messages went out before the first answer came
            // "RETR" with the number Window is the last command of the first batch. It has to be
            // in the log before the first "+OK ... octets" line, or the client waited for an
            // answer in between.
            const qsizetype ahead = c.lines.indexOf(QStringLiteral("RETR %1").arg(PopClient::Window));
            ASSERT_GE(ahead, 0) << c.lines.join('\n').toStdString();
            EXPECT_LT(ahead, c.lines.indexOf(QRegularExpression(QStringLiteral("^\\+OK .*octets"))));
        }
    }
    EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^RETR "))).size(), count) << "each message asked for once";
    EXPECT_TRUE(NetTest::noLineHolds(c.lines, QStringLiteral("leading dot"))) << "body lines stay out of the log";
    c.pop.disconnectFromServer();
    EXPECT_EQ(c.pop.lastError(), 0);
}

TEST(PopClient, MessagesAskedOutOfOrderAndMarksMadeWithAnswersUnderWay)
{
    // More than one window, so the order below can jump past what the first batch asked for.
    const int count = PopClient::Window + 30;
    DovecotServer server;
    for (int i = 0; i < count; ++i)
        server.addMessage(dottedMessage(i));
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    ASSERT_TRUE(c.pop.connectToServer());
    // Read ahead, skipped, behind the read-ahead, past the window, and back.
    for (const int i : {0, 5, 2, 1, 60, count - 1, 3, 61, 4, 30})
        ASSERT_EQ(c.pop.retrieve(i).raw(), dottedMessage(i)) << "message " << i;
    // Marks while RETR answers are still under way, then the logout with more of them.
    c.pop.deleteMessage(0);
    // Position 62 has not been handed out by now, unlike its neighbours 60 and 61.
    c.pop.deleteMessage(62);
    // The marks' own answers come in between those of the RETR commands, and a client that lost
    // count would hand out the wrong message here.
    EXPECT_EQ(c.pop.retrieve(63).raw(), dottedMessage(63));
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(62); }), NetErr::Pop3ProtocolError) << "the server keeps a marked message";
    EXPECT_EQ(c.pop.state(), PopClient::Connected) << "the session goes on past a refused message";
    // The logout applies the marks.
    c.pop.disconnectFromServer();
    // The text is Dovecot's answer to QUIT after deletions. As the last line it shows that the
    // client read through the answers still under way before it closed.
    EXPECT_EQ(c.lines.last(), QStringLiteral("+OK Logging out, messages deleted.")) << c.lines.mid(c.lines.size() - 3).join('\n').toStdString();
    ASSERT_EQ(filesAfterSettling(server, count - 2).size(), count - 2);

    Client again(server);
    ASSERT_TRUE(again.pop.connectToServer());
    ASSERT_EQ(again.pop.messageCount(), count - 2);
    // With 0 and 62 gone, the old position 1 is now 0 and the old 63 is now 61, as both deleted
    // messages stood before it.
    EXPECT_EQ(again.pop.retrieve(0).raw(), dottedMessage(1));
    EXPECT_EQ(again.pop.retrieve(61).raw(), dottedMessage(63));
    // The retrieves above have sent commands ahead, so this mark and the logout again meet answers
    // that nobody asked for yet.
    again.pop.deleteMessage(1);
    again.pop.disconnectFromServer();
    EXPECT_TRUE(again.lines.contains(QStringLiteral("QUIT")));
    EXPECT_EQ(filesAfterSettling(server, count - 3).size(), count - 3) << "the logout with answers under way applies the mark";
}

TEST(PopClient, ARefusedMessageInAPipelinedWindowIsRaisedWhenAskedFor)
{
    ScriptedServer server;
    QStringList script = scriptedLogin(true, {40, 40, 40});
    // Three waits before the first answer: the script goes on when RETR 1, 2 and 3 have all come,
    // which a client without read-ahead would never send.
    script << QStringLiteral("recv") << QStringLiteral("recv") << QStringLiteral("recv");
    // The refusal is a single line without a closing dot. A client that read on to a dot would
    // swallow the third message.
    script << scriptedMessage(QStringLiteral("one")) << QStringLiteral("send -ERR Message 2 is gone")
           << scriptedMessage(QStringLiteral("three"));
    script << QStringLiteral("recv") << QStringLiteral("send +OK bye");
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    Client c(server.port());
    c.pop.setUserName(QStringLiteral("alice"));
    c.pop.setPassword(QStringLiteral("secret"));
    ASSERT_TRUE(c.pop.connectToServer()) << c.lines.join('\n').toStdString();
    EXPECT_EQ(c.pop.retrieve(0).subject(), QStringLiteral("one"));
    // The refusal of position 1 is read on the way to this message. It has to be kept for its own
    // position and not raised here.
    EXPECT_EQ(c.pop.retrieve(2).subject(), QStringLiteral("three")) << "past the refused one";
    EXPECT_EQ(c.pop.state(), PopClient::Connected);
    // Raised from what was kept: the received commands below show RETR 2 once, so the server is
    // not asked again.
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(1); }), NetErr::Pop3ProtocolError);
    EXPECT_EQ(c.pop.lastErrorText(), QStringLiteral("-ERR Message 2 is gone"));
    EXPECT_EQ(c.pop.state(), PopClient::Connected) << "the session goes on past a refused message";
    c.pop.disconnectFromServer();
    EXPECT_EQ(server.received().mid(4), (QStringList{"LIST", "RETR 1", "RETR 2", "RETR 3", "QUIT"}));
}

TEST(PopClient, WithoutPipeliningOneCommandAtATime)
{
    ScriptedServer server;
    // CAPA does not name PIPELINING, so each recv below is followed by its answer. A command sent
    // early would show in the log before the answer to the one before it.
    QStringList script = scriptedLogin(false, {40, 40});
    script << QStringLiteral("recv") << scriptedMessage(QStringLiteral("one")) << QStringLiteral("recv")
           << scriptedMessage(QStringLiteral("two")) << QStringLiteral("recv") << QStringLiteral("send +OK")
           << QStringLiteral("recv") << QStringLiteral("send +OK bye");
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    Client c(server.port());
    c.pop.setUserName(QStringLiteral("alice"));
    c.pop.setPassword(QStringLiteral("secret"));
    ASSERT_TRUE(c.pop.connectToServer());
    EXPECT_EQ(c.pop.retrieve(0).bodyText(), QStringLiteral("body of one\r\n"));
    EXPECT_EQ(c.pop.retrieve(1).subject(), QStringLiteral("two"));
    c.pop.deleteMessage(1);
    c.pop.disconnectFromServer();
    EXPECT_EQ(c.pop.lastError(), 0);
    const QStringList exchange = c.lines.mid(c.lines.indexOf(QStringLiteral("RETR 1")));
    // Commands and answers alternate strictly, and the mark is answered before QUIT goes out. The
    // lines of the messages and their closing dots are not in the log.
    EXPECT_EQ(exchange, (QStringList{"RETR 1", "+OK 40 octets", "RETR 2", "+OK 40 octets", "DELE 2", "+OK", "QUIT", "+OK bye"}));
}

TEST(PopClient, AConnectionDroppedInAMessageGivesTheSocketError)
{
    struct Case {
        const char *name;
        bool pipelining;
        int cutAt; // the message the server stops in; those before it come whole
    };
    // The first case breaks off in the message being asked for, the second in one that was
    // requested ahead, after a whole message.
    for (const Case &k : {Case{"one at a time", false, 0}, Case{"read ahead", true, 1}}) {
        SCOPED_TRACE(k.name);
        ScriptedServer server;
        // The sizes add up to 5040, and the second message is the one cut in the read-ahead case.
        QStringList script = scriptedLogin(k.pipelining, {40, 5000});
        script << QStringLiteral("recv");
        // With pipelining both RETR commands come before the first answer, so a second recv is
        // needed.
        if (k.cutAt == 1)
            script << QStringLiteral("recv") << scriptedMessage(QStringLiteral("one"));
        // One body line and no closing dot, so what has come so far is not a message.
        script << QStringLiteral("send +OK 5000 octets") << QStringLiteral("send Subject: cut") << QStringLiteral("send ")
               << QStringLiteral("send line one") << QStringLiteral("close");
        ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
        Client c(server.port());
        c.pop.setUserName(QStringLiteral("alice"));
        c.pop.setPassword(QStringLiteral("secret"));
        ASSERT_TRUE(c.pop.connectToServer());
        if (k.cutAt == 1) {
            EXPECT_EQ(c.pop.retrieve(0).subject(), QStringLiteral("one"));
        }
        // The cut message is not handed out as if it were whole; the call raises the error of the
        // lost connection.
        EXPECT_EQ(errorOf([&] { c.pop.retrieve(k.cutAt); }), NetErr::Disconnected);
        EXPECT_EQ(c.pop.lastError(), NetErr::Disconnected);
        EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
    }
}

TEST(PopClient, MoreCommandsGoOutWhileHalfTheWindowIsStillUnanswered)
{
    // The server answers part of the window, then waits for a command beyond it: a client that
    // tops up its window only once it has run dry would wait for ever.
    const int count = PopClient::Window + 10;
    ScriptedServer server;
    QStringList script = scriptedLogin(true, QList<int>(count, 40));
    // Waits until the client has asked for the whole first window.
    script << QStringLiteral("recvuntil RETR %1").arg(PopClient::Window);
    // Answers five more than half the window. If Window is even, Window / 2 - 5 commands are then
    // still unanswered when the script starts to wait for the next one.
    for (int i = 1; i <= PopClient::Window / 2 + 5; ++i)
        script << scriptedMessage(QStringLiteral("m%1").arg(i));
    script << QStringLiteral("recvuntil RETR %1").arg(PopClient::Window + 1);
    // Starts right after the last number of the loop above, so each message is answered once and
    // in order.
    for (int i = PopClient::Window / 2 + 6; i <= count; ++i)
        script << scriptedMessage(QStringLiteral("m%1").arg(i));
    script << QStringLiteral("recvuntil QUIT") << QStringLiteral("send +OK bye");
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    Client c(server.port());
    c.pop.setUserName(QStringLiteral("alice"));
    c.pop.setPassword(QStringLiteral("secret"));
    // A client that does not top up in time then fails after a short wait.
    c.pop.setTimeout(3);
    ASSERT_TRUE(c.pop.connectToServer());
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(c.pop.retrieve(i).subject(), QStringLiteral("m%1").arg(i + 1));
    c.pop.disconnectFromServer();
    EXPECT_EQ(c.pop.lastError(), 0);
}

TEST(PopClient, MessagesReadBeforeTheServerHungUpAreHandedOut)
{
    ScriptedServer server;
    QStringList script = scriptedLogin(true, {40, 40, 40});
    // Lets the three RETR commands arrive first, so all the answers go out in one go before the
    // close.
    script << QStringLiteral("recvuntil RETR 3");
    for (const char *subject : {"one", "two", "three"})
        script << scriptedMessage(QString::fromLatin1(subject));
    script << QStringLiteral("close");
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    Client c(server.port());
    c.pop.setUserName(QStringLiteral("alice"));
    c.pop.setPassword(QStringLiteral("secret"));
    ASSERT_TRUE(c.pop.connectToServer());
    EXPECT_EQ(c.pop.retrieve(0).subject(), QStringLiteral("one"));
    // The other two came with the first; then the server hung up.
    QElapsedTimer waited;
    waited.start();
    // No events are run while waiting, so the hang-up has to show in state() without them. The
    // wait ends after 5000 ms if it does not.
    while (c.pop.state() == PopClient::Connected && waited.elapsed() < 5000)
        QThread::msleep(10);
    ASSERT_EQ(c.pop.state(), PopClient::Disconnected);
    // Messages that came whole are handed out although the state is Disconnected, so retrieve has
    // to look at what it holds before it asks for a connection.
    EXPECT_EQ(c.pop.retrieve(1).subject(), QStringLiteral("two"));
    EXPECT_EQ(c.pop.retrieve(2).subject(), QStringLiteral("three"));
    // Message 0 was handed out before and is no longer held, so this call would need the server.
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(0); }), NetErr::NotConnected) << "nothing more comes";
}

// What the server sends is held by bytes, whatever it says or sends: a message the list gives
// past the size limit is never asked for (the session goes on), one that comes past it or a list
// that never ends closes the connection there (no QUIT: no mark takes effect), and the commands
// sent ahead hold the read-ahead bytes by the list's sizes.
TEST(PopClient, WhatTheServerSendsIsHeldByBytes)
{
    // The first number is the most one message, or the list, may take in bytes; the second is how
    // many bytes of messages may be requested ahead.
    const ReadLimits limits{1000, 100};
    // check runs after a login that succeeded, with the client still connected and the rest of the
    // script ahead of it.
    struct Case {
        const char *name;
        QStringList script; // after the login
        QList<int> sizes;   // the list's
        std::function<void(Client &)> check;
    };
    const QList<Case> cases = {
        {"a message the list gives past the limit",
         QStringList{QStringLiteral("recv"), QStringLiteral("recv")} + scriptedMessage(QStringLiteral("one"))
             + scriptedMessage(QStringLiteral("three")) + QStringList{QStringLiteral("recv"), QStringLiteral("send +OK bye")},
         {40, 5000, 40},
         [&](Client &c) {
             // The first and third messages add up to 80 bytes, within the 100, so RETR 1 and RETR
             // 3 go out together and the script waits for both before it answers.
             EXPECT_EQ(c.pop.retrieve(0).subject(), QStringLiteral("one"));
             EXPECT_EQ(errorOf([&] { c.pop.retrieve(1); }), NetErr::MessageTooLarge);
             // The text names the server's number 2 for position 1, and the size 5000 from the
             // list, as no byte of the message has come.
             EXPECT_EQ(c.pop.lastErrorText(), limits.toldTooLarge(2, 5000));
             EXPECT_EQ(c.pop.state(), PopClient::Connected);
             EXPECT_EQ(c.pop.retrieve(2).subject(), QStringLiteral("three"));
             c.pop.disconnectFromServer();
             EXPECT_TRUE(c.lines.filter(QStringLiteral("RETR 2")).isEmpty()) << c.lines.join('\n').toStdString();
         }},
        {"a message that never ends",
         {QStringLiteral("recv"), QStringLiteral("send +OK 40 octets"), QStringLiteral("flood never the end")},
         {40},
         [&](Client &c) {
             // The list gives 40 bytes, so the message is asked for. It is the bytes that really
             // come that run past 1000, which shows that the list is not believed.
             EXPECT_EQ(errorOf([&] { c.pop.retrieve(0); }), NetErr::MessageTooLarge);
             EXPECT_EQ(c.pop.lastErrorText(), limits.cameTooLarge(1));
             EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
             // A logout would apply the marks, and behind an answer that never ends its own answer
             // could not be read.
             EXPECT_TRUE(c.lines.filter(QStringLiteral("QUIT")).isEmpty());
         }},
        {"a line that never ends",
         {QStringLiteral("recv"), QStringLiteral("send +OK 40 octets"), QStringLiteral("floodraw never the end")},
         {40},
         [&](Client &c) {
             // The flood has no line breaks here, so the bytes have to be counted while a line is
             // still growing and not when it is complete.
             EXPECT_EQ(errorOf([&] { c.pop.retrieve(0); }), NetErr::MessageTooLarge);
             EXPECT_EQ(c.pop.lastErrorText(), limits.cameTooLarge(1));
         }},
        {"commands sent ahead within the read-ahead bytes",
         QStringList{QStringLiteral("recv")} + scriptedMessage(QStringLiteral("one")) + QStringList{QStringLiteral("recv")}
             + scriptedMessage(QStringLiteral("two")) + QStringList{QStringLiteral("recv")}
             + scriptedMessage(QStringLiteral("three")) + QStringList{QStringLiteral("recv"), QStringLiteral("send +OK bye")},
         {60, 60, 60},
         [&](Client &c) {
             const QStringList subjects = {"one", "two", "three"};
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(c.pop.retrieve(i).subject(), subjects[i]);
             c.pop.disconnectFromServer();
             // Two messages of 60 bytes are past the 100 bytes: each command waits for the answer before it.
             const QStringList exchange = c.lines.mid(c.lines.indexOf(QStringLiteral("RETR 1")));
             // The answers say 40 octets but the list says 60, and it is the list that counts: 60
             // + 60 = 120 is past 100, while at 40 each two would have fitted.
             EXPECT_EQ(exchange.filter(QRegularExpression(QStringLiteral("^(RETR|\\+OK 40)"))),
                       (QStringList{"RETR 1", "+OK 40 octets", "RETR 2", "+OK 40 octets", "RETR 3", "+OK 40 octets"}));
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedServer server;
        // PIPELINING is offered in all the cases, so where commands wait for each other it is due
        // to the byte limit.
        ASSERT_TRUE(server.start(scriptedLogin(true, k.sizes) + k.script)) << server.errorString().toStdString();
        Client c(server.port());
        c.pop.setUserName(QStringLiteral("alice"));
        c.pop.setPassword(QStringLiteral("secret"));
        // Set before connecting, because the list read during the login is held to the limit as
        // well.
        c.pop.setReadLimits(limits);
        ASSERT_TRUE(c.pop.connectToServer()) << c.lines.join('\n').toStdString();
        k.check(c);
    }

    // A list of messages that never ends.
    ScriptedServer server;
    QStringList script = scriptedLogin(true, {});
    // Without the dot the list stays open, and the flood then repeats a valid entry without end.
    script.removeLast(); // its closing dot
    script << QStringLiteral("flood 1 40");
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    Client c(server.port());
    c.pop.setUserName(QStringLiteral("alice"));
    c.pop.setPassword(QStringLiteral("secret"));
    c.pop.setReadLimits(limits);
    // The list is part of the login, so connectToServer itself raises here.
    EXPECT_EQ(errorOf([&] { c.pop.connectToServer(); }), NetErr::MessageTooLarge);
    EXPECT_EQ(c.pop.lastErrorText(), QStringLiteral("The server's list of messages went on past 1000 bytes."));
    EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
}

// A message left on the server for its size is named by its headers, where the server offers TOP.
TEST(PopClient, NamesAMessageByItsHeadersWithoutFetchingIt)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::bigReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    // The plain reply is well below 1000 bytes and the big one far above, so one may be fetched
    // and the other may not.
    c.pop.setReadLimits({1000, 100});
    ASSERT_TRUE(c.pop.connectToServer());
    EXPECT_FALSE(c.pop.mayFetch(c.pop.messageSize(1)));
    // Position 1 goes out as "TOP 2 0": message number 2 with no lines of its body.
    const MailMessage named = c.pop.retrieveHeaders(1);
    EXPECT_EQ(named.subject(), QStringLiteral("Big"));
    EXPECT_EQ(named.from(), QStringLiteral("big@example.org"));
    EXPECT_TRUE(named.bodyText().isEmpty());
    // An ordinary fetch after the TOP shows that its answer was read to the end and the session is
    // still in step.
    EXPECT_EQ(c.pop.retrieve(0).subject(), QStringLiteral("Abmelden bitte – danke"));
    c.pop.disconnectFromServer();
    EXPECT_EQ(c.pop.lastError(), 0);
    EXPECT_TRUE(c.lines.contains(QStringLiteral("TOP 2 0")));
    EXPECT_TRUE(c.lines.filter(QStringLiteral("RETR 2")).isEmpty());

    // A server whose CAPA does not list TOP is not asked.
    ScriptedServer plain;
    // The script has no step for a TOP: after the login it expects QUIT next.
    ASSERT_TRUE(plain.start(scriptedLogin(true, {5000}) + QStringList{QStringLiteral("recv"), QStringLiteral("send +OK bye")}))
        << plain.errorString().toStdString();
    Client d(plain.port());
    d.pop.setUserName(QStringLiteral("alice"));
    d.pop.setPassword(QStringLiteral("secret"));
    d.pop.setReadLimits({1000, 100});
    ASSERT_TRUE(d.pop.connectToServer());
    // Without TOP an empty message comes back and nothing is raised, so a caller has to be ready
    // for missing headers.
    EXPECT_TRUE(d.pop.retrieveHeaders(0).headers().isEmpty());
    d.pop.disconnectFromServer();
    // From LIST on the server got nothing but QUIT, so the client did not fall back on RETR
    // either.
    EXPECT_EQ(plain.received().mid(4), (QStringList{"LIST", "QUIT"}));
}
