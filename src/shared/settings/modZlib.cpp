#include "shared/settings/modZlib.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/VBCompat.h"

#include <zlib.h>

#include <cstdlib>

namespace {

// The longest text a settings file may hold. The largest file the programs write is a
// template's t<id>.bvl: its nine section bodies and its content areas, a few kilobytes of text
// as the first-run samples write them (the default bodies alone are 3,776 characters). A body
// keeps each picture placed in it as hex text inside its RTF, twice the picture's size, so a
// template whose bodies hold a few pictures of some hundred kilobytes each reaches one or two
// megabytes; every other kind of file stays below a few kilobytes. 8 MiB leaves room for four
// times that, and reading a file of that size takes a few tens of megabytes at most. A header
// beyond it is a damaged file, refused before anything is allocated or inflated.
constexpr double kLargestText = double(modZlib::LargestText);

// zlib's stream never inflates to more than about 1032 times its size. A header claiming
// far more than the data could hold is damage, whatever its size; the margin keeps every
// real stream, however small, well inside the rule.
constexpr double kLargestRatio = 1100;
constexpr double kRatioSlack = 64;

[[noreturn]] void raise(int code, const char *source, const char *tooSmall, const char *noMemory,
                        const char *corrupt, const char *unknown)
{
    const long number = modZlib::ErrorBase + std::abs(code);
    const char *text = unknown;
    if (code == Z_BUF_ERROR)
        text = tooSmall;
    else if (code == Z_MEM_ERROR)
        text = noMemory;
    else if (code == Z_DATA_ERROR && corrupt)
        text = corrupt;
    throw BvnError(number, QString::fromLatin1(text), QString::fromLatin1(source));
}

[[noreturn]] void raiseCompress(int code)
{
    raise(code, "CompressString", "Insufficient space in output buffer to compress string",
          "Insufficient memory to compress string", nullptr, "Unknown error during compress operation");
}

[[noreturn]] void raiseUncompress(int code)
{
    raise(code, "UncompressString", "Insufficient space in output buffer to uncompress string",
          "Insufficient memory to uncompress string", "Cannot uncompress corrupt data",
          "Unknown error during uncompress operation");
}

}

namespace modZlib {

QByteArray CompressString(const QVariant &text)
{
    const QByteArray source = Codec1252::fromUnicode(VB::CStr(text));
    const qsizetype n = source.size();
    // The buffer size is part of the format's history: 1% and 13 bytes more than the text,
    // which zlib has always been able to fill.
    uLongf size = uLongf(VB::RoundHalfEven(double(n) * 1.01 + 13));
    QByteArray buffer(qsizetype(size), '\0');
    const int rc = compress(reinterpret_cast<Bytef *>(buffer.data()), &size,
                            reinterpret_cast<const Bytef *>(source.constData()), uLong(n));
    if (rc != Z_OK)
        raiseCompress(rc);
    return QByteArray::number(n) + ':' + buffer.left(qsizetype(size));
}

double StatedLength(const QByteArray &compressed)
{
    // The length is the number the text starts with.
    qsizetype headerEnd = compressed.indexOf(':');
    if (headerEnd < 0 || headerEnd > 64)
        headerEnd = qMin<qsizetype>(compressed.size(), 64);
    return VB::RoundHalfEven(VB::Val(QString::fromLatin1(compressed.left(headerEnd))));
}

bool CouldHold(const QByteArray &compressed, double length)
{
    return length <= (double(compressed.size()) + kRatioSlack) * kLargestRatio;
}

QString UncompressString(const QByteArray &compressed)
{
    return Codec1252::toUnicode(UncompressBytes(compressed));
}

QByteArray UncompressBytes(const QByteArray &compressed)
{
    if (compressed.isEmpty())
        return QByteArray();

    // The data starts right after the length's digits and the one separator, wherever the
    // colon really is.
    const double header = StatedLength(compressed);
    if (header < 0 || header > kLargestText || !CouldHold(compressed, header))
        raiseUncompress(Z_DATA_ERROR);
    const qsizetype n = qsizetype(header);
    const qsizetype dataStart = QByteArray::number(qint64(n)).size() + 1;
    const QByteArray data = compressed.mid(qMin(dataStart, compressed.size()));

    QByteArray buffer(n, ' ');
    uLongf size = uLongf(n);
    const int rc = uncompress(reinterpret_cast<Bytef *>(buffer.data()), &size,
                              reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()));
    if (rc != Z_OK)
        raiseUncompress(rc);
    return buffer;
}

}
