#include "monitor/clsResponseMonitor.h"

#include "ResponseMonitorFixture.h"
#include "shared/settings/clsAccounts.h"
#include "shared/settings/clsHandOverLock.h"
#include "platform/net/MailMessage.h"
#include "platform/net/NetError.h"
#include "platform/net/ReadLimits.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/ChildTest.h"
#include "support/Servers.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"
#include "support/TryCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QThread>

#include <cstdio>
#include <iostream>

namespace {

using M = clsResponseMonitor;

// What the other program of ResponseMonitorLock.AnotherProgramsWriteIsWaitedOut is told.
const char *const kHoldFile = "BVN_MONITOR_HOLD_FILE";
const char *const kHoldWrite = "BVN_MONITOR_HOLD_WRITE";
const char *const kHoldMs = "BVN_MONITOR_HOLD_MS";
const char *const kHoldHandOver = "BVN_MONITOR_HOLD_HANDOVER";

}

// Another program writing to a database (the main window processing replies, a backup tool):
// it holds the file for writing for the time it is given, then writes a row and lets go. It
// says "held" once it holds the file, and just before it lets go whether the hand-over lock
// was free meanwhile. Run on its own it has nothing to do.
TEST(ResponseMonitorOtherProgram, HoldsTheFileForWriting)
{
    const QString path = qEnvironmentVariable(kHoldFile);
    if (path.isEmpty())
        GTEST_SKIP() << "the other program of ResponseMonitorLock.AnotherProgramsWriteIsWaitedOut";
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Db db = Db::open(path, QStringLiteral("other program"));
    {
        Db::Transaction hold(db);
        std::cout << "held" << std::endl;
        QThread::msleep(qEnvironmentVariableIntValue(kHoldMs));
        QLockFile handOver(qEnvironmentVariable(kHoldHandOver));
        handOver.setStaleLockTime(0);
        const bool free = handOver.tryLock(0);
        if (free)
            handOver.unlock();
        std::cout << (free ? "hand-over free" : "hand-over held") << std::endl;
        db.exec(qEnvironmentVariable(kHoldWrite));
        hold.commit();
    }
    db.close();
}

TEST_F(ResponseMonitor, Pop3WithCleanUpStoresThenDeletesAndReports)
{
    openMainWindow();
    seedReplies();
    saveListOn(dovecot, false, true);
    M monitor(reporter());
    ASSERT_TRUE(monitor.Form_Load());
    EXPECT_GT(monitor.mainWindow(), 0);
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    EXPECT_TRUE(monitor.timerEnabled());
    const QDateTime start = clock.current;
    runToEnd(monitor);

    checkStored();
    EXPECT_TRUE(dovecot.messageFiles().isEmpty()) << "stored and ignored messages leave the server";
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // Connecting, one progress report or more per message, then the finish.
    EXPECT_EQ(posted(M::MonitorStateMessage).first(), (Posted{M::MonitorStateMessage, 0, 2}));
    EXPECT_FALSE(posted(M::MonitorProgressMessage).isEmpty());
    EXPECT_EQ(posted(M::MonitorProgressMessage).last(), (Posted{M::MonitorProgressMessage, 3, 2}));
    const QList<Posted> tail = received.mid(received.size() - 3);
    EXPECT_EQ(tail, (QList<Posted>{{M::MonitorStateMessage, 0, 1000}, {M::MailCheckMessage, 0, 1}, {M::MonitorStateMessage, 0, 1001}}));
    EXPECT_GE(start.msecsTo(clock.current), 6000) << "a second after the logout, five before the list-done report";
}

TEST_F(ResponseMonitor, Pop3WithoutCleanUpKeepsMessagesAndStoresThemOnce)
{
    seedReplies();
    saveListOn(dovecot, false, false);
    for (int run = 0; run < 2; ++run) {
        M monitor(reporter());
        ASSERT_TRUE(monitor.Form_Load());
        EXPECT_EQ(monitor.mainWindow(), -1);
        monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
        const QDateTime start = clock.current;
        runToEnd(monitor);
        EXPECT_LT(start.msecsTo(clock.current), 5000) << "no main window: no wait for it";
    }
    checkStored();
    EXPECT_EQ(dovecot.messageFiles().size(), 3);
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(ResponseMonitor, ImapAndAPop3MailboxEachByItsOwnFlag)
{
    DovecotServer second;
    ASSERT_TRUE(second.start()) << second.errorString().toStdString();
    seedReplies();
    dovecot.addMessage(mail("old@x.org", "news@news.example", "archived", "old\r\n", "old@x"), QStringLiteral("Archive"));
    second.addMessage(mail("cy@x.org", "leave@news.example", "bye", "Take me off\r\n", "d@x"));
    saveListOn(dovecot, true, true, [&](clsSettings &s) {
        s.m_lOtherAccounts = 1;
        s.m_sSubscriptionPOPServer = QStringLiteral("127.0.0.1:%1").arg(second.pop3Port());
        s.m_sSubscriptionSubscribeLogin = second.user();
        s.m_sSubscriptionSubscribePassword = second.password();
        s.m_lSubscriptionIMAP = 0;
        s.m_sSubscriptionRemoveEmail = QStringLiteral("leave@news.example");
    });
    for (int run = 0; run < 2; ++run)
        ASSERT_NO_FATAL_FAILURE(fetchList());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    const QList<QSqlRecord> rows = replies();
    ASSERT_EQ(rows.size(), 3) << "the inbox's two, the POP3 mailbox's one, each once";
    EXPECT_EQ(rows[0].value("From").toString(), "Ann Lee <ann@x.org>") << "over IMAP the whole From text";
    EXPECT_EQ(rows[1].value("Body").toString(), QString::fromUtf8("Grüße aus Köln\r\n"));
    EXPECT_EQ(rows[2].value("EmailTypeID").toInt(), 2) << "sent to the remove mailbox";
    EXPECT_EQ(dovecot.messageFiles().size(), 3) << "IMAP removes nothing";
    EXPECT_TRUE(second.messageFiles().isEmpty());
}

TEST_F(ResponseMonitor, TheQueue)
{
    saveListOn(dovecot, true, false);
    M monitor(reporter());
    ASSERT_TRUE(monitor.Form_Load());
    // Fetch, then process, of the same list; the same fetch again is one job.
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 1, 1);
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    ASSERT_EQ(monitor.queue().Count(), 2);
    EXPECT_EQ(monitor.queue().Item(1)->QueueKey(), "ml1");
    EXPECT_EQ(monitor.queue().Item(2)->QueueKey(), "pl1");
    monitor.timStart_Timer();
    EXPECT_EQ(monitor.mailingListID(), 1);
    ASSERT_EQ(monitor.queue().Count(), 1) << "the list's one mailbox is read in one tick";
    // The fetch is done: a new fetch request of the list waits behind the process job.
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    EXPECT_EQ(monitor.queue().Count(), 2);
    runToEnd(monitor);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(ResponseMonitor, ARequestThatComesWhileFinishingIsWorked)
{
    openMainWindow();
    saveListOn(dovecot, true, false);
    dovecot.addMessage(mail("ann@x.org", "news@news.example", "hello", "hi\r\n", "a@x"));
    M monitor(reporter());
    ASSERT_TRUE(monitor.Form_Load());
    bool asked = false;
    onPosted = [&](const Posted &p) {
        if (p.id == M::MonitorStateMessage && p.lParam == 1000 && !asked) {
            asked = true;
            Ipc::postMessage(Ipc::findWindow(M::Caption()), M::MailCheckMessage, 1, 1);
        }
    };
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    runToEnd(monitor);
    EXPECT_TRUE(asked);
    TRY_ASSERT_EQ_WITH_TIMEOUT(posted(M::MonitorStateMessage).count(Posted{M::MonitorStateMessage, 0, 1001}), 2, 10000)
        << "the process job ran after the first finish and finished again";
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(ResponseMonitor, ExitWhileJobsWaitSendsNoReports)
{
    openMainWindow();
    saveListOn(dovecot, false, false);
    M monitor(reporter());
    ASSERT_TRUE(monitor.Form_Load());
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 1, 1);
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 1, 2);
    monitor.Form_Unload();
    settle();
    EXPECT_TRUE(monitor.isUnloaded());
    EXPECT_TRUE(received.isEmpty());

    // With nothing queued the finish reports go out, for list 0.
    M idle(reporter());
    ASSERT_TRUE(idle.Form_Load());
    idle.Form_Unload();
    TRY_ASSERT_WITH_TIMEOUT(received.size() >= 3, 10000);
    EXPECT_EQ(received, (QList<Posted>{{M::MonitorStateMessage, 0, 1000}, {M::MailCheckMessage, 0, 0},
                                       {M::MonitorStateMessage, 0, 1001}}));
}

TEST_F(ResponseMonitor, OneCopyOnly)
{
    M first(reporter());
    ASSERT_TRUE(first.Form_Load());
    M second(reporter());
    EXPECT_FALSE(second.Form_Load());
    EXPECT_TRUE(second.isUnloaded());
    first.Form_Unload();
}

// Five readers answer "remove me" from a mail program that writes neither a Message-ID nor a
// Date: five replies alike in all the duplicate check once looked at. Each is stored, read
// twice over either route, and a list that cleans the server deletes only what it stored.
TEST_F(ResponseMonitor, RepliesWithoutMessageIdOrDateFromFiveSendersAreFiveReplies)
{
    for (const bool imap : {true, false}) { // IMAP first: it leaves the replies for POP3
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        reply.exec(QStringLiteral("DELETE FROM [Activity]"));
        if (imap) {
            for (const char *sender : {"ann", "bob", "cy", "dee", "eve"})
                dovecot.addMessage(QByteArray("From: ") + sender + "@x.org\r\nTo: news@news.example\r\n"
                                   "Subject: news\r\n\r\nremove me\r\n");
        }
        saveListOn(dovecot, imap, true);
        for (int run = 0; run < 2; ++run)
            ASSERT_NO_FATAL_FAILURE(fetchList());
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        QStringList senders;
        for (const QSqlRecord &row : replies())
            senders << row.value("From").toString();
        EXPECT_EQ(senders, QStringList({"ann@x.org", "bob@x.org", "cy@x.org", "dee@x.org", "eve@x.org"}));
        EXPECT_EQ(dovecot.messageFiles().size(), imap ? 5 : 0);
    }
}

TEST_F(ResponseMonitor, AMessageWhoseRowFailsStaysOnTheServer)
{
    // The database refuses one reply; the error is answered "continue".
    reply.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON [Activity] WHEN NEW.[Subject] = 'refused' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    dovecot.addMessage(mail("ann@x.org", "news@news.example", "first", "1\r\n", "1@x"));
    dovecot.addMessage(mail("bob@x.org", "news@news.example", "refused", "2\r\n", "2@x"));
    dovecot.addMessage(mail("cy@x.org", "news@news.example", "third", "3\r\n", "3@x"));
    saveListOn(dovecot, false, true);
    M monitor(reporter());
    ASSERT_TRUE(monitor.Form_Load());
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    runToEnd(monitor);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("frmEmailReader_ProcessMessages"));
    EXPECT_EQ(replies().size(), 2);
    EXPECT_EQ(dovecot.messageFiles().size(), 1);

    // The next run finds the refused message alone and now stores it.
    reply.exec(QStringLiteral("DROP TRIGGER refuse"));
    M again(reporter());
    ASSERT_TRUE(again.Form_Load());
    again.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    runToEnd(again);
    const QList<QSqlRecord> rows = replies();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].value("Subject").toString(), "refused");
    EXPECT_TRUE(dovecot.messageFiles().isEmpty());
}

TEST_F(ResponseMonitor, TheProgramFromRequestToFinishingReport)
{
    Clock::install(nullptr); // the program runs on the real clock: a second a tick, five to finish
    openMainWindow();
    seedReplies();
    saveListOn(dovecot, true, false);
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + "/Brevwatch");
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    qint32 handle = -1;
    for (int i = 0; i < 100 && handle < 0; ++i) {
        settle(50);
        handle = Ipc::findWindow(M::Caption().toLower());
    }
    ASSERT_GT(handle, 0) << "the monitor is found by its caption";
    // A second copy ends at once.
    QProcess second;
    second.start(program.program(), QStringList());
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(Ipc::postMessage(handle, M::MailCheckMessage, 0, 1));
    for (int i = 0; i < 400 && program.state() != QProcess::NotRunning; ++i)
        settle(50);
    EXPECT_EQ(program.state(), QProcess::NotRunning) << "the program ends with its queue";
    TRY_ASSERT_WITH_TIMEOUT(received.size() >= 4, 10000);
    checkStored();
    // The list's replies are told saved as soon as they are, then the run finishes.
    EXPECT_EQ(received, (QList<Posted>{{M::MailCheckMessage, M::ListSaved, 1}, {M::MonitorStateMessage, 0, 1000},
                                       {M::MailCheckMessage, 0, 1}, {M::MonitorStateMessage, 0, 1001}}));
    if (program.state() != QProcess::NotRunning)
        program.kill();
}

TEST_F(ResponseMonitor, ABounceOverImapIsKnownByItsSender)
{
    // Postfix writes its sender as an address followed by a comment.
    addPhrase(4, QStringLiteral("mailer-daemon"), true, false, false, false);
    const QByteArray bounce = mail("MAILER-DAEMON@mx.example.net (Mail Delivery System)", "news@news.example",
                                   "Undelivered Mail Returned to Sender", "", "b1@mx",
                                   "MIME-Version: 1.0\r\nContent-Type: multipart/report; report-type=delivery-status;"
                                   " boundary=\"XX\"\r\n")
                              + "--XX\r\nContent-Type: text/plain\r\n\r\n<gone@x.org>: User unknown\r\n"
                                "--XX\r\nContent-Type: message/delivery-status\r\n\r\nFinal-Recipient: rfc822; gone@x.org\r\n"
                                "--XX--\r\n";
    dovecot.addMessage(bounce);
    saveListOn(dovecot, true, false);
    M monitor(reporter());
    ASSERT_TRUE(monitor.Form_Load());
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    runToEnd(monitor);
    const QList<QSqlRecord> rows = replies();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("EmailTypeID").toInt(), 4);
    EXPECT_EQ(rows[0].value("From").toString(), "MAILER-DAEMON@mx.example.net (Mail Delivery System)");
    EXPECT_EQ(rows[0].value("Body").toString(), "<gone@x.org>: User unknown") << "the first part, decoded";
    EXPECT_EQ(rows[0].value("SenderName").toString(), "") << "a comment is no name";
}

TEST_F(ResponseMonitor, ImapReadsInBatchesStoresInOrderAndTrapsARefusedRow)
{
    // More messages than one fetch asks for; one sent twice, one whose row is refused, both
    // in the second batch.
    reply.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON [Activity] WHEN NEW.[Subject] = 'refused' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const int count = M::FetchEvery + 3;
    const int refused = M::FetchEvery + 2;
    const int copied = M::FetchEvery + 1; // the last message is this one again
    QStringList expected;
    for (int i = 1; i <= count; ++i) {
        const int n = i == count ? copied : i;
        const QString subject = n == refused ? QStringLiteral("refused") : QStringLiteral("reply %1").arg(n);
        dovecot.addMessage(mail(QStringLiteral("r%1@x.org").arg(n), "news@news.example", subject, "text\r\n",
                                QByteArray::number(n) + "@x"));
        if (n == i && n != refused)
            expected << subject;
    }
    saveListOn(dovecot, true, false);
    M monitor(reporter());
    ASSERT_TRUE(monitor.Form_Load());
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    runToEnd(monitor);
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].contains("frmEmailReader_ProcessIMAPMessages")) << errors[0].toStdString();
    QStringList stored;
    for (const QSqlRecord &r : replies())
        stored << r.value("Subject").toString();
    EXPECT_EQ(stored, expected) << "in the order of the mailbox, the second copy not again";

    reply.exec(QStringLiteral("DROP TRIGGER refuse"));
    errors.clear();
    M again(reporter());
    ASSERT_TRUE(again.Form_Load());
    again.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    runToEnd(again);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    const QList<QSqlRecord> rows = replies();
    ASSERT_EQ(rows.size(), expected.size() + 1);
    EXPECT_EQ(rows.last().value("Subject").toString(), "refused");
    EXPECT_EQ(dovecot.messageFiles().size(), count);
}

TEST_F(ResponseMonitor, ATickWhileThePop3ClientWorksLeavesItsWalkAlone)
{
    // The timer's tick can come while the client waits for a message (its events run): that
    // tick finds the client busy and comes again, and the walk it came into goes on.
    const int count = 6;
    for (int i = 1; i <= count; ++i)
        dovecot.addMessage(mail(QStringLiteral("m%1@x.org").arg(i), "news@news.example", QStringLiteral("reply %1").arg(i),
                                "text\r\n", QStringLiteral("%1@x").arg(i).toUtf8()));
    saveListOn(dovecot, false, true);
    M monitor(reporter());
    ASSERT_TRUE(monitor.Form_Load());
    int inner = 0;
    bool busyTickComesAgain = false;
    QObject::connect(&monitor, &M::stateChanged, [&](const QString &text) {
        if (text != QStringLiteral("Receiving message #3 of %1").arg(count) || inner++ > 0)
            return;
        monitor.SubClass1_WndMessage(M::MonitorNextMessage, 0, 0);
        monitor.timStart_Timer();
        busyTickComesAgain = monitor.timerEnabled() && monitor.queue().Count() == 1;
    });
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    runToEnd(monitor);
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(busyTickComesAgain);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    QStringList subjects;
    for (const QSqlRecord &row : replies())
        subjects << row.value("Subject").toString();
    QStringList expected;
    for (int i = 1; i <= count; ++i)
        expected << QStringLiteral("reply %1").arg(i);
    EXPECT_EQ(subjects, expected) << "each message stored once";
    EXPECT_TRUE(dovecot.messageFiles().isEmpty()) << "stored, then deleted";
}

TEST_F(ResponseMonitor, AConnectionLostInThePop3WalkKeepsTheMessagesBeforeItStoredAndOnTheServer)
{
    // The server sends that many messages whole and stops in the next: a few, and more than the
    // monitor reads in one go, so that messages of two reads wait to be stored.
    for (const int whole : {2, M::ReadEvery + 3}) {
        SCOPED_TRACE(whole);
        errors.clear();
        reply.exec(QStringLiteral("DELETE FROM [Activity]"));
        QList<QByteArray> messages;
        for (int i = 1; i <= whole; ++i)
            messages << mail(QStringLiteral("r%1@x.org").arg(i), "news@news.example", QStringLiteral("m%1").arg(i), "text\r\n",
                             QByteArray::number(i) + "@x");
        QStringList script = {"send +OK ready", "recv", "send +OK", "send USER", "send PIPELINING", "send .", "recv",
                              "send +OK", "recv", "send +OK logged in", "recv", "send +OK", "recv",
                              QStringLiteral("send +OK %1 messages").arg(whole + 1)};
        for (int i = 0; i < whole; ++i)
            script << QStringLiteral("send %1 %2").arg(i + 1).arg(messages[i].size());
        script << QStringLiteral("send %1 5000").arg(whole + 1) << "send .";
        // Each answer goes out once its command has come (the client sends them ahead).
        for (int i = 0; i < whole; ++i) {
            script << QStringLiteral("recvuntil RETR %1").arg(i + 1);
            script << QStringLiteral("send +OK %1 octets").arg(messages[i].size()) << ScriptedServer::sendLines(messages[i]) << "send .";
        }
        script << QStringLiteral("recvuntil RETR %1").arg(whole + 1) << "send +OK 5000 octets" << "send Subject: cut"
               << "send " << "send line one" << "close";
        ScriptedServer server;
        ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
        saveListReadingFrom(server, false, [](clsSettings &s) { s.m_lAlwaysCleanServer = 1; });
        M monitor(reporter());
        ASSERT_TRUE(monitor.Form_Load());
        monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
        runToEnd(monitor);
        ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
        EXPECT_TRUE(errors[0].startsWith(QString::number(NetErr::Disconnected))) << errors[0].toStdString();
        QStringList stored, expected;
        for (const QSqlRecord &r : replies())
            stored << r.value("Subject").toString();
        for (int i = 1; i <= whole; ++i)
            expected << QStringLiteral("m%1").arg(i);
        EXPECT_EQ(stored, expected);
        EXPECT_TRUE(server.received().filter(QRegularExpression("^(DELE|QUIT)")).isEmpty()) << "nothing marked, no logout";
    }
}

// The content of a multipart of boundary b0 whose parts nest `depth` deep (b0, b1, ...), with
// one text at the bottom; kNestedType is its type.
const QByteArray kNestedType = "Content-Type: multipart/mixed; boundary=\"b0\"\r\n";
QByteArray nestedParts(int depth, const QByteArray &bottom)
{
    QByteArray parts;
    for (int i = 1; i < depth; ++i)
        parts += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i)
                 + "\"\r\n\r\n";
    parts += "--b" + QByteArray::number(depth - 1) + "\r\nContent-Type: text/plain\r\n\r\n" + bottom + "\r\n";
    for (int i = depth - 1; i >= 0; --i)
        parts += "--b" + QByteArray::number(i) + "--\r\n";
    return parts;
}

// A reply whose parts nest past the depth they are read to, 5,000 deep (a tenth of a megabyte;
// once the monitor read it for minutes and stored nothing meanwhile) or just past it: it is
// stored over either route with the text found above that depth (the reader's text, or none),
// never with what lies below it, and the reply after it is stored too. Process Mail then acts on
// no command of the parts past the depth, whichever route fetched the reply.
TEST_F(ResponseMonitor, AReplyNestedPastTheDepthReadIsStoredWithTheTextFoundAboveItOverEitherRoute)
{
    const qint64 ann = main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1},
                                                           {QStringLiteral("Email"), QStringLiteral("ann@x.org")},
                                                           {QStringLiteral("_Status"), 0}});
    addPhrase(2, QStringLiteral("unsubscribe"), false, false, false, true);
    const struct {
        const char *why;
        QByteArray type; // of the message
        QByteArray body;
        QString stored;
    } cases[] = {
        {"the reader's text beside parts nested 5,000 deep", "Content-Type: multipart/mixed; boundary=\"top\"\r\n",
         "--top\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
         "--alt\r\nContent-Type: text/plain\r\n\r\nPlease remove me.\r\n--alt\r\n"
             + kNestedType + "\r\n" + nestedParts(5000, "unsubscribe") + "--alt--\r\n--top--\r\n",
         QStringLiteral("Please remove me.")},
        {"one text, one level past the depth", kNestedType, nestedParts(MailMessage::MaxDepth + 1, "unsubscribe"), QString()},
        {"one text, 20,000 deep", kNestedType, nestedParts(20000, "unsubscribe"), QString()},
    };
    for (const auto &c : cases) {
        for (const bool imap : {true, false}) { // IMAP first: it leaves the replies for POP3
            SCOPED_TRACE(std::string(c.why) + (imap ? ", IMAP" : ", POP3"));
            errors.clear();
            reply.exec(QStringLiteral("DELETE FROM [Activity]"));
            main.exec(QStringLiteral("UPDATE [Member] SET [_Status] = 0"));
            main.exec(QStringLiteral("DELETE FROM [Removal]"));
            if (imap) {
                dovecot.addMessage(
                    mail("Ann Lee <ann@x.org>", "news@news.example", "deep", c.body, "deep@x", "MIME-Version: 1.0\r\n" + c.type));
                dovecot.addMessage(mail("bob@x.org", "news@news.example", "after", "2\r\n", "2@x"));
            }
            saveListOn(dovecot, imap, true);
            ASSERT_NO_FATAL_FAILURE(fetchList());
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
            const QList<QSqlRecord> rows = replies();
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[0].value("Subject").toString(), "deep");
            EXPECT_EQ(rows[0].value("Body").toString(), c.stored);
            EXPECT_EQ(rows[0].value("EmailTypeID").toInt(), 0) << "nothing of the parts past the depth is classified";
            EXPECT_EQ(rows[1].value("Subject").toString(), "after");

            M monitor(reporter());
            ASSERT_TRUE(monitor.Form_Load());
            monitor.SubClass1_WndMessage(M::MailCheckMessage, 1, 1);
            runToEnd(monitor);
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
            EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM [Activity] WHERE [Processed] = 0")).toInt(), 0);
            EXPECT_EQ(main.scalar(QStringLiteral("SELECT [_Status] FROM [Member] WHERE [MemberID] = ?"), {ann}).toInt(), 0)
                << "still subscribed";
            EXPECT_EQ(main.scalar(QStringLiteral("SELECT COUNT(*) FROM [Removal]")).toInt(), 0);
        }
    }
    EXPECT_TRUE(dovecot.messageFiles().isEmpty()) << "stored, then deleted";
}

// The monitor's window is hidden: an error of its run that would ask in a box there goes to
// the main window instead, once for each step of the queue, and the run goes on as after the
// box's default answer (Ignore), to its end and its finishing reports. Here the list's other
// two mailboxes refuse their logins; over IMAP the refusal brings a second error in the same
// step (the mailbox list of a session that is not there).
TEST_F(ResponseMonitor, ErrorsOfTheRunAreToldToTheMainWindowWhichTheRunDoesNotWaitFor)
{
    openMainWindow();
    seedReplies();
    saveListOn(dovecot, false, true, [&](clsSettings &s) {
        s.m_lOtherAccounts = 1;
        s.m_sSubscriptionPOPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort());
        s.m_sSubscriptionSubscribeLogin = QStringLiteral("join");
        s.m_sSubscriptionSubscribePassword = QStringLiteral("wrong");
        s.m_lSubscriptionIMAP = 1;
        s.m_sSubscriptionRemovePOPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.pop3Port());
        s.m_sSubscriptionRemoveLogin = QStringLiteral("leave");
        s.m_sSubscriptionRemovePassword = QStringLiteral("wrong");
        s.m_lSubscriptionRemoveIMAP = 0;
    });
    M monitor; // the program's own error reporter, which asks the user
    ASSERT_TRUE(monitor.Form_Load());
    monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
    runToEnd(monitor); // no box waits: the test's answerer fails on any box
    checkStored();
    ASSERT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
    for (const QString &text : std::as_const(texts))
        EXPECT_TRUE(text.startsWith("8400 Brevant Error\nAn error in Brevant has occurred:\n\n")) << text.toStdString();
    EXPECT_TRUE(texts[1].contains("Invalid Password")) << texts[1].toStdString();
    const QList<Posted> tail = received.mid(received.size() - 3);
    EXPECT_EQ(tail, (QList<Posted>{{M::MonitorStateMessage, 0, 1000}, {M::MailCheckMessage, 0, 1}, {M::MonitorStateMessage, 0, 1001}}));
}

// Network settings that cannot be read are reported; answered Ignore, the monitor goes on without
// a proxy, as the default settings have it, and fetches over either protocol and processes as
// with readable settings.
TEST_F(ResponseMonitor, DamagedNetworkSettingsAnsweredIgnoreLeaveTheDefaults)
{
    const QString networkSettings = dataFolder + QStringLiteral("Settings/w.bvl");
    const qint64 ann = main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1},
                                                           {QStringLiteral("Email"), QStringLiteral("ann@x.org")},
                                                           {QStringLiteral("_Status"), 0}});
    seedReplies();
    struct Case {
        const char *what;
        bool imap;
        bool process; // Process Mail, else Get New Mail
    };
    const Case cases[] = {
        {"a fetch over IMAP", true, false}, // first: IMAP leaves the replies on the server for POP3
        {"a fetch over POP3", false, false},
        {"Process Mail", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(networkSettings);
        saveListOn(dovecot, c.imap, true);
        QFile damaged(networkSettings);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a settings file");
        damaged.close();
        reply.exec(QStringLiteral("DELETE FROM [Activity]"));
        if (c.process) {
            addLeaveAndJoin();
        }
        errors.clear();
        answer = 3; // Ignore
        M monitor(reporter());
        ASSERT_TRUE(monitor.Form_Load());
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors[0].contains(QStringLiteral("frmResponseBlocking_Form_Load"))) << errors[0].toStdString();
        monitor.SubClass1_WndMessage(M::MailCheckMessage, c.process ? 1 : 0, 1);
        runToEnd(monitor);
        for (const QString &error : std::as_const(errors))
            EXPECT_TRUE(error.contains(QStringLiteral("The settings file %1 is damaged").arg(networkSettings)))
                << error.toStdString();
        if (c.process) {
            EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM [Activity] WHERE [Processed] = 0")).toInt(), 0);
            EXPECT_EQ(main.scalar(QStringLiteral("SELECT [_Status] FROM [Member] WHERE [MemberID] = ?"), {ann}).toInt(), -1);
            EXPECT_EQ(main.scalar(QStringLiteral("SELECT COUNT(*) FROM [Member] WHERE [Email] = 'zed@x.org'")).toInt(), 1);
        } else {
            checkStored();
        }
    }
    EXPECT_TRUE(dovecot.messageFiles().isEmpty()) << "the POP3 fetch stored and deleted what IMAP left";
}

// A reply database that takes no row stops the run with one error naming it, over either mail
// route; the replies stay on the server for a run that can store them.
TEST_F(ResponseMonitor, AReplyDatabaseThatCannotBeWrittenStopsTheRunWithOneMessage)
{
    for (const bool imap : {false, true}) {
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        errors.clear();
        answer = 3; // continue: each message would come back with its own box
        seedReplies();
        saveListOn(dovecot, imap, true);
        const int onServer = int(dovecot.messageFiles().size());
        M monitor(reporter());
        ASSERT_TRUE(monitor.Form_Load());
        Db(QStringLiteral("Brevwatch.response")).exec(QStringLiteral("PRAGMA query_only=1"));
        monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
        runToEnd(monitor);
        ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
        EXPECT_TRUE(errors[0].contains(dataFolder + QStringLiteral("response.mdb") + QStringLiteral(" cannot be written")))
            << errors[0].toStdString();
        EXPECT_TRUE(replies().isEmpty());
        EXPECT_EQ(int(dovecot.messageFiles().size()), onServer);
    }
}

// The disk of the reply database fills up in the middle of a fetch, whether a row of a large
// batch finds it (the engine writes such a batch out as it grows) or the commit of a small one
// does: the run stops with one message that says the disk is full and names the file, every
// reply is stored or still on the server, and once there is room the next fetch stores the
// rest, each reply once.
TEST_F(ResponseMonitor, AFullDiskStopsTheFetchWithOneMessageAndLosesNoReply)
{
    struct Case {
        const char *name;
        bool imap;
        int count;      // replies on the server
        int bodyBytes;  // of each
        qint64 free;    // left on the disk once the monitor has opened the files
    };
    const Case cases[] = {
        {"a row of a batch finds the disk full, over POP3", false, 60, 64 * 1024, 1024 * 1024},
        {"the commit of a batch finds the disk full, over POP3", false, 8, 16 * 1024, 48 * 1024},
        {"the second batch finds the disk full, over POP3", false, M::CommitEvery * 2, 1000, 1024 * 1024},
        {"a row of a batch finds the disk full, over IMAP", true, 60, 64 * 1024, 1024 * 1024},
        {"the commit of a batch finds the disk full, over IMAP", true, 8, 16 * 1024, 48 * 1024},
        {"the second batch finds the disk full, over IMAP", true, M::CommitEvery * 2, 1000, 1024 * 1024},
    };
    const QString full = QStringLiteral("The disk is full: %1 could not be written.").arg(dataFolder + QStringLiteral("response.mdb"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main.close();
        reply.close();
        {
            SmallDisk disk(dataFolder, 16 * 1024 * 1024);
            SKIP_UNLESS_MOUNTED(disk);
            makeDatabases();
            DovecotServer server;
            QStringList subjects;
            for (int i = 1; i <= c.count; ++i) {
                subjects << QStringLiteral("reply %1").arg(i);
                server.addMessage(mail(QStringLiteral("r%1@x.org").arg(i), "news@news.example", subjects.last(),
                                       QByteArray(c.bodyBytes, 'a' + i % 26) + "\r\n", QByteArray::number(i) + "@x"));
            }
            ASSERT_TRUE(server.start()) << server.errorString().toStdString();
            saveListOn(server, c.imap, true);
            errors.clear();
            {
                M monitor(reporter());
                ASSERT_TRUE(monitor.Form_Load());
                ASSERT_TRUE(disk.leaveFree(c.free));
                monitor.SubClass1_WndMessage(M::MailCheckMessage, 0, 1);
                runToEnd(monitor);
            }
            ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
            EXPECT_TRUE(errors[0].contains(full)) << errors[0].toStdString();
            QStringList stored;
            for (const QSqlRecord &row : replies())
                stored << row.value("Subject").toString();
            EXPECT_LT(stored.size(), c.count) << "the disk filled up before the end";
            const QStringList onServer = server.messageSubjects();
            for (const QString &subject : std::as_const(subjects))
                EXPECT_TRUE(stored.contains(subject) || onServer.contains(subject)) << subject.toStdString() << " is lost";
            EXPECT_EQ(onServer.size(), c.imap ? c.count : c.count - stored.size()) << "what was stored is deleted";

            disk.makeRoom();
            errors.clear();
            ASSERT_NO_FATAL_FAILURE(fetchList());
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
            stored.clear();
            for (const QSqlRecord &row : replies())
                stored << row.value("Subject").toString();
            stored.sort();
            subjects.sort();
            EXPECT_EQ(stored, subjects) << "each once";
            EXPECT_EQ(server.messageFiles().size(), c.imap ? c.count : 0);
            main.close();
            reply.close();
        }
    }
    // The fixture's own files, under the disk that is gone.
    main = Db::open(dataFolder + modSchema::MainDatabaseName, QStringLiteral("test.main"));
    reply = Db::open(dataFolder + modSchema::ReplyDatabaseName, QStringLiteral("test.reply"));
}

// A database that is there but cannot be read: one message naming it, the file as it was, and
// the monitor ends at once. The message is the main window's to show when there is one, else
// the monitor's own box.
TEST_F(ResponseMonitor, ADatabaseThatCannotBeReadEndsTheMonitorUntouched)
{
    for (const bool withMainWindow : {false, true})
    for (const char *name : {"response.mdb", "bvn.mdb"}) {
        SCOPED_TRACE(name);
        SCOPED_TRACE(withMainWindow ? "with the main window" : "alone");
        if (withMainWindow && !mainWindow.isListening())
            openMainWindow();
        const QString path = dataFolder + QLatin1String(name);
        (QLatin1String(name) == QLatin1String("bvn.mdb") ? main : reply).close();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database at all");
        f.close();
        const QString message = QStringLiteral("The database file %1 cannot be read. It was left untouched.").arg(path);
        ScopedAnswers boxes;
        if (!withMainWindow)
            boxes.expect(message, int(MessageBox::OK));
        texts.clear();
        M monitor(reporter());
        EXPECT_FALSE(monitor.Form_Load());
        EXPECT_TRUE(monitor.isUnloaded());
        TRY_ASSERT_WITH_TIMEOUT(!withMainWindow || !texts.isEmpty(), 10000);
        EXPECT_EQ(boxes.count(), withMainWindow ? 0 : 1);
        EXPECT_EQ(texts, withMainWindow ? QStringList{"8400 Shutting Down\n" + message} : QStringList());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("not a database at all"));
        f.close();
        QFile::remove(path);
        modSetup::CreateDatabaseFile(path, QLatin1String(name) == QLatin1String("bvn.mdb"));
    }
}

// A disk without room for the monitor's files ends it at once with one word naming the file and
// saying that the disk is full and that nothing asked for is done: the main window's to show when
// there is one, else the monitor's own box. No copy of it is said to be running, and the database
// is not said to be unreadable.
TEST_F(ResponseMonitor, AFullDiskEndsTheMonitorWithOneWord)
{
    const QString fullData = TestEnvironment::home() + QStringLiteral("full-data");
    struct Case {
        const char *name;
        QString folder;  // where the disk without room is
        bool withMainWindow;
        QString file;    // the file named; empty: one in the folder
    };
    const Case cases[] = {
        {"the endpoint's lock, alone", Ipc::socketFolder(), false, {}},
        {"the endpoint's lock, with the main window", Ipc::socketFolder(), true, {}},
        {"the reply database", fullData, false, fullData + QStringLiteral("/response.mdb")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(c.folder, 1024 * 1024);
        SKIP_UNLESS_MOUNTED(disk);
        if (c.folder == fullData) {
            for (const bool isMain : {true, false})
                modSetup::CreateDatabaseFile(fullData + (isMain ? QStringLiteral("/bvn.mdb") : QStringLiteral("/response.mdb")),
                                             isMain);
            Registry::write(Registry::Root::CurrentUser, "Software\\BVN\\2.0\\Settings", "DatabaseFolder", fullData,
                            Registry::String);
        }
        if (c.withMainWindow)
            openMainWindow();
        ASSERT_TRUE(disk.leaveFree(0));
        texts.clear();
        errors.clear();
        ScopedAnswers boxes;
        boxes.answerAll(int(MessageBox::OK));
        {
            M monitor(reporter());
            EXPECT_FALSE(monitor.Form_Load());
            EXPECT_TRUE(monitor.isUnloaded());
            EXPECT_TRUE(monitor.startFailed());
        }
        TRY_ASSERT_WITH_TIMEOUT(!c.withMainWindow || !texts.isEmpty(), 10000);
        QStringList told = texts;
        for (const MessageBox::Request &box : boxes.seen())
            told << box.text;
        ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
        EXPECT_EQ(boxes.count(), c.withMainWindow ? 0 : 1);
        const QString file = c.file.isEmpty() ? disk.folder() + QLatin1Char('/') : c.file;
        for (const QString &part : {QStringLiteral("Brevwatch cannot start"), QStringLiteral("The disk is full: ") + file,
                                    QStringLiteral("No replies were fetched or processed")})
            EXPECT_TRUE(told[0].contains(part)) << told[0].toStdString() << " lacks " << part.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        mainWindow.close();
        Registry::write(Registry::Root::CurrentUser, "Software\\BVN\\2.0\\Settings", "DatabaseFolder", dataFolder,
                        Registry::String);
    }
}

// The program itself, started with no room for its endpoint: it ends with a failure status, and
// the main window is told why.
TEST_F(ResponseMonitor, TheProgramOnAFullDiskTellsTheMainWindowAndEnds)
{
    SmallDisk disk(Ipc::socketFolder(), 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    openMainWindow();
    ASSERT_TRUE(disk.leaveFree(0));
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + "/Brevwatch", QStringList());
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    TRY_ASSERT_WITH_TIMEOUT(!texts.isEmpty(), 10000);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("8400 Shutting Down\nBrevwatch cannot start: The disk is full: " + disk.folder() + '/'))
        << texts[0].toStdString();
    mainWindow.close();
}

namespace {

// A lock of another program on one file, and what the monitor does meanwhile.
struct OtherProgramsLock {
    const char *name; // the case's name among the tests
    const char *file;
    bool process;      // the list's replies are processed, else fetched
    const char *write; // the other program's row, of another list
    int holdMs;
};

// The main window's writes wait five seconds; both background programs wait far longer. A lock
// a little longer than the minute they once waited shows that the longer wait holds without
// making the test wait the whole of it.
const OtherProgramsLock kOtherProgramsLocks[] = {
    {"AFetchWaitsForResponseMdb", "response.mdb", false,
     "INSERT INTO [Activity] ([MailingListID], [Subject]) VALUES (2, 'other program')", 7500},
    {"ProcessingWaitsForBvnMdb", "bvn.mdb", true,
     "INSERT INTO [Member] ([MailingListID], [Email]) VALUES (2, 'other@x.org')", 7500},
    {"AFetchWaitsOutALockLongerThanAMinute", "response.mdb", false,
     "INSERT INTO [Activity] ([MailingListID], [Subject]) VALUES (2, 'other program')", 75000},
};

void PrintTo(const OtherProgramsLock &lock, std::ostream *os)
{
    *os << lock.name;
}

class ResponseMonitorLock : public ResponseMonitor, public ::testing::WithParamInterface<OtherProgramsLock>
{
};

}

// Another program holds a database for writing longer than the main window's writes wait for
// one another: the monitor waits for the file as the sender does, then does its whole job, with
// no question asked (no main window is there to show one) and the hand-over lock left free
// meanwhile.
TEST_P(ResponseMonitorLock, AnotherProgramsWriteIsWaitedOut)
{
    constexpr int kReplies = 50;
    const OtherProgramsLock &c = GetParam();
    // Both background programs open the files with this one wait; a lock of a minute and a half
    // is within it, and so is each case's, with room for a loaded machine.
    const int wait = Db::OpenOptions::background().busyTimeoutMs;
    ASSERT_GE(wait, 90000);
    ASSERT_LE(c.holdMs + 30000, wait);
    const qint64 ann = main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1},
                                                           {QStringLiteral("Email"), QStringLiteral("ann@x.org")},
                                                           {QStringLiteral("_Status"), 0}});
    saveListOn(dovecot, false, true);
    if (c.process) {
        addLeaveAndJoin();
    } else {
        for (int i = 1; i <= kReplies; ++i)
            dovecot.addMessage(mail(QStringLiteral("r%1@x.org").arg(i), "news@news.example",
                                    QStringLiteral("reply %1").arg(i), "text\r\n", QByteArray::number(i) + "@x"));
    }

    QProcess other;
    ASSERT_TRUE(ChildTest::start(other, QStringLiteral("ResponseMonitorOtherProgram.HoldsTheFileForWriting"),
                                 {{kHoldFile, dataFolder + QLatin1String(c.file)},
                                  {kHoldWrite, QString::fromLatin1(c.write)},
                                  {kHoldMs, QString::number(c.holdMs)},
                                  {kHoldHandOver, clsHandOverLock::path()}}));
    ASSERT_EQ(ChildTest::lineStartingWith(other, QStringLiteral("held")), QStringLiteral("held"));

    {
        M monitor; // the program's own error reporter: a box would fail the test
        ASSERT_TRUE(monitor.Form_Load());
        for (const char *connection : {"Brevwatch.response", "Brevwatch.main"})
            EXPECT_EQ(Db(QLatin1String(connection)).scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), wait)
                << connection;
        monitor.SubClass1_WndMessage(M::MailCheckMessage, c.process ? 1 : 0, 1);
        runToEnd(monitor);
    }
    // It may have ended while the run let events in.
    ASSERT_TRUE(other.state() == QProcess::NotRunning || other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_EQ(ChildTest::nextLine(other).toStdString(), "hand-over free");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    if (c.process) {
        EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM [Activity] WHERE [Processed] = 0")).toInt(), 0);
        EXPECT_EQ(main.scalar(QStringLiteral("SELECT [_Status] FROM [Member] WHERE [MemberID] = ?"), {ann}).toInt(), -1);
        EXPECT_EQ(main.scalar(QStringLiteral("SELECT COUNT(*) FROM [Member] WHERE [Email] = 'zed@x.org'")).toInt(), 1);
        EXPECT_EQ(main.scalar(QStringLiteral("SELECT COUNT(*) FROM [Member] WHERE [MailingListID] = 2")).toInt(), 1)
            << "the other program's row";
    } else {
        EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM [Activity] WHERE [MailingListID] = 1")).toInt(),
                  kReplies);
        EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM [Activity] WHERE [MailingListID] = 2")).toInt(), 1)
            << "the other program's row";
        EXPECT_TRUE(dovecot.messageFiles().isEmpty()) << "every reply stored, then deleted";
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, ResponseMonitorLock, ::testing::ValuesIn(kOtherProgramsLocks),
                         [](const ::testing::TestParamInfo<OtherProgramsLock> &info) {
                             return std::string(info.param.name);
                         });
