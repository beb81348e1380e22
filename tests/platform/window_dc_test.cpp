/*
 * Paints into QImage targets and reads the pixels back, then does the same with a live control
 * that paints itself. The first three tests need no window: they keep the contexts in an inner
 * block, because a CMemDC hands its picture to the target only when it is destroyed, and the
 * pixels are read after that. The last test opens a dialog through DriveModal, where BarDialog
 * binds a PaintedBar to a control and the bar counts its own paints.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <set>

#include "platform/window/controls.h"
#include "platform/window/dc.h"
#include "platform/window/dialog.h"
#include "platform/window/fonts_icons.h"
#include "platform/window/test_seams.h"
#include "res/dialog_resources.h"

namespace {

QColor At(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

TEST(WindowDc, MemDcPaintsOffscreenAndCopiesItsClipBoxInOnePiece)
{
    QImage target(40, 20, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        // The context may touch only x 10 to 29, so just the middle of the 40 pixel wide fills
        // below can land in the target.
        CDC dc(&target, CRect(10, 0, 30, 20));
        {
            CMemDC mem(&dc);
            CRect box;
            mem.GetClipBox(&box);
            EXPECT_EQ(box, CRect(10, 0, 30, 20));
            mem.FillSolidRect(CRect(0, 0, 40, 20), RGB(0, 0, 255));
            // Covers the blue from x = 20 on, so pixel 15 ends blue and pixel 25 red.
            mem.FillSolidRect(CRect(20, 0, 40, 20), RGB(255, 0, 0));
            EXPECT_EQ(At(target, 15, 5), QColor(Qt::white));  // nothing reaches the target yet
        }
    }
    EXPECT_EQ(At(target, 5, 5), QColor(Qt::white));  // outside the clip box
    EXPECT_EQ(At(target, 15, 5), QColor(Qt::blue));
    EXPECT_EQ(At(target, 25, 5), QColor(Qt::red));
    EXPECT_EQ(At(target, 35, 5), QColor(Qt::white));
}

TEST(WindowDc, ClippedTextChangesColourExactlyAtTheClipEdge)
{
    QImage target(120, 30, QImage::Format_ARGB32);
    target.fill(Qt::black);
    {
        CDC dc(&target);
        CFont font;
        // The size is in tenths of a point, so 200 means 20 points.
        ASSERT_TRUE(font.CreatePointFont(200, "DejaVu Sans"));
        CFont* previous = dc.SelectObject(&font);
        ASSERT_NE(previous, nullptr);
        // SelectObject returns the font that was selected until then, so putting the previous one
        // back must yield &font.
        EXPECT_EQ(dc.SelectObject(previous), &font);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        // Both draws centre the same text in this full rectangle, so their glyphs coincide and
        // only the clip decides which colour a pixel gets.
        CRect all(0, 0, 120, 30);
        dc.IntersectClipRect(CRect(0, 0, 60, 30));
        dc.SetTextColor(RGB(255, 0, 0));
        dc.DrawText("MMMMMMMM", &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // A null region lifts the clip. Without this the next IntersectClipRect would meet the old
        // 0 to 59 range and leave nothing to draw in.
        dc.SelectClipRgn(nullptr);
        dc.IntersectClipRect(CRect(60, 0, 120, 30));
        dc.SetTextColor(RGB(0, 255, 0));
        dc.DrawText("MMMMMMMM", &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    auto hasColour = [&](int from, int to, auto test) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 30; ++y)
                if (test(At(target, x, y))) return true;
        return false;
    };
    // Over black, a partly covered edge pixel only dims its one channel, so the other can be
    // required to be exactly 0.
    auto red = [](QColor c) { return c.red() > 128 && c.green() == 0; };
    auto green = [](QColor c) { return c.green() > 128 && c.red() == 0; };
    EXPECT_TRUE(hasColour(0, 60, red));
    EXPECT_FALSE(hasColour(0, 60, green));
    EXPECT_TRUE(hasColour(60, 120, green));
    EXPECT_FALSE(hasColour(60, 120, red));
}

// On a screen scaled by two, each point is 2 x 2 pixels. Text painted through an
// off-screen bitmap of points would reach the screen as whole 2 x 2 blocks
// (blurred or blocky); painted with the screen's pixels, its edges fall inside blocks.
// An icon enlarged smoothly would show colours it does not have.
TEST(WindowDc, OnAScaledScreenTextUsesEveryPixelAndIconsKeepTheirColours)
{
    // 240 x 80 pixels at ratio 2 are 120 x 40 points. The drawing calls take points, the loops
    // below take pixels.
    QImage target(240, 80, QImage::Format_ARGB32);
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::black);
    {
        CDC dc(&target);
        CMemDC mem(&dc);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(120, "DejaVu Sans"));
        mem.SelectObject(&font);
        mem.SetBkMode(TRANSPARENT);
        mem.SetTextColor(RGB(255, 255, 255));
        CRect text(0, 0, 80, 40);
        mem.DrawText("Ready 42%", &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        mem.DrawIcon(84, 4, LoadIcon(128));
    }

    int splitBlocks = 0;
    // The text rectangle covers pixels 0 to 159 across. Steps of two keep each block on one point,
    // so four unequal pixels mean drawing finer than a point.
    for (int y = 0; y + 1 < 80; y += 2)
        for (int x = 0; x + 1 < 160; x += 2) {
            const QRgb corner = target.pixel(x, y);
            if (target.pixel(x + 1, y) != corner || target.pixel(x, y + 1) != corner ||
                target.pixel(x + 1, y + 1) != corner)
                ++splitBlocks;
        }
    EXPECT_GT(splitBlocks, 20) << "the text was drawn with points, not pixels";

    const QImage icon(LoadIcon(128)->xpm);
    // Alpha is forced to 255 here and in the check below, so that only the colours are compared.
    std::set<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == 255) colours.insert(icon.pixel(x, y) | 0xff000000);
    colours.insert(qRgb(0, 0, 0));  // the background through transparent pixels
    // Point (84, 4) is pixel (168, 8), and 64 pixels are 32 points.
    for (int y = 8; y < 8 + 64; ++y)
        for (int x = 168; x < 168 + 64; ++x)
            ASSERT_TRUE(colours.count(target.pixel(x, y) | 0xff000000))
                << "a blended colour at pixel " << x << "," << y;
}

// A progress bar that paints itself, as the program's own does.
class PaintedBar : public CProgressCtrl {
public:
    int paints = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Answered here and not passed on, so the base class does not handle the paint as well.
        if (message == WM_PAINT) {
            OnPaint();
            return 0;
        }
        return CProgressCtrl::WindowProc(message, wParam, lParam);
    }
    void OnPaint() override
    {
        ++paints;
        // Declared before the CMemDC that draws through it, and so destroyed after it.
        CPaintDC dc(this);
        CMemDC mem(&dc);
        CRect client;
        GetClientRect(&client);
        mem.FillSolidRect(client, RGB(49, 61, 79));
    }
};

class BarDialog : public CDialog {
public:
    BarDialog() : CDialog(102) {}
    PaintedBar bar;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1000, bar); }
};

TEST(WindowDc, ControlPaintsThroughItsPaintContextAndRepaintsOnlyWhenInvalid)
{
    BarDialog dialog;
    DriveModal(dialog, [&](CDialog&) {
        // Grabbing renders the widget and can itself cause a paint, so the count is read only
        // afterwards.
        const QImage picture = dialog.bar.GetWidget()->grab().toImage();
        EXPECT_EQ(At(picture, picture.width() / 2, picture.height() / 2), QColor(49, 61, 79));
        const int before = dialog.bar.paints;
        dialog.bar.UpdateWindow();
        EXPECT_EQ(dialog.bar.paints, before);
        EXPECT_FALSE(dialog.bar.GetUpdateRect());
        // Invalidate only marks the area. The paint itself comes with UpdateWindow, once, and
        // clears the mark.
        dialog.bar.Invalidate();
        EXPECT_TRUE(dialog.bar.GetUpdateRect());
        dialog.bar.UpdateWindow();
        EXPECT_EQ(dialog.bar.paints, before + 1);
        EXPECT_FALSE(dialog.bar.GetUpdateRect());
    });
}

}  // namespace
