// The top enemies of a player: those who killed the player most often and whom the
// player killed too, strongest (by share of the kills between the two) first.
#pragma once

#include <cstdint>
#include <vector>

#include "db/kill_db.h"
#include "stats/statistics_filter.h"
#include "stats/statistics_reporter.h"

// Every number is seen from the enemy.
struct EnemyRow {
    CString enemy;
    CString kills;   // the enemy's kills on the player, the driver's text
    CString deaths;  // the player's kills on the enemy
    CString skill;   // the enemy's share in percent, two decimals
    std::uint32_t colour = 0;
};

struct EnemyView {
    std::vector<EnemyRow> rows;  // in the statement's order
    bool stopped = false;
};

// One statement for the player filter.winner within the filter's time range; the
// loser filter does not apply. Range 0..1, not stepped.
EnemyView ComputeTopEnemies(CKillDb& db, const StatisticsFilter& filter,
                            StatisticsReporter& reporter);
