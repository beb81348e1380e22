/*
 * Checks the colour a whole-number skill is shown in, and how that number is read from a skill
 * text.
 */
#include "stats/skill_colour.h"

#include <gtest/gtest.h>

namespace {

// Red sits in the lowest byte: Rgb(255, 196, 96) is 0x60C4FF.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

// Zero has a grey of its own, while negative skills share the band of 1 to 50.
TEST(SkillColour, BandsAtTheirEdges)
{
    const struct {
        int skill;
        std::uint32_t colour;
    } cases[] = {
        {0, Rgb(128, 128, 128)},   {-100, Rgb(255, 128, 128)}, {1, Rgb(255, 128, 128)},
        {50, Rgb(255, 128, 128)},  {51, Rgb(255, 196, 96)},    {70, Rgb(255, 196, 96)},
        {71, Rgb(255, 255, 96)},   {80, Rgb(255, 255, 96)},    {81, Rgb(128, 255, 96)},
        {90, Rgb(128, 255, 96)},   {91, Rgb(128, 255, 224)},   {99, Rgb(128, 255, 224)},
        {100, Rgb(255, 255, 255)},
    };
    for (const auto& c : cases) EXPECT_EQ(SkillColour(c.skill), c.colour) << c.skill;
}

// The fraction is cut, not rounded, so "66.7" gives 66. Text without a leading number gives 0, and
// a number too large for an int stops at the largest one.
TEST(SkillColour, SkillTextReadsSignAndLeadingDigitsOnly)
{
    const struct {
        const char* text;
        int skill;
    } cases[] = {
        {"66.7", 66}, {"0.9", 0},     {"-100.0", -100},
        {"", 0},      {"100.0", 100}, {" 42", 42},
        {"+7", 7},    {"abc", 0},     {"99999999999", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(SkillFromText(c.text), c.skill) << '"' << c.text << '"';
}

}  // namespace
