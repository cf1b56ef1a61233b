// Sends ready messages through the sender's SMTP client (SmtpPipeline) into Postfix's
// smtp-sink on loopback over one connection, and sets the rate beside smtp-source sending
// the same number of messages of the same size over one connection.
//
//   build/bin/bench_smtp_pipeline [messages=20000] [message size in bytes=20480] [run]
//
// With a run number (0, 1, ...) only that way of sending is timed, and smtp-source is left out.

#include "BenchPostfix.h"

#include "platform/net/SmtpPipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using namespace BenchPostfix;

void fail(const char *what)
{
    std::fprintf(stderr, "bench_smtp_pipeline: %s\n", what);
    std::exit(1);
}

// A message of about `size` bytes in lines of about 70, some starting with a dot.
QByteArray message(int size)
{
    QByteArray m = "From: news@example.org\r\nTo: member@example.org\r\nSubject: Spring issue\r\n"
                   "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    for (int n = 0; m.size() < size; ++n)
        m += (n % 50 == 0 ? "." : "") + QByteArray("Line ") + QByteArray::number(n) + " of the spring issue, with news of the garden.\r\n";
    return m;
}

struct Run {
    const char *name;
    std::function<void(SmtpPipeline &)> setUp;
    int ahead; // messages submitted before the oldest one is waited for
    bool takeLines;
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall seconds of the run; cpu gets the processor seconds of this program (the client).
double send(int port, int count, const QByteArray &data, const Run &run, double &cpu)
{
    SmtpPipeline smtp;
    smtp.setServer(QStringLiteral("127.0.0.1"), port);
    if (run.setUp)
        run.setUp(smtp);
    smtp.open();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    int failed = 0;
    qsizetype lines = 0;
    auto finish = [&](int ticket) {
        if (!smtp.waitFor(ticket).ok)
            ++failed;
        if (run.takeLines)
            lines += smtp.takeLines(ticket).size();
    };
    QList<int> open;
    for (int i = 0; i < count; ++i) {
        // A copy, as every message of a mailing is a new one.
        QByteArray m = data;
        m.detach();
        open << smtp.submit("news@example.org", {"member@example.org"}, m);
        if (open.size() > run.ahead)
            finish(open.takeFirst());
    }
    for (int ticket : std::as_const(open))
        finish(ticket);
    const double seconds = timer.elapsed() / 1000.0;
    cpu = cpuSeconds() - cpuStart;
    smtp.quit();
    if (failed)
        std::fprintf(stderr, "%s: %d messages failed\n", run.name, failed);
    if (run.takeLines && lines < count)
        std::fprintf(stderr, "%s: only %lld lines\n", run.name, static_cast<long long>(lines));
    return seconds;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int size = argc > 2 ? std::atoi(argv[2]) : 20480;
    const int only = argc > 3 ? std::atoi(argv[3]) : -1;
    if (!QFile::exists(kSink) || !QFile::exists(kSource))
        fail("smtp-sink and smtp-source come with the postfix package");

    const int port = freePort();
    QProcess sink;
    sink.start(kSink, {"-u", "nobody", QStringLiteral("127.0.0.1:%1").arg(port), "256"});
    if (!sink.waitForStarted() || !waitForPort(port))
        fail("smtp-sink did not start");

    const QByteArray data = message(size);
    const QList<Run> runs = {
        {"one at a time", {}, 0, false},
        {"one ahead", {}, 1, false},
        {"two ahead", {}, 2, false},
        {"two ahead, lines taken", [](SmtpPipeline &s) { s.setCollectLines(true); }, 2, true},
        {"four ahead", {}, 4, false},
    };
    std::printf("%d messages of %lld bytes, one connection\n", count, static_cast<long long>(data.size()));
    QList<double> rates;
    for (int i = 0; i < runs.size(); ++i) {
        if (only >= 0 && i != only)
            continue;
        double cpu = 0;
        const double seconds = send(port, count, data, runs[i], cpu);
        rates << count / seconds;
        std::printf("  %-30s %8.2f s  %8.0f messages/s  %6.1f us processor a message\n", runs[i].name, seconds,
                    count / seconds, cpu * 1e6 / count);
    }
    if (only >= 0) {
        sink.kill();
        sink.waitForFinished();
        return 0;
    }

    QProcess source;
    QElapsedTimer timer;
    timer.start();
    source.start(kSource, {"-d", "-s", "1", "-m", QString::number(count), "-l", QString::number(size), "-f",
                           "news@example.org", "-t", "member@example.org", QStringLiteral("127.0.0.1:%1").arg(port)});
    if (!source.waitForStarted() || !source.waitForFinished(30 * 60 * 1000) || source.exitCode() != 0)
        fail("smtp-source failed");
    const double sourceSeconds = timer.elapsed() / 1000.0;
    const double sourceRate = count / sourceSeconds;
    std::printf("  %-30s %8.2f s  %8.0f messages/s\n", "smtp-source", sourceSeconds, sourceRate);
    for (int i = 0; i < runs.size(); ++i)
        std::printf("  ratio %-24s %8.2f\n", runs[i].name, rates[i] / sourceRate);

    sink.kill();
    sink.waitForFinished();
    return 0;
}
