// Turning a long page into the text body of a mailing, next to w3m -dump on the same file.
//
//     build/bin/bench_render [bytes=2000000] [runs=5]
//
// Makes a page of about that many bytes (paragraphs with links, entities and inline tags,
// lists, short and long table rows, comments and scripts), then times, best of the runs: the
// conversion to plain text, and w3m -dump writing to a pipe. Prints both and their ratio
// (aim: within 1.5x).

#include "main/render/modStripTags.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QString makePage(qint64 bytes)
{
    QString html = QStringLiteral("<html><head><title>Bench issue</title><script>var a = 1 - 2;</script></head><body>\n");
    int n = 0;
    while (html.size() < bytes) {
        ++n;
        html += QStringLiteral("<p>The quick <b>brown</b> fox &amp; the caf&eacute; &#8364;12 &rarr; <a href=\"http://example.org/a/%1.htm\">"
                               "article %1</a> jumps over the lazy dog.\n  Another   line of text.</p>\n").arg(n);
        if (n % 10 == 0)
            html += QStringLiteral("<ul><li>one<li>two<li>three</ul><!-- a comment - with dashes -->\n");
        if (n % 25 == 0)
            html += QStringLiteral("<table><tr><td>A</td><td>B</td></tr><tr><td>long cell<br>broken</td><td>x</td></tr></table>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return html;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 bytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString html = makePage(bytes);
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QFile f(path);
    const QByteArray utf8 = html.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(utf8) != utf8.size())
        return 1;
    f.close();

    double best = 1e300;
    qint64 textChars = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const QString text = modStripTags::StripTags(QString::fromUtf8(in.readAll()));
        best = std::min(best, t.nsecsElapsed() / 1e9);
        textChars = text.size();
    }

    const QString w3m = QStandardPaths::findExecutable(QStringLiteral("w3m"));
    double peer = -1;
    qint64 peerBytes = 0;
    if (!w3m.isEmpty()) {
        peer = 1e300;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.start(w3m, {QStringLiteral("-dump"), QStringLiteral("-T"), QStringLiteral("text/html"), QStringLiteral("-cols"),
                          QStringLiteral("1000"), path});
            p.waitForFinished(-1);
            peerBytes = p.readAllStandardOutput().size();
            peer = std::min(peer, t.nsecsElapsed() / 1e9);
        }
    }

    std::printf("page: %lld bytes of HTML\n", (long long)utf8.size());
    std::printf("  to text (this program)   %8.3f s   %lld characters of text\n", best, (long long)textChars);
    if (peer >= 0) {
        std::printf("  w3m -dump                %8.3f s   %lld bytes of text\n", peer, (long long)peerBytes);
        std::printf("  ratio                    %8.2f  (aim: 1.50 or less)\n", best / peer);
    } else {
        std::printf("  w3m is not installed (scripts/setup.sh installs it)\n");
    }
    return 0;
}
