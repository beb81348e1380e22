// Where the user's and the program's own files live on this system.
#pragma once

#include "platform/text_string.h"

// The user's home folder: $HOME, else the account's entry; empty when neither names one.
CString HomeFolder();
// The folder that holds the running program file; empty when it cannot be read.
CString ExecutableFolder();
