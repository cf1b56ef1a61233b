#include "platform/Codec1252.h"

#include <QHash>

namespace {

// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined, which map to the
// C1 control of the same value so that any byte reads back unchanged.
const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t decodeByte(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
        return kHigh[b - 0x80];
    return b;
}

const QHash<char16_t, char> &reverseTable()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] != 0)
                t.insert(kHigh[i], char(0x80 + i));
        return t;
    }();
    return table;
}

int encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c >= 0x80 && c <= 0x9F)
        return kHigh[c - 0x80] == 0 ? int(c) : -1;
    auto it = reverseTable().constFind(c);
    return it == reverseTable().constEnd() ? -1 : int(static_cast<unsigned char>(*it));
}

}

namespace Codec1252 {

QString toUnicode(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(decodeByte(static_cast<unsigned char>(bytes[i])));
    return out;
}

QByteArray fromUnicode(const QString &text)
{
    QByteArray out;
    out.resize(text.size());
    char *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = encodeChar(text[i].unicode());
        d[i] = b < 0 ? '?' : char(b);
    }
    return out;
}

bool canEncode(QChar c)
{
    return encodeChar(c.unicode()) >= 0;
}

}
