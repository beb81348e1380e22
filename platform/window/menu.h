// Context menus: a list of commands shown at a point of the screen; the chosen
// command's id comes back. Tests answer menus through test_seams.h.
#pragma once

#include <vector>

#include "platform/text_string.h"
#include "platform/window/window_types.h"

class CWnd;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
public:
    // A command (MF_STRING; MF_GRAYED shows it disabled, MF_CHECKED ticked) or a
    // separator line. The text keeps its & mnemonic; a tab separates the key
    // shown at the right.
    void AppendMenu(UINT flags, UINT id = 0, const char* text = nullptr);
    // A submenu (MF_POPUP): its commands come back from TrackPopupMenu as the
    // menu's own do. Test seams record its commands after its own text.
    void AppendMenu(UINT flags, const CMenu& popup, const char* text);

    // Shows the menu at the screen point (x, y) over `owner` and waits until the
    // user chooses or dismisses it: the chosen id, or 0. A point of -1, -1 shows it
    // at the owner's focused item or top left corner, as for the keyboard's menu key.
    UINT TrackPopupMenu(int x, int y, CWnd* owner) const;

    struct Item {
        UINT flags;
        UINT id;
        CString text;
        std::vector<Item> popup;  // the submenu's items, for MF_POPUP
    };

private:
    std::vector<Item> m_items;
};
