// The terminal a command-line run may be attached to.
#pragma once

// True when standard error is a terminal (progress is drawn there, never into a file).
bool StandardErrorIsTerminal();
