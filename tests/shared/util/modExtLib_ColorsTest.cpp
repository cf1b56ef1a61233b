/*
 * Checks the conversions between a packed colour number, its red, green and blue parts, six-digit
 * hex text and QColor. Most checks are tables of plain values. The system colour test first
 * installs its own application palette through ScopedPalette, so the expected numbers don't depend
 * on the desktop theme, and the previous palette returns when the test ends. QApplication's
 * palette is the one state these tests share.
 */
#include "shared/util/modExtLib_Colors.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace modExtLib;

namespace {

// The highest bit set, which reads as negative in a signed 32-bit number. The system colour test
// adds an index to it, as in kSystem + 5.
constexpr qint32 kSystem = qint32(0x80000000);

// Puts a palette in place for one test and the old one back.
struct ScopedPalette {
    // The member initialiser runs before the constructor body, so this copy is taken before the
    // new palette is set.
    QPalette old = QApplication::palette();
    explicit ScopedPalette(const QPalette &p) { QApplication::setPalette(p); }
    ~ScopedPalette() { QApplication::setPalette(old); }
};

}

TEST(modExtLib_Colors, ComponentsAndHexText)
{
    // Red sits in the lowest byte and blue in the third, while hex text starts with red. So
    // 0x0A0B0C has red 0x0C and reads "0C0B0A".
    const struct { qint32 colour; int r, g, b; const char *hex; } cases[] = {
        {0, 0, 0, 0, "000000"},
        {255, 255, 0, 0, "FF0000"},
        {65280, 0, 255, 0, "00FF00"},
        {16711680, 0, 0, 255, "0000FF"},
        {16777215, 255, 255, 255, "FFFFFF"},
        {0x0A0B0C, 0x0C, 0x0B, 0x0A, "0C0B0A"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetRed(c.colour), c.r) << c.colour;
        EXPECT_EQ(GetGreen(c.colour), c.g) << c.colour;
        EXPECT_EQ(GetBlue(c.colour), c.b) << c.colour;
        EXPECT_EQ(ColorToHex(c.colour), QString::fromLatin1(c.hex)) << c.colour;
        EXPECT_EQ(HexToColor(QString::fromLatin1(c.hex)), c.colour) << c.hex;
    }
    // Lower-case digits count too: red 255 + green 128 * 256 = 33023, which is 0x0080FF.
    EXPECT_EQ(HexToColor(QStringLiteral("ff8000")), 0x0080FF);
}

TEST(modExtLib_Colors, HexPairsCountOtherCharactersAsZero)
{
    // "G1" keeps the 1 and "1G" gives 1 * 16 = 16. A lone "F" gives 255, not 15.
    const struct { const char *pair; qint32 value; } cases[] = {
        {"ff", 255}, {"FF", 255}, {"00", 0}, {"1a", 26}, {"G1", 1}, {"1G", 16}, {"", 0}, {"F", 255},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HexPairToByte(QString::fromLatin1(c.pair)), c.value) << c.pair;
}

TEST(modExtLib_Colors, HexColourTest)
{
    for (const char *yes : {"abc123", "FFFFFF", "000000"})
        EXPECT_TRUE(IsHexColor(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"", "#FFFFFF", "FFFFF", "FFFFFFF", "GGGGGG", "12 456"})
        EXPECT_FALSE(IsHexColor(QString::fromLatin1(no))) << no;
    EXPECT_FALSE(IsHexColor(QString::fromUtf8("ＦＦＦＦＦＦ"))); // full-width letters are no digits
}

TEST(modExtLib_Colors, SystemColoursFollowThePaletteOfTheMoment)
{
    QPalette p = QApplication::palette();
    // Only the Active group is changed, so the expected values hold only if the lookup reads that
    // group.
    p.setColor(QPalette::Active, QPalette::Base, QColor(0x12, 0x34, 0x56));
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(0xAB, 0xCD, 0xEF));
    ScopedPalette scoped(p);

    const qint32 windowBackground = kSystem + 5;
    EXPECT_EQ(GetRed(windowBackground), 0x12);
    EXPECT_EQ(GetGreen(windowBackground), 0x34);
    EXPECT_EQ(GetBlue(windowBackground), 0x56);
    EXPECT_EQ(ColorToHex(windowBackground), "123456");
    EXPECT_EQ(ColorToHex(kSystem + 13), "ABCDEF");

    // Starts as true, so the first EXPECT_FALSE proves that the call wrote to it.
    bool ok = true;
    EXPECT_EQ(ResolveSystemColor(kSystem + 25, &ok), 0); // an index the window system never had
    EXPECT_FALSE(ok);
    EXPECT_EQ(ResolveSystemColor(kSystem + 200, &ok), 0);
    EXPECT_FALSE(ok);
    // A value without the high bit comes back as it is and counts as resolved.
    EXPECT_EQ(ResolveSystemColor(0x123456, &ok), 0x123456);
    EXPECT_TRUE(ok);
}

TEST(modExtLib_Colors, QColorRoundTrip)
{
    EXPECT_EQ(ColorFromQColor(QColor(1, 2, 3)), 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(ColorToQColor(1 + 2 * 256 + 3 * 65536), QColor(1, 2, 3));
}
