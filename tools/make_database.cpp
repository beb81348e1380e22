// make_database <path>: makes an empty kill database file when none is there.
// Exit code 0: made; 1: a file was already there and is left as it was;
// 2: the file could not be made; 3: wrong arguments.
#include <cstdio>

#include "db/kill_schema.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_database <path>\n");
        return 3;
    }
    switch (CreateKillDatabase(argv[1])) {
        case DatabaseCreation::Created:
            std::printf("Made the empty database %s\n", argv[1]);
            return 0;
        case DatabaseCreation::AlreadyThere:
            std::printf("%s is already there and was left unchanged\n", argv[1]);
            return 1;
        case DatabaseCreation::Failed:
            break;
    }
    std::fprintf(stderr, "Cannot make the database %s (is the ODBC driver SQLite3 installed?)\n",
                 argv[1]);
    return 2;
}
