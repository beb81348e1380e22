/*
 * Builds a sorted table of players from two database reads. The ratings are fitted first, then the
 * ranking statement supplies each player's counts, and the two are joined by nickname while the
 * rows are fetched. Sorting happens in memory once the cursor is closed. A single table of order
 * names serves the lookups in both directions.
 */
#include "stats/player_ranking.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "db/kill_statements.h"
#include "stats/skill_colour.h"
#include "stats/skill_percent.h"

namespace {

struct OrderName {
    PlayerOrder order;
    const char* name;
};

// An order without an entry here can't be chosen by name, and PlayerOrderName reports it as
// "rating".
constexpr OrderName kOrderNames[] = {
    {PlayerOrder::Rating, "rating"},      {PlayerOrder::Skill, "skill"},
    {PlayerOrder::Kills, "kills"},
    {PlayerOrder::Deaths, "deaths"},      {PlayerOrder::Suicides, "suicides"},
    {PlayerOrder::LastSeen, "last-seen"}, {PlayerOrder::Nick, "nick"},
};

// Skill compared exactly, as a ratio of whole numbers: a/(a+b) > c/(c+d) when
// a*(c+d) > c*(a+b). A row without kills and deaths ranks as skill 0.
bool HigherSkill(const PlayerRow& a, const PlayerRow& b)
{
    return a.kills * (b.kills + b.deaths) > b.kills * (a.kills + a.deaths);
}

bool NickBefore(const PlayerRow& a, const PlayerRow& b)
{
    return a.nick.CompareNoCase(b.nick) < 0;
}

bool RankedBefore(const PlayerRow& a, const PlayerRow& b)
{
    if (HigherSkill(a, b)) return true;
    if (HigherSkill(b, a)) return false;
    // Equal ratios fall to the larger count: 6 kills with 2 deaths goes before 3 with 1, as 6*4
    // equals 3*8.
    if (a.kills != b.kills) return a.kills > b.kills;
    return NickBefore(a, b);
}

template <class Key>
bool ByKey(const PlayerRow& a, const PlayerRow& b, Key key)
{
    if (key(a) != key(b)) return key(a) > key(b);
    return RankedBefore(a, b);
}

void SortRows(std::vector<PlayerRow>& rows, PlayerOrder order)
{
    const auto compare = [order](const PlayerRow& a, const PlayerRow& b) {
        switch (order) {
            case PlayerOrder::Kills:
                return ByKey(a, b, [](const PlayerRow& r) { return r.kills; });
            case PlayerOrder::Deaths:
                return ByKey(a, b, [](const PlayerRow& r) { return r.deaths; });
            case PlayerOrder::Suicides:
                return ByKey(a, b, [](const PlayerRow& r) { return r.suicides; });
            case PlayerOrder::LastSeen:
                return ByKey(a, b, [](const PlayerRow& r) { return r.lastDay; });
            case PlayerOrder::Nick:
                return NickBefore(a, b);
            case PlayerOrder::Rating:
                // Uncertainty lowers the place: 1500 with an error of 174 sorts as 1152, behind
                // 1450 with an error of 50, which sorts as 1350.
                return ByKey(a, b, [](const PlayerRow& r) { return r.strength.Conservative(); });
            case PlayerOrder::Skill:
                break;
        }
        return RankedBefore(a, b);
    };
    std::sort(rows.begin(), rows.end(), compare);
}

}  // namespace

std::optional<std::vector<PlayerRow>> ComputePlayerRanking(CKillDb& db,
                                                           const StatisticsFilter& filter,
                                                           long long minKills, PlayerOrder order)
{
    const std::optional<PlayerStrengths> strengths = ComputePlayerStrengths(db, filter);
    // The fit closes its own cursor before the ranking statement runs on the same database object.
    if (!strengths ||
        !db.Execute(PlayerRankingStatement(TimeRangeClause(filter), TimeRangeDays(filter)))) {
        db.CloseCursor();
        return std::nullopt;
    }
    std::vector<PlayerRow> rows;
    while (db.Fetch()) {
        PlayerRow row;
        row.nick = db.GetColumn(1);
        row.kills = std::atoll(db.GetColumn(2));
        // A player dropped here has still counted in the fit above, so minKills shortens the list
        // without changing anybody's rating.
        if (row.kills < minKills) continue;
        row.deaths = std::atoll(db.GetColumn(3));
        row.suicides = std::atoll(db.GetColumn(4));
        row.lastDay = std::atoi(db.GetColumn(5));
        row.skill = SkillPercentText(row.kills, row.deaths);
        // Taken from the rounded text, so the colour agrees with the percentage shown, while the
        // sort uses the exact counts.
        row.colour = SkillColour(SkillFromText(row.skill));
        // A player with suicides only has no entry in the fit and gets the prior's strength.
        row.strength = StrengthOf(*strengths, row.nick);
        rows.push_back(row);
    }
    db.CloseCursor();
    SortRows(rows, order);
    return rows;
}

std::optional<PlayerOrder> PlayerOrderFromName(const std::string& name)
{
    for (const OrderName& entry : kOrderNames) {
        // The match is exact, letter case included.
        if (name == entry.name) return entry.order;
    }
    return std::nullopt;
}

const char* PlayerOrderName(PlayerOrder order)
{
    for (const OrderName& entry : kOrderNames) {
        if (order == entry.order) return entry.name;
    }
    return "rating";
}

CString DayText(int day)
{
    // 20260305 splits into 2026, 3 and 5; the padding makes it 2026-03-05.
    return FormatString("%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
}
