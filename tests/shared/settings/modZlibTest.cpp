#include "shared/settings/modZlib.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QString everyCharacter()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return Codec1252::toUnicode(bytes);
}

QString noise(int length)
{
    QByteArray bytes(length, '\0');
    QRandomGenerator gen(length);
    for (char &c : bytes)
        c = char(gen.bounded(256));
    return Codec1252::toUnicode(bytes);
}

void expectError(const QByteArray &compressed, long number, const char *description)
{
    try {
        modZlib::UncompressString(compressed);
        ADD_FAILURE() << "no error for " << compressed.toHex().constData();
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), number);
        EXPECT_EQ(e.description().toStdString(), description);
        EXPECT_EQ(e.source().toStdString(), "UncompressString");
    }
}

}

TEST(modZlib, RoundTripsTextsOfEveryKind)
{
    const QString cases[] = {
        QString(),
        QStringLiteral("a"),
        QString(QChar(0)) + QChar(2) + QChar(31) + QStringLiteral("settings\x02value\x00") + QChar(0),
        everyCharacter(),
        QString(5000, 'x'),
        QStringLiteral("Price \u20AC 5, caf\u00E9"),
        noise(100),
        noise(1000),
        noise(100000),
    };
    for (const QString &text : cases) {
        const QByteArray packed = modZlib::CompressString(text);
        EXPECT_TRUE(packed.startsWith(QByteArray::number(text.size()) + ':')) << packed.left(12).constData();
        EXPECT_TRUE(modZlib::UncompressString(packed) == text) << "length " << text.size();
    }
}

TEST(modZlib, WritesTheLengthColonAndZlibStream)
{
    EXPECT_EQ(modZlib::CompressString(QString()), QByteArray("0:") + QByteArray::fromHex("789c030000000001"));
    EXPECT_EQ(modZlib::CompressString(QStringLiteral("hello")),
              QByteArray("5:") + QByteArray::fromHex("789ccb48cdc9c90700062c0215"));
    // Numbers and other values are compressed as their text.
    EXPECT_EQ(modZlib::UncompressString(modZlib::CompressString(42)), QStringLiteral("42"));
    // One byte per character in the file: the euro sign is 0x80 in the stream's text.
    const QByteArray euro = modZlib::CompressString(QStringLiteral("\u20AC"));
    EXPECT_TRUE(euro.startsWith("1:"));
    EXPECT_EQ(modZlib::UncompressString(QByteArray("1:") + euro.mid(2)), QStringLiteral("\u20AC"));
}

TEST(modZlib, UncompressKeepsTheLengthTheHeaderStates)
{
    const QByteArray stream = QByteArray::fromHex("789ccb48cdc9c90700062c0215"); // "hello"
    EXPECT_EQ(modZlib::UncompressString(QByteArray()), QString());
    EXPECT_EQ(modZlib::UncompressString("8:" + stream), QStringLiteral("hello   "));
    expectError("4:" + stream, modZlib::ErrBufferTooSmall, "Insufficient space in output buffer to uncompress string");
    // A text without a leading number reads as length 0.
    EXPECT_EQ(modZlib::UncompressString("x:" + QByteArray::fromHex("789c030000000001")), QString());
}

TEST(modZlib, DamagedDataFails)
{
    QByteArray damaged = modZlib::CompressString(QStringLiteral("some settings text"));
    damaged[4] = char(damaged[4] ^ 0x5A);
    expectError(damaged, modZlib::ErrCorruptData, "Cannot uncompress corrupt data");
    expectError("12:not a zlib stream", modZlib::ErrCorruptData, "Cannot uncompress corrupt data");
    expectError("-5:" + QByteArray::fromHex("789c030000000001"), modZlib::ErrCorruptData,
                "Cannot uncompress corrupt data");
}

TEST(modZlib, AHeaderBeyondWhatTheDataCouldHoldIsRefusedBeforeAllocating)
{
    const QByteArray empty = QByteArray::fromHex("789c030000000001");
    // No stream of a few bytes inflates to megabytes: damage, not a text to pad with blanks.
    expectError("99999999999:" + empty, modZlib::ErrCorruptData, "Cannot uncompress corrupt data");
    expectError("100000:" + empty, modZlib::ErrCorruptData, "Cannot uncompress corrupt data");
    // Within what the data could hold, the header still rules and the rest is blanks.
    EXPECT_EQ(modZlib::UncompressString("50000:" + empty), QString(50000, ' '));
    // Data enough for the claim, but a claim beyond any settings text: damage, refused at once
    // (a megabyte file claiming a thousand megabytes once took half a minute and gigabytes).
    const QByteArray bulk(1 << 20, 'x');
    for (const char *claim : {"1100000000:", "1000000000:", "16777217:"}) {
        QElapsedTimer clock;
        clock.start();
        expectError(claim + bulk, modZlib::ErrCorruptData, "Cannot uncompress corrupt data");
        EXPECT_LT(clock.elapsed(), 1000) << claim;
    }
    // A stream that really inflates beyond what a settings text may hold is refused all the
    // same; the largest text allowed still comes back.
    const QString largest(modZlib::LargestText, 'x');
    expectError(modZlib::CompressString(largest + 'x'), modZlib::ErrCorruptData, "Cannot uncompress corrupt data");
    EXPECT_EQ(modZlib::UncompressString(modZlib::CompressString(largest)).size(), largest.size());
}
