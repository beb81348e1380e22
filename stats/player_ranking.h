// The ranking of all players over a time range: each player's kills, deaths,
// suicides, skill, rating and the last day he played, in a chosen order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "db/kill_db.h"
#include "stats/player_rating.h"
#include "stats/statistics_filter.h"

struct PlayerRow {
    CString nick;
    long long kills = 0;   // of somebody else
    long long deaths = 0;  // by somebody else
    long long suicides = 0;
    int lastDay = 0;  // yyyymmdd
    // kills / (kills + deaths) in percent, one decimal; "0.0" with neither.
    CString skill;
    std::uint32_t colour = 0;
    // On Elo's scale, with its standard error (see player_rating.h).
    PlayerStrength strength;
};

// The orders a ranking can be read in. The rating (its conservative value, the rating
// less two standard errors), skill, the counts and the last day come highest first,
// nicknames alphabetically; ties go by skill, then kills, then nickname.
enum class PlayerOrder { Rating, Skill, Kills, Deaths, Suicides, LastSeen, Nick };

// Every player with at least minKills kills in the filter's time range (its nicknames
// do not apply). Nothing when the statement failed.
std::optional<std::vector<PlayerRow>> ComputePlayerRanking(CKillDb& db,
                                                           const StatisticsFilter& filter,
                                                           long long minKills, PlayerOrder order);

// The ranking's orders by name ("rating", "skill", "kills", "deaths", "suicides", "last-seen",
// "nick"), for the command line and the web.
std::optional<PlayerOrder> PlayerOrderFromName(const std::string& name);
const char* PlayerOrderName(PlayerOrder order);

// "2026-12-13" for 20261213.
CString DayText(int day);
