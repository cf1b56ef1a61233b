// bench_fetch_memory: what a fetch of replies holds in memory (see README.md).
//
//     build/bin/bench_fetch_memory [megabytes of each large reply=20] [counts=10,30]
//
// Each case runs the response monitor (clsResponseMonitor, the run of Brevwatch) in a process of
// its own, this program started again with the case: a fresh BREVANT_HOME with both databases and
// one list whose mailbox is the tests' Dovecot, filled with that many replies of that size (over
// POP3 and over IMAP, the list cleaning nothing), or a scripted server that misbehaves: an IMAP
// FETCH answered with a literal of {4294967296} that then sends on and on, and a POP3 RETR that
// never ends. The case resets its peak (VmHWM, through /proc/self/clear_refs) once the servers
// are up and the replies out of its own memory, and tells its resident size then and its peak
// when the fetch has ended. This program watches each case's resident size meanwhile and stops
// one that passes the cap (2.5 GB), which is then told as such.

#include "BenchMonitor.h"
#include "monitor/clsResponseMonitor.h"
#include "platform/Clock.h"
#include "platform/net/ReadLimits.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modSchema.h"
#include "support/Servers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <memory>

#include <signal.h>

namespace {

constexpr qint64 CapKb = 2560LL * 1024;

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 statusKb(const QByteArray &field, qint64 pid = 0)
{
    QFile f(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A reply whose whole text is stored: the heaviest kind a fetch can meet, size bytes in all.
QByteArray largeReply(int i, qint64 size)
{
    QByteArray m = "From: Reader " + QByteArray::number(i) + " <reader" + QByteArray::number(i)
                   + "@example.net>\r\nTo: news@example.org\r\nSubject: my photos " + QByteArray::number(i)
                   + "\r\nDate: Tue, 1 Dec 2026 08:00:00 +0000\r\nMessage-ID: <" + QByteArray::number(i)
                   + "@example.net>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n";
    const QByteArray line = "The quick brown fox jumps over the lazy dog, and the reader writes on and on.\r\n";
    m.reserve(size + line.size());
    while (m.size() + line.size() <= size)
        m += line;
    return m;
}

// The case, in this process: the list on the server, the fetch, the figures on stdout.
int runCase(const QString &kind, int count, qint64 size)
{
    BenchMonitor::FreshHome run;
    const QString &data = run.data;
    const ErrorTrap::Reporter &reporter = run.reporter;
    const int &errors = run.errors;

    const bool imap = kind.startsWith(QLatin1String("imap"));
    DovecotServer dovecot;
    ScriptedServer scripted;
    int port = 0;
    const QByteArray first = largeReply(0, 2000);
    if (kind == QLatin1String("imap-literal")) {
        QStringList script = {"send * OK ready", "recv", "send * CAPABILITY IMAP4rev1", "send A001 OK done", "recv",
                              "send A002 OK logged in", "recv", "send * LIST () \"/\" INBOX", "send A003 OK done", "recv",
                              "send * 2 EXISTS", "send A004 OK done", "recv", "send * 1 FETCH (RFC822.SIZE 5000000)",
                              "send * 2 FETCH (RFC822.SIZE 5000000)", "send A005 OK done", "recv", "recv",
                              QStringLiteral("send * 1 FETCH (BODY[] {%1}").arg(first.size())};
        script << ScriptedServer::sendLines(first) << "send )" << "send A006 OK done" << "send * 2 FETCH (BODY[] {4294967296}" << "flood 0123456789abcdef";
        if (!scripted.start(script))
            return 2;
        port = scripted.port();
    } else if (kind == QLatin1String("pop3-endless")) {
        QStringList script = {"send +OK ready", "recv", "send +OK", "send USER", "send PIPELINING", "send .", "recv",
                              "send +OK", "recv", "send +OK logged in", "recv", "send +OK", "recv", "send +OK 2 messages",
                              QStringLiteral("send 1 %1").arg(first.size()), "send 2 4000", "send .", "recvuntil RETR 2",
                              QStringLiteral("send +OK %1 octets").arg(first.size())};
        script << ScriptedServer::sendLines(first) << "send ." << "send +OK 4000 octets" << "flood and the reply goes on and on, never to end";
        if (!scripted.start(script))
            return 2;
        port = scripted.port();
    } else {
        for (int i = 1; i <= count; ++i)
            dovecot.addMessage(largeReply(i, size));
        if (!dovecot.start()) {
            std::fprintf(stderr, "dovecot: %s\n", qPrintable(dovecot.errorString()));
            return 2;
        }
        port = imap ? dovecot.imapPort() : dovecot.pop3Port();
    }
    BenchMonitor::saveList(data, port, imap);

    Clock::TestClock clock;
    clock.current = QDateTime::currentDateTime();
    Clock::install(&clock);
    // The peak from here on: what the fetch holds beside what the program holds anyway.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
        clear.close();
    }
    const qint64 baseline = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    {
        clsResponseMonitor monitor(reporter);
        BenchMonitor::runCheck(monitor, 1);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peak = statusKb("VmHWM");
    Clock::install(nullptr);
    Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.check"));
    const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Activity]")).toInt();
    db.close();
    std::printf("baseline %lld peak %lld rows %d errors %d seconds %.2f\n", baseline, peak, rows, errors, seconds);
    return 0;
}

struct Figures {
    qint64 baseline = -1, peak = -1;
    int rows = -1, errors = -1;
    double seconds = 0;
    bool stopped = false;
};

// Runs the case in a process of its own, stopping it past the cap.
Figures runChild(const QString &kind, int count, qint64 size)
{
    Figures f;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setReadChannel(QProcess::StandardOutput);
    QObject::connect(&child, &QProcess::readyReadStandardError,
                     [&] { std::fputs(child.readAllStandardError().constData(), stderr); });
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--case"), kind, QString::number(count), QString::number(size)});
    if (!child.waitForStarted())
        return f;
    qint64 watched = 0;
    while (!child.waitForFinished(20)) {
        const qint64 rss = statusKb("VmRSS", child.processId());
        watched = qMax(watched, rss);
        if (rss > CapKb) {
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished(10000);
            f.stopped = true;
            f.peak = watched;
            return f;
        }
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() >= 10) {
        f.baseline = words[1].toLongLong();
        f.peak = words[3].toLongLong();
        f.rows = words[5].toInt();
        f.errors = words[7].toInt();
        f.seconds = words[9].toDouble();
    }
    return f;
}

QString mb(qint64 kb)
{
    return QString::number(double(kb) / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--case"))
        return runCase(args.value(2), args.value(3).toInt(), args.value(4).toLongLong());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const qint64 size = (args.size() > 1 ? args.value(1).toLongLong() : 20) * 1024 * 1024;
    QList<int> counts = {10, 30};
    if (args.size() > 2) {
        counts.clear();
        for (const QString &n : args.value(2).split(u','))
            counts << n.toInt();
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("load average at the start: %s\n",
                load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').mid(0, 3).join(' ').constData() : "?");
    std::printf("%-36s %12s %12s %8s %6s %8s\n", "case", "resident", "peak above", "ratio", "rows", "seconds");
    bool ok = true;
    // The ratio is the peak above the resident size over the reference: the largest reply kept,
    // or for a server that misbehaves the size a message may have, which is what it is read to.
    const auto line = [&](const QString &name, const Figures &f, qint64 reference, const char *of, int expectedRows) {
        if (f.stopped) {
            std::printf("%-36s %12s %12s %8s %6s %8s\n", qPrintable(name), "", qPrintable(QStringLiteral("> ") + mb(f.peak)),
                        "", "", "stopped");
            ok = false;
            return;
        }
        const qint64 above = f.peak - f.baseline;
        std::printf("%-36s %12s %12s %8.1f %6d %8.2f   (ratio: of %s)\n", qPrintable(name), qPrintable(mb(f.baseline)),
                    qPrintable(mb(above)), double(above) * 1024.0 / double(reference), f.rows, f.seconds, of);
        if (f.rows != expectedRows)
            ok = false;
    };
    for (const char *route : {"pop3", "imap"}) {
        for (const int count : std::as_const(counts)) {
            const Figures f = runChild(QLatin1String(route), count, size);
            line(QStringLiteral("%1, %2 replies of %3").arg(QLatin1String(route)).arg(count).arg(mb(size / 1024)), f, size,
                 "the largest reply", count);
        }
    }
    // The one reply before the misbehaviour is stored.
    const qint64 limit = ReadLimits().messageSize;
    line(QStringLiteral("imap, a literal of 4 GB"), runChild(QStringLiteral("imap-literal"), 0, 0), limit, "the size limit", 1);
    line(QStringLiteral("pop3, a RETR that never ends"), runChild(QStringLiteral("pop3-endless"), 0, 0), limit,
         "the size limit", 1);
    return ok ? 0 : 1;
}
