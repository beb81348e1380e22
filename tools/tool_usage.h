// The command-line habits every tool of this folder keeps: --help or -h prints the tool's
// usage on standard output, and a word beginning with '-' is never taken for the name of
// a file or folder (a typo would otherwise become a database named --help).
#pragma once

#include <cstdio>
#include <cstring>

// True when the command line asks for the usage; it is then printed.
inline bool PrintUsageIfAsked(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

inline bool IsOption(const char* argument)
{
    return argument[0] == '-';
}

// A wrong command line: the usage on standard error.
inline int UsageError(const char* usage, int status)
{
    std::fputs(usage, stderr);
    return status;
}
