/*
 * Drives an SmtpPipeline against servers on loopback and checks both what the caller is told and
 * what went over the wire. SmtpServer takes real mail and lists what it received, while
 * ScriptedServer plays a fixed list of send, recv, sleep and close steps, so that refusals,
 * silence and broken replies come at a chosen point. The usual path is open(), submit() for a
 * ticket, waitFor() for that ticket's Result, then quit(), after which the server's record is
 * compared. Errors of open() and submit() are thrown, and errorOf turns them into numbers; what
 * becomes of a submitted message is told in its Result.
 */
#include "platform/net/SmtpPipeline.h"

#include "platform/net/NetError.h"
#include "platform/net/NetProxy.h"
#include "support/Servers.h"
#include "support/TryCheck.h"
#include "NetTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using NetTest::errorOf;

namespace {

// A client on the given port of loopback, with every line it reports kept.
struct Client {
    SmtpPipeline smtp;
    QStringList lines;

    // The connected lambda holds this, so a Client has to stay at the address where it was built.
    // The timeout is in seconds: ten is far more than a loopback exchange takes, and tests that
    // wait for silence set one second instead.
    explicit Client(int port)
    {
        QObject::connect(&smtp, &SmtpPipeline::protocolLine, [this](const QString &l) { lines << l; });
        smtp.setServer(QStringLiteral("127.0.0.1"), port);
        smtp.setTimeout(10);
    }
    // Used as the message of failed checks, so that a failure shows the whole dialogue up to that
    // point.
    QString transcript() const { return lines.join(QLatin1Char('\n')); }
    // The lines from the first that starts with the given text, as many as asked.
    QStringList linesFrom(const QString &start, int count) const
    {
        // The first match decides, so on a connection with several messages this gives the start
        // of the first one. mid() stops at the end of the list, which means the result can be
        // shorter than count, and it is empty when nothing matches.
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(start))
                return lines.mid(i, count);
        }
        return {};
    }
};

QByteArray message(int i, const QByteArray &body)
{
    return "From: news@example.org\r\nTo: m" + QByteArray::number(i) + "@example.org\r\nSubject: Issue "
        + QByteArray::number(i) + "\r\n\r\n" + body;
}

// The opening steps of a scripted session: the server's 220, one line read (the client's EHLO),
// and a two-line reply. The hyphen in 250- says that more lines follow, the space in the last one
// ends the reply. A script added after this starts with the client's MAIL FROM.
const QStringList Greeting = {QStringLiteral("send 220 ready"), QStringLiteral("recv"),
                              QStringLiteral("send 250-scripted"), QStringLiteral("send 250 PIPELINING")};
// The same opening without PIPELINING, which makes the client wait for a reply after each command.
// Scripts built on it must alternate recv and send; three recv steps in a row would leave both
// sides waiting.
const QStringList LockStepGreeting = {QStringLiteral("send 220 ready"), QStringLiteral("recv"),
                                      QStringLiteral("send 250 scripted")};

// The bar separates steps, so a step's own text cannot contain one. "recv|send 250 ok" becomes the
// two steps "recv" and "send 250 ok".
QStringList steps(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char('|'));
}

}

// toSmtpData is tested by itself, without a connection. It does two jobs in one pass over the
// content: every line end becomes CR LF, and a dot at the start of a line is doubled, because a
// line holding a single dot is how SMTP marks the end of a message.
TEST(SmtpPipeline, ConversionForTheWireChangesOnlyWhatMust)
{
    struct Case {
        const char *why;
        QByteArray in;
        QByteArray out;
    };
    // The cases where both jobs meet need the most care. In "a\n.b" the bare LF starts a new line,
    // so the dot after it counts as leading and the result is "a\r\n..b\r\n". In "a\r\r\nb\r\n"
    // the first CR has no LF behind it and ends a line alone; the CR LF that follows then ends an
    // empty line.
    const QList<Case> cases = {
        {"a clean message goes as it is", "A: b\r\n\r\nText\r\n", "A: b\r\n\r\nText\r\n"},
        {"nothing stays nothing", "", ""},
        {"a bare LF ends a line", "a\nb\n", "a\r\nb\r\n"},
        {"a bare CR ends a line", "a\rb\r\n", "a\r\nb\r\n"},
        {"CR CR LF is two line ends", "a\r\r\nb\r\n", "a\r\n\r\nb\r\n"},
        {"a leading dot is doubled", ".a\r\nb\r\n.\r\n..c\r\n", "..a\r\nb\r\n..\r\n...c\r\n"},
        {"a dot after a bare LF too", "a\n.b", "a\r\n..b\r\n"},
        {"a dot inside a line is kept", "a.b\r\n", "a.b\r\n"},
        {"the last line gets its end", "a\r\nb", "a\r\nb\r\n"},
        {"8-bit bytes pass", "\xc3\xa4\r\n", "\xc3\xa4\r\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(SmtpPipeline::toSmtpData(k.in), k.out);
    }
    // No copy for the common case.
    const QByteArray clean = QByteArray("Subject: x\r\n\r\n").repeated(1000);
    // An equality check would also pass for a copy. isSharedWith passes when both QByteArrays
    // point to the same data, so a conversion that rebuilds an unchanged message fails here.
    EXPECT_TRUE(SmtpPipeline::toSmtpData(clean).isSharedWith(clean));
}

// Sends the same three messages through a server with PIPELINING and one without, since the two
// take different paths in the client but must deliver the same bytes in the same order.
TEST(SmtpPipeline, SendsManyMessagesByteExactWithAndWithoutPipelining)
{
    // The first body has lines that start with dots, among them a single dot that would end the
    // message early if it were not doubled. The second needs its line ends repaired and its last
    // line ended. The third holds 8-bit bytes and 1000 lines of 40 bytes, about 40,000 bytes in
    // one message.
    const QList<QByteArray> bodies = {
        "Line one\r\n.starts with a dot\r\n.\r\n..two dots\r\nend\r\n",
        "bare LF\nand bare CR\rend without line end",
        "\xc3\x84 8-bit text\r\n" + QByteArray("0123456789 .abcdefghijklmnopqrstuvwxyz\r\n").repeated(1000),
    };
    for (const bool pipelining : {true, false}) {
        SCOPED_TRACE(pipelining ? "pipelining" : "lock-step");
        SmtpServer server;
        SmtpServer::Options options;
        options.pipelining = pipelining;
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        Client c(server.port());
        // The spy has to be connected before the first submit(), so that it records messageDone
        // from the first message on.
        QSignalSpy done(&c.smtp, &SmtpPipeline::messageDone);
        c.smtp.open();
        EXPECT_TRUE(c.smtp.isOpen());
        EXPECT_EQ(c.smtp.pipelining(), pipelining);
        QList<int> tickets;
        for (int i = 0; i < bodies.size(); ++i)
            tickets << c.smtp.submit("news@example.org", {"m" + QByteArray::number(i) + "@example.org"}, message(i, bodies[i]));
        // A new client counts its tickets from 1. Number 0 is left for the session itself, as in
        // takeLines(0).
        EXPECT_EQ(tickets, (QList<int>{1, 2, 3}));
        // submit() returns before the message is answered, so the three still count as under way.
        // The waits below bring the number down to 0.
        EXPECT_EQ(c.smtp.inFlight(), 3);
        for (int t : tickets) {
            const SmtpPipeline::Result r = c.smtp.waitFor(t);
            EXPECT_TRUE(r.ok) << t << ": " << r.errorNumber << " " << r.errorText.toStdString();
        }
        EXPECT_EQ(c.smtp.inFlight(), 0);
        c.smtp.quit();
        EXPECT_FALSE(c.smtp.isOpen());
        EXPECT_EQ(c.smtp.lastErrorNumber(), 0) << c.smtp.lastErrorText().toStdString();

        // The list is read once three messages are known to be in it, because the indexes 0 to 2
        // are used without a further check.
        ASSERT_TRUE(server.waitForMessages(3));
        const auto received = server.messages();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(received[i].mailFrom, QStringLiteral("news@example.org"));
            EXPECT_EQ(received[i].recipients, QStringList{QStringLiteral("m%1@example.org").arg(i)});
        }
        // The doubled dots are gone again on the server's side, so the first and third bodies must
        // match what was submitted byte for byte. The second must differ from its input in just
        // its line ends: LF and CR have become CR LF, and one was added at the end.
        EXPECT_EQ(received[0].data, message(0, bodies[0]));
        EXPECT_EQ(received[1].data, message(1, "bare LF\r\nand bare CR\r\nend without line end\r\n"));
        EXPECT_EQ(received[2].data, message(2, bodies[2]));

        ASSERT_EQ(done.size(), 3);
        // The signal's first argument is the ticket and its second whether the message was taken.
        // Checking i + 1 at place i shows that the signals came once per message and in the order
        // of submission.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(done[i].at(0).toInt(), i + 1);
            EXPECT_TRUE(done[i].at(1).toBool());
        }
        // One EHLO for three messages shows that they shared a connection and that its greeting
        // was not repeated between them.
        EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^EHLO "))).size(), 1) << c.transcript().toStdString();
        EXPECT_TRUE(c.lines.contains(QStringLiteral("QUIT")));
        EXPECT_TRUE(c.lines.contains(QStringLiteral("221 Bye")));
        // With PIPELINING a message's commands go out before their replies come; without,
        // each waits for the reply to the one before.
        const QStringList first = c.linesFrom(QStringLiteral("MAIL FROM:"), 4);
        const QString mailFrom = QStringLiteral("MAIL FROM:<news@example.org>");
        const QStringList expected = pipelining
            ? QStringList{mailFrom, QStringLiteral("RCPT TO:<m0@example.org>"), QStringLiteral("DATA"), QStringLiteral("250 OK")}
            : QStringList{mailFrom, QStringLiteral("250 OK"),
                          QStringLiteral("RCPT TO:<m0@example.org>"), QStringLiteral("250 OK")};
        EXPECT_EQ(first.join('\n'), expected.join('\n')) << c.transcript().toStdString();
    }
}

// A message in pieces reaches the server as the whole would: a piece many messages share (larger
// than the client hands the connection at a time) goes out for each of them, a piece that starts
// with a dot has it doubled, and pieces that do not each end a line are taken as one. In the clear
// (where the client writes to the system itself), over STARTTLS, with PIPELINING and without.
TEST(SmtpPipeline, MessagesInPiecesGoOutAsTheWhole)
{
    // The encoded line is 76 characters and its CR LF makes 78 bytes, the divisor here. The
    // integer division drops less than one line and seven are added, so the piece is longer than
    // four output slices and cannot leave in a single one.
    const QByteArray shared = QByteArray("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0\r\n")
                                  .repeated(4 * int(SmtpPipeline::OutputSlice) / 78 + 7);
    // The same shared piece is in each message, so a client that used it up or changed it while
    // sending the first would spoil the later ones. The second message has its leading dot at a
    // piece boundary and ends without a line end. In the fourth the boundary falls inside a line,
    // "no line end" plus " goes on", where no CR LF may be put in.
    const QList<QByteArrayList> messages = {
        {message(0, "See the file.\r\n"), shared, "--end--\r\n"},
        {message(1, "A piece that starts with a dot:\r\n"), ".dot\r\n" + shared, "end"},
        {message(2, "See the file.\r\n"), shared, "--end--\r\n"},
        {message(3, "no line end"), " goes on\r\n" + shared},
    };
    struct Road {
        const char *name;
        bool pipelining;
        bool tls;
    } const roads[] = {{"in the clear, pipelining", true, false},
                       {"in the clear, lock-step", false, false},
                       {"over STARTTLS, pipelining", true, true}};
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        SmtpServer server;
        SmtpServer::Options options;
        options.pipelining = road.pipelining;
        if (road.tls) {
            options.tlsCertificate = NetTest::fixture(QStringLiteral("selfsigned.crt"));
            options.tlsKey = NetTest::fixture(QStringLiteral("selfsigned.key"));
        }
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.open();
        // No trust was set up for the self-signed certificate, and the connection is still
        // expected to be encrypted whenever the server offers STARTTLS.
        EXPECT_EQ(c.smtp.encrypted(), road.tls);
        QList<int> tickets;
        for (int i = 0; i < messages.size(); ++i)
            tickets << c.smtp.submit("news@example.org", {"m" + QByteArray::number(i) + "@example.org"}, messages[i]);
        for (int t : tickets) {
            const SmtpPipeline::Result r = c.smtp.waitFor(t);
            EXPECT_TRUE(r.ok) << t << ": " << r.errorNumber << " " << r.errorText.toStdString();
        }
        c.smtp.quit();
        ASSERT_TRUE(server.waitForMessages(int(messages.size())));
        const auto received = server.messages();
        for (int i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE(i);
            // The expected content is the plain join of the pieces. The line end added below
            // applies to the second message, whose last piece is "end"; the others end in CR LF
            // already.
            QByteArray expected = messages[i].join();
            if (!expected.endsWith("\r\n"))
                expected += "\r\n";
            // The contents are compared inside EXPECT_TRUE and the sizes are printed, because
            // EXPECT_EQ would print both large contents on a failure.
            EXPECT_TRUE(received[i].data == expected) << received[i].data.size() << " bytes, not " << expected.size();
        }
    }
}

// With pipelining the commands of one message can go out among the replies to another. This checks
// that collected lines are still filed under the message they belong to, and those of the session
// under 0.
TEST(SmtpPipeline, LinesCollectedPerMessage)
{
    SmtpServer server;
    SmtpServer::Options options;
    options.pipelining = true;
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    SmtpPipeline smtp;
    smtp.setServer(QStringLiteral("127.0.0.1"), server.port());
    // Switched on before open(), so that the server's greeting and the answer to EHLO are
    // collected too; they are looked for under ticket 0 below.
    smtp.setCollectLines(true);
    smtp.open();
    const int a = smtp.submit("news@example.org", {"a@example.org"}, message(1, "a\r\n"));
    const int b = smtp.submit("news@example.org", {"b@example.org", "c@example.org"}, message(2, "b\r\n"));
    EXPECT_TRUE(smtp.waitFor(a).ok);
    EXPECT_TRUE(smtp.waitFor(b).ok);
    // Three commands go out together, then come their three replies and the final one after the
    // content. The content itself is not among the lines.
    EXPECT_EQ(smtp.takeLines(a), (QStringList{QStringLiteral("MAIL FROM:<news@example.org>"),
                                              QStringLiteral("RCPT TO:<a@example.org>"), QStringLiteral("DATA"),
                                              QStringLiteral("250 OK"), QStringLiteral("250 OK"),
                                              QStringLiteral("354 End data with <CR><LF>.<CR><LF>"),
                                              QStringLiteral("250 2.0.0 Message accepted for delivery")}));
    // The second recipient adds one command and one reply to the seven lines of the first message:
    // MAIL, two RCPT and DATA are four, and 250 three times, 354 and the last 250 are five,
    // together nine.
    EXPECT_EQ(smtp.takeLines(b).size(), 9);
    EXPECT_TRUE(smtp.takeLines(a).isEmpty()); // taken
    const QStringList session = smtp.takeLines(0);
    ASSERT_FALSE(session.isEmpty());
    EXPECT_TRUE(session.first().startsWith(QStringLiteral("220 "))) << session.join('\n').toStdString();
    EXPECT_TRUE(session.contains(QStringLiteral("250-PIPELINING")));
    // A ticket is answered once.
    EXPECT_EQ(smtp.waitFor(a).errorNumber, NetErr::InvalidArgument);
}

// The login happens inside open(). The test follows it on both sides: the server must see the user
// name with the message, while the lines the client reports must not give the password away in any
// of the forms it takes on the wire.
TEST(SmtpPipeline, LogsInWithoutShowingTheCredentials)
{
    for (const bool pipelining : {true, false}) {
        SCOPED_TRACE(pipelining ? "pipelining" : "lock-step");
        SmtpServer server;
        SmtpServer::Options options;
        options.user = QStringLiteral("sender");
        options.password = QStringLiteral("s3cret-Pa55");
        options.pipelining = pipelining;
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.setAuthentication(true, QStringLiteral("sender"), QStringLiteral("s3cret-Pa55"));
        c.smtp.setCollectLines(true);
        c.smtp.open();
        EXPECT_TRUE(c.smtp.waitFor(c.smtp.submit("news@example.org", {"m@example.org"}, message(1, "b\r\n"))).ok);
        c.smtp.quit();
        ASSERT_TRUE(server.waitForMessages(1));
        EXPECT_EQ(server.messages().first().login, QStringLiteral("sender"));

        // The command is reported as a line of its own, without the credentials, and what carries
        // them shows as a line of asterisks.
        EXPECT_TRUE(c.lines.contains(QStringLiteral("AUTH PLAIN"))) << c.transcript().toStdString();
        c.lines += c.smtp.takeLines(0); // collected or not, the same masked lines
        EXPECT_TRUE(c.lines.contains(QStringLiteral("****")));
        // The password is looked for as typed, in Base64 as LOGIN would send it, and inside the
        // PLAIN answer, which is NUL, user name, NUL, password in one Base64 string. The length 19
        // is 1 + 6 + 1 + 11 and must be given, because QByteArray would otherwise stop at the
        // leading NUL. It has to change along with the user name or password.
        for (const QString &secret : {QStringLiteral("s3cret-Pa55"), QString::fromLatin1(QByteArray("s3cret-Pa55").toBase64()),
                                      QString::fromLatin1(QByteArray("\0sender\0s3cret-Pa55", 19).toBase64())})
            EXPECT_TRUE(NetTest::noLineHolds(c.lines, secret)) << c.transcript().toStdString();

        // A wrong password: open fails with the server's 535.
        Client wrong(server.port());
        wrong.smtp.setAuthentication(true, QStringLiteral("sender"), QStringLiteral("wrong"));
        // A refusal by the server becomes 20000 plus its reply code, so 535 gives 20535. The same
        // rule gives 20550 or 20421 in the tests below, and keeps these numbers apart from the
        // NetErr values for failures of the connection.
        EXPECT_EQ(errorOf([&] { wrong.smtp.open(); }), 20535);
        EXPECT_TRUE(wrong.smtp.lastErrorText().startsWith(QStringLiteral("535"))) << wrong.smtp.lastErrorText().toStdString();
        EXPECT_FALSE(wrong.smtp.isOpen());
    }
}

TEST(SmtpPipeline, LoginByLoginAndCramMd5)
{
    // aiosmtpd has no CRAM-MD5: the scripted server checks the answer the client computes
    // for the challenge of RFC 2195's example.
    struct Case {
        const char *why;
        QStringList script;
    };
    // In the first script LOGIN is the one method on offer, and it takes two challenges, one
    // answer each. In the second PLAIN is listed first and CRAM-MD5 must be chosen all the same.
    // The sleep at the end keeps the server's side open, so that isOpen() is true after the login.
    const QList<Case> cases = {
        {"LOGIN when PLAIN is not offered",
         steps("send 220 ready|recv|send 250-scripted|send 250 AUTH LOGIN|recv|send 334 VXNlcm5hbWU6|recv|"
               "send 334 UGFzc3dvcmQ6|recv|send 235 ok|sleep 1000")},
        {"CRAM-MD5 before PLAIN",
         steps("send 220 ready|recv|send 250-scripted|send 250 AUTH PLAIN CRAM-MD5|recv|"
               "send 334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+|recv|send 235 ok|sleep 1000")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer server;
        ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.setAuthentication(true, QStringLiteral("tim"), QStringLiteral("tanstaaftanstaaf"));
        c.smtp.open();
        EXPECT_TRUE(c.smtp.isOpen());
        // The scripts have no step for a goodbye, so the connection is dropped here instead of
        // being ended with quit().
        c.smtp.abort();
        const QStringList got = server.received();
        ASSERT_GE(got.size(), 3) << got.join('\n').toStdString();
        if (got[1] == QStringLiteral("AUTH LOGIN")) {
            EXPECT_EQ(got[2], QString::fromLatin1(QByteArray("tim").toBase64()));
            EXPECT_EQ(got[3], QString::fromLatin1(QByteArray("tanstaaftanstaaf").toBase64()));
        } else {
            EXPECT_EQ(got[1], QStringLiteral("AUTH CRAM-MD5"));
            // The answer depends on nothing but the challenge, the user name and the password. As
            // the script fixes the challenge, the whole answer can be compared with a constant.
            EXPECT_EQ(got[2], QStringLiteral("dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw"));
        }
        // For LOGIN this line is the encoded user name, for CRAM-MD5 the computed answer; neither
        // may show up in the reported lines.
        EXPECT_TRUE(NetTest::noLineHolds(c.lines, got[2])) << c.transcript().toStdString();
    }
}

// A refused message must not take its neighbour down. In each case the server refuses the first
// message at a different point, and the second must then arrive over the same connection, which
// ends with an ordinary goodbye.
TEST(SmtpPipeline, RefusalsFailTheirMessageAndTheConnectionGoesOn)
{
    // What the server does for the message after the refused one, and then for QUIT. With
    // pipelining its three commands are read before the first reply is sent; recvuntil . reads
    // content up to the line with the single dot.
    const QStringList second = steps("recv|recv|recv|send 250 ok|send 250 ok|send 354 go on|recvuntil .|send 250 queued|"
                                     "recv|send 221 bye");
    const QStringList secondLockStep = steps("recv|send 250 ok|recv|send 250 ok|recv|send 354 go on|recvuntil .|"
                                             "send 250 queued|recv|send 221 bye");
    struct Case {
        const char *why;
        QStringList script;
        int expected;
        QString text;
        QString reset; // the RSET the client must have sent, or empty
    };
    // The error kept is the first refusal, not what follows from it: in the first case 550 for the
    // recipient, not 554 for DATA. In the second the server invites content though it has no
    // recipient, so the client ends it at once with the dot alone, the single recv after 354. RSET
    // clears a transaction left half done; after refused content there is none left, hence no
    // RSET. From a reply of several lines the last gives the text.
    const QList<Case> cases = {
        {"refused recipient, DATA refused too",
         Greeting + steps("recv|recv|recv|send 250 ok|send 550 5.1.1 no such user|send 554 no valid recipients|"
                          "recv|send 250 reset") + second,
         20550, QStringLiteral("550 5.1.1 no such user"), QStringLiteral("RSET")},
        {"refused recipient, DATA invited all the same",
         Greeting + steps("recv|recv|recv|send 250 ok|send 550 5.1.1 no such user|send 354 go on|recv|"
                          "send 554 no valid recipients|recv|send 250 reset") + second,
         20550, QStringLiteral("550 5.1.1 no such user"), QStringLiteral("RSET")},
        {"refused sender",
         Greeting + steps("recv|recv|recv|send 553 5.1.8 sender refused|send 503 need MAIL|send 503 need MAIL|recv|"
                          "send 250 reset") + second,
         20553, QStringLiteral("553 5.1.8 sender refused"), QStringLiteral("RSET")},
        {"refused content",
         Greeting + steps("recv|recv|recv|send 250 ok|send 250 ok|send 354 go on|recvuntil .|"
                          "send 554-5.7.1 content|send 554 5.7.1 refused") + second,
         20554, QStringLiteral("554 5.7.1 refused"), QString()},
        {"refused recipient without pipelining",
         LockStepGreeting + steps("recv|send 250 ok|recv|send 550 5.1.1 no such user|recv|send 250 reset")
             + secondLockStep,
         20550, QStringLiteral("550 5.1.1 no such user"), QStringLiteral("RSET")},
        {"put off recipient without pipelining",
         LockStepGreeting + steps("recv|send 250 ok|recv|send 451-4.3.0 try|send 451 4.3.0 later|recv|send 250 reset")
             + secondLockStep,
         20451, QStringLiteral("451 4.3.0 later"), QStringLiteral("RSET")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer server;
        ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.open();
        const int first = c.smtp.submit("news@example.org", {"gone@example.org"}, message(1, "first\r\n"));
        const int next = c.smtp.submit("news@example.org", {"here@example.org"}, message(2, "second\r\n"));
        const SmtpPipeline::Result r = c.smtp.waitFor(first);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorNumber, k.expected);
        EXPECT_EQ(r.errorText, k.text) << c.transcript().toStdString();
        // A refusal is an answer about this message, so it does not count as not sent. That flag
        // is for messages the server never got to judge.
        EXPECT_FALSE(r.notSent);
        const SmtpPipeline::Result r2 = c.smtp.waitFor(next);
        EXPECT_TRUE(r2.ok) << r2.errorNumber << " " << r2.errorText.toStdString() << "\n" << c.transcript().toStdString();
        EXPECT_TRUE(c.smtp.isOpen());
        c.smtp.quit();
        const QStringList got = server.received();
        // The field serves as a yes or no here: whether it is empty is compared with whether the
        // server read an RSET.
        EXPECT_EQ(got.contains(QStringLiteral("RSET")), !k.reset.isEmpty()) << got.join('\n').toStdString();
        EXPECT_TRUE(got.contains(QStringLiteral("second")));
        // Lines of content are recorded by the server like commands. The body "first" may be among
        // them in the 20554 case alone, where the content itself was refused; in the others the
        // refusal came earlier and the content must have stayed at home.
        EXPECT_FALSE(got.contains(QStringLiteral("first")) && k.expected != 20554) << "content sent without a recipient";
        EXPECT_EQ(got.last(), QStringLiteral("QUIT"));
    }
}

TEST(SmtpPipeline, HeldAfterARefusalNothingMoreGoesOutOnTheConnection)
{
    // With the hold on, a refused message is the last on its connection: the message behind it
    // fails as not sent, whether its commands were still waiting or had gone out with the
    // refused one's content, and so does one submitted later. A new connection takes mail again.
    struct Case {
        const char *why;
        QStringList script;
        long refusal;
        bool staysOpen; // for the goodbye; dropped when the next message's commands were out
        int mailCommands; // the MAIL FROM commands the server got
    };
    // The first three refusals come before any content, while the second message's commands are
    // still waiting: one MAIL FROM is read and the connection can be closed politely. In the last
    // the second message's commands went out along with the first one's content, and the server
    // even invites its content with 354. Finishing that exchange could deliver it, so the
    // connection is dropped, and two MAIL FROM are counted.
    const QList<Case> cases = {
        {"recipient put off, pipelined",
         Greeting + steps("recv|recv|recv|send 250 ok|send 450 4.2.1 busy|send 554 no valid recipients|recv|"
                          "send 250 reset|recv|send 221 bye"),
         20450, true, 1},
        {"recipient refused, lock step",
         LockStepGreeting + steps("recv|send 250 ok|recv|send 550 5.1.1 no such user|recv|send 250 reset|recv|"
                                  "send 221 bye"),
         20550, true, 1},
        {"sender refused, pipelined",
         Greeting + steps("recv|recv|recv|send 451 4.3.0 later|send 503 need MAIL|send 503 need MAIL|recv|"
                          "send 250 reset|recv|send 221 bye"),
         20451, true, 1},
        {"content refused with the next message's commands out",
         Greeting + steps("recv|recv|recv|send 250 ok|send 250 ok|send 354 go on|recvuntil .|send 452 4.3.1 no room|"
                          "recv|recv|recv|send 250 ok|send 250 ok|send 354 go on|recvuntil ."),
         20452, false, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer server;
        ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.setHoldAfterRefusal(true);
        c.smtp.open();
        const int first = c.smtp.submit("news@example.org", {"a@example.org"}, message(1, "first\r\n"));
        const int second = c.smtp.submit("news@example.org", {"b@example.org"}, message(2, "second\r\n"));
        const SmtpPipeline::Result r1 = c.smtp.waitFor(first);
        EXPECT_EQ(r1.errorNumber, k.refusal) << c.transcript().toStdString();
        EXPECT_FALSE(r1.notSent);
        const SmtpPipeline::Result r2 = c.smtp.waitFor(second);
        EXPECT_FALSE(r2.ok);
        // The message behind gets a number of its own, Interrupted, and not the server's refusal,
        // which was about another message. Together with notSent this tells the caller that it can
        // be submitted again without a duplicate.
        EXPECT_EQ(r2.errorNumber, NetErr::Interrupted) << r2.errorText.toStdString();
        EXPECT_TRUE(r2.notSent);
        EXPECT_EQ(c.smtp.isOpen(), k.staysOpen);
        if (k.staysOpen) {
            // submit() does not throw on a held connection that is still open; it gives out a
            // ticket, and the failure comes with waitFor().
            const int later = c.smtp.submit("news@example.org", {"c@example.org"}, message(3, "third\r\n"));
            const SmtpPipeline::Result r3 = c.smtp.waitFor(later);
            EXPECT_EQ(r3.errorNumber, NetErr::Interrupted);
            EXPECT_TRUE(r3.notSent);
            c.smtp.quit();
        }
        TRY_ASSERT_EQ(server.received().filter(QStringLiteral("MAIL FROM")).size(), k.mailCommands)
            << server.received().join('\n').toStdString();
        const QStringList got = server.received();
        EXPECT_EQ(got.last() == QStringLiteral("QUIT"), k.staysOpen);
        EXPECT_FALSE(got.contains(QStringLiteral("second")));
        EXPECT_FALSE(got.contains(QStringLiteral("third")));

        // The next connection takes the next message (the script refuses it again).
        c.smtp.open();
        // The server's own refusal must come back here, not Interrupted: this shows that the hold
        // ended with the old connection and that the message was really offered to the server.
        const int again = c.smtp.submit("news@example.org", {"d@example.org"}, message(4, "fourth\r\n"));
        EXPECT_EQ(c.smtp.waitFor(again).errorNumber, k.refusal);
    }
}

// Checks that the two flags of a Result separate the messages by how far they got when the
// connection broke, which is what a caller needs to decide whether sending again could deliver
// twice.
TEST(SmtpPipeline, ALostConnectionFailsEveryMessageUnderWay)
{
    // The server takes the first message's content and goes before it answers: the first
    // may have been delivered, the second certainly was not.
    ScriptedServer server;
    ASSERT_TRUE(server.start(Greeting + steps("recv|recv|recv|send 250 ok|send 250 ok|send 354 go on|recvuntil .|close")))
        << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.open();
    const int first = c.smtp.submit("news@example.org", {"a@example.org"}, message(1, "first\r\n"));
    const int second = c.smtp.submit("news@example.org", {"b@example.org"}, message(2, "second\r\n"));
    const int third = c.smtp.submit("news@example.org", {"c@example.org"}, message(3, "third\r\n"));
    const SmtpPipeline::Result r1 = c.smtp.waitFor(first);
    EXPECT_EQ(r1.errorNumber, NetErr::Disconnected);
    EXPECT_FALSE(r1.errorText.isEmpty());
    EXPECT_FALSE(r1.notSent);
    EXPECT_TRUE(r1.mayHaveArrived);
    // The second message's commands may have gone out behind the first one's content, but its own
    // content did not, so it ranks with the third, for which nothing was sent. Both tickets can
    // still be asked for after the connection is gone.
    for (int t : {second, third}) {
        const SmtpPipeline::Result r = c.smtp.waitFor(t);
        EXPECT_EQ(r.errorNumber, NetErr::Disconnected);
        EXPECT_TRUE(r.notSent);
        EXPECT_FALSE(r.mayHaveArrived);
    }
    EXPECT_FALSE(c.smtp.isOpen());
    EXPECT_EQ(c.smtp.lastErrorNumber(), NetErr::Disconnected);
    // Without a connection submit() throws and gives out no ticket, unlike the messages accepted
    // earlier, whose failure is in their Result.
    EXPECT_EQ(errorOf([&] { c.smtp.submit("news@example.org", {"d@example.org"}, "x\r\n"); }), NetErr::NotConnected);
    // A new connection works.
    c.smtp.open();
    EXPECT_TRUE(c.smtp.isOpen());
}

// After silence or a reply that makes no sense the client can no longer tell which reply belongs
// to which command, so in these cases the message fails and the connection is closed with it.
TEST(SmtpPipeline, SlowAndGarbledRepliesEndTheConnection)
{
    // What became of the message: the server cannot have it (notSent), it may have it (its
    // content went), or the server refused it.
    enum Fate { NotSent, MayHaveArrived, Refused };
    struct Case {
        const char *why;
        QStringList script;
        int expected;
        Fate fate;
    };
    // The sleeps keep the server's side open, so that the failure comes from the client's timeout
    // or from the bad reply and not from a closed connection. "hello there" has no reply code and
    // 699 is outside the valid range, so neither becomes 20000 plus a code. A 421 is a proper
    // refusal, yet it ends the connection, unlike the 451 and 550 further up.
    const QList<Case> cases = {
        {"no answer to the end of data",
         Greeting + steps("recv|recv|recv|send 250 ok|send 250 ok|send 354 go on|recvuntil .|sleep 5000"), NetErr::TimedOut,
         MayHaveArrived},
        {"no answer to the commands", Greeting + steps("recv|recv|recv|sleep 5000"), NetErr::TimedOut, NotSent},
        {"garbage for a reply", Greeting + steps("recv|recv|recv|send 250 ok|send hello there|sleep 2000"),
         NetErr::InternalError, NotSent},
        {"a reply code out of range", Greeting + steps("recv|recv|recv|send 250 ok|send 699 what|sleep 2000"),
         NetErr::InternalError, NotSent},
        {"the server closes with 421",
         Greeting + steps("recv|recv|recv|send 421 4.3.2 shutting down|close"), 20421, Refused},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer server;
        ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.setTimeout(1);
        c.smtp.open();
        QElapsedTimer clock;
        clock.start();
        const SmtpPipeline::Result r = c.smtp.waitFor(c.smtp.submit("news@example.org", {"a@example.org"}, "x\r\n"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorNumber, k.expected) << r.errorText.toStdString() << "\n" << c.transcript().toStdString();
        EXPECT_EQ(r.notSent, k.fate == NotSent);
        EXPECT_EQ(r.mayHaveArrived, k.fate == MayHaveArrived);
        // The timeout is one second, so 1900 ms leaves room for one wait and not for two in a row.
        EXPECT_LT(clock.elapsed(), 1900);
        EXPECT_FALSE(c.smtp.isOpen());
        EXPECT_EQ(c.smtp.lastErrorNumber(), k.expected);
    }
}

// Each case stops open() at a later stage: name lookup, connecting, greeting, EHLO, then the TLS
// handshake. The same three things must hold after each: the thrown number is also the last error,
// there is a text, and the client counts as closed.
TEST(SmtpPipeline, OpenFailuresCarryTheNumbersOfTheLibcurlClient)
{
    struct Case {
        const char *why;
        QStringList script; // empty: no server at all
        QString host;
        int expected;
    };
    const QString local = QStringLiteral("127.0.0.1");
    // Where EHLO and HELO are both refused, the later reply decides: 501 gives 20501, not the
    // 20502 of the first. The two STARTTLS cases differ in what follows the go-ahead: silence runs
    // into the timeout, while plain text in place of a handshake fails at once with InternalError.
    const QList<Case> cases = {
        {"unknown host", {}, NetTest::unknownHost(), NetErr::HostNotFound},
        {"not a host name", {}, QStringLiteral("bad host"), NetErr::HostNotFound},
        {"refused", {}, local, NetErr::ConnectionRefused},
        {"no greeting", steps("sleep 5000"), local, NetErr::TimedOut},
        {"closes after EHLO", steps("send 220 ready|recv|close"), local, NetErr::Disconnected},
        {"refuses service", steps("send 554 no service here"), local, 20554},
        {"malformed greeting", steps("send 999 what?"), local, NetErr::InternalError},
        {"EHLO and HELO refused", steps("send 220 ready|recv|send 502 no|recv|send 501 no either"), local, 20501},
        {"no TLS handshake after STARTTLS",
         steps("send 220 ready|recv|send 250-scripted|send 250 STARTTLS|recv|send 220 go ahead|sleep 5000"), local,
         NetErr::TimedOut},
        {"no TLS at all after STARTTLS",
         steps("send 220 ready|recv|send 250-scripted|send 250 STARTTLS|recv|send 220 go ahead|send 250 plain text"), local,
         NetErr::InternalError},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer server;
        const ClosedPort closed;
        // Cases without a script keep the port on which nothing listens; a started server replaces
        // it. For the two bad host names the port does not matter, as the lookup fails first.
        int port = closed.port();
        if (!k.script.isEmpty()) {
            ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
            port = server.port();
        }
        SmtpPipeline smtp;
        smtp.setServer(k.host, port);
        smtp.setTimeout(1);
        EXPECT_EQ(errorOf([&] { smtp.open(); }), k.expected);
        EXPECT_EQ(smtp.lastErrorNumber(), k.expected);
        EXPECT_FALSE(smtp.lastErrorText().isEmpty());
        EXPECT_FALSE(smtp.isOpen());
        EXPECT_EQ(errorOf([&] { smtp.submit("a@example.org", {"b@example.org"}, "x\r\n"); }), NetErr::NotConnected);
    }
}

TEST(SmtpPipeline, AHandshakeThatFailsIsToldAsTheProtectedConnectionThatCouldNotBeMade)
{
    // The server gives its go-ahead for STARTTLS and answers the handshake with words in the clear:
    // the failure says what failed, with the server and port, in the words the libcurl client uses,
    // and no login went out.
    ScriptedServer server;
    // AUTH PLAIN is offered before the handshake, so a client that carried on without TLS would
    // have a way to log in. That gives the check for AUTH at the end its meaning.
    ASSERT_TRUE(server.start(steps("send 220 ready|recv|send 250-scripted|send 250-AUTH PLAIN|send 250 STARTTLS|recv|"
                                   "send 220 go ahead|send this is no TLS|sleep 2000")))
        << server.errorString().toStdString();
    SmtpPipeline smtp;
    smtp.setServer(QStringLiteral("127.0.0.1"), server.port());
    smtp.setAuthentication(true, QStringLiteral("news"), QStringLiteral("secret"));
    smtp.setTimeout(5);
    EXPECT_EQ(errorOf([&] { smtp.open(); }), NetErr::InternalError);
    const QString text = smtp.lastErrorText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("The protected (TLS) connection to the mail server 127.0.0.1 (port %1) could "
                                               "not be made: its TLS handshake failed")
                                    .arg(server.port())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("neither the user name nor the password"))) << text.toStdString();
    // The text is meant for a user, so the raw form of the TLS library's messages, which contains
    // "error:", must not show through.
    EXPECT_FALSE(text.contains(QStringLiteral("error:"))) << text.toStdString();
    EXPECT_FALSE(server.receivedInTheClear().contains("AUTH")) << server.receivedInTheClear().toStdString();
}

TEST(SmtpPipeline, OldServerGetsHeloAndLockStep)
{
    ScriptedServer server;
    // After the 500 to EHLO the client tries HELO, whose reply lists no extensions. The script
    // therefore expects one command at a time, and a client that sent several at once would not
    // get its replies in step.
    ASSERT_TRUE(server.start(steps("send 220 ready|recv|send 500 what is EHLO|recv|send 250 hello|recv|send 250 ok|"
                                   "recv|send 250 ok|recv|send 354 go on|recvuntil .|send 250 queued")))
        << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.open();
    EXPECT_FALSE(c.smtp.pipelining());
    EXPECT_TRUE(c.smtp.waitFor(c.smtp.submit("news@example.org", {"a@example.org"}, "x\r\n")).ok) << c.transcript().toStdString();
    EXPECT_TRUE(server.received().at(1).startsWith(QStringLiteral("HELO ")));

    // A server that offers STARTTLS and then refuses it is used as it is, as by the libcurl
    // client.
    ScriptedServer refusing;
    // After the 454 the script reads nothing more, so open() has to succeed with the extensions
    // already announced, without a second EHLO.
    ASSERT_TRUE(refusing.start(steps("send 220 ready|recv|send 250-scripted|send 250 STARTTLS|recv|send 454 not now|sleep 1000")))
        << refusing.errorString().toStdString();
    Client plain(refusing.port());
    plain.smtp.open();
    EXPECT_TRUE(plain.smtp.isOpen());
    EXPECT_FALSE(plain.smtp.encrypted());
}

// submit() checks the envelope before it gives out a ticket or sends a command. The refusals are
// therefore thrown, nothing counts as under way, and the connection stays usable for the next
// message.
TEST(SmtpPipeline, EnvelopesThatCannotGoOnTheWireAreRefused)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.open();
    // A line end within an address would end the RCPT command early, and the rest would reach the
    // server as a command of its own, here one that adds another recipient.
    EXPECT_EQ(errorOf([&] { c.smtp.submit("news@example.org", {"m@example.org\r\nRCPT TO:<victim@example.org>"}, "x\r\n"); }),
              NetErr::InvalidArgument);
    EXPECT_EQ(errorOf([&] { c.smtp.submit("news@example.org\n", {"m@example.org"}, "x\r\n"); }), NetErr::InvalidArgument);
    EXPECT_EQ(errorOf([&] { c.smtp.submit("news@example.org", {}, "x\r\n"); }), NetErr::InvalidArgument);
    EXPECT_EQ(c.smtp.inFlight(), 0);
    // The null sender is allowed.
    EXPECT_TRUE(c.smtp.waitFor(c.smtp.submit("", {"m@example.org"}, "x\r\n")).ok);
    EXPECT_TRUE(c.lines.contains(QStringLiteral("MAIL FROM:<>")));
    c.smtp.quit();
    ASSERT_TRUE(server.waitForMessages(1));
    // The one message is the last; the three refused calls left nothing at the server.
    EXPECT_EQ(server.messages().size(), 1);
}

// Addresses outside ASCII go with SMTPUTF8 where the server offers it; elsewhere a domain goes in
// its ASCII form and a part before the @ outside ASCII is refused, as is an address longer than
// a server takes, before any of its commands goes out.
TEST(SmtpPipeline, AddressesGoInTheFormTheServerTakes)
{
    // The literal is in two parts because the c of "cher" is a hexadecimal digit and would
    // otherwise be read as part of the escape before it.
    const QByteArray idn = "ann@b\xc3\xbc" "cher.example";
    const QByteArray accented = "zo\xc3\xab@example.org";
    // SMTP allows 64 octets before the @, so 65 is the shortest part that is too long. It is
    // refused on both servers, with or without SMTPUTF8.
    const QByteArray tooLong = QByteArray(65, 'a') + "@example.org";
    struct Case {
        bool smtpUtf8;
        QStringList received;        // the recipients the server took, in order
        QList<bool> saidSmtpUtf8;    // for each message taken
        QStringList refused;         // part of the reason, for the accented and the long address
    };
    // Four addresses are submitted to each server. With SMTPUTF8 three are taken and just the long
    // one is refused; the plain address goes without the keyword even there. Without it two are
    // taken, the international domain in its xn-- form, and the accented and the long address are
    // refused, in that order.
    const Case cases[] = {
        {true, {"ann@example.org", QString::fromUtf8(idn), QString::fromUtf8(accented)}, {false, true, true},
         {"has 65 octets"}},
        {false, {"ann@example.org", "ann@xn--bcher-kva.example"}, {false, false},
         {"it offers no SMTPUTF8", "has 65 octets"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.smtpUtf8 ? "SMTPUTF8 offered" : "no SMTPUTF8");
        SmtpServer server;
        SmtpServer::Options options;
        options.pipelining = true;
        options.smtpUtf8 = k.smtpUtf8;
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.open();
        EXPECT_EQ(c.smtp.smtpUtf8(), k.smtpUtf8);
        QList<int> tickets;
        QStringList refused;
        for (const QByteArray &to : {QByteArray("ann@example.org"), idn, accented, tooLong}) {
            // errorOf would give the number alone. The exception is caught here because its text
            // is compared too, both with the client's last error and with the reason expected. A
            // refused address adds no ticket, so the waits below cover the messages taken.
            try {
                tickets << c.smtp.submit("news@example.org", {to}, message(1, "x\r\n"));
            } catch (const BvnError &e) {
                EXPECT_EQ(e.number(), NetErr::InvalidArgument);
                EXPECT_EQ(c.smtp.lastErrorText(), e.description());
                refused << e.description();
            }
        }
        for (int t : tickets) {
            const SmtpPipeline::Result r = c.smtp.waitFor(t);
            EXPECT_TRUE(r.ok) << r.errorText.toStdString() << "\n" << c.transcript().toStdString();
        }
        c.smtp.quit();
        ASSERT_EQ(refused.size(), k.refused.size());
        for (int i = 0; i < refused.size(); ++i)
            EXPECT_TRUE(refused[i].contains(k.refused[i])) << refused[i].toStdString();
        EXPECT_FALSE(c.transcript().contains(QString::fromLatin1(tooLong))) << "nothing of it went out";
        ASSERT_TRUE(server.waitForMessages(int(k.received.size())));
        const QList<SmtpServer::Message> got = server.messages();
        QStringList received;
        QList<bool> saidSmtpUtf8;
        for (const SmtpServer::Message &m : got) {
            // Appending one QStringList to another adds its entries, so this becomes a flat list
            // of recipients over the messages received.
            received << m.recipients;
            saidSmtpUtf8 << m.smtpUtf8;
        }
        EXPECT_EQ(received, k.received);
        EXPECT_EQ(saidSmtpUtf8, k.saidSmtpUtf8);
        EXPECT_EQ(c.lines.contains(QStringLiteral("MAIL FROM:<news@example.org> SMTPUTF8")), k.smtpUtf8);
    }
}

TEST(SmtpPipeline, OfferedStartTlsIsTakenWhateverTheCertificateAndTheLogSaysWhenItDidNotVerify)
{
    SmtpServer server;
    SmtpServer::Options options;
    options.tlsCertificate = NetTest::fixture(QStringLiteral("selfsigned.crt"));
    options.tlsKey = NetTest::fixture(QStringLiteral("selfsigned.key"));
    options.pipelining = true;
    options.user = QStringLiteral("sender");
    options.password = QStringLiteral("s3cret");
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    // The default configuration plus the server's own certificate as an authority: with it the
    // self-signed certificate verifies, and what is left to fail is the host name.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificates(QSslCertificate::fromPath(options.tlsCertificate));

    const struct {
        const char *name;
        bool trusted;
        QString host;
        QString unverified; // the reason the line gives; empty: no such line
    } cases[] = {
        {"untrusted", false, QStringLiteral("127.0.0.1"), QStringLiteral("(The certificate is self-signed, and untrusted)")},
        {"trusted", true, QStringLiteral("127.0.0.1"), QString()},
        {"trusted, named for another host", true, QStringLiteral("localhost"),
         QStringLiteral("(The host name did not match any of the valid hosts for this certificate)")},
    };
    int sent = 0;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        Client c(server.port());
        // Replaces the address that Client's constructor set, since the host given here is the
        // name the certificate is checked against.
        c.smtp.setServer(k.host, server.port());
        if (k.trusted)
            c.smtp.setSslConfiguration(trusting);
        c.smtp.setAuthentication(true, QStringLiteral("sender"), QStringLiteral("s3cret"));
        c.smtp.setCollectLines(true);
        c.smtp.open();
        EXPECT_TRUE(c.smtp.encrypted());
        EXPECT_TRUE(c.smtp.pipelining());
        // The client has to greet twice: what a server offers before STARTTLS no longer counts
        // once the connection is encrypted, so extensions are asked for again inside TLS.
        EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^EHLO "))).size(), 2) << c.transcript().toStdString();
        const int t = c.smtp.submit("news@example.org", {"m@example.org"}, message(1, ".dot\r\n"));
        EXPECT_TRUE(c.smtp.waitFor(t).ok);
        c.smtp.quit();
        // The server lives through the three cases and its list grows, so the count to wait for
        // goes up by one each time and the newest message is the last.
        ASSERT_TRUE(server.waitForMessages(++sent));
        EXPECT_EQ(server.messages().last().data, message(1, ".dot\r\n"));
        EXPECT_EQ(server.messages().last().login, QStringLiteral("sender")); // logged in over TLS
        EXPECT_TRUE(NetTest::noLineHolds(c.lines, QStringLiteral("s3cret")));

        const QStringList unverified = NetTest::unverifiedTlsLines(c.lines);
        ASSERT_EQ(unverified.size(), k.unverified.isEmpty() ? 0 : 1) << c.transcript().toStdString();
        // The line must be the same whether it came by the signal or was collected, and it belongs
        // to the session, not to a message.
        EXPECT_EQ(NetTest::unverifiedTlsLines(c.smtp.takeLines(0)), unverified);
        if (!unverified.isEmpty()) {
            EXPECT_TRUE(unverified.first().contains(k.unverified)) << unverified.first().toStdString();
            // Right after the server's go-ahead for the handshake, before the greeting inside TLS.
            const qsizetype note = c.lines.indexOf(unverified.first());
            // Covers two things at once: indexOf gives -1 when the line is missing, and the lookup
            // two places back needs an index of at least 2. The order expected is STARTTLS, the
            // server's go-ahead, this line, then EHLO.
            ASSERT_GT(note, 1);
            EXPECT_EQ(c.lines.at(note - 2), QStringLiteral("STARTTLS")) << c.transcript().toStdString();
            EXPECT_TRUE(c.lines.at(note + 1).startsWith(QLatin1String("EHLO "))) << c.transcript().toStdString();
        }
    }
}

// Checks for three kinds of proxy that mail really passes through it, by the proxy's own log, and
// that the kinds the client does not support fail before a connection is tried.
TEST(SmtpPipeline, GoesThroughSocks5AndConnectProxies)
{
    EXPECT_FALSE(SmtpPipeline::supportsProxyKind(NetProxy::Socks4));
    EXPECT_FALSE(SmtpPipeline::supportsProxyKind(NetProxy::HttpsProxy));
    for (int kind : {int(NetProxy::None), int(NetProxy::Socks5), int(NetProxy::Http), int(NetProxy::Tunnel), 9})
        EXPECT_TRUE(SmtpPipeline::supportsProxyKind(kind)) << kind;

    struct Case {
        const char *why;
        int kind;
        const char *logged; // the start of the proxy's last log line
    };
    for (const Case &k : {Case{"web proxy", NetProxy::Http, "CONNECT 127.0.0.1:"}, Case{"pipe", NetProxy::Tunnel, "CONNECT 127.0.0.1:"},
                          Case{"socks 5", NetProxy::Socks5, "SOCKS5 127.0.0.1:"}}) {
        SCOPED_TRACE(k.why);
        SmtpServer server;
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        ProxyServer proxy;
        ASSERT_TRUE(proxy.start(QStringLiteral("puser"), QStringLiteral("ppass"))) << proxy.errorString().toStdString();
        Client c(server.port());
        c.smtp.setProxy(k.kind, QStringLiteral("127.0.0.1"), QStringLiteral("puser"), QStringLiteral("ppass"), proxy.port());
        ASSERT_EQ(errorOf([&] { c.smtp.open(); }), 0) << c.smtp.lastErrorText().toStdString() << "\n"
                                                      << proxy.requests().join('\n').toStdString();
        EXPECT_TRUE(c.smtp.waitFor(c.smtp.submit("news@example.org", {"m@example.org"}, "x\r\n")).ok);
        c.smtp.quit();
        ASSERT_TRUE(server.waitForMessages(1));
        const QStringList requests = proxy.requests();
        ASSERT_FALSE(requests.isEmpty());
        // The log line is the method and target, the mail server's port, a space and the user the
        // proxy accepted, so one comparison covers both the route and the proxy login.
        EXPECT_EQ(requests.last(), QLatin1String(k.logged) + QString::number(server.port()) + QStringLiteral(" puser"))
            << requests.join('\n').toStdString();
        EXPECT_TRUE(NetTest::noLineHolds(c.lines, QStringLiteral("ppass")));
    }

    // Kinds this client cannot do are refused before anything is sent.
    const ClosedPort closed;
    // Proxy and server both point to a port where nothing listens. An attempt to connect would end
    // in ConnectionRefused, so InvalidArgument shows that the kind was checked first.
    for (int kind : {int(NetProxy::Socks4), int(NetProxy::HttpsProxy)}) {
        SmtpPipeline smtp;
        smtp.setServer(QStringLiteral("127.0.0.1"), closed.port());
        smtp.setProxy(kind, QStringLiteral("127.0.0.1"), QString(), QString(), closed.port());
        EXPECT_EQ(errorOf([&] { smtp.open(); }), NetErr::InvalidArgument) << kind;
        EXPECT_FALSE(smtp.lastErrorText().isEmpty());
    }
    // A proxy nobody listens on is a refused connection, as with the libcurl client.
    SmtpPipeline smtp;
    // The client's connection goes to the proxy, so whether something listens on port 25 of this
    // machine makes no difference to the result.
    smtp.setServer(QStringLiteral("127.0.0.1"), 25);
    smtp.setProxy(NetProxy::Socks5, QStringLiteral("127.0.0.1"), QString(), QString(), closed.port());
    EXPECT_EQ(errorOf([&] { smtp.open(); }), NetErr::ConnectionRefused);
}

// waitFor() runs events while it waits, so any code can be called in the middle of it, even code
// that ends or deletes the client. Each of the three parts does one such thing and expects the
// wait to return promptly with Interrupted.
TEST(SmtpPipeline, WaitsLetEventsRunAndCanBeEnded)
{
    ScriptedServer server;
    ASSERT_TRUE(server.start(Greeting + steps("recv|recv|recv|sleep 5000"))) << server.errorString().toStdString();

    // abort() from an event during the wait.
    Client c(server.port());
    c.smtp.open();
    const int t = c.smtp.submit("news@example.org", {"a@example.org"}, "x\r\n");
    int busy = 0;
    // Runs from inside waitFor(). Opening again while a wait is under way is turned down with Busy
    // and leaves the wait alone; abort() then ends it. The server stays silent for five seconds
    // and the client's timeout is ten, so an early return can come from abort() alone.
    QTimer::singleShot(150, [&] {
        busy = errorOf([&] { c.smtp.open(); });
        c.smtp.abort();
    });
    QElapsedTimer clock;
    clock.start();
    const SmtpPipeline::Result r = c.smtp.waitFor(t);
    // The timer fires at 150 ms; a lower bound of 100 shows that the call waited and leaves room
    // for coarse timers.
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(busy, NetErr::Busy);
    EXPECT_EQ(r.errorNumber, NetErr::Interrupted);
    EXPECT_TRUE(r.notSent);
    EXPECT_FALSE(c.smtp.isOpen());

    // The client deleted during the wait.
    auto *smtp = new SmtpPipeline;
    smtp->setServer(QStringLiteral("127.0.0.1"), server.port());
    smtp->open();
    const int t2 = smtp->submit("news@example.org", {"a@example.org"}, "x\r\n");
    QTimer::singleShot(100, [smtp] { delete smtp; });
    clock.restart();
    // The object is gone when its own waitFor() returns. The code after the inner wait must
    // therefore not touch a member, and the Result has to be made without the client.
    EXPECT_EQ(smtp->waitFor(t2).errorNumber, NetErr::Interrupted);
    EXPECT_LT(clock.elapsed(), 2000);

    // Deleted by a handler of its own signal, while the socket's signal is under way.
    SmtpServer real;
    ASSERT_TRUE(real.start()) << real.errorString().toStdString();
    auto *owned = new SmtpPipeline;
    owned->setServer(QStringLiteral("127.0.0.1"), real.port());
    owned->open();
    bool delivered = false;
    // Goes one step further: the deletion happens while the client is still emitting, so neither
    // the code after the emit nor the wait around it may use the object. The handler hears that
    // the message was taken, yet waitFor() reports Interrupted, because the client that held the
    // answer no longer exists.
    QObject::connect(owned, &SmtpPipeline::messageDone, [&](int, bool ok, long, const QString &) {
        delivered = ok;
        delete owned;
    });
    EXPECT_EQ(owned->waitFor(owned->submit("news@example.org", {"a@example.org"}, "x\r\n")).errorNumber, NetErr::Interrupted);
    EXPECT_TRUE(delivered);
    QCoreApplication::processEvents(); // the socket goes now
}

TEST(SmtpPipeline, AServerThatHungUpWhileIdleReadsAsClosed)
{
    ScriptedServer server;
    ASSERT_TRUE(server.start(Greeting + steps("sleep 200|send 421 idle too long|close"))) << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.open();
    EXPECT_TRUE(c.smtp.isOpen());
    bool open = true;
    // The loop sleeps without running events, so isOpen() has to look at the connection itself and
    // cannot rely on a signal. The server hangs up after 200 ms; the loop gives it up to 500 times
    // 20 ms, ten seconds, and stops as soon as the change is seen.
    for (int i = 0; i < 500 && open; ++i) {
        QThread::msleep(20);
        open = c.smtp.isOpen();
    }
    EXPECT_FALSE(open);
}

// Joins two rules: a message goes to the recipients the server accepts even if it refuses others,
// and quit() waits for messages already submitted.
TEST(SmtpPipeline, PartlyRefusedRecipientsAndAQuitWhileMessagesAreUnderWay)
{
    for (const bool pipelining : {true, false}) {
        SCOPED_TRACE(pipelining ? "pipelining" : "lock-step");
        SmtpServer server;
        SmtpServer::Options options;
        options.pipelining = pipelining;
        options.rejectRecipients = {QStringLiteral("gone@example.org")};
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.open();
        const int mixed = c.smtp.submit("news@example.org", {"gone@example.org", "here@example.org"}, message(1, "a\r\n"));
        const int plain = c.smtp.submit("news@example.org", {"also@example.org"}, message(2, "b\r\n"));
        // quit() lets both finish first; their answers are kept for the asking.
        c.smtp.quit();
        EXPECT_FALSE(c.smtp.isOpen());
        // One recipient got the message and the Result is still a failure, with the refusal of the
        // other. A caller must not take ok == false to mean that nobody received it.
        const SmtpPipeline::Result r = c.smtp.waitFor(mixed);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorNumber, 20550);
        EXPECT_TRUE(r.errorText.contains(QStringLiteral("Recipient address rejected"))) << r.errorText.toStdString();
        EXPECT_TRUE(c.smtp.waitFor(plain).ok);
        ASSERT_TRUE(server.waitForMessages(2));
        const auto received = server.messages();
        EXPECT_EQ(received[0].recipients, QStringList{QStringLiteral("here@example.org")});
        EXPECT_EQ(received[1].recipients, QStringList{QStringLiteral("also@example.org")});
        EXPECT_TRUE(c.lines.contains(QStringLiteral("221 Bye"))) << c.transcript().toStdString();
    }
}

// The callback is the caller's last chance to record that a message is about to be handed over.
// The cases check when it is called, for which tickets, and what a false return does to the
// message and to those behind it.
TEST(SmtpPipeline, CallerHearsOfEachEndOfDataJustBeforeItGoesOut)
{
    // The caller is told of every message whose end of data is about to be written, once and
    // in order, and of no message that never got that far. Holding the write back keeps the
    // message from the server: it and the ones behind it fail as not sent.
    const QStringList taken = steps("recv|recv|recv|send 250 ok|send 250 ok|send 354 go on|recvuntil .|send 250 queued");
    const QStringList end = steps("recv|send 221 bye");
    struct Case {
        const char *why;
        QStringList script;
        int holdBack; // the ticket the caller holds back, 0: none
        QList<int> named;
        QList<long> errors;     // of the two messages
        QList<bool> notSent;
        QStringList reached;    // the bodies the server got
    };
    // A message refused before its content is not named, hence {2} in the third case. One that is
    // held back is named, as the question comes before the write: holding the second gives {1, 2}
    // with errors 0 and Interrupted. Holding the first fails both messages, but names the first
    // alone.
    const QList<Case> cases = {
        {"both taken, pipelined", Greeting + taken + taken + end, 0, {1, 2}, {0, 0}, {false, false}, {"first", "second"}},
        {"both taken, lock step",
         LockStepGreeting + steps("recv|send 250 ok|recv|send 250 ok|recv|send 354 go on|recvuntil .|send 250 queued|"
                                  "recv|send 250 ok|recv|send 250 ok|recv|send 354 go on|recvuntil .|send 250 queued")
             + end,
         0, {1, 2}, {0, 0}, {false, false}, {"first", "second"}},
        {"first refused before its content",
         Greeting + steps("recv|recv|recv|send 250 ok|send 550 5.1.1 no such user|send 554 no valid recipients|"
                          "recv|send 250 reset") + taken + end,
         0, {2}, {20550, 0}, {false, false}, {"second"}},
        {"first held back", Greeting + steps("recv|recv|recv|send 250 ok|send 250 ok|send 354 go on|recvuntil ."), 1, {1},
         {NetErr::Interrupted, NetErr::Interrupted}, {true, true}, {}},
        {"second held back", Greeting + taken + steps("recv|recv|recv|send 250 ok|send 250 ok|send 354 go on|recvuntil ."),
         2, {1, 2}, {0, NetErr::Interrupted}, {false, true}, {"first"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer server;
        ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
        Client c(server.port());
        QList<int> named;
        // True lets the end of data go out, false holds it back. No ticket has the number 0, so a
        // holdBack of 0 lets everything pass.
        c.smtp.setBeforeEndOfData([&](int ticket) {
            named << ticket;
            return ticket != k.holdBack;
        });
        c.smtp.open();
        const int first = c.smtp.submit("news@example.org", {"a@example.org"}, message(1, "first\r\n"));
        const int second = c.smtp.submit("news@example.org", {"b@example.org"}, message(2, "second\r\n"));
        // The call comes when the client handles the server's 354, and that happens in the waits
        // below. Neither open() nor submit() may lead to it.
        EXPECT_TRUE(named.isEmpty()) << "named before the server invited the content";
        const SmtpPipeline::Result r1 = c.smtp.waitFor(first);
        const SmtpPipeline::Result r2 = c.smtp.waitFor(second);
        EXPECT_EQ(named, k.named);
        EXPECT_EQ((QList<long>{r1.errorNumber, r2.errorNumber}), k.errors) << c.transcript().toStdString();
        EXPECT_EQ((QList<bool>{r1.notSent, r2.notSent}), k.notSent);
        c.smtp.quit();
        // The bodies are looked for in a fixed order, so this list shows which of them arrived,
        // not when.
        QStringList reached;
        for (const QString &body : {QStringLiteral("first"), QStringLiteral("second")}) {
            if (server.received().contains(body))
                reached << body;
        }
        EXPECT_EQ(reached, k.reached);
    }
}
