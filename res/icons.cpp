// The program's two icons, drawn for it as 32x32 XPM pictures: a crosshair on
// the program's blue-grey field (128) and a gear for the options dialog (144).
#include "res/dialog_resources.h"

namespace {

// clang-format off
const char* const kProgramIcon[] = {
    "32 32 5 1",
    ". c #313D4F",
    "o c #1E2633",
    "g c #C4C4C4",
    "r c #E04A3C",
    "  c None",
    "  oooooooooooooooooooooooooooo  ",
    " o............................o ",
    "o..............................o",
    "o..............rr..............o",
    "o..............rr..............o",
    "o.............grrg.............o",
    "o..........ggggrrgggg..........o",
    "o.........gg...rr...gg.........o",
    "o.......ggg....rr....ggg.......o",
    "o.......g......rr......g.......o",
    "o......gg......rr......gg......o",
    "o.....gg.......rr.......gg.....o",
    "o.....g........rr........g.....o",
    "o.....g..................g.....o",
    "o....gg..................gg....o",
    "o..rrrrrrrrrr..rr..rrrrrrrrrr..o",
    "o..rrrrrrrrrr..rr..rrrrrrrrrr..o",
    "o....gg..................gg....o",
    "o.....g..................g.....o",
    "o.....g........rr........g.....o",
    "o.....gg.......rr.......gg.....o",
    "o......gg......rr......gg......o",
    "o.......g......rr......g.......o",
    "o.......ggg....rr....ggg.......o",
    "o.........gg...rr...gg.........o",
    "o..........ggggrrgggg..........o",
    "o.............grrg.............o",
    "o..............rr..............o",
    "o..............rr..............o",
    "o..............................o",
    " o............................o ",
    "  oooooooooooooooooooooooooooo  ",
};

// The first string is the XPM header: 32 columns, 32 rows, 4 colours and 1 character per pixel.
// The next four strings define the colours and the last 32 are the pixel rows, so the counts have
// to change together with the strings. A blank stands for `None`, which leaves the hole of the
// gear and the area around it transparent.
const char* const kOptionsIcon[] = {
    "32 32 4 1",
    "  c None",
    "b c #9AA3AF",
    "o c #313D4F",
    "l c #C8CED6",
    "                                ",
    "             oooooo             ",
    "             obbbbo             ",
    "             obbbbo             ",
    "       oo    obbbbo    oo       ",
    "      obo  oobbbbbboo  obo      ",
    "     obbboobbllllllbboobbbo     ",
    "    obbbbbblllllllbbbbbbbbbo    ",
    "    oobbbllllllllbbbbbbbbboo    ",
    "      obllllllllbbbbbbbbbo      ",
    "      oblllllllbbbbbbbbbbo      ",
    "     oblllllloooooobbbbbbbo     ",
    "     oblllllo      obbbbbbo     ",
    " ooooblllllo        obbbbbboooo ",
    " obbbblllllo        obbbbbbbbbo ",
    " obbbbllllbo        obbbbbbbbbo ",
    " obbbblllbbo        obbbbbbbbbo ",
    " obbbbllbbbo        obbbbbbbbbo ",
    " ooooblbbbbo        obbbbbboooo ",
    "     obbbbbbo      obbbbbbo     ",
    "     obbbbbbboooooobbbbbbbo     ",
    "      obbbbbbbbbbbbbbbbbbo      ",
    "      obbbbbbbbbbbbbbbbbbo      ",
    "    oobbbbbbbbbbbbbbbbbbbboo    ",
    "    obbbbbbbbbbbbbbbbbbbbbbo    ",
    "     obbboobbbbbbbbbboobbbo     ",
    "      obo  oobbbbbboo  obo      ",
    "       oo    obbbbo    oo       ",
    "             obbbbo             ",
    "             obbbbo             ",
    "             oooooo             ",
    "                                ",
};
// clang-format on

const IconResource kIcons[] = {
    {128, kProgramIcon},
    {144, kOptionsIcon},
};

}  // namespace

// Looks the id up by a linear search through `kIcons`. The result points into that constant table,
// so it stays valid for the whole run and the caller must not free it. For example, 144 passes
// over the first entry and returns the address of the second.
const IconResource* FindIconResource(int id)
{
    // The reference matters: with a copy as loop variable, the address returned below would
    // dangle.
    for (const IconResource& icon : kIcons) {
        // The first match wins, so a second entry with an id already in the table would not be
        // found.
        if (icon.id == id) return &icon;
    }
    // An id without an entry, for example 129, ends here, so the caller has to test for null.
    return nullptr;
}
