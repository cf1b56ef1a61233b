// A calendar's pages going up to a web site through the upload window, next to curl storing the
// same files over one connection.
//
//     build/bin/bench_upload [pages=1000] [bytes=8192] [runs=3]
//
// Makes a data folder in a temporary BREVANT_HOME with that many calendar pages of about that
// size in Preview, a web site on the FTP server of the tests (pyftpdlib on 127.0.0.1, passive
// mode, one user) and a calendar publication that names it. Then, in each run, in turn: the
// upload window shows the calendar's job as the calendar's Publish command does, and runs until
// it has closed itself (from its start to its close, all included); curl stores the same files
// with `curl -T "{a,b,...}"` into another folder, one connection for all. Prints files per
// second of both and their ratio for every run, then the least, middle and greatest ratio and
// rate of the runs (aim: at least 0.8 of curl, in every run).

#include "main/publish/frmUploadProgress.h"
#include "platform/MessageBox.h"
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
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <vector>
#include <cstdio>

namespace {

struct FtpServer {
    QProcess process;
    int port = 0;

    bool start(const QString &root)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(BVN_TEST_SERVERS_DIR "/ftp_server.py"), root, QStringLiteral("web"), QStringLiteral("secret")});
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

int countFiles(const QString &folder)
{
    int n = 0;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

}

int main(int argc, char **argv)
{
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int bytes = argc > 2 ? std::max(1, atoi(argv[2])) : 8192;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;

    QTemporaryDir home;
    qputenv("BREVANT_HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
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
    QDir().mkpath(root + QStringLiteral("peer"));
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

    std::vector<double> oursRuns, peerRuns, ratios;
    std::printf("%d pages of %d bytes, %d runs\n", pages, bytes, runs);
    for (int r = 0; r < runs; ++r) {
        double ours = 0, peer = 0;
        QDir(root + QStringLiteral("cal")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("cal"));
        QElapsedTimer t;
        t.start();
        {
            frmUploadProgress w;
            w.Publication = 7;
            w.Issue = 0;
            w.exec(); // as the calendar's Publish command shows it

        }
        ours = t.elapsed() / 1000.0;
        if (countFiles(root + QStringLiteral("cal")) != pages || !boxes.isEmpty()) {
            std::fprintf(stderr, "the upload stored %d of %d pages; %s\n", countFiles(root + QStringLiteral("cal")), pages,
                         qPrintable(boxes.join(QLatin1Char('\n'))));
            return 1;
        }

        QDir(root + QStringLiteral("peer")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("peer"));
        QProcess c;
        c.setWorkingDirectory(preview);
        c.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        t.restart();
        c.start(curl, {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-T"),
                       QLatin1Char('{') + names.join(QLatin1Char(',')) + QLatin1Char('}'),
                       QStringLiteral("ftp://web:secret@127.0.0.1:%1/peer/").arg(server.port)});
        c.waitForFinished(600000);
        peer = t.elapsed() / 1000.0;
        if (c.exitCode() != 0 || countFiles(root + QStringLiteral("peer")) != pages) {
            std::fprintf(stderr, "curl stored %d of %d pages\n", countFiles(root + QStringLiteral("peer")), pages);
            return 1;
        }
        std::printf("  run %d: upload window %7.1f files/s (%.3f s)   curl -T %7.1f files/s (%.3f s)   ratio %.2f\n", r + 1,
                    pages / ours, ours, pages / peer, peer, peer / ours);
        std::fflush(stdout);
        oursRuns.push_back(pages / ours);
        peerRuns.push_back(pages / peer);
        ratios.push_back(peer / ours);
    }
    const auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::array<double, 3>{v.front(), v[v.size() / 2], v.back()};
    };
    const auto o = spread(oursRuns), p = spread(peerRuns), q = spread(ratios);
    std::printf("%-34s %8s %8s %8s\n", "", "min", "median", "max");
    std::printf("%-34s %8.1f %8.1f %8.1f  files/s\n", "upload window (FTP)", o[0], o[1], o[2]);
    std::printf("%-34s %8.1f %8.1f %8.1f  files/s\n", "curl -T {...} (one connection)", p[0], p[1], p[2]);
    std::printf("%-34s %8.2f %8.2f %8.2f  (aim: at least 0.80)\n", "ratio (upload / curl)", q[0], q[1], q[2]);
    modBrevant::m_oMainDatabase.close();
    return 0;
}
