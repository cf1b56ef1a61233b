// bench_replies: the processing of fetched replies (see README.md).
//
//     build/bin/bench_replies [replies=10000] [members=100000] [runs=3] [imap|pop3]
//
// A fresh data folder in a temporary BREVANT_HOME with one mailing list of that many members and
// that many unprocessed replies of the list in response.mdb, as the monitor leaves them: 40 %
// subscriptions (half from members, half from new addresses), 30 % removal requests and 30 %
// bounces of members, every subscription and removal asking for a confirmation. Then
// clsSettings::ProcessMail is timed over them, from the call to its job in the hand-over folder
// (the sender it starts is a stand-in that ends at once).
//
// Before that, the fetch stage: Dovecot Maildirs of the same mix of replies (bounces as Postfix
// writes them), read by the response monitor from the request to its finishing report (its fixed
// waits, the tick's second and the five seconds before the report, excluded by the test clock),
// over IMAP beside mbsync pulling the same INBOX (FSync no) and over POP3 beside Python's poplib
// retrieving every message. Each side reads a mailbox of its own, filled afresh for every run,
// twice: as it comes, then again; who goes first alternates from run to run. Run it pinned, as
// `taskset -c 2,3 build/bin/bench_replies`: the server and both sides then share the same cores.
// With a protocol named, only its fetch runs (for a profiler).

#include "BenchMembers.h"

#include "BenchMonitor.h"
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

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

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

// Processor seconds (user and system) of this process, all its threads, or of its children
// that have ended.
double processorSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double g_processor = 0; // of the last timed run

// With BENCH_PERF_CONTROL naming the control fifo of `perf record --delay=-1 --control
// fifo:...`, the profiler only counts the monitor's runs.
void profile(bool on)
{
    static const QByteArray fifo = qgetenv("BENCH_PERF_CONTROL");
    if (fifo.isEmpty())
        return;
    QFile control(QString::fromLocal8Bit(fifo));
    if (control.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        control.write(on ? "enable\n" : "disable\n");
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
    const double cpu = processorSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    double seconds = 0;
    // The run ends with its finishing report; what the monitor does after it (a moment for
    // requests that came meanwhile, then its end) is nobody's wait.
    QObject::connect(&mainWindow, &Ipc::Endpoint::messageReceived, [&](qint32 id, qint32, qint32 l) {
        if (id == clsResponseMonitor::MonitorStateMessage && l == 1001 && !finished) {
            finished = true;
            seconds = double(timer.nsecsElapsed()) / 1e9;
            g_processor = processorSeconds(RUSAGE_SELF) - cpu;
            profile(false);
        }
    });
    profile(true);
    timer.start();
    {
        clsResponseMonitor monitor;
        BenchMonitor::runCheck(monitor, 2);
    }
    while (!finished && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!finished) {
        seconds = double(timer.nsecsElapsed()) / 1e9;
        profile(false);
    }
    Clock::install(nullptr);
    if (reports)
        *reports = finished ? 1 : 0;
    return seconds;
}

// Seconds the program took; a run that fails is told and clears ok.
double timeProcess(const QString &program, const QStringList &args, bool &ok)
{
    const double cpu = processorSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    p.waitForFinished(600000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    g_processor = processorSeconds(RUSAGE_CHILDREN) - cpu;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (%d)\n", qPrintable(program), p.exitCode());
        ok = false;
    }
    return seconds;
}

QString cpuList()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return QStringLiteral("?");
    QStringList cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            cpus << QString::number(i);
    return cpus.join(u',');
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spreadOf(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.first(), values.at(values.size() / 2), values.last()};
}

// The fetch stage (see the head of this file): per protocol and run, a freshly filled mailbox of
// its own for each side, read once on it as it comes ("first read": Dovecot indexes the new
// messages as it goes) and once more ("read again": the same mailbox, its index made, the
// program's rows and mbsync's local copy cleared before). The side that goes first alternates
// from run to run. mbsync's median times, first read and read again, go to mbsyncSeconds (-1
// without mbsync). False when a check fails.
bool fetchStage(const QString &data, int replies, int members, int runs, const QString &only, double (&mbsyncSeconds)[2])
{
    Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                    QStringLiteral("DatabaseFolder"), data.chopped(1), Registry::String);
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
    // Each side's own Dovecot, filled with the same messages.
    const auto filled = [&]() -> std::unique_ptr<DovecotServer> {
        auto server = std::make_unique<DovecotServer>();
        QRandomGenerator random(27);
        for (int i = 0; i < replies; ++i)
            server->addMessage(fetchReply(i, members, random));
        if (!server->start()) {
            std::fprintf(stderr, "dovecot: %s\n", qPrintable(server->errorString()));
            return nullptr;
        }
        return server;
    };
    const auto saveList = [&](const DovecotServer &server, bool imap) {
        clsSettings s;
        s.setWorkingFolder(data);
        s.setMailingListID(2);
        s.m_lSubscriptionUseBVN = 1;
        s.m_lOtherAccounts = 0;
        s.m_sSendingPOPServer = QStringLiteral("127.0.0.1:%1").arg(imap ? server.imapPort() : server.pop3Port());
        s.m_sSendingLoginName = server.user();
        s.m_sSendingPassword = server.password();
        s.m_lSendingIMAP = imap ? 1 : 0;
        s.m_lAlwaysCleanServer = 0;
        s.SaveMailingList();
    };
    bool ok = true;
    const auto check = [&](const QString &what) {
        Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.fetch.check"));
        const auto count = [&](int type) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE MailingListID = 2 AND EmailTypeID = ?"),
                             {type}).toInt();
        };
        const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE MailingListID = 2")).toInt();
        const int sub = count(3), rem = count(2), bounce = count(4);
        db.close();
        const bool right = rows == replies && sub == replies * 4 / 10 && rem == replies * 3 / 10 && bounce == replies * 3 / 10;
        if (!right) {
            std::printf("    %s: %d rows: %d subscriptions, %d removals, %d bounces  WRONG\n", qPrintable(what), rows, sub,
                        rem, bounce);
            ok = false;
        }
    };
    const auto clear = [&] {
        Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.fetch.clear"));
        db.exec(QStringLiteral("DELETE FROM Activity WHERE MailingListID = 2"));
        db.close();
    };
    // The monitor over a list read from that server, its rows of a run before cleared first.
    const auto brevwatch = [&](const DovecotServer &server, bool imap, bool keepRows, const QString &what) {
        if (!keepRows)
            clear();
        saveList(server, imap);
        int reported = 0;
        const double seconds = monitorRun(&reported);
        if (!reported) {
            std::printf("    %s: no finishing report  WRONG\n", qPrintable(what));
            ok = false;
        }
        check(what);
        return seconds;
    };
    const bool haveMbsync = !QStandardPaths::findExecutable(QStringLiteral("mbsync")).isEmpty();
    int mbsyncRuns = 0;
    // mbsync into a local Maildir of its own, fresh for each run, with its state there.
    const auto mbsync = [&](const DovecotServer &server) {
        const QString local = data + QStringLiteral("mbsync%1/").arg(++mbsyncRuns);
        QDir().mkpath(local);
        QFile conf(data + QStringLiteral("mbsyncrc"));
        conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
        conf.write(QStringLiteral("FSync no\n\nIMAPAccount bench\nHost 127.0.0.1\nPort %1\nUser %3\nPass %4\n"
                                  "SSLType None\nAuthMechs LOGIN PLAIN\n\nIMAPStore remote\nAccount bench\n\n"
                                  "MaildirStore local\nPath %2\nInbox %2INBOX\n\nChannel pull\nFar :remote:\n"
                                  "Near :local:\nSyncState *\nPatterns INBOX\nSync Pull\nCreate Near\n")
                       .arg(server.imapPort())
                       .arg(local, server.user(), server.password())
                       .toUtf8());
        conf.close();
        const double seconds = timeProcess(QStringLiteral("mbsync"), {QStringLiteral("-q"), QStringLiteral("-c"),
                                                                      conf.fileName(), QStringLiteral("pull")}, ok);
        const qsizetype copied = QDir(local + QStringLiteral("INBOX/new")).entryList(QDir::Files).size()
                                 + QDir(local + QStringLiteral("INBOX/cur")).entryList(QDir::Files).size();
        if (copied != replies) {
            std::printf("    mbsync copied %lld messages  WRONG\n", qint64(copied));
            ok = false;
        }
        QDir(local).removeRecursively();
        return seconds;
    };
    const auto poplib = [&](const DovecotServer &server) {
        return timeProcess(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"),
                            QStringLiteral("import poplib\np = poplib.POP3('127.0.0.1', %1)\np.user('%2')\np.pass_('%3')\n"
                                           "n = len(p.list()[1])\nfor i in range(1, n + 1): p.retr(i)\np.quit()\n"
                                           "assert n == %4\n")
                                .arg(server.pop3Port())
                                .arg(server.user(), server.password())
                                .arg(replies)},
                           ok);
    };

    struct Series {
        QList<double> ours[2], peer[2], ratio[2]; // [0] first read, [1] read again
        QList<double> oursProcessor, peerProcessor; // read again
        QList<double> stored;                     // IMAP: read again with every reply stored
    };
    Series imap, pop;
    std::printf("  run  first      first read: Brevwatch  peer   ratio     read again: Brevwatch  peer   ratio\n");
    for (const bool overImap : {true, false}) {
        if (!only.isEmpty() && only != (overImap ? QLatin1String("imap") : QLatin1String("pop3")))
            continue;
        Series &series = overImap ? imap : pop;
        const char *peerName = overImap ? "mbsync" : "poplib";
        if (overImap && !haveMbsync)
            std::printf("  mbsync not installed (Debian package isync): IMAP only timed on its own\n");
        for (int run = 0; run < runs; ++run) {
            std::unique_ptr<DovecotServer> ours = filled();
            std::unique_ptr<DovecotServer> theirs = filled();
            if (!ours || !theirs)
                return false;
            // Both mailboxes on the disk before either side reads: neither meets the other's
            // write-back.
            ::sync();
            const bool oursFirst = run % 2 == 0;
            const bool withPeer = !overImap || haveMbsync;
            for (int state = 0; state < 2; ++state) {
                const QString what = QStringLiteral("%1 run %2 %3")
                                         .arg(overImap ? QLatin1String("IMAP") : QLatin1String("POP3"))
                                         .arg(run + 1)
                                         .arg(state ? QLatin1String("again") : QLatin1String("first"));
                double mine = 0, peer = 0;
                for (int turn = 0; turn < 2; ++turn) {
                    if ((turn == 0) == oursFirst) {
                        mine = brevwatch(*ours, overImap, false, what);
                        if (state == 1)
                            series.oursProcessor << g_processor;
                    } else if (withPeer) {
                        peer = overImap ? mbsync(*theirs) : poplib(*theirs);
                        if (state == 1)
                            series.peerProcessor << g_processor;
                    }
                }
                series.ours[state] << mine;
                if (withPeer) {
                    series.peer[state] << peer;
                    series.ratio[state] << peer / mine;
                }
            }
            if (overImap)
                series.stored << brevwatch(*ours, true, true, QStringLiteral("IMAP run %1 all stored").arg(run + 1));
            const auto cell = [&](int state) {
                return withPeer ? QStringLiteral("%1 s %2 s %3").arg(series.ours[state].last(), 7, 'f', 3)
                                      .arg(series.peer[state].last(), 6, 'f', 3).arg(series.ratio[state].last(), 6, 'f', 2)
                                : QStringLiteral("%1 s").arg(series.ours[state].last(), 7, 'f', 3);
            };
            std::printf("  %s %d  %-9s  %s          %s\n", overImap ? "IMAP" : "POP3", run + 1,
                        oursFirst ? "Brevwatch" : peerName, qPrintable(cell(0)), qPrintable(cell(1)));
        }
    }
    const auto line = [](const char *what, const QList<double> &values, const char *unit) {
        if (values.isEmpty())
            return;
        const Spread s = spreadOf(values);
        std::printf("  %-44s %8.3f %8.3f %8.3f  %s\n", what, s.min, s.median, s.max, unit);
    };
    std::printf("  %-44s %8s %8s %8s\n", "", "min", "median", "max");
    line("Brevwatch IMAP, first read", imap.ours[0], "s");
    line("mbsync, first read", imap.peer[0], "s");
    line("Brevwatch IMAP, read again", imap.ours[1], "s");
    line("mbsync, read again", imap.peer[1], "s");
    line("Brevwatch IMAP, read again, all stored", imap.stored, "s");
    line("Brevwatch IMAP, read again, processor", imap.oursProcessor, "s");
    line("mbsync, read again, processor", imap.peerProcessor, "s");
    line("Brevwatch POP3, first read", pop.ours[0], "s");
    line("poplib, first read", pop.peer[0], "s");
    line("Brevwatch POP3, read again", pop.ours[1], "s");
    line("poplib, read again", pop.peer[1], "s");
    line("Brevwatch POP3, read again, processor", pop.oursProcessor, "s");
    line("poplib, read again, processor", pop.peerProcessor, "s");
    line("ratio (mbsync / Brevwatch IMAP), first read", imap.ratio[0], "(aim: 1.0 or more)");
    line("ratio (mbsync / Brevwatch IMAP), read again", imap.ratio[1], "(aim: 1.0 or more)");
    line("ratio (poplib / Brevwatch POP3), first read", pop.ratio[0], "(aim: 1.0 or more)");
    line("ratio (poplib / Brevwatch POP3), read again", pop.ratio[1], "(aim: 1.0 or more)");
    for (int state = 0; state < 2; ++state)
        mbsyncSeconds[state] = imap.peer[state].isEmpty() ? -1 : spreadOf(imap.peer[state]).median;
    return ok;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int replies = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int members = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    const int runs = argc > 3 ? qMax(1, QString::fromLocal8Bit(argv[3]).toInt()) : 3;
    // "imap" or "pop3": only that protocol's fetch, for a profiler.
    const QString only = argc > 4 ? QString::fromLocal8Bit(argv[4]).toLower() : QString();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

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
    double mbsync[2] = {-1, -1}; // median seconds: first read, read again
    std::printf("processors %s, load average %s at the start\n", qPrintable(cpuList()), qPrintable(loadAverage()));
    const bool fetched = fetchStage(data, replies, members, runs, only, mbsync);
    if (!only.isEmpty())
        return fetched ? 0 : 1;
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
    // Processing keeps up with the fetch when it handles replies at least as fast as mbsync copies
    // new ones: new replies are what a fetch finds, so the aim is against mbsync's first read of a
    // fresh mailbox. Its read again of a mailbox Dovecot has indexed and cached is a note only.
    if (mbsync[0] > 0)
        std::printf("  ProcessMail rate / mbsync's fetch rate, first read (median) %.2f (aim 1.0 or more)\n",
                    mbsync[0] / seconds);
    if (mbsync[1] > 0)
        std::printf("  ProcessMail rate / mbsync's fetch rate, read again (median) %.2f (a note, no aim)\n", mbsync[1] / seconds);
    std::printf("load average %s at the end\n", qPrintable(loadAverage()));
    return errors == 0 && left == 0 && fetched ? 0 : 1;
}
