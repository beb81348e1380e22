// The program's few command-line options, read before any window exists.
#pragma once

#include <string>

struct CommandLineOutcome {
    // True: start the program's window; false: end at once with `exitCode`.
    bool run = true;
    int exitCode = 0;
    std::string output;  // for the standard output
    std::string error;   // for the standard error
    // A -platform or -display option names where the window goes, so the
    // environment need not.
    bool displayNamed = false;
};

// -h, --help and --version print and end; Qt's own options are left for the toolkit
// (the program starts); anything else is a usage error (status 2).
// argv[0] is the name the program was started by, used in the texts.
CommandLineOutcome ReadCommandLine(int argc, const char* const* argv);
