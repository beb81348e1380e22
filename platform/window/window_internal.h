// What the window layer's sources share and its users never see: text and
// colour conversion, the per-widget bridge that turns widget events into
// messages, and how a widget finds its control id and its dialog.
#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/text_string.h"
#include "platform/window/window_types.h"

class QDateTimeEdit;
#include "platform/window/wnd.h"

// Bytes <-> Qt text as Latin-1, so every byte round-trips.
inline QString ToQt(const CString& text)
{
    return QString::fromLatin1(text.GetString(), text.GetLength());
}
inline CString FromQt(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

// A button's text as a person says it: without the mnemonic's '&' and the
// blanks that place the text.
inline QString SpokenText(QString text)
{
    return text.remove('&').trimmed();
}

inline QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Lives as a child of its widget: knows the object bound to the widget, keeps
// the object GetDlgItem hands out when no member is bound, tracks the invalid
// area, and turns paint, size, key and button events into messages.
class WindowEventBridge : public QObject {
    Q_OBJECT
public:
    explicit WindowEventBridge(QWidget* widget);
    ~WindowEventBridge() override;

    static WindowEventBridge* Of(const QWidget* widget);
    static WindowEventBridge* Ensure(QWidget* widget);

    CWnd* bound = nullptr;
    std::unique_ptr<CWnd> fallback;
    QRect invalid;    // pending repaint area, empty when none
    QRect paintRect;  // the area of the paint being delivered

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Deliver(UINT message, WPARAM wParam, LPARAM lParam);
    QWidget* m_widget;
};

// Control ids live on the widgets; kStaticId (-1) when the program never
// addresses the control.
void SetControlId(QWidget* widget, int id);
int ControlId(const QWidget* widget);
QWidget* FindControl(const QWidget* dialogWindow, int id);

// The progress bar's own answers to the progress messages; `handled` says
// whether the message was one of them.
class QProgressBar;
LRESULT ProgressBarDefaultProc(QProgressBar* bar, UINT message, WPARAM wParam, LPARAM lParam,
                               bool* handled);

// Lets screen readers act on the controls as the mouse does; once per process.
void InstallAccessibleControls();
// The object name of the hidden child through which a window's notices reach
// screen readers.
inline const char* const kNoticeObjectName = "screen_reader_notice";
// Makes Shift+F10 open the context menu of the widget with the keyboard focus,
// as the menu key does; once per process.
void InstallKeyboardMenuKey();

// Hands a command or notification from a control to its dialog.
void SendCommandToDialog(QWidget* control);
LRESULT SendNotifyToDialog(QWidget* control, int code);

// The widget of `window` as W, or nullptr; for methods that work on one kind.
template <class W>
W* WidgetAs(const CWnd* window)
{
    return qobject_cast<W*>(window->GetWidget());
}

// The program's icons are drawn one pixel per point. On a scaled screen they
// are enlarged pixel by pixel to the screen's pixels, so their edges stay sharp
// instead of being smoothed.
QPixmap SharpIcon(const char* const* xpm, qreal devicePixelRatio);

// Kept on a dialog's window: the average letter width of its font in pixels,
// the base of its dialog units.
inline const char* const kBaseWidthProperty = "fragora_base_width";

// Set on a widget while the program changes its value, so the change raises no
// notification.
inline const char* const kProgramChangeProperty = "fragora_program_change";

// Gives a picker's drop-down calendar, once made, the colours set on the picker.
void ApplyCalendarColours(QDateTimeEdit* picker);
