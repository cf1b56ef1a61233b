// A calendar's pages going up to a web site through the upload window, next to FTP clients that
// store the same files over one connection without stalling: Python's ftplib and lftp.
//
//     build/bin/bench_upload [pages=1000] [bytes=8192] [runs=3] [--curl] [--window-only]
//
// Makes a data folder in a temporary BREVANT_HOME with that many calendar pages of about that
// size in Preview, a web site on the FTP server of the tests (pyftpdlib on 127.0.0.1, passive
// mode, one user) and a calendar publication that names it. Each run, the upload window shows
// the calendar's job as the calendar's Publish command does and runs until it has closed itself;
// ftplib_upload.py and lftp's mput store the same files into folders of their own on the same
// server. The order of the three turns round from one run to the next. The window is timed
// twice: whole, and without its fixed start and close (from its job driver's first tick to the
// goodbye's answer); ftplib times itself from its connection to its goodbye; lftp from a time
// stamp it prints before it connects to its end. Prints each run, then per peer the least,
// middle and greatest ratio of the window's rate to the peer's (aim: a middle of at least 1.0,
// the window's fixed start and close left out).
//
// --curl also runs `curl -T "{a,b,...}"` once, as a note: curl 7.88 waits a second before a STOR
// whenever the server's answer to EPSV comes at once, so its figure is no yardstick.
// --window-only times the window alone, with the processor time of this process (for perf).

#include "main/publish/frmUploadProgress.h"
#include "platform/MessageBox.h"
#include "platform/net/FtpClient.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <map>
#include <vector>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

struct FtpServer {
    QProcess process;
    int port = 0;

    bool start(const QString &root)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(kPython, {QStringLiteral(BVN_TEST_SERVERS_DIR "/ftp_server.py"), root, QStringLiteral("web"), QStringLiteral("secret")});
        if (!process.waitForStarted(5000))
            return false;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && !out.contains('\n')) {
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        if (!out.startsWith("PORT "))
            return false;
        port = out.mid(5).trimmed().toInt();
        return port > 0;
    }
    ~FtpServer()
    {
        process.kill();
        process.waitForFinished(3000);
    }
};

double realTimeNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

// An empty folder for one side's files.
QString freshFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Whether the folder holds the pages, each of its full size.
bool holdsAll(const QString &folder, int pages, qint64 bytes, QString &why)
{
    int n = 0;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().size() != bytes) {
            why = QStringLiteral("%1 has %2 bytes").arg(it.fileName()).arg(it.fileInfo().size());
            return false;
        }
        ++n;
    }
    if (n != pages)
        why = QStringLiteral("%1 of %2 pages stored").arg(n).arg(pages);
    return n == pages;
}

struct WindowTimes {
    double whole = 0;
    double work = 0; // without the fixed start and close
    double processor = 0; // user and system time of this process, whole
};

double processorSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The upload window from its load to its close, as the calendar's Publish command shows it.
WindowTimes runWindow()
{
    const double cpu = processorSeconds();
    QElapsedTimer t;
    t.start();
    qint64 begun = -1, ended = -1;
    frmUploadProgress w;
    w.Publication = 7;
    w.Issue = 0;
    w.Form_Load();
    auto *timer = w.findChild<QTimer *>(QStringLiteral("Timer1"));
    auto *ftp = w.findChild<FtpClient *>();
    if (!timer || !ftp) {
        std::fprintf(stderr, "the upload window has no Timer1 or no FTP client\n");
        std::exit(1);
    }
    QObject::connect(timer, &QTimer::timeout, &w, [&] {
        if (begun < 0)
            begun = t.nsecsElapsed();
    });
    QObject::connect(ftp, &FtpClient::done, &w, [&](int operation, int) {
        if (operation == FtpClient::OpDisconnect)
            ended = t.nsecsElapsed();
    });
    w.exec();
    WindowTimes r;
    r.whole = t.nsecsElapsed() / 1e9;
    r.processor = processorSeconds() - cpu;
    r.work = begun >= 0 && ended > begun ? (ended - begun) / 1e9 : r.whole;
    return r;
}

double runFtplib(const QString &preview, const QStringList &names, int port, const QString &folder, QString &error)
{
    QProcess p;
    p.setWorkingDirectory(preview);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(kPython, {QStringLiteral(BVN_BENCH_DIR "/ftplib_upload.py"), QStringLiteral("127.0.0.1"), QString::number(port),
                      QStringLiteral("web"), QStringLiteral("secret"), folder});
    p.write(names.join(QLatin1Char('\n')).toUtf8() + '\n');
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !out.startsWith("SECONDS ")) {
        error = QString::fromLocal8Bit(p.readAllStandardError());
        return -1;
    }
    return out.mid(8).trimmed().toDouble();
}

double runLftp(const QString &lftp, const QString &preview, int port, const QString &folder, QString &error)
{
    // Without the extras lftp adds by itself (a feature query, and setting each file's time after
    // its store), so that it does the window's work: log on, change folder, one store per page.
    // A shell command takes the rest of its line, so the time stamp has a line of its own.
    const QString script =
        QStringLiteral("set ftp:use-feat no; set ftp:use-site-utime no; set ftp:use-site-utime2 no; set net:max-retries 1; "
                       "set xfer:clobber on\n!date +%s.%N\nopen -u web,secret -p %1 127.0.0.1; cd %2; mput 7_*; bye")
            .arg(port)
            .arg(folder);
    QProcess p;
    p.setWorkingDirectory(preview);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(lftp, {QStringLiteral("-c"), script});
    p.waitForFinished(600000);
    const double end = realTimeNow();
    const QByteArray out = p.readAllStandardOutput().trimmed();
    bool ok = false;
    const double begun = out.split('\n').value(0).toDouble(&ok);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !ok) {
        error = QString::fromLocal8Bit(out + '\n' + p.readAllStandardError());
        return -1;
    }
    return end - begun;
}

std::array<double, 3> spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}

int main(int argc, char **argv)
{
    std::vector<int> numbers;
    bool withCurl = false, windowOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--curl")
            withCurl = true;
        else if (a == "--window-only")
            windowOnly = true;
        else
            numbers.push_back(std::max(1, a.toInt()));
    }
    const int pages = numbers.size() > 0 ? numbers[0] : 1000;
    const int bytes = numbers.size() > 1 ? numbers[1] : 8192;
    const int runs = numbers.size() > 2 ? numbers[2] : 3;

    QTemporaryDir home;
    qputenv("BREVANT_HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString lftp = QStandardPaths::findExecutable(QStringLiteral("lftp"));
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (!windowOnly && lftp.isEmpty()) {
        std::fprintf(stderr, "lftp is not installed (apt-get install lftp)\n");
        return 1;
    }
    if (withCurl && curl.isEmpty()) {
        std::fprintf(stderr, "curl is not installed (apt-get install curl)\n");
        return 1;
    }

    modSetup::PrepareDataFolder();
    const QString data = modBrevant::GetFolder(modBrevant::DataFolder);
    modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("bench.upload"));
    QStringList boxes;
    MessageBox::setAnswerer([&boxes](const MessageBox::Request &r) {
        boxes << r.title + QStringLiteral(": ") + r.text;
        return QVariant(int(MessageBox::OK));
    });

    const QString root = home.path() + QStringLiteral("/site/");
    QDir().mkpath(root + QStringLiteral("cal"));
    FtpServer server;
    if (!server.start(root)) {
        std::fprintf(stderr, "the FTP server did not start\n");
        return 1;
    }

    // The calendar's pages, as the calendar writes them for the web.
    const QString preview = data + QStringLiteral("Preview/");
    QDir().mkpath(preview);
    QStringList names;
    const QByteArray line = "<tr><td class=\"day\">12</td><td><a href=\"dtl_42.htm\">Meeting of the club</a></td></tr>\n";
    for (int i = 0; i < pages; ++i) {
        const QString name = QStringLiteral("7_day_%1.htm").arg(20050000 + i);
        QFile f(preview + name);
        f.open(QIODevice::WriteOnly);
        QByteArray page = "<html><head><meta charset=\"utf-8\"><title>Day</title></head><body><table>\n";
        while (page.size() < bytes - 30)
            page += line;
        page += "</table></body></html>\n";
        f.write(page.left(bytes));
        names << name;
    }
    const qint64 pageBytes = QFileInfo(preview + names.first()).size();

    const qint32 site = qint32(modBrevant::m_oMainDatabase.add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Bench")}}));
    {
        clsSettings s;
        s.setWorkingFolder(data);
        s.setFTPID(site);
        s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(server.port);
        s.m_sLogin = QStringLiteral("web");
        s.m_sPassword = QStringLiteral("secret");
        s.m_sHomeDirectory = QStringLiteral("cal");
        s.m_sHomePage = QStringLiteral("http://www.example.org/");
        s.SaveFTP();
        clsSettings p;
        p.setWorkingFolder(data);
        p.setPublicationID(7);
        p.m_lDefaultFTP = site;
        p.m_sDefaultFTPFolder = QStringLiteral("http://www.example.org/");
        p.SavePublication();
    }

    const auto fail = [&](const char *who, const QString &why) {
        std::fprintf(stderr, "%s: %s\n", who, qPrintable(why));
        modBrevant::m_oMainDatabase.close();
        return 1;
    };

    std::printf("%d pages of %lld bytes, %d runs (load average %s)\n", pages, pageBytes, runs, loadAverage().constData());
    std::vector<double> whole, work, ftplib, lftpRuns;
    std::map<QString, std::vector<double>> ratios;
    for (int r = 0; r < runs; ++r) {
        WindowTimes w;
        double f = 0, l = 0;
        QString why;
        const auto window = [&] {
            freshFolder(root + QStringLiteral("cal"));
            w = runWindow();
            if (!boxes.isEmpty())
                why = boxes.join(QLatin1Char('\n'));
            return boxes.isEmpty() && holdsAll(root + QStringLiteral("cal"), pages, pageBytes, why);
        };
        const auto python = [&] {
            freshFolder(root + QStringLiteral("ftplib"));
            f = runFtplib(preview, names, server.port, QStringLiteral("ftplib"), why);
            return f > 0 && holdsAll(root + QStringLiteral("ftplib"), pages, pageBytes, why);
        };
        const auto mput = [&] {
            freshFolder(root + QStringLiteral("lftp"));
            l = runLftp(lftp, preview, server.port, QStringLiteral("lftp"), why);
            return l > 0 && holdsAll(root + QStringLiteral("lftp"), pages, pageBytes, why);
        };
        if (windowOnly) {
            if (!window())
                return fail("upload window", why);
            std::printf("  run %d: upload window %.3f s (%.1f pages/s), without its fixed start and close %.3f s (%.1f pages/s), "
                        "processor %.3f s\n",
                        r + 1, w.whole, pages / w.whole, w.work, pages / w.work, w.processor);
            std::fflush(stdout);
            continue;
        }
        // Who goes first turns round, so that neither side always meets a server that has just
        // been busy (or idle).
        if (r % 2 == 0) {
            if (!window())
                return fail("upload window", why);
            if (!python())
                return fail("ftplib", why);
            if (!mput())
                return fail("lftp", why);
        } else {
            if (!mput())
                return fail("lftp", why);
            if (!python())
                return fail("ftplib", why);
            if (!window())
                return fail("upload window", why);
        }
        std::printf("  run %d%s: upload window %.3f s (%.3f s without its fixed start and close)   ftplib %.3f s   lftp %.3f s\n",
                    r + 1, r % 2 == 0 ? " (window first)" : " (window last) ", w.whole, w.work, f, l);
        std::fflush(stdout);
        whole.push_back(pages / w.whole);
        work.push_back(pages / w.work);
        ftplib.push_back(pages / f);
        lftpRuns.push_back(pages / l);
        ratios[QStringLiteral("ftplib")].push_back(f / w.work);
        ratios[QStringLiteral("ftplib, whole")].push_back(f / w.whole);
        ratios[QStringLiteral("lftp")].push_back(l / w.work);
        ratios[QStringLiteral("lftp, whole")].push_back(l / w.whole);
    }
    if (!windowOnly) {
        std::printf("%-66s %8s %8s %8s\n", "", "min", "median", "max");
        const auto rate = [&](const char *label, const std::vector<double> &v) {
            const auto s = spread(v);
            std::printf("%-66s %8.1f %8.1f %8.1f  pages/s\n", label, s[0], s[1], s[2]);
        };
        rate("upload window, without its fixed start and close", work);
        rate("upload window, whole", whole);
        rate("ftplib (one connection)", ftplib);
        rate("lftp mput (one connection)", lftpRuns);
        for (const char *peer : {"ftplib", "lftp"}) {
            const auto a = spread(ratios[QLatin1String(peer)]);
            const auto b = spread(ratios[QLatin1String(peer) + QStringLiteral(", whole")]);
            std::printf("%-66s %8.2f %8.2f %8.2f  (aim: median at least 1.00)\n",
                        qPrintable(QStringLiteral("ratio (upload / %1)").arg(QLatin1String(peer))), a[0], a[1], a[2]);
            std::printf("%-66s %8.2f %8.2f %8.2f\n",
                        qPrintable(QStringLiteral("ratio (upload / %1), with the window's fixed start and close").arg(QLatin1String(peer))),
                        b[0], b[1], b[2]);
        }
    }

    if (withCurl) {
        freshFolder(root + QStringLiteral("curl"));
        QProcess c;
        c.setWorkingDirectory(preview);
        c.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        c.start(curl, {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-T"),
                       QLatin1Char('{') + names.join(QLatin1Char(',')) + QLatin1Char('}'),
                       QStringLiteral("ftp://web:secret@127.0.0.1:%1/curl/").arg(server.port)});
        c.waitForFinished(3600000);
        const double s = t.nsecsElapsed() / 1e9;
        QString why;
        if (c.exitCode() != 0 || !holdsAll(root + QStringLiteral("curl"), pages, pageBytes, why))
            return fail("curl", why);
        std::printf("note: curl -T {...} (one connection, once) %.3f s, %.1f pages/s; it may wait a second before any STOR\n", s,
                    pages / s);
    }
    std::printf("load average at the end %s\n", loadAverage().constData());
    modBrevant::m_oMainDatabase.close();
    return 0;
}
