/*
 * Registers and removes a font file by its path and loads icons by number, with failures reported
 * as 0, FALSE or nullptr.
 */
#include <gtest/gtest.h>

#include "platform/window/fonts_icons.h"

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(WindowFonts, FontFileIsAddedOnceAndRemovedByItsPath)
{
    EXPECT_EQ(AddFontResource("/nonexistent/Fragora.ttf"), 0);
    EXPECT_FALSE(RemoveFontResource("/nonexistent/Fragora.ttf"));

    ASSERT_EQ(AddFontResource(kDejaVu), 1);
    EXPECT_TRUE(RemoveFontResource(kDejaVu));
    // The single registration is already gone, so a second removal fails.
    EXPECT_FALSE(RemoveFontResource(kDejaVu));
}

TEST(WindowFonts, ProgramIconsLoadByNumber)
{
    EXPECT_NE(LoadIcon(128), nullptr);
    EXPECT_NE(LoadIcon(144), nullptr);
    EXPECT_EQ(LoadIcon(1), nullptr);
}

}  // namespace
