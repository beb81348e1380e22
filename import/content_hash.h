// A kill log's identity besides its name: a hash of its bytes, so that a log whose
// kills are already stored is recognised even after the program was stopped halfway.
#pragma once

#include "platform/text_string.h"

// FNV-1a (64 bits) over the file's bytes, as 16 lower-case hex digits. A file that
// cannot be mapped (an empty one cannot) hashes like no bytes at all.
CString FileContentHash(const CString& path);
