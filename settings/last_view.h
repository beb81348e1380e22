// What the main window showed when it was closed, kept in section "VIEW" of the
// settings file so that the next start shows the same.
#pragma once

#include "platform/local_time.h"
#include "platform/text_string.h"

struct LastView {
    bool byLoser = false;
    CString loser;
    bool byTime = false;
    CTime from;  // meaningful with byTime only
    CTime to;
    bool topEnemies = false;  // else the weapon statistics
};

// The view kept in the file, or the defaults (`from`/`to` left as given) for
// what it does not hold or holds unreadably.
LastView ReadLastView(const CString& iniPath, CTime from, CTime to);
// False when the file could not be written.
bool WriteLastView(const LastView& view, const CString& iniPath);
