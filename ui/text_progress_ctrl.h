// The main window's progress bar, which is also its status line. It keeps its
// own range, position, step and colours, answers the progress-bar messages
// itself and paints everything: the filled part, the empty part and a caption
// centred over the whole control in two colours that switch exactly at the
// bar's edge, so the text stays readable on both parts.
//
// All state changes arrive as messages (also from worker threads) and are
// carried out on the user-interface thread.
#pragma once

#include "platform/window/controls.h"

// lParam: the caption colour (CLR_DEFAULT: the two-colour rule); returns the previous.
constexpr UINT PBM_SETCAPTIONCOLOR = WM_USER + 100;
// wParam: TRUE or FALSE.
constexpr UINT PBM_SHOWCAPTION = WM_USER + 101;

class CTextProgressCtrl : public CProgressCtrl {
public:
    CTextProgressCtrl() = default;

    // Each returns the previous colour; CLR_DEFAULT picks the system colour.
    COLORREF SetBarColor(COLORREF colour);
    COLORREF SetBackgroundColor(COLORREF colour);
    COLORREF SetCaptionColor(COLORREF colour);
    void SetShowCaption(BOOL show);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;

private:
    LRESULT OnSetPos(int position);
    LRESULT OnSetRange32(int minimum, int maximum);
    LRESULT OnGetRange(BOOL minimum, PBRANGE* range) const;
    LRESULT OnSetText(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnGetText(WPARAM size, char* buffer) const;
    // The filled part's extent along `length` pixels.
    int BarExtent(int length) const;
    COLORREF SetColour(COLORREF* field, COLORREF colour);

    int m_nRangeMax = 100;
    int m_nRangeMin = 0;
    COLORREF m_crText = CLR_DEFAULT;
    int m_nPosition = 0;  // not limited to the range
    int m_nStep = 1;
    CString m_strCaption;
    BOOL m_bShowCaption = TRUE;
    // Bar width when the position last changed; -1 forces the next repaint.
    int m_nLastBarWidth = -1;
    COLORREF m_crBar = CLR_DEFAULT;
    COLORREF m_crBackground = CLR_DEFAULT;
    UINT m_uTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
};
