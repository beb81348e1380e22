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

// Kills per day between two players, as kept and as counted from the kills with a day.
const CString kKeptVictims =
    "SELECT winner || '>' || loser || '@' || kdate || '=' || kills FROM victim_day_count";
const CString kKeptKillers =
    "SELECT winner || '>' || loser || '@' || kdate || '=' || kills FROM killer_day_count";
const CString kCountedByPairDay =
    "SELECT MIN(winner) || '>' || MIN(loser) || '@' || kdate || '=' || COUNT(*) FROM kill "
    "WHERE kdate IS NOT NULL GROUP BY winner, kdate, loser";

struct KeptAndCounted {
    CString kept, counted;
};

// A table of kills and suicides per key, beside the same counted from the kills
// that the condition picks.
KeptAndCounted KillsAndSuicidesBy(const CString& table, const std::vector<CString>& key,
                                  const CString& condition = "1=1")
{
    CString kept = "SELECT ", counted = "SELECT ", group;
    for (const CString& column : key) {
        const CString joint = group.IsEmpty() ? "" : " || ':' || ";
        kept += joint + column;
        counted += joint + "MIN(" + column + ")";
        group += (group.IsEmpty() ? "" : ", ") + column;
    }
    kept += " || '=' || kills || '/' || suicides FROM " + table;
    counted +=
        " || '=' || SUM(CASE WHEN winner<>loser THEN 1 ELSE 0 END) || '/' || "
        "SUM(CASE WHEN winner=loser THEN 1 ELSE 0 END) FROM kill WHERE " +
        condition + " GROUP BY " + group;
    return {kept, counted};
}

const KeptAndCounted kKillsAndSuicides[] = {
    KillsAndSuicidesBy("weapon_count", {"weapon"}),
    // A kill without a day has no count per day.
    KillsAndSuicidesBy("winner_day_count", {"winner", "kdate", "weapon"}, "kdate IS NOT NULL"),
    KillsAndSuicidesBy("loser_day_count", {"loser", "kdate", "weapon"}, "kdate IS NOT NULL"),
    KillsAndSuicidesBy("weapon_day_count", {"kdate", "weapon"}, "kdate IS NOT NULL"),
};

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
    const std::vector<std::string> pairDays = Folded(database.QueryColumn(kCountedByPairDay));
    EXPECT_EQ(Folded(database.QueryColumn(kKeptVictims)), pairDays) << after;
    EXPECT_EQ(Folded(database.QueryColumn(kKeptKillers)), pairDays) << after;
    for (const KeptAndCounted& counts : kKillsAndSuicides) {
        EXPECT_EQ(Folded(database.QueryColumn(counts.kept)),
                  Folded(database.QueryColumn(counts.counted)))
            << after << ": " << counts.kept;
    }
    EXPECT_EQ(database.QueryInt("SELECT COUNT(*) FROM import_batch"), 0) << after;
    EXPECT_EQ(database.QueryInt("SELECT COUNT(*) FROM nick_rename"), 0) << after;
}
