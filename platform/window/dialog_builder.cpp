// Builds a dialog's controls from its template: one widget per control, placed
// in pixels from dialog units with the dialog font's base units, named after
// its id, with the object GetDlgItem hands out for it.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/window/controls.h"
#include "platform/window/dialog_window.h"
#include "platform/window/list_ctrl.h"
#include "platform/window/report_view.h"
#include "platform/window/window_internal.h"
#include "res/dialog_resources.h"

namespace {

struct BaseUnits {
    int width;
    int height;
};

// As Windows measures a dialog font: the rounded average width of the 52 letters,
// and the font's height.
BaseUnits MeasureBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int Scale(int units, int base, int divisor)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

QRect PixelRect(const ControlResource& c, BaseUnits base)
{
    return QRect(Scale(c.x, base.width, 4), Scale(c.y, base.height, 8), Scale(c.cx, base.width, 4),
                 Scale(c.cy, base.height, 8));
}

QString Text(const ControlResource& c)
{
    return QString::fromLatin1(c.text ? c.text : "");
}

QWidget* MakeButton(QWidget* parent, const ControlResource& c)
{
    QAbstractButton* button = nullptr;
    if (c.kind == ControlKind::AutoCheckBox) {
        button = new QCheckBox(Text(c), parent);
    } else {
        auto* push = new QPushButton(Text(c), parent);
        push->setAutoDefault(false);
        push->setDefault(c.kind == ControlKind::DefPushButton);
        QString style;
        if (c.style & kTextLeft) style = "QPushButton { text-align: left; padding-left: 4px; }";
        if (c.style & kTextRight) style = "QPushButton { text-align: right; padding-right: 4px; }";
        if (c.kind == ControlKind::RadioPushButton) {
            push->setCheckable(true);
            push->setAutoExclusive(true);
            // The chosen one of a row of such buttons stands out in the desktop's
            // selection colours; a pressed-in look alone is hard to tell on many styles.
            style += "QPushButton:checked { background-color: palette(highlight);"
                     " color: palette(highlighted-text); border: 1px solid palette(dark);"
                     " border-radius: 2px; }";
        }
        if (!style.isEmpty()) push->setStyleSheet(style);
        button = push;
    }
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button] { SendCommandToDialog(button); });
    return button;
}

// Windows ends a selection only when the user chooses from the drop-down list.
// Qt also "activates" an entry when the typed text matches one as the field
// loses the focus, which would start a second run while another handler is
// disabling the controls; so only an activation that directly follows the
// list's closing counts.
class DropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool ClosingList() const { return m_closingList; }

    void hidePopup() override
    {
        m_closingList = true;
        QComboBox::hidePopup();
        QTimer::singleShot(0, this, [this] { m_closingList = false; });
    }

private:
    bool m_closingList = false;
};

QWidget* MakeCombo(QWidget* parent, int listHeight)
{
    auto* combo = new DropDownCombo(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    const int rowHeight = std::max(1, combo->fontMetrics().height() + 2);
    combo->setMaxVisibleItems(std::max(1, listHeight / rowHeight - 1));
    QObject::connect(combo, &QComboBox::activated, combo, [combo] {
        if (combo->ClosingList()) SendNotifyToDialog(combo, CBN_SELENDOK);
    });
    // Typing ends the choice from the list, so the typed text is what is read;
    // Qt would keep the entry chosen before as the current one.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo] {
        if (combo->currentIndex() < 0) return;
        QLineEdit* field = combo->lineEdit();
        const QString typed = field->text();
        const int cursor = field->cursorPosition();
        combo->setCurrentIndex(-1);
        field->setText(typed);
        field->setCursorPosition(cursor);
    });
    return combo;
}

// Tab leaves the picker as it leaves every other control (Qt would walk its
// fields first); the arrow keys still move between the fields.
//
// The dialog hears of a new value once the user has settled on it: a typed
// date with Enter or when the user moves on to another control; a date of the
// drop-down calendar with Enter or a click on it (the arrow keys only move
// within the calendar, and Escape or a click elsewhere puts the date back); a
// step of the arrow keys or the wheel once the picker has been still for a
// moment. Its handler starts a run that disables the picker, so telling it of
// every key press would swallow the presses that follow (three quick presses
// of Down would move the date by one day) and, for a typed date, take every
// part of it as a date of its own.
//
// The calendar is made the first time it drops down (making one takes as long
// as the rest of the main window), so what it needs is given when it shows: the
// picker's colours and, for pickers at the right of the window, a place
// right-aligned to the picker and inside the window.
class DateTimePicker : public QDateTimeEdit {
public:
    DateTimePicker(QWidget* parent, bool rightAligned)
        : QDateTimeEdit(parent), m_rightAligned(rightAligned)
    {
        setCalendarPopup(true);
        setKeyboardTracking(false);
        m_settle.setSingleShot(true);
        m_settle.setInterval(kSettleMilliseconds);
        connect(&m_settle, &QTimer::timeout, this, [this] { Commit(); });
        connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
            // The program's own changes are what the dialog knows already.
            if (property(kProgramChangeProperty).toBool()) {
                m_told = dateTime();
            } else if (!m_inCalendar) {
                m_settle.start();
            }
        });
    }

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    // Alt+Down and F4 drop the calendar down, as they open any drop-down list;
    // the toolkit would step the day instead. Enter takes a typed date first,
    // then goes on to the dialog as from any control.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter) {
            QDateTimeEdit::keyPressEvent(event);
            Commit();
            return;
        }
        const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
        const bool f4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier;
        if (!(altDown || f4)) {
            QDateTimeEdit::keyPressEvent(event);
            return;
        }
        // The calendar drops down from a press on the arrow, as the mouse gives it.
        QStyleOptionComboBox arrow;
        arrow.initFrom(this);
        arrow.editable = true;
        arrow.subControls = QStyle::SC_All;
        const QPoint at =
            style()
                ->subControlRect(QStyle::CC_ComboBox, &arrow, QStyle::SC_ComboBoxArrow, this)
                .center();
        QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &press);
    }

    // Moving on to another control takes a typed date; the focus going to the
    // calendar, to another window or away by the program's doing does not.
    void focusOutEvent(QFocusEvent* event) override
    {
        QDateTimeEdit::focusOutEvent(event);
        switch (event->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::MouseFocusReason:
            case Qt::ShortcutFocusReason:
                Commit();
                break;
            default:
                break;
        }
    }

    void childEvent(QChildEvent* event) override
    {
        QDateTimeEdit::childEvent(event);
        if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* popup = qobject_cast<QWidget*>(watched);
        if (!popup || !popup->isWindow()) return QDateTimeEdit::eventFilter(watched, event);
        if (event->type() == QEvent::Show) CalendarShown(popup);
        if (event->type() == QEvent::Hide && m_inCalendar) {
            // The calendar tells of a choice after it has closed itself.
            QMetaObject::invokeMethod(this, [this] { CalendarClosed(); }, Qt::QueuedConnection);
        }
        return QDateTimeEdit::eventFilter(watched, event);
    }

private:
    void CalendarShown(QWidget* popup)
    {
        ApplyCalendarColours(this);
        if (m_rightAligned) PlaceRightAligned(popup);
        m_inCalendar = true;
        m_chosenInCalendar = false;
        m_beforeCalendar = dateTime();
        auto* calendar = popup->findChild<QCalendarWidget*>();
        if (calendar && calendar != m_hookedCalendar) {
            m_hookedCalendar = calendar;
            connect(calendar, &QCalendarWidget::activated, this, [this] { m_chosenInCalendar = true; });
            connect(calendar, &QCalendarWidget::clicked, this, [this] { m_chosenInCalendar = true; });
        }
    }

    void CalendarClosed()
    {
        if (!m_inCalendar) return;
        if (m_chosenInCalendar) {
            m_inCalendar = false;
            Commit();
            return;
        }
        // Still marked as in the calendar, so putting the date back is no change.
        setDateTime(m_beforeCalendar);
        m_inCalendar = false;
    }

    void PlaceRightAligned(QWidget* popup) const
    {
        const QRect window = this->window()->geometry();
        const QPoint corner = mapToGlobal(rect().bottomRight());
        const int left = std::max(window.left(), corner.x() + 1 - popup->width());
        popup->move(left, corner.y() + 1);
    }

    // Tells the dialog of a value it has not heard of. A disabled picker tells
    // nothing: only the program changes it, and what it holds is read at the
    // next exchange.
    void Commit()
    {
        m_settle.stop();
        if (!isEnabled() || dateTime() == m_told) return;
        m_told = dateTime();
        SendNotifyToDialog(this, DTN_DATETIMECHANGE);
    }

    static constexpr int kSettleMilliseconds = 400;
    const bool m_rightAligned;
    QTimer m_settle;
    QDateTime m_told;  // the value the dialog knows
    bool m_inCalendar = false;
    bool m_chosenInCalendar = false;
    QDateTime m_beforeCalendar;
    QPointer<QCalendarWidget> m_hookedCalendar;
};

QWidget* MakeDateTime(QWidget* parent, const ControlResource& c)
{
    return new DateTimePicker(parent, c.style & kCalendarRightAlign);
}

QWidget* MakeList(QWidget* parent, const ControlResource& c)
{
    auto* view = new ReportView(parent, c.style & kSingleSelection, c.style & kSortAscending);
    view->setHeaderHidden(c.style & kNoColumnHeader);
    return view;
}

QWidget* MakeEdit(QWidget* parent, const ControlResource& c)
{
    if (c.style & kMultiLine) {
        auto* box = new QPlainTextEdit(parent);
        box->setReadOnly(c.style & kReadOnly);
        box->setTabChangesFocus(true);
        box->setVerticalScrollBarPolicy((c.style & kVScroll) ? Qt::ScrollBarAlwaysOn
                                                             : Qt::ScrollBarAsNeeded);
        return box;
    }
    auto* line = new QLineEdit(parent);
    line->setReadOnly(c.style & kReadOnly);
    line->setMaxLength(32767);
    return line;
}

QWidget* MakeStatic(QWidget* parent, const ControlResource& c)
{
    auto* label = new QLabel(Text(c), parent);
    const Qt::Alignment horizontal = (c.style & kTextCenter)  ? Qt::AlignHCenter
                                     : (c.style & kTextRight) ? Qt::AlignRight
                                                              : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    return label;
}

QWidget* MakeLine(QWidget* parent, const ControlResource& c)
{
    auto* frame = new QFrame(parent);
    if (c.kind == ControlKind::EtchedLine) {
        frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    } else {
        // A plain frame is drawn in the window's text colour: black on a light
        // desktop, light on a dark one, where black would vanish.
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    return frame;
}

QWidget* MakeIcon(QWidget* parent, const ControlResource& c)
{
    auto* label = new QLabel(parent);
    if (const IconResource* icon = FindIconResource(std::atoi(c.text))) {
        label->setPixmap(SharpIcon(icon->xpm, label->devicePixelRatioF()));
    }
    return label;
}

QWidget* MakeWidget(QWidget* parent, const ControlResource& c, const QRect& rect)
{
    switch (c.kind) {
        case ControlKind::AutoCheckBox:
        case ControlKind::RadioPushButton:
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return MakeButton(parent, c);
        case ControlKind::ComboDropDown:
            return MakeCombo(parent, rect.height());
        case ControlKind::DateTimePicker:
            return MakeDateTime(parent, c);
        case ControlKind::ListView:
            return MakeList(parent, c);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            bar->setValue(0);
            return bar;
        }
        case ControlKind::Edit:
            return MakeEdit(parent, c);
        case ControlKind::Static:
            return MakeStatic(parent, c);
        case ControlKind::BlackFrame:
        case ControlKind::EtchedLine:
            return MakeLine(parent, c);
        case ControlKind::Icon:
            return MakeIcon(parent, c);
    }
    return nullptr;
}

// The object that stands for the control until the dialog binds one of its own,
// of the class matching its kind.
std::unique_ptr<CWnd> MakeStandIn(ControlKind kind)
{
    switch (kind) {
        case ControlKind::AutoCheckBox:
        case ControlKind::RadioPushButton:
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return std::make_unique<CButton>();
        case ControlKind::ComboDropDown:
            return std::make_unique<CComboBox>();
        case ControlKind::DateTimePicker:
            return std::make_unique<CDateTimeCtrl>();
        case ControlKind::ListView:
            return std::make_unique<CListCtrl>();
        case ControlKind::ProgressBar:
            return std::make_unique<CProgressCtrl>();
        case ControlKind::Edit:
            return std::make_unique<CEdit>();
        default:
            return std::make_unique<CStatic>();
    }
}

// A drop-down combo box's template height includes its list; the box itself
// keeps its own height. An icon shows at its picture's size.
QRect PlacedRect(QWidget* widget, const ControlResource& c, QRect rect)
{
    if (c.kind == ControlKind::ComboDropDown) rect.setHeight(widget->sizeHint().height());
    if (auto* label = qobject_cast<QLabel*>(widget); label && c.kind == ControlKind::Icon) {
        rect.setSize(label->pixmap().deviceIndependentSize().toSize());
    }
    return rect;
}

// A screen reader says a button by its text, other controls by the name the
// template gives them.
void SetAccessibleName(QWidget* widget, const ControlResource& c)
{
    if (c.name) {
        widget->setAccessibleName(QString::fromLatin1(c.name));
    } else if (qobject_cast<QAbstractButton*>(widget)) {
        widget->setAccessibleName(SpokenText(Text(c)));
    }
}

void SetTabStop(QWidget* widget, const ControlResource& c)
{
    const bool focusable = widget->focusPolicy() != Qt::NoFocus;
    if (focusable && (c.style & kNoTabStop)) widget->setFocusPolicy(Qt::ClickFocus);
}

}  // namespace

void BuildDialogControls(DialogWindow* window, const DialogResource& resource)
{
    InstallAccessibleControls();
    InstallKeyboardMenuKey();
    const BaseUnits base = MeasureBaseUnits(window->font());
    window->setProperty(kBaseWidthProperty, base.width);
    const int designHeight = Scale(resource.cy, base.height, 8);
    window->setFixedSize(Scale(resource.cx, base.width, 4), designHeight);
    std::vector<DialogWindow::PlacedControl> placed;
    int position = 0;
    for (const ControlResource& c : resource.controls) {
        const QRect rect = PixelRect(c, base);
        QWidget* widget = MakeWidget(window, c, rect);
        SetControlId(widget, c.id);
        widget->setObjectName(c.id == kStaticId ? QString("static_%1").arg(position)
                                                : QString("control_%1").arg(c.id));
        widget->setGeometry(PlacedRect(widget, c, rect));
        placed.push_back({widget, widget->geometry()});
        SetTabStop(widget, c);
        SetAccessibleName(widget, c);
        if (c.style & kHidden) widget->hide();
        WindowEventBridge* bridge = WindowEventBridge::Ensure(widget);
        bridge->fallback = MakeStandIn(c.kind);
        bridge->fallback->Attach(widget);
        ++position;
    }
    if (resource.stretchBottom > resource.stretchTop) {
        window->SetStretchBand(std::move(placed), designHeight,
                               Scale(resource.stretchTop, base.height, 8),
                               Scale(resource.stretchBottom, base.height, 8));
    }
}
