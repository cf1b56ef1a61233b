// bench_replies: the processing of fetched replies (see README.md).
//
//     build/bin/bench_replies [replies=10000] [members=100000]
//
// A fresh data folder in a temporary BREVANT_HOME with one mailing list of that many members and
// that many unprocessed replies of the list in response.mdb, as the monitor leaves them: 40 %
// subscriptions (half from members, half from new addresses), 30 % removal requests and 30 %
// bounces of members, every subscription and removal asking for a confirmation. Then
// clsSettings::ProcessMail is timed over them, from the call to its job in the hand-over folder
// (the sender it starts is a stand-in that ends at once).
//
// Before that, the fetch stage: a Dovecot Maildir of the same mix of replies (bounces as Postfix
// writes them), read by the response monitor from the request to its finishing report (its fixed
// waits, the tick's second and the five seconds before the report, excluded by the test clock):
// over IMAP beside mbsync pulling the same INBOX (FSync no), a second IMAP run with every reply
// stored already, and over POP3 beside Python's poplib retrieving every message.

#include "BenchMembers.h"

#include "monitor/clsResponseMonitor.h"
#include "platform/Clock.h"
#include "platform/Ipc.h"
#include "platform/Registry.h"
#include "support/Servers.h"

#include "platform/Folders.h"
#include "shared/settings/Db.h"
#include "shared/settings/SettingsErrors.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSchema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace {

QString memberAddress(int i)
{
    return QStringLiteral("member%1@example.org").arg(i, 6, 10, QLatin1Char('0'));
}

QByteArray fetchReply(int i, int members, QRandomGenerator &random)
{
    const int kind = i % 10; // 0-3 subscription, 4-6 removal, 7-9 bounce
    const QByteArray id = QByteArray::number(i);
    const QByteArray date = "Date: Tue, 1 Dec 2026 08:00:00 +0000\r\nMessage-ID: <" + id + "@mx.example.net>\r\n";
    if (kind < 7) {
        const QString from = kind < 4 && kind % 2 == 1 ? QStringLiteral("new%1@example.net").arg(i)
                                                       : memberAddress(int(random.bounded(members)));
        return "From: Reader " + id + " <" + from.toUtf8() + ">\r\nTo: news@example.org\r\nSubject: "
               + (kind < 4 ? "subscribe" : "unsubscribe") + "\r\n" + date
               + "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlease, thank you.\r\n";
    }
    const QByteArray rcpt = memberAddress(int(random.bounded(members))).toUtf8();
    const QByteArray boundary = "B" + id + ".1/mx.example.net";
    return "From: MAILER-DAEMON@mx.example.net (Mail Delivery System)\r\nTo: news@example.org\r\n"
           "Subject: Undelivered Mail Returned to Sender\r\n" + date
           + "Auto-Submitted: auto-replied\r\nMIME-Version: 1.0\r\nContent-Type: multipart/report; "
             "report-type=delivery-status;\r\n\tboundary=\"" + boundary + "\"\r\n\r\n"
           + "This is a MIME-encapsulated message.\r\n\r\n--" + boundary
           + "\r\nContent-Description: Notification\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
             "This is the mail system at host mx.example.net.\r\n\r\nI'm sorry to have to inform you that your "
             "message could not\r\nbe delivered to one or more recipients.\r\n\r\n<" + rcpt
           + ">: host mail.example.org said: 550 5.1.1 User unknown\r\n\r\n--" + boundary
           + "\r\nContent-Description: Delivery report\r\nContent-Type: message/delivery-status\r\n\r\n"
             "Reporting-MTA: dns; mx.example.net\r\n\r\nFinal-Recipient: rfc822; " + rcpt
           + "\r\nAction: failed\r\nStatus: 5.1.1\r\n\r\n--" + boundary
           + "\r\nContent-Description: Undelivered Message Headers\r\nContent-Type: text/rfc822-headers\r\n\r\n"
             "From: news@example.org\r\nTo: " + rcpt + "\r\nSubject: News\r\n\r\n--" + boundary + "--\r\n";
}

// One run of the monitor for list 2, from the request to the finishing report, on the test clock
// so that its fixed waits pass at once.
double monitorRun(int *reports)
{
    Clock::TestClock clock;
    clock.current = QDateTime::currentDateTime();
    Clock::install(&clock);
    Ipc::Endpoint mainWindow;
    mainWindow.listen(QStringLiteral("Brevant 2.0"));
    bool finished = false;
    QObject::connect(&mainWindow, &Ipc::Endpoint::messageReceived, [&](qint32 id, qint32, qint32 l) {
        if (id == clsResponseMonitor::MonitorStateMessage && l == 1001)
            finished = true;
    });
    QElapsedTimer timer;
    timer.start();
    {
        clsResponseMonitor monitor;
        monitor.Form_Load();
        monitor.SubClass1_WndMessage(clsResponseMonitor::MailCheckMessage, 0, 2);
        while (!monitor.isUnloaded()) {
            QCoreApplication::processEvents();
            if (monitor.timerEnabled())
                monitor.timStart_Timer();
        }
    }
    while (!finished && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    Clock::install(nullptr);
    if (reports)
        *reports = finished ? 1 : 0;
    return seconds;
}

double timeProcess(const QString &program, const QStringList &args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    p.waitForFinished(600000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::fprintf(stderr, "%s failed (%d)\n", qPrintable(program), p.exitCode());
    return seconds;
}

// The fetch stage (see the head of this file). False when a check fails.
bool fetchStage(const QString &data, int replies, int members, double &mbsyncSeconds)
{
    Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                    QStringLiteral("DatabaseFolder"), data.chopped(1), Registry::String);
    DovecotServer dovecot;
    QRandomGenerator random(27);
    for (int i = 0; i < replies; ++i)
        dovecot.addMessage(fetchReply(i, members, random));
    if (!dovecot.start()) {
        std::fprintf(stderr, "dovecot: %s\n", qPrintable(dovecot.errorString()));
        return false;
    }
    {
        Db db = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("bench.fetch.main"));
        db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Fetch")}});
        db.close();
        Db reply = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.fetch.reply"));
        const auto phrase = [&](int type, const char *text, bool sender) {
            reply.add(QStringLiteral("Phrase"), {{QStringLiteral("MailingListID"), 2}, {QStringLiteral("EmailTypeID"), type},
                                                 {QStringLiteral("Phrase"), QString::fromLatin1(text)},
                                                 {QStringLiteral("InSenderAddress"), sender},
                                                 {QStringLiteral("InSubjectLine"), !sender}});
        };
        phrase(2, "unsubscribe", false);
        phrase(3, "subscribe", false);
        phrase(4, "mailer-daemon", true);
        reply.close();
    }
    const auto saveList = [&](bool imap) {
        clsSettings s;
        s.setWorkingFolder(data);
        s.setMailingListID(2);
        s.m_lSubscriptionUseBVN = 1;
        s.m_lOtherAccounts = 0;
        s.m_sSendingPOPServer = QStringLiteral("127.0.0.1:%1").arg(imap ? dovecot.imapPort() : dovecot.pop3Port());
        s.m_sSendingLoginName = dovecot.user();
        s.m_sSendingPassword = dovecot.password();
        s.m_lSendingIMAP = imap ? 1 : 0;
        s.m_lAlwaysCleanServer = 0;
        s.SaveMailingList();
    };
    const auto check = [&](const char *what) {
        Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.fetch.check"));
        const auto count = [&](int type) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE MailingListID = 2 AND EmailTypeID = ?"),
                             {type}).toInt();
        };
        const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE MailingListID = 2")).toInt();
        const int sub = count(3), rem = count(2), bounce = count(4);
        db.close();
        const bool ok = rows == replies && sub == replies * 4 / 10 && rem == replies * 3 / 10 && bounce == replies * 3 / 10;
        std::printf("                     %s: %d rows: %d subscriptions, %d removals, %d bounces%s\n", what, rows, sub,
                    rem, bounce, ok ? "" : "  WRONG");
        return ok;
    };
    const auto clear = [&] {
        Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.fetch.clear"));
        db.exec(QStringLiteral("DELETE FROM Activity WHERE MailingListID = 2"));
        db.close();
    };
    bool ok = true;
    int reported = 0;

    saveList(true);
    const double imap = monitorRun(&reported);
    ok = check("IMAP") && reported && ok;
    const double again = monitorRun(&reported);
    ok = check("IMAP again") && reported && ok;

    double mbsync = -1;
    if (!QStandardPaths::findExecutable(QStringLiteral("mbsync")).isEmpty()) {
        const QString local = data + QStringLiteral("mbsync/");
        QDir().mkpath(local);
        QFile conf(data + QStringLiteral("mbsyncrc"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("FSync no\n\nIMAPAccount bench\nHost 127.0.0.1\nPort %1\nUser alice\nPass secret\n"
                                  "SSLType None\nAuthMechs LOGIN PLAIN\n\nIMAPStore remote\nAccount bench\n\n"
                                  "MaildirStore local\nPath %2\nInbox %2INBOX\n\nChannel pull\nFar :remote:\n"
                                  "Near :local:\nSyncState *\nPatterns INBOX\nSync Pull\nCreate Near\n")
                       .arg(dovecot.imapPort())
                       .arg(local)
                       .toUtf8());
        conf.close();
        mbsync = timeProcess(QStringLiteral("mbsync"), {QStringLiteral("-q"), QStringLiteral("-c"), conf.fileName(),
                                                         QStringLiteral("pull")});
    }

    clear();
    saveList(false);
    const double poplib = timeProcess(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import poplib\np = poplib.POP3('127.0.0.1', %1)\np.user('alice')\np.pass_('secret')\n"
                        "n = len(p.list()[1])\nfor i in range(1, n + 1): p.retr(i)\np.quit()\n")
             .arg(dovecot.pop3Port())});
    const double pop = monitorRun(&reported);
    ok = check("POP3") && reported && ok;

    std::printf("  Brevwatch IMAP     %8.3f s   %8.0f replies/s\n", imap, replies / imap);
    std::printf("  Brevwatch IMAP again %6.3f s   (all stored)\n", again);
    if (mbsync > 0)
        std::printf("  mbsync             %8.3f s   ratio mbsync/Brevwatch %.2f (aim 0.5 or more)\n", mbsync, mbsync / imap);
    else
        std::printf("  mbsync             not installed (Debian package isync)\n");
    std::printf("  Brevwatch POP3     %8.3f s   %8.0f replies/s\n", pop, replies / pop);
    std::printf("  poplib             %8.3f s   ratio poplib/Brevwatch %.2f (aim 0.5 or more)\n", poplib, poplib / pop);
    mbsyncSeconds = mbsync;
    return ok;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int replies = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int members = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;

    QTemporaryDir temp;
    qputenv("BREVANT_HOME", temp.path().toLocal8Bit());
    const QString data = temp.path() + QStringLiteral("/data/");
    const QString program = temp.path() + QStringLiteral("/program/");
    QDir().mkpath(data);
    QDir().mkpath(program);
    Folders::overrideProgramFolder(program);
    {
        QFile sender(program + QStringLiteral("Brevsend"));
        sender.open(QIODevice::WriteOnly);
        sender.write("#!/bin/sh\nexit 0\n");
        sender.close();
        sender.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int errors = 0;
    SettingsErrors::setReporter([&](qint32 number, const QString &description, const QString &, const QString &) {
        std::fprintf(stderr, "error %d: %s\n", number, qPrintable(description));
        ++errors;
        return 0;
    });

    Db::OpenOptions create;
    create.create = true;
    {
        Db db = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("bench.main"), create);
        modSchema::CreateMainDatabase(db);
        db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Bench")}});
        Db::Transaction t(db);
        Db::Adder adder(db, QStringLiteral("Member"),
                        {QStringLiteral("MailingListID"), QStringLiteral("Email"), QStringLiteral("FirstName"),
                         QStringLiteral("LastName"), QStringLiteral("_Status")});
        for (int i = 0; i < members; ++i)
            adder.add({1, memberAddress(i), QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i),
                       benchStatusOf(i)});
        t.commit();
        db.close();
    }
    int subscriptions = 0;
    int removals = 0;
    int bounces = 0;
    {
        Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.reply"), create);
        modSchema::CreateReplyDatabase(db);
        Db::Transaction t(db);
        Db::Adder adder(db, QStringLiteral("Activity"),
                        {QStringLiteral("MailingListID"), QStringLiteral("Received"), QStringLiteral("From"),
                         QStringLiteral("MessageID"), QStringLiteral("SenderName"), QStringLiteral("Greeting"),
                         QStringLiteral("EmailCollection"), QStringLiteral("EmailTypeID"), QStringLiteral("SendResponse"),
                         QStringLiteral("Processed")});
        QRandomGenerator random(26);
        const QDateTime received(QDate(2026, 12, 1), QTime(8, 0));
        for (int i = 0; i < replies; ++i) {
            const int kind = i % 10; // 0-3 subscription, 4-6 removal, 7-9 bounce
            int category = 3;
            QString address;
            if (kind < 4) {
                ++subscriptions;
                address = kind % 2 == 0 ? memberAddress(random.bounded(members))
                                        : QStringLiteral("new%1@example.net").arg(i);
            } else {
                category = kind < 7 ? 2 : 4;
                ++(category == 2 ? removals : bounces);
                address = memberAddress(random.bounded(members));
            }
            adder.add({1, received.addSecs(i), QStringLiteral("Reader %1 <%2>").arg(i).arg(address),
                       QStringLiteral("<%1@mx.example.net>").arg(i), QStringLiteral("Reader Number%1").arg(i),
                       QStringLiteral("Dear Reader"), address, category, category == 4 ? 0 : -1, 0});
        }
        t.commit();
        db.close();
    }

    std::printf("%d replies (%d subscriptions, %d removals, %d bounces) on a list of %d members\n", replies,
                subscriptions, removals, bounces, members);
    double mbsync = -1;
    const bool fetched = fetchStage(data, replies, members, mbsync);
    QElapsedTimer timer;
    timer.start();
    {
        clsSettings s;
        s.setWorkingFolder(data);
        s.setMailingListID(1);
        s.ProcessMail();
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.check"));
    const int left = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE MailingListID = 1 AND Processed = 0")).toInt();
    db.close();
    QFile dat(modHandOver::publishDatPath());
    dat.open(QIODevice::ReadOnly);
    const int lines = int(dat.readAll().count("\r\n"));

    std::printf("  ProcessMail        %8.3f s   %8.0f replies/s   %d confirmations in the job, %d left unprocessed, "
                "%d errors\n",
                seconds, replies / seconds, lines, left, errors);
    if (mbsync > 0)
        std::printf("  ProcessMail rate / mbsync's fetch rate %.2f (aim 1.0 or more)\n", mbsync / seconds);
    return errors == 0 && left == 0 && fetched ? 0 : 1;
}
