// The rating's properties on fights made by hand, and the rating of a database's kills on
// the real driver against the fit of the same kills counted without SQL: over all time,
// ranges that cut days, one inside a day and one over most days, in two orders of import.
#include <algorithm>
#include <map>
#include <random>

#include "stats/player_rating.h"
#include "tests/stats/kill_counting.h"

namespace {

// Fights of player `winner` won against `loser`, and those he lost.
void Meet(std::vector<FightCount>& fights, std::uint32_t player, std::uint32_t opponent,
          long long won, long long lost)
{
    fights.push_back({player, opponent, won});
    fights.push_back({opponent, player, lost});
}

TEST(PlayerRating, BeatingStrongPlayersCountsMoreThanBeatingWeakOnesAtTheSameShare)
{
    enum : std::uint32_t { kStrong, kWeak, kHunter, kBully, kPlayers };
    std::vector<FightCount> fights;
    Meet(fights, kStrong, kWeak, 900, 100);
    Meet(fights, kHunter, kStrong, 60, 40);  // 60% against the strong one
    Meet(fights, kBully, kWeak, 60, 40);     // 60% against the weak one
    const auto strengths = FitStrengths(kPlayers, fights);
    EXPECT_GT(strengths[kStrong].rating, strengths[kWeak].rating);
    EXPECT_GT(strengths[kHunter].rating, strengths[kBully].rating + 100);
    EXPECT_GT(strengths[kHunter].Conservative(), strengths[kBully].Conservative());
}

TEST(PlayerRating, FewFightsRankBelowManyAtTheSameShareWithAWiderInterval)
{
    enum : std::uint32_t { kFew, kMany, kPool, kPlayers = kPool + 5 };
    std::vector<FightCount> fights;
    for (std::uint32_t opponent = kPool; opponent < kPlayers; ++opponent) {
        for (std::uint32_t other = opponent + 1; other < kPlayers; ++other)
            Meet(fights, opponent, other, 200, 200);
        Meet(fights, kMany, opponent, 400, 200);
    }
    Meet(fights, kFew, kPool, 2, 1);
    const auto strengths = FitStrengths(kPlayers, fights);
    EXPECT_EQ(strengths[kFew].fights, 3);
    EXPECT_EQ(strengths[kMany].fights, 3000);
    EXPECT_GT(strengths[kFew].uncertainty, 5 * strengths[kMany].uncertainty);
    EXPECT_LT(strengths[kFew].Conservative(), strengths[kMany].Conservative());
    // Two to one against average players is about 120 points above them: the busy
    // player is measured close to it, the player of three fights is held nearer the average.
    EXPECT_NEAR(strengths[kMany].rating - strengths[kPool].rating, 120, 10);
    EXPECT_LT(strengths[kFew].rating - strengths[kPool].rating,
              0.75 * (strengths[kMany].rating - strengths[kPool].rating));
    // Nobody fought: the prior alone.
    EXPECT_EQ(FitStrengths(1, {})[0].rating, 1500);
}

TEST(PlayerRating, TheSameFightsInAnyOrderGiveTheSameRatingsToTheLastBit)
{
    std::mt19937 random(5);
    std::vector<FightCount> fights;
    for (int i = 0; i < 400; ++i)
        fights.push_back({random() % 30u, random() % 30u, static_cast<long long>(random() % 9)});
    const auto first = FitStrengths(30, fights);
    std::shuffle(fights.begin(), fights.end(), random);
    // One pair's fights split in two rows, as a range's days and its edge kills give them.
    const FightCount split = fights.front();
    fights.front().kills = split.kills / 2;
    fights.push_back({split.winner, split.loser, split.kills - split.kills / 2});
    const auto second = FitStrengths(30, fights);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].rating, second[i].rating) << i;
        EXPECT_EQ(first[i].uncertainty, second[i].uncertainty) << i;
    }
}

// The fit of the kills in a range, counted without SQL, by the keys the database folds to.
PlayerStrengths ExpectedStrengths(const std::vector<TestKill>& kills,
                                  const std::optional<std::pair<long long, long long>>& range)
{
    std::map<std::pair<std::string, std::string>, long long> pairs;
    std::map<std::string, std::uint32_t> numbers;
    for (const TestKill& kill : kills) {
        if (range && (MomentOf(kill) < range->first || MomentOf(kill) > range->second)) continue;
        const std::string winner = RatingKey(kill.winner), loser = RatingKey(kill.loser);
        if (winner == loser) continue;
        pairs[{winner, loser}]++;
        numbers.emplace(winner, 0);
        numbers.emplace(loser, 0);
    }
    std::uint32_t next = 0;
    for (auto& [key, number] : numbers) number = next++;
    std::vector<FightCount> fights;
    for (const auto& [pair, count] : pairs)
        fights.push_back({numbers[pair.first], numbers[pair.second], count});
    const auto fitted = FitStrengths(next, fights);
    PlayerStrengths strengths;
    for (const auto& [key, number] : numbers) strengths.emplace(key, fitted[number]);
    return strengths;
}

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

TEST(PlayerRatingOfKills, RatesExactlyTheKillsOfTheRangeWhateverTheOrderOfImport)
{
    std::vector<TestKill> kills = FilterCaseKills();
    kills.push_back({20240305, 130000, "MAJOR", "Edge", "Gun"});
    kills.push_back({20240306, 130000, "Edge", "major", "Gun"});
    kills.push_back({20240305, 130100, "Lonely", "Lonely", "Grenade"});
    const std::optional<std::pair<long long, long long>> ranges[] = {
        std::nullopt, kFilterCaseRange, std::pair{20240220000000LL, 20240305235900LL},
        std::pair{20240305120000LL, 20240305235900LL},
        // Nearly every stored day: read as the counts over all time less the days outside.
        std::pair{20230101120000LL, 20240319120000LL}};
    // One database at a time: a test process has one server database.
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "stored backwards" : "stored in order");
        TestDatabase database;
        database.InsertKills(backwards ? std::vector<TestKill>(kills.rbegin(), kills.rend())
                                       : kills);
        CKillDb db;
        ASSERT_TRUE(database.Connect(db));
        for (const auto& range : ranges) {
            SCOPED_TRACE(range ? FormatString("%lld-%lld", range->first, range->second).str()
                               : std::string("all time"));
            const PlayerStrengths expected = ExpectedStrengths(kills, range);
            ASSERT_GT(expected.size(), 2u);
            const auto strengths = ComputePlayerStrengths(db, RangeFilter(range));
            ASSERT_TRUE(strengths.has_value());
            ASSERT_EQ(strengths->size(), expected.size());
            for (const auto& [key, strength] : expected) {
                SCOPED_TRACE(key);
                const auto found = strengths->find(key);
                ASSERT_NE(found, strengths->end());
                EXPECT_EQ(found->second.rating, strength.rating);
                EXPECT_EQ(found->second.uncertainty, strength.uncertainty);
                EXPECT_EQ(found->second.fights, strength.fights);
            }
        }
    }
}

}  // namespace
