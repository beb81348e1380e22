// The top-enemies statement against a computation of its own on small tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "db/kill_statements.h"
#include "stats/filter_clauses.h"
#include "stats/statistics_filter.h"
#include "support/test_database.h"

namespace {

struct Enemy {
    std::string name;
    int won;
    int lose;
    std::string skill;  // as the list shows it: "%.2f"
    auto operator<=>(const Enemy&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Enemy& e)
    {
        return out << e.name << " " << e.won << "/" << e.lose << " " << e.skill;
    }
};

double Share(int won, int lose)
{
    return won / ((won + lose) / 100.0);
}

long long Key(const TestKill& kill)
{
    return kill.kdate * 1000000LL + kill.ktime;
}

// Names as the database orders them: the letter case of A-Z ignored.
std::string Folded(std::string name)
{
    for (char& ch : name) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return name;
}

// Enemies who killed the player, the 100 with most such kills, strongest
// share first (an enemy the player never killed back has the share 100); ties
// by name.
std::vector<Enemy> Expected(const std::vector<TestKill>& kills, const std::string& player,
                            long long from = 0, long long to = 99999999999999)
{
    std::map<std::string, int> won, lose;
    for (const TestKill& kill : kills) {
        if (kill.winner == kill.loser || Key(kill) < from || Key(kill) > to) continue;
        if (kill.loser.str() == player) ++won[kill.winner.str()];
        if (kill.winner.str() == player) ++lose[kill.loser.str()];
    }
    std::vector<std::pair<std::string, int>> byKills(won.begin(), won.end());
    std::sort(byKills.begin(), byKills.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : Folded(a.first) < Folded(b.first);
    });
    if (byKills.size() > 100) byKills.resize(100);
    std::vector<Enemy> enemies;
    for (const auto& [name, count] : byKills) {
        const int killedBack = lose.count(name) ? lose[name] : 0;
        double rounded = std::round(Share(count, killedBack) * 100) / 100;
        enemies.push_back({name, count, killedBack, FormatString("%.2f", rounded).str()});
    }
    // Exact shares: won/(won+lose) compared across the fractions.
    std::sort(enemies.begin(), enemies.end(), [](const Enemy& a, const Enemy& b) {
        const long long left = 1LL * a.won * (b.won + b.lose);
        const long long right = 1LL * b.won * (a.won + a.lose);
        return left != right ? left > right : Folded(a.name) < Folded(b.name);
    });
    return enemies;
}

class TopEnemies : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_database.Connect(m_db)); }

    // Checks the statement's rows against the expected ones: the same rows, in
    // descending order of the unrounded share and equal shares by name, so that
    // every engine gives the same list.
    void Check(const std::vector<Enemy>& expected, const CString& timeClause,
               const std::optional<RangeDays>& days = std::nullopt)
    {
        ASSERT_TRUE(m_db.Execute(TopEnemiesStatement(m_db.Dialect(), "W", timeClause, days)));
        std::vector<Enemy> rows;
        while (m_db.Fetch()) {
            Enemy enemy;
            enemy.name = m_db.GetColumn(1);
            enemy.won = std::atoi(m_db.GetColumn(2));
            enemy.lose = std::atoi(m_db.GetColumn(3));
            enemy.skill = FormatString("%.2f", std::atof(m_db.GetColumn(4))).str();
            rows.push_back(enemy);
        }
        ASSERT_TRUE(m_db.CloseCursor());
        EXPECT_EQ(rows, expected);
    }

    void Add(std::vector<TestKill>& kills, const char* winner, const char* loser, int times,
             int kdate = 20100315, int ktime = 120000)
    {
        for (int i = 0; i < times; ++i) kills.push_back({kdate, ktime + i, winner, loser, "Ak-74"});
    }

    TestDatabase m_database;
    CKillDb m_db;
};

TEST_F(TopEnemies, EnemiesNeverKilledBackLeadAndVictimsOnlyAreLeftOut)
{
    std::vector<TestKill> kills;
    Add(kills, "Three", "W", 3);
    Add(kills, "W", "Three", 1);  // 75.00
    Add(kills, "OnlyKilledW", "W", 4);
    Add(kills, "W", "OnlyDied", 5);
    Add(kills, "W", "W", 2);
    // Equal shares from different counts (4:2 and 2:1), the names differing in case.
    Add(kills, "tieA", "W", 4);
    Add(kills, "W", "tieA", 2);
    Add(kills, "TieB", "W", 2);
    Add(kills, "W", "TieB", 1);
    Add(kills, "Third", "W", 1);
    Add(kills, "W", "Third", 2);
    Add(kills, "Third", "Other", 9);  // kills not involving W do not count
    m_database.InsertKills(kills);

    const std::vector<Enemy> expected = Expected(kills, "W");
    ASSERT_EQ(expected.size(), 5u);
    Check(expected, "");
    ASSERT_TRUE(m_db.Execute(TopEnemiesStatement(m_db.Dialect(), "W", "")));
    ASSERT_TRUE(m_db.Fetch());
    EXPECT_STREQ(m_db.GetColumn(1), "OnlyKilledW");
    EXPECT_STREQ(m_db.GetColumn(2), "4");
    EXPECT_STREQ(m_db.GetColumn(3), "0");
    EXPECT_EQ(FormatString("%.2f", std::atof(m_db.GetColumn(4))), "100.00");
    ASSERT_TRUE(m_db.CloseCursor());
}

TEST_F(TopEnemies, TimeFilterAppliesToBothSides)
{
    std::vector<TestKill> kills;
    Add(kills, "E", "W", 5, 20100228);
    Add(kills, "E", "W", 1, 20100310);
    Add(kills, "W", "E", 1, 20100310);
    Add(kills, "W", "E", 4, 20100401);
    Add(kills, "F", "W", 2, 20100310);
    Add(kills, "W", "F", 1, 20100401);  // outside the range: F was never killed there
    m_database.InsertKills(kills);

    Check(Expected(kills, "W"), "");
    const std::vector<Enemy> inRange = Expected(kills, "W", 20100301000000, 20100331235900);
    ASSERT_EQ(inRange.size(), 2u);
    EXPECT_EQ(inRange[0].skill, "100.00");
    EXPECT_EQ(inRange[1].skill, "50.00");
    Check(inRange, TimeRangeClauseText(true, "20100301000000", "20100331235900"));
    Check(inRange, TimeRangeClauseText(true, "20100301000000", "20100331235900"),
          WholeDaysClauses(true, "20100301000000", "20100331235900"));
    // The whole days from the counts per day, the first and the last day in part
    // from the kills: some of their kills count, some do not.
    const CString from = "20100228120002", to = "20100401120001";
    const std::vector<Enemy> edges = Expected(kills, "W", 20100228120002, 20100401120001);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[1], (Enemy{"E", 4, 3, "57.14"}));
    Check(edges, TimeRangeClauseText(true, from, to), WholeDaysClauses(true, from, to));
}

TEST_F(TopEnemies, OnlyTheHundredMostKillingEnemiesThenOrderedByShare)
{
    // Enemy i killed W 121-i times; the first hundred are killed back less
    // and less often, so their order by share is the reverse of the order by
    // kills, and the twenty beyond the limit would rank high by share.
    std::vector<TestKill> kills;
    for (int i = 0; i < 120; ++i) {
        const CString name = FormatString("E%03d", i);
        Add(kills, name, "W", 121 - i);
        Add(kills, "W", name, i < 100 ? 100 - i : 1);
    }
    m_database.InsertKills(kills);

    const std::vector<Enemy> expected = Expected(kills, "W");
    ASSERT_EQ(expected.size(), 100u);
    Check(expected, "");
    ASSERT_TRUE(m_db.Execute(TopEnemiesStatement(m_db.Dialect(), "W", "")));
    ASSERT_TRUE(m_db.Fetch());
    EXPECT_STREQ(m_db.GetColumn(1), "E099");
    ASSERT_TRUE(m_db.CloseCursor());
}

TEST_F(TopEnemies, TiesAtTheLimitGoByName)
{
    std::vector<TestKill> kills;
    for (int i = 0; i <= 100; ++i) {
        const CString name = FormatString(i % 2 ? "E%03d" : "e%03d", 100 - i);
        Add(kills, name, "W", 1);
        Add(kills, "W", name, 1);
    }
    m_database.InsertKills(kills);
    const std::vector<Enemy> expected = Expected(kills, "W");
    ASSERT_EQ(expected.size(), 100u);
    EXPECT_EQ(expected.back().name, "E099");
    Check(expected, "");
}

TEST_F(TopEnemies, NobodyKilledThePlayerGivesNoRows)
{
    std::vector<TestKill> kills;
    Add(kills, "W", "A", 3);
    m_database.InsertKills(kills);
    Check({}, "");
    ASSERT_TRUE(m_db.Execute(TopEnemiesStatement(m_db.Dialect(), "O'Neil", "")));
    EXPECT_FALSE(m_db.Fetch());
}

// The whole days of a range read from the counts per day, or from the counts over all
// time less the days outside and the kills without a day, as the database's days
// choose (a range over most of them reads the latter): enemies who killed the player
// only outside the range or only without a day are not there, and an enemy's kills
// before, after or without a day count on neither side.
TEST_F(TopEnemies, WholeDaysFromTheDaysInsideOrFromAllTimeLessTheDaysOutside)
{
    std::vector<TestKill> kills;
    for (int day = 20100301; day <= 20100305; ++day) {
        Add(kills, "E", "W", day - 20100300, day);
        Add(kills, "W", "E", 1, day);
        Add(kills, "F", "W", 1, day, 235930);  // after 23:59, where ranges end
    }
    Add(kills, "Early", "W", 3, 20100301);
    Add(kills, "Late", "W", 3, 20100305);
    Add(kills, "W", "Late", 1, 20100303);
    m_database.InsertKills(kills);
    // Kills without a day count over all time only.
    m_database.Exec(
        "INSERT INTO kill (winner, loser, weapon) VALUES ('NoDay', 'W', 'Ak-74'),"
        " ('E', 'W', 'Ak-74'), ('W', 'E', 'Ak-74'), ('W', 'E', 'Ak-74')");
    for (const char* enemy : {"NoDay", "E"}) kills.push_back({0, 0, enemy, "W", "Ak-74"});
    kills.push_back({0, 1, "W", "E", "Ak-74"});
    kills.push_back({0, 2, "W", "E", "Ak-74"});
    Check(Expected(kills, "W"), "");

    const struct {
        const char* from;
        const char* to;
        bool lessOutside;  // as the database's first and last day choose
        std::vector<std::string> enemies;
    } ranges[] = {
        {"20100302000000", "20100304235900", false, {"F", "E"}},
        {"20100301120100", "20100305235900", true, {"F", "E", "Late"}},
        {"20100301000000", "20100304235900", true, {"Early", "F", "E"}},
        {"20100228000000", "20100310235900", true, {"Early", "F", "E", "Late"}},
    };
    for (const auto& range : ranges) {
        SCOPED_TRACE(std::string(range.from) + ".." + range.to);
        StatisticsFilter filter;
        filter.byTime = true;
        filter.fromKey = range.from;
        filter.toKey = range.to;
        std::optional<RangeDays> days = TimeRangeDays(m_db, filter);
        ASSERT_TRUE(days);
        EXPECT_EQ(days->lessOutside, range.lessOutside);
        const std::vector<Enemy> expected =
            Expected(kills, "W", std::atoll(range.from), std::atoll(range.to));
        std::vector<std::string> names;
        for (const Enemy& enemy : expected) names.push_back(enemy.name);
        EXPECT_EQ(names, range.enemies);
        for (const bool lessOutside : {false, true}) {
            days->lessOutside = lessOutside;
            Check(expected, TimeRangeClause(filter), days);
        }
    }
}

}  // namespace
