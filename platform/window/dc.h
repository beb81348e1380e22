// Painting: CDC over Qt's painter, CPaintDC for a window's paint, CMemDC for
// flicker-free painting, and CFont. Used on the user-interface thread only,
// inside a window's OnPaint (or on an image in tests).
#pragma once

#include <memory>

#include "platform/text_string.h"
#include "platform/window/fonts_icons.h"
#include "platform/window/window_types.h"

class QFont;
class QImage;
class QPainter;
class CWnd;

class CFont {
public:
    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // A font of `tenths` tenths of a point in `face` (empty: the platform's face).
    BOOL CreatePointFont(int tenths, const char* face);
    // Non-null once a font was created.
    const void* GetSafeHandle() const { return m_font.get(); }
    const QFont* GetQFont() const { return m_font.get(); }
    void SetQFont(const QFont& font);

private:
    std::unique_ptr<QFont> m_font;
};

COLORREF GetSysColor(int index);
int GetSystemMetrics(int index);

class CDC {
public:
    // Paints on an image; `clipBox` bounds what is being painted (the whole
    // image when empty).
    explicit CDC(QImage* image, CRect clipBox = {});
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    void FillSolidRect(const CRect& rect, COLORREF colour);
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);  // TRANSPARENT or OPAQUE; returns the previous mode
    // The previously selected font; nullptr (and no change) for a font never created.
    CFont* SelectObject(CFont* font);
    // Draws with DT_LEFT/CENTER/RIGHT, DT_VCENTER/BOTTOM, DT_SINGLELINE, DT_NOPREFIX
    // (without it '&' marks a mnemonic and "&&" shows '&'). Returns the text height.
    int DrawText(const CString& text, CRect* rect, UINT format);
    // Draws the icon at its own size with its top left corner at (x, y).
    void DrawIcon(int x, int y, HICON icon);
    // Restricts painting further; SelectClipRgn(nullptr) lifts every restriction.
    int IntersectClipRect(const CRect& rect);
    int SelectClipRgn(std::nullptr_t);
    // Bounds of what may be painted now, in this context's coordinates.
    int GetClipBox(CRect* rect) const;
    BOOL IsPrinting() const { return FALSE; }
    QPainter* GetPainter() const { return m_painter.get(); }

protected:
    CDC();
    // Takes over `painter`; `clipBox` is in logical coordinates and `origin` is the
    // logical point drawn at the device's (0,0).
    void Begin(std::unique_ptr<QPainter> painter, CRect clipBox, CPoint origin);
    // Finishes painting; the device can be read afterwards.
    void End();

private:
    std::unique_ptr<QPainter> m_painter;
    CRect m_baseClip;
    CFont m_initialFont;
    CFont* m_selectedFont = &m_initialFont;
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_bkColour = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
};

// The paint context of a window during its OnPaint: its clip box is the area
// being repainted, in client coordinates.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
};

// Off-screen painting: drawing goes to an image the size of the target's clip
// box, in the target's coordinates; the destructor copies the image to the same
// place on the target in one piece. (There are no printer contexts here, so
// there is no direct-drawing branch.)
class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* target);
    ~CMemDC() override;

private:
    CDC* m_pTargetDC;
    CRect m_rcArea;
    std::unique_ptr<QImage> m_offscreenBitmap;
};
