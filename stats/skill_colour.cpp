#include "stats/skill_colour.h"

#include <climits>
#include <cstdlib>
#include <iterator>

namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

// The colours of skills from 50 % or less up to 99 %, each up to its highest skill.
struct SkillBand {
    int highest;
    std::uint32_t colour;
    const char* name;
};
constexpr SkillBand kBands[] = {
    {50, Rgb(255, 128, 128), "red"},       {70, Rgb(255, 196, 96), "orange"},
    {80, Rgb(255, 255, 96), "yellow"},     {90, Rgb(128, 255, 96), "green"},
    {99, Rgb(128, 255, 224), "turquoise"},
};
constexpr std::uint32_t kNoSkillColour = Rgb(128, 128, 128);
constexpr std::uint32_t kFullSkillColour = Rgb(255, 255, 255);

}  // namespace

std::uint32_t SkillColour(int skill)
{
    if (skill == 0) return kNoSkillColour;
    for (const SkillBand& band : kBands) {
        if (skill <= band.highest) return band.colour;
    }
    return kFullSkillColour;
}

CString SkillColourLegend(const char* whose)
{
    CString legend = CString("Row colours, by ") + whose + " skill:\n";
    // Highest first, as the sorted lists show them.
    for (int i = static_cast<int>(std::size(kBands)) - 1; i > 0; --i) {
        legend += FormatString("%s %d to %d %%\n", kBands[i].name, kBands[i - 1].highest + 1,
                               kBands[i].highest);
    }
    legend += FormatString("%s %d %% or less\n", kBands[0].name, kBands[0].highest);
    return legend + "plain: 100 %, or no player chosen\ndimmed: nothing counted (yet)";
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
