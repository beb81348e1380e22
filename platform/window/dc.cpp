/*
 * Implements Windows-style drawing on a QPainter. Begin gives a context its painter, base clip box
 * and starting font; the drawing calls then use the text colour, background colour and mode kept
 * in the CDC, and End finishes the painter. CPaintDC paints a window's widget directly. CMemDC
 * paints into an image covering the target's clip box and copies it over when destroyed, so it
 * must be destroyed while its target is still painting.
 */
#include "platform/window/dc.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QtMath>
#include <QWidget>
#include <utility>

#include "platform/window/window_internal.h"
#include "platform/window/wnd.h"
#include "res/dialog_resources.h"

namespace {

QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}
// Adds the width to the left edge because QRect::right() is one less than the CRect edge: left 10
// and width 5 give right 15, where QRect::right() says 14.
CRect FromQRect(const QRect& r)
{
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// Centre wins over right if both are given. Vertical alignment counts for single-line text alone;
// other text starts at the top and wraps at the rectangle's width.
int TextFlags(UINT format)
{
    int flags = (format & DT_CENTER)  ? Qt::AlignHCenter
                : (format & DT_RIGHT) ? Qt::AlignRight
                                      : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= (format & DT_VCENTER)  ? Qt::AlignVCenter
                 : (format & DT_BOTTOM) ? Qt::AlignBottom
                                        : Qt::AlignTop;
        flags |= Qt::TextSingleLine;
    } else {
        flags |= Qt::AlignTop | Qt::TextWordWrap;
    }
    flags |= (format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic;
    return flags;
}

}  // namespace

// ---- CFont ----

CFont::CFont() = default;
// Defined here, where QFont is a complete type, as the unique_ptr needs that to delete it.
CFont::~CFont() = default;

BOOL CFont::CreatePointFont(int tenths, const char* face)
{
    QFont font = QApplication::font();
    // A null or empty face keeps the application's font family.
    if (face && *face) font.setFamily(QString::fromLatin1(face));
    font.setPointSizeF(tenths / 10.0);
    SetQFont(font);
    return TRUE;
}

void CFont::SetQFont(const QFont& font)
{
    m_font = std::make_unique<QFont>(font);
}

COLORREF GetSysColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
        case COLOR_HIGHLIGHT:
            return FromQColor(palette.color(QPalette::Highlight));
        case COLOR_HIGHLIGHTTEXT:
            return FromQColor(palette.color(QPalette::HighlightedText));
        case COLOR_WINDOWTEXT:
            return FromQColor(palette.color(QPalette::Text));
        default:
            return FromQColor(palette.color(QPalette::Base));
    }
}

int GetSystemMetrics(int index)
{
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}

// ---- CDC ----

CDC::CDC() = default;

CDC::CDC(QImage* image, CRect clipBox)
{
    Begin(std::make_unique<QPainter>(image),
          clipBox.IsRectEmpty() ? CRect(0, 0, image->width(), image->height()) : clipBox, {0, 0});
}

CDC::~CDC()
{
    End();
}

// Moves the painter so that `origin` falls on the device's (0,0), and keeps its starting font so
// that the first SelectObject has a font to return.
void CDC::Begin(std::unique_ptr<QPainter> painter, CRect clipBox, CPoint origin)
{
    m_painter = std::move(painter);
    m_painter->translate(-origin.x, -origin.y);
    m_baseClip = clipBox;
    m_initialFont.SetQFont(m_painter->font());
}

void CDC::End()
{
    // Calling End again does nothing, which lets ~CDC run it after ~CMemDC already has.
    if (m_painter && m_painter->isActive()) m_painter->end();
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour)
{
    // The fill colour stays as the background colour for later opaque text.
    m_bkColour = colour;
    m_painter->fillRect(ToQRect(rect), ToQColor(colour));
}

void CDC::DrawIcon(int x, int y, HICON icon)
{
    if (icon) m_painter->drawPixmap(x, y, SharpIcon(icon->xpm, m_painter->device()->devicePixelRatioF()));
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    return std::exchange(m_textColour, colour);
}
COLORREF CDC::SetBkColor(COLORREF colour)
{
    return std::exchange(m_bkColour, colour);
}
int CDC::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!font || !font->GetQFont()) return nullptr;
    m_painter->setFont(*font->GetQFont());
    return std::exchange(m_selectedFont, font);
}

// Fills the background behind the measured text, not the whole rectangle, and leaves `rect`
// unchanged.
int CDC::DrawText(const CString& text, CRect* rect, UINT format)
{
    const QRect area = ToQRect(*rect);
    const int flags = TextFlags(format);
    const QString shown = ToQt(text);
    const QRect used = m_painter->boundingRect(area, flags, shown);
    if (m_bkMode == OPAQUE) m_painter->fillRect(used, ToQColor(m_bkColour));
    m_painter->setPen(ToQColor(m_textColour));
    m_painter->drawText(area, flags, shown);
    return used.height();
}

int CDC::IntersectClipRect(const CRect& rect)
{
    // Starts from the clip in force, or from the base clip if there is none, so calls add up: 0 to
    // 100 cut with 50 to 150 leaves 50 to 100.
    const QRect clip = m_painter->hasClipping() ? m_painter->clipBoundingRect().toAlignedRect()
                                                : ToQRect(m_baseClip);
    m_painter->setClipRect(clip.intersected(ToQRect(rect)));
    return clip.intersected(ToQRect(rect)).isEmpty() ? 1 : 2;  // NULLREGION : SIMPLEREGION
}

int CDC::SelectClipRgn(std::nullptr_t)
{
    m_painter->setClipping(false);
    return 2;
}

int CDC::GetClipBox(CRect* rect) const
{
    const QRect clip =
        m_painter->hasClipping()
            ? m_painter->clipBoundingRect().toAlignedRect().intersected(ToQRect(m_baseClip))
            : ToQRect(m_baseClip);
    *rect = FromQRect(clip);
    return clip.isEmpty() ? 1 : 2;
}

// ---- CPaintDC ----

CPaintDC::CPaintDC(CWnd* window)
{
    QWidget* widget = window->GetWidget();
    WindowEventBridge* bridge = WindowEventBridge::Ensure(widget);
    auto painter = std::make_unique<QPainter>(widget);
    painter->setFont(widget->font());
    // An empty paintRect means the whole widget is taken as the area to paint.
    const QRect area = bridge->paintRect.isEmpty() ? widget->rect() : bridge->paintRect;
    Begin(std::move(painter), FromQRect(area), {0, 0});
}

// ---- CMemDC ----

CMemDC::CMemDC(CDC* target) : m_pTargetDC(target)
{
    target->GetClipBox(&m_rcArea);
    // The bitmap has the screen's pixels, not the points', so that text drawn
    // into it stays sharp on a scaled screen.
    const qreal ratio = target->GetPainter()->device()->devicePixelRatioF();
    // Rounds up so that no edge pixel is lost: 101 points at ratio 1.5 need 152 pixels. At least
    // one pixel each way keeps the image valid for a painter when the clip box is empty.
    m_offscreenBitmap = std::make_unique<QImage>(
        std::max(1, qCeil(m_rcArea.Width() * ratio)), std::max(1, qCeil(m_rcArea.Height() * ratio)),
        QImage::Format_ARGB32_Premultiplied);
    m_offscreenBitmap->setDevicePixelRatio(ratio);
    // Places nothing is drawn on stay transparent, and the target shows through them.
    m_offscreenBitmap->fill(Qt::transparent);
    auto painter = std::make_unique<QPainter>(m_offscreenBitmap.get());
    painter->setFont(target->GetPainter()->font());
    Begin(std::move(painter), m_rcArea, m_rcArea.TopLeft());
}

CMemDC::~CMemDC()
{
    // The painter must finish before the image is read, and before the image is destroyed, which
    // happens ahead of ~CDC.
    End();
    QPainter* target = m_pTargetDC->GetPainter();
    // Saving and restoring gives the target back its own clip after the unclipped copy.
    target->save();
    target->setClipping(false);
    target->drawImage(QPoint(m_rcArea.left, m_rcArea.top), *m_offscreenBitmap);
    target->restore();
}
