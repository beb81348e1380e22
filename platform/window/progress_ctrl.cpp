/*
 * Answers the progress messages on a QProgressBar and gives CProgressCtrl its methods, nearly all
 * of them thin senders of those messages. A method packs its arguments into wParam and lParam;
 * ProgressBarDefaultProc unpacks them and calls a helper that changes the bar and returns the
 * value from before. Position and range live in the bar itself, while the step and the colours
 * last set are kept as dynamic properties on the widget.
 */
#include <QProgressBar>
#include <algorithm>

#include "platform/window/controls.h"
#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"

namespace {

const char* const kStepProperty = "fragora_step";
const char* const kBarColourProperty = "fragora_bar_colour";
const char* const kBackgroundProperty = "fragora_background_colour";

int Step(const QProgressBar* bar)
{
    const QVariant step = bar->property(kStepProperty);
    return step.isValid() ? step.toInt() : 10;
}

LRESULT SetPosition(QProgressBar* bar, int pos)
{
    const int previous = bar->value();
    // setValue ignores a value outside the range, so the position is clamped first: in 0 to 100,
    // 130 becomes 100 and -5 becomes 0.
    bar->setValue(std::clamp(pos, bar->minimum(), std::max(bar->minimum(), bar->maximum())));
    return previous;
}

LRESULT SetRange(QProgressBar* bar, int low, int high)
{
    // Each end keeps only its low 16 bits here, so a previous range of 0 to 70000 is reported as 0
    // and 4464.
    const LRESULT previous =
        MAKELPARAM(static_cast<unsigned>(bar->minimum()), static_cast<unsigned>(bar->maximum()));
    // Qt resets a value outside the new range to "none"; the position stays in range instead.
    const int position = bar->value();
    // A high end below the low one gives a range of one value: 20 and 5 become 20 to 20.
    bar->setRange(low, std::max(low, high));
    SetPosition(bar, position);
    return previous;
}

LRESULT SetColour(QProgressBar* bar, const char* property, QPalette::ColorRole role,
                  COLORREF colour)
{
    const QVariant stored = bar->property(property);
    const COLORREF previous = stored.isValid() ? stored.toUInt() : CLR_DEFAULT;
    bar->setProperty(property, colour);
    QPalette palette = bar->palette();
    // CLR_DEFAULT is no colour to paint but a request to go back to the application palette's own
    // colour for this role.
    palette.setColor(role, colour == CLR_DEFAULT ? QPalette().color(role) : ToQColor(colour));
    bar->setPalette(palette);
    return previous;
}

}  // namespace

// The progress bar's own procedure, below whatever a derived control answers itself.
LRESULT ProgressBarDefaultProc(QProgressBar* bar, UINT message, WPARAM wParam, LPARAM lParam,
                               bool* handled)
{
    *handled = true;
    switch (message) {
        case PBM_SETRANGE:
            return SetRange(bar, LOWORD(lParam), HIWORD(lParam));
        case PBM_SETRANGE32:
            return SetRange(bar, static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_SETPOS:
            return SetPosition(bar, static_cast<int>(wParam));
        case PBM_DELTAPOS:
            return SetPosition(bar, bar->value() + static_cast<int>(wParam));
        case PBM_SETSTEP: {
            const int previous = Step(bar);
            bar->setProperty(kStepProperty, static_cast<int>(wParam));
            return previous;
        }
        case PBM_STEPIT: {
            // Past the end the bar starts over, as the standard control does.
            const int next = bar->value() + Step(bar);
            // In 0 to 100 with step 10, 90 moves to 100, and 95 goes to 0 rather than to 100 or 5.
            return SetPosition(bar, next > bar->maximum() ? bar->minimum() : next);
        }
        case PBM_GETRANGE:
            if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = {bar->minimum(), bar->maximum()};
            // The structure is optional; the result carries one end either way, the low one when
            // wParam is not zero.
            return wParam ? bar->minimum() : bar->maximum();
        case PBM_GETPOS:
            return bar->value();
        case PBM_SETBARCOLOR:
            return SetColour(bar, kBarColourProperty, QPalette::Highlight,
                             static_cast<COLORREF>(lParam));
        case CCM_SETBKCOLOR:
            return SetColour(bar, kBackgroundProperty, QPalette::Base,
                             static_cast<COLORREF>(lParam));
        default:
            *handled = false;
            return 0;
    }
}

void CProgressCtrl::SetRange(short low, short high)
{
    SendMessage(PBM_SETRANGE, 0,
                MAKELPARAM(static_cast<unsigned short>(low), static_cast<unsigned short>(high)));
}

void CProgressCtrl::SetRange32(int low, int high)
{
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high);
}

void CProgressCtrl::GetRange(int& low, int& high)
{
    PBRANGE range{};
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    low = range.iLow;
    high = range.iHigh;
}

int CProgressCtrl::SetPos(int pos)
{
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos)));
}
int CProgressCtrl::GetPos()
{
    return static_cast<int>(SendMessage(PBM_GETPOS));
}
int CProgressCtrl::OffsetPos(int delta)
{
    // A negative delta survives the trip through the unsigned WPARAM, because
    // ProgressBarDefaultProc casts it back to int.
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta)));
}
int CProgressCtrl::SetStep(int step)
{
    return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step)));
}
int CProgressCtrl::StepIt()
{
    return static_cast<int>(SendMessage(PBM_STEPIT));
}
COLORREF CProgressCtrl::SetBarColor(COLORREF colour)
{
    return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(colour)));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF colour)
{
    return static_cast<COLORREF>(SendMessage(CCM_SETBKCOLOR, 0, static_cast<LPARAM>(colour)));
}

BOOL CProgressCtrl::IsVertical() const
{
    // No message reports the orientation, so the widget is read directly, on its own thread.
    return RunOnUiThread([&]() -> BOOL {
        auto* bar = WidgetAs<QProgressBar>(this);
        return bar && bar->orientation() == Qt::Vertical;
    });
}
