// Where the user's and the program's own files live on this system.
#pragma once

#include "platform/text_string.h"

// The user's home folder: $HOME, else the account's entry; empty when neither names one.
CString HomeFolder();
// The home folder of the account's entry, whatever HOME says; empty when there is none.
CString AccountHomeFolder();
// A path typed as a shell takes it: `~` alone or `~/...` with the home folder in place of
// the `~`; every other path, and any path when there is no home folder, as it is.
CString WithHomeFolderExpanded(const CString& path);
// The folder that holds the running program file; empty when it cannot be read.
CString ExecutableFolder();
