// Reading replies whose parts nest deep, next to a flat reply of the same size.
//
//     build/bin/bench_nesting [runs=5]
//
// For replies nested 500, 2,000, 5,000 and 50,000 deep (a text at the bottom, the reader's text
// at the top), and for each a reply of the same size made of parts side by side, times, best of
// the runs: MailMessage::parse (the plain road), MailMessage::parseWhole (GMime's parser, handed
// the message without what lies past the depth bound) and GMime's parser alone on the whole
// message. Prints the times, the megabytes a second and the work the reading counted (parts
// visited, bytes looked at, per byte of the message). Aim: the nested replies read about as fast
// as the flat ones of their size.

#include "platform/net/GMimeInit.h"
#include "platform/net/MailMessage.h"

#include <QElapsedTimer>

#include <gmime/gmime.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QByteArray nested(int depth)
{
    QByteArray raw = "From: ann@x.org\r\nSubject: deep\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"top\"\r\n\r\n"
                     "--top\r\nContent-Type: text/plain\r\n\r\nPlease remove me.\r\n"
                     "--top\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
    for (int i = 1; i < depth; ++i)
        raw += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i)
               + "\"\r\n\r\n";
    raw += "--b" + QByteArray::number(depth - 1) + "\r\nContent-Type: text/plain\r\n\r\nat the bottom\r\n";
    for (int i = depth - 1; i >= 0; --i)
        raw += "--b" + QByteArray::number(i) + "--\r\n";
    return raw + "--top--\r\n";
}

QByteArray flat(qsizetype size)
{
    QByteArray raw = "From: ann@x.org\r\nSubject: flat\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"top\"\r\n\r\n";
    for (int i = 0; raw.size() < size; ++i)
        raw += "--top\r\nContent-Type: text/plain\r\n\r\npart " + QByteArray::number(i) + "\r\n";
    return raw + "--top--\r\n";
}

double best(int runs, const std::function<void()> &work)
{
    double least = 1e30;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        least = std::min(least, t.nsecsElapsed() / 1e9);
    }
    return least;
}

void gmimeAlone(const QByteArray &raw)
{
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (message)
        g_object_unref(message);
}

}

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    GMimeInit::ensure();
    std::printf("%-22s %9s %10s %10s %10s %8s %8s\n", "reply", "bytes", "parse", "parseWhole", "GMime", "parts", "work/B");
    for (const int depth : {500, 2000, 5000, 50000}) {
        const QByteArray deep = nested(depth);
        for (const auto &[name, raw] : {std::pair{QStringLiteral("nested %1").arg(depth), deep},
                                        std::pair{QStringLiteral("flat, same size"), flat(deep.size())}}) {
            MailMessage quick, whole;
            const double p = best(runs, [&] { quick = MailMessage::parse(raw); });
            const double w = best(runs, [&] { whole = MailMessage::parseWhole(raw); });
            // GMime's own parser on the deepest takes long: once.
            const double g = best(depth > 5000 ? 1 : runs, [&] { gmimeAlone(raw); });
            const double mb = raw.size() / 1e6;
            std::printf("%-22s %9lld %7.1f ms %7.1f ms %7.1f ms %8lld %8.2f   (%.0f / %.0f / %.0f MB/s)\n",
                        qPrintable(name), static_cast<long long>(raw.size()), p * 1e3, w * 1e3, g * 1e3,
                        static_cast<long long>(quick.readWork().parts), double(quick.readWork().bytes) / double(raw.size()),
                        mb / p, mb / w, mb / g);
        }
    }
    return 0;
}
