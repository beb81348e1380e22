/*
 * Puts a CWnd over a Qt widget and turns window calls and messages into Qt calls, mostly inside
 * RunOnUiThread, which waits, so the lambdas may capture the caller's locals by reference. The tie
 * has two ends: m_widget here, and bound in the widget's WindowEventBridge, through which
 * FromWidget finds the way back. Sent messages, posted ones and the widget's own events meet in
 * the virtual WindowProc, whose default is DefWindowProc. While a widget event is delivered,
 * m_passEventOn points to the flag that says whether the widget still gets it.
 */
#include "platform/window/wnd.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "platform/window/dialog_window.h"
#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"

namespace {

const char* const kTextProperty = "fragora_text";

// A key the program sends to a control: a drop-down of the control closes on
// Return and Escape, as a picker's calendar does; the control itself gets the key.
void SendKeyToWidget(QWidget* widget, WPARAM key)
{
    // Climbs the parents of the open popup until it meets the widget. The owner ends as null when
    // the popup belongs to another control, and that popup stays open.
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* owner = popup ? popup->parentWidget() : nullptr;
    while (owner && owner != widget) owner = owner->parentWidget();
    if ((key == VK_RETURN || key == VK_ESCAPE) && owner) popup->close();
    const int qtKey = key == VK_RETURN ? Qt::Key_Return : key == VK_ESCAPE ? Qt::Key_Escape : 0;
    if (qtKey == 0) return;
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    // QWidget::event is protected and QObject::event is public, hence the cast. The direct call
    // skips the application's dispatch, so no event filter sees this key and an ignored one does
    // not travel on to the parent.
    static_cast<QObject*>(widget)->event(&press);
}

// Multi-line boxes show CR LF as one line break and give CR LF back.
QString ToDisplayLines(const CString& text)
{
    return ToQt(text).replace("\r\n", "\n");
}
CString FromDisplayLines(const QString& text)
{
    // Works on a copy, because QString::replace changes the string in place. A text of a, line
    // feed, b comes back with CR LF and so has length 4, not 3.
    return FromQt(QString(text).replace("\n", "\r\n"));
}

}  // namespace

// ---- CWnd ----

CWnd::CWnd() = default;

// Without the Detach the bridge would keep a pointer to a dead object. The widget itself is not
// deleted.
CWnd::~CWnd()
{
    Detach();
}

void CWnd::Attach(QWidget* widget)
{
    RunOnUiThread([&] {
        // Lets go of the old widget first, so that its bridge returns to the fallback. With a null
        // widget the call is a plain Detach.
        Detach();
        m_widget = widget;
        if (widget) WindowEventBridge::Ensure(widget)->bound = this;
    });
}

void CWnd::Detach()
{
    RunOnUiThread([&] {
        WindowEventBridge* bridge = WindowEventBridge::Of(m_widget);
        // Another CWnd may have been attached to the same widget since; the check keeps this
        // object from unbinding its successor.
        if (bridge && bridge->bound == this) bridge->bound = bridge->fallback.get();
        m_widget = nullptr;
    });
}

QWidget* CWnd::GetWidget() const
{
    return m_widget.data();
}

// After a Detach the bridge's fallback is what comes back, so a non-null result need not be an
// object the program attached.
CWnd* CWnd::FromWidget(QWidget* widget)
{
    return RunOnUiThread([&]() -> CWnd* {
        WindowEventBridge* bridge = WindowEventBridge::Of(widget);
        return bridge ? bridge->bound : nullptr;
    });
}

int CWnd::GetDlgCtrlID() const
{
    return RunOnUiThread([&] { return ControlId(m_widget); });
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return RunOnUiThread([&] { return FromWidget(FindControl(m_widget, id)); });
}

CWnd* CWnd::GetParent() const
{
    return RunOnUiThread(
        [&]() -> CWnd* { return m_widget ? FromWidget(m_widget->parentWidget()) : nullptr; });
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return RunOnUiThread([&]() -> BOOL {
        if (!m_widget) return FALSE;
        // isEnabled is also false when only a parent is disabled, so TRUE does not prove that this
        // widget itself was switched off.
        const BOOL wasDisabled = !m_widget->isEnabled();
        auto* dialog = qobject_cast<DialogWindow*>(m_widget->window());
        if (dialog == m_widget) dialog = nullptr;
        // Must come before setEnabled, because Qt moves the focus off a widget as it is disabled.
        // ReturnHeldFocus comes after it, because a disabled widget cannot take the focus.
        if (dialog && !enable) dialog->HoldFocusOf(m_widget);
        m_widget->setEnabled(enable != FALSE);
        if (dialog && enable) dialog->ReturnHeldFocus(m_widget);
        return wasDisabled;
    });
}

void CWnd::SetToolTip(const CString& text)
{
    RunOnUiThread([&] {
        if (!m_widget) return;
        m_widget->setToolTip(ToQt(text));
        m_widget->setAccessibleDescription(ToQt(text));
    });
}

BOOL CWnd::IsWindowEnabled() const
{
    return RunOnUiThread([&]() -> BOOL { return m_widget && m_widget->isEnabled(); });
}

BOOL CWnd::ShowWindow(int showCommand)
{
    return RunOnUiThread([&]() -> BOOL {
        if (!m_widget) return FALSE;
        // Asks for the widget's own state: a control shown inside a window that is now hidden
        // still counts as visible here, while IsWindowVisible says FALSE for it.
        const BOOL wasVisible = !m_widget->isHidden();
        auto* dialog = qobject_cast<DialogWindow*>(m_widget->window());
        if (dialog && dialog != m_widget && showCommand == SW_HIDE) dialog->DropFocusOf(m_widget);
        // Every command other than SW_HIDE just shows the widget; none minimizes or maximizes it.
        m_widget->setVisible(showCommand != SW_HIDE);
        return wasVisible;
    });
}

BOOL CWnd::IsWindowVisible() const
{
    return RunOnUiThread([&]() -> BOOL { return m_widget && m_widget->isVisible(); });
}

BOOL CWnd::IsIconic() const
{
    return RunOnUiThread([&]() -> BOOL { return m_widget && m_widget->window()->isMinimized(); });
}

void CWnd::SetWindowText(const char* text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Asks for the length, then for the text. For "Run" the length is 3, the buffer 4 bytes with room
// for the terminator, and the returned count 3 cuts the terminator off again. An override that
// answers WM_GETTEXT must therefore return the count without the terminator. If the text grows
// between the two messages, DefWindowProc cuts it to the buffer.
CString CWnd::GetWindowText() const
{
    auto* self = const_cast<CWnd*>(this);
    const int length = static_cast<int>(self->SendMessage(WM_GETTEXTLENGTH));
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const auto copied =
        self->SendMessage(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(copied));
    return CString(std::move(buffer));
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::NotifyWinEvent(DWORD event)
{
    RunOnUiThread([&] {
        if (!m_widget || event != EVENT_OBJECT_VALUECHANGE) return;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_widget);
        QAccessibleValueInterface* value = accessible ? accessible->valueInterface() : nullptr;
        if (!value) return;
        // The event carries the value read from the accessible interface at this moment, so a
        // control must store its new value before it calls NotifyWinEvent.
        QAccessibleValueChangeEvent change(m_widget, value->currentValue());
        QAccessible::updateAccessibility(&change);
    });
}

void CWnd::Announce(const CString& text)
{
    RunOnUiThread([&] {
        if (!m_widget) return;
        // A notification that shows is what screen readers speak at once. The
        // notice is one pixel that paints nothing: it is there for them, not for
        // the eye.
        QWidget* window = m_widget->window();
        // Each top-level window keeps one notice and uses it again; looking at direct children
        // only avoids the notice of a window nested below it.
        auto* notice = window->findChild<QWidget*>(kNoticeObjectName, Qt::FindDirectChildrenOnly);
        if (!notice) {
            notice = new QWidget(window);
            notice->setObjectName(kNoticeObjectName);
            notice->setGeometry(0, 0, 1, 1);
            notice->setFocusPolicy(Qt::NoFocus);
        }
        // Showing a visible widget does nothing, so it is hidden first; each call then shows it
        // anew, even with the same text.
        notice->hide();
        notice->setAccessibleName(ToQt(text));
        notice->show();
    });
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    return RunOnUiThread([&]() -> BOOL {
        if (!m_widget) return FALSE;
        QWidget* window = m_widget->window();
        // For a visible window that is maximized or minimized, normalGeometry is the place it
        // returns to, not the one it has now.
        const QRect normal = window->isVisible() ? window->normalGeometry() : window->geometry();
        // The right and bottom edges of a CRect lie just outside it, while QRect::right() is the
        // last column inside: left 10 and width 100 give 110, not 109.
        placement->rcNormalPosition =
            CRect(normal.left(), normal.top(), normal.left() + normal.width(),
                  normal.top() + normal.height());
        return TRUE;
    });
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    return RunOnUiThread([&]() -> BOOL {
        if (!m_widget) return FALSE;
        QWidget* window = m_widget->window();
        const CRect& wanted = placement->rcNormalPosition;
        QRect place(wanted.left, wanted.top, wanted.Width(), wanted.Height());
        const QScreen* screen = QGuiApplication::screenAt(place.center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect free = screen->availableGeometry();
            // The height is settled before the top edge, which is computed from it. The minimum
            // height wins over a lower screen, and the width stays as asked.
            place.setHeight(std::clamp(place.height(), window->minimumHeight(),
                                       std::max(window->minimumHeight(), free.height())));
            // On a screen 1920 wide starting at 0, a window 800 wide asked for at 1500 moves to
            // 1120. The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow; a window that is too wide starts at the left edge.
            place.moveLeft(std::clamp(place.left(), free.left(),
                                      std::max(free.left(), free.right() + 1 - place.width())));
            place.moveTop(std::clamp(place.top(), free.top(),
                                     std::max(free.top(), free.bottom() + 1 - place.height())));
        }
        window->setGeometry(place);
        return TRUE;
    });
}

void CWnd::SetForegroundWindow()
{
    RunOnUiThread([&] {
        if (!m_widget) return;
        // The modal window comes second so that it ends up in front of the window it blocks and
        // holds the keyboard.
        for (QWidget* window : {m_widget->window(), QApplication::activeModalWidget()}) {
            if (!window) continue;
            // Clears the minimized bit alone, so a maximized window comes back maximized.
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->activateWindow();
        }
    });
}

CWnd* CWnd::SetFocus()
{
    return RunOnUiThread([&]() -> CWnd* {
        // Read before setFocus, which changes the answer.
        CWnd* previous = FromWidget(QApplication::focusWidget());
        if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
        return previous;
    });
}

CWnd* CWnd::GetFocus()
{
    return RunOnUiThread([] { return FromWidget(QApplication::focusWidget()); });
}

void CWnd::Invalidate(BOOL)
{
    RunOnUiThread([&] {
        if (!m_widget) return;
        // Qt's own update region cannot be asked for, so the bridge records the area that
        // UpdateWindow and GetUpdateRect go by.
        WindowEventBridge::Ensure(m_widget)->invalid = m_widget->rect();
        m_widget->update();
    });
}

void CWnd::UpdateWindow()
{
    RunOnUiThread([&] {
        WindowEventBridge* bridge = WindowEventBridge::Of(m_widget);
        // While SetRedraw holds painting back, nothing is painted and the recorded area is left as
        // it is.
        if (bridge && !bridge->invalid.isEmpty() && m_widget->updatesEnabled()) {
            m_widget->repaint(bridge->invalid);
        }
    });
}

void CWnd::RedrawWindow()
{
    Invalidate(TRUE);
    UpdateWindow();
}

BOOL CWnd::GetUpdateRect(CRect* rect) const
{
    return RunOnUiThread([&]() -> BOOL {
        WindowEventBridge* bridge = WindowEventBridge::Of(m_widget);
        // An empty QRect has right and bottom at -1, so adding 1 below gives a CRect of zeros when
        // nothing is invalid.
        const QRect invalid = bridge ? bridge->invalid : QRect();
        if (rect)
            *rect = CRect(invalid.left(), invalid.top(), invalid.right() + 1, invalid.bottom() + 1);
        return !invalid.isEmpty();
    });
}

void CWnd::GetClientRect(CRect* rect) const
{
    RunOnUiThread([&] {
        const QRect client = m_widget ? m_widget->contentsRect() : QRect();
        *rect = CRect(0, 0, client.width(), client.height());
    });
}

void CWnd::SetRedraw(BOOL redraw)
{
    RunOnUiThread([&] {
        // Switching updates on again makes Qt schedule a repaint by itself.
        if (m_widget) m_widget->setUpdatesEnabled(redraw != FALSE);
    });
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return RunOnUiThread([&] { return WindowProc(message, wParam, lParam); });
}

// Looks the target up at delivery, not at posting, so the object bound to the widget by then gets
// the message. Either PreTranslateMessage, the target's first and then its dialog's, can end the
// delivery by returning TRUE.
void DeliverPostedMessage(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* target = CWnd::FromWidget(widget);
    if (!target) return;
    MSG msg{target, message, wParam, lParam};
    if (target->PreTranslateMessage(&msg)) return;
    CWnd* dialog = CWnd::FromWidget(widget->window());
    if (dialog && dialog != target && dialog->PreTranslateMessage(&msg)) return;
    target->WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return RunOnUiThread([&]() -> BOOL {
        QWidget* widget = m_widget;
        if (!widget) return FALSE;
        // With the widget as context object, Qt drops the queued call if the widget is destroyed
        // first, so the captured pointer is valid when used. The parameters are copied as numbers:
        // memory that lParam points to must live until delivery.
        QMetaObject::invokeMethod(
            widget,
            [widget, message, wParam, lParam] {
                DeliverPostedMessage(widget, message, wParam, lParam);
            },
            Qt::QueuedConnection);
        return TRUE;
    });
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DeliverWidgetEvent(UINT message, WPARAM wParam, LPARAM lParam, bool* passOn)
{
    // Events can nest, for instance when a handler causes another one; the outer flag is put back
    // so that the rest of the outer handler sets its own.
    bool* outer = m_passEventOn;
    m_passEventOn = passOn;
    const LRESULT result = WindowProc(message, wParam, lParam);
    m_passEventOn = outer;
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // SetWidgetText and GetWidgetText use the widget unchecked and rely on this test. Without a
    // widget the text length is 0 and GetWindowText gives an empty string.
    if (!m_widget) return 0;
    if (auto* bar = qobject_cast<QProgressBar*>(m_widget)) {
        bool handled = false;
        const LRESULT result = ProgressBarDefaultProc(bar, message, wParam, lParam, &handled);
        if (handled) return result;
    }
    switch (message) {
        case WM_SETTEXT:
            SetWidgetText(lParam ? reinterpret_cast<const char*>(lParam) : "");
            return TRUE;
        case WM_GETTEXTLENGTH:
            return GetWidgetText().GetLength();
        case WM_GETTEXT: {
            // wParam is the buffer size with the terminator. Size 0 has no room even for that, and
            // wParam - 1 would wrap to a huge count. Size 4 takes 3 characters and the zero.
            if (wParam == 0) return 0;
            const CString text = GetWidgetText();
            const size_t count =
                std::min<size_t>(wParam - 1, static_cast<size_t>(text.GetLength()));
            auto* buffer = reinterpret_cast<char*>(lParam);
            std::memcpy(buffer, text.GetString(), count);
            buffer[count] = '\0';
            return static_cast<LRESULT>(count);
        }
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_CONTEXTMENU:
        case WM_COPY: {
            // The dialog decides; what it leaves alone the widget handles itself.
            CWnd* parent = GetParent();
            // A parent that leaves the message to its own DefWindowProc sends it on to the next
            // parent, and wParam then names that parent instead of the control.
            const bool taken = parent && parent != this &&
                               parent->SendMessage(message, reinterpret_cast<WPARAM>(this), lParam);
            if (!taken && m_passEventOn) *m_passEventOn = true;
            return taken;
        }
        // A key from the widget only needs to be passed on; a key the program sent has no Qt event
        // behind it, so one is made.
        case WM_KEYDOWN:
            if (m_passEventOn) {
                *m_passEventOn = true;
            } else {
                SendKeyToWidget(m_widget, wParam);
            }
            return 0;
        default:
            if (m_passEventOn) *m_passEventOn = true;
            return 0;
    }
}

// An override that paints for itself does not call this, so the flag stays unset and the widget
// does not paint over it.
void CWnd::OnPaint()
{
    if (m_passEventOn) *m_passEventOn = true;
}

// The first matching type decides where the text goes. The control types are tested before
// isWindow, so a label that is a top-level window changes its text, not its title. GetWidgetText
// must test in the same order to read from the same place.
void CWnd::SetWidgetText(const CString& text)
{
    QWidget* w = m_widget;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(ToQt(text));
        button->setAccessibleName(SpokenText(ToQt(text)));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(ToQt(text));
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(ToQt(text));
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
        box->setPlainText(ToDisplayLines(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
        combo->lineEdit()->setText(ToQt(text));
    } else if (w->isWindow()) {
        w->setWindowTitle(ToQt(text));
    } else {
        // Painted controls keep their text for themselves and for screen readers.
        w->setProperty(kTextProperty, ToQt(text));
        w->setAccessibleName(ToQt(text));
    }
}

CString CWnd::GetWidgetText() const
{
    QWidget* w = m_widget;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQt(button->text());
    if (auto* label = qobject_cast<QLabel*>(w)) return FromQt(label->text());
    if (auto* line = qobject_cast<QLineEdit*>(w)) return FromQt(line->text());
    if (auto* box = qobject_cast<QPlainTextEdit*>(w)) return FromDisplayLines(box->toPlainText());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQt(combo->currentText());
    if (w->isWindow()) return FromQt(w->windowTitle());
    // A widget whose property was never set gives an invalid QVariant, which reads as empty text.
    return FromQt(w->property(kTextProperty).toString());
}
