/*
 * Computes with colours whose red sits in the lowest byte. Luminance is built from the three
 * channels, the contrast ratio from two luminances, and the choice of a text colour from two
 * ratios; mixing works on the raw channel values instead.
 */
#include "platform/colour_contrast.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

int Channel(std::uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

// A channel of the sRGB colour space turned back into light intensity.
double LinearChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(std::uint32_t colour)
{
    // Shift 0 is red, 8 green and 16 blue, so the weights follow that order: 0x0000FF, pure red,
    // gives 0.2126.
    return 0.2126 * LinearChannel(Channel(colour, 0)) +
           0.7152 * LinearChannel(Channel(colour, 8)) + 0.0722 * LinearChannel(Channel(colour, 16));
}

double ContrastRatio(std::uint32_t a, std::uint32_t b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t ReadableTextOn(std::uint32_t background)
{
    // On a tie black wins.
    return ContrastRatio(kBlack, background) >= ContrastRatio(kWhite, background) ? kBlack : kWhite;
}

std::uint32_t MixColours(std::uint32_t a, std::uint32_t b, double share)
{
    std::uint32_t mixed = 0;
    for (int shift : {0, 8, 16}) {
        // Half of 255 and half of 0 is 127.5, stored as 128. A share outside 0 to 1 could push a
        // value past its eight bits into the next channel.
        const double value = share * Channel(a, shift) + (1 - share) * Channel(b, shift);
        mixed |= static_cast<std::uint32_t>(std::lround(value)) << shift;
    }
    return mixed;
}
