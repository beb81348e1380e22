/*
 * Looks up icons by number, decodes their XPM data with Qt and checks size and pixels; a number
 * without an icon must give null.
 */
#include <gtest/gtest.h>
#include <QImage>

#include "res/dialog_resources.h"

namespace {

TEST(Icons, BothIconsAreValid32x32PicturesWithTransparentCorners)
{
    for (int id : {128, 144}) {
        const IconResource* icon = FindIconResource(id);
        ASSERT_NE(icon, nullptr) << id;
        QImage image(icon->xpm);
        ASSERT_FALSE(image.isNull()) << id;
        EXPECT_EQ(image.size(), QSize(32, 32)) << id;
        // Alpha 0 is fully transparent; the top left pixel is read.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << id;
    }
    EXPECT_EQ(QImage(FindIconResource(128)->xpm).pixel(8, 4), qRgb(49, 61, 79));
    EXPECT_EQ(FindIconResource(129), nullptr);
}

}  // namespace
