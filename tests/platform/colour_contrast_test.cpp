/*
 * Checks contrast ratios, the choice of black or white text for a background, and colour mixing,
 * all on packed colour values.
 */
#include "platform/colour_contrast.h"

#include <gtest/gtest.h>

namespace {

// Red sits in the lowest byte: Rgb(255, 255, 96) is 0x60FFFF.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

TEST(ColourContrast, RatiosAndTheTextThatReads)
{
    EXPECT_DOUBLE_EQ(ContrastRatio(Rgb(0, 0, 0), Rgb(255, 255, 255)), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(Rgb(49, 61, 79), Rgb(49, 61, 79)), 1.0);
    // Green weighs most, blue least: pure green on black reads, pure blue hardly.
    EXPECT_NEAR(ContrastRatio(Rgb(0, 255, 0), Rgb(0, 0, 0)), 15.3, 0.1);
    EXPECT_NEAR(ContrastRatio(Rgb(0, 0, 255), Rgb(0, 0, 0)), 2.44, 0.01);
    EXPECT_EQ(ContrastRatio(Rgb(255, 128, 128), Rgb(0, 0, 0)),
              ContrastRatio(Rgb(0, 0, 0), Rgb(255, 128, 128)));

    EXPECT_EQ(ReadableTextOn(Rgb(255, 255, 96)), Rgb(0, 0, 0));
    EXPECT_EQ(ReadableTextOn(Rgb(49, 61, 79)), Rgb(255, 255, 255));
    // The weight belongs to the first colour: 255 * 0.6 = 153, 255 * 0.4 = 102, 100 * 0.6 = 60.
    EXPECT_EQ(MixColours(Rgb(255, 0, 100), Rgb(0, 255, 0), 0.6), Rgb(153, 102, 60));
}

}  // namespace
