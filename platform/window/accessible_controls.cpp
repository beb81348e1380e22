// What a screen reader sees of the dialogs' controls and what it can do with
// them. Qt's own interface for a button ticks a check box or a push-like radio
// button on the "Toggle" action without clicking it, so the dialog never hears
// of the change; it names an editable combo box by its current text; and it
// reads a progress bar's value from the widget, which a control that keeps its
// own position never sets. These interfaces click as the mouse does, name a
// combo box by its label, and ask a progress bar's control for its position.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "platform/window/dialog_window.h"
#include "platform/window/window_internal.h"

namespace {

QAccessible::Role ButtonRole(const QAbstractButton* button)
{
    if (qobject_cast<const QCheckBox*>(button)) return QAccessible::CheckBox;
    return button->isCheckable() ? QAccessible::RadioButton : QAccessible::Button;
}

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button) {}

    // Asked each time: a push button becomes a radio button only after it was
    // created.
    QAccessible::Role role() const override { return ButtonRole(Button()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (Button()->isCheckable()) {
            state.checkable = true;
            state.checked = Button()->isChecked();
        }
        state.pressed = Button()->isDown();
        if (auto* push = qobject_cast<QPushButton*>(Button())) state.defaultButton = push->isDefault();
        return state;
    }

    QStringList actionNames() const override
    {
        const QString own = Button()->isCheckable() ? toggleAction() : pressAction();
        return QStringList{own} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction() && action != toggleAction()) {
            QAccessibleWidget::doAction(action);
        } else if (Button()->isEnabled()) {
            Button()->click();
        }
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value) return Combo()->currentText();
        return QAccessibleWidget::text(which);
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction()) {
            QAccessibleWidget::doAction(action);
        } else if (Combo()->isEnabled()) {
            Combo()->showPopup();
        }
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

// The position and range as the control answers PBM_GETPOS and PBM_GETRANGE, so
// a control that answers them itself is read right; the widget's own values for
// a bar no control is bound to.
class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressAccessible(QProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override
    {
        if (which != QAccessible::Value) return QAccessibleWidget::text(which);
        const PBRANGE range = Range();
        if (range.iHigh <= range.iLow) return QString();
        const double share = (Position() - range.iLow) * 100.0 / (range.iHigh - range.iLow);
        return QString("%1 %").arg(static_cast<int>(share));
    }

    QVariant currentValue() const override { return Position(); }
    void setCurrentValue(const QVariant&) override {}  // shown, not set, by the user
    QVariant maximumValue() const override { return Range().iHigh; }
    QVariant minimumValue() const override { return Range().iLow; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QProgressBar* Bar() const { return static_cast<QProgressBar*>(widget()); }
    CWnd* Control() const { return CWnd::FromWidget(Bar()); }

    PBRANGE Range() const
    {
        PBRANGE range{Bar()->minimum(), Bar()->maximum()};
        if (CWnd* control = Control()) {
            control->SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        }
        return {range.iLow, std::max(range.iLow, range.iHigh)};
    }

    // Within the range: a position past the end shows a full bar.
    int Position() const
    {
        CWnd* control = Control();
        const int position =
            control ? static_cast<int>(control->SendMessage(PBM_GETPOS)) : Bar()->value();
        const PBRANGE range = Range();
        return std::clamp(position, range.iLow, range.iHigh);
    }
};

// The window's notices (CWnd::Announce): a screen reader says a notification
// when it shows.
class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}
};

// Only the controls of the program's dialogs get these interfaces. A screen
// reader may ask for a control as soon as it is created, before it knows its
// id, so the dialog it belongs to decides.
QAccessibleInterface* ControlInterface(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) return new ProgressAccessible(bar);
    if (widget->objectName() == kNoticeObjectName) return new NoticeAccessible(widget);
    if (!qobject_cast<DialogWindow*>(widget->window())) return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return new ButtonAccessible(button);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return new ComboAccessible(combo);
    return nullptr;
}

}  // namespace

void InstallAccessibleControls()
{
    static const bool installed = [] {
        QAccessible::installFactory(ControlInterface);
        return true;
    }();
    (void)installed;
}
