// What a screen reader sees of the dialogs' controls and what it can do with
// them. Qt's own interface for a button ticks a check box or a push-like radio
// button on the "Toggle" action without clicking it, so the dialog never hears
// of the change; and it names an editable combo box by its current text. These
// interfaces click as the mouse does and name a combo box by its label.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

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

// Only the controls of the program's dialogs get these interfaces. A screen
// reader may ask for a control as soon as it is created, before it knows its
// id, so the dialog it belongs to decides.
QAccessibleInterface* ControlInterface(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !qobject_cast<DialogWindow*>(widget->window())) return nullptr;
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
