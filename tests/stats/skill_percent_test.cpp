// One skill text for every face: the text against the exact ratio, and the weapon view's
// total, the ranking and the skill over time, as the window, the command line and the web
// show them, for the kill:death pairs that a double gets wrong.
#include "stats/skill_percent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "report/statistics_answers.h"
#include "support/test_database.h"

namespace {

TEST(SkillPercent, KnownPairs)
{
    const struct {
        long long kills, deaths;
        const char* text;
    } cases[] = {
        {21, 91, "18.8"},  // 18.75, which 21 / (112 * 0.01) puts below the half
        {3, 13, "18.8"},   // a tie goes to the even tenth
        {1, 15, "6.2"},    // 6.25
        {3, 1997, "0.2"},  // 0.15, which no double holds
        {1, 1999, "0.0"},  // 0.05
        {2, 1, "66.7"},        {1, 2, "33.3"},      {1, 7, "12.5"},
        {1, 0, "100.0"},       {0, 1, "0.0"},       {0, 0, "0.0"},
        {9999999, 1, "100.0"}, {1, 9999999, "0.0"}, {5000000, 5000001, "50.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkillPercentText(c.kills, c.deaths), c.text) << c.kills << ":" << c.deaths;
}

// Every pair of up to 2,000 fights: the text is "digits.digit", the tenth nearest to
// 100 * kills / fights, and of two equally near the even one.
TEST(SkillPercent, IsTheExactRatioRoundedForEveryPairOfUpTo2000Fights)
{
    for (long long fights = 1; fights <= 2000; ++fights) {
        for (long long kills = 0; kills <= fights; ++kills) {
            const CString text = SkillPercentText(kills, fights - kills);
            long long whole = -1, tenth = -1;
            int length = 0;
            ASSERT_EQ(std::sscanf(text, "%lld.%1lld%n", &whole, &tenth, &length), 2) << text;
            ASSERT_EQ(static_cast<size_t>(length), std::strlen(text)) << text;
            const long long tenths = whole * 10 + tenth;
            // 2 * fights * (exact - shown), in twentieths of a thousandth.
            const long long off = 2000 * kills - 2 * fights * tenths;
            ASSERT_LE(std::llabs(off), fights) << kills << ":" << fights - kills << " " << text;
            if (std::llabs(off) == fights) {
                ASSERT_EQ(tenths % 2, 0) << kills << ":" << fights - kills << " " << text;
            }
        }
    }
}

struct Pair {
    long long kills, deaths;
};

// The pairs of up to 300 fights on which k / ((k + d) * 0.01) and k * 100 / (k + d)
// print differently, the ties of 16 and 32 fights, and a few plain ones.
std::vector<Pair> HardPairs()
{
    std::vector<Pair> pairs = {{2, 1}, {1, 0}, {0, 1}, {1, 2}};
    for (long long fights = 1; fights <= 300; ++fights) {
        for (long long kills = 1; kills < fights; ++kills) {
            const double k = static_cast<double>(kills), n = static_cast<double>(fights);
            const bool differ =
                FormatString("%.1f", k / (n * 0.01)) != FormatString("%.1f", k * 100 / n);
            const bool tie = (fights == 16 || fights == 32) && 2000 * kills / fights % 2 == 1 &&
                             2000 * kills % fights == 0;
            if (differ || tie) pairs.push_back({kills, fights - kills});
        }
    }
    return pairs;
}

CString PlayerOf(const Pair& pair)
{
    return FormatString("P%lld:%lld", pair.kills, pair.deaths);
}

// The cell of a table's column for the row whose first cell is `key`.
CString CellOf(const ResultTable& table, const CString& key, const std::string& column)
{
    size_t at = 0;
    while (at < table.columns.size() && table.columns[at].name != column) ++at;
    for (const auto& row : table.rows) {
        if (row.front() == key && at < row.size()) return row[at];
    }
    return "(none)";
}

TEST(SkillPercentOnEveryFace, WeaponTotalRankingAndTrendShowTheSameText)
{
    const std::vector<Pair> pairs = HardPairs();
    ASSERT_GE(pairs.size(), 20u);
    std::vector<TestKill> kills;
    int session = 0;
    for (const Pair& pair : pairs) {
        // Each player's fights with one enemy in a session of its own.
        ++session;
        int second = 0;
        const auto moment = [&second] {
            const int s = second++;
            return 100000 + s / 60 * 100 + s % 60;
        };
        for (long long i = 0; i < pair.kills; ++i)
            kills.push_back({20240301, moment(), PlayerOf(pair), "Target", "Gun", session});
        for (long long i = 0; i < pair.deaths; ++i)
            kills.push_back({20240301, moment(), "Target", PlayerOf(pair), "Gun", session});
    }
    TestDatabase database;
    database.InsertKills(kills);
    CKillDb db;
    ASSERT_TRUE(database.Connect(db));

    const StatisticsQuestion everyone;
    const auto ranking = AnswerPlayers(db, everyone);
    ASSERT_TRUE(ranking.has_value());
    const ResultTable rankingTable = PlayersTable(*ranking);
    StatisticsReporter reporter;
    for (const Pair& pair : pairs) {
        const CString player = PlayerOf(pair);
        SCOPED_TRACE(player.str());
        const CString expected = SkillPercentText(pair.kills, pair.deaths);
        StatisticsQuestion question;
        question.winner = player;
        const WeaponsAnswer weapons = AnswerWeapons(db, question, reporter);
        EXPECT_EQ(weapons.view.total.skill, expected);  // the window's total row
        EXPECT_EQ(CellOf(WeaponsTable(weapons.view), "Total", "skill"), expected);
        // A player without kills is below the ranking's default minimum.
        if (pair.kills > 0) {
            EXPECT_EQ(CellOf(rankingTable, player, "skill"), expected);
        }
        const TrendAnswer trend = AnswerTrend(db, question);
        ASSERT_TRUE(trend.trend.has_value());
        ASSERT_EQ(trend.trend->points.size(), 1u);
        EXPECT_EQ(trend.trend->points.front().SkillText(), expected);
        EXPECT_EQ(TrendTable(*trend.trend).rows.front()[3], expected);
    }
}

}  // namespace
