// The bridge between a widget and the object bound to it, and the control ids
// kept on widgets.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>

#include "platform/window/window_internal.h"

namespace {

// Key code as the program knows it; 0 for keys it never asks about.
WPARAM VirtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
    switch (qtKey) {
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Delete:
            return 0x2E;
        case Qt::Key_F1:
            return 0x70;
        default:
            return 0;
    }
}

bool IsDialogKey(int qtKey)
{
    switch (qtKey) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            return false;
    }
}

// Shift+F10 asks for the context menu as the menu key does; the toolkit knows
// only the menu key.
class KeyboardMenuKey : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return false;
        // Where the menu key puts it: at the text cursor of a field, else the
        // middle of the widget.
        QRect cursor = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (!cursor.isValid()) cursor = focus->rect();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, cursor.center(),
                               focus->mapToGlobal(cursor.center()));
        QCoreApplication::sendEvent(focus, &menu);
        return true;
    }
};

}  // namespace

void InstallKeyboardMenuKey()
{
    static const bool installed = [] {
        auto* keys = new KeyboardMenuKey;
        keys->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(keys);
        return true;
    }();
    (void)installed;
}

// ---- the bridge between a widget and its bound object ----

WindowEventBridge::WindowEventBridge(QWidget* widget) : QObject(widget), m_widget(widget)
{
    widget->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->viewport()->installEventFilter(this);
    }
}

WindowEventBridge::~WindowEventBridge() = default;

WindowEventBridge* WindowEventBridge::Of(const QWidget* widget)
{
    return widget ? widget->findChild<WindowEventBridge*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

WindowEventBridge* WindowEventBridge::Ensure(QWidget* widget)
{
    WindowEventBridge* bridge = Of(widget);
    return bridge ? bridge : new WindowEventBridge(widget);
}

bool WindowEventBridge::Deliver(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!bound) return false;
    bool passOn = false;
    bound->DeliverWidgetEvent(message, wParam, lParam, &passOn);
    return !passOn;
}

bool WindowEventBridge::eventFilter(QObject* watched, QEvent* event)
{
    const bool itemArea = watched != m_widget || !qobject_cast<QAbstractScrollArea*>(m_widget);
    switch (event->type()) {
        case QEvent::Paint:
            if (watched != m_widget) return false;
            paintRect = static_cast<QPaintEvent*>(event)->rect();
            invalid = QRect();
            return Deliver(WM_PAINT, 0, 0);
        case QEvent::Resize:
            if (watched == m_widget) {
                const QSize size = static_cast<QResizeEvent*>(event)->size();
                Deliver(WM_SIZE, 0, MAKELPARAM(size.width(), size.height()));
            }
            return false;
        case QEvent::KeyPress: {
            if (watched != m_widget) return false;
            auto* key = static_cast<QKeyEvent*>(event);
            // The dialog's own keys go to the dialog, never to the control, so
            // a control that drops keys cannot trap the focus or keep the
            // dialog open.
            if (IsDialogKey(key->key())) return false;
            if (key->matches(QKeySequence::Copy)) return Deliver(WM_COPY, 0, 0);
            return Deliver(WM_KEYDOWN, VirtualKey(key->key()), 0);
        }
        case QEvent::ContextMenu: {
            // From the mouse it arrives in the item area, from the keyboard at the widget.
            auto* menu = static_cast<QContextMenuEvent*>(event);
            if (menu->reason() == QContextMenuEvent::Keyboard)
                return Deliver(WM_CONTEXTMENU, 0, kKeyboardMenuPoint);
            const QPoint at = menu->globalPos();
            return Deliver(WM_CONTEXTMENU, 0, MAKELPARAM(at.x(), at.y()));
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!itemArea) return false;
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (button == Qt::LeftButton) return Deliver(WM_LBUTTONDOWN, 0, 0);
            if (button == Qt::RightButton) return Deliver(WM_RBUTTONDOWN, 0, 0);
            return false;
        }
        default:
            return false;
    }
}

// ---- ids ----

namespace {
const char* const kIdProperty = "fragora_id";
}

void SetControlId(QWidget* widget, int id)
{
    widget->setProperty(kIdProperty, id);
}

int ControlId(const QWidget* widget)
{
    const QVariant id = widget ? widget->property(kIdProperty) : QVariant();
    return id.isValid() ? id.toInt() : 0;
}

QWidget* FindControl(const QWidget* dialogWindow, int id)
{
    if (!dialogWindow) return nullptr;
    for (QWidget* child : dialogWindow->findChildren<QWidget*>()) {
        if (child->property(kIdProperty).isValid() && ControlId(child) == id) return child;
    }
    return nullptr;
}
