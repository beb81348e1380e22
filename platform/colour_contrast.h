// How well one colour stands out against another, so that text in a given colour
// stays readable on whatever background the desktop's palette gives.
#pragma once

#include <cstdint>

// Colours are Windows colour values, 0x00BBGGRR.

// The colour's relative luminance (0 black .. 1 white), as the web's accessibility
// guidelines measure it.
double RelativeLuminance(std::uint32_t colour);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(std::uint32_t a, std::uint32_t b);

// The contrast from which normal-sized text reads well.
constexpr double kReadableContrast = 4.5;

// Black or white, whichever stands out more against `background`.
std::uint32_t ReadableTextOn(std::uint32_t background);

// `share` (0 to 1) of colour a, the rest of colour b.
std::uint32_t MixColours(std::uint32_t a, std::uint32_t b, double share);
