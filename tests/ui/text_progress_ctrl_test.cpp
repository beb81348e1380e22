/*
 * Checks a progress control that answers the progress messages itself and paints its bar and
 * caption onto a QProgressBar. SetUp attaches and shows the bar and waits until no paint is
 * pending, so that later checks of the update rectangle and the paint counter speak only of what
 * the test did. For the drawing tests, Show sets colours, caption and position, and Grab turns the
 * widget into an image that is compared pixel by pixel with the expected edge.
 */
#include "ui/text_progress_ctrl.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QProgressBar>

#include "platform/window/test_seams.h"

namespace {

constexpr COLORREF kBar = RGB(49, 61, 79);
constexpr COLORREF kBackground = RGB(0, 0, 0);
// With the default range of 0 to 100, each position is two pixels wide, so the expected edges are
// whole numbers: position 33 ends at x = 66.
constexpr int kWidth = 200;
constexpr int kHeight = 20;

// Counts the paints that reach the control and then lets the real painting run, so a test can tell
// a skipped repaint from one that happened.
class CountingProgressCtrl : public CTextProgressCtrl {
public:
    int paints = 0;

protected:
    void OnPaint() override
    {
        ++paints;
        CTextProgressCtrl::OnPaint();
    }
};

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are moved one
// by one; comparing the raw values would swap red and blue.
QRgb ToRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

class TextProgressCtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_bar.resize(kWidth, kHeight);
        m_ctrl.Attach(&m_bar);
        m_bar.show();
        Settle();
    }

    // Lets every pending paint happen.
    void Settle()
    {
        // Handles what is already queued, such as a show or a resize, before waiting for the
        // update rectangle to become empty. A failed ASSERT here leaves only Settle, not the test
        // that called it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_ctrl.GetUpdateRect(); }));
    }

    void Show(int position, const char* caption, COLORREF captionColour)
    {
        m_ctrl.SetBarColor(kBar);
        m_ctrl.SetBackgroundColor(kBackground);
        m_ctrl.SetCaptionColor(captionColour);
        m_ctrl.SetWindowText(caption);
        // A negative position wraps in the unsigned WPARAM; the control reads it back as signed,
        // so -20 stays -20.
        m_ctrl.SendMessage(PBM_SETPOS, static_cast<WPARAM>(position));
    }

    QImage Grab() { return m_bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QProgressBar m_bar;
    CountingProgressCtrl m_ctrl;
};

TEST_F(TextProgressCtrlTest, AnswersTheProgressMessagesItself)
{
    // The steps share one control, and each builds on the state before it. Messages that set
    // something return the old value, a range packed as low and high word. The maximum 60000
    // checks that the words are read as unsigned, since a signed 16-bit value would give -5536.
    // Positions are not clamped: 67 - 100 gives -33, and in the range 0 to 2 two steps of 10 lead
    // from 2 to 12 and 22.
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    } steps[] = {
        {"range32 gives the old range", PBM_SETRANGE32, 10, 300, MAKELPARAM(0, 100)},
        {"16-bit range, unsigned", PBM_SETRANGE, 0, MAKELPARAM(5, 60000), MAKELPARAM(10, 300)},
        {"minimum", PBM_GETRANGE, TRUE, 0, 5},
        {"maximum", PBM_GETRANGE, FALSE, 0, 60000},
        {"set position gives the old one", PBM_SETPOS, 50, 0, 0},
        {"delta", PBM_DELTAPOS, 7, 0, 50},
        {"position after delta", PBM_GETPOS, 0, 0, 57},
        {"step size gives the old one", PBM_SETSTEP, 10, 0, 1},
        {"step", PBM_STEPIT, 0, 0, 57},
        {"position after step", PBM_GETPOS, 0, 0, 67},
        {"negative delta", PBM_DELTAPOS, static_cast<WPARAM>(-100), 0, 67},
        {"below the minimum is kept", PBM_GETPOS, 0, 0, -33},
        {"small range", PBM_SETRANGE32, 0, 2, MAKELPARAM(5, 60000)},
        {"at the maximum", PBM_SETPOS, 2, 0, -33},
        {"step past the maximum", PBM_STEPIT, 0, 0, 2},
        {"counting goes on", PBM_STEPIT, 0, 0, 12},
        {"no wrap-around", PBM_GETPOS, 0, 0, 22},
        {"bar colour", PBM_SETBARCOLOR, 0, RGB(1, 2, 3), CLR_DEFAULT},
        {"bar colour again", PBM_SETBARCOLOR, 0, RGB(4, 5, 6), RGB(1, 2, 3)},
        {"background colour", CCM_SETBKCOLOR, 0, RGB(7, 8, 9), CLR_DEFAULT},
        {"background colour again", CCM_SETBKCOLOR, 0, CLR_DEFAULT, RGB(7, 8, 9)},
        {"caption colour", PBM_SETCAPTIONCOLOR, 0, RGB(196, 196, 196), CLR_DEFAULT},
        {"caption colour again", PBM_SETCAPTIONCOLOR, 0, CLR_DEFAULT, RGB(196, 196, 196)},
        {"nothing is erased", WM_ERASEBKGND, 0, 0, TRUE},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(m_ctrl.SendMessage(step.message, step.wParam, step.lParam), step.result)
            << step.what;
    }

    // Given a pointer, the message fills in both limits, while wParam still chooses which one is
    // returned: TRUE the low, FALSE the high. The -1 values show that the structure was really
    // written.
    PBRANGE range{-1, -1};
    EXPECT_EQ(m_ctrl.SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 2);
    EXPECT_EQ(m_ctrl.SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range)), 2);
}

TEST_F(TextProgressCtrlTest, CaptionIsTheWindowTextAndCutToTheBuffer)
{
    m_ctrl.SetWindowText("Reading weapons");
    EXPECT_EQ(m_ctrl.GetWindowText(), "Reading weapons");
    char buffer[5] = "xxxx";
    // The size includes the terminating zero, so five bytes hold "Read", and the result counts the
    // four characters without the zero.
    EXPECT_EQ(m_ctrl.SendMessage(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "Read");
    EXPECT_EQ(m_ctrl.SendMessage(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    // A null text is accepted and empties the caption.
    m_ctrl.SendMessage(WM_SETTEXT, 0, 0);
    EXPECT_EQ(m_ctrl.GetWindowText(), "");
}

TEST(TextProgressCtrlWithoutWindow, KeepsPositionAndOnlyStoresColours)
{
    CTextProgressCtrl ctrl;
    // With no window attached, changing the position answers -1 and leaves it at 0. Colours are
    // still stored, and each call hands back the previous one.
    EXPECT_EQ(ctrl.SendMessage(PBM_SETPOS, 5), -1);
    EXPECT_EQ(ctrl.SendMessage(PBM_STEPIT), -1);
    EXPECT_EQ(ctrl.SendMessage(PBM_GETPOS), 0);
    EXPECT_EQ(ctrl.SetBarColor(RGB(9, 9, 9)), CLR_DEFAULT);
    EXPECT_EQ(ctrl.SetBarColor(RGB(1, 1, 1)), RGB(9, 9, 9));
}

TEST_F(TextProgressCtrlTest, RepaintsOnlyWhenTheBarEdgeMovesByAPixel)
{
    m_ctrl.SendMessage(PBM_SETRANGE32, 0, 1000);  // five positions per pixel
    // Positions 1 and 4 both end at pixel 0, 5 and 9 at pixel 1, and 10 at pixel 2; 2000 and 3000
    // both fill all 200 pixels, and -5 and 0 both show an empty bar. Only a step to a different
    // pixel may paint.
    const struct {
        int position;
        bool repaint;
    } steps[] = {
        {1, true},  // the first change after showing always repaints
        {4, false},  {5, true},    {9, false},    {10, true},
        {10, false}, {2000, true}, {3000, false},  // beyond the maximum the bar stays full
        {-5, true},  {0, false},
    };
    for (const auto& step : steps) {
        const int before = m_ctrl.paints;
        m_ctrl.SendMessage(PBM_SETPOS, static_cast<WPARAM>(step.position));
        EXPECT_EQ(m_ctrl.paints > before, step.repaint) << step.position;
        // No events are handled in this loop, so an empty update rectangle means that the paint
        // took place within SendMessage and was not merely requested.
        EXPECT_FALSE(m_ctrl.GetUpdateRect()) << step.position;
    }

    m_bar.resize(kWidth + 50, kHeight);
    Settle();
    // Read after Settle, so the paint caused by the resize itself is not counted.
    const int before = m_ctrl.paints;
    m_ctrl.SendMessage(PBM_SETPOS, 0);  // same width, but the size changed
    EXPECT_GT(m_ctrl.paints, before);
}

TEST_F(TextProgressCtrlTest, OnlyANewCaptionInvalidates)
{
    m_ctrl.SetWindowText("Count files");
    EXPECT_TRUE(m_ctrl.GetUpdateRect());
    Settle();
    m_ctrl.SetWindowText("Count files");
    EXPECT_FALSE(m_ctrl.GetUpdateRect());
    m_ctrl.SetWindowText("Ready");
    EXPECT_TRUE(m_ctrl.GetUpdateRect());
}

TEST_F(TextProgressCtrlTest, FillsTheBarUpToItsEdge)
{
    // Only the drawing is limited to the range: 150 fills the bar and -20 leaves it empty. The
    // edge is exclusive, so position 50 colours x = 0 to 99 and x = 100 is already background.
    const struct {
        int position;
        int edge;
    } cases[] = {{50, 100}, {33, 66}, {0, 0}, {100, kWidth}, {150, kWidth}, {-20, 0}};
    for (const auto& c : cases) {
        Show(c.position, "", CLR_DEFAULT);
        const QImage image = Grab();
        for (int x = 0; x < kWidth; ++x) {
            const QRgb expected = ToRgb(x < c.edge ? kBar : kBackground);
            ASSERT_EQ(image.pixel(x, kHeight / 2), expected) << c.position << " at x=" << x;
        }
    }
}

TEST_F(TextProgressCtrlTest, CaptionSwitchesColourExactlyAtTheBarEdge)
{
    const char* caption = "MMMMMMMMMMMMMMMMMMMM";
    const int edge = kWidth / 2;
    Show(50, caption, RGB(255, 255, 255));
    // The white caption serves as a mask of where the letters are. Caption, size and position are
    // the same in both images, so the letters cover the same pixels.
    const QImage oneColour = Grab();
    Show(50, caption, CLR_DEFAULT);
    const QImage twoColours = Grab();

    // Where the one-colour caption covers a pixel fully, the default caption
    // shows the background colour over the bar and the bar colour beyond it.
    int inkOnBar = 0;
    int inkBeyond = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Smoothed letter borders are blends of two colours and have no exact expected value,
            // so only pure white pixels are compared.
            if (oneColour.pixel(x, y) != qRgb(255, 255, 255)) continue;
            ++(x < edge ? inkOnBar : inkBeyond);
            ASSERT_EQ(twoColours.pixel(x, y), ToRgb(x < edge ? kBackground : kBar))
                << "x=" << x << " y=" << y;
        }
    }
    // Without ink on both sides of the edge the loop would have compared nothing and passed
    // regardless.
    EXPECT_GT(inkOnBar, 0);
    EXPECT_GT(inkBeyond, 0);
}

TEST_F(TextProgressCtrlTest, HiddenOrEmptyCaptionDrawsNoText)
{
    // The first round hides a caption that has text, the second shows one that is empty; both must
    // leave the plain bar. The second round also turns the caption on again.
    for (bool hide : {true, false}) {
        m_ctrl.SendMessage(PBM_SHOWCAPTION, hide ? FALSE : TRUE);
        Show(50, hide ? "MMMMMMMMMM" : "", RGB(255, 255, 255));
        const QImage image = Grab();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                ASSERT_EQ(image.pixel(x, y), ToRgb(x < kWidth / 2 ? kBar : kBackground))
                    << "hidden=" << hide << " x=" << x << " y=" << y;
            }
        }
    }
}

TEST_F(TextProgressCtrlTest, EmptyRangeDrawsNothingAndAsksForNoMorePaints)
{
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF green = RGB(0, 255, 0);
    m_ctrl.SetBarColor(red);
    m_ctrl.SetBackgroundColor(green);
    // A range of 0 to 0 gives no share of the width to compute, so neither the bar nor the
    // background colour may appear. The paint must still clear the update rectangle, or Settle
    // would not come to an end.
    m_ctrl.SendMessage(PBM_SETRANGE32, 0, 0);
    m_ctrl.SendMessage(PBM_SETPOS, 0);
    m_ctrl.Invalidate();
    Settle();
    const QImage image = Grab();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_NE(image.pixel(x, y), ToRgb(red));
            ASSERT_NE(image.pixel(x, y), ToRgb(green));
        }
    }
    EXPECT_FALSE(m_ctrl.GetUpdateRect());
}

TEST_F(TextProgressCtrlTest, VerticalBarGrowsFromTheBottomWithoutCaption)
{
    m_bar.setOrientation(Qt::Vertical);
    m_bar.resize(kHeight, kWidth);
    Settle();
    Show(25, "MMMM", RGB(255, 255, 255));
    const QImage image = Grab();
    // The bar is now 20 wide and 200 high. A quarter is 50 pixels measured from the bottom, so
    // rows 150 to 199 show the bar. Comparing every pixel also proves that "MMMM" is not drawn.
    const int edge = kWidth - kWidth / 4;
    for (int y = 0; y < kWidth; ++y) {
        for (int x = 0; x < kHeight; ++x) {
            ASSERT_EQ(image.pixel(x, y), ToRgb(y < edge ? kBackground : kBar))
                << "x=" << x << " y=" << y;
        }
    }
}

}  // namespace
