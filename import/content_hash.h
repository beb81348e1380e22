// A kill log's identity besides its name: a hash of its bytes, so that a log whose
// kills are already stored is recognised even after the program was stopped halfway.
#pragma once

#include "platform/text_file.h"
#include "platform/text_string.h"

// FNV-1a (64 bits) over the file's bytes from its current position to its end, as 16
// lower-case hex digits. The file is read in pieces, so a log of any size costs one
// buffer.
CString ContentHash(CStdioFile& file);
