// The application object: runs the main window modally with the program's own
// font installed, and releases the database and the font when it has ended.
#pragma once

#include "platform/win_types.h"

class CFragoraApp {
public:
    // The whole run: program directory, font, main window, then the clean-up.
    // Always FALSE: the application ends when it returns.
    BOOL InitInstance();
};

extern CFragoraApp theApp;

class CString;

// Installs the program's font file and makes it the face of every dialog, as the
// program does before it opens its window (installing loads the font database).
void UseProgramFont(const CString& fontPath);
