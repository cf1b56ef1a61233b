// Reading a long RTF article and writing it as HTML, next to unrtf --html on the same file.
//
//     build/bin/bench_richtext [bytes=1000000] [runs=5]
//
// Makes an article of about that many bytes (paragraphs of formatted text with Windows-1252
// and Unicode characters, 100 tables with shading and borders, a link in every paragraph),
// then times, best of the runs: the RTF reader into a QTextDocument plus the HTML writer, and
// unrtf --html writing to a pipe. Prints both and their ratio (aim: within 3x).

#include "BenchRtf.h"

#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RtfReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray makeArticle(qint64 bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue204;}"
                     "{\\*\\generator TX_RTF bench;}\\paperw12240\\margl0\\margt0\\margr0\\margb0\\pard\n";
    const QByteArray sentence = "The quick brown fox jumps over the lazy dog near the caf\\'e9 on the river bank, "
                                "and the price was \\'80 12 or \\u8364? 12, says \\u937?\\u20013?. ";
    int paragraph = 0;
    // 100 tables spread over the article.
    const qint64 every = std::max<qint64>(1, bytes / 101);
    qint64 nextTable = every;
    int tables = 0;
    while (rtf.size() < bytes) {
        ++paragraph;
        rtf += "\\pard";
        rtf += paragraph % 7 == 0 ? "\\qc" : "";
        rtf += "\\plain\\f0\\fs20 ";
        AppendSampleSentences(rtf, sentence);
        rtf += "See {\\field{\\*\\fldinst HYPERLINK \"http://example.org/articles/" + QByteArray::number(paragraph) +
               "?from=bench&amp=1\"}{\\fldrslt {\\ul\\cf3 article " + QByteArray::number(paragraph) + "}}} for more.\\par\n";
        if (rtf.size() >= nextTable && tables < 100) {
            ++tables;
            nextTable += every;
            AppendSampleTable(rtf, tables);
        }
    }
    while (tables < 100) {
        ++tables;
        rtf += "\\trowd\\cellx4500\\cellx9000\\pard\\intbl a\\cell b\\cell\\row\n";
    }
    rtf += "}";
    return rtf;
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 bytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QByteArray rtf = makeArticle(bytes);
    const QString path = dir.filePath(QStringLiteral("article.rtf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
        return 1;
    f.close();

    double best = 1e300;
    qint64 htmlBytes = 0;
    int blocks = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        QTextDocument doc;
        RtfReader::read(in.readAll(), &doc);
        const QByteArray html = HtmlWriter::write(&doc);
        best = std::min(best, t.nsecsElapsed() / 1e9);
        htmlBytes = html.size();
        blocks = doc.blockCount();
    }

    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    double peer = -1;
    qint64 peerBytes = 0;
    if (!unrtf.isEmpty()) {
        peer = 1e300;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.start(unrtf, {QStringLiteral("--html"), path});
            p.waitForFinished(-1);
            peerBytes = p.readAllStandardOutput().size();
            peer = std::min(peer, t.nsecsElapsed() / 1e9);
        }
    }

    std::printf("article: %lld bytes of RTF, 100 tables, %d paragraphs and cells\n", (long long)rtf.size(), blocks);
    std::printf("  read + HTML (this program)   %8.3f s   %lld bytes of HTML\n", best, (long long)htmlBytes);
    if (peer >= 0) {
        std::printf("  unrtf --html                 %8.3f s   %lld bytes of HTML\n", peer, (long long)peerBytes);
        std::printf("  ratio                        %8.2f  (aim: 3.00 or less)\n", best / peer);
    } else {
        std::printf("  unrtf is not installed (scripts/setup.sh installs it)\n");
    }
    return 0;
}
