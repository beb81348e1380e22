// The terminal a command-line run may be attached to.
#pragma once

#include <cstdio>

// True when the stream writes to a terminal (progress is drawn there, never into a file).
bool IsTerminal(std::FILE* stream);
