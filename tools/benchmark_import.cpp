// benchmark_import [sessions] [records per session]: generates a game directory (seeded,
// so every run sees the same logs; by default about 1,000,000 kills) and, on each engine,
// imports it end to end into a fresh kill database (files on disk to committed rows, the
// schema's indexes in place), then inserts the same kill and session rows into a second
// fresh database through the same driver in one transaction, several rows to a statement
// as multi-row INSERT ... VALUES texts, without any parsing: the floor the driver allows;
// and into a third one in the import's own form of statement. Prints kills per second of
// each and the ratio of the first two, for SQLite and, when run under
// tools/with_postgres.sh, for PostgreSQL (on its server, role admin).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "db/kill_db.h"
#include "db/kill_schema.h"
#include "db/kill_statements.h"
#include "import/content_hash.h"
#include "import/kill_log_import.h"
#include "import/kill_log_parser.h"
#include "platform/file_find.h"
#include "tools/benchmark_support.h"
#include "tools/game_dir_generator.h"
#include "tools/tool_usage.h"

namespace {

using Clock = std::chrono::steady_clock;

void PrintRate(const char* what, long long kills, const Timing& timing)
{
    std::printf("%s: %lld kills in %.2f s (%.0f kills/s), processor %.2f s (%.0f kills/s)\n", what,
                kills, timing.wall, kills / timing.wall, timing.cpu, kills / timing.cpu);
}

// Fresh databases with the kill tables, one engine's way, removed again at the end.
class FreshDatabases {
public:
    virtual ~FreshDatabases() = default;
    virtual const char* Engine() const = 0;
    virtual bool Open(const std::string& name, CKillDb& db) = 0;
};

class SqliteFiles : public FreshDatabases {
public:
    explicit SqliteFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    const char* Engine() const override { return "SQLite"; }
    bool Open(const std::string& name, CKillDb& db) override
    {
        const auto file = m_folder / (name + ".MDB");
        // The driver by its library, so that a private driver configuration (that of
        // tools/with_postgres.sh) needs no entry for it.
        const CString driver = FRAGORA_SQLITE3_ODBC_DRIVER;
        return CreateKillDatabase(file.c_str(), driver) == DatabaseCreation::Created &&
               db.OpenConnection("Driver=" + driver + ";Database=" + file.c_str());
    }

private:
    std::filesystem::path m_folder;
};

// Databases on the server, made through ServerDatabases.
class PostgresDatabases : public FreshDatabases {
public:
    const char* Engine() const override { return "PostgreSQL"; }
    bool Open(const std::string& name, CKillDb& db) override { return m_server.Open(name, db); }

private:
    ServerDatabases m_server;
};

// The import's own work on the logs without any database: reading and hashing each log,
// parsing it and writing its kills' statements for SQLite, kImportKillsPerInsert rows of a
// log to one.
long long ReadAndParse(const std::string& gameDir)
{
    long long kills = 0;
    KillRows rows(SqlDialect(), 0);
    size_t written = 0;  // keeps the statements from being optimised away
    const auto write = [&] {
        if (rows.Count() > 0) {
            for (const BoundStatement& statement : rows.Statements())
                written += statement.sql.GetLength() +
                           (statement.parameter ? statement.parameter->GetLength() : 0);
        }
        rows = KillRows(SqlDialect(), 0);
    };
    const auto store = [&](const KillRecord& record) {
        if (!rows.Add(record.strDate, record.strTime, record.strKiller, record.strVictim,
                      record.strWeapon))
            return false;
        if (rows.Count() == kImportKillsPerInsert) write();
        ++kills;
        return true;
    };
    CFileFind find;
    for (BOOL more = find.FindFile((gameDir + "/Logs\\Kills\\KillLog*.txt").c_str()); more;) {
        more = find.FindNextFile();
        CStdioFile file;
        if (!file.Open(find.GetFilePath())) continue;
        ContentHash(file);
        file.SeekToBegin();
        KillLogSession session;
        ParseKillLog(file, "", 0, store, session);
        write();
    }
    return written > 0 ? kills : 0;
}

// False when the rows differ from the generated kills.
bool Run(FreshDatabases& databases, const std::string& gameDir, const GameDirSummary& summary,
         const std::vector<ExpectedKill>& kills, const std::vector<ExpectedSession>& sessions)
{
    std::printf("%s:\n", databases.Engine());
    CKillDb importDb, plainDb;
    if (!databases.Open("import", importDb) || !databases.Open("plain", plainDb)) {
        std::printf("  cannot make the databases\n");
        return false;
    }
    // The logs are kept as backups, so the directory stays for the next engine.
    std::filesystem::copy(gameDir, gameDir + ".run", std::filesystem::copy_options::recursive);
    Settings settings;
    settings.strSoldatDir = (gameDir + ".run/").c_str();
    settings.bBackupLogFiles = 1;
    SilentImportReporter reporter;
    const Timing import = Measure([&] { ImportKillLogFiles(importDb, settings, reporter); });
    std::filesystem::remove_all(gameDir + ".run");
    const long long imported = CountKills(importDb);
    bool inserted = false;
    const Timing plain =
        Measure([&] { inserted = InsertWithoutParsing(plainDb, kills, sessions); });
    const long long plainKills = CountKills(plainDb);
    CKillDb formedDb;
    if (!databases.Open("formed", formedDb)) return false;
    const Timing formed = Measure([&] {
        inserted =
            InsertWithoutParsing(formedDb, kills, sessions, InsertForm::ImportForm) && inserted;
    });
    const long long formedKills = CountKills(formedDb);

    PrintRate("  import end to end", imported, import);
    PrintRate("  plain inserts in one transaction", plainKills, plain);
    PrintRate("  the same in the import's statements and batches", formedKills, formed);
    std::printf("  ratio import/plain: %.2f wall-clock, %.2f processor\n", plain.wall / import.wall,
                plain.cpu / import.cpu);
    const bool right = inserted && imported == summary.expectedKills && plainKills == imported &&
                       formedKills == imported;
    if (!right) std::printf("  row counts differ from the generated kills\n");
    return right;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: benchmark_import [sessions] [records per session]\n";
    if (PrintUsageIfAsked(argc, argv, usage)) return 0;
    if (argc > 3 || (argc > 1 && IsOption(argv[1])) || (argc > 2 && IsOption(argv[2])))
        return UsageError(usage, 2);
    GameDirOptions options;
    options.sessions = argc > 1 ? std::atoi(argv[1]) : 2550;
    options.recordsPerSession = argc > 2 ? std::atoi(argv[2]) : 400;
    options.players = 300;
    options.weapons = 30;
    options.demos = 0;
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("fragora_benchmark_import_" + std::to_string(Clock::now().time_since_epoch().count()));
    options.directory = (folder / "Soldat").string();
    options.killsTsv = (folder / "kills.tsv").string();
    options.sessionsTsv = (folder / "sessions.tsv").string();
    const GameDirSummary summary = GenerateGameDir(options);
    const auto kills = LoadExpectedKills(summary.killsTsv);
    const auto sessions = LoadExpectedSessions(summary.sessionsTsv);
    std::printf("%d kill logs, %lld records, %lld kills\n", summary.logFiles, summary.records,
                summary.expectedKills);

    long long parsed = 0;
    const Timing parsing = Measure([&] { parsed = ReadAndParse(options.directory); });
    PrintRate("reading, hashing, parsing and statement texts, no database", parsed, parsing);

    bool right = true;
    {
        SqliteFiles files(folder);
        right = Run(files, options.directory, summary, kills, sessions);
    }
    if (ServerDatabases::Available()) {
        PostgresDatabases server;
        right = Run(server, options.directory, summary, kills, sessions) && right;
    } else {
        std::printf("PostgreSQL: skipped (run it under tools/with_postgres.sh)\n");
    }
    std::filesystem::remove_all(folder);
    return right ? 0 : 1;
}
