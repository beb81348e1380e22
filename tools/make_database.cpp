// make_database <path>: makes an empty kill database file when none is there
// (`fragora-stats init-db` makes the tables through a data source).
// Exit code 0: made; 1: the file was already there and is left as it was; 2: it
// could not be made; 3: wrong arguments.
#include <cstdio>

#include "db/kill_schema.h"
#include "tools/tool_usage.h"

namespace {

const char* const kUsage =
    "usage: make_database <path>\n"
    "Makes an empty kill database file at <path> when none is there.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (PrintUsageIfAsked(argc, argv, kUsage)) return 0;
    if (argc != 2 || IsOption(argv[1])) return UsageError(kUsage, 3);
    switch (CreateKillDatabase(argv[1])) {
        case DatabaseCreation::Created:
            std::printf("Made the empty kill database %s\n", argv[1]);
            return 0;
        case DatabaseCreation::AlreadyThere:
            std::printf("%s already holds a kill database and was left unchanged\n", argv[1]);
            return 1;
        case DatabaseCreation::Failed:
            break;
    }
    std::fprintf(stderr, "Cannot make the database %s (is the ODBC driver SQLite3 installed?)\n",
                 argv[1]);
    return 2;
}
