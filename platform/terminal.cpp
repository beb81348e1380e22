/*
 * Asks the system whether a C stream's descriptor is a terminal.
 */
#include "platform/terminal.h"

#include <unistd.h>

bool IsTerminal(std::FILE* stream)
{
    // `stream` must be non-null; a file or pipe gives 0, so false.
    return isatty(fileno(stream)) == 1;
}
