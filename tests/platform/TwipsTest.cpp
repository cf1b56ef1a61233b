/*
 * Converts twips and pixels at 15 twips a pixel, then at 12 after the override, which therefore
 * comes last.
 */
#include "platform/Twips.h"

#include <gtest/gtest.h>

TEST(Twips, FifteenTwipsAPixelAt96Dpi)
{
    EXPECT_DOUBLE_EQ(Twips::perPixelX(), 15.0);
    EXPECT_EQ(Twips::toPixelsX(2550), 170);
    EXPECT_EQ(Twips::fromPixelsY(100), 1500);
    Twips::overrideDpi(120);
    EXPECT_DOUBLE_EQ(Twips::perPixelY(), 12.0);
    EXPECT_EQ(Twips::toPixels(QRect(1200, 2400, 120, 240)), QRect(100, 200, 10, 20));
}
