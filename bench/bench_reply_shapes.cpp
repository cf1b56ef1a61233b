// Reading one large reply, whatever the shape of its text: a line of the whole size, empty lines,
// lines of 10 bytes, lines of 76 bytes, and lines that each hold an address.
//
//     build/bin/bench_reply_shapes [megabytes=60] [runs=3] [shape ...]
//     build/bin/bench_reply_shapes --stages [megabytes=60] [shape ...]
//
// For each shape one reply of that many megabytes is put in the tests' Dovecot, and the response
// monitor (clsResponseMonitor, the run of Brevwatch) fetches it over IMAP and over POP3, timed
// from the request to the end of its run on the test clock (its fixed waits count nothing), best
// of the runs; the row it stored is checked. Each time is also given over the time of the reply of
// one line. --stages times instead, in this process, the steps of the road one by one: the
// message read (MailMessage::parse), the addresses gathered from its text
// (modExtLib::ExtractEmailAddresses), and the reply's row worked out (clsReplyStore::Prepare),
// for a profiler. Aim: a reply of any shape read within three times the time of one line.

#include "BenchMonitor.h"
#include "monitor/clsReplyStore.h"
#include "monitor/clsResponseMonitor.h"
#include "platform/Clock.h"
#include "platform/net/MailMessage.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Address.h"
#include "support/Servers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Shape {
    const char *name;
    QByteArray line; // repeated to the size; empty: one line of the whole size
};

const Shape kShapes[] = {
    {"one-line", QByteArray()},
    {"empty-lines", "\r\n"},
    {"10-byte-lines", "abcdefgh\r\n"},
    {"76-byte-lines", "The quick brown fox jumps over the lazy dog, and the reader writes on and o\r\n"},
    {"address-lines", "reader@example.net wrote\r\n"},
};

QByteArray reply(const Shape &shape, qint64 size)
{
    QByteArray m = "From: Ann Lee <ann@example.net>\r\nTo: news@example.org\r\nSubject: a long reply\r\n"
                   "Date: Tue, 1 Dec 2026 08:00:00 +0000\r\nMessage-ID: <long@example.net>\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: text/plain; charset=us-ascii\r\n\r\n";
    m.reserve(size + 100);
    if (shape.line.isEmpty()) {
        m += QByteArray(size - m.size() - 2, 'x');
        return m + "\r\n";
    }
    // Each address its own, so that each is kept: "reader0@", "reader1@", ...
    const bool addresses = shape.line.contains('@');
    for (qint64 i = 0; m.size() + shape.line.size() + 8 <= size; ++i)
        m += addresses ? QByteArray("reader") + QByteArray::number(i) + shape.line.mid(6) : shape.line;
    return m;
}

// Seconds the work takes, once.
double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e9;
}

QList<const Shape *> chosen(const QStringList &names)
{
    QList<const Shape *> shapes;
    for (const Shape &s : kShapes)
        if (names.isEmpty() || names.contains(QLatin1String(s.name)))
            shapes << &s;
    return shapes;
}

int stages(qint64 size, const QStringList &names)
{
    std::printf("%-16s %10s %12s %12s %12s\n", "shape", "bytes", "parse", "addresses", "prepare");
    for (const Shape *shape : chosen(names)) {
        const QByteArray raw = reply(*shape, size);
        MailMessage m;
        const double p = timed([&] { m = MailMessage::parse(raw); });
        QString found;
        const double a = timed([&] { found = modExtLib::ExtractEmailAddresses(m.bodyText(), QStringLiteral(";")); });
        clsReplyStore::Reply r;
        r.displayName = QStringLiteral("Ann Lee");
        r.addressText = m.fromAddress() + QStringLiteral("\r\n\r\n") + m.bodyText();
        const double w = timed([&] { clsReplyStore::Prepare(r); });
        std::printf("%-16s %10lld %10.3f s %10.3f s %10.3f s   (%lld characters of addresses)\n", shape->name,
                    static_cast<long long>(raw.size()), p, a, w, static_cast<long long>(found.size()));
    }
    return 0;
}

// One fetch of the reply by the monitor: its seconds, or -1 when its row is not as it should be.
double fetch(const QByteArray &raw, bool imap, int runs)
{
    double least = 1e30;
    for (int r = 0; r < runs; ++r) {
        BenchMonitor::FreshHome run;
        const QString &data = run.data;
        DovecotServer dovecot;
        dovecot.addMessage(raw);
        if (!dovecot.start()) {
            std::fprintf(stderr, "dovecot: %s\n", qPrintable(dovecot.errorString()));
            return -1;
        }
        BenchMonitor::saveList(data, imap ? dovecot.imapPort() : dovecot.pop3Port(), imap);
        Clock::TestClock clock;
        clock.current = QDateTime::currentDateTime();
        Clock::install(&clock);
        QElapsedTimer timer;
        timer.start();
        {
            clsResponseMonitor monitor(run.reporter);
            BenchMonitor::runCheck(monitor, 1);
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        Clock::install(nullptr);
        Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.check"));
        const qint64 length = db.scalar(QStringLiteral("SELECT SUM([BodyLength]) FROM [Activity]")).toLongLong();
        const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Activity]")).toInt();
        db.close();
        if (rows != 1 || run.errors != 0 || length < raw.size() / 2) {
            std::fprintf(stderr, "  %d rows, %d errors, %lld characters stored\n", rows, run.errors, static_cast<long long>(length));
            return -1;
        }
        least = std::min(least, seconds);
    }
    return least;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = app.arguments().mid(1);
    const bool inProcess = !args.isEmpty() && args.first() == QLatin1String("--stages");
    if (inProcess)
        args.removeFirst();
    bool isNumber = false;
    const qint64 megabytes = args.value(0).toLongLong(&isNumber);
    const qint64 size = (isNumber ? megabytes : 60) * 1000 * 1000;
    if (isNumber)
        args.removeFirst();
    if (inProcess)
        return stages(size, args);
    const int runs = args.value(0).toInt(&isNumber);
    if (isNumber)
        args.removeFirst();
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("load average at the start: %s\n",
                load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').mid(0, 3).join(' ').constData() : "?");
    std::printf("%-16s %10s %10s %8s %10s %8s\n", "shape", "bytes", "IMAP", "ratio", "POP3", "ratio");
    double oneLine[2] = {0, 0};
    bool ok = true;
    for (const Shape *shape : chosen(args)) {
        const QByteArray raw = reply(*shape, size);
        const double imap = fetch(raw, true, isNumber ? runs : 3);
        const double pop3 = fetch(raw, false, isNumber ? runs : 3);
        if (shape == &kShapes[0]) {
            oneLine[0] = imap;
            oneLine[1] = pop3;
        }
        ok = ok && imap > 0 && pop3 > 0;
        const auto ratio = [](double t, double of) { return of > 0 ? t / of : 0.0; };
        std::printf("%-16s %10lld %8.2f s %8.2f %8.2f s %8.2f\n", shape->name, static_cast<long long>(raw.size()), imap,
                    ratio(imap, oneLine[0]), pop3, ratio(pop3, oneLine[1]));
    }
    return ok ? 0 : 1;
}
