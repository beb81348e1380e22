// The program's six dialog templates. Positions and sizes are dialog units;
// controls are listed in tab order.
#include <array>

#include "res/dialog_resources.h"

namespace {

using K = ControlKind;
// Fills the id column of labels and lines. Several controls of one dialog share it, so it cannot
// single one of them out.
constexpr int S = kStaticId;
// Shared by the three lists of the main window. The weapon list covers 85 to 280 and the total 285
// to 296; the enemies list, hidden at first, covers 85 to 296 and so takes the place of both.
// Moving one of them means adjusting the others.
constexpr std::uint32_t kList = kSingleSelection | kShowSelectionAlways | kBorder;
// For one-line edit fields: text longer than the field scrolls sideways.
constexpr std::uint32_t kField = kBorder | kAutoHScroll;

// clang-format off
constexpr ControlResource kMainControls[] = {
    {1003, K::AutoCheckBox,    "&Winner",         5,   5,  35,  15, kStyleNone},
    {1001, K::ComboDropDown,   "",               44,   6, 171, 260, kVScroll, "Winner"},
    {1006, K::AutoCheckBox,    "&Loser",          5,  21,  35,  15, kStyleNone},
    {1009, K::ComboDropDown,   "",               44,  23, 171, 245, kVScroll, "Loser"},
    {1005, K::AutoCheckBox,    "&Time",           5,  37,  35,  15, kStyleNone},
    {1007, K::DateTimePicker,  "",               44,  39,  76,  13, kCalendarRightAlign, "Time from"},
    {1008, K::DateTimePicker,  "",              140,  39,  75,  13, kCalendarRightAlign, "Time to"},
    {1018, K::RadioPushButton, " Weapon &stats",  5,  65,  75,  15, kTextLeft | kNoTabStop},
    {1021, K::RadioPushButton, "To&p enemies ", 140,  65,  75,  15, kTextRight | kNoTabStop},
    {1002, K::ListView,        "",                5,  85, 210, 195, kList, "Weapon statistics"},
    {1017, K::ListView,        "",                5,  85, 210, 211, kList | kHidden, "Top enemies"},
    {1004, K::ListView,        "",                5, 285, 210,  11, kList | kNoColumnHeader, "Total"},
    {3,    K::PushButton,      " &Import",        5, 330,  40,  15, kTextLeft},
    {5,    K::PushButton,      "&Replay",        50, 330,  40,  15, kStyleNone},
    {6,    K::PushButton,      "&Options",      130, 330,  40,  15, kStyleNone},
    {2,    K::PushButton,      "&Quit ",        175, 330,  40,  15, kTextRight},
    {1000, K::ProgressBar,     "",                5, 310, 210,  15, kSmooth | kBorder | kNoTabStop},
    {S,    K::BlackFrame,      "",                5,  58, 210,   2, kStyleNone},
    {S,    K::BlackFrame,      "",                5, 302, 210,   2, kStyleNone},
    {1019, K::Static,          "to",            123,  41,  13,  10, kTextCenter},
};

// A setting is spread over three entries with the same y: label, colon and field, so a row is
// moved by changing all three. The fields have no text of their own and repeat the label as their
// name. Ids count only within their dialog: 1021 is the browse button here and a radio button in
// the main window. The icon's text, "144", is an icon id and not a caption.
constexpr ControlResource kOptionsControls[] = {
    {S,    K::Static,       "Soldat directory",                5,  5,  70, 10, kStyleNone},
    {S,    K::Static,       "Default nickname",                5, 20,  70, 10, kStyleNone},
    {S,    K::Static,       "Backup KillLog-files",            5, 36,  70, 10, kStyleNone},
    {S,    K::Static,       "Join default nick when similar",  5, 51, 100, 10, kStyleNone},
    {S,    K::Static,       "Import new kills automatically",  5, 66, 100, 10, kStyleNone},
    {S,    K::Static,       ":",                             110,  5,   5, 10, kTextCenter},
    {S,    K::Static,       ":",                             110, 20,   5, 10, kTextCenter},
    {S,    K::Static,       ":",                             110, 36,   5, 10, kTextCenter},
    {S,    K::Static,       ":",                             110, 51,   5, 10, kTextCenter},
    {S,    K::Static,       ":",                             110, 66,   5, 10, kTextCenter},
    {1020, K::Edit,         "",                              120,  5, 125, 12, kField, "Soldat directory"},
    {1021, K::PushButton,   "...",                           249,  5,  10, 12, kStyleNone, "Browse for the Soldat directory"},
    {1015, K::Edit,         "",                              120, 20, 140, 12, kField, "Default nickname"},
    {1023, K::AutoCheckBox, "",                              120, 36,  15, 10, kStyleNone, "Backup KillLog-files"},
    {1024, K::AutoCheckBox, "",                              120, 51,  15, 10, kStyleNone, "Join default nick when similar"},
    {1026, K::AutoCheckBox, "",                              120, 66,  15, 10, kStyleNone, "Import new kills automatically"},
    {S,    K::EtchedLine,   "",                                5, 80, 255,  2, kStyleNone},
    {S,    K::Icon,         "144",                           211, 73,  20, 20, kStyleNone},
    {1025, K::PushButton,   " &Save",                          5, 90,  40, 15, kStyleNone},
    {3,    K::PushButton,   "&Rename old nick",               55, 90,  65, 15, kStyleNone},
    {2,    K::PushButton,   "&Cancel ",                      220, 90,  40, 15, kStyleNone},
};

// The list ends at 5 + 240 = 245 and the buttons begin at 250. This fits the stretch band in
// kDialogs, so the list grows with the dialog and the buttons move down. Unlike kList, its style
// leaves out kSingleSelection.
constexpr ControlResource kDemoPlayerControls[] = {
    {1027, K::ListView,   "",          5,   5, 235, 240, kShowSelectionAlways | kSortAscending | kBorder, "Demos"},
    {1,    K::PushButton, " &Play",    5, 250,  40,  15, kStyleNone},
    {3,    K::PushButton, "&Rename",  79, 250,  40,  15, kStyleNone},
    {1014, K::PushButton, "&Delete", 124, 250,  40,  15, kStyleNone},
    {2,    K::PushButton, "&Back ",  199, 250,  40,  15, kStyleNone},
};

// Ids 1 and 2 are the numbers Windows gives to IDOK and IDCANCEL. OK is also the default button.
constexpr ControlResource kRenameControls[] = {
    {1028, K::Edit,          "",          5,  5, 155, 12, kField, "Demo name"},
    {1,    K::DefPushButton, "&OK",       5, 25,  40, 15, kStyleNone},
    {2,    K::PushButton,    "&Cancel", 120, 25,  40, 15, kStyleNone},
};

// The field runs from 7 to 7 + 255 = 262, exactly the stretch band of this dialog in kDialogs;
// changing its y or height means changing the band as well.
constexpr ControlResource kReadmeControls[] = {
    {1029, K::Edit, "", 5, 7, 255, 255,
     kMultiLine | kReadOnly | kVScroll | kAutoVScroll | kWantReturn | kBorder | kClientEdge, "Readme"},
};

// The labels come last, which puts the old nickname's field first in the tab order. Their texts
// end in a colon, which the names of the fields leave out.
constexpr ControlResource kUpdateNickControls[] = {
    {1030, K::Edit,          "",                60,  5, 100, 12, kField, "OLD nickname"},
    {1029, K::Edit,          "",                60, 20, 100, 12, kField, "NEW nickname"},
    {1,    K::DefPushButton, "&OK",              5, 40,  40, 15, kStyleNone},
    {2,    K::PushButton,    "&Cancel",        120, 40,  40, 15, kStyleNone},
    {S,    K::Static,        "OLD nickname :",   5,  6,  55, 10, kStyleNone},
    {S,    K::Static,        "NEW nickname :",   5, 21,  55, 10, kStyleNone},
};

// The last two numbers are the stretch band. In the main window it is 85 to 280: made 20 units
// taller, the dialog gets a weapon list 215 high, the total list moves from 285 to 305, and
// controls above 85 stay where they are. Entries without a band keep their size. Each entry only
// refers to its control array, which therefore has to live as long as the program, as these
// constants do.
constexpr std::array kDialogs = {
    DialogResource{102, "Fragora",                        220, 351, kMinimizeBox | kShowInTaskbar, kMainControls, 85, 280},
    DialogResource{139, "Options",                        265, 112, kDialogNone, kOptionsControls},
    DialogResource{140, "Demo Player",                    244, 270, kDialogNone, kDemoPlayerControls, 5, 245},
    DialogResource{141, "Rename",                         165,  46, kDialogNone, kRenameControls},
    DialogResource{145, "Readme",                         265, 269, kDialogNone, kReadmeControls, 7, 262},
    DialogResource{146, "Update old nickname to new one", 165,  59, kDialogNone, kUpdateNickControls},
};
// clang-format on

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const DialogResource* FindDialogResource(int id)
{
    for (const DialogResource& dialog : kDialogs) {
        // The first match wins, so a second dialog with the same id would never be found. 139
        // gives the options, while 144, an icon's id, gives nullptr.
        if (dialog.id == id) return &dialog;
    }
    return nullptr;
}
