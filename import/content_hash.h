// A kill log's identity besides its name: a hash of its bytes, so that a log whose
// kills are already stored is recognised even after the program was stopped halfway.
#pragma once

#include <cstdint>

#include "platform/text_file.h"
#include "platform/text_string.h"

// FNV-1a (64 bits) over the file's bytes from its current position to its end, or to byte
// `end` of the file, as 16 lower-case hex digits. The file is read in pieces, so a log of
// any size costs one buffer. A log that grows is known by the hash of the part read so far.
CString ContentHash(CStdioFile& file, std::uint64_t end = UINT64_MAX);
