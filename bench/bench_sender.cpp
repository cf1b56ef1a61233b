// Sends a mailing of many members through the real Brevsend program into Postfix's
// smtp-sink on loopback, with pacing off, and sets its rate beside smtp-source sending the
// same number of messages of the average size the sender sends (measured from a sink's dump of
// members spread over the job) over one connection, once before and once after.
//
//   build/bin/bench_sender [messages=10000] [size of the two bodies together in bytes=20480]
//   build/bin/bench_sender --kill-test [members=1000] [kills=20]
//   build/bin/bench_sender --drop-test [members=500] [drops=60]
//
// The kill test ends Brevsend at random moments of a run against a server that records every
// recipient it accepted before it answers, starts it again with the members that have no
// IssueMember row (as the main program's resend does), and at the end compares the rows with
// what the server took.
//
// The drop test sends one mailing to a server that loses the connection without a word at
// random points of the conversation, many times over, and checks what a mail queue keeps: a
// message the server never took is sent again, one that may have arrived is recorded and named
// "Delivery uncertain" and never sent twice. It runs once with PIPELINING offered and once
// without.

#include "BenchPostfix.h"

#include "sender/clsSenderJob.h"
#include "shared/settings/modHandOver.h"
#include "platform/Folders.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

namespace {

using namespace BenchPostfix;
const char *kPython = "/usr/bin/python3";

// About `size` bytes of text in lines of 70, with a merge tag now and then.
QString body(int size, bool html)
{
    QString out;
    int n = 0;
    while (out.size() < size) {
        QString line = QStringLiteral("Line %1 of the spring issue for [bvn_data_FirstName], with news of the garden.").arg(n++);
        out += html ? QStringLiteral("<p>") + line + QStringLiteral("</p>\r\n") : line + QStringLiteral("\r\n");
    }
    out.truncate(size);
    return out;
}

QProcess *g_server = nullptr; // a server of ours that must not outlive the bench
QString g_keep;               // a folder left for a look when the bench fails in it

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_sender: %s\n", what);
    if (!g_keep.isEmpty())
        std::fprintf(stderr, "bench_sender: the run's folder is kept: %s\n", qPrintable(g_keep));
    if (g_server)
        g_server->kill();
    std::exit(1);
}

QString address(int i)
{
    return QStringLiteral("member%1@example.org").arg(i);
}

// A data folder with a list of `count` members sending to 127.0.0.1:port, and the mail versions.
struct Mailing {
    QString data;
    QString html;
    QString text;

    void prepare(int count, int size, int port)
    {
        data = modSetup::PrepareDataFolder().folder;
        Db db = Db::open(data + "bvn.mdb", "bench");
        {
            Db::Transaction t(db);
            Db::Adder members(db, "Member", {"MailingListID", "Email", "FirstName", "LastName"});
            for (int i = 0; i < count; ++i)
                members.add({1, address(i), QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i)});
            t.commit();
        }
        db.close();

        clsSettings s;
        s.setWorkingFolder(data);
        s.setMailingListID(1);
        s.m_sSendingSMTPServer = "127.0.0.1";
        s.m_lSendingSMTPPort = port;
        s.m_sSendingEmail = "news@example.org";
        s.m_sSendingOrgName = "Garden Club";
        s.m_lSendingSeconds = 0;
        s.m_lSendingBatchNumber = 0;
        s.SaveMailingList();

        const QString preview = data + "Preview/";
        QDir().mkpath(preview);
        html = preview + "1_email_20250315.htm";
        text = preview + "1_email_20250315.txt";
        QFile h(html), t(text);
        if (!h.open(QIODevice::WriteOnly) || !t.open(QIODevice::WriteOnly))
            fail("cannot write the mail versions");
        h.write(body(size / 2, true).toUtf8());
        t.write(body(size / 2, false).toUtf8());
    }

    // The job for the members given (publish.dat and default.pub).
    void writeJob(const QList<int> &members) const
    {
        QString recipients;
        for (int i : members)
            recipients += modHandOver::ordinaryLine(42, address(i)) + QStringLiteral("\r\n");
        QFile dat(modHandOver::publishDatPath());
        if (!dat.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write publish.dat");
        dat.write(recipients.toUtf8());
        dat.close();

        modHandOver::JobDescription job;
        job.publicationTitle = "Bench News";
        job.mailingListID = 1;
        job.publicationID = 1;
        job.templateID = 1;
        job.issueID = 42;
        job.subjectLine = "Spring issue for [bvn_data_FirstName]";
        job.html = html;
        job.text = text;
        modHandOver::writeDefaultPub(job);
    }

    // No trace of earlier sends of the job: its rows and runs go.
    void forgetSends() const
    {
        Db db = Db::open(data + "bvn.mdb", "bench.forget");
        db.exec("DELETE FROM [IssueMember] WHERE [IssueID] = 42");
        db.exec("DELETE FROM [Session] WHERE [IssueID] = 42");
        db.close();
    }

    QStringList rows() const
    {
        Db db = Db::open(data + "bvn.mdb", "bench.check");
        QStringList out;
        for (const QSqlRecord &r : db.rows("SELECT [Email] FROM [IssueMember] WHERE [IssueID] = 42"))
            out << r.value(0).toString();
        db.close();
        return out;
    }
};

// One of the bench's SMTP servers beside this file, on 127.0.0.1:port, killed should the bench
// fail; `what` names it in the failure.
void startServer(QProcess &server, const QString &script, int port, const QStringList &args, const char *what)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(kPython, QStringList{QStringLiteral(BVN_BENCH_DIR "/") + script, QString::number(port)} + args);
    g_server = &server;
    if (!server.waitForStarted() || !waitForPort(port))
        fail(what);
}

// Brevsend, as the main program starts it.
void startSender(QProcess &sender, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BREVANT_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    sender.setProcessEnvironment(env);
    sender.setProcessChannelMode(QProcess::ForwardedChannels);
    sender.start(Folders::resourceFolder() + "Brevsend", {});
    if (!sender.waitForStarted())
        fail("Brevsend did not start");
}

// The size of each message a sink dumped (-D), as it went over the wire: what the sink adds (its
// X- lines, its Received header and the empty line after each message) left out, every line
// with its CR LF.
QList<qint64> dumpedSizes(const QString &dump)
{
    QFile f(dump);
    if (!f.open(QIODevice::ReadOnly))
        fail("smtp-sink wrote no dump");
    QList<qint64> sizes;
    enum { Before, SinkLines, SinkReceived, Message } at = Before;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("X-Client-Addr: ")) {
            if (!sizes.isEmpty())
                sizes.last() -= 2; // the empty line that closed the message before
            sizes << 0;
            at = SinkLines;
            continue;
        }
        if (at == Before)
            continue;
        if (at == SinkLines && line.startsWith("X-") && !line.startsWith("X-Mailer"))
            continue; // X-Client-Proto, X-Helo-Args, X-Mail-Args, X-Rcpt-Args
        if (at == SinkLines && line.startsWith("Received: ")) {
            at = SinkReceived;
            continue;
        }
        if (at == SinkReceived && (line.startsWith('\t') || line.startsWith(' ')))
            continue;
        at = Message;
        sizes.last() += line.size() + 2;
    }
    if (!sizes.isEmpty())
        sizes.last() -= 4; // the closing empty line, and the piece after the file's last newline
    return sizes;
}

// The processor time (user and system) of the children this process has waited for so far: the
// difference over one child's run is that child's processor time.
double childProcessorSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double runSource(int count, int size, int port, double *processor = nullptr)
{
    const double processorBefore = childProcessorSeconds();
    QProcess source;
    QElapsedTimer timer;
    timer.start();
    source.start(kSource, {"-d", "-s", "1", "-m", QString::number(count), "-l", QString::number(size), "-f",
                           "news@example.org", "-t", "member@example.org", QStringLiteral("127.0.0.1:%1").arg(port)});
    if (!source.waitForStarted() || !source.waitForFinished(30 * 60 * 1000) || source.exitCode() != 0)
        fail("smtp-source failed");
    const double seconds = timer.elapsed() / 1000.0;
    if (processor)
        *processor = childProcessorSeconds() - processorBefore;
    return seconds;
}

QString load()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : QString();
}

int rateTest(int count, int size)
{
    if (!QFile::exists(kSink) || !QFile::exists(kSource))
        fail("smtp-sink and smtp-source come with the postfix package");
    QTemporaryDir home;
    qputenv("BREVANT_HOME", home.path().toLocal8Bit());

    const int port = freePort();
    Mailing mailing;
    mailing.prepare(count, size, port);

    // smtp-source is given messages of the average size the sender really sends. A member's
    // message is as long as its merged name and address make it, so the sender sends the
    // members in the middle of as many equal parts of the job (at most 200) to a sink that dumps
    // them, and smtp-source one message with the least payload; smtp-source's payload (which
    // counts its line ends) is what its headers leave of the sender's average.
    qint64 sent = 0;
    int payload = 0;
    int sampled = 0;
    {
        QList<int> sample;
        const int parts = std::min(count, 200);
        for (int k = 0; k < parts; ++k)
            sample << int((2 * qint64(k) + 1) * count / (2 * parts));
        QTemporaryDir dumps;
        QFile::setPermissions(dumps.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::WriteOther | QFile::ExeOther);
        const QString dump = dumps.path() + "/dump";
        QProcess probe;
        probe.start(kSink, {"-u", "nobody", "-D", dump, QStringLiteral("127.0.0.1:%1").arg(port), "16"});
        if (!probe.waitForStarted() || !waitForPort(port))
            fail("smtp-sink did not start");
        mailing.writeJob(sample);
        QProcess some;
        startSender(some, home.path());
        if (!some.waitForFinished(5 * 60 * 1000))
            fail("Brevsend did not send the sample of the job");
        runSource(1, 1, port); // its headers and one byte of payload ("X" and CR LF on the wire)
        probe.kill();
        probe.waitForFinished();
        const QList<qint64> sizes = dumpedSizes(dump);
        if (sizes.size() != sample.size() + 1)
            fail("smtp-sink's dump does not hold the sample and smtp-source's message");
        qint64 total = 0;
        for (int i = 0; i < sample.size(); ++i)
            total += sizes[i];
        sampled = int(sample.size());
        sent = (total + sampled / 2) / sampled;
        payload = int(qMax<qint64>(1, sent - (sizes.last() - 3)));
        mailing.forgetSends();
    }

    QProcess sink;
    sink.start(kSink, {"-u", "nobody", QStringLiteral("127.0.0.1:%1").arg(port), "256"});
    if (!sink.waitForStarted() || !waitForPort(port))
        fail("smtp-sink did not start");

    QList<int> all;
    for (int i = 0; i < count; ++i)
        all << i;
    mailing.writeJob(all);

    double sourceBeforeCpu = 0, sourceAfterCpu = 0;
    const double before = runSource(count, payload, port, &sourceBeforeCpu);

    QProcess sender;
    QElapsedTimer timer;
    const double senderCpuBefore = childProcessorSeconds();
    timer.start();
    startSender(sender, home.path());
    if (!sender.waitForFinished(30 * 60 * 1000))
        fail("Brevsend did not run to its end");
    const double senderSeconds = timer.elapsed() / 1000.0;
    const double senderCpu = childProcessorSeconds() - senderCpuBefore;
    const qint64 recorded = mailing.rows().size();

    const double after = runSource(count, payload, port, &sourceAfterCpu);
    sink.kill();
    sink.waitForFinished();

    const double senderRate = count / senderSeconds;
    const double sourceRate = count / ((before + after) / 2);
    std::printf("%d messages of %lld bytes on average as sent (over %d members spread over the job; bodies of %d bytes; "
                "smtp-source: %d bytes of payload), pacing off, one connection (load %s)\n",
                count, static_cast<long long>(sent), sampled, size, payload, qPrintable(load()));
    // The processor time is the process's own (user and system), a message: the whole run of
    // Brevsend, start-up and end included, over its messages.
    const double us = 1e6 / count;
    std::printf("  smtp-source   %8.2f s  %8.0f messages/s  %6.0f us processor a message\n", before, count / before,
                sourceBeforeCpu * us);
    std::printf("  Brevsend      %8.2f s  %8.0f messages/s  %6.0f us processor a message  (%lld recorded)\n",
                senderSeconds, senderRate, senderCpu * us, static_cast<long long>(recorded));
    std::printf("  smtp-source   %8.2f s  %8.0f messages/s  %6.0f us processor a message\n", after, count / after,
                sourceAfterCpu * us);
    std::printf("  ratio         %8.2f  of smtp-source's mean rate (aim: 1.00 or more)\n", senderRate / sourceRate);
    std::printf("  processor     %8.2f  times smtp-source's mean a message (aim: 2.00 or less)\n",
                senderCpu / ((sourceBeforeCpu + sourceAfterCpu) / 2));
    if (recorded != count)
        std::fprintf(stderr, "bench_sender: %lld of %d messages recorded\n", static_cast<long long>(recorded), count);
    return recorded == count ? 0 : 1;
}

qint64 acceptedCount(const QString &record)
{
    QFile f(record);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
}

int killTest(int count, int kills)
{
    QTemporaryDir home;
    qputenv("BREVANT_HOME", home.path().toLocal8Bit());
    const QString record = home.path() + "/accepted.txt";
    const int port = freePort();
    QProcess server;
    startServer(server, "recording_smtp.py", port, {record}, "the recording server did not start (python3-aiosmtpd)");

    Mailing mailing;
    mailing.prepare(count, 4096, port);
    QRandomGenerator random(20251215);
    int killed = 0, runs = 0;
    while (true) {
        QSet<QString> recorded;
        for (const QString &r : mailing.rows())
            recorded.insert(r.toLower());
        QList<int> rest;
        for (int i = 0; i < count; ++i)
            if (!recorded.contains(address(i)))
                rest << i;
        // The last start, without a kill, settles what the last kill left and sends the rest.
        const bool last = killed == kills;
        if (rest.isEmpty() && last) {
            // Even with nothing left, a start settles a note left behind.
            mailing.writeJob({});
        } else {
            mailing.writeJob(rest);
        }
        QProcess sender;
        startSender(sender, home.path());
        ++runs;
        if (last) {
            if (!sender.waitForFinished(10 * 60 * 1000))
                fail("Brevsend did not run to its end");
            break;
        }
        // The moment: after a random number (1 to 60) of further messages the server took.
        const qint64 until = acceptedCount(record) + 1 + random.bounded(60);
        bool ended = false;
        while (!(ended = sender.waitForFinished(2)) && acceptedCount(record) < until) {
        }
        if (!ended) {
            sender.kill();
            sender.waitForFinished();
            ++killed;
        } else if (rest.isEmpty()) {
            fail("the mailing ended before every kill: use more members");
        }
    }
    server.kill();
    server.waitForFinished();
    g_server = nullptr;

    QFile f(record);
    if (!f.open(QIODevice::ReadOnly))
        fail("no record of the server");
    QStringList accepted = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    const QSet<QString> acceptedSet(accepted.begin(), accepted.end());
    const QStringList rowList = mailing.rows();
    QSet<QString> rowSet;
    for (const QString &r : rowList)
        rowSet.insert(r.toLower());
    const int twice = int(accepted.size() - acceptedSet.size());
    // Each note a kill left behind is settled by the next start with a line in the error file:
    // how often a kill fell while a message was noted and not yet recorded.
    int uncertain = 0;
    QFile errors(mailing.data + "email_errors.dat");
    if (errors.open(QIODevice::ReadOnly))
        uncertain = int(errors.readAll().count("Delivery uncertain"));
    std::printf("kill test: %d members, %d kills in %d starts (load %s)\n", count, killed, runs, qPrintable(load()));
    std::printf("  accepted by the server  %6lld  (%d accepted twice)\n", static_cast<long long>(accepted.size()), twice);
    std::printf("  IssueMember rows        %6lld\n", static_cast<long long>(rowList.size()));
    std::printf("  accepted without a row  %6lld\n", static_cast<long long>((acceptedSet - rowSet).size()));
    std::printf("  rows without acceptance %6lld\n", static_cast<long long>((rowSet - acceptedSet).size()));
    std::printf("  notes settled at a start %5d  (a kill while a message was noted, before its row)\n", uncertain);
    const bool exact = twice == 0 && acceptedSet == rowSet && rowList.size() == accepted.size();
    const bool safe = twice == 0 && (acceptedSet - rowSet).isEmpty() && rowList.size() == count;
    if (exact)
        std::printf("  rows = accepted, no duplicates\n");
    else if (safe)
        std::printf("  every accepted message has its row, none went twice; the rows beyond are messages the\n"
                    "  sender had noted when it was killed, before the server took them (recorded as uncertain)\n");
    else
        std::printf("  MISMATCH\n");
    return safe ? 0 : 1;
}

// Each line of a file, without its line end; none when there is no file.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// One mailing of all `count` members against dropping_smtp.py, which loses `drops`
// connections; true when the rule held.
bool dropRun(int count, int drops, bool pipelining)
{
    QTemporaryDir home;
    home.setAutoRemove(false); // removed below once the rule is seen to hold
    g_keep = home.path();
    qputenv("BREVANT_HOME", home.path().toLocal8Bit());
    // Nobody answers the sender's boxes here: each gets its default button (after three failures
    // in a row: stop; a server that cannot be reached: keep the mailing) and is listed.
    const QString boxes = home.path() + "/boxes.txt";
    qputenv("BREVANT_BOX_LOG", boxes.toLocal8Bit());
    const QString record = home.path() + "/accepted.txt";
    const QString dropped = home.path() + "/dropped.txt";
    const int port = freePort();
    QStringList args = {record, dropped, "--members", QString::number(count), "--drops", QString::number(drops)};
    if (pipelining)
        args << "--pipelining";
    QProcess server;
    startServer(server, "dropping_smtp.py", port, args, "the dropping server did not start");

    Mailing mailing;
    mailing.prepare(count, 4096, port);
    QList<int> all;
    for (int i = 0; i < count; ++i)
        all << i;
    mailing.writeJob(all);

    // Every run the sender ends with the job kept (a connection it could not make, or the stop
    // after three failures in a row) is followed by another start, as the next start of the
    // main program or the monitor would make; an ehlo drop ends a run, the others need not.
    const int maxStarts = drops + 20;
    int starts = 0;
    QElapsedTimer timer;
    timer.start();
    const QString smtpLog = modBrevant::GetFolder(modBrevant::AppDataFolder) + "smtplog.txt";
    while (starts < maxStarts) {
        QProcess sender;
        startSender(sender, home.path());
        ++starts;
        if (!sender.waitForFinished(10 * 60 * 1000)) {
            sender.kill();
            sender.waitForFinished();
            fail("Brevsend did not run to its end");
        }
        // Each start begins its protocol log anew: the run's log is kept beside the others.
        QFile::copy(smtpLog, home.path() + QStringLiteral("/smtplog.%1.txt").arg(starts));
        if (!clsSenderJob::waiting())
            break;
        if (timer.elapsed() > 20 * 60 * 1000)
            fail("the mailing was still kept after 20 minutes");
    }
    const double seconds = timer.elapsed() / 1000.0;
    const bool jobGone = !clsSenderJob::waiting();
    server.kill();
    server.waitForFinished();
    g_server = nullptr;

    // What the server took.
    QHash<QString, int> accepted;
    const QStringList acceptedLines = fileLines(record);
    for (const QString &a : acceptedLines)
        ++accepted[a.toLower()];
    // Its drops: connection, point, recipient.
    const QStringList kinds = {"ehlo", "mail", "rcpt", "body", "dot-taken", "dot-lost"};
    QHash<QString, int> dropsOf;
    QHash<QString, QStringList> dropsAt; // recipient -> its drops, as "point on connection n"
    QSet<QString> afterContent;          // recipients of drops once their content had begun
    QSet<QString> afterDot;              // recipients of drops once their final dot had come
    QSet<QString> takenAtDot;            // ... of which the server took the message
    const QStringList dropLines = fileLines(dropped);
    for (const QString &line : dropLines) {
        const QStringList f = line.split(' ');
        if (f.size() != 3)
            fail("a line of the server's drops cannot be read");
        ++dropsOf[f[1]];
        const QString to = f[2].toLower();
        if (to == "-")
            continue;
        dropsAt[to] << f[1] + " on connection " + f[0];
        if (f[1] == "body" || f[1].startsWith("dot-"))
            afterContent.insert(to);
        if (f[1].startsWith("dot-"))
            afterDot.insert(to);
        if (f[1] == "dot-taken")
            takenAtDot.insert(to);
    }
    // What the sender named in email_errors.dat.
    QHash<QString, int> uncertain;
    QHash<QString, QStringList> otherErrors;
    for (const QString &line : fileLines(mailing.data + "email_errors.dat")) {
        const qsizetype colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const QString to = line.left(colon).toLower();
        if (line.mid(colon + 2).startsWith("Delivery uncertain"))
            ++uncertain[to];
        else
            otherErrors[to] << line;
    }
    QHash<QString, int> rows;
    const QStringList rowList = mailing.rows();
    for (const QString &r : rowList)
        ++rows[r.toLower()];

    QStringList twice, silent, falseUncertain, sentAgainAfterDot, withoutRow, severalRows, namedTwice;
    int uncertainArrived = 0, uncertainNotArrived = 0;
    for (int i = 0; i < count; ++i) {
        const QString to = address(i);
        const int taken = accepted.value(to);
        if (taken > 1)
            twice << to;
        if (taken == 0 && !uncertain.contains(to))
            silent << to;
        if (uncertain.contains(to)) {
            (taken > 0 ? uncertainArrived : uncertainNotArrived) += 1;
            if (uncertain.value(to) > 1)
                namedTwice << to;
            // Named uncertain, but no connection was lost once its content had begun: the
            // server never had it, and the sender should have sent it again.
            if (!afterContent.contains(to))
                falseUncertain << to;
        }
        // Its final dot reached the server, which lost it: the sender must not send it again.
        if (afterDot.contains(to) && taken > (takenAtDot.contains(to) ? 1 : 0))
            sentAgainAfterDot << to;
        if (rows.value(to) == 0)
            withoutRow << to;
        else if (rows.value(to) > 1)
            severalRows << to;
    }
    qsizetype otherRows = 0;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (!it.key().startsWith("member") || !it.key().endsWith("@example.org"))
            otherRows += it.value();
    QMap<QString, int> boxCaptions; // in order, so that runs print alike
    for (const QString &line : fileLines(boxes))
        ++boxCaptions[line.section('\t', 0, 0)];

    std::printf("drop test, PIPELINING %s: %d members, %d of %d drops, %d %s in %.1f s (load %s)\n",
                pipelining ? "offered" : "not offered", count, int(dropLines.size()), drops, starts,
                starts == 1 ? "start" : "starts", seconds, qPrintable(load()));
    QString byKind;
    for (const QString &k : kinds)
        byKind += QStringLiteral(" %1 %2").arg(k).arg(dropsOf.value(k));
    std::printf("  drops by kind           %s\n", qPrintable(byKind));
    std::printf("  accepted by the server  %6lld  (%lld accepted twice)\n",
                static_cast<long long>(acceptedLines.size()), static_cast<long long>(twice.size()));
    std::printf("  never accepted and not named uncertain %lld\n", static_cast<long long>(silent.size()));
    std::printf("  named uncertain         %6lld  (%d arrived, %d did not)\n",
                static_cast<long long>(uncertain.size()), uncertainArrived, uncertainNotArrived);
    std::printf("  named uncertain without a drop once its content began  %lld\n",
                static_cast<long long>(falseUncertain.size()));
    std::printf("  sent again after the server had its final dot          %lld\n",
                static_cast<long long>(sentAgainAfterDot.size()));
    std::printf("  IssueMember rows        %6lld  (%lld members without, %lld with more than one, %lld of others)\n",
                static_cast<long long>(rowList.size()), static_cast<long long>(withoutRow.size()),
                static_cast<long long>(severalRows.size()), static_cast<long long>(otherRows));
    QString boxText;
    for (auto it = boxCaptions.cbegin(); it != boxCaptions.cend(); ++it)
        boxText += QStringLiteral(" \"%1\" %2").arg(it.key()).arg(it.value());
    std::printf("  boxes answered by default %s\n", boxText.isEmpty() ? " none" : qPrintable(boxText));
    if (!jobGone)
        std::printf("  the mailing is still kept after %d starts\n", starts);

    // Each breach by member: what the server did with it and what the sender said of it.
    auto tell = [&](const char *what, const QStringList &members) {
        for (const QString &to : members) {
            std::printf("  %s: %s, accepted %d, rows %d, drops [%s], uncertain %d, errors [%s]\n", what,
                        qPrintable(to), accepted.value(to), rows.value(to), qPrintable(dropsAt.value(to).join(", ")),
                        uncertain.value(to), qPrintable(otherErrors.value(to).join(" | ")));
        }
    };
    tell("accepted twice", twice);
    tell("never accepted, not named uncertain", silent);
    tell("named uncertain without a drop once its content began", falseUncertain);
    tell("sent again after the final dot", sentAgainAfterDot);
    tell("without a row", withoutRow);
    tell("more than one row", severalRows);
    tell("named uncertain more than once", namedTwice);

    const bool held = jobGone && twice.isEmpty() && silent.isEmpty() && falseUncertain.isEmpty()
                      && sentAgainAfterDot.isEmpty() && withoutRow.isEmpty() && severalRows.isEmpty() && otherRows == 0;
    const bool allDropped = dropLines.size() == drops;
    if (held && allDropped) {
        std::printf("  the rule held: nothing lost silently, nothing sent twice, one row each\n");
        home.setAutoRemove(true);
    } else {
        if (!allDropped)
            std::printf("  the server dropped %lld connections, not %d: the mailing ended first\n",
                        static_cast<long long>(dropLines.size()), drops);
        if (!held)
            std::printf("  RULE BROKEN\n");
        std::printf("  kept for a look: %s (accepted.txt and dropped.txt of the server, boxes.txt, smtplog.<start>.txt;\n"
                    "  the data folder %s with email_errors.dat)\n",
                    qPrintable(home.path()), qPrintable(mailing.data));
    }
    g_keep.clear();
    return held && allDropped;
}

int dropTest(int count, int drops)
{
    if (count < 1 || drops < 0 || drops > count * 9 / 10)
        fail("the drops fall on the first nine tenths of the mailing's messages: use more members or fewer drops");
    const bool with = dropRun(count, drops, true);
    const bool without = dropRun(count, drops, false);
    return with && without ? 0 : 1;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--drop-test") == 0)
        return dropTest(argc > 2 ? std::atoi(argv[2]) : 500, argc > 3 ? std::atoi(argv[3]) : 60);
    if (argc > 1 && std::strcmp(argv[1], "--kill-test") == 0)
        return killTest(argc > 2 ? std::atoi(argv[2]) : 1000, argc > 3 ? std::atoi(argv[3]) : 20);
    return rateTest(argc > 1 ? std::atoi(argv[1]) : 10000, argc > 2 ? std::atoi(argv[2]) : 20480);
}
