/*
 * Checks the Windows-1252 codec both ways: on chosen bytes, on all 256 byte values, and on a
 * character the code page lacks.
 */
#include "platform/Codec1252.h"

#include <gtest/gtest.h>

TEST(Codec1252, MapsTheHighRangeBothWays)
{
    // 0x81 has no character in Windows-1252 and maps to U+0081, so it too survives the way back.
    const struct { unsigned char byte; char16_t ch; } cases[] = {
        {0x80, 0x20AC}, {0x93, 0x201C}, {0x99, 0x2122}, {0xE9, 0x00E9}, {0x41, 'A'}, {0x81, 0x0081}, {0xFF, 0x00FF}};
    for (const auto &c : cases) {
        const QString s = Codec1252::toUnicode(QByteArray(1, char(c.byte)));
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s[0].unicode(), c.ch) << int(c.byte);
        EXPECT_EQ(Codec1252::fromUnicode(s), QByteArray(1, char(c.byte)));
    }
}

TEST(Codec1252, EveryByteRoundTripsAndForeignCharactersBecomeQuestionMarks)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(Codec1252::fromUnicode(Codec1252::toUnicode(all)), all);
    EXPECT_EQ(Codec1252::fromUnicode(QString::fromUtf8("a\u4e2db")), QByteArray("a?b"));
    EXPECT_FALSE(Codec1252::canEncode(QChar(0x4e2d)));
}
