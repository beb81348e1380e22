// Whether a program of a folder runs: a game server or the game itself, which may write
// the files of that folder at any moment.
#pragma once

#include "platform/text_string.h"

// True when a process other than this one runs a program file that lies in `folder` or
// below it: its executable (a native server), or the program its command line names. Wine
// shows a Windows program's command line with the Windows path of the program first (such
// as C:\Soldat\Soldat.exe), which is resolved through the Wine prefix; a relative one is
// taken from the process's working folder. Processes that cannot be looked at (another
// user's, where the system hides them) are not seen.
bool ProgramRunsFrom(const CString& folder);
