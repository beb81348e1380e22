// A rating of every player that weighs whom he beat, and says how sure it is: the
// Bradley-Terry model of paired comparisons, each kill of somebody else one fight won by
// the killer against the victim (suicides are no fight), fitted to the fights of a time
// range as the most probable ratings under a normal prior.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/kill_db.h"
#include "stats/statistics_filter.h"

// How often one player killed another. Players are numbers from 0.
struct FightCount {
    std::uint32_t winner = 0;
    std::uint32_t loser = 0;
    long long kills = 0;
};

// A player's fitted strength on the Elo scale (1500 the prior's average player, 400
// points more for ten to one odds of winning a fight), with its standard error.
struct PlayerStrength {
    double rating = 0;
    double uncertainty = 0;
    long long fights = 0;
    // What the ranking sorts by: a rating the player reaches with about 97.7% certainty.
    double Conservative() const { return rating - 2 * uncertainty; }
};

// The ratings of `players` players from their fights, in any order, a pair of players as
// often as it comes (the counts are added). The result depends only on the counts, each
// sum being formed in the order of the players' numbers: the same fights give the same
// ratings to the last bit, whatever the order they came in.
std::vector<PlayerStrength> FitStrengths(std::uint32_t players, std::vector<FightCount> fights);

// A rating or its uncertainty as the ranking shows it: whole points.
CString RatingText(double points);

// The probability that a player of rating `a` wins a fight against one of rating `b`.
double WinProbability(double a, double b);

// Every player's strength over the filter's time range (its nicknames do not apply), by
// the nickname as the database compares them (letter case of A-Z folded, see
// RatingKey). Nothing when the statement failed.
using PlayerStrengths = std::unordered_map<std::string, PlayerStrength>;
std::optional<PlayerStrengths> ComputePlayerStrengths(CKillDb& db, const StatisticsFilter& filter);

// The key of a nickname in PlayerStrengths.
std::string RatingKey(const CString& nick);
// A player's strength, or the prior's for one without a fight.
PlayerStrength StrengthOf(const PlayerStrengths& strengths, const CString& nick);
