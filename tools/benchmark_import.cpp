// benchmark_import [sessions] [records per session]: generates a game directory (seeded,
// so every run sees the same logs), imports it end to end into a fresh kill database
// (files on disk to committed rows, the schema's indexes in place), then inserts the same
// kill and session rows into a second fresh database through the same driver in one
// transaction, without any parsing. Prints kills per second of both and their ratio.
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
#include "import/kill_log_import.h"
#include "tools/game_dir_generator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock and processor seconds of one step: on a shared machine the processor time
// shows what the step costs when waiting for other programs is left out.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

template <class Step>
Timing Measure(Step step)
{
    const Clock::time_point wall = Clock::now();
    const std::clock_t cpu = std::clock();
    step();
    return {std::chrono::duration<double>(Clock::now() - wall).count(),
            static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

void PrintRate(const char* what, long long kills, const Timing& timing)
{
    std::printf("%s: %lld kills in %.2f s (%.0f kills/s), processor %.2f s (%.0f kills/s)\n", what,
                kills, timing.wall, kills / timing.wall, timing.cpu, kills / timing.cpu);
}

class SilentReporter : public ImportReporter {
public:
    void SetCaption(const CString&) override {}
    void SetPos(int) override {}
    void SetRange(short, short) override {}
    void StepIt() override {}
    void ShowMessage(const CString& text) override
    {
        std::printf("message: %s\n", text.GetString());
    }
    bool AbortRequested() override { return false; }
};

bool OpenFreshDatabase(const std::filesystem::path& file, CKillDb& db)
{
    return CreateKillDatabase(file.c_str()) == DatabaseCreation::Created &&
           db.OpenConnection(CString("Driver=SQLite3;Database=") + file.c_str());
}

long long CountKills(CKillDb& db)
{
    db.Execute("SELECT COUNT(*) FROM kill");
    const long long count = std::atoll(db.GetColumn(1));
    db.CloseCursor();
    return count;
}

bool InsertWithoutParsing(CKillDb& db, const std::vector<ExpectedKill>& kills,
                          const std::vector<ExpectedSession>& sessions)
{
    if (!db.BeginTransaction()) return false;
    int session = 0;
    size_t next = 0;  // kills come file by file, in the order of the sessions
    for (const ExpectedSession& s : sessions) {
        for (; next < kills.size() && kills[next].file == s.file; ++next) {
            const ExpectedKill& k = kills[next];
            const auto sql = KillInsertStatement(session, FormatString("%d", k.kdate),
                                                 FormatString("%d", k.ktime), k.winner.c_str(),
                                                 k.loser.c_str(), k.weapon.c_str());
            if (!sql || !db.Execute(*sql)) return false;
        }
        const auto sql = SessionInsertStatement(
            session++, FormatString("%d", s.fromDate), FormatString("%d", s.fromTime),
            FormatString("%d", s.toDate), FormatString("%d", s.toTime));
        if (!sql || !db.Execute(*sql)) return false;
    }
    return db.Commit();
}

}  // namespace

int main(int argc, char** argv)
{
    GameDirOptions options;
    options.sessions = argc > 1 ? std::atoi(argv[1]) : 800;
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

    int status = 1;
    CKillDb importDb;
    CKillDb plainDb;
    if (OpenFreshDatabase(folder / "import.MDB", importDb) &&
        OpenFreshDatabase(folder / "plain.MDB", plainDb)) {
        Settings settings;
        settings.strSoldatDir = (options.directory + "/").c_str();
        settings.bBackupLogFiles = 1;
        SilentReporter reporter;
        const Timing import = Measure([&] { ImportKillLogFiles(importDb, settings, reporter); });
        const long long imported = CountKills(importDb);
        bool inserted = false;
        const Timing plain =
            Measure([&] { inserted = InsertWithoutParsing(plainDb, kills, sessions); });
        const long long plainKills = CountKills(plainDb);

        PrintRate("import end to end", imported, import);
        PrintRate("plain inserts in one transaction", plainKills, plain);
        std::printf("ratio import/plain: %.2f wall-clock, %.2f processor\n",
                    plain.wall / import.wall, plain.cpu / import.cpu);
        status = inserted && imported == summary.expectedKills && plainKills == imported ? 0 : 1;
        if (status) std::printf("row counts differ from the generated kills\n");
    }
    importDb.Close();
    plainDb.Close();
    std::filesystem::remove_all(folder);
    return status;
}
