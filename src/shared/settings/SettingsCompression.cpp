/*
 * Wraps zlib's one-call functions for settings text. compress() puts the text's byte count in
 * front of the stream, and uncompress() relies on that count to size its output before it inflates
 * anything. Failures of either leave through raise() as a BvnError, and no state is kept between
 * calls.
 */
#include "shared/settings/SettingsCompression.h"

#include "platform/BvnError.h"
#include "platform/VBCompat.h"

#include <zlib.h>

#include <cmath>

namespace SettingsCompression {

namespace {

constexpr long kErrorBase = -2147221504L; // 0x80040000, the base of application errors

// A stream cannot inflate to more than about 1032 times its size; a header claiming far more
// is damage, and believing it would mean allocating gigabytes.
constexpr qint64 kMaxRatio = 1100;

// Adds the size of the zlib code to the base: Z_DATA_ERROR is -3, so it is reported as
// -2147221501. With a null `corrupt`, a data error gets the `unknown` text.
[[noreturn]] void raise(int code, const char *source, const char *insufficientSpace, const char *memory,
                        const char *corrupt, const char *unknown)
{
    const char *text = unknown;
    if (code == Z_BUF_ERROR)
        text = insufficientSpace;
    else if (code == Z_MEM_ERROR)
        text = memory;
    else if (code == Z_DATA_ERROR && corrupt)
        text = corrupt;
    throw BvnError(kErrorBase + std::abs(code), QString::fromLatin1(text), QString::fromLatin1(source));
}

}

QByteArray compress(const QByteArray &text)
{
    const qint64 n = text.size();
    // Room for data that does not shrink: 1000 bytes get 1010 + 13 = 1023, and an empty text still
    // gets 13 for the stream's own framing.
    uLongf size = uLongf(VB::RoundHalfEven(double(n) * 1.01 + 13));
    QByteArray buffer(qsizetype(size), '\0');
    const int rc = ::compress(reinterpret_cast<Bytef *>(buffer.data()), &size,
                              reinterpret_cast<const Bytef *>(text.constData()), uLong(n));
    if (rc != Z_OK)
        raise(rc, "CompressString", "Insufficient space in output buffer to compress string",
              "Insufficient memory to compress string", nullptr, "Unknown error during compress operation");
    // zlib has replaced the room offered in `size` with the bytes it wrote.
    buffer.truncate(qsizetype(size));
    return QByteArray::number(n) + ':' + buffer;
}

QByteArray uncompress(const QByteArray &compressed)
{
    if (compressed.isEmpty())
        return QByteArray();
    qsizetype digits = 0;
    while (digits < compressed.size() && compressed.at(digits) >= '0' && compressed.at(digits) <= '9')
        ++digits;
    const char *source = "UncompressString";
    const char *corrupt = "Cannot uncompress corrupt data";
    bool ok = digits > 0;
    const qint64 n = ok ? compressed.left(digits).toLongLong(&ok) : 0;
    // Digits too many for 64 bits end here. Z_DATA_ERROR picks only the `corrupt` text, so the
    // others stay empty.
    if (digits > 0 && !ok)
        raise(Z_DATA_ERROR, source, "", "", corrupt, "");
    // The data starts right after the digits of n and one separator.
    const qsizetype start = QByteArray::number(n).size() + 1;
    const QByteArray data = start <= compressed.size() ? compressed.mid(start) : QByteArray();
    // Checked before the buffer is allocated. The 64 gives short streams slack: 10 bytes of data
    // may claim up to 74 * 1100 = 81400.
    if (n > (qint64(data.size()) + 64) * kMaxRatio)
        raise(Z_DATA_ERROR, source, "", "", corrupt, "");
    // The blanks are the padding: `size` is not read after the call, so the result keeps n bytes
    // even when the stream yields fewer. One that yields more fails with Z_BUF_ERROR.
    QByteArray buffer(qsizetype(n), ' ');
    uLongf size = uLongf(n);
    const int rc = ::uncompress(reinterpret_cast<Bytef *>(buffer.data()), &size,
                                reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()));
    if (rc != Z_OK)
        raise(rc, source, "Insufficient space in output buffer to uncompress string",
              "Insufficient memory to uncompress string", corrupt, "Unknown error during uncompress operation");
    return buffer;
}

}
