// What the main window showed when it was closed, kept in section "VIEW" of the
// settings file so that the next start shows the same.
#pragma once

#include <optional>

#include "platform/local_time.h"
#include "platform/text_string.h"

// Where the window was, in screen pixels; its width is the template's.
struct WindowPlace {
    int left = 0;
    int top = 0;
    int height = 0;
};

struct LastView {
    CString winner;  // empty: the default nickname
    bool byLoser = false;
    CString loser;
    bool byTime = false;
    CTime from;  // meaningful with byTime only
    CTime to;
    bool topEnemies = false;  // else the weapon statistics
    std::optional<WindowPlace> place;
};

// The view kept in the file, or the defaults (`from`/`to` left as given) for
// what it does not hold or holds unreadably.
LastView ReadLastView(const CString& iniPath, CTime from, CTime to);
// False when the file could not be written.
bool WriteLastView(const LastView& view, const CString& iniPath);
