/*
 * Fills a test database with kills of known sessions and compares the points of ComputeSkillTrend
 * with counts made by hand. A point carries the moment of its first counted kill, so the filter
 * decides where it begins as well as what it counts. Up to sixty sessions give a point per
 * session, more give a point per day. Kills must be inserted before Trend is called, since it
 * computes from what the database holds at that moment.
 */
#include "stats/skill_trend.h"

#include <gtest/gtest.h>

#include "db/kill_db.h"
#include "stats/filter_clauses.h"
#include "support/test_database.h"

namespace {

// Three sessions of Major's. The second runs past midnight; suicides and kills
// between others never count.
std::vector<TestKill> ThreeSessions()
{
    // Times are HHMMSS written as integers, so 30 is 00:00:30, and the last number is the session.
    // Session 2 therefore has its kill on one date and its death on the next.
    return {
        {20240301, 200000, "Major", "Bob", "Ak-74", 1},
        {20240301, 200100, "Major", "Bob", "Ak-74", 1},
        {20240301, 200200, "Bob", "Major", "Ak-74", 1},
        {20240301, 200300, "major", "Ann", "Barrett", 1},    // names compare without case
        {20240301, 200400, "Major", "Major", "Ak-74", 1},    // a suicide
        {20240301, 200450, "MAJOR", "major", "Barrett", 1},  // a suicide too
        {20240301, 200500, "Ann", "Bob", "Ak-74", 1},        // not Major's
        {20240302, 235930, "Major", "Bob", "Ak-74", 2},
        {20240303, 30, "Bob", "Major", "Barrett", 2},
        {20240303, 100000, "Ann", "Major", "Ak-74", 3},
    };
}

// `count` sessions, two a day from 1 January 2024: Major kills Bob in each and
// is killed by him in every second one.
std::vector<TestKill> ManySessions(int count)
{
    std::vector<TestKill> kills;
    for (int s = 0; s < count; ++s) {
        // Sessions 0 and 1 fall on 1 January, 60 on the 31st; a count above 62 would leave the
        // month. Session numbers start at 100 and so stay apart from the 1 to 3 of ThreeSessions.
        const int date = 20240101 + s / 2;
        kills.push_back({date, 120000 + s % 2 * 10000, "Major", "Bob", "Ak-74", 100 + s});
        if (s % 2) kills.push_back({date, 130500, "Bob", "Major", "Ak-74", 100 + s});
    }
    return kills;
}

struct Expected {
    int date, time, kills, deaths;
};

void ExpectPoints(const SkillTrend& trend, const std::vector<Expected>& expected)
{
    // A fatal check, because the loop indexes both vectors by the expected size.
    ASSERT_EQ(trend.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const SkillTrendPoint& p = trend.points[i];
        const Expected& e = expected[i];
        EXPECT_EQ(p.date, e.date) << "point " << i;
        EXPECT_EQ(p.time, e.time) << "point " << i;
        EXPECT_EQ(p.kills, e.kills) << "point " << i;
        EXPECT_EQ(p.deaths, e.deaths) << "point " << i;
    }
}

class SkillTrendTest : public testing::Test {
protected:
    SkillTrend Trend(const SkillTrendQuery& query)
    {
        CKillDb db;
        // A fatal assertion cannot be used in a function that returns a value, so failures are
        // recorded and an empty trend goes back.
        EXPECT_TRUE(m_database.Connect(db));
        auto trend = ComputeSkillTrend(db, query);
        EXPECT_TRUE(trend.has_value());
        return trend.value_or(SkillTrend{});
    }
    TestDatabase m_database;
};

TEST_F(SkillTrendTest, PerSessionForThePlayerAPairAWeaponAndARange)
{
    m_database.InsertKills(ThreeSessions());
    struct Case {
        const char* what;
        SkillTrendQuery query;
        std::vector<Expected> points;
    };
    // Against Bob the first session loses Ann's kill and the third vanishes. In the range, session
    // 2 keeps just its death, so its point moves to 00:00:30 on 3 March.
    const Case cases[] = {
        {"everyone, all weapons",
         {"Major", {}, {}, ""},
         {{20240301, 200000, 3, 1}, {20240302, 235930, 1, 1}, {20240303, 100000, 0, 1}}},
        {"against Bob",
         {"MAJOR", "bob", {}, ""},
         {{20240301, 200000, 2, 1}, {20240302, 235930, 1, 1}}},
        {"with the Ak-74",
         {"Major", {}, "Ak-74", ""},
         {{20240301, 200000, 2, 1}, {20240302, 235930, 1, 0}, {20240303, 100000, 0, 1}}},
        {"in a range",
         {"Major", {}, {}, TimeRangeClauseText(true, "20240303000000", "20240303235900")},
         {{20240303, 30, 0, 1}, {20240303, 100000, 0, 1}}},
        {"a nickname without kills", {"Nobody", {}, {}, ""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SkillTrend trend = Trend(c.query);
        EXPECT_EQ(trend.grouping, TrendGrouping::Session);
        ExpectPoints(trend, c.points);
    }
    // Three kills and one death: 100 * 3 / 4.
    EXPECT_DOUBLE_EQ(Trend({"Major", {}, {}, ""}).points[0].Skill(), 75.0);
}

TEST_F(SkillTrendTest, MoreThanSixtySessionsArePerDayAndNightSessionsCountOnEachDay)
{
    std::vector<TestKill> kills = ManySessions(61);
    for (const TestKill& kill : ThreeSessions()) kills.push_back(kill);
    m_database.InsertKills(kills);

    const SkillTrend trend = Trend({"Major", {}, {}, ""});
    EXPECT_EQ(trend.grouping, TrendGrouping::Day);
    std::vector<Expected> days;
    for (int d = 0; d < 30; ++d) days.push_back({20240101 + d, 120000, 2, 1});
    days.push_back({20240131, 120000, 1, 0});  // the 61st session alone on its day
    days.push_back({20240301, 200000, 3, 1});
    days.push_back({20240302, 235930, 1, 0});
    // The deaths at 00:00:30 in session 2 and at 10:00:00 in session 3 share this day.
    days.push_back({20240303, 30, 0, 2});
    ExpectPoints(trend, days);

    // The sessions are counted under the filter: with the Barrett only two
    // remain, so each is a point of its own again.
    const SkillTrend barrett = Trend({"Major", {}, "Barrett", ""});
    EXPECT_EQ(barrett.grouping, TrendGrouping::Session);
    ExpectPoints(barrett, {{20240301, 200300, 1, 0}, {20240303, 30, 0, 1}});
}

TEST_F(SkillTrendTest, SixtySessionsStillHaveAPointEach)
{
    m_database.InsertKills(ManySessions(60));
    const SkillTrend trend = Trend({"Major", {}, {}, ""});
    EXPECT_EQ(trend.grouping, TrendGrouping::Session);
    ASSERT_EQ(trend.points.size(), 60U);
    // Grouped by day, the second point would begin at 120000 on 2 January.
    EXPECT_EQ(trend.points[1].time, 130000);
}

TEST(SkillTrend, FailedStatementGivesNothing)
{
    // A failure yields no value at all, unlike an unknown nickname, which yields a trend without
    // points.
    CKillDb unconnected;
    EXPECT_FALSE(ComputeSkillTrend(unconnected, {"Major", {}, {}, ""}).has_value());
}

TEST(SkillTrend, PointLabels)
{
    const SkillTrendPoint point{20261215, 90500, 1, 0};
    EXPECT_EQ(TrendPointLabel(point, TrendGrouping::Session).str(), "15.12.2026 09:05");
    EXPECT_EQ(TrendPointLabel(point, TrendGrouping::Day).str(), "15.12.2026");
}

}  // namespace
