#include "ResponseMonitorFixture.h"

#include "platform/net/NetError.h"
#include "platform/net/ReadLimits.h"

#include <QRegularExpression>
#include <QSqlRecord>

// A reply that the POP3 server refuses to send (it answers its RETR with -ERR) stays on the server
// and is named, and the rest of the mailbox is read as ever.

namespace {

// The error that tells of the one reply of alice's mailbox at that port that the server refused.
std::string toldRefused(int port, const QString &named)
{
    return QStringLiteral("%1 frmEmailReader_Refused The mail server refused to send a reply in the mailbox alice on "
                          "127.0.0.1:%2. It was not fetched and stays on the mail server:\n%3")
        .arg(NetErr::Pop3ProtocolError)
        .arg(port)
        .arg(named)
        .toStdString();
}

QStringList subjectsStored(const QList<QSqlRecord> &rows)
{
    QStringList subjects;
    for (const QSqlRecord &row : rows)
        subjects << row.value("Subject").toString();
    return subjects;
}


}

// A Dovecot that cannot read one of three replies, the first, the middle or the last, or two of
// them, refuses them (and their headers) and goes on with the session: the others are stored and
// deleted, and those refused stay on the server, named by number and size in one message, told
// once whatever it is answered (again when answered retry). Every Get New Mail after it names them
// once again and stores nothing twice; once the server can read them, they are stored and deleted
// like any other. (Once the walk stopped at the refusal: the replies after it were never asked
// for, nothing was deleted, and every later Get New Mail showed the same box.)
TEST_F(ResponseMonitor, AReplyThePop3ServerRefusesStaysThereNamedAndTheRestIsRead)
{
    const QList<int> refusedSets[] = {{1}, {2}, {3}, {1, 3}};
    for (const QList<int> &refused : refusedSets) {
        for (const auto &a : kEveryAnswer) {
            QStringList numbers;
            for (const int n : refused)
                numbers << QString::number(n);
            SCOPED_TRACE(QStringLiteral("messages %1 refused, answered %2").arg(numbers.join(u','), a.name).toStdString());
            reply.exec(QStringLiteral("DELETE FROM [Activity]"));
            DovecotServer server;
            const ThreeReplies three = addThreeReplies(server, refused);
            const QStringList &readable = three.readable;
            const QStringList &unreadable = three.unreadable;
            const qint64 size = three.size;
            ASSERT_TRUE(server.start()) << server.errorString().toStdString();
            saveListOn(server, false, true);
            for (int run = 1; run <= 2; ++run) {
                SCOPED_TRACE(run);
                // After the first run they are the first messages of the mailbox.
                QStringList named;
                for (qsizetype i = 0; i < refused.size(); ++i)
                    named << QStringLiteral("message %1 (%2): the server answered -ERR Message %1 expunged.")
                                 .arg(run == 1 ? refused[i] : i + 1)
                                 .arg(ReadLimits::sizeText(size));
                const std::string told =
                    refused.size() == 1
                        ? toldRefused(server.pop3Port(), named[0])
                        : QStringLiteral("%1 frmEmailReader_Refused The mail server refused to send 2 replies in the mailbox alice on "
                                         "127.0.0.1:%2. They were not fetched and stay on the mail server:\n%3")
                              .arg(NetErr::Pop3ProtocolError)
                              .arg(server.pop3Port())
                              .arg(named.join(u'\n'))
                              .toStdString();
                errors.clear();
                answer = a.first;
                clsResponseMonitor monitor([&](qint32 number, const QString &description, const QString &procedure,
                                               const QString &extra) {
                    const qint32 given = reporter()(number, description, procedure, extra);
                    answer = a.then;
                    return given;
                });
                ASSERT_TRUE(monitor.Form_Load());
                monitor.SubClass1_WndMessage(clsResponseMonitor::MailCheckMessage, 0, 1);
                ASSERT_NO_FATAL_FAILURE(runToEnd(monitor));
                EXPECT_EQ(subjectsStored(replies()), readable);
                ASSERT_EQ(errors.size(), a.told) << errors.join(u'|').toStdString();
                for (const QString &error : std::as_const(errors))
                    EXPECT_EQ(error.toStdString(), told);
                EXPECT_EQ(server.messageFiles().size(), refused.size()) << "the refused ones are left, the others deleted";
            }
            // The server can read them now.
            server.makeReadable();
            errors.clear();
            ASSERT_NO_FATAL_FAILURE(fetchList());
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
            EXPECT_EQ(subjectsStored(replies()), readable + unreadable);
            EXPECT_TRUE(server.messageFiles().isEmpty());
        }
    }
}

namespace {

// The scripted server's greeting and curl's log-in, then the list of the messages.
QStringList popLogin(bool pipelining, const QList<QByteArray> &messages)
{
    QStringList script = {"send +OK ready", "recv", "send +OK", "send USER", "send TOP"};
    if (pipelining)
        script << "send PIPELINING";
    script << "send ." << "recv" << "send +OK" << "recv" << "send +OK logged in" << "recv" << "send +OK" << "recv"
           << QStringLiteral("send +OK %1 messages").arg(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        script << QStringLiteral("send %1 %2").arg(i + 1).arg(messages[i].size());
    return script << "send .";
}

// The answers to the RETR commands of messages first to last (numbered from 1). A client that
// pipelines sends them all before the first answer, and has them read before any answer goes, so
// that a close after them leaves nothing unread (which would reset the connection).
QStringList popAnswers(bool pipelining, const QList<QByteArray> &messages, int first, int last, const QString &refusal)
{
    QStringList script;
    if (pipelining && first <= messages.size())
        script << QStringLiteral("recvuntil RETR %1").arg(messages.size());
    for (int n = first; n <= last; ++n) {
        if (!pipelining)
            script << QStringLiteral("recvuntil RETR %1").arg(n);
        if (n == last && !refusal.isEmpty()) {
            script << QStringLiteral("send ") + refusal;
            break;
        }
        script << QStringLiteral("send +OK %1 octets").arg(messages[n - 1].size()) << ScriptedServer::sendLines(messages[n - 1])
               << "send .";
    }
    return script;
}

}

// A server that hangs up once it has refused a reply, the first, the middle or the last of three,
// whether or not it pipelines: the rest of the mailbox is read over a new connection, the replies
// stored are deleted there, and the one refused is named once, by the headers the new connection
// gives. Nothing else is told. (Once the first command after the refusal met the connection gone,
// and that was the end of the walk, with nothing deleted.)
TEST_F(ResponseMonitor, AServerThatHangsUpAfterRefusingAReplyHasTheRestReadOverANewConnection)
{
    QList<QByteArray> messages;
    QStringList all;
    for (int n = 1; n <= 3; ++n) {
        all << QStringLiteral("reply %1").arg(n);
        messages << mail(QStringLiteral("Ann <r%1@x.org>").arg(n), "news@news.example", all.last(), "text\r\n",
                         QByteArray::number(n) + "@x");
    }
    for (const int refused : {1, 2, 3}) {
        for (const bool pipelining : {false, true}) {
            SCOPED_TRACE(QStringLiteral("message %1 refused, %2").arg(refused).arg(pipelining ? "pipelined" : "one at a time").toStdString());
            errors.clear();
            reply.exec(QStringLiteral("DELETE FROM [Activity]"));
            const QString refusal = QStringLiteral("-ERR Message %1 is damaged").arg(refused);
            const QByteArray headers = messages[refused - 1].left(messages[refused - 1].indexOf("\r\n\r\n") + 2) + "\r\n";
            QStringList script = popLogin(pipelining, messages) + popAnswers(pipelining, messages, 1, refused, refusal)
                                 + QStringList{"close", "connection"} + popLogin(pipelining, messages)
                                 + popAnswers(pipelining, messages, refused + 1, 3, QString());
            QStringList deletions;
            for (int n = 1; n <= 3; ++n) {
                if (n != refused) {
                    deletions << QStringLiteral("DELE %1").arg(n);
                    script << QStringLiteral("recvuntil DELE %1").arg(n) << "send +OK";
                }
            }
            script << QStringLiteral("recvuntil TOP %1 0").arg(refused) << "send +OK" << ScriptedServer::sendLines(headers)
                   << "send ." << "recvuntil QUIT" << "send +OK bye";
            ScriptedServer server;
            ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
            saveListReadingFrom(server, false, [](clsSettings &s) { s.m_lAlwaysCleanServer = 1; });
            ASSERT_NO_FATAL_FAILURE(fetchList());
            QStringList others = all;
            others.removeAt(refused - 1);
            EXPECT_EQ(subjectsStored(replies()), others);
            ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
            EXPECT_EQ(errors[0].toStdString(),
                      toldRefused(server.port(), QStringLiteral("from Ann <r%1@x.org>, \"reply %1\", Tue, 14 Dec 2004 10:11:12 -0500 "
                                                                "(EST) (%2): the server answered %3")
                                                     .arg(refused)
                                                     .arg(ReadLimits::sizeText(messages[refused - 1].size()))
                                                     .arg(refusal)));
            EXPECT_EQ(server.received().filter(QRegularExpression("^(DELE|QUIT)")), deletions + QStringList{"QUIT"})
                << server.received().join(u'\n').toStdString();
            EXPECT_EQ(server.received().filter(QRegularExpression("^USER")).size(), 2) << "one new connection";
        }
    }
}

// The same after a commit of the walk has marked the replies stored so far: the server refuses a
// reply of the chunk after it and hangs up, and over the new connection the marks are made again
// before the rest is read, so that every reply stored is deleted at the logout.
TEST_F(ResponseMonitor, MarksMadeBeforeARefusalAndAHangUpAreMadeAgainOverTheNewConnection)
{
    // The first commit comes once the eleventh chunk is read, before its replies are stored; the
    // refusal is the first reply of the twelfth.
    const int commitAt = clsResponseMonitor::CommitEvery + clsResponseMonitor::ReadEvery;
    const int refused = commitAt + 1;
    const int count = refused + 9;
    QList<QByteArray> messages;
    for (int n = 1; n <= count; ++n)
        messages << mail(QStringLiteral("r%1@x.org").arg(n), "news@news.example", QStringLiteral("reply %1").arg(n), "text\r\n",
                         QByteArray::number(n) + "@x");
    const auto deletions = [](int first, int last, int except) {
        QStringList script;
        for (int n = first; n <= last; ++n) {
            if (n != except)
                script << QStringLiteral("recvuntil DELE %1").arg(n) << "send +OK";
        }
        return script;
    };
    const QStringList script = popLogin(false, messages) + popAnswers(false, messages, 1, commitAt, QString())
                               + deletions(1, clsResponseMonitor::CommitEvery, 0)
                               + popAnswers(false, messages, refused, refused, QStringLiteral("-ERR Message %1 is damaged").arg(refused))
                               + QStringList{"close", "connection"} + popLogin(false, messages)
                               + deletions(1, clsResponseMonitor::CommitEvery, 0) + popAnswers(false, messages, refused + 1, count, QString())
                               + deletions(clsResponseMonitor::CommitEvery + 1, count, refused)
                               + QStringList{QStringLiteral("recvuntil TOP %1 0").arg(refused), "send -ERR no headers either",
                                             "recvuntil QUIT", "send +OK bye"};
    ScriptedServer server;
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    saveListReadingFrom(server, false, [](clsSettings &s) { s.m_lAlwaysCleanServer = 1; });
    ASSERT_NO_FATAL_FAILURE(fetchList());
    EXPECT_EQ(replies().size(), count - 1);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_EQ(errors[0].toStdString(),
              toldRefused(server.port(), QStringLiteral("message %1 (%2): the server answered -ERR Message %1 is damaged")
                                             .arg(refused)
                                             .arg(ReadLimits::sizeText(messages[refused - 1].size()))));
    const QStringList received = server.received();
    const qsizetype second = received.lastIndexOf(QStringLiteral("USER alice"));
    ASSERT_GT(second, 0);
    EXPECT_EQ(received.mid(second).filter(QRegularExpression("^DELE ")).size(), count - 1) << "every mark over the new connection";
    EXPECT_TRUE(received.endsWith(QStringLiteral("QUIT")));
}

// The same over IMAP: a Dovecot that cannot read one of three replies, the first, the middle or
// the last, or two of them, hangs up when a fetch comes to it, whether the three are asked for in
// one command or each in its own (sent ahead of its turn). The others are stored, each once, over a
// new connection, and those it would not give stay on the server, named by number and size in one
// message with what the server said as it hung up, told once whatever it is answered (again when
// answered retry). Every Get New Mail after it does the same; once the server can read them, they
// are stored like any other. (Once the mailbox stored nothing and told only that the connection was
// closed, at every Get New Mail.)
TEST_F(ResponseMonitor, AReplyTheImapServerWillNotGiveStaysThereNamedAndTheRestIsRead)
{
    const QList<int> unreadableSets[] = {{1}, {2}, {3}, {1, 3}};
    for (const QList<int> &unreadableOnes : unreadableSets) {
        for (const bool oneCommand : {true, false}) {
            for (const auto &a : kEveryAnswer) {
                QStringList numbers;
                for (const int n : unreadableOnes)
                    numbers << QString::number(n);
                SCOPED_TRACE(QStringLiteral("messages %1 unreadable, %2, answered %3")
                                 .arg(numbers.join(u','), oneCommand ? "in one command" : "one a command", a.name)
                                 .toStdString());
                reply.exec(QStringLiteral("DELETE FROM [Activity]"));
                DovecotServer server;
                const ThreeReplies three = addThreeReplies(server, unreadableOnes);
                const QStringList &readable = three.readable;
                const qint64 size = three.size;
                ASSERT_TRUE(server.start()) << server.errorString().toStdString();
                saveListOn(server, true, true);
                ReadLimits limits;
                if (!oneCommand)
                    limits.readAhead = size * 3 / 2; // room for one message a batch, not two
                const QRegularExpression told(
                    QStringLiteral("^%1 frmEmailReader_Refused The mail server refused to send %2 in the mailbox alice on "
                                   "127.0.0.1:%3\\. %4 not fetched and stays? on the mail server:\n%5$")
                        .arg(NetErr::Pop3ProtocolError)
                        .arg(unreadableOnes.size() == 1 ? QStringLiteral("a reply") : QStringLiteral("2 replies"))
                        .arg(server.imapPort())
                        .arg(unreadableOnes.size() == 1 ? QStringLiteral("It was") : QStringLiteral("They were"))
                        .arg(QStringList(QList<QString>(unreadableOnes.size(), QStringLiteral("message (\\d) \\((.*)\\): "
                                                                                            "the server answered \\* BYE .+")))
                                 .join(u'\n')));
                for (int run = 1; run <= 3; ++run) {
                    SCOPED_TRACE(run);
                    // The server can read them now.
                    if (run == 3)
                        server.makeReadable();
                    reply.exec(QStringLiteral("DELETE FROM [Activity]"));
                    errors.clear();
                    answer = run == 3 ? 3 : a.first;
                    clsResponseMonitor monitor([&](qint32 number, const QString &description, const QString &procedure,
                                                   const QString &extra) {
                        const qint32 given = reporter()(number, description, procedure, extra);
                        answer = a.then;
                        return given;
                    });
                    monitor.setReadLimits(limits);
                    ASSERT_TRUE(monitor.Form_Load());
                    monitor.SubClass1_WndMessage(clsResponseMonitor::MailCheckMessage, 0, 1);
                    ASSERT_NO_FATAL_FAILURE(runToEnd(monitor));
                    EXPECT_EQ(server.messageFiles().size(), 3) << "IMAP removes nothing";
                    if (run == 3) {
                        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
                        EXPECT_EQ(subjectsStored(replies()), QStringList({"reply 1", "reply 2", "reply 3"}));
                        continue;
                    }
                    EXPECT_EQ(subjectsStored(replies()), readable);
                    ASSERT_EQ(errors.size(), a.told) << errors.join(u'|').toStdString();
                    for (const QString &error : std::as_const(errors)) {
                        const QRegularExpressionMatch m = told.match(error);
                        ASSERT_TRUE(m.hasMatch()) << error.toStdString();
                        for (qsizetype i = 0; i < unreadableOnes.size(); ++i) {
                            EXPECT_EQ(m.captured(1 + 2 * i).toInt(), unreadableOnes[i]);
                            EXPECT_EQ(m.captured(2 + 2 * i), ReadLimits::sizeText(size));
                        }
                    }
                }
            }
        }
    }
}

namespace {

// The scripted IMAP server's greeting and its answers to curl's log-in (A001, A002).
const QStringList kImapLogin = {"send * OK ready", "recv", "send * CAPABILITY IMAP4rev1", "send A001 OK done", "recv",
                                "send A002 OK logged in"};

// The steps that give message n whole, its command's completion still to come.
QStringList imapGiven(int n, const QByteArray &message)
{
    return QStringList{QStringLiteral("send * %1 FETCH (BODY[] {%2}").arg(n).arg(message.size())} + ScriptedServer::sendLines(message)
           + QStringList{"send )"};
}

}

// A server that gives the first of three replies asked for in one command and then says BYE and
// hangs up as it comes to the second: the three are asked for again one at a time over a new
// connection, the second is met by the same BYE, and the third is read over another new
// connection, which then names the second by the headers it gives. The first and the third are
// stored, the second named once with what the server said, and nothing else is told. (Once the
// batch was lost whole, told only as a connection closed.)
TEST_F(ResponseMonitor, ABatchTheImapServerHangsUpOnIsReadOneReplyAtATime)
{
    QList<QByteArray> messages;
    for (const char *subject : {"first", "second", "third"})
        messages << mail(QStringLiteral("Ann <%1@x.org>").arg(subject), "news@news.example", subject, "text\r\n",
                         QByteArray(subject) + "@x");
    const QByteArray headers = "From: Ann <second@x.org>\r\nSubject: second\r\nDate: Tue, 14 Dec 2004 10:11:12 -0500\r\n\r\n";
    const QString goodbye = QStringLiteral("* BYE FETCH failed: cannot read message 2");
    const QStringList reopened = kImapLogin + QStringList{"recvuntil A003 EXAMINE \"inbox\"", "send * 3 EXISTS", "send A003 OK done"};
    const QStringList script =
        kImapLogin
        + QStringList{"recv", "send * LIST () \"/\" INBOX", "send A003 OK done", "recv", "send * 3 EXISTS", "send A004 OK done", "recv"}
        + QStringList{QStringLiteral("send * 1 FETCH (RFC822.SIZE %1)").arg(messages[0].size()),
                      QStringLiteral("send * 2 FETCH (RFC822.SIZE %1)").arg(messages[1].size()),
                      QStringLiteral("send * 3 FETCH (RFC822.SIZE %1)").arg(messages[2].size()), "send A005 OK done",
                      "recvuntil A006 FETCH 1:3 (BODY.PEEK[])"}
        + imapGiven(1, messages[0]) + QStringList{QStringLiteral("send ") + goodbye, "close", "connection"} + reopened
        + QStringList{"recvuntil A004 FETCH 1 (BODY.PEEK[])"} + imapGiven(1, messages[0])
        + QStringList{"send A004 OK done", "recvuntil A005 FETCH 2 (BODY.PEEK[])", QStringLiteral("send ") + goodbye, "close", "connection"} + reopened
        + QStringList{"recvuntil A004 FETCH 3 (BODY.PEEK[])"} + imapGiven(3, messages[2])
        + QStringList{"send A004 OK done", "recvuntil A005 FETCH 2 (BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])",
                      QStringLiteral("send * 2 FETCH (BODY[HEADER.FIELDS (FROM SUBJECT DATE)] {%1}").arg(headers.size())}
        + ScriptedServer::sendLines(headers)
        + QStringList{"send )", "send A005 OK done", "recvuntil A006 LOGOUT", "send * BYE bye", "send A006 OK bye"};
    ScriptedServer server;
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    saveListReadingFrom(server, true);
    ASSERT_NO_FATAL_FAILURE(fetchList());
    EXPECT_EQ(subjectsStored(replies()), QStringList({"first", "third"}));
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_EQ(errors[0].toStdString(),
              toldRefused(server.port(), QStringLiteral("from Ann <second@x.org>, \"second\", Tue, 14 Dec 2004 10:11:12 -0500 (%1): "
                                                        "the server answered %2")
                                             .arg(ReadLimits::sizeText(messages[1].size()), goodbye)));
    EXPECT_TRUE(server.received().contains("A006 LOGOUT")) << server.received().join(u'\n').toStdString();
}
