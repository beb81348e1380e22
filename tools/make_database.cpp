// make_database <path>: makes an empty kill database file when none is there.
// make_database --dsn <name>: makes the tables on the empty database that the
// data source names (a PostgreSQL database shared by a clan, or a SQLite file);
// the user and password come from the data source and the engine's own
// password file, never from the command line.
// Exit code 0: made; 1: the file or the tables were already there and are left
// as they were; 2: they could not be made; 3: wrong arguments.
#include <cstdio>
#include <cstring>

#include "db/kill_db.h"
#include "db/kill_schema.h"

namespace {

DatabaseCreation MakeTablesThrough(const char* dataSource)
{
    CKillDb db;
    if (!db.Connect(dataSource, "", "", "")) return DatabaseCreation::Failed;
    return CreateKillTables(db);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool throughDataSource = argc == 3 && std::strcmp(argv[1], "--dsn") == 0;
    if (argc != 2 && !throughDataSource) {
        std::fprintf(stderr, "usage: make_database <path>\n       make_database --dsn <name>\n");
        return 3;
    }
    const char* target = throughDataSource ? argv[2] : argv[1];
    const DatabaseCreation made =
        throughDataSource ? MakeTablesThrough(target) : CreateKillDatabase(target);
    switch (made) {
        case DatabaseCreation::Created:
            std::printf("Made the empty kill database %s\n", target);
            return 0;
        case DatabaseCreation::AlreadyThere:
            std::printf("%s already holds a kill database and was left unchanged\n", target);
            return 1;
        case DatabaseCreation::Failed:
            break;
    }
    std::fprintf(stderr,
                 throughDataSource
                     ? "Cannot make the tables through the data source %s (is it registered, "
                       "and may its user create tables?)\n"
                     : "Cannot make the database %s (is the ODBC driver SQLite3 installed?)\n",
                 target);
    return 2;
}
