#include "support/kept_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each kept count beside what counting the kills gives, as comparable lines.
const CString kKeptByCombination =
    "SELECT winner || '>' || loser || ':' || weapon || '=' || kills FROM kill_count ORDER BY 1";
const CString kCountedByCombination =
    "SELECT MIN(winner) || '>' || MIN(loser) || ':' || MIN(weapon) || '=' || COUNT(*) FROM kill "
    "GROUP BY winner, loser, weapon ORDER BY 1";
const CString kKeptByWeapon =
    "SELECT weapon || '=' || kills || '/' || suicides FROM weapon_count ORDER BY 1";
const CString kCountedByWeapon =
    "SELECT MIN(weapon) || '=' || SUM(CASE WHEN winner<>loser THEN 1 ELSE 0 END) || '/' || "
    "SUM(CASE WHEN winner=loser THEN 1 ELSE 0 END) FROM kill GROUP BY weapon ORDER BY 1";

// The spelling a count keeps for nicknames that differ only in letter case is
// the engine's; compare without it.
std::vector<std::string> Folded(std::vector<std::string> lines)
{
    for (std::string& line : lines) {
        for (char& ch : line) {
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

void ExpectCountsMatchKills(const TestDatabase& database, const char* after)
{
    EXPECT_EQ(Folded(database.QueryColumn(kKeptByCombination)),
              Folded(database.QueryColumn(kCountedByCombination)))
        << after;
    EXPECT_EQ(Folded(database.QueryColumn(kKeptByWeapon)),
              Folded(database.QueryColumn(kCountedByWeapon)))
        << after;
    if (TestDatabase::Engine() == SqlEngine::SQLite) {
        EXPECT_EQ(database.QueryInt("SELECT COUNT(*) FROM import_batch"), 0) << after;
    }
}
