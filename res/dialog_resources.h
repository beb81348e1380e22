// The program's dialog templates and icons as data, the way a resource script
// would describe them: positions and sizes in dialog units, texts with their
// '&' mnemonics. The window layer builds real windows from these.
#pragma once

#include <cstdint>
#include <span>

enum class ControlKind {
    AutoCheckBox,     // check box that ticks itself when clicked
    RadioPushButton,  // radio button drawn as a push button
    PushButton,
    DefPushButton,  // the dialog's default push button
    ComboDropDown,  // editable field above a drop-down list
    DateTimePicker,
    ListView,  // report view
    ProgressBar,
    Edit,
    Static,      // text label
    BlackFrame,  // black frame line
    EtchedLine,  // horizontal separator line
    Icon,        // icon shown at its own size; `text` holds the icon id as decimal
};

// Style bits; each kind reads the ones that apply to it.
enum ControlStyle : std::uint32_t {
    kStyleNone = 0,
    kTextLeft = 1u << 0,
    kTextRight = 1u << 1,
    kTextCenter = 1u << 2,
    kNoTabStop = 1u << 3,
    kHidden = 1u << 4,
    kVScroll = 1u << 5,
    kBorder = 1u << 6,
    kAutoHScroll = 1u << 7,
    kAutoVScroll = 1u << 8,
    kMultiLine = 1u << 9,
    kReadOnly = 1u << 10,
    kWantReturn = 1u << 11,
    kClientEdge = 1u << 12,
    kSingleSelection = 1u << 13,
    kShowSelectionAlways = 1u << 14,
    kNoColumnHeader = 1u << 15,
    kSortAscending = 1u << 16,  // list keeps rows in ascending order of their name
    kSmooth = 1u << 17,         // progress bar
    kCalendarRightAlign = 1u << 18,
};

enum DialogStyle : std::uint32_t {
    kDialogNone = 0,
    kMinimizeBox = 1u << 0,
    kShowInTaskbar = 1u << 1,
};

constexpr int kStaticId = -1;  // controls the program never addresses

struct ControlResource {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;  // dialog units
    std::uint32_t style;
    // What a screen reader calls a control whose own text does not say it: the
    // label beside it, or what the list shows.
    const char* name = nullptr;
};

struct DialogResource {
    int id;
    const char* caption;
    int cx, cy;  // dialog units
    std::uint32_t style;
    std::span<const ControlResource> controls;  // in tab order
    // A dialog with a stretch band may be made taller or lower than its template:
    // controls that reach from inside the band (from its top, in dialog units) to
    // its bottom or beyond grow and shrink by the difference, those that begin at
    // its bottom or below move. Without one (0, 0) the dialog keeps its size.
    int stretchTop = 0;
    int stretchBottom = 0;
};

// The template with this number, or nullptr when the program has none.
const DialogResource* FindDialogResource(int id);

struct IconResource {
    int id;
    const char* const* xpm;  // XPM image data drawn for this program
};

// The icon with this number, or nullptr.
const IconResource* FindIconResource(int id);
