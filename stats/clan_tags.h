// Clans, as players show them: a tag in front of or around the nickname ("[RK] Wolf",
// "{NoX}Raven", "=SK= Hawk", "|TAG|Name", "TAG | Name"), and every clan's members and
// totals over a time range.
#pragma once

#include <optional>
#include <vector>

#include "db/kill_db.h"
#include "stats/player_ranking.h"
#include "stats/statistics_filter.h"

// The clan tag of a nickname as written, or nothing when it carries none. Blanks around
// the nickname are not part of it; a tag is one to eight characters without a blank and
// is followed by the rest of the name.
std::optional<CString> ClanTag(const CString& nick);

struct ClanRow {
    CString tag;  // as its busiest member writes it
    std::vector<PlayerRow> members;  // in the ranking's order (the conservative rating)
    long long kills = 0;             // of players outside the clan and within it
    long long deaths = 0;
    long long suicides = 0;
    CString skill;  // the members' kills / (kills + deaths) in percent, one decimal
};

// Every clan with a member who played in the filter's time range (its nicknames do not
// apply), the clan of most kills first; tags compare ignoring the letter case of A-Z.
// Nothing when the statement failed.
std::optional<std::vector<ClanRow>> ComputeClans(CKillDb& db, const StatisticsFilter& filter);
