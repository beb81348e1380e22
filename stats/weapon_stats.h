// The weapon view: for every weapon of the kill table, how often the chosen side
// killed with it, was killed by it and killed itself with it, the side's skill,
// and a total row.
#pragma once

#include <cstdint>
#include <vector>

#include "db/kill_db.h"
#include "stats/statistics_filter.h"
#include "stats/statistics_reporter.h"

// Colours of rows that hold no values yet, and of rows without a nickname filter.
constexpr std::uint32_t kNoValuesColour = 0x808080;
constexpr std::uint32_t kUnfilteredColour = 0xFFFFFF;

// A weapon with its place in the alphabetical list, kept as a descending
// three-character key ("999" for the first weapon) that orders equal skills.
struct WeaponListEntry {
    CString weapon;
    CString orderKey;
};

// Every weapon ever recorded, in the database's ascending order; no filter applies.
std::vector<WeaponListEntry> ReadWeaponList(CKillDb& db);

struct WeaponRow {
    CString weapon;
    // The driver's texts. A count the filter does not call for, or whose statement
    // failed, is empty; so is the skill without a nickname filter.
    CString kills;     // the winner side's kills with the weapon
    CString deaths;    // the winner side killed by the weapon (nickname filter only)
    CString suicides;  // not with both nickname filters
    CString skill;     // the winner side's share, one decimal
    CString sortKey;   // descending text order: skill first, then the order key
    CString orderKey;
    std::uint32_t colour = kNoValuesColour;
};

struct WeaponView {
    std::vector<WeaponRow> rows;  // highest sort key first
    WeaponRow total;              // "Total", without keys
    bool stopped = false;         // stopped on request before the last weapon
};

// The counts of every weapon are read at once; the rows then follow in list
// order, each reported when done, with four steps of progress per weapon
// whatever the filter.
WeaponView ComputeWeaponView(CKillDb& db, const StatisticsFilter& filter,
                             const std::vector<WeaponListEntry>& weapons,
                             StatisticsReporter& reporter);

// Descending by sort key, compared ignoring the letter case of A-Z, as the list's
// own header sort orders the skill column.
void SortWeaponRows(std::vector<WeaponRow>& rows);
