// What a widget's pixels show: the colour that covers most of an area (its
// background) and the pixel that stands out most against it (its text), with the
// contrast between the two.
#pragma once

#include <QImage>
#include <QRect>
#include <map>

#include "platform/colour_contrast.h"

inline std::uint32_t ColourValue(QRgb rgb)
{
    return static_cast<std::uint32_t>(qRed(rgb)) | (static_cast<std::uint32_t>(qGreen(rgb)) << 8) |
           (static_cast<std::uint32_t>(qBlue(rgb)) << 16);
}

struct DrawnColours {
    QRgb background = 0;
    QRgb text = 0;
    double contrast = 1;
};

inline DrawnColours DrawnColoursIn(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    }
    DrawnColours drawn;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            drawn.background = colour;
        }
    }
    drawn.text = drawn.background;
    for (const auto& [colour, count] : counts) {
        const double contrast = ContrastRatio(ColourValue(colour), ColourValue(drawn.background));
        if (contrast > drawn.contrast) {
            drawn.contrast = contrast;
            drawn.text = colour;
        }
    }
    return drawn;
}
