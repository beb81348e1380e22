// CWnd: a window of the program over a Qt widget. Every method may be called
// from any thread; off the user-interface thread it runs there and waits.
//
// Messages: SendMessage hands a message to the virtual WindowProc, whose
// default is DefWindowProc. A control class answers messages itself by
// overriding WindowProc and passing the rest on. Besides the messages the
// program sends, the widget's own events arrive the same way:
//   WM_PAINT        a paint is due; DefWindowProc calls OnPaint(), whose default
//                   lets the widget paint itself. Override OnPaint() and paint
//                   through a CPaintDC on this window.
//   WM_SIZE         after a resize (lParam: MAKELPARAM(width, height));
//   WM_KEYDOWN      a key press (wParam: the Windows virtual-key code when it
//                   has one, else 0), in the widget or its item area; Tab,
//                   Escape and Enter are the dialog's and never arrive here;
//   WM_LBUTTONDOWN, WM_RBUTTONDOWN
//                   a button press in the item area; a double click arrives as
//                   a second WM_LBUTTONDOWN;
//   WM_CONTEXTMENU  the context menu asked for, by a right click in the item area
//                   (lParam: MAKELPARAM of the screen point) or by the keyboard's
//                   menu key or Shift+F10 (lParam: kKeyboardMenuPoint);
//   WM_COPY         the copy key (Ctrl+C) pressed in the widget.
// DefWindowProc hands WM_CONTEXTMENU and WM_COPY to the parent window with
// wParam the CWnd* they arrived at; when the parent returns 0 the widget gets
// them (an edit box then shows its own menu or copies its own text).
// An input message that does not reach DefWindowProc is dropped: the widget
// never sees it. WM_ERASEBKGND is never sent: widgets are not erased before
// they paint.
#pragma once

#include <QPointer>

#include "platform/text_string.h"
#include "platform/window/window_types.h"

class QWidget;
class CDialog;
class WindowEventBridge;

// The point of a context menu asked for by the keyboard: x and y -1 as 16-bit
// numbers. Such a menu is for the selected rows, not for the row under the mouse.
constexpr LPARAM kKeyboardMenuPoint = MAKELPARAM(0xFFFF, 0xFFFF);

// A posted message as the pre-translation step sees it.
struct MSG {
    class CWnd* hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Binds this object to a widget (the template's control, for instance); a
    // widget has at most one bound object at a time.
    void Attach(QWidget* widget);
    void Detach();
    // The widget, or nullptr when there is none (never created or destroyed).
    QWidget* GetWidget() const;
    // Non-null exactly while the window exists.
    const void* GetSafeHwnd() const { return GetWidget(); }
    // The object bound to `widget`, or nullptr.
    static CWnd* FromWidget(QWidget* widget);

    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;
    CWnd* GetParent() const;

    // Returns TRUE when the window was disabled before. A control of a dialog
    // that is disabled while it has the focus keeps it from passing on, and
    // takes it back when enabled again (CDialog::HasFocusedControl).
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // Returns TRUE when the window was visible before.
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;

    // The text goes through WM_SETTEXT / WM_GETTEXT, so a control that answers
    // them itself sees every change. Bytes map to Qt text as Latin-1.
    void SetWindowText(const char* text);
    CString GetWindowText() const;
    void GetWindowText(CString& text) const { text = GetWindowText(); }
    int GetWindowTextLength() const;

    // Shown when the mouse rests on the window, and read by screen readers as its
    // description.
    void SetToolTip(const CString& text);

    // Tells screen readers of a change they cannot see for themselves:
    // EVENT_OBJECT_VALUECHANGE for a control that keeps its value itself, such as
    // a progress bar that answers PBM_SETPOS on its own.
    void NotifyWinEvent(DWORD event);
    // Has screen readers say `text` now, wherever the focus is: a notice of this
    // window, such as the status a run ended with.
    void Announce(const CString& text);

    // The top-level window this window belongs to. Placing it moves it fully
    // onto the screen it is mostly on (the primary screen when it is on none),
    // lower when it does not fit; a desktop may still place it as it pleases.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    // Brings the top-level window, and any dialog or message box it waits for,
    // to the front of the desktop and gives it the keyboard.
    void SetForegroundWindow();

    CWnd* SetFocus();
    // The window with the keyboard focus, or nullptr.
    static CWnd* GetFocus();

    void Invalidate(BOOL erase = TRUE);
    // Paints now when part of the window is invalid.
    void UpdateWindow();
    // Invalidates the whole window and paints it now.
    void RedrawWindow();
    // TRUE while a paint is pending; `rect` gets the invalid area's bounds.
    BOOL GetUpdateRect(CRect* rect = nullptr) const;
    void GetClientRect(CRect* rect) const;
    // Repainting switched off holds back all painting until switched on again.
    void SetRedraw(BOOL redraw = TRUE);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queued; delivered on the user-interface thread through the pre-translation
    // step of this window and of its dialog, then to WindowProc. FALSE when the
    // window does not exist.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // TRUE when the message was handled and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnPaint();

    // Text of the widget itself, below WM_SETTEXT / WM_GETTEXT; controls whose
    // widget keeps its text elsewhere override these.
    virtual void SetWidgetText(const CString& text);
    virtual CString GetWidgetText() const;

private:
    friend class WindowEventBridge;
    friend void DeliverPostedMessage(QWidget*, UINT, WPARAM, LPARAM);
    LRESULT DeliverWidgetEvent(UINT message, WPARAM wParam, LPARAM lParam, bool* passOn);

    QPointer<QWidget> m_widget;
    WindowEventBridge* m_bridge = nullptr;  // owned by the widget
    bool* m_passEventOn = nullptr;          // set while a widget event is delivered
};
