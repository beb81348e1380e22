#include "stats/skill_colour.h"

#include <climits>
#include <cstdlib>

namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

}  // namespace

std::uint32_t SkillColour(int skill)
{
    if (skill == 0) return Rgb(128, 128, 128);
    if (skill <= 50) return Rgb(255, 128, 128);
    if (skill <= 70) return Rgb(255, 196, 96);
    if (skill <= 80) return Rgb(255, 255, 96);
    if (skill <= 90) return Rgb(128, 255, 96);
    if (skill <= 99) return Rgb(128, 255, 224);
    return Rgb(255, 255, 255);
}

int SkillFromText(const CString& text)
{
    // strtol rather than atoi: an out-of-range number is clamped instead of
    // being undefined.
    long value = std::strtol(text.GetString(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}
