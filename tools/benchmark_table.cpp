// benchmark_table [--10m | kills | --database FILE]: the speed table of the program
// on SQLite, from generated kill logs (the sample generator's, seeded, so every run
// sees the same kills; 1,000,000 by default, 10,000,000 with --10m):
//   - the import end to end (files on disk to committed rows), its kills per second and
//     the bytes it passed to write() (the process's wchar) against the database's size,
//     beside the floors measured in the same run: the same rows inserted through the
//     driver, as multi-row INSERT ... VALUES texts in one transaction and in the import's
//     own statements and batches (no parsing, no statement per log but its session), and
//     the sqlite3 shell's own .import of them into the same schema (the kills and their
//     indexes; then the counts filled from them, grouped);
//   - the views of the statistics core on the imported database (medians of 5), and the
//     views of every filter a user can type (a nickname that is only a prefix, an unknown
//     one, time ranges with days in part) end to end through fragora-stats;
//   - the real main window opened offscreen on that database: seconds until it is idle
//     (weapon list, nickname lists, first view shown) and the longest gap between the
//     ticks of a 2 ms timer on the user-interface thread meanwhile;
//   - the peak memory (VmHWM) of the import, and of the views and the window counted
//     from after the import and its floor (whose generated rows this benchmark holds in
//     memory);
//   - the rename of the busiest player's nickname in every kill, and back.
// --database FILE measures only the views, the window, the memory and the rename on an
// existing database (no import), so that a change to them can be measured again quickly;
// the rename goes there and back, so the nickname ends as the lists showed it.
// Under tools/with_postgres.sh the same logs are then imported into a fresh database on
// that server, end to end, with the processor time of the program and of its server
// process, the typed views run end to end through fragora-stats on it, and the rename.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/fragora_app.h"
#include "db/kill_schema.h"
#include "db/nick_rename.h"
#include "platform/window/fonts_icons.h"
#include "platform/window/test_seams.h"
#include "stats/player_rating.h"
#include "stats/top_enemies.h"
#include "stats/weapon_stats.h"
#include "tools/benchmark_support.h"
#include "tools/tool_usage.h"
#include "ui/fragora_dlg.h"
#include "ui/globals.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecordsPerSession = 300;
constexpr int kViewRuns = 5;

// A counter of this process from one of its /proc files ("wchar:", "VmHWM:").
long long ProcCounter(const char* file, const std::string& name)
{
    std::ifstream in(std::string("/proc/self/") + file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name, 0) == 0) return std::atoll(line.c_str() + name.size());
    }
    return -1;
}

void Row(const std::string& what, const std::string& value)
{
    std::printf("| %-52s | %-34s |\n", what.c_str(), value.c_str());
}

std::string Text(const char* format, double a, double b = 0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Runs a program (looked up in PATH), its standard output thrown away; its exit status, or
// -1 when it did not run or end by itself. The timing's processor seconds are the
// program's own.
int Spawn(std::vector<std::string> args, Timing* timing = nullptr)
{
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto wall = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = -1;
    rusage usage{};
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        wait4(child, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    if (timing) {
        timing->wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        timing->cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every count filled from the kills at once, each by one GROUP BY into its empty table.
const char* const kCountsGrouped =
    "BEGIN;"
    " INSERT INTO kill_count SELECT winner, loser, weapon, COUNT(*) FROM kill"
    " GROUP BY winner, loser, weapon;"
    " INSERT INTO weapon_count SELECT weapon, SUM(winner <> loser), SUM(winner = loser)"
    " FROM kill GROUP BY weapon;"
    " INSERT INTO winner_day_count SELECT winner, kdate, weapon, SUM(winner <> loser),"
    " SUM(winner = loser) FROM kill WHERE kdate IS NOT NULL GROUP BY winner, kdate, weapon;"
    " INSERT INTO loser_day_count SELECT loser, kdate, weapon, SUM(winner <> loser),"
    " SUM(winner = loser) FROM kill WHERE kdate IS NOT NULL GROUP BY loser, kdate, weapon;"
    " INSERT INTO weapon_day_count SELECT kdate, weapon, SUM(winner <> loser),"
    " SUM(winner = loser) FROM kill WHERE kdate IS NOT NULL GROUP BY kdate, weapon;"
    " INSERT INTO victim_day_count SELECT winner, kdate, loser, COUNT(*) FROM kill"
    " WHERE kdate IS NOT NULL GROUP BY winner, kdate, loser;"
    " INSERT INTO killer_day_count SELECT loser, kdate, winner, COUNT(*) FROM kill"
    " WHERE kdate IS NOT NULL GROUP BY loser, kdate, winner;"
    " COMMIT;";

// The engine's own speed on the same rows and schema, in the sqlite3 shell: .import of
// the kills (session, day, time, nicknames, weapon) with the page cache the program
// sets, the trigger that counts kill by kill dropped, so that only the kills and their
// indexes are written; then the counts filled from them by one INSERT ... GROUP BY per
// count into the empty tables, which the engine may read from the kills' own indexes
// already in order: the cheapest way it has to make them.
struct ShellFloor {
    Timing import;
    Timing counts;
    long long kills = 0;
};

std::optional<ShellFloor> ShellImport(const fs::path& folder,
                                      const std::vector<ExpectedKill>& kills,
                                      const std::vector<ExpectedSession>& sessions)
{
    const fs::path rows = folder / "rows.txt", database = folder / "shell.MDB";
    {
        // ASCII unit and record separators: the shell reads them without any quoting.
        std::ofstream out(rows, std::ios::binary);
        size_t next = 0;
        for (size_t session = 0; session < sessions.size(); ++session) {
            for (; next < kills.size() && kills[next].file == sessions[session].file; ++next) {
                const ExpectedKill& k = kills[next];
                out << session << '\x1f' << k.kdate << '\x1f' << k.ktime << '\x1f' << k.winner
                    << '\x1f' << k.loser << '\x1f' << k.weapon << '\x1e';
            }
        }
    }
    CKillDb db;
    if (CreateKillDatabase(database.c_str(), FRAGORA_SQLITE3_ODBC_DRIVER) !=
            DatabaseCreation::Created ||
        !db.ConnectFile(database.c_str()) || !db.Execute("DROP TRIGGER kill_counted"))
        return std::nullopt;
    db.Close();
    ShellFloor floor;
    const std::string cache = "PRAGMA cache_size=-65536";
    const bool ran = Spawn({"sqlite3", "-cmd", cache, "-cmd", ".mode ascii", database.string(),
                            ".import " + rows.string() + " kill"},
                           &floor.import) == 0 &&
                     Spawn({"sqlite3", "-cmd", cache, database.string(), kCountsGrouped},
                           &floor.counts) == 0;
    if (ran && db.ConnectFile(database.c_str())) floor.kills = CountKills(db);
    db.Close();
    fs::remove(rows);
    fs::remove(database);
    if (!ran) return std::nullopt;
    return floor;
}

bool ImportAndFloor(const fs::path& folder, const GameDirSummary& summary,
                    const std::string& gameDir)
{
    const CString driver = FRAGORA_SQLITE3_ODBC_DRIVER;
    const fs::path imported = folder / "Fragora.MDB", plain = folder / "plain.MDB";
    CKillDb importDb, plainDb;
    if (CreateKillDatabase(imported.c_str(), driver) != DatabaseCreation::Created ||
        CreateKillDatabase(plain.c_str(), driver) != DatabaseCreation::Created ||
        !importDb.ConnectFile(imported.c_str()) || !plainDb.ConnectFile(plain.c_str()))
        return false;
    Settings settings;
    settings.strSoldatDir = (gameDir + "/").c_str();
    settings.bBackupLogFiles = 0;
    SilentImportReporter reporter;
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long writtenBefore = ProcCounter("io", "wchar:");
    const Timing import = Measure([&] { ImportKillLogFiles(importDb, settings, reporter); });
    const long long written = ProcCounter("io", "wchar:") - writtenBefore;
    const long long importPeak = ProcCounter("status", "VmHWM:");
    const long long kills = CountKills(importDb);

    bool inserted = false;
    const auto expected = LoadExpectedKills(summary.killsTsv);
    const auto sessions = LoadExpectedSessions(summary.sessionsTsv);
    const long long floorWrittenBefore = ProcCounter("io", "wchar:");
    const Timing floor =
        Measure([&] { inserted = InsertWithoutParsing(plainDb, expected, sessions); });
    const long long floorWritten = ProcCounter("io", "wchar:") - floorWrittenBefore;
    const long long floorKills = CountKills(plainDb);
    plainDb.Close();
    fs::remove(plain);
    // The same rows again, sent as the import sends them.
    const fs::path formed = folder / "formed.MDB";
    CKillDb formedDb;
    if (CreateKillDatabase(formed.c_str(), driver) != DatabaseCreation::Created ||
        !formedDb.ConnectFile(formed.c_str()))
        return false;
    const Timing formedFloor = Measure([&] {
        inserted =
            InsertWithoutParsing(formedDb, expected, sessions, InsertForm::ImportForm) && inserted;
    });
    const long long formedKills = CountKills(formedDb);
    formedDb.Close();
    fs::remove(formed);
    const std::optional<ShellFloor> shell = ShellImport(folder, expected, sessions);

    std::printf("%lld kills imported (%lld generated)\n\n", kills, summary.expectedKills);
    std::printf("| %-52s | %-34s |\n|%s|%s|\n", "work", "measured", std::string(54, '-').c_str(),
                std::string(36, '-').c_str());
    Row("import, kills/s end to end (processor)",
        Text("%.0f (%.0f)", kills / import.wall, kills / import.cpu));
    Row("bare one-transaction insert, kills/s (processor)",
        Text("%.0f (%.0f)", floorKills / floor.wall, floorKills / floor.cpu));
    Row("the same in the import's statements and batches, kills/s",
        Text("%.0f (%.0f)", formedKills / formedFloor.wall, formedKills / formedFloor.cpu));
    if (shell) {
        const Timing both = {shell->import.wall + shell->counts.wall,
                             shell->import.cpu + shell->counts.cpu};
        Row("sqlite3 shell .import, kills + indexes, kills/s",
            Text("%.0f (%.0f)", shell->kills / shell->import.wall,
                 shell->kills / shell->import.cpu));
        Row("the same, then counts by INSERT ... GROUP BY, kills/s",
            Text("%.0f (%.0f)", shell->kills / both.wall, shell->kills / both.cpu));
        Row("import speed / shell .import speed (processor)",
            Text("%.2f (%.2f)", shell->import.wall / import.wall, shell->import.cpu / import.cpu));
        Row("import speed / shell .import + counts (processor)",
            Text("%.2f (%.2f)", both.wall / import.wall, both.cpu / import.cpu));
    } else {
        Row("sqlite3 shell .import", "failed (is sqlite3 installed?)");
    }
    const double databaseBytes = static_cast<double>(fs::file_size(imported));
    Row("bytes passed to write() by the import / database size",
        Text("%.2f GB / %.2f GB", written / 1e9, databaseBytes / 1e9));
    Row("the same, as a ratio", Text("%.2f", written / databaseBytes));
    Row("bytes passed to write() by the bare insert", Text("%.2f GB", floorWritten / 1e9));
    Row("peak memory of the import (VmHWM)", Text("%.0f MB", importPeak / 1024.0));
    return inserted && kills == summary.expectedKills && floorKills == kills &&
           formedKills == kills && (!shell || shell->kills == kills);
}

CString QueryText(CKillDb& db, const CString& sql)
{
    db.Execute(sql);
    const CString text = db.GetColumn(1);
    db.CloseCursor();
    return text;
}

double MedianSeconds(const std::function<void()>& run)
{
    run();  // warms the page cache
    std::vector<double> seconds;
    for (int i = 0; i < kViewRuns; ++i) seconds.push_back(Measure(run).wall);
    std::sort(seconds.begin(), seconds.end());
    return seconds[kViewRuns / 2];
}

// One run of fragora-stats on the database (`where`: --database FILE or --dsn NAME), its
// output thrown away.
bool RunStats(const std::vector<std::string>& where, std::vector<std::string> args)
{
    args.insert(args.begin(), FRAGORA_STATS_PROGRAM);
    args.insert(args.end(), where.begin(), where.end());
    // A nickname nobody has is reported with the status 1 after the view ran.
    const int status = Spawn(args);
    return status == 0 || status == 1;
}

std::string Day(int day)
{
    return FormatString("%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100).str();
}

// The views of the table end to end, as a user types them: the busiest
// player's nickname in full and as its first two letters, a nickname nobody has, over
// the whole history (whole days, or the first and the last day in part) or one year.
// fragora-stats runs with its settings in `programDir` on the database `where` names;
// `engine` heads each row.
void TypedViews(const fs::path& programDir, CKillDb& db, const CString& busiest,
                const std::vector<std::string>& where, const std::string& engine = "")
{
    setenv("FRAGORA_PROGRAM_DIR", programDir.c_str(), 1);
    const int first = std::atoi(QueryText(db, "SELECT MIN(kdate) FROM kill"));
    const int last = std::atoi(QueryText(db, "SELECT MAX(kdate) FROM kill"));
    const std::string full = busiest.str(), prefix = full.substr(0, 2);
    const std::vector<std::string> history = {"--from", Day(first), "--to", Day(last)};
    const std::vector<std::string> year = {"--from", Day(last - 10000), "--to", Day(last)};
    const std::vector<std::string> inPart = {"--from", Day(first) + " 12:00", "--to",
                                             Day(last) + " 12:00"};
    const auto with = [](std::vector<std::string> args, const std::vector<std::string>& range) {
        args.insert(args.end(), range.begin(), range.end());
        return args;
    };
    const std::pair<std::string, std::vector<std::string>> views[] = {
        {"enemies --winner " + prefix + ", history, days in part",
         with({"enemies", "--winner", prefix}, inPart)},
        {"weapons --loser zzNobody + 1 year", with({"weapons", "--loser", "zzNobody"}, year)},
        {"weapons --winner " + prefix + " + history",
         with({"weapons", "--winner", prefix}, history)},
        {"weapons --winner " + full + " + history", with({"weapons", "--winner", full}, history)},
        {"enemies --winner " + full + " + 1 year", with({"enemies", "--winner", full}, year)},
        {"weapons --winner " + full + " --loser zzNobody + history",
         with({"weapons", "--winner", full, "--loser", "zzNobody"}, history)},
        {"nicks --victims-of " + full + " + 1 year", with({"nicks", "--victims-of", full}, year)},
    };
    for (const auto& [name, args] : views) {
        bool ran = true;
        const double seconds = MedianSeconds([&] { ran = RunStats(where, args) && ran; });
        Row(engine + name + ", end to end", ran ? Text("%.3f s", seconds) : std::string("failed"));
    }
}

CString BusiestWinner(CKillDb& db)
{
    return QueryText(db,
                     "SELECT winner FROM kill WHERE winner<>loser GROUP BY winner "
                     "ORDER BY COUNT(*) DESC LIMIT 1");
}

// The views of the table, for the player with the most kills.
void Views(const fs::path& database)
{
    CKillDb db;
    if (!db.ConnectFile(database.c_str())) return;
    StatisticsFilter filter;
    filter.byWinner = true;
    filter.winner = BusiestWinner(db);
    // The 31 days up to the newest kill's day, as the window's own range.
    const int newest = std::atoi(QueryText(db, "SELECT MAX(kdate) FROM kill"));
    const int month = newest / 100 % 100, year = newest / 10000;
    const int before = month == 1 ? (year - 1) * 10000 + 1200 : year * 10000 + (month - 1) * 100;
    StatisticsReporter quiet;
    const auto weapons = ReadWeaponList(db);
    auto weaponView = [&](const StatisticsFilter& f) {
        return MedianSeconds([&] { ComputeWeaponView(db, f, weapons, quiet); });
    };
    StatisticsFilter unfiltered, ranged = filter;
    ranged.byTime = true;
    ranged.fromKey = FormatString("%d000000", before + newest % 100);
    ranged.toKey = FormatString("%d235900", newest);
    Row("weapon list", Text("%.4f s", MedianSeconds([&] { ReadWeaponList(db); })));
    Row("weapon view, winner only (" + filter.winner.str() + ")",
        Text("%.4f s", weaponView(filter)));
    Row("weapon view, no nickname filter", Text("%.4f s", weaponView(unfiltered)));
    Row("weapon view, winner + 31-day range", Text("%.4f s", weaponView(ranged)));
    Row("top enemies, busiest player",
        Text("%.4f s", MedianSeconds([&] { ComputeTopEnemies(db, filter, quiet); })));
    StatisticsFilter history;
    history.byTime = true;
    history.fromKey = QueryText(db, "SELECT MIN(kdate) FROM kill") + "120000";
    history.toKey = FormatString("%d120000", newest);
    StatisticsFilter everyone = ranged;
    everyone.byWinner = false;
    const std::pair<const char*, StatisticsFilter> ratings[] = {
        {"rating of every player, all time", StatisticsFilter{}},
        {"rating of every player, 31-day range", everyone},
        {"rating of every player, history cut at noon", history}};
    for (const auto& [name, f] : ratings)
        Row(name, Text("%.4f s", MedianSeconds([&] { ComputePlayerStrengths(db, f); })));
    TypedViews(database.parent_path(), db, filter.winner, {"--database", database.string()});
}

// The busiest player's nickname renamed in every kill and back, as the window's worker
// renames it: each in one transaction with the kept counts. The processor time holds the
// server's where there is one (serverSeconds tells its total so far).
void Rename(CKillDb& db, const std::string& engine, const std::function<double()>& serverSeconds)
{
    const CString busiest = BusiestWinner(db), renamed = busiest + " (renamed)";
    for (const auto& [to, from] : {std::pair{renamed, busiest}, std::pair{busiest, renamed}}) {
        NickRenameOutcome outcome;
        const double serverBefore = serverSeconds();
        const Timing rename = Measure([&] { outcome = RenameNick(db, to, from); });
        const double processor = rename.cpu + serverSeconds() - serverBefore;
        Row(engine + "rename of the busiest player" + (to == busiest ? ", back" : "") +
                FormatString(" (%lld kills)", outcome.kills).str(),
            outcome.Renamed() ? Text("%.2f s (processor %.2f s)", rename.wall, processor)
                              : std::string("failed"));
    }
}

// Opens the real main window on the database and waits until it is idle; the
// seconds that took and the longest stall of the user-interface thread.
void Opening(const fs::path& folder)
{
    std::ofstream(folder / "odbcinst.ini") << "[SQLite3]\nDriver=" FRAGORA_SQLITE3_ODBC_DRIVER "\n";
    std::ofstream(folder / "odbc.ini") << "[Fragora]\nDriver=SQLite3\nNoCreat=1\n";
    std::ofstream(folder / "Fragora.INI") << "[FRAGORA]\r\nFIRST_START=0\r\n";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    g_strProgramDir = CString(folder.c_str()) + "\\";
    // The program installs its font before it opens its window, as here (the face
    // the screenshots use).
    const fs::path font = folder / "Fragora.ttf";
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", font,
                  fs::copy_options::overwrite_existing);
    UseProgramFont(font.c_str());

    QElapsedTimer sinceStart, sinceTick;
    qint64 longestGap = 0;
    double openedSeconds = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    SetNextDialogDriver([&](CDialog& dialog) {
        auto& dlg = static_cast<CFragoraDlg&>(dialog);
        if (ProcessEventsUntil([&] { return dlg.IsIdle(); })) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            openedSeconds = sinceStart.nsecsElapsed() / 1e9;
            longestGap = std::max(longestGap, sinceTick.elapsed());
        }
        ticker.stop();
        dlg.EndDialog(IDCANCEL);
    });
    CFragoraDlg dlg;
    g_pMainWnd = &dlg;
    sinceStart.start();
    sinceTick.start();
    ticker.start();
    dlg.DoModal();
    theKillDb.Close();
    RemoveFontResource(font.c_str());
    g_pMainWnd = nullptr;
    Row("opening until idle (weapon list, nickname lists, first view)",
        Text("%.3f s", openedSeconds));
    Row("user-interface thread blocked at once (longest)", Text("%.0f ms", longestGap));
}

// A copy of the game directory with the files' times, so that the import judges every
// log the same way in both.
void CopyGameDir(const fs::path& from, const fs::path& to)
{
    fs::copy(from, to, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path copy = to / fs::relative(entry.path(), from);
        fs::last_write_time(copy, entry.last_write_time());
    }
}

// The PostgreSQL half of the table, on the server of tools/with_postgres.sh: the import of
// the game directory into a fresh database there, and the typed views through
// fragora-stats on a data source of that database.
bool ServerImportAndViews(const fs::path& folder, const fs::path& gameDir, long long expectedKills)
{
    ServerDatabases server;
    CKillDb db;
    if (!server.Open("table", db)) {
        Row("PostgreSQL import", "cannot make the database");
        return false;
    }
    Settings settings;
    settings.strSoldatDir = (gameDir.string() + "/").c_str();
    settings.bBackupLogFiles = 0;
    SilentImportReporter reporter;
    const double serverBefore = ServerProcessorSeconds(db);
    const Timing import = Measure([&] { ImportKillLogFiles(db, settings, reporter); });
    const double serverSeconds = ServerProcessorSeconds(db) - serverBefore;
    const long long kills = CountKills(db);
    Row("PostgreSQL import, kills/s end to end (processor)",
        Text("%.0f (%.0f)", kills / import.wall, kills / (import.cpu + serverSeconds)));
    Row("PostgreSQL import, processor: program / server",
        Text("%.1f s / %.1f s", import.cpu, serverSeconds));

    const fs::path programDir = folder / "server";
    fs::create_directories(programDir);
    std::ofstream(programDir / "Fragora.INI") << "[FRAGORA]\r\nFIRST_START=0\r\nDB_USER=admin\r\n";
    std::ofstream(programDir / "odbcinst.ini");
    std::ofstream(programDir / "odbc.ini")
        << "[FragoraBenchmark]\nDriver=" << std::getenv("FRAGORA_TEST_PG_DRIVER")
        << "\nServername=" << std::getenv("FRAGORA_TEST_PG_SOCKET")
        << "\nDatabase=" << ServerDatabases::Name("table") << "\n";
    setenv("ODBCSYSINI", programDir.c_str(), 1);
    setenv("ODBCINI", (programDir / "odbc.ini").c_str(), 1);
    // The server's autovacuum gathers the tables' statistics within a minute or so of a
    // large import; without them the planner sorts the grouped rows instead of hashing.
    // The views are measured as they run from then on.
    db.Execute("ANALYZE");
    db.CloseCursor();
    TypedViews(programDir, db, BusiestWinner(db), {"--dsn", "FragoraBenchmark"}, "PostgreSQL: ");
    Rename(db, "PostgreSQL: ", [&] { return ServerProcessorSeconds(db); });
    return kills == expectedKills;
}

void ViewsWindowAndMemory(const fs::path& folder)
{
    Views(folder / "Fragora.MDB");
    Opening(folder);
    Row("peak memory of the views and the window (VmHWM)",
        Text("%.0f MB", ProcCounter("status", "VmHWM:") / 1024.0));
    CKillDb db;
    if (db.ConnectFile((folder / "Fragora.MDB").c_str())) Rename(db, "", [] { return 0.0; });
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: benchmark_table [--10m | kills | --database FILE]\n";
    if (PrintUsageIfAsked(argc, argv, usage)) return 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window gets an ODBC configuration of its own below, which the driver manager
    // reads only where none was given when the process started (tools/with_postgres.sh
    // gives one); the server is reached without it.
    unsetenv("ODBCSYSINI");
    unsetenv("ODBCINI");
    QApplication app(argc, argv);
    long long count = 1000000;
    fs::path existing;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--database" && i + 1 < argc && !IsOption(argv[i + 1]))
            existing = fs::absolute(argv[++i]);
        else if (arg == "--10m" || !IsOption(argv[i]))
            count = arg == "--10m" ? 10000000 : std::atoll(argv[i]);
        else
            return UsageError(usage, 2);
    }
    const fs::path folder =
        fs::temp_directory_path() / FormatString("fragora-table-%u", std::random_device()()).str();
    fs::create_directories(folder);
    if (!existing.empty()) {
        fs::create_symlink(existing, folder / "Fragora.MDB");
        std::ofstream("/proc/self/clear_refs") << "5";
        ViewsWindowAndMemory(folder);
        fs::remove_all(folder);
        return 0;
    }
    GameDirOptions options;
    options.directory = (folder / "Soldat").string();
    options.killsTsv = (folder / "kills.tsv").string();
    options.sessionsTsv = (folder / "sessions.tsv").string();
    options.seed = 20071201;
    options.players = 300;
    options.weapons = 30;
    options.demos = 0;
    options.recordsPerSession = kRecordsPerSession;
    // About 3 in 100 records are no kill of the database.
    options.sessions = static_cast<int>(count / (kRecordsPerSession * 0.97)) + 1;
    const GameDirSummary summary = GenerateGameDir(options);
    const fs::path serverGameDir = folder / "Soldat.server";
    if (ServerDatabases::Available()) CopyGameDir(options.directory, serverGameDir);
    bool right = ImportAndFloor(folder, summary, options.directory);
    fs::remove_all(options.directory);
    fs::remove(options.killsTsv);
    // The import's memory goes back to the system and the peak starts again from here.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    ViewsWindowAndMemory(folder);
    if (ServerDatabases::Available())
        right = ServerImportAndViews(folder, serverGameDir, summary.expectedKills) && right;
    fs::remove_all(folder);
    if (!right) std::printf("row counts differ from the generated kills\n");
    return right ? 0 : 1;
}
