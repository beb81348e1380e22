// benchmark_views DATABASE [--dump] [--from KEY --to KEY]: every statistics view
// of the window-free core on an existing kill database, each run several times
// with its median in seconds. --dump prints every row of every view instead
// (all cells, colours and keys), so that two builds can be compared on the same
// file. The time range defaults to the 31 days before the newest kill.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/kill_db.h"
#include "db/kill_statements.h"
#include "stats/nick_lists.h"
#include "stats/player_rating.h"
#include "stats/top_enemies.h"
#include "stats/weapon_stats.h"
#include "tools/tool_usage.h"

namespace {

using Clock = std::chrono::steady_clock;
// Kept odd so that MedianSeconds has one true middle value: with 7 timed runs, index 7 / 2 = 3 has
// three sorted times on either side. An even number would give the upper of the two middle times.
constexpr int kRuns = 7;

// Reads one value, the first column of the first row. A query that can return many rows therefore
// has to sort the wanted one to the top, as the busiest and rare player queries in main do. The
// text is taken before the cursor is closed, which leaves the connection ready for the next
// statement.
CString QueryText(CKillDb& db, const CString& sql)
{
    db.Execute(sql);
    const CString text = db.GetColumn(1);
    db.CloseCursor();
    return text;
}

// The 31 days before the newest kill, as the window's default range would be.
void DefaultRange(CKillDb& db, CString& from, CString& to)
{
    // Days are stored as numbers of the form YYYYMMDD, so the largest one is the newest, and a
    // range key is such a day followed by six digits of time.
    const CString newest = QueryText(db, "SELECT MAX(kdate) FROM kill");
    const int day = std::atoi(newest);
    to = newest + "235900";
    const int year = day / 10000, month = day / 100 % 100;
    // Steps back one month by arithmetic on the day number, leaving the day part at 00 for the
    // next line to fill. 20240315 gives 20240200 and then 20240215; in January the year drops too,
    // so 20240115 gives 20231200 and then 20231215.
    const int earlier = month == 1 ? (year - 1) * 10000 + 1200 : year * 10000 + (month - 1) * 100;
    from = FormatString("%d000000", earlier + day % 100);
}

// One view to measure or dump. The flag enemies picks ComputeTopEnemies over ComputeWeaponView, in
// Dump and in Time alike; its default lets the weapon cases be written with just a name and a
// filter.
struct Case {
    std::string name;
    StatisticsFilter filter;
    bool enemies = false;
};

// Builds seven cases without a time range and then the same seven with one. The order matters at
// the front: Time takes the first case's filter as its base for the nickname lists and the skill
// series, so that case has to stay the one by the busiest winner.
std::vector<Case> Cases(const CString& busiest, const CString& rare, const CString& from,
                        const CString& to)
{
    std::vector<Case> cases;
    for (bool timed : {false, true}) {
        const char* suffix = timed ? ", time range" : "";
        // Both nicknames and both keys are filled in even where their flags are off; the flags say
        // which of them the view applies. Time relies on this: it reads the rare player from the
        // loser of a case with byLoser off, and turns byTime on in a copy whose keys are already
        // there.
        auto filter = [&](bool byWinner, bool byLoser) {
            StatisticsFilter f;
            f.byWinner = byWinner;
            f.byLoser = byLoser;
            f.byTime = timed;
            f.winner = busiest;
            f.loser = rare;
            f.fromKey = from;
            f.toKey = to;
            return f;
        };
        cases.push_back({std::string("weapons, winner only") + suffix, filter(true, false)});
        cases.push_back(
            {std::string("weapons, no nickname filter") + suffix, filter(false, false)});
        cases.push_back({std::string("weapons, winner and loser") + suffix, filter(true, true)});
        cases.push_back({std::string("weapons, loser only") + suffix, filter(false, true)});
        StatisticsFilter rareWinner = filter(true, false);
        rareWinner.winner = rare;
        cases.push_back({std::string("weapons, rare winner") + suffix, rareWinner});
        cases.push_back(
            {std::string("top enemies, busiest player") + suffix, filter(true, false), true});
        cases.push_back({std::string("top enemies, rare player") + suffix, rareWinner, true});
    }
    return cases;
}

// Prints the two keys and the colour beside the visible cells, so a change in sorting or colouring
// shows up in a comparison even when the displayed numbers agree.
void PrintRow(const char* what, const WeaponRow& r)
{
    std::printf("%s|%s|%s|%s|%s|%s|%s|%s|%06X\n", what, r.weapon.GetString(), r.kills.GetString(),
                r.deaths.GetString(), r.suicides.GetString(), r.skill.GetString(),
                r.sortKey.GetString(), r.orderKey.GetString(), r.colour);
}

void PrintNicks(const char* what, const std::vector<CString>& nicks)
{
    std::printf("%s: %zu\n", what, nicks.size());
    for (const CString& nick : nicks) std::printf("  %s\n", nick.GetString());
}

// Writes results without any timings, since those would differ between two runs on the same file.
// Rows keep the order in which the views return them, so a changed order counts as a difference
// too.
void Dump(CKillDb& db, const std::vector<WeaponListEntry>& weapons, const std::vector<Case>& cases)
{
    StatisticsReporter quiet;
    for (const WeaponListEntry& w : weapons)
        std::printf("weapon %s %s\n", w.weapon.GetString(), w.orderKey.GetString());
    for (const Case& c : cases) {
        std::printf("== %s\n", c.name.c_str());
        if (c.enemies) {
            for (const EnemyRow& r : ComputeTopEnemies(db, c.filter, quiet).rows)
                std::printf("%s|%s|%s|%s|%06X\n", r.enemy.GetString(), r.kills.GetString(),
                            r.deaths.GetString(), r.skill.GetString(), r.colour);
            continue;
        }
        const WeaponView view = ComputeWeaponView(db, c.filter, weapons, quiet);
        for (const WeaponRow& r : view.rows) PrintRow("row", r);
        PrintRow("total", view.total);
        // The nickname lists are dumped for weapon cases without a loser filter; the enemy cases
        // have already left the loop above.
        if (c.filter.byLoser) continue;
        PrintNicks("winners", ReadWinnerNicks(db, c.filter));
        PrintNicks("losers", ReadLoserNicks(db, c.filter));
    }
}

// Calls run eight times, once untimed and then kRuns times. The median keeps a single slow run
// from shifting the result, which a mean would not.
double MedianSeconds(const std::function<void()>& run)
{
    run();  // warms the page cache
    std::vector<double> seconds;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[kRuns / 2];
}

// Every player's rating over all time, over the range, over the first half of the stored
// days and over the whole history cut at noon on its first and last day: the fights read,
// and the fit alone on those fights.
void RatingTimes(CKillDb& db, const StatisticsFilter& ranged)
{
    const int first = std::atoi(QueryText(db, "SELECT MIN(kdate) FROM kill"));
    const int last = std::atoi(QueryText(db, "SELECT MAX(kdate) FROM kill"));
    // Finds the middle one of the distinct stored days, not the middle of the calendar span. The
    // offset counts from 0 and the division drops the remainder: 5 days give offset 2, the third
    // day, and 10 days give offset 5, the sixth.
    const int middle = std::atoi(QueryText(
        db, FormatString("SELECT kdate FROM weapon_day_count GROUP BY kdate ORDER BY kdate "
                         "LIMIT 1 OFFSET (SELECT COUNT(DISTINCT kdate) FROM weapon_day_count)/2")));
    // Joins a day number and a time text into each key, so 20240101 with "120000" becomes
    // 20240101120000. Noon at both ends leaves the first and last day covered in part, while
    // "000000" to "235900" takes them from midnight to the last minute.
    const auto range = [](const char* name, int from, const char* fromTime, int to,
                          const char* toTime) {
        StatisticsFilter f;
        f.byTime = true;
        f.fromKey = FormatString("%d%s", from, fromTime);
        f.toKey = FormatString("%d%s", to, toTime);
        return std::pair<std::string, StatisticsFilter>(name, f);
    };
    StatisticsFilter timed = ranged;
    timed.byWinner = false;
    const std::pair<std::string, StatisticsFilter> filters[] = {
        {"rating, all time", StatisticsFilter{}},
        {"rating, time range", timed},
        range("rating, first half of the days", first, "000000", middle, "235900"),
        range("rating, history cut at noon", first, "120000", last, "120000"),
    };
    for (const auto& [name, filter] : filters) {
        std::printf("  %-44s %9.4f s\n", name.c_str(),
                    MedianSeconds([&] { ComputePlayerStrengths(db, filter); }));
    }
}

void Time(CKillDb& db, const std::vector<Case>& cases)
{
    StatisticsReporter quiet;
    std::printf("  %-44s %9.4f s\n", "weapon list", MedianSeconds([&] { ReadWeaponList(db); }));
    for (bool timed : {false, true}) {
        // Starts from the winner-only filter, so the loser list is narrowed to the busiest
        // player's victims; byTime is set anew in each pass.
        StatisticsFilter f = cases.front().filter;
        f.byTime = timed;
        std::printf("  %-44s %9.4f s\n", timed ? "winner list, time range" : "winner list",
                    MedianSeconds([&] { ReadWinnerNicks(db, f); }));
        std::printf("  %-44s %9.4f s\n",
                    timed ? "loser list of the winner, time range" : "loser list of the winner",
                    MedianSeconds([&] { ReadLoserNicks(db, f); }));
    }
    // The skill chart's series of one player over all time, alone and against one opponent.
    const CString busiest = cases.front().filter.winner, rare = cases.front().filter.loser;
    // Builds the statement text once, before the timing starts, so the measured runs cover the
    // database work alone. Without an opponent the series is the player's own.
    const auto trend = [](const CString& player, std::optional<CString> opponent) {
        SkillTrendQuery query;
        query.player = player;
        query.opponent = opponent;
        return SkillTrendStatement(query);
    };
    const std::pair<const char*, CString> series[] = {
        {"skill series, busiest player", trend(busiest, std::nullopt)},
        {"skill series, rare player", trend(rare, std::nullopt)},
        {"skill series, busiest against rare", trend(busiest, rare)},
    };
    for (const auto& [name, sql] : series) {
        // Fetches every row and reads its first column, so the time includes delivering the whole
        // result and not just starting the query. The cursor is closed even when Execute fails,
        // before the next run uses the connection.
        std::printf("  %-44s %9.4f s\n", name, MedianSeconds([&] {
                        if (db.Execute(sql))
                            while (db.Fetch()) db.GetColumn(1);
                        db.CloseCursor();
                    }));
    }
    RatingTimes(db, cases.front().filter);
    // Read once outside the timed runs, because the weapon views take the list as an input and its
    // cost has a line of its own above.
    const std::vector<WeaponListEntry> weapons = ReadWeaponList(db);
    for (const Case& c : cases) {
        const double seconds = MedianSeconds([&] {
            if (c.enemies)
                ComputeTopEnemies(db, c.filter, quiet);
            else
                ComputeWeaponView(db, c.filter, weapons, quiet);
        });
        std::printf("  %-44s %9.4f s\n", c.name.c_str(), seconds);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: benchmark_views DATABASE [--dump] [--from KEY --to KEY]\n";
    if (PrintUsageIfAsked(argc, argv, usage)) return 0;
    // The database has to come first, ahead of the options; the loop below starts at the second
    // argument for that reason.
    if (argc < 2 || IsOption(argv[1])) return UsageError(usage, 2);
    bool dump = false;
    CString from, to;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dump") == 0) dump = true;
        if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) from = argv[++i];
        if (std::strcmp(argv[i], "--to") == 0 && i + 1 < argc) to = argv[++i];
    }
    CKillDb db;
    if (!db.ConnectFile(argv[1])) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    // The keys count as a pair: if either one is missing, both are replaced by the default range.
    if (from.IsEmpty() || to.IsEmpty()) DefaultRange(db, from, to);
    // The player with the most kills, and one with few.
    const CString busiest = QueryText(
        db, "SELECT winner FROM kill WHERE winner<>loser GROUP BY winner ORDER BY COUNT(*) DESC");
    // The nickname breaks ties, so among players with equally few kills the same one is chosen on
    // every run over the same data. Suicides are left out of the count, as for the busiest player.
    const CString rare = QueryText(
        db,
        "SELECT winner FROM kill WHERE winner<>loser GROUP BY winner ORDER BY COUNT(*), winner");
    // Printed in both modes, so a dump begins with the players and the range its rows depend on.
    std::printf("busiest %s, rare %s, range %s..%s\n", busiest.GetString(), rare.GetString(),
                from.GetString(), to.GetString());
    const std::vector<Case> cases = Cases(busiest, rare, from, to);
    if (dump)
        Dump(db, ReadWeaponList(db), cases);
    else
        Time(db, cases);
    db.Close();
    return 0;
}
