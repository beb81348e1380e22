// Private fonts and the program's icons.
#pragma once

#include "platform/window/window_types.h"

class CWnd;
struct IconResource;
using HICON = const IconResource*;

// Makes the fonts of the file at `path` (a Windows or Linux path) available to this
// program; returns how many were added, 0 on failure.
int AddFontResource(const char* path);
// Removes what AddFontResource added from the same path; FALSE when nothing was.
BOOL RemoveFontResource(const char* path);

// The program's icon with this number, or nullptr.
HICON LoadIcon(int id);
// Sets the window's icon (big and small are the same picture here).
void SetWindowIcon(CWnd* window, HICON icon);
