// benchmark_queries [kills] [index set...]: fills a temporary kill database
// with generated kills (seeded, so every run sees the same data) through the
// ODBC driver in one transaction, then times the statistics statements for
// one player as the main window runs them. Each index set gets a database of
// its own; without names every set is measured.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "db/kill_db.h"
#include "db/kill_schema.h"
#include "db/kill_statements.h"
#include "stats/filter_clauses.h"

namespace {

// Players and weapons are held as numbers, turned into names only when a statement is built. kdate
// reads as yyyymmdd and ktime as hhmmss, so 01:02:05 is held as 10205, its leading zero lost until
// InsertKills pads it.
struct Kill {
    int session, kdate, ktime, winner, loser, weapon;
};

// The name serves as the command-line argument, the stem of the database file and the label in the
// output, so it has to be unique and fit for a file name.
struct IndexSet {
    const char* name;
    // Each entry is the text between the parentheses of one CREATE INDEX, so the order of the
    // columns within it counts.
    std::vector<const char*> columns;  // one entry per index
};

const std::vector<IndexSet> kIndexSets = {
    {"schema", {}},  // the indexes of db/schema.sql as they stand
    {"plain", {"winner", "loser", "weapon", "kdate"}},
    {"nick-first", {"winner, weapon, loser, kdate, ktime", "loser, weapon, winner, kdate, ktime"}},
    {"weapon-two", {"weapon, winner, loser, kdate, ktime", "loser, winner, weapon, kdate, ktime"}},
    {"weapon-three",
     {"weapon, winner, loser, kdate, ktime", "weapon, loser, winner, kdate, ktime",
      "loser, winner, kdate, ktime"}},
};

// Measure asks for players 0, 1 and 250 by number, so this has to stay above 250 for its rare
// player to exist.
constexpr int kPlayers = 300;
constexpr int kWeapons = 30;
// Set once in main from the environment before any set is measured, then read by Benchmark.
int cacheKiB = 0;  // a second round of queries with this page cache when above 0

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Player 0 is the most active one, and activity falls as the number rises.
CString PlayerName(int player)
{
    return FormatString("Player%03d", player);
}
CString WeaponName(int weapon)
{
    return FormatString("Weapon %02d", weapon);
}

// Players and weapons with skewed popularity; sessions of a few hundred kills
// among a dozen or so players, spread over two years.
std::vector<Kill> GenerateKills(int count)
{
    // The draws below all come from this one generator, so adding, removing or reordering a draw
    // changes the data from there on and makes results incomparable with earlier runs.
    std::mt19937 random(20071201);
    std::vector<double> activity(kPlayers), popularity(kWeapons);
    // Player 0 weighs 1 and player 250 weighs 1 / 251^0.8, about 0.012, so the rare player of the
    // benchmark is drawn some 80 times less often than the top one.
    for (int i = 0; i < kPlayers; ++i) activity[i] = 1.0 / std::pow(i + 1, 0.8);
    for (int i = 0; i < kWeapons; ++i) popularity[i] = 1.0 / std::pow(i + 1, 0.7);
    std::discrete_distribution<int> pickPlayer(activity.begin(), activity.end());
    std::discrete_distribution<int> pickWeapon(popularity.begin(), popularity.end());

    std::vector<Kill> kills;
    kills.reserve(count);
    for (int session = 0; static_cast<int>(kills.size()) < count; ++session) {
        // The 8 to 19 draws are independent, so a popular player can be in the list more than once
        // and then takes a larger share of the session's kills.
        std::vector<int> present;
        for (int n = 8 + random() % 12; n > 0; --n) present.push_back(pickPlayer(random));
        int day = random() % 730;
        // Day 400 gives year 2009, month 35 / 31 + 1 = 2 and day 400 % 28 + 1 = 9, so 20090209.
        // Months stay within 1 to 12 and days within 1 to 28, which makes a valid date in every
        // month.
        int kdate = (2008 + day / 365) * 10000 + (day % 365 / 31 + 1) * 100 + day % 28 + 1;
        // Sessions start on a full hour, 19:00 at the latest. With at most 599 kills up to 10
        // seconds apart they end by 20:39:50, so one kdate holds for the whole session.
        int second = (random() % 20) * 3600;
        for (int n = 200 + random() % 400; n > 0 && static_cast<int>(kills.size()) < count; --n) {
            second = std::min(second + 1 + static_cast<int>(random() % 10), 86399);
            int winner = present[random() % present.size()];
            // One kill in fifty is made a suicide on purpose; more arise when both draws name the
            // same player.
            int loser = random() % 50 == 0 ? winner : present[random() % present.size()];
            // Second 3725 gives 1 * 10000 + 2 * 100 + 5 = 10205.
            int ktime = second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60;
            kills.push_back({session, kdate, ktime, winner, loser, pickWeapon(random)});
        }
    }
    return kills;
}

// After a SELECT the cursor is left open for the caller to fetch from and close.
bool Run(CKillDb& db, const CString& sql)
{
    if (db.Execute(sql)) return true;
    std::fprintf(stderr, "statement failed (%d): %s\n", db.GetLastResult(), sql.GetString());
    return false;
}

// Swaps the schema's indexes for the set's own.
bool UseIndexSet(CKillDb& db, const IndexSet& set)
{
    if (set.columns.empty()) return true;
    // The names are gathered first and the cursor closed before the drops, because SQLite refuses
    // to drop an index while a SELECT is still pending on the connection.
    std::vector<CString> existing;
    // SQLite keeps a NULL sql for the indexes it makes itself for PRIMARY KEY and UNIQUE
    // constraints; those cannot be dropped, so they are left out.
    if (!Run(db,
             "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='kill' AND sql IS NOT "
             "NULL"))
        return false;
    while (db.Fetch()) existing.emplace_back(db.GetColumn(1));
    db.CloseCursor();
    for (const CString& name : existing) {
        if (!Run(db, "DROP INDEX " + name)) return false;
    }
    for (size_t i = 0; i < set.columns.size(); ++i) {
        // For the set "plain" the first statement is CREATE INDEX bench_0 ON kill (winner).
        if (!Run(db, FormatString("CREATE INDEX bench_%zu ON kill (%s)", i, set.columns[i])))
            return false;
    }
    return true;
}

// The indexes are already in place here, so the time includes keeping them up to date. Without the
// one transaction SQLite would commit every row by itself, and the disk would dominate the figure.
bool InsertKills(CKillDb& db, const std::vector<Kill>& kills)
{
    if (!db.BeginTransaction()) return false;
    for (const Kill& kill : kills) {
        auto sql = KillInsertStatement(kill.session, FormatString("%d", kill.kdate),
                                       FormatString("%06d", kill.ktime), PlayerName(kill.winner),
                                       PlayerName(kill.loser), WeaponName(kill.weapon));
        if (!Run(db, *sql)) return false;
    }
    return db.Commit();
}

// A failed statement counts as 0 and prints nothing.
long ReadCount(CKillDb& db, const CString& sql)
{
    long value = db.Execute(sql) ? std::atol(db.GetColumn(1)) : 0;
    db.CloseCursor();
    return value;
}

std::vector<CString> WeaponList(CKillDb& db)
{
    std::vector<CString> weapons;
    db.Execute(WeaponListStatement());
    while (db.Fetch()) weapons.emplace_back(db.GetColumn(1));
    db.CloseCursor();
    return weapons;
}

// The counts the window makes per weapon for winner W (and loser L when given).
long WeaponView(CKillDb& db, const std::vector<CString>& weapons, const CString& w,
                const CString& l, const CString& time)
{
    const CString winnerW = NicknameClause(NicknameColumn::Winner, w);
    const CString loserW = NicknameClause(NicknameColumn::Loser, w);
    long total = 0;
    for (const CString& weapon : weapons) {
        // Without an opponent each weapon costs three statements: W's kills, W's deaths and W's
        // kills of himself. With 30 weapons that makes 90 statements a run.
        if (l.IsEmpty()) {
            total += ReadCount(db, KillCountStatement(weapon, winnerW, "", time));
            total += ReadCount(db, KillCountStatement(weapon, loserW, "", time));
            total += ReadCount(db, PairCountStatement(weapon, w, w, time));
        } else {
            // With an opponent it is two statements a weapon: W killing L, then L killing W.
            total +=
                ReadCount(db, KillCountStatement(weapon, winnerW,
                                                 NicknameClause(NicknameColumn::Loser, l), time));
            total +=
                ReadCount(db, KillCountStatement(weapon, loserW,
                                                 NicknameClause(NicknameColumn::Winner, l), time));
        }
    }
    return total;
}

long WeaponViewAll(CKillDb& db, const std::vector<CString>& weapons)
{
    long total = 0;
    for (const CString& weapon : weapons) {
        total += ReadCount(db, KillCountStatement(weapon, "", "", ""));
        total += ReadCount(db, SuicideCountStatement(weapon, ""));
    }
    return total;
}

// Counts the rows by fetching through to the end, without reading a column.
long ListLength(CKillDb& db, const CString& sql)
{
    long rows = 0;
    db.Execute(sql);
    while (db.Fetch()) ++rows;
    db.CloseCursor();
    return rows;
}

long TopEnemies(CKillDb& db, const CString& w, const CString& time)
{
    long rows = 0;
    db.Execute(TopEnemiesStatement(db.Dialect(), w, time));
    while (db.Fetch()) {
        // The value is dropped; the call is there so that the run includes reading a column of
        // each row.
        db.GetColumn(1);
        ++rows;
    }
    db.CloseCursor();
    return rows;
}

struct Timing {
    // The minima start far above any real run and the maximum at 0, so the first timed run
    // replaces them all.
    double fastest = 1e9;
    double slowest = 0;
    double processor = 1e9;  // the least processor time of a run
};

// Five runs after one warming run. On a shared machine the processor time
// shows what the statements cost, the slowest run what a busy machine makes of it.
Timing Time(const std::function<long()>& run, long& result)
{
    // The result is taken from the untimed warming run; the timed runs discard theirs.
    result = run();
    Timing timing;
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        // std::clock counts the processor time of this process, which covers SQLite's work too,
        // since the engine runs inside it.
        std::clock_t processorStart = std::clock();
        run();
        double seconds = SecondsSince(start);
        timing.processor = std::min(
            timing.processor, static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC);
        timing.fastest = std::min(timing.fastest, seconds);
        timing.slowest = std::max(timing.slowest, seconds);
    }
    return timing;
}

void Measure(CKillDb& db)
{
    // The last two months of the generated dates, 55 of the 730 possible days, so the clause keeps
    // roughly one kill in thirteen.
    const CString time = TimeRangeClauseText(true, "20091101000000", "20091231235900");
    // Read once outside the timings, so the weapon views pay only for their counts.
    const std::vector<CString> weapons = WeaponList(db);
    struct Case {
        const char* name;
        std::function<long()> run;
    };
    const Case cases[] = {
        {"weapon list", [&] { return static_cast<long>(WeaponList(db).size()); }},
        {"weapon view, W", [&] { return WeaponView(db, weapons, PlayerName(0), "", ""); }},
        {"weapon view, W + time", [&] { return WeaponView(db, weapons, PlayerName(0), "", time); }},
        {"weapon view, W + L",
         [&] { return WeaponView(db, weapons, PlayerName(0), PlayerName(1), ""); }},
        {"weapon view, W + L + time",
         [&] { return WeaponView(db, weapons, PlayerName(0), PlayerName(1), time); }},
        {"weapon view, no nick filter", [&] { return WeaponViewAll(db, weapons); }},
        {"winner list", [&] { return ListLength(db, WinnerListStatement("")); }},
        {"loser list, W",
         [&] {
             return ListLength(
                 db, LoserListStatement("", NicknameClause(NicknameColumn::Winner, PlayerName(0))));
         }},
        {"weapon view, rare W", [&] { return WeaponView(db, weapons, PlayerName(250), "", ""); }},
        {"top enemies, W", [&] { return TopEnemies(db, PlayerName(0), ""); }},
        {"top enemies, W + time", [&] { return TopEnemies(db, PlayerName(0), time); }},
        {"top enemies, rare W", [&] { return TopEnemies(db, PlayerName(250), ""); }},
    };
    for (const Case& c : cases) {
        // The same kills go into every database, so a case should print the same result for each
        // index set; a difference points to the data or a statement, not to the indexes.
        long result = 0;
        Timing timing = Time(c.run, result);
        std::printf(
            "  %-28s processor %7.4f s, wall fastest %7.4f s, slowest %7.4f s  (result %ld)\n",
            c.name, timing.processor, timing.fastest, timing.slowest, result);
    }
}

// The order matters: the indexes are swapped while the table is still empty, then the kills are
// inserted and timed, then the queries run on the filled table.
bool Benchmark(const IndexSet& set, const std::vector<Kill>& kills,
               const std::filesystem::path& folder, bool keep)
{
    const std::string file = (folder / (std::string(set.name) + ".db")).string();
    if (CreateKillDatabase(file.c_str()) != DatabaseCreation::Created) return false;
    CKillDb db;
    // NoCreat tells the SQLite driver not to make a new empty file when the path does not exist.
    if (!db.OpenConnection(CString("Driver=SQLite3;Database=") + file.c_str() +
                           ";NoCreat=1"))
        return false;
    if (!UseIndexSet(db, set)) return false;
    auto start = Clock::now();
    if (!InsertKills(db, kills)) return false;
    double seconds = SecondsSince(start);
    std::printf("index set %s: %zu kills inserted in %.2f s (%.0f per second), file %.0f MB\n",
                set.name, kills.size(), seconds, kills.size() / seconds,
                std::filesystem::file_size(file) / 1e6);
    Measure(db);
    if (cacheKiB > 0) {
        // SQLite takes a negative cache_size as KiB and a positive one as pages. The setting lasts
        // for this connection only, so the next set starts again with the default cache.
        if (!Run(db, FormatString("PRAGMA cache_size=-%d", cacheKiB))) return false;
        std::printf(" with a page cache of %d KiB:\n", cacheKiB);
        Measure(db);
    }
    // Closed before the removal, since Windows does not delete a file that is still open.
    db.Close();
    if (!keep) std::filesystem::remove(file);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // FRAGORA_BENCHMARK_KEEP keeps the databases for a look at the query plans;
    // FRAGORA_BENCHMARK_CACHE_KIB measures again with a larger page cache.
    const bool keep = std::getenv("FRAGORA_BENCHMARK_KEEP") != nullptr;
    const char* cache = std::getenv("FRAGORA_BENCHMARK_CACHE_KIB");
    cacheKiB = cache ? std::atoi(cache) : 0;
    // The names start at the third argument. std::min keeps the start from passing the end when
    // the program is run without arguments, which leaves the list empty.
    std::vector<std::string> wanted(argv + std::min(argc, 2), argv + argc);
    // Generated once and shared, so the sets differ in their indexes and not in their rows.
    const std::vector<Kill> kills = GenerateKills(count);

    // The random number keeps two runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        FormatString("fragora-benchmark-%u", std::random_device()()).str();
    std::filesystem::create_directories(folder);
    bool ok = true;
    for (const IndexSet& set : kIndexSets) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), set.name) == wanted.end())
            continue;
        // A failing set does not stop the others; it only turns the exit status to 1.
        if (!Benchmark(set, kills, folder, keep)) {
            std::fprintf(stderr, "index set %s: the benchmark failed\n", set.name);
            ok = false;
        }
    }
    if (keep) {
        std::printf("databases kept in %s\n", folder.string().c_str());
    } else {
        // Also clears away the file of a set that failed before Benchmark reached its own removal.
        std::filesystem::remove_all(folder);
    }
    return ok ? 0 : 1;
}
