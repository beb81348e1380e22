/*
 * Runs the progress bar from its own fields: WindowProc turns the progress messages into changes
 * of range, position, step, colours or caption, and OnPaint draws from those same fields. A
 * position that is set, added to or stepped ends up in OnSetPos, which redraws only when the bar's
 * width in pixels changes. BarExtent turns the position into pixels for both that test and the
 * painting. Size, caption text and caption visibility messages also go to CProgressCtrl, before
 * the fields here are updated.
 */
#include "ui/text_progress_ctrl.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/window/dc.h"
#include "platform/window/ui_thread.h"
#include "ui/globals.h"

namespace {

// Resolved at each paint instead of being stored, so a default colour follows a change of the
// system colours.
COLORREF OrSystem(COLORREF colour, int systemColour)
{
    return colour == CLR_DEFAULT ? GetSysColor(systemColour) : colour;
}

// Positions are not limited to the range; wrapping keeps an increment past the
// end of int defined.
int Advance(int position, WPARAM increment)
{
    // A negative increment works through the same wrap: 10 plus -5, seen as 4294967291, gives 5.
    return static_cast<int>(static_cast<unsigned>(position) + static_cast<unsigned>(increment));
}

}  // namespace

LRESULT CTextProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case PBM_SETRANGE:
            // Each limit is an unsigned 16-bit half of lParam, 0 to 65535; negative or larger
            // limits need PBM_SETRANGE32.
            return OnSetRange32(static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam)));
        case PBM_SETPOS:
            return OnSetPos(static_cast<int>(wParam));
        case PBM_DELTAPOS:
            // Sent as PBM_SETPOS, so the reply is the position before the change and the redraw
            // test applies here too.
            return SendMessage(PBM_SETPOS, static_cast<WPARAM>(Advance(m_nPosition, wParam)));
        case PBM_SETSTEP:
            return std::exchange(m_nStep, static_cast<int>(wParam));
        case PBM_STEPIT:
            return SendMessage(PBM_SETPOS, static_cast<WPARAM>(
                                               Advance(m_nPosition, static_cast<WPARAM>(m_nStep))));
        case PBM_SETRANGE32:
            return OnSetRange32(static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_GETRANGE:
            return OnGetRange(wParam != 0, reinterpret_cast<PBRANGE*>(lParam));
        case PBM_GETPOS:
            return m_nPosition;
        case PBM_SETBARCOLOR:
            return SetBarColor(static_cast<COLORREF>(lParam));
        case CCM_SETBKCOLOR:
            return SetBackgroundColor(static_cast<COLORREF>(lParam));
        case PBM_SETCAPTIONCOLOR:
            return SetCaptionColor(static_cast<COLORREF>(lParam));
        case PBM_SHOWCAPTION: {
            const LRESULT result = CProgressCtrl::WindowProc(message, wParam, lParam);
            SetShowCaption(static_cast<BOOL>(wParam));
            return result;
        }
        case WM_SETTEXT:
            return OnSetText(message, wParam, lParam);
        case WM_GETTEXT:
            return OnGetText(wParam, reinterpret_cast<char*>(lParam));
        case WM_ERASEBKGND:
            return TRUE;  // the paint covers every pixel; erasing first would flicker
        case WM_SIZE: {
            const LRESULT result = CProgressCtrl::WindowProc(message, wParam, lParam);
            // The stored width was measured against the old size, so the next position message
            // must redraw even if it arrives at the same number.
            m_nLastBarWidth = -1;
            return result;
        }
        default:
            return CProgressCtrl::WindowProc(message, wParam, lParam);
    }
}

LRESULT CTextProgressCtrl::OnSetPos(int position)
{
    // Without a window the position is not stored either. A caller cannot tell this -1 from a
    // previous position of -1.
    if (GetSafeHwnd() == nullptr) return -1;
    const int previous = std::exchange(m_nPosition, position);
    // The widget never hears of the position, so screen readers are told here.
    if (position != previous) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE);
    CRect client;
    GetClientRect(&client);
    const int width = BarExtent(client.Width());
    // Steps that do not move the bar's edge by a pixel cost no painting.
    if (width != m_nLastBarWidth) {
        m_nLastBarWidth = width;
        RedrawWindow();
    }
    return previous;
}

LRESULT CTextProgressCtrl::OnSetRange32(int minimum, int maximum)
{
    // The reply holds only the low 16 bits of each old limit; PBM_GETRANGE gives them whole. No
    // repaint is requested here, so a new range shows with the next paint.
    const LRESULT previous =
        MAKELPARAM(static_cast<unsigned>(m_nRangeMin), static_cast<unsigned>(m_nRangeMax));
    m_nRangeMin = minimum;
    m_nRangeMax = maximum;
    return previous;
}

LRESULT CTextProgressCtrl::OnGetRange(BOOL minimum, PBRANGE* range) const
{
    if (range != nullptr) {
        range->iLow = m_nRangeMin;
        range->iHigh = m_nRangeMax;
    }
    return minimum ? m_nRangeMin : m_nRangeMax;
}

LRESULT CTextProgressCtrl::OnSetText(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CProgressCtrl::WindowProc(message, wParam, lParam);
    const char* text = reinterpret_cast<const char*>(lParam);
    const CString caption = text != nullptr ? text : "";
    if (caption != m_strCaption) {
        m_strCaption = caption;
        // A caption wider than the bar is cut at both ends; the mouse and screen
        // readers get it whole.
        SetToolTip(caption);
        Invalidate();
    }
    return result;
}

LRESULT CTextProgressCtrl::OnGetText(WPARAM size, char* buffer) const
{
    if (size == 0 || buffer == nullptr) return 0;
    // The size counts the terminating zero: with size 5, "Loading" is copied as "Load" and 4 is
    // returned.
    const size_t count =
        std::min(static_cast<size_t>(m_strCaption.GetLength()), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, m_strCaption.GetString(), count);
    buffer[count] = '\0';
    return static_cast<LRESULT>(count);
}

int CTextProgressCtrl::BarExtent(int length) const
{
    // Outside the range the bar is full or empty; an empty range reads as
    // empty instead of dividing by zero.
    const double span = static_cast<double>(m_nRangeMax) - m_nRangeMin;
    // For a range of 0 to 200, position 50 gives 0.25, or 75 of 300 pixels; position 250 gives
    // 1.25, which is clamped to the full 300. Subtracting as doubles keeps distant limits from
    // overflowing int.
    const double fraction = span > 0 ? (static_cast<double>(m_nPosition) - m_nRangeMin) / span : 0;
    return static_cast<int>(length * std::clamp(fraction, 0.0, 1.0));
}

COLORREF CTextProgressCtrl::SetColour(COLORREF* field, COLORREF colour)
{
    // The state belongs to the user-interface thread, like every message's.
    return RunOnUiThread([&] {
        // Invalidate only marks the area. The paint comes later on this same thread and so finds
        // the new colour already stored.
        if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
        return std::exchange(*field, colour);
    });
}

COLORREF CTextProgressCtrl::SetBarColor(COLORREF colour)
{
    return SetColour(&m_crBar, colour);
}

COLORREF CTextProgressCtrl::SetBackgroundColor(COLORREF colour)
{
    return SetColour(&m_crBackground, colour);
}

COLORREF CTextProgressCtrl::SetCaptionColor(COLORREF colour)
{
    return SetColour(&m_crText, colour);
}

void CTextProgressCtrl::SetShowCaption(BOOL show)
{
    RunOnUiThread([&] {
        if (GetSafeHwnd() != nullptr && show != m_bShowCaption) Invalidate(TRUE);
        m_bShowCaption = show;
    });
}

void CTextProgressCtrl::OnPaint()
{
    // Constructed before the range test because it validates the update region; returning without
    // it would make WM_PAINT come again and again.
    CPaintDC paintDC(this);
    if (m_nRangeMin >= m_nRangeMax) return;

    const COLORREF bar = OrSystem(m_crBar, COLOR_HIGHLIGHT);
    const COLORREF background = OrSystem(m_crBackground, COLOR_WINDOW);
    CRect client;
    GetClientRect(&client);

    CMemDC dc(&paintDC);
    CRect barPart = client;
    CRect emptyPart = client;
    const bool vertical = IsVertical();
    if (vertical) {
        // Both parts share one edge, so they cover the client area without gap or overlap. A
        // vertical bar grows from the bottom: with height 100 and an extent of 30 the edge lies at
        // 70.
        barPart.top = emptyPart.bottom = client.bottom - BarExtent(client.Height());
    } else {
        barPart.right = emptyPart.left = client.left + BarExtent(client.Width());
    }
    dc.FillSolidRect(barPart, bar);
    dc.FillSolidRect(emptyPart, background);
    if (!m_bShowCaption || vertical) return;

    dc.SetBkMode(TRANSPARENT);
    CFont* previousFont = dc.SelectObject(&g_fontCaption);
    const UINT format = m_uTextFormat | DT_VCENTER | DT_SINGLELINE;
    // The caption is drawn once for each part, in the other part's fill colour unless a caption
    // colour is set. In a client 200 wide with the edge at 80, the first pass shows only in 0 to
    // 79 and the second only in 80 to 199.
    const struct {
        const CRect& clip;
        COLORREF colour;
    } parts[] = {{barPart, m_crText == CLR_DEFAULT ? background : m_crText},
                 {emptyPart, m_crText == CLR_DEFAULT ? bar : m_crText}};
    for (const auto& part : parts) {
        // IntersectClipRect can only shrink the clip region. Without this reset the second pass
        // would be cut down to the first part and draw nothing.
        dc.SelectClipRgn(nullptr);
        dc.IntersectClipRect(part.clip);
        dc.SetTextColor(part.colour);
        // Both passes lay the text out in the whole client area, not in their own part, so the two
        // halves of a letter cut by the edge line up.
        CRect textRect = client;
        dc.DrawText(m_strCaption, &textRect, format);
    }
    // Puts the old font back so that the shared g_fontCaption is not still selected when the
    // device context goes away.
    if (previousFont != nullptr) dc.SelectObject(previousFont);
    dc.SelectClipRgn(nullptr);
}
