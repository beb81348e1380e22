/*
 * Checks that a byte count becomes whole kilobytes, rounded down, with dots between groups of
 * three digits: 1234567 bytes are 1205.6 KB, shown as "1.205".
 */
#include "ui/size_format.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatSizeKB, WholeKilobytesWithDotsBetweenGroupsOfThree)
{
    const struct {
        std::uint32_t bytes;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1023, "0"},
        {1024, "1"},
        {999 * 1024 + 1023, "999"},
        {1000 * 1024, "1.000"},
        {1234567, "1.205"},
        {999999u * 1024, "999.999"},
        {1000000u * 1024, "1.000.000"},
        {0xFFFFFFFFu, "4.194.303"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSizeKB(c.bytes), c.text) << c.bytes;
}

}  // namespace
