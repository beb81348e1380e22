// The ranking of all players on the real driver, checked against counts made from
// the plain kill list: over all time (the counts kept per day), over ranges that cut
// days (those counts and the kills of the cut days) and inside one day (kills only).
#include <map>

#include "stats/player_ranking.h"
#include "tests/stats/kill_counting.h"

namespace {

// What the plain kill list says about one player. The nick is the spelling of the last kill
// counted, so rows are matched by the folded map key and not by this text.
struct Expected {
    std::string nick;
    Counts counts;
    int lastDay = 0;
};

// Counts kills, deaths and suicides per player without SQL. Both ends of the range belong to it,
// and a moment is one number, yyyymmddhhmmss. Without a range every kill counts.
std::map<std::string, Expected> CountByPlayer(
    const std::vector<TestKill>& kills, const std::optional<std::pair<long long, long long>>& range)
{
    std::map<std::string, Expected> players;
    // The first sight of a player creates his entry with zero counts, so one who only died or only
    // killed himself is expected in the ranking too. Kills need not come in order of date, hence
    // the maximum for the last day.
    const auto seen = [&](const std::string& nick, const TestKill& kill) -> Expected& {
        Expected& player = players[Folded(nick)];
        player.nick = nick;
        player.lastDay = std::max(player.lastDay, kill.kdate);
        return player;
    };
    for (const TestKill& kill : kills) {
        if (range && (MomentOf(kill) < range->first || MomentOf(kill) > range->second)) continue;
        const std::string winner = kill.winner.str(), loser = kill.loser.str();
        // A suicide is neither a kill nor a death; without leaving here the player would gain one
        // of each.
        if (SameName(winner, loser)) {
            seen(winner, kill).counts.suicides++;
            continue;
        }
        seen(winner, kill).counts.kills++;
        seen(loser, kill).counts.deaths++;
    }
    return players;
}

// Turns the range into the filter's text keys, 20240305120000 becoming "20240305120000". Without a
// range the time filter stays off and the keys keep their defaults.
StatisticsFilter RangeFilter(const std::optional<std::pair<long long, long long>>& range)
{
    StatisticsFilter filter;
    filter.byTime = range.has_value();
    if (range) {
        filter.fromKey = FormatString("%lld", range->first);
        filter.toKey = FormatString("%lld", range->second);
    }
    return filter;
}

class PlayerRanking : public testing::Test {
protected:
    PlayerRanking()
    {
        m_kills = FilterCaseKills();
        // One player under two spellings, who also only dies on another day, and a
        // player with suicides alone.
        m_kills.push_back({20240305, 130000, "MAJOR", "Edge", "Gun"});
        // This death is later than the kill above, so over all time Major's last day must come
        // from a death, while a range ending on 5 March must show 20240305.
        m_kills.push_back({20240306, 130000, "Edge", "major", "Gun"});
        m_kills.push_back({20240305, 130100, "Lonely", "Lonely", "Grenade"});
        m_database.InsertKills(m_kills);
        EXPECT_TRUE(m_database.Connect(m_db));
    }

    std::vector<TestKill> m_kills;
    TestDatabase m_database;
    // Declared after the database, so the connection is destroyed before the database it uses.
    CKillDb m_db;
};

TEST_F(PlayerRanking, CountsEveryPlayerOverAnyRangeAsTheKillsDo)
{
    const std::optional<std::pair<long long, long long>> ranges[] = {
        std::nullopt, kFilterCaseRange, std::pair{20240220000000LL, 20240305235900LL},
        std::pair{20240305120000LL, 20240305235900LL}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range ? FormatString("%lld-%lld", range->first, range->second).str()
                           : std::string("all time"));
        const auto expected = CountByPlayer(m_kills, range);
        const auto rows = ComputePlayerRanking(m_db, RangeFilter(range), 0, PlayerOrder::Skill);
        ASSERT_TRUE(rows.has_value());
        // The loop below walks the returned rows only and would not notice a missing player; the
        // size does.
        ASSERT_EQ(rows->size(), expected.size());
        for (const PlayerRow& row : *rows) {
            SCOPED_TRACE(row.nick.str());
            // Looked up folded, since the row may carry either spelling, "MAJOR" or "major".
            const auto found = expected.find(Folded(row.nick.str()));
            ASSERT_NE(found, expected.end());
            const Counts& counts = found->second.counts;
            EXPECT_EQ(row.kills, counts.kills);
            EXPECT_EQ(row.deaths, counts.deaths);
            EXPECT_EQ(row.suicides, counts.suicides);
            EXPECT_EQ(row.lastDay, found->second.lastDay);
            // A player's whole, like the weapon view's total: deaths alone give 0.0.
            if (counts.kills > 0)
                ExpectSkill(row.skill.str(), counts.kills, counts.deaths);
            else
                EXPECT_EQ(row.skill, "0.0");
        }
        // Highest skill first, compared exactly.
        for (size_t i = 1; i < rows->size(); ++i) {
            const PlayerRow &a = (*rows)[i - 1], &b = (*rows)[i];
            // Compares the two shares kills / (kills + deaths) multiplied out, so no rounding can
            // hide a wrong order: 2:1 before 1:1 gives 2 * 2 >= 1 * 3. A player with suicides
            // alone makes both sides 0, so his place is not judged here.
            EXPECT_GE(a.kills * (b.kills + b.deaths), b.kills * (a.kills + a.deaths))
                << a.nick.str() << " before " << b.nick.str();
        }
    }
}

TEST_F(PlayerRanking, LeavesOutPlayersBelowTheMinimumAndSortsByTheChosenColumn)
{
    const auto all = ComputePlayerRanking(m_db, StatisticsFilter{}, 0, PlayerOrder::Skill);
    const auto killers = ComputePlayerRanking(m_db, StatisticsFilter{}, 1, PlayerOrder::Skill);
    const auto busy = ComputePlayerRanking(m_db, StatisticsFilter{}, 50, PlayerOrder::Skill);
    ASSERT_TRUE(all && killers && busy);
    const auto expected = CountByPlayer(m_kills, std::nullopt);
    // The minimum is counted in kills, not in fights: a player with many deaths and no kill drops
    // out at 1.
    const auto withKills = [&](long long least) {
        return std::count_if(expected.begin(), expected.end(),
                             [least](const auto& p) { return p.second.counts.kills >= least; });
    };
    EXPECT_EQ(all->size(), expected.size());
    EXPECT_EQ(killers->size(), withKills(1));  // Lonely, for one, killed nobody
    EXPECT_EQ(busy->size(), withKills(50));
    // Holds only if somebody has 1 to 49 kills, so the data really tells the two minimums apart.
    EXPECT_LT(busy->size(), killers->size());

    // Each order is paired with a pointer to the field it sorts by, so one loop checks all three
    // columns, highest first. Equal neighbours are allowed.
    const std::pair<PlayerOrder, long long PlayerRow::*> counted[] = {
        {PlayerOrder::Kills, &PlayerRow::kills},
        {PlayerOrder::Deaths, &PlayerRow::deaths},
        {PlayerOrder::Suicides, &PlayerRow::suicides}};
    for (const auto& [order, count] : counted) {
        SCOPED_TRACE(PlayerOrderName(order));
        const auto rows = ComputePlayerRanking(m_db, StatisticsFilter{}, 0, order);
        ASSERT_TRUE(rows && rows->size() == all->size());
        for (size_t i = 1; i < rows->size(); ++i)
            EXPECT_GE((*rows)[i - 1].*count, (*rows)[i].*count);
    }
    // The rating's order: its conservative value, each row with the player's own rating.
    const auto rated = ComputePlayerRanking(m_db, StatisticsFilter{}, 0, PlayerOrder::Rating);
    // Fitted separately from the same kills; the ratings must then agree exactly, without a
    // tolerance.
    const auto strengths = ComputePlayerStrengths(m_db, StatisticsFilter{});
    ASSERT_TRUE(rated && strengths && rated->size() == all->size());
    for (size_t i = 0; i < rated->size(); ++i) {
        const PlayerRow& row = (*rated)[i];
        EXPECT_EQ(row.strength.rating, StrengthOf(*strengths, row.nick).rating) << row.nick.str();
        if (i > 0)
            EXPECT_GE((*rated)[i - 1].strength.Conservative(), row.strength.Conservative());
    }
    const auto byDay = ComputePlayerRanking(m_db, StatisticsFilter{}, 0, PlayerOrder::LastSeen);
    for (size_t i = 1; i < byDay->size(); ++i)
        EXPECT_GE((*byDay)[i - 1].lastDay, (*byDay)[i].lastDay);
    const auto byNick = ComputePlayerRanking(m_db, StatisticsFilter{}, 0, PlayerOrder::Nick);
    // Strictly ascending without regard to case, so two rows for "MAJOR" and "major" would fail
    // here as well.
    for (size_t i = 1; i < byNick->size(); ++i)
        EXPECT_LT((*byNick)[i - 1].nick.CompareNoCase((*byNick)[i].nick), 0);
}

}  // namespace
