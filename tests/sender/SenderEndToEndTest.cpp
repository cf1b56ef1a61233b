#include "BrevsendProgram.h"

#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/net/MailMessage.h"
#include "sender/MailLinks.h"
#include "sender/clsSenderJob.h"
#include "sender/frmBrevsend.h"
#include "sender/modSenderInstance.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Files.h"
#include "support/ProcessStop.h"
#include "support/Servers.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>

namespace {

// The script of a server that notes the connection ("connected"), trickles its greeting in, a
// byte a second for that many seconds, and closes the connection without ever ending the line:
// the client's wait for the greeting never times out meanwhile.
QStringList trickledGreeting(int seconds)
{
    QStringList steps = {"note connected", "sendraw 220 "};
    for (int i = 0; i < seconds; ++i)
        steps << "sleep 1000" << "sendraw x";
    return steps;
}

TEST_F(SenderEndToEnd, MainRoadOneMessagePerLineInItsForm)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    auto r = run(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}));
    EXPECT_TRUE(r->isUnloaded());

    const QList<SmtpServer::Message> messages = server.messages();
    ASSERT_EQ(recipientsOf(messages), (QStringList{"ann@example.org", "bob@example.org", "zoe@example.org"}));
    for (const auto &m : messages)
        EXPECT_EQ(m.mailFrom, "news@example.org");

    const MailMessage ann = MailMessage::parse(messages[0].data);
    EXPECT_TRUE(messages[0].data.contains("Content-Type: multipart/alternative;\r\n\tboundary=\"----=_NextPart_000_0005_01C06B5E.74675200\"\r\n"))
        << messages[0].data.constData();
    EXPECT_EQ(ann.header("X-Mailer"), "Brevant");
    EXPECT_EQ(ann.header("MIME-Version"), "1.0");
    EXPECT_EQ(ann.fromAddress(), "news@example.org");
    EXPECT_TRUE(ann.from().contains("Garden Club"));
    EXPECT_EQ(ann.subject(), "Spring for Ann");
    EXPECT_EQ(ann.partText("1").trimmed(), "Friend Ann");
    EXPECT_EQ(ann.partText("2").trimmed(), "<p>Friend Ann </p>");
    EXPECT_TRUE(messages[0].data.contains("Content-Type: text/plain; charset=utf-8"));
    EXPECT_TRUE(messages[0].data.contains("Content-Transfer-Encoding: quoted-printable"));

    const MailMessage bob = MailMessage::parse(messages[1].data);
    EXPECT_TRUE(messages[1].data.contains("Content-Type: text/plain; charset=utf-8\r\n")) << "text-only member";
    EXPECT_FALSE(messages[1].data.contains("multipart"));
    EXPECT_EQ(bob.bodyText().trimmed(), "Hi Bob Bob");

    const MailMessage zoe = MailMessage::parse(messages[2].data);
    EXPECT_EQ(zoe.subject(), QString::fromUtf8("Spring for Zoë Müller"));
    EXPECT_EQ(zoe.partText("1").trimmed(), QString::fromUtf8("Friend Zoë Müller"));
    EXPECT_EQ(zoe.partText("2").trimmed(), QString::fromUtf8("<p>Friend Zoë Müller</p>"));
    const QByteArray head = messages[2].data.left(messages[2].data.indexOf("\r\n\r\n"));
    for (char c : head)
        EXPECT_GE(static_cast<signed char>(c), 0) << "header lines are plain ASCII, non-ASCII text encoded";

    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}));
    EXPECT_EQ(sessions(), QStringList{"7 3 0"});
    const QString smtpLog = log("smtplog.txt");
    EXPECT_TRUE(smtpLog.contains("\"RCPT TO:<zoe@example.org>\"\r\n")) << smtpLog.toStdString();
    EXPECT_TRUE(smtpLog.contains("\"QUIT\"\r\n"));
}

TEST_F(SenderEndToEnd, PipeliningServerGetsEveryMessageWhole)
{
    // Commands of one message and the next go out together; each message still arrives whole,
    // a line that begins with a dot included, and each is recorded once.
    SmtpServer server;
    SmtpServer::Options options;
    options.pipelining = true;
    options.rejectRecipients = {"gone@example.org"};
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    setList(server.port());
    writeFile(job.text, ".leading dot\r\n[bvn_data_FirstName]\r\n..two");
    auto r = run(lines(7, {"ann@example.org", "gone@example.org", "bob@example.org", "zoe@example.org"}));
    EXPECT_TRUE(r->isUnloaded());
    const QList<SmtpServer::Message> messages = server.messages();
    ASSERT_EQ(recipientsOf(messages), (QStringList{"ann@example.org", "bob@example.org", "zoe@example.org"}));
    EXPECT_EQ(MailMessage::parse(messages[1].data).bodyText(), ".leading dot\r\nBob\r\n..two\r\n");
    EXPECT_EQ(MailMessage::parse(messages[2].data).subject(), QString::fromUtf8("Spring for Zoë Müller"));
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}));
    EXPECT_EQ(sessions(), QStringList{"7 3 1"});
    // The log has every line of every message, in the order of the conversation.
    const QString smtpLog = log("smtplog.txt");
    EXPECT_EQ(smtpLog.count("\"MAIL FROM:<news@example.org>\"\r\n"), 4) << smtpLog.toStdString();
    EXPECT_LT(smtpLog.indexOf("RCPT TO:<ann@example.org>"), smtpLog.indexOf("RCPT TO:<gone@example.org>"));
    EXPECT_TRUE(smtpLog.contains("\"550"));
}

TEST_F(SenderEndToEnd, PacingAndBatchesFollowTheSettings)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port(), [](clsSettings &s) {
        s.m_lSendingSeconds = 2;
        s.m_lSendingBatchNumber = 2;
        s.m_lSendingBatchMinutes = 1;
    });
    const QDateTime begin = clock.current;
    auto r = run(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}));
    EXPECT_EQ(server.messages().size(), 2);
    const qint64 waited = begin.msecsTo(clock.current);
    EXPECT_GT(waited, 2 * 2000);
    EXPECT_LE(waited, 2 * 3000);
    EXPECT_TRUE(r->timer2Active());
    EXPECT_EQ(r->status(), "1 minute until next send...");
    EXPECT_EQ(log("smtplog.txt").count("\"QUIT\""), 1) << "the connection closes for the pause";

    r->Timer2_Timer();
    EXPECT_TRUE(r->isUnloaded());
    EXPECT_EQ(recipientsOf(server.messages()), (QStringList{"ann@example.org", "bob@example.org", "zoe@example.org"}));
    EXPECT_EQ(sessions(), QStringList{"7 3 0"});
}

TEST_F(SenderEndToEnd, RefusedRecipient)
{
    SmtpServer server;
    SmtpServer::Options options;
    options.rejectRecipients = {"gone@example.org"};
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    setList(server.port());
    auto r = run(lines(7, {"ann@example.org", "gone@example.org", "bob@example.org"}));
    EXPECT_EQ(recipientsOf(server.messages()), (QStringList{"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 bob@example.org"}));
    EXPECT_EQ(sessions(), QStringList{"7 2 1"});
    const QString errors = QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat"));
    EXPECT_EQ(errors, "gone@example.org: 550 5.1.1 <gone@example.org>: Recipient address rejected\r\n");
    EXPECT_TRUE(log("smtplog.txt").contains("\"550 5.1.1 <gone@example.org>: Recipient address rejected\"\r\n"));
}

// A reply of 400 or above to a recipient ends its connection for the run, whether the server
// offers PIPELINING or not and wherever the member stands in the job: no message goes out on
// that connection after the reply, the next member goes on a new one, none is opened only to
// say goodbye, and every other member gets the issue once.
TEST_F(SenderEndToEnd, ReplyOfAnErrorToARecipientEndsItsConnection)
{
    const QStringList replies = {"421 4.3.2 Service shutting down", "450 4.2.1 Mailbox busy", "451 4.3.0 Try again later",
                                 "452 4.3.1 Insufficient storage", "550 5.1.1 No such user", "554 5.7.1 Relay refused"};
    QMap<QString, QString> byAddress;
    for (const QString &reply : replies)
        byAddress.insert(QStringLiteral("r%1@example.org").arg(reply.left(3)), reply);
    for (const bool pipelining : {true, false}) {
        SmtpServer server;
        SmtpServer::Options options;
        options.pipelining = pipelining;
        options.replies = byAddress;
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        setList(server.port());
        for (const QString &reply : replies) {
            const QString refused = byAddress.key(reply);
            const QList<QStringList> jobs = {{refused, "ann@example.org", "bob@example.org"},
                                             {"ann@example.org", refused, "bob@example.org"},
                                             {"ann@example.org", "bob@example.org", refused}};
            for (const QStringList &members : jobs) {
                SCOPED_TRACE(QStringLiteral("%1, %2").arg(pipelining ? "pipelining" : "lock step", members.join(' ')).toStdString());
                db.exec("DELETE FROM [IssueMember]");
                db.exec("DELETE FROM [Session]");
                QFile::remove(dataFolder() + "email_errors.dat");
                const qsizetype sentBefore = server.messages().size();
                int connectionsBefore = 0;
                for (const QString &event : server.conversation())
                    connectionsBefore = qMax(connectionsBefore, event.section(' ', 0, 0).toInt());

                auto r = run(lines(7, members));
                EXPECT_TRUE(r->isUnloaded());

                // Nothing lost, nothing twice.
                const QList<SmtpServer::Message> sent = server.messages().mid(sentBefore);
                QStringList others = members;
                others.removeOne(refused);
                EXPECT_EQ(recipientsOf(sent), others);
                QStringList recorded = issueMembers();
                recorded.sort();
                EXPECT_EQ(recorded, (QStringList{"7 ann@example.org", "7 bob@example.org"}));
                EXPECT_EQ(sessions(), QStringList{"7 2 1"});
                EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat")), refused + ": " + reply + "\r\n");

                // What each connection of this run did.
                QMap<int, QStringList> connections;
                for (const QString &event : server.conversation()) {
                    const int connection = event.section(' ', 0, 0).toInt();
                    if (connection > connectionsBefore)
                        connections[connection] << event.section(' ', 1);
                }
                int refusedOn = 0;
                for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
                    const QStringList &events = it.value();
                    EXPECT_TRUE(events.contains("MAIL")) << "connection " << it.key() << " sent nothing: "
                                                         << events.join(", ").toStdString();
                    const qsizetype at = events.indexOf(QStringLiteral("RCPT %1 %2").arg(refused, reply.left(3)));
                    if (at < 0)
                        continue;
                    refusedOn = it.key();
                    EXPECT_FALSE(events.mid(at).contains("MAIL")) << "a message after the refusal: "
                                                                  << events.join(", ").toStdString();
                }
                ASSERT_NE(refusedOn, 0);
                const qsizetype next = members.indexOf(refused) + 1;
                EXPECT_EQ(connections.size(), next < members.size() ? 2 : 1);
                for (const SmtpServer::Message &m : sent) {
                    if (members.indexOf(m.recipients.value(0)) >= next)
                        EXPECT_GT(m.connection, refusedOn) << m.recipients.value(0).toStdString();
                    else
                        EXPECT_LE(m.connection, refusedOn) << m.recipients.value(0).toStdString();
                }
            }
        }
    }
}

TEST_F(SenderEndToEnd, ServerThatCannotBeFound)
{
    setList(25, [](clsSettings &s) { s.m_sSendingSMTPServer = "no-such-host.invalid"; });
    ScopedAnswers answers;
    answers.expect("It appears as though you can't connect to the server", MessageBox::OK);
    auto r = run(lines(7, {"ann@example.org", "bob@example.org"}));
    EXPECT_TRUE(r->isUnloaded());
    EXPECT_EQ(r->failures(), 2);
    EXPECT_EQ(sessions(), QStringList{"7 0 2"});
    EXPECT_TRUE(issueMembers().isEmpty());
}

TEST_F(SenderEndToEnd, DroppedConnection)
{
    // Every connection takes one message and is cut when the next one begins: the next one goes
    // again on a new connection, and every member gets the issue once.
    ScriptedServer server;
    ASSERT_TRUE(server.start({"send 220 scripted ESMTP", "recv", "send 250 scripted", "recv", "send 250 ok", "recv",
                              "send 250 ok", "recv", "send 354 go ahead", "recvuntil .", "send 250 queued", "recv",
                              "close"}))
        << server.errorString().toStdString();
    setList(server.port());
    auto r = run(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}));
    EXPECT_TRUE(r->isUnloaded());
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}));
    EXPECT_EQ(sessions(), QStringList{"7 3 0"});
    EXPECT_FALSE(QFile::exists(dataFolder() + "email_errors.dat"));
    EXPECT_EQ(server.received().filter("RCPT TO:").size(), 3) << server.received().join('\n').toStdString();
}

// A server that loses every connection at the member's RCPT: the message goes again on a new
// connection, and after three such failures the question whether to stop comes. By then
// email_errors.dat names each failure, with its cause and the server and port; stopped there,
// the mailing is kept whole.
TEST_F(SenderEndToEnd, ConnectionsLostBeforeTheMessageAreNamedWhenTheyBringTheQuestion)
{
    ScriptedServer server;
    ASSERT_TRUE(server.start({"send 220 scripted ESMTP", "recv", "send 250 scripted", "recv", "send 250 ok", "recv",
                              "close"}))
        << server.errorString().toStdString();
    setList(server.port());
    const QString mailing = lines(7, {"ann@example.org", "bob@example.org"});
    const QString failure = QStringLiteral("ann@example.org: Not sent: the connection to the mail server 127.0.0.1, port "
                                           "%1 failed before the message went out (Socket has been disconnected). It "
                                           "stays to be sent again.")
                                .arg(server.port());
    QStringList namedWhenAsked;
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        EXPECT_TRUE(r.text.contains("The last 3 emails sent encountered errors.")) << r.text.toStdString();
        namedWhenAsked = QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat"))
                             .split("\r\n", Qt::SkipEmptyParts);
        return MessageBox::Yes;
    });
    auto r = run(mailing);
    MessageBox::setAnswerer({});
    EXPECT_TRUE(r->isUnloaded());
    EXPECT_EQ(server.received().filter("RCPT TO:").size(), 3);
    EXPECT_EQ(namedWhenAsked, QStringList(3, failure));
    EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), mailing);
    EXPECT_TRUE(issueMembers().isEmpty());
}

// A connection lost in the middle of a member's message, through both links of the sender and
// with or without PIPELINING. Lost before the message's content went (at its RCPT), the message
// goes again: on a new connection when the server answers, else in the rest of the mailing that
// is kept, which the next start sends. Lost after its end of data, before the answer, it may
// have arrived: it is recorded, named in email_errors.dat and never sent again. Every other
// member gets the issue exactly once.
TEST_F(SenderEndToEnd, ConnectionLostInTheMiddleOfAMessage)
{
    const QStringList members = {"ann@example.org", "bob@example.org", "zoe@example.org", "max@example.org"};
    struct Link {
        const char *name;
        bool curl;
        bool pipelining;
    };
    const Link links[] = {{"pipelining link, PIPELINING", false, true},
                          {"pipelining link, lock step", false, false},
                          {"libcurl link", true, false}};
    for (const Link &link : links) {
        for (const char *when : {"rcpt", "dot"}) {
            for (const bool exits : {false, true}) {
                const bool afterDot = QString(when) == "dot";
                SCOPED_TRACE(QString("%1, cut at %2%3").arg(link.name, when, exits ? ", server gone" : "").toStdString());
                db.exec("DELETE FROM [IssueMember]");
                db.exec("DELETE FROM [Session]");
                QFile::remove(dataFolder() + "email_errors.dat");
                clsBrevsend::SmtpFactory factory;
                if (link.curl)
                    factory = [] { return MailLinks::newCurlSmtpLink(); };

                SmtpServer server;
                SmtpServer::Options options;
                options.pipelining = link.pipelining;
                options.cuts = {{"bob@example.org", when}};
                options.exitAtCut = exits;
                ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
                setList(server.port());
                writeJob(job, lines(7, members));
                ScopedAnswers answers;
                if (exits)
                    answers.expect("Do you want to drop this mailing instead?", MessageBox::No);
                {
                    auto r = std::make_unique<clsBrevsend>(factory);
                    r->Form_Load();
                    EXPECT_TRUE(r->isUnloaded());
                }
                QStringList received = recipientsOf(server.messages());

                // The server that went comes back (on another port): the next start sends the rest.
                QString kept;
                SmtpServer again;
                if (exits) {
                    EXPECT_EQ(answers.count(), 1);
                    kept = QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath()));
                    ASSERT_TRUE(again.start()) << again.errorString().toStdString();
                    setList(again.port());
                    auto r = std::make_unique<clsBrevsend>(factory);
                    r->Form_Load();
                    EXPECT_TRUE(r->isUnloaded());
                    received += recipientsOf(again.messages());
                }

                QStringList expected = members;
                if (afterDot)
                    expected.removeOne("bob@example.org");
                QStringList sorted = received;
                sorted.sort();
                expected.sort();
                EXPECT_EQ(sorted, expected) << "received: " << received.join(", ").toStdString();
                if (exits) {
                    EXPECT_EQ(kept, lines(7, afterDot ? QStringList{"zoe@example.org", "max@example.org"}
                                                      : QStringList{"bob@example.org", "zoe@example.org", "max@example.org"}));
                }
                QStringList recorded = issueMembers();
                recorded.sort();
                QStringList all;
                for (const QString &m : members)
                    all << "7 " + m;
                all.sort();
                EXPECT_EQ(recorded, all) << "the one that may have arrived is recorded too";
                const QString errors = QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat"));
                if (afterDot) {
                    EXPECT_TRUE(errors.startsWith("bob@example.org: Delivery uncertain")) << errors.toStdString();
                    EXPECT_EQ(errors.count("\r\n"), 1) << errors.toStdString();
                } else {
                    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
                }
                EXPECT_FALSE(QFile::exists(modHandOver::folder() + "email_errors.txt"));
                EXPECT_FALSE(clsSenderJob::waiting());
            }
        }
    }
}

// After three refusals in a row the user is asked before anything more goes to the server: no
// connection waits while the question is read, and none is opened unless the run goes on.
TEST_F(SenderEndToEnd, QuestionAfterThreeRefusalsComesBeforeAnyConnection)
{
    for (const int answer : {MessageBox::Yes, MessageBox::No}) {
        SCOPED_TRACE(answer == MessageBox::Yes ? "stop" : "go on");
        SmtpServer server;
        SmtpServer::Options options;
        options.rejectRecipients = {"r1@example.org", "r2@example.org", "r3@example.org"};
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        setList(server.port());
        auto connections = [&](const QString &event) {
            return server.conversation().filter(QRegularExpression("^\\d+ " + event + "$")).size();
        };
        bool openWhenAsked = true;
        qsizetype connectionsWhenAsked = 0;
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            EXPECT_TRUE(r.text.contains("The last 3 emails sent encountered errors.")) << r.text.toStdString();
            // The server tells of a connection's end a moment after the client ends it.
            QElapsedTimer waited;
            waited.start();
            while (connections("closed") < connections("connect") && waited.elapsed() < 5000)
                QThread::msleep(20);
            connectionsWhenAsked = connections("connect");
            openWhenAsked = connections("closed") < connectionsWhenAsked;
            return answer;
        });
        auto r = run(lines(7, {"r1@example.org", "r2@example.org", "r3@example.org", "ann@example.org"}));
        MessageBox::setAnswerer({});
        EXPECT_TRUE(r->isUnloaded());
        EXPECT_FALSE(openWhenAsked) << "a connection was left waiting while the user read";
        EXPECT_EQ(connectionsWhenAsked, 3);
        EXPECT_EQ(connections("connect"), answer == MessageBox::Yes ? 3 : 4);
        // Every connection carried a message.
        EXPECT_EQ(connections("MAIL"), connections("connect")) << server.conversation().join('\n').toStdString();
        EXPECT_EQ(recipientsOf(server.messages()),
                  answer == MessageBox::Yes ? QStringList() : QStringList{"ann@example.org"});
        for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath()})
            QFile::remove(f);
    }
}

// Recipients no mail server takes as they stand, through both links of the sender: an address
// of megabytes is refused at intake and named cut short, never reaching the server or the log;
// addresses outside ASCII go with SMTPUTF8 where the server offers it, else the domain in its
// ASCII form, and a part before the @ outside ASCII fails with its reason (three such failures
// in a row say nothing of the connection, so no question comes).
TEST_F(SenderEndToEnd, RecipientsTheServerCannotTake)
{
    const QString huge = QString(5 << 20, QLatin1Char('a')) + "@example.org";
    const QString idn = QString::fromUtf8("ann@b\u00fccher.example");
    const QStringList accented = {QString::fromUtf8("zo\u00eb@example.org"), QString::fromUtf8("jos\u00e9@example.org"),
                                  QString::fromUtf8("fran\u00e7ois@example.org")};
    const QString hugeNamed = "Line 3 of publish.dat: not sent, \"" + QString(60, QLatin1Char('a'))
                              + "... (5242892 characters)\": its part before the @ has 5242880 octets, more than the 64";
    QStringList refusedAccented;
    for (const QString &a : accented)
        refusedAccented << a + ": The address cannot go to this mail server: its part before the @ is not plain ASCII";
    struct Case {
        const char *why;
        bool curl;      // the libcurl link, as through a proxy the pipelining client cannot use
        bool smtpUtf8;  // the server offers SMTPUTF8
        QStringList received;
        QString session;
        QStringList errors;
    };
    const Case cases[] = {
        {"pipelining link, SMTPUTF8", false, true, QStringList{"ann@example.org", idn} + accented, "7 5 1", {hugeNamed}},
        {"pipelining link, no SMTPUTF8", false, false, {"ann@example.org", "ann@xn--bcher-kva.example"}, "7 2 4",
         QStringList{hugeNamed} + refusedAccented},
        {"libcurl link, SMTPUTF8", true, true, QStringList{"ann@example.org", "ann@xn--bcher-kva.example"} + accented,
         "7 5 1", {hugeNamed}},
        {"libcurl link, no SMTPUTF8", true, false, {"ann@example.org", "ann@xn--bcher-kva.example"}, "7 2 4",
         QStringList{hugeNamed} + refusedAccented},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        db.exec("DELETE FROM IssueMember");
        db.exec("DELETE FROM Session");
        QFile::remove(dataFolder() + "email_errors.dat");
        SmtpServer server;
        SmtpServer::Options options;
        options.smtpUtf8 = c.smtpUtf8;
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        setList(server.port());
        writeJob(job, lines(7, QStringList{"ann@example.org", idn, huge} + accented));
        clsBrevsend::SmtpFactory link;
        if (c.curl)
            link = [] { return MailLinks::newCurlSmtpLink(); };
        auto r = std::make_unique<clsBrevsend>(link);
        r->Form_Load();
        EXPECT_TRUE(r->isUnloaded());

        QStringList received;
        for (const SmtpServer::Message &m : server.messages()) {
            received << m.recipients;
            if (m.recipients.value(0) == "ann@example.org" || accented.contains(m.recipients.value(0))) {
                EXPECT_EQ(m.smtpUtf8, accented.contains(m.recipients.value(0))) << m.recipients.value(0).toStdString();
            }
        }
        EXPECT_EQ(received, c.received);
        EXPECT_EQ(sessions(), QStringList{c.session});
        const QString errors = QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat"));
        const QStringList errorLines = errors.split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(errorLines.size(), c.errors.size()) << errors.left(2000).toStdString();
        for (int i = 0; i < c.errors.size(); ++i)
            EXPECT_TRUE(errorLines[i].startsWith(c.errors[i])) << errorLines[i].toStdString();
        const QString smtpLog = log("smtplog.txt");
        EXPECT_LT(smtpLog.size(), 20000);
        EXPECT_FALSE(smtpLog.contains(QString(65, QLatin1Char('a'))));
    }
}

// A job none of whose lines can be sent ends with one box that says so and where the reasons
// are; the mail server is not even asked.
TEST_F(SenderEndToEnd, NothingToSendIsSaidInOneBox)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    ScopedAnswers answers;
    answers.expect("Nothing was sent: none of the 3 recipients of this mailing could be sent to.", MessageBox::OK);
    auto r = run(lines(7, {"me", "ann@example", QString(300, QLatin1Char('a')) + "@example.org"}));
    EXPECT_TRUE(r->isUnloaded());
    ASSERT_EQ(answers.count(), 1);
    EXPECT_TRUE(answers.seen()[0].text.contains(QDir::toNativeSeparators(dataFolder() + "email_errors.dat")))
        << answers.seen()[0].text.toStdString();
    EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat")).count("\r\n"), 3);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_FALSE(log("smtplog.txt").contains("EHLO"));
    EXPECT_EQ(sessions(), QStringList{"7 0 3"});
    EXPECT_FALSE(clsSenderJob::waiting()) << "every line was reported";
}

TEST_F(SenderEndToEnd, SmtpAuthentication)
{
    SmtpServer server;
    SmtpServer::Options options;
    options.user = "alice";
    options.password = "s3cret-pw";
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    setList(server.port(), [](clsSettings &s) {
        s.m_sSendingLoginName = "alice";
        s.m_sSendingPassword = "s3cret-pw";
        s.m_lSendingAuthenticationRequired = 1;
    });
    auto r = run(lines(7, {"ann@example.org"}));
    EXPECT_EQ(server.messages().size(), 1) << "the server takes mail only after a login";
    const QString smtpLog = log("smtplog.txt");
    EXPECT_TRUE(smtpLog.contains("\"AUTH ")) << smtpLog.toStdString();
    EXPECT_FALSE(smtpLog.contains("s3cret-pw"));
    EXPECT_FALSE(smtpLog.contains(QByteArray("\0alice\0s3cret-pw", 16).toBase64()));
    EXPECT_FALSE(smtpLog.contains(QByteArray("s3cret-pw").toBase64()));
}

TEST_F(SenderEndToEnd, StartTlsOfferedWithACertificateNothingVouchesForCarriesTheMailAndTheLogSaysSo)
{
    // A stock server's self-signed certificate: the mail goes, encrypted.
    SmtpServer server;
    SmtpServer::Options options;
    options.tlsCertificate = QStringLiteral(BVN_TEST_FIXTURES_DIR "/net/selfsigned.crt");
    options.tlsKey = QStringLiteral(BVN_TEST_FIXTURES_DIR "/net/selfsigned.key");
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    setList(server.port());
    auto r = run(lines(7, {"ann@example.org", "bob@example.org"}));
    EXPECT_TRUE(r->isUnloaded());
    EXPECT_EQ(recipientsOf(server.messages()), (QStringList{"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 bob@example.org"}));
    const QString smtpLog = log("smtplog.txt");
    const qsizetype startTls = smtpLog.indexOf("\"STARTTLS\"\r\n");
    const qsizetype unverified = smtpLog.indexOf("\"TLS: the server's certificate did not verify (");
    EXPECT_GE(startTls, 0) << smtpLog.toStdString();
    EXPECT_GT(unverified, startTls) << smtpLog.toStdString();
    EXPECT_LT(unverified, smtpLog.indexOf("\"MAIL FROM:")) << smtpLog.toStdString();
}

TEST_F(SenderEndToEnd, PopBeforeSmtp)
{
    SmtpServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
    DovecotServer pop;
    ASSERT_TRUE(pop.start()) << pop.errorString().toStdString();
    for (const char *password : {"secret", "wrong"}) {
        SCOPED_TRACE(password);
        setList(smtp.port(), [&](clsSettings &s) {
            s.m_sSendingPOPServer = QStringLiteral("127.0.0.1:%1").arg(pop.pop3Port());
            s.m_sSendingLoginName = "alice";
            s.m_sSendingPassword = password;
        });
        ScopedAnswers answers;
        if (QByteArray(password) == "wrong")
            answers.expect("There's a problem with your POP account settings.", MessageBox::Yes);
        auto r = run(lines(7, {"ann@example.org"}));
        EXPECT_TRUE(r->isUnloaded());
        const QString popLog = log("poplog.txt");
        EXPECT_TRUE(popLog.contains("\"AUTH PLAIN\"\r\n")) << popLog.toStdString();
        EXPECT_FALSE(popLog.contains(password));
        EXPECT_FALSE(popLog.contains(QByteArray("\0alice\0", 7).append(password).toBase64()));
    }
    EXPECT_EQ(smtp.messages().size(), 2) << "sent after the login, and after a failed one the user let pass";
}

// A server that trickles its greeting in, a byte a second, never lets the wait for it time out.
// Stop, or closing the window (as often as the user likes), still ends the run within the grace
// of a stop: no box about the connection comes, the window stays until the run is over, and the
// mailing is kept whole for the next start.
TEST_F(SenderEndToEnd, StopOrCloseEndsTheRunWhileTheServerTricklesItsGreeting)
{
    const QString mailing = lines(7, {"ann@example.org", "bob@example.org"});
    struct Case {
        const char *name;
        std::function<void(frmBrevsend &)> act;
    };
    const Case cases[] = {
        {"Stop", [](frmBrevsend &form) { QTest::mouseClick(form.findChild<QPushButton *>("cmdStop"), Qt::LeftButton); }},
        {"the window closed twice",
         [](frmBrevsend &form) {
             EXPECT_FALSE(form.close()) << "the close only asks the run to stop";
             EXPECT_FALSE(form.close());
             EXPECT_TRUE(form.isVisible());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath()})
            QFile::remove(f);
        ScriptedServer server;
        ASSERT_TRUE(server.start(trickledGreeting(60))) << server.errorString().toStdString();
        setList(server.port());
        writeJob(job, mailing);
        clsBrevsend run;
        frmBrevsend form(&run);
        // The moment the server has the connection, while the run waits for the greeting.
        bool acted = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!acted && server.received().contains("connected")) {
                acted = true;
                c.act(form);
            }
        });
        watch.start(10);
        run.Form_Load(); // returns once the run is over
        watch.stop();
        EXPECT_TRUE(acted);
        EXPECT_TRUE(run.isUnloaded());
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), mailing);
        EXPECT_TRUE(issueMembers().isEmpty());
    }
}

TEST_F(BrevsendProgram, TakesTheJobSendsAndEnds)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    writeJob(job, lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}));
    QProcess p;
    start(p);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(server.messages().size(), 3);
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
    EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
    EXPECT_EQ(issueMembers().size(), 3);
    EXPECT_EQ(sessions().size(), 1);
}

TEST_F(BrevsendProgram, FinishedRunLeavesNothingOfItsOwnInTheHandOverFolder)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    writeJob(job, lines(7, {"ann@example.org", "bob@example.org"}));
    QProcess p;
    start(p);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(server.messages().size(), 2);
    EXPECT_EQ(QDir(modHandOver::folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(BrevsendProgram, KilledMidRunTheRecordsTellWhoGotTheIssue)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port(), [](clsSettings &s) { s.m_lSendingSeconds = 1; });
    QStringList addresses;
    for (int i = 0; i < 30; ++i) {
        addresses << QStringLiteral("m%1@example.org").arg(i);
        addMember(1, addresses.last());
    }
    writeJob(job, lines(7, addresses));
    QProcess p;
    start(p);
    ASSERT_TRUE(server.waitForMessages(3, 20000));
    // The kill falls inside the pause after a message, once the sender has recorded what the
    // server took, long before the next one.
    QElapsedTimer recording;
    recording.start();
    while (issueMembers().size() < server.messages().size() && recording.elapsed() < 20000)
        QThread::msleep(20);
    p.kill();
    p.waitForFinished();

    const QStringList got = recipientsOf(server.messages());
    QStringList recorded;
    for (const QString &row : issueMembers())
        recorded << row.section(' ', 1);
    EXPECT_GE(got.size(), 3);
    EXPECT_EQ(recorded, got);
    EXPECT_TRUE(sessions().isEmpty()) << "a killed run writes no Session row";
}

TEST_F(BrevsendProgram, ConfirmationMailGoesOnceWhateverMomentTheSenderIsKilledAt)
{
    // Confirmation mails get no row that would tell who has one: after each kill the next start
    // knows from the sender's own notes which of them the server may have taken.
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    struct Kill {
        QString moment;
        int passes; // how often the start gets past the moment before it is killed there
    };
    struct Case {
        const char *why;
        QList<Kill> kills;
    };
    const Case cases[] = {
        {"each time once the server has taken a mail", {{"sender-message-taken", 2}, {"sender-message-taken", 0},
                                                        {"sender-message-taken", 3}}},
        {"then while the next start writes the rest of the job anew",
         {{"sender-message-taken", 2}, {"sender-rest-before-file", 0}}},
    };
    int caseNumber = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        clearHandOverFolder();
        QStringList addresses;
        QStringList confirmations;
        for (int i = 0; i < 10; ++i) {
            addresses << QStringLiteral("c%1-%2@example.org").arg(caseNumber).arg(i);
            confirmations << modHandOver::customLine(addresses.last(), "Welcome!", QString(), "Subscription Confirmation");
        }
        ++caseNumber;
        handOverConfirmations(1, confirmations);
        const qsizetype before = server.messages().size();
        int taken = 0;
        for (const Kill &k : c.kills) {
            killAt(k.moment, k.passes);
            taken += k.moment == "sender-message-taken" ? 1 : 0;
        }
        EXPECT_TRUE(runToTheEnd().isEmpty());

        QStringList got = recipientsOf(server.messages().mid(before));
        got.sort();
        EXPECT_EQ(got, addresses) << "each once";
        EXPECT_FALSE(clsSenderJob::waiting());
        EXPECT_TRUE(issueMembers().isEmpty()) << "confirmations are recorded nowhere";
        EXPECT_TRUE(sessions().isEmpty());
        // Each mail the server had when a start was killed is named once at least.
        QSet<QString> uncertain;
        for (const QString &line : QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat")).split("\r\n"))
            if (line.contains("Delivery uncertain"))
                uncertain << line.section(':', 0, 0);
        EXPECT_GE(uncertain.size(), taken);
        for (const QString &a : uncertain)
            EXPECT_TRUE(addresses.contains(a)) << a.toStdString();
    }
}

TEST_F(BrevsendProgram, KeptMailingThatLostAFileIsNamedAndKeptWhileTheNextGoesOut)
{
    // Killed at its fifth member, the Spring mailing to the Friends waits with eight still to
    // receive it; then one of its files is gone and the Summer mailing is handed over.
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    db.add("MailingList", {{"MailingListName", "Friends"}});
    QStringList spring;
    for (int i = 0; i < 12; ++i) {
        spring << QStringLiteral("m%1@example.org").arg(i);
        addMember(1, spring.last());
    }
    const QStringList summer{"s1@example.org", "s2@example.org", "s3@example.org"};
    for (const QString &a : summer)
        addMember(1, a);
    modHandOver::JobDescription summerJob = issueJob(8);
    summerJob.subjectLine = "Summer";

    for (const QString lost : {"sending.pub", "sending.dat"}) {
        SCOPED_TRACE(lost.toStdString());
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        writeJob(job, lines(7, spring));
        killAt("sender-message-taken", 4);
        ASSERT_TRUE(QFile::remove(modHandOver::folder() + lost));
        writeJob(summerJob, lines(8, summer));
        const qsizetype before = server.messages().size();

        // Named at every start, and kept. The fifth member's message was on the server's side
        // when the run was killed, and the next run records it: the box counts the seven left,
        // with the recipients file and without it, where the journal names the fifth member past
        // the count the killed run noted, and once that start has recorded it.
        const QString left = "Members still to receive it: 7";
        for (int start = 0; start < 2; ++start) {
            const QStringList shown = runToTheEnd();
            ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
            // The count is what the records leave: the members of the mailing without a row.
            const qsizetype recorded = issueMembers().filter(QRegularExpression("^7 ")).size();
            EXPECT_TRUE(shown[0].contains(QStringLiteral("Members still to receive it: %1").arg(spring.size() - recorded)))
                << shown[0].toStdString() << " against " << recorded << " recorded";
            for (const QString &part : {lost + ", is missing", QString("Publication: Garden News"),
                                        QString("Issue: Spring for"), QString("Mailing list: Friends"), left,
                                        QString("kept")})
                EXPECT_TRUE(shown[0].contains(part)) << shown[0].toStdString() << " lacks " << part.toStdString();
        }
        const QList<SmtpServer::Message> got = server.messages().mid(before);
        EXPECT_EQ(recipientsOf(got), summer) << "the Summer mailing alone, to its own members";
        for (const SmtpServer::Message &m : got)
            EXPECT_EQ(MailMessage::parse(m.data).subject(), "Summer");
        EXPECT_EQ(issueMembers().filter(QRegularExpression("^8 ")).size(), 3);
        for (const char *kept : {"sending.pub", "sending.dat", "sending.pos"})
            EXPECT_EQ(QFile::exists(modHandOver::folder() + kept), lost != kept) << kept;
    }
}

TEST_F(BrevsendProgram, TakeCutShortGoesOnWithItsOwnDescriptionOnly)
{
    // Killed while it takes the Spring mailing: its lines are under the sender's name, the
    // description still under the name it was handed over in, and its mark made or not yet.
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    addSpringIssue();
    const QStringList spring{"ann@example.org", "bob@example.org"};
    modHandOver::JobDescription summerJob = issueJob(8);
    summerJob.subjectLine = "Summer";
    struct Case {
        const char *why;
        const char *moment; // where the take is killed; none: a recipients file kept without its files
        bool replaced;      // the Summer mailing is handed over in place of the one waiting
        QStringList sent;
        QString subject;
        bool box;
        bool bodiesAway = false; // its page and text are gone at the next start, back at the one after
    };
    const Case cases[] = {
        {"marked, nothing else happens: the take is finished", "sender-take-before-description", false, spring,
         "Spring for Ann", false},
        {"marked, another description in its place is not its own", "sender-take-before-description", true,
         {"zoe@example.org"}, "Summer", true},
        {"not marked, nothing else happens: the take is finished", "sender-take-before-mark", false, spring,
         "Spring for Ann", false},
        {"not marked, the next mailing's description came after its own", "sender-take-before-mark", true,
         {"zoe@example.org"}, "Summer", true},
        {"a recipients file kept without description or note beside a new hand-over", nullptr, true,
         {"zoe@example.org"}, "Summer", true},
        {"marked, kept for its content and sent once the content is back", "sender-take-before-description", false,
         spring, "Spring for Ann", false, true},
        {"not marked, kept for its content and sent once the content is back", "sender-take-before-mark", false,
         spring, "Spring for Ann", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        if (c.moment) {
            writeJob(job, lines(7, spring));
            killAt(c.moment);
            ASSERT_TRUE(QFile::exists(modHandOver::defaultPubPath()));
        } else {
            writeFile(clsSenderJob::datPath(), lines(7, spring).toUtf8());
        }
        ASSERT_TRUE(QFile::exists(clsSenderJob::datPath()));
        if (c.replaced)
            writeJob(summerJob, lines(8, {"zoe@example.org"}));
        const qsizetype before = server.messages().size();
        if (c.bodiesAway) {
            // Kept whole under its own names, its description with it, and told once.
            const QByteArray page = TestEnvironment::readFile(job.html);
            const QByteArray text = TestEnvironment::readFile(job.text);
            QFile::remove(job.html);
            QFile::remove(job.text);
            const QStringList away = runToTheEnd();
            ASSERT_EQ(away.size(), 1) << away.join('\n').toStdString();
            EXPECT_TRUE(away[0].contains("content of this mailing cannot be read")) << away[0].toStdString();
            writeFile(job.html, page);
            writeFile(job.text, text);
        }

        const QStringList shown = runToTheEnd();
        const QList<SmtpServer::Message> got = server.messages().mid(before);
        EXPECT_EQ(recipientsOf(got), c.sent);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_TRUE(MailMessage::parse(got[0].data).subject().startsWith(c.subject));
        ASSERT_EQ(shown.size(), c.box ? 1 : 0) << shown.join('\n').toStdString();
        if (c.box) {
            // Named as its records name it, whether or not its mark was made.
            for (const QString &part : {QString("sending.pub, is missing"), QString("Publication: Garden News"),
                                        QString("Issue: Spring for"), QString("Mailing list: Friends"),
                                        QString("Members still to receive it: 2")})
                EXPECT_TRUE(shown[0].contains(part)) << shown[0].toStdString() << " lacks " << part.toStdString();
            EXPECT_EQ(TestEnvironment::readFile(clsSenderJob::datPath()), lines(7, spring).toUtf8()) << "kept whole";
        }
        EXPECT_EQ(issueMembers().filter(QRegularExpression("^7 ")).size(), c.box ? 0 : 2);
        EXPECT_EQ(clsSenderJob::waiting(), c.box);
        // Nothing of it was on its way when the take was cut short: no member is told of as one
        // who may get it twice.
        const QByteArray errors = TestEnvironment::readFile(dataFolder() + "email_errors.dat");
        EXPECT_FALSE(errors.contains("a second time")) << errors.toStdString();
    }
}

// One file of a job in the hand-over folder is a job whose hand-over was cut short: never an
// empty place, and never paired with a file of another job. Confirmation mails whose recipients
// were put in place and whose description was not yet go out whole; a file left alone is taken
// as it is, named in the box of a job that lost a file, and kept, while the next mailing goes.
TEST_F(BrevsendProgram, OneFileOfAHandOverIsAJobWaitingAndIsPairedWithNoOther)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    addSpringIssue();
    const QStringList spring{"ann@example.org", "bob@example.org"};
    QStringList confirmations;
    const QStringList confirmed{"c1@example.org", "c2@example.org", "c3@example.org"};
    for (const QString &a : confirmed)
        confirmations << modHandOver::customLine(a, "Welcome!", QString(), "Subscription Confirmation");
    modHandOver::JobDescription summerJob = issueJob(8);
    summerJob.subjectLine = "Summer";
    modHandOver::JobDescription autumnJob = issueJob(9);
    autumnJob.subjectLine = "Autumn";
    const QStringList springKept{"its description, sending.pub, is missing", "Publication: Garden News",
                                 "Issue: Spring for", "Mailing list: Friends", "Members still to receive it: 2", "kept"};

    struct Case {
        const char *why;
        std::function<void()> leave; // what the hand-over cut short left
        QStringList sent;            // at the first start
        QList<QStringList> boxes;    // what each box names, at each start
    };
    const Case cases[] = {
        {"confirmations placed up to their description", [&] {
             modHandOver::stageConfirmationJob(1, 1, confirmations);
             ASSERT_TRUE(QFile::rename(modHandOver::stagedJobPath(1, "dat"), modHandOver::publishDatPath()));
         },
         confirmed, {}},
        {"a description without its recipients", [&] {
             modHandOver::stageConfirmationJob(1, 1, confirmations);
             ASSERT_TRUE(QFile::rename(modHandOver::stagedJobPath(1, "pub"), modHandOver::defaultPubPath()));
             QFile::remove(modHandOver::stagedJobPath(1, "dat"));
         },
         {}, {{"its recipients file, sending.dat, is missing", "Confirmation mails of processed replies", "kept"}}},
        {"recipients without their description", [&] { writeFile(modHandOver::publishDatPath(), lines(7, spring).toUtf8()); },
         {}, {springKept}},
        // A replace cut short between its two files: the recipients of the new mailing beside the
        // description of the one they replace.
        {"recipients beside the description of another mailing", [&] {
             writeFile(modHandOver::publishDatPath(), lines(7, spring).toUtf8());
             modHandOver::writeDefaultPub(autumnJob);
         },
         {}, {springKept, {"its recipients file, sending2.dat, is missing", "Autumn", "kept"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        c.leave();
        EXPECT_TRUE(clsSenderJob::waiting());
        // Told at every start.
        auto expectBox = [&](const QStringList &shown) {
            ASSERT_EQ(shown.size(), c.boxes.size()) << shown.join('\n').toStdString();
            for (qsizetype i = 0; i < shown.size(); ++i)
                for (const QString &part : c.boxes.at(i))
                    EXPECT_TRUE(shown[i].contains(part)) << shown[i].toStdString() << " lacks " << part.toStdString();
        };
        qsizetype before = server.messages().size();
        expectBox(runToTheEnd());
        EXPECT_EQ(recipientsOf(server.messages().mid(before)), c.sent);

        // The next mailing goes on its own.
        writeJob(summerJob, lines(8, {"zoe@example.org"}));
        before = server.messages().size();
        expectBox(runToTheEnd());
        const QList<SmtpServer::Message> summer = server.messages().mid(before);
        EXPECT_EQ(recipientsOf(summer), QStringList{"zoe@example.org"});
        for (const SmtpServer::Message &m : summer)
            EXPECT_EQ(MailMessage::parse(m.data).subject(), "Summer");
        EXPECT_TRUE(issueMembers().filter(QRegularExpression("^7 ")).isEmpty());
        EXPECT_TRUE(modHandOver::stagedJobs().isEmpty());
        EXPECT_EQ(clsSenderJob::waiting(), !c.boxes.isEmpty()) << "a job that lost a file is kept";
    }
}

// A member refused, or whose message may have arrived, is named in email_errors.dat as soon as
// the run is done with it, not when its pass ends: a run killed afterwards (a crash, a power
// cut) or ended by SIGTERM at log-out never leaves the member recorded, or passed over, without
// a word. SIGTERM ends the run as Stop does: its Session row is written and the rest of the
// mailing kept. The next start sends the rest; nobody gets the issue twice or is named twice.
TEST_F(BrevsendProgram, MemberIsNamedAsSoonAsTheRunIsDoneWithItWhateverEndsTheRun)
{
    const QStringList members = {"ann@example.org", "bob@example.org", "zoe@example.org", "max@example.org"};
    struct Case {
        const char *name;
        bool refused; // the server refuses bob, else it loses his message's connection after its end
        int signal;
    };
    const Case cases[] = {
        {"refused, killed", true, SIGKILL},
        {"refused, SIGTERM", true, SIGTERM},
        {"delivery uncertain, killed", false, SIGKILL},
        {"delivery uncertain, SIGTERM", false, SIGTERM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM [IssueMember]");
        db.exec("DELETE FROM [Session]");
        for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath(), boxLog(),
                                 dataFolder() + "email_errors.dat"})
            QFile::remove(f);
        SmtpServer server;
        SmtpServer::Options options;
        if (c.refused)
            options.rejectRecipients = {"bob@example.org"};
        else
            options.cuts = {{"bob@example.org", "dot"}};
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        // A second between messages: zoe's row is written long before max's message begins.
        setList(server.port(), [](clsSettings &s) { s.m_lSendingSeconds = 1; });
        writeJob(job, lines(7, members));
        const QString named = QString("bob@example.org: ") + (c.refused ? "550" : "Delivery uncertain");
        auto namings = [&] {
            return QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat"))
                .split("\r\n")
                .filter(QRegularExpression("^" + QRegularExpression::escape(named)));
        };

        QProcess p;
        start(p);
        // The run is done with bob once the row of the member after him is written.
        ASSERT_TRUE(waitWhileRunning(p, [&] { return issueMembers().contains("7 zoe@example.org"); }));
        ::kill(pid_t(p.processId()), c.signal);
        ASSERT_TRUE(p.waitForFinished(30000));

        EXPECT_EQ(namings().size(), 1);
        if (!c.refused) {
            EXPECT_TRUE(namings().value(0).contains(QStringLiteral("mail server 127.0.0.1, port %1").arg(server.port())))
                << namings().value(0).toStdString();
        }
        if (c.signal == SIGTERM) {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_EQ(sessions().size(), 1) << "a run ended as Stop ends it writes its Session row";
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
            QStringList rest = members.mid(members.indexOf("zoe@example.org") + 1);
            for (const QString &got : recipientsOf(server.messages()))
                rest.removeAll(got);
            EXPECT_EQ(waitingLines(), lines(7, rest));
        }

        QProcess again;
        start(again);
        ASSERT_TRUE(again.waitForFinished(30000));
        QStringList received = recipientsOf(server.messages());
        received.sort();
        QStringList expected = members;
        expected.removeOne("bob@example.org");
        expected.sort();
        EXPECT_EQ(received, expected) << "everyone else once; bob was refused, or may have his already";
        EXPECT_EQ(namings().size(), 1);
        EXPECT_FALSE(clsSenderJob::waiting());
    }
}

// However the server holds the run up (here a greeting that trickles in, a byte a second, which
// no time-out ends), SIGTERM ends it as Stop does: nothing goes out, no box comes, and the
// mailing is kept whole.
TEST_F(BrevsendProgram, SigtermWhileTheServerTricklesItsGreetingKeepsTheMailing)
{
    ScriptedServer server;
    ASSERT_TRUE(server.start(trickledGreeting(600))) << server.errorString().toStdString();
    setList(server.port());
    const QString mailing = lines(7, {"ann@example.org", "bob@example.org"});
    writeJob(job, mailing);
    QProcess p;
    start(p);
    ASSERT_TRUE(waitWhileRunning(p, [&] { return server.received().contains("connected"); }));
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(60000)) << "the sender ends though the server never finishes its greeting";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    EXPECT_EQ(waitingLines(), mailing);
    EXPECT_TRUE(issueMembers().isEmpty());
    EXPECT_EQ(sessions(), QStringList{"7 0 0"});
}

// At a log-out the desktop sends SIGTERM while one of the sender's boxes waits for an answer: the
// run ends as Stop ends it, the box closing with the answer that keeps the mailing (the question
// after three failures stops the run, the one whether to drop a mailing whose server cannot be
// reached keeps it, an error box leaves the step that failed), and the program ends at once
// instead of waiting for an answer no one gives.
TEST_F(BrevsendProgram, SigtermWhileABoxWaitsForAnAnswerEndsTheRunAndKeepsTheMailing)
{
    SmtpServer server;
    SmtpServer::Options refusing;
    refusing.rejectRecipients = {"r1@example.org", "r2@example.org", "r3@example.org"};
    ASSERT_TRUE(server.start(refusing)) << server.errorString().toStdString();
    const ClosedPort closed;
    struct Case {
        const char *box;
        int port;
        QStringList members;
        QStringList kept; // the lines still waiting once the program has ended
        QString session;
        bool errorFileBlocked = false; // a folder stands where email_errors.dat is written
    };
    const Case cases[] = {
        {"The last 3 emails sent encountered errors", server.port(),
         {"r1@example.org", "r2@example.org", "r3@example.org", "ann@example.org", "bob@example.org"},
         {"ann@example.org", "bob@example.org"}, "7 0 3"},
        {"Brevsend cannot connect to the mail server", closed.port(), {"ann@example.org", "bob@example.org"},
         {"ann@example.org", "bob@example.org"}, "7 0 2"},
        {"An error in Brevant has occurred: email_errors.dat", server.port(),
         {"zoe@example.org", "r1@example.org", "ann@example.org"}, {"r1@example.org", "ann@example.org"}, "7 1 0",
         true},
    };
    const QString errorFile = dataFolder() + "email_errors.dat";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        db.exec("DELETE FROM [IssueMember]");
        db.exec("DELETE FROM [Session]");
        clearHandOverFolder();
        QFile::remove(clsSenderJob::datPath());
        QDir(errorFile).removeRecursively();
        QFile::remove(errorFile);
        if (c.errorFileBlocked) {
            ASSERT_TRUE(QDir().mkpath(errorFile));
        }
        const qsizetype before = server.messages().size();
        setList(c.port);
        writeJob(job, lines(7, c.members));

        QProcess p;
        start(p, QString(), "message-box-shown", true);
        ASSERT_TRUE(ProcessStop::waitForStop(p)) << "the box is shown";
        ::kill(pid_t(p.processId()), SIGTERM);
        ProcessStop::resume(p);
        ASSERT_TRUE(p.waitForFinished(30000)) << "the sender ends though no one answers its box";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.errorFileBlocked ? 1 : 0) << "the file that could not be written left work undone";
        EXPECT_EQ(waitingLines(), lines(7, c.kept));
        const QStringList sent = recipientsOf(server.messages().mid(before));
        EXPECT_EQ(sent, c.errorFileBlocked ? QStringList{"zoe@example.org"} : QStringList());
        QStringList recorded;
        for (const QString &a : sent)
            recorded << "7 " + a;
        EXPECT_EQ(issueMembers(), recorded);
        EXPECT_EQ(sessions(), QStringList{c.session}) << "ended as Stop ends it";
    }
}

// Network settings that cannot be read: the sender keeps a copy of the file, says so in one box
// and sends with their defaults, as the other programs go on; it neither refuses the mailing at
// every start nor mends the file, which stays the user's.
TEST_F(BrevsendProgram, DamagedNetworkSettingsAreToldOnceAndTheMailingGoes)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    const QString networkSettings = dataFolder() + "Settings/w.bvl";
    const QByteArray damaged = "100:garbage that does not uncompress";
    writeFile(networkSettings, damaged);
    writeJob(job, lines(7, {"ann@example.org", "bob@example.org"}));
    QProcess p;
    start(p);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(recipientsOf(server.messages()), (QStringList{"ann@example.org", "bob@example.org"}));
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    for (const QString &part : {QString("w.bvl is damaged"), "A copy of it is kept as " + networkSettings + ".damaged"})
        EXPECT_TRUE(shown[0].contains(part)) << shown[0].toStdString() << " lacks " << part.toStdString();
    EXPECT_EQ(TestEnvironment::readFile(networkSettings + ".damaged"), damaged);
    EXPECT_EQ(TestEnvironment::readFile(networkSettings), damaged);
    EXPECT_FALSE(clsSenderJob::waiting());
}

TEST_F(BrevsendProgram, DamagedJobOrUnreachableServerKeepsTheMailingAndEndsWithOneBox)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const ClosedPort closed;
    const int closedPort = closed.port();
    SmtpServer guarded; // takes mail only after a login
    SmtpServer::Options login;
    login.user = "alice";
    login.password = "right";
    ASSERT_TRUE(guarded.start(login)) << guarded.errorString().toStdString();
    const QString pub = modHandOver::defaultPubPath();
    const QString annAndBob = lines(7, {"ann@example.org", "bob@example.org"});
    QByteArray noise(600, 0);
    QRandomGenerator seeded(11);
    for (char &c : noise)
        c = char(seeded.bounded(256));

    struct Case {
        const char *name;
        QByteArray recipients;           // publish.dat as handed over
        std::function<void()> damage;    // what else is wrong
        QStringList box;                 // what the one box names; empty: no box
        QStringList errors;              // what email_errors.dat tells
        QStringList sent;
        bool kept;                       // the job waits whole under the sender's names
    };
    const Case cases[] = {
        {"publish.dat cut in the middle of a line", (lines(7, {"ann@example.org"}) + "7\x02me").toUtf8(), {}, {},
         {"Line 2 of publish.dat: not sent, the line is cut short"}, {"ann@example.org"}, false},
        {"publish.dat of random bytes", noise, {}, {"Nothing was sent", "email_errors.dat"},
         {"Line 1 of publish.dat: not sent"}, {}, false},
        {"publish.dat empty", "", {}, {"Nothing was sent", "no recipients", "email_errors.dat"},
         {"publish.dat: not sent, the mailing has no recipient lines"}, {}, false},
        {"publish.dat with a bad id", ("x7\x02" "ann@example.org\r\n" + lines(7, {"bob@example.org"})).toUtf8(), {}, {},
         {"Line 1 of publish.dat: not sent, \"x7\" is not a valid issue number"}, {"bob@example.org"}, false},
        {"publish.dat with a bad address", lines(7, {"me", "zoe@example.org"}).toUtf8(), {}, {},
         {"Line 1 of publish.dat: not sent, \"me\" is not a valid e-mail address"}, {"zoe@example.org"}, false},
        {"default.pub empty", annAndBob.toUtf8(), [&] { writeFile(pub, ""); }, {"sending.pub", "MailingListID"}, {}, {},
         true},
        {"default.pub without the list", annAndBob.toUtf8(),
         [&] { writeFile(pub, "[Publish]\r\nPublicationTitle=Garden News\r\nSubjectLine=Spring\r\n"); },
         {"sending.pub", "MailingListID is missing"}, {}, {}, true},
        {"default.pub with MailingListID=abc", annAndBob.toUtf8(),
         [&] { modExtLib::WriteIniString("Publish", "MailingListID", "abc", pub); },
         {"sending.pub", "MailingListID holds \"abc\""}, {}, {}, true},
        {"damaged settings file of the list", annAndBob.toUtf8(),
         [&] { writeFile(dataFolder() + "Settings/m1.bvl", "100:garbage that does not uncompress"); }, {"m1.bvl"}, {},
         {}, true},
        {"refused port", annAndBob.toUtf8(), [&] { setList(closedPort); },
         {QStringLiteral("127.0.0.1, port %1").arg(closedPort)}, {}, {}, true},
        {"unknown host", annAndBob.toUtf8(),
         [&] { setList(25, [](clsSettings &s) { s.m_sSendingSMTPServer = "no-such-host.invalid"; }); },
         {"no-such-host.invalid, port 25"}, {}, {}, true},
        {"login refused", annAndBob.toUtf8(),
         [&] {
             setList(guarded.port(), [](clsSettings &s) {
                 s.m_sSendingLoginName = "alice";
                 s.m_sSendingPassword = "wrong";
                 s.m_lSendingAuthenticationRequired = 1;
             });
         },
         {QStringLiteral("127.0.0.1, port %1").arg(guarded.port())}, {}, {}, true},
        // A page, a text or an attachment that cannot be read: SenderContentTest.cpp.
        {"a description that names no content", annAndBob.toUtf8(),
         [&] {
             modHandOver::JobDescription bare = job;
             bare.html.clear();
             bare.text.clear();
             modHandOver::writeDefaultPub(bare);
         },
         {"sending.pub", "names no content to send", "Nothing was sent"}, {}, {}, true},
    };
    const QByteArray html = TestEnvironment::readFile(job.html);
    const QByteArray text = TestEnvironment::readFile(job.text);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setList(server.port());
        writeFile(job.html, html);
        writeFile(job.text, text);
        for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath(),
                                 modHandOver::publishDatPath(), pub, boxLog(), dataFolder() + "email_errors.dat"})
            QFile::remove(f);
        // Each row starts with nobody recorded for the issue. A member recorded in the second in
        // which a job is written may have been reached after the job was chosen, so the sender
        // leaves them out of it; a row sent just before would take a member from the next one.
        db.exec("DELETE FROM [IssueMember]");
        writeFile(modHandOver::publishDatPath(), c.recipients);
        modHandOver::writeDefaultPub(job);
        if (c.damage)
            c.damage();
        const QByteArray pubBefore = TestEnvironment::readFile(pub);
        const qsizetype sentBefore = server.messages().size();

        QProcess p;
        start(p);
        QElapsedTimer ran;
        ran.start();
        ASSERT_TRUE(p.waitForFinished(20000)) << "the sender ends by itself";
        EXPECT_LT(ran.elapsed(), 10000);

        const QStringList shown = boxes();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
        } else {
            ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
            for (const QString &part : c.box)
                EXPECT_TRUE(shown[0].contains(part)) << shown[0].toStdString() << " lacks " << part.toStdString();
            EXPECT_EQ(shown[0].contains("kept"), c.kept) << shown[0].toStdString();
        }
        const QString errors = QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat"));
        for (const QString &e : c.errors)
            EXPECT_TRUE(errors.contains(e)) << errors.toStdString();
        EXPECT_EQ(recipientsOf(server.messages().mid(sentBefore)), c.sent);
        EXPECT_TRUE(guarded.messages().isEmpty());
        if (c.kept) {
            EXPECT_EQ(waitingLines(), annAndBob);
            EXPECT_EQ(TestEnvironment::readFile(clsSenderJob::pubPath()), pubBefore);
            EXPECT_FALSE(QFile::exists(pub)) << "the hand-over folder is free for the next mailing";
            EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
        } else {
            EXPECT_FALSE(clsSenderJob::waiting()) << "every line was sent or reported";
        }
        QFile::remove(dataFolder() + "Settings/m1.bvl");
    }
}

TEST_F(BrevsendProgram, JobOfAnEndedRunIsTakenFirstAndAHandedOverOneAfterIt)
{
    // A run that was killed left its job with two lines done; since then a new job of the same
    // issue was handed over, chosen from the members without a row, zoe among them.
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    writeFile(clsSenderJob::datPath(), lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}).toUtf8());
    writeFile(clsSenderJob::pubPath(), [&] {
        modHandOver::writeDefaultPub(job);
        return TestEnvironment::readFile(modHandOver::defaultPubPath());
    }());
    {
        clsSenderJob position;
        position.notePosition(2, QFileInfo(clsSenderJob::datPath()).size());
    }
    writeJob(job, lines(7, {"zoe@example.org", "late@example.org"}));

    QProcess p;
    start(p);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(recipientsOf(server.messages()), (QStringList{"zoe@example.org", "late@example.org"}))
        << "zoe once, though both jobs name her";
    EXPECT_EQ(issueMembers(), (QStringList{"7 zoe@example.org", "7 late@example.org"}));
    EXPECT_FALSE(clsSenderJob::waiting());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(BrevsendProgram, OneSenderPerDataFolder)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port(), [](clsSettings &s) { s.m_lSendingSeconds = 1; });
    writeJob(job, lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org", "m4@example.org", "m5@example.org"}));

    // A second home with its own data folder, list and job.
    QTemporaryDir other;
    const QByteArray mine = qgetenv("BREVANT_HOME");
    qputenv("BREVANT_HOME", other.path().toLocal8Bit());
    {
        QDir().mkpath(Folders::defaultDataFolder());
        const QString folder = modBrevant::GetFolder(modBrevant::DataFolder);
        Db::OpenOptions options;
        options.create = true;
        Db second = Db::open(folder + modSchema::MainDatabaseName, QStringLiteral("test.sender.other"), options);
        modSchema::CreateMainDatabase(second);
        second.close();
        clsSettings s;
        s.setWorkingFolder(folder);
        s.setMailingListID(1);
        s.m_sSendingSMTPServer = "127.0.0.1";
        s.m_lSendingSMTPPort = server.port();
        s.m_sSendingEmail = "other@example.org";
        s.m_lSendingSeconds = 0;
        s.SaveMailingList();
        writeJob(issueJob(9), lines(9, {"otherfolder@example.org"}));
    }
    qputenv("BREVANT_HOME", mine);

    QProcess first;
    start(first);
    ASSERT_TRUE(server.waitForMessages(1, 20000));
    // The other data folder's sender works beside it.
    QProcess second;
    start(second, other.path());
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_TRUE(recipientsOf(server.messages()).contains("otherfolder@example.org"));
    // A job handed over on this data folder meanwhile: its own sender leaves it to the one at
    // work, which sends it after its current job.
    writeJob(issueJob(8), lines(8, {"late@example.org"}));
    QProcess third;
    start(third);
    ASSERT_TRUE(third.waitForFinished(20000));
    EXPECT_EQ(first.state(), QProcess::Running);
    ASSERT_TRUE(first.waitForFinished(30000));
    const QStringList got = recipientsOf(server.messages());
    EXPECT_EQ(got.size(), 7) << got.join(' ').toStdString();
    EXPECT_EQ(got.last(), "late@example.org");
    EXPECT_EQ(issueMembers().filter(QRegularExpression("^8 ")), QStringList{"8 late@example.org"});
    EXPECT_FALSE(clsSenderJob::waiting());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(BrevsendProgram, MailingKeptForItsServerHoldsNoOtherBack)
{
    // The Friends' server cannot be found; the Neighbours' one works. Each mailing kept is named
    // in its box at every start and tried again, and the mailings after it go out meanwhile.
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    addFriendsAndNeighbours(server);
    setList(25, [](clsSettings &s) { s.m_sSendingSMTPServer = "no-such-host.invalid"; });
    addMember(2, "cat@example.org");
    const QString friends = lines(7, {"ann@example.org", "bob@example.org"});
    auto runSender = [&] {
        QFile::remove(boxLog());
        QProcess p;
        start(p);
        EXPECT_TRUE(p.waitForFinished(30000));
        return boxes();
    };
    auto keptBox = [](const QString &box, const QString &members) {
        for (const QString &part : {QString("Unable to Connect to Server"), QString("no-such-host.invalid"),
                                    QString("kept"), QString("Publication: Garden News"),
                                    QString("Mailing list: Friends"), members})
            EXPECT_TRUE(box.contains(part)) << box.toStdString() << " lacks " << part.toStdString();
    };

    writeJob(job, friends);
    QStringList shown = runSender();
    ASSERT_EQ(shown.size(), 1);
    keptBox(shown[0], "Members still to receive it: 2");
    EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), friends);

    // The Neighbours' mailing, handed over after it, goes out though the Friends' one comes first.
    modHandOver::JobDescription neighbours = issueJob(8);
    neighbours.mailingListID = 2;
    writeJob(neighbours, lines(8, {"cat@example.org"}));
    shown = runSender();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    keptBox(shown[0], "Members still to receive it: 2");
    EXPECT_EQ(recipientsOf(server.messages()), QStringList{"cat@example.org"});
    EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), friends);

    // A second mailing of the issue to the Friends, chosen while the first waits, is kept as well.
    writeJob(job, lines(7, {"ann@example.org", "zoe@example.org"}));
    shown = runSender();
    ASSERT_EQ(shown.size(), 2) << shown.join('\n').toStdString();
    keptBox(shown[1], "Members still to receive it: 2");
    EXPECT_TRUE(clsSenderJob::waiting());
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));

    // Once the server is found both go out, and ann, whom both name, gets the issue once.
    setList(server.port());
    shown = runSender();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    EXPECT_EQ(recipientsOf(server.messages()),
              (QStringList{"cat@example.org", "ann@example.org", "bob@example.org", "zoe@example.org"}));
    EXPECT_EQ(issueMembers(), (QStringList{"8 cat@example.org", "7 ann@example.org", "7 bob@example.org",
                                           "7 zoe@example.org"}));
    EXPECT_FALSE(clsSenderJob::waiting());
}

TEST_F(BrevsendProgram, LockLeftWithoutItsHolderIsTakenOver)
{
    // A lock file made just before the machine went down: empty, or bytes that name no program.
    // Neither the sender's claim nor the hand-over lock may keep the mailing waiting for ever.
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    struct Case {
        const char *name;
        QString lock;
        QByteArray bytes;
        QString member;
    };
    const Case cases[] = {
        {"sender.lock empty", modSenderInstance::lockPath(), {}, "one@example.org"},
        {"sender.lock of zeros", modSenderInstance::lockPath(), QByteArray(32, '\0'), "two@example.org"},
        {"handover.lock empty", clsHandOverLock::path(), {}, "three@example.org"},
        {"handover.lock garbled", clsHandOverLock::path(), "\xff\xfe#garbage\n\n", "four@example.org"},
    };
    QStringList sent;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeJob(job, lines(7, {c.member}));
        {
            QFile lock(c.lock);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(c.bytes);
            lock.flush();
            ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
        }
        QProcess p;
        start(p);
        ASSERT_TRUE(p.waitForFinished(30000));
        sent << c.member;
        EXPECT_EQ(recipientsOf(server.messages()), sent);
        EXPECT_FALSE(clsSenderJob::waiting()) << "the mailing went out";
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(c.lock)) << "given up at the end like any other";
    }
}

// The hand-over folder, or the folder of the protocol logs that holds it, on a disk with no room
// or room for part of a run. The sender says once that the disk is full and which file could not
// be written, never that another program holds the folder; what it says of the mailing is true:
// kept, it goes out at the next start once there is room, to every member it has not reached.
TEST_F(BrevsendProgram, AFullDiskIsToldOnceAndWhatItSaysOfTheMailingIsTrue)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    const QString handOver = modHandOver::folder();
    const QString logs = appDataFolder();
    struct Case {
        const char *name;
        QString folder;  // where the small disk is
        qint64 room;     // what it has left once the mailing is handed over
        int members;
        QStringList box; // what the one box of the first start says
        int exitCode;    // a start that could not send the mailing for lack of room fails
        bool sentAll;    // the first start sends the whole mailing
    };
    const Case cases[] = {
        {"no room at all: the claim on the folder", handOver, 0, 3,
         {"Brevsend cannot start", "The disk is full", "sender.lock", "Nothing was sent", "kept"}, 1, false},
        {"room for the claim alone: the hand-over lock", handOver, 4096, 3,
         {"The disk is full", "handover.lock"}, 1, false},
        {"room for the first messages: the note of the messages on the wire", handOver, 16 * 1024, 600,
         {"cannot keep its note", "The disk is full", "sending.jnl", "kept whole"}, 1, false},
        {"no room left for the protocol log: told once, and the mailing goes out", logs, 16 * 1024, 60,
         {"The disk is full", "smtplog.txt"}, 0, true},
    };
    QStringList before; // the members of the cases before
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(c.folder, 1024 * 1024);
        SKIP_UNLESS_MOUNTED(disk);
        QStringList members;
        for (int i = 0; i < c.members; ++i) {
            members << QStringLiteral("m%1.%2@example.org").arg(&c - cases).arg(i);
            addMember(1, members.last());
        }
        writeJob(job, lines(7, members));
        QFile::remove(boxLog());
        ASSERT_TRUE(disk.leaveFree(c.room));

        QProcess p;
        start(p);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
        for (const QString &part : c.box)
            EXPECT_TRUE(shown[0].contains(part)) << shown[0].toStdString() << " lacks " << part.toStdString();
        EXPECT_FALSE(shown[0].contains("Another program")) << shown[0].toStdString();
        const qsizetype sentFirst = server.messages().size() - before.size();
        EXPECT_EQ(sentFirst == c.members, c.sentAll) << sentFirst;
        EXPECT_EQ(clsSenderJob::waiting(), !c.sentAll) << "the mailing is kept";

        disk.makeRoom();
        ASSERT_NO_FATAL_FAILURE(nextStartEndsWell());
        before += members;
        EXPECT_EQ(recipientsOf(server.messages()), before) << "each member once, in order";
        QStringList recorded;
        for (const QString &row : issueMembers())
            recorded << row.section(' ', 1);
        EXPECT_EQ(recorded, before);
        EXPECT_FALSE(clsSenderJob::waiting());
    }
}


// Whatever moment a mailing runs out of room at, one cause gives one box: the disk is full and
// which file could not be written, never a second box for the same full disk (the Session row as
// the window closes, the protocol log, email_errors.dat at every member after). A run that kept
// the mailing because it could not be written down ends with a failure status; once there is room
// again the rest goes out, each member once.
TEST_F(BrevsendOnASmallDisk, EachAmountOfRoomGivesAtMostOneBoxAndAStatusThatSaysWhetherTheWorkWasDone)
{
    SmtpServer server;
    QStringList members;
    const QStringList reached = tenMembersOneRefused(server, members);
    ASSERT_TRUE(server.isRunning());
    // Finer where the start's own files run out of room, up to room for the whole mailing.
    for (const int kb : {0, 4, 8, 12, 16, 24, 32, 40, 48, 64, 80, 96, 128}) {
        const qint64 room = kb * 1024;
        SCOPED_TRACE(QStringLiteral("%1 KB free").arg(kb).toStdString());
        handOverAnew(members);
        const qsizetype before = server.messages().size();
        ASSERT_TRUE(disk->leaveFree(room));

        QProcess p;
        start(p);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        const QStringList shown = boxes();
        EXPECT_LE(shown.size(), 1) << shown.join('\n').toStdString();
        for (const QString &box : shown) {
            EXPECT_TRUE(box.contains("The disk is full")) << box.toStdString();
            EXPECT_FALSE(box.contains("Another program")) << box.toStdString();
        }
        // The work is done once every member is sent to (or refused) and each message the server
        // took is on record.
        const bool kept = clsSenderJob::waiting();
        const bool done = !kept && issueMembers().size() == server.messages().size() - before;
        EXPECT_EQ(p.exitCode() != 0, !done) << "exit status " << p.exitCode();
        if (!done) {
            EXPECT_EQ(shown.size(), 1) << "what is left undone for lack of room is told";
        }
        nextStartWithRoomSendsEachOnce(server, before, reached);
    }
}

// The disk fills just as a refused member is to be named in email_errors.dat, a file not there yet
// that needs room of its own. One box tells the full disk, however the run's other writes fail
// after it (the rest of the job, the session, the log); the member's line is not done, whatever
// the box is answered, and once there is room the start after names the member once and sends no
// one twice.
TEST_F(BrevsendOnASmallDisk, AFullDiskAtARefusedMembersNoticeKeepsTheMember)
{
    SmtpServer server;
    QStringList members;
    const QStringList reached = tenMembersOneRefused(server, members);
    ASSERT_TRUE(server.isRunning());
    QStringList rowsReached;
    for (const QString &m : reached)
        rowsReached << "7 " + m;
    struct Case {
        const char *answers;
        const char *killAt;
    };
    for (const Case &c : {Case{"", ""}, Case{"Abort", "sender-notice-unwritten"}}) {
        SCOPED_TRACE(QStringLiteral("answers \"%1\", killed at \"%2\"").arg(c.answers, c.killAt).toStdString());
        handOverAnew(members);
        const qsizetype before = server.messages().size();
        const bool killed = *c.killAt != 0;

        boxAnswers = c.answers;
        QProcess p;
        start(p, QString(), killed ? QStringLiteral("sender-notice-writing,") + c.killAt : "sender-notice-writing");
        ASSERT_TRUE(ProcessStop::waitForStop(p));
        ASSERT_TRUE(disk->leaveFree(0));
        ProcessStop::resume(p);
        if (killed) {
            ASSERT_TRUE(ProcessStop::waitForStop(p));
            ProcessStop::killNow(p);
        } else {
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_NE(p.exitCode(), 0) << "the mailing is not done";
        }
        boxAnswers.clear();
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
        EXPECT_TRUE(shown[0].contains("The disk is full")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains("email_errors.dat")) << shown[0].toStdString();
        EXPECT_TRUE(clsSenderJob::waiting());
        EXPECT_TRUE(waitingLines().contains("m1@example.org")) << waitingLines().toStdString();

        nextStartWithRoomSendsEachOnce(server, before, reached);
        QStringList rows = issueMembers();
        rows.sort();
        EXPECT_EQ(rows, rowsReached) << "one row each";
        const QStringList named = QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat"))
                                      .split("\r\n")
                                      .filter(QRegularExpression("^m1@example\\.org: "));
        EXPECT_EQ(named.size(), 1) << named.join('\n').toStdString();
    }
}

// email_errors.dat cannot be written (here a folder stands in its place): the failure is told once,
// and sending stops at the member it could not name, whose line is kept with the rest of the
// mailing. The next start, with the file writable, names the member there once.
TEST_F(BrevsendProgram, AnErrorFileThatCannotBeWrittenIsToldOnce)
{
    SmtpServer server;
    SmtpServer::Options options;
    options.rejectRecipients = {"m1@example.org"};
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    setList(server.port());
    QStringList members;
    for (int i = 0; i < 10; ++i)
        members << QStringLiteral("m%1@example.org").arg(i);
    writeJob(job, lines(7, members));
    const QString errorFile = dataFolder() + "email_errors.dat";
    ASSERT_TRUE(QDir().mkpath(errorFile));

    QProcess p;
    start(p);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].contains("email_errors.dat")) << shown[0].toStdString();
    EXPECT_NE(p.exitCode(), 0) << "the mailing is not done";
    EXPECT_TRUE(clsSenderJob::waiting());
    EXPECT_TRUE(waitingLines().contains("m1@example.org"));

    ASSERT_TRUE(QDir(errorFile).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(nextStartEndsWell());
    EXPECT_EQ(server.messages().size(), 9);
    EXPECT_EQ(issueMembers().size(), 9);
    EXPECT_FALSE(clsSenderJob::waiting());
    const QStringList named = QString::fromUtf8(TestEnvironment::readFile(errorFile)).split("\r\n").filter("m1@example.org: 550");
    EXPECT_EQ(named.size(), 1) << "named once, by the start after";
}

// A line the sender leaves out as it takes the job (here an address no server would take) is
// named in email_errors.dat before it goes from the job's file. When that cannot be written,
// whatever the box is answered nothing is sent and the job stays whole, so that the line never goes
// with its notice in memory alone; the start after, with the file writable, names it and sends the
// rest, each member once.
TEST_F(BrevsendProgram, ALineLeftOutAtTheTakeWhoseNoticeCannotBeWrittenStaysInTheJob)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port());
    QStringList members;
    for (int i = 0; i < 5; ++i)
        members << QStringLiteral("m%1@example.org").arg(i);
    const QString errorFile = dataFolder() + "email_errors.dat";
    for (const char *answers : {"", "Abort"}) {
        SCOPED_TRACE(QStringLiteral("answers \"%1\"").arg(answers).toStdString());
        clearHandOverFolder();
        const qsizetype before = server.messages().size();
        writeJob(job, lines(7, members.mid(0, 2)) + "7\x02not an address\r\n" + lines(7, members.mid(2)));
        QFile::remove(errorFile);
        ASSERT_TRUE(QDir().mkpath(errorFile));

        boxAnswers = QString::fromLatin1(answers);
        QProcess p;
        start(p);
        ASSERT_TRUE(p.waitForFinished(60000));
        boxAnswers.clear();
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
        EXPECT_TRUE(shown[0].contains("email_errors.dat")) << shown[0].toStdString();
        EXPECT_NE(p.exitCode(), 0) << "the mailing is not done";
        EXPECT_EQ(server.messages().size(), before) << "nothing sent";
        EXPECT_TRUE(clsSenderJob::waiting());
        EXPECT_TRUE(waitingLines().contains("not an address")) << waitingLines().toStdString();

        ASSERT_TRUE(QDir(errorFile).removeRecursively());
        ASSERT_NO_FATAL_FAILURE(nextStartEndsWell());
        EXPECT_FALSE(clsSenderJob::waiting());
        QStringList got = recipientsOf(server.messages().mid(before));
        got.sort();
        EXPECT_EQ(got, members) << "each member once";
        const QStringList named =
            QString::fromUtf8(TestEnvironment::readFile(errorFile)).split("\r\n").filter("not a valid e-mail address");
        EXPECT_EQ(named.size(), 1) << named.join('\n').toStdString();
        db.exec("DELETE FROM [IssueMember]");
    }
}

// A member the mail server refused, or whose message may have arrived, is named in
// email_errors.dat before its line is done. When the file cannot be written (a folder stands in its
// place), whatever the box is answered the line is not done, so that the notice never lives in
// memory alone: the run stops there and keeps the mailing, killed after the box or left to end. The
// start after, with the file writable, names the member once, sends no one twice (one perhaps
// delivered not at all) and gives each member the server took, or may have, one row.
TEST_F(BrevsendProgram, AMemberWhoseNoticeCannotBeWrittenIsNotDoneWhateverTheBoxIsAnswered)
{
    struct Case {
        const char *answers; // BREVANT_BOX_ANSWERS; empty: each box its default (Ignore)
        const char *killAt;  // the moment of the SIGKILL, after the box; none: the run ends itself
        bool uncertain;      // the connection is lost after m3's content, before its answer
        int boxes;           // a Retry that fails again asks again
        const char *why;
    };
    const Case cases[] = {
        {"", "", false, 1, "the default answer gives up the notice, and the line with it"},
        {"", "sender-notice-unwritten", false, 1, "a kill right after the box finds the line not done"},
        {"", "sender-closing", false, 1, "a kill as the run closes loses no notice"},
        {"Abort", "", false, 1, "leave, as the journal and the row leave"},
        {"Abort", "sender-notice-unwritten", false, 1, "the same, killed"},
        {"Retry,Ignore", "", false, 2, "a retry that fails is told again, then given up"},
        {"Retry,Abort", "sender-notice-unwritten", false, 2, "the same, killed"},
        {"", "", true, 1, "one perhaps delivered is recorded from the journal, never sent again"},
        {"", "sender-notice-unwritten", true, 1, "the same, killed"},
        {"Abort", "sender-closing", true, 1, "the same, killed as the run closes"},
    };
    QStringList members;
    for (int i = 0; i < 10; ++i)
        members << QStringLiteral("m%1@example.org").arg(i);
    const QString errorFile = dataFolder() + "email_errors.dat";
    for (const Case &c : cases) {
        const bool killed = *c.killAt != 0;
        SCOPED_TRACE(QStringLiteral("answers \"%1\", killed at \"%2\"%3: %4")
                         .arg(c.answers, c.killAt, c.uncertain ? ", delivery uncertain" : "", c.why)
                         .toStdString());
        const QString member = c.uncertain ? "m3@example.org" : "m1@example.org";
        const qint32 memberLine = c.uncertain ? 3 : 1;
        SmtpServer server;
        SmtpServer::Options options;
        if (c.uncertain)
            options.cuts = {{member, "dot"}};
        else
            options.rejectRecipients = {member};
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        setList(server.port());
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        writeJob(job, lines(7, members));
        ASSERT_TRUE(QDir().mkpath(errorFile));

        boxAnswers = c.answers;
        QProcess p;
        start(p, QString(), c.killAt);
        if (killed) {
            ASSERT_TRUE(ProcessStop::waitForStop(p));
            ProcessStop::killNow(p);
        } else {
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_NE(p.exitCode(), 0) << "the mailing is not done";
        }
        boxAnswers.clear();
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), c.boxes) << shown.join('\n').toStdString();
        for (const QString &box : shown) {
            EXPECT_TRUE(box.contains("email_errors.dat")) << box.toStdString();
            EXPECT_TRUE(box.contains(member)) << box.toStdString();
        }
        EXPECT_TRUE(clsSenderJob::waiting());
        if (killed) {
            // The note of how far the run came has not passed the member's line.
            const qint64 size = QFileInfo(clsSenderJob::datPath()).size();
            EXPECT_LE(clsSenderJob().resumeLine(size), memberLine);
        }
        if (!c.uncertain) {
            EXPECT_TRUE(waitingLines().contains(member)) << waitingLines().toStdString();
        }

        ASSERT_TRUE(QDir(errorFile).removeRecursively());
        ASSERT_NO_FATAL_FAILURE(nextStartEndsWell());
        EXPECT_FALSE(clsSenderJob::waiting());

        QStringList reached = members;
        reached.removeAll(member);
        QStringList got = recipientsOf(server.messages());
        got.sort();
        EXPECT_EQ(got, reached) << "each member the server takes, once";
        const QStringList offered = server.conversation().filter(" RCPT " + member + " ");
        EXPECT_EQ(offered.size(), c.uncertain ? 1 : 2) << offered.join('\n').toStdString();
        QStringList rows = issueMembers();
        rows.sort();
        QStringList expectedRows;
        for (const QString &m : c.uncertain ? members : reached)
            expectedRows << "7 " + m;
        expectedRows.sort();
        EXPECT_EQ(rows, expectedRows) << "one row each";
        const QStringList named = QString::fromUtf8(TestEnvironment::readFile(errorFile))
                                      .split("\r\n")
                                      .filter(QRegularExpression("^" + QRegularExpression::escape(member) + ": "));
        EXPECT_EQ(named.size(), 1) << named.join('\n').toStdString();
    }
}
}
