/*
 * Implements the date-time picker on a QDateTimeEdit. Display formats are translated from the
 * Windows notation to Qt's, and times pass as whole seconds since the epoch. Calendar colours are
 * stored as properties of the picker, because the drop-down calendar may not exist when they are
 * set; ApplyCalendarColours later copies the stored ones to it. The class's methods do their work
 * through RunOnUiThread and report failure when no QDateTimeEdit is attached.
 */
#include <QCalendarWidget>
#include <QDateTimeEdit>

#include "platform/window/controls.h"
#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"

namespace {

// Qt writes the full year as "yyyy" and has no one-letter year or one-letter
// AM/PM marker; the rest of the Windows picker format reads the same.
QString QtDateFormat(const QString& format)
{
    QString result;
    // Works through the format one run of equal letters, or one quoted piece, at a time. For
    // example "d MMM yyy h:mm t" becomes "d MMM yyyy h:mm AP".
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        qsizetype run = 1;
        if (ch == '\'') {
            const qsizetype close = format.indexOf('\'', i + 1);
            // Quoted text is copied with its quotes, so a y or t inside it is not translated.
            // Without a closing quote the rest of the format counts as quoted.
            run = (close < 0 ? format.size() : close + 1) - i;
            result += format.mid(i, run);
        } else {
            while (i + run < format.size() && format[i + run] == ch) ++run;
            if (ch == 'y') {
                result += run >= 3 ? "yyyy" : "yy";
            } else if (ch == 't') {
                result += "AP";
            } else {
                result += format.mid(i, run);
            }
        }
        i += run;
    }
    return result;
}

// Name of the picker property that holds one colour, built from its MCSC number so that each
// colour has its own slot.
QString ColourProperty(int which)
{
    return QString("fragora_calendar_colour_%1").arg(which);
}

// Changes one colour in a copy of the calendar's or the title bar's palette, then sets both
// palettes back. An unknown `which` returns before anything is set.
void ApplyCalendarColour(QCalendarWidget* calendar, int which, const QColor& colour)
{
    QPalette palette = calendar->palette();
    auto* title = calendar->findChild<QWidget*>("qt_calendar_navigationbar");
    // Without a title bar the title colours go into a palette that is thrown away.
    QPalette titlePalette = title ? title->palette() : QPalette();
    switch (which) {
        case MCSC_BACKGROUND:
            palette.setColor(QPalette::Window, colour);
            break;
        case MCSC_MONTHBK:
            palette.setColor(QPalette::Base, colour);
            palette.setColor(QPalette::AlternateBase, colour);
            break;
        case MCSC_TEXT:
            palette.setColor(QPalette::Text, colour);
            palette.setColor(QPalette::WindowText, colour);
            break;
        case MCSC_TRAILINGTEXT:
            palette.setColor(QPalette::Disabled, QPalette::Text, colour);
            break;
        case MCSC_TITLEBK:
            // Qt paints the title bar in the highlight colour.
            titlePalette.setColor(QPalette::Window, colour);
            titlePalette.setColor(QPalette::Button, colour);
            titlePalette.setColor(QPalette::Highlight, colour);
            break;
        case MCSC_TITLETEXT:
            titlePalette.setColor(QPalette::WindowText, colour);
            titlePalette.setColor(QPalette::ButtonText, colour);
            break;
        default:
            return;
    }
    calendar->setPalette(palette);
    if (title) {
        // The bar paints its background from the palette when auto fill is on.
        title->setAutoFillBackground(true);
        title->setPalette(titlePalette);
    }
}

}  // namespace

BOOL CDateTimeCtrl::SetFormat(const char* format)
{
    return RunOnUiThread([&]() -> BOOL {
        auto* edit = WidgetAs<QDateTimeEdit>(this);
        if (!edit) return FALSE;
        edit->setDisplayFormat(QtDateFormat(ToQt(format)));
        return TRUE;
    });
}

BOOL CDateTimeCtrl::SetTime(const CTime& time)
{
    return RunOnUiThread([&]() -> BOOL {
        auto* edit = WidgetAs<QDateTimeEdit>(this);
        if (!edit) return FALSE;
        // setDateTime emits its change signals before it returns, so the property is true while
        // they are handled and marks the change as the program's, not the user's.
        edit->setProperty(kProgramChangeProperty, true);
        edit->setDateTime(QDateTime::fromSecsSinceEpoch(time.GetTime()));
        edit->setProperty(kProgramChangeProperty, false);
        return TRUE;
    });
}

// Leaves `time` untouched and returns GDT_ERROR when there is no picker. Fractions of a second are
// dropped.
DWORD CDateTimeCtrl::GetTime(CTime& time) const
{
    return RunOnUiThread([&]() -> DWORD {
        auto* edit = WidgetAs<QDateTimeEdit>(this);
        if (!edit) return GDT_ERROR;
        time = CTime(static_cast<time_t>(edit->dateTime().toSecsSinceEpoch()));
        return GDT_VALID;
    });
}

void ApplyCalendarColours(QDateTimeEdit* picker)
{
    QCalendarWidget* calendar = picker->findChild<QCalendarWidget*>();
    if (!calendar) return;
    // MCSC_TEXT must come before MCSC_TRAILINGTEXT: it sets the text colour for every palette
    // group, the disabled one included, and would overwrite the trailing days' colour if applied
    // after it.
    for (int which : {MCSC_BACKGROUND, MCSC_TEXT, MCSC_TITLEBK, MCSC_TITLETEXT, MCSC_MONTHBK,
                      MCSC_TRAILINGTEXT}) {
        const QVariant stored = picker->property(ColourProperty(which).toLatin1());
        // A colour that was not set has no valid property, and the calendar keeps Qt's own.
        if (stored.isValid()) ApplyCalendarColour(calendar, which, ToQColor(stored.toUInt()));
    }
}

COLORREF CDateTimeCtrl::SetMonthCalColor(int which, COLORREF colour)
{
    return RunOnUiThread([&]() -> COLORREF {
        auto* edit = WidgetAs<QDateTimeEdit>(this);
        if (!edit) return CLR_DEFAULT;
        // Must be read before the property is overwritten; the first change of a colour returns
        // CLR_DEFAULT.
        const COLORREF previous = GetMonthCalColor(which);
        edit->setProperty(ColourProperty(which).toLatin1(), colour);
        // A calendar not dropped down yet does not exist; it takes the colours when
        // it is made (ApplyCalendarColours).
        if (auto* calendar = edit->findChild<QCalendarWidget*>())
            ApplyCalendarColour(calendar, which, ToQColor(colour));
        return previous;
    });
}

// Answers from the stored property, not from the calendar, so it works before the first drop-down.
COLORREF CDateTimeCtrl::GetMonthCalColor(int which) const
{
    return RunOnUiThread([&]() -> COLORREF {
        auto* edit = WidgetAs<QDateTimeEdit>(this);
        const QVariant stored =
            edit ? edit->property(ColourProperty(which).toLatin1()) : QVariant();
        return stored.isValid() ? stored.toUInt() : CLR_DEFAULT;
    });
}
