// The statistics core on the real driver, without any window.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "report/statistics_answers.h"
#include "stats/nick_lists.h"
#include "stats/skill_colour.h"
#include "stats/top_enemies.h"
#include "stats/weapon_stats.h"
#include "tests/stats/kill_counting.h"

namespace {

// Counts what the core reports; can ask it to stop after a number of rows.
class RecordingReporter : public StatisticsReporter {
public:
    void SetCaption(const CString& caption) override { captions.push_back(caption.str()); }
    void SetRange(int, int high) override { rangeHigh = high; }
    void StepIt() override { ++steps; }
    void WeaponRowDone(const WeaponRow&) override { ++rowsDone; }
    void EnemyRowDone(int, const EnemyRow&) override { ++rowsDone; }
    bool StopRequested() override { return stopAfterRows >= 0 && rowsDone >= stopAfterRows; }

    std::vector<std::string> captions;
    int rangeHigh = -1;
    int steps = 0;
    int rowsDone = 0;
    int stopAfterRows = -1;
};

class StatisticsCore : public testing::Test {
protected:
    void Open(const std::vector<TestKill>& kills)
    {
        m_database.InsertKills(kills);
        ASSERT_TRUE(m_database.Connect(m_db));
    }

    TestDatabase m_database;
    CKillDb m_db;
};

StatisticsFilter ToCoreFilter(const Filter& f)
{
    StatisticsFilter filter;
    filter.byWinner = f.winner.has_value();
    filter.byLoser = f.loser.has_value();
    filter.byTime = f.range.has_value();
    filter.winner = f.winner.value_or("").c_str();
    filter.loser = f.loser.value_or("").c_str();
    const auto range = f.range.value_or(kFilterCaseRange);
    filter.fromKey = FormatString("%lld", range.first);
    filter.toKey = FormatString("%lld", range.second);
    return filter;
}

// Besides the filter cases' range: one beginning at midnight, one inside a day.
constexpr std::pair<long long, long long> kOtherRanges[] = {{20240220000000, 20240305235900},
                                                            {20240305000000, 20240305235900}};

// Every filter, and with the time filter several ranges: whole days in the
// middle and days in part at either end, a range beginning at midnight, one
// inside a single day. A weapon spelt three ways across those days is still one.
TEST_F(StatisticsCore, WeaponViewMatchesTheKillListForEveryFilter)
{
    std::vector<TestKill> kills = FilterCaseKills();
    kills.push_back({20240210, 140000, "Major", "Edge", "Case Gun"});
    kills.push_back({20240220, 0, "Major", "Edge", "CASE GUN"});
    kills.push_back({20240305, 1000, "Edge", "Major", "case gun"});
    kills.push_back({20240305, 1001, "Major", "Major", "case gun"});
    Open(kills);
    const std::vector<WeaponListEntry> weapons = ReadWeaponList(m_db);
    ASSERT_FALSE(weapons.empty());
    EXPECT_EQ(weapons.front().orderKey, "999");
    // Seconds given to a key are dropped, as the window's pickers drop them.
    EXPECT_EQ(MomentKey(CTime(2024, 2, 10, 13, 27, 41)), "20240210132700");

    std::vector<std::pair<std::string, Filter>> cases;
    for (const auto& [name, f] : FilterCases(kills)) {
        cases.emplace_back(name, f);
        if (!f.range) continue;
        for (const auto& range : kOtherRanges) {
            Filter other = f;
            other.range = range;
            cases.emplace_back(name + " from " + std::to_string(range.first), other);
        }
    }
    for (const auto& [name, f] : cases) {
        SCOPED_TRACE(name);
        const bool byNick = f.winner || f.loser;
        const bool both = f.winner && f.loser;
        RecordingReporter reporter;
        const WeaponView view = ComputeWeaponView(m_db, ToCoreFilter(f), weapons, reporter);
        EXPECT_FALSE(view.stopped);
        EXPECT_EQ(reporter.captions, std::vector<std::string>{"Calculating weapon stats"});
        EXPECT_EQ(reporter.steps, 4 * static_cast<int>(weapons.size()));
        EXPECT_EQ(reporter.rangeHigh, reporter.steps);
        EXPECT_EQ(reporter.rowsDone, static_cast<int>(weapons.size()));

        const std::map<std::string, Counts> expected = CountByWeapon(kills, f);
        ASSERT_EQ(view.rows.size(), expected.size());
        Counts total;
        std::vector<std::pair<std::string, double>> shown;
        for (const WeaponRow& row : view.rows) {
            SCOPED_TRACE(row.weapon.str());
            const Counts& c = expected.at(Folded(row.weapon.str()));
            total.kills += c.kills, total.deaths += c.deaths, total.suicides += c.suicides;
            EXPECT_EQ(row.kills.str(), std::to_string(c.kills));
            EXPECT_EQ(row.deaths.str(), byNick ? std::to_string(c.deaths) : "");
            EXPECT_EQ(row.suicides.str(), both ? "" : std::to_string(c.suicides));
            if (byNick) {
                ExpectSkill(row.skill.str(), c.kills, c.deaths);
                EXPECT_EQ(row.colour, SkillColour(std::atoi(row.skill)));
            } else {
                EXPECT_EQ(row.skill, "");
                EXPECT_EQ(row.colour, kUnfilteredColour);
            }
            shown.emplace_back(row.weapon.str(), std::atof(row.skill));
        }
        std::vector<std::pair<std::string, double>> order = shown;
        std::stable_sort(order.begin(), order.end(), ShownBefore);
        EXPECT_EQ(shown, order);

        EXPECT_EQ(view.total.weapon, "Total");
        EXPECT_EQ(view.total.kills.str(), std::to_string(total.kills));
        EXPECT_EQ(view.total.deaths.str(), byNick ? std::to_string(total.deaths) : "");
        EXPECT_EQ(view.total.suicides.str(), both ? "" : std::to_string(total.suicides));
        EXPECT_EQ(view.total.skill.IsEmpty(), !byNick);
    }
}

// The killers and the victims (suicides aside) of each range, each once, in order.
TEST_F(StatisticsCore, NickListsOfARangeMatchTheKillList)
{
    const std::vector<TestKill> kills = FilterCaseKills();
    Open(kills);
    const auto folded = [](const std::vector<CString>& nicks) {
        std::vector<std::string> names;
        for (const CString& nick : nicks) names.push_back(Folded(nick.str()));
        return names;
    };
    std::vector<std::pair<long long, long long>> ranges = {kFilterCaseRange};
    ranges.insert(ranges.end(), std::begin(kOtherRanges), std::end(kOtherRanges));
    for (const auto& [from, to] : ranges) {
        SCOPED_TRACE(from);
        std::vector<std::string> winners, losers;
        for (const TestKill& kill : kills) {
            if (MomentOf(kill) < from || MomentOf(kill) > to) continue;
            if (SameName(kill.winner.str(), kill.loser.str())) continue;
            winners.push_back(Folded(kill.winner.str()));
            losers.push_back(Folded(kill.loser.str()));
        }
        const Filter range{std::nullopt, std::nullopt, std::pair(from, to)};
        EXPECT_EQ(folded(ReadWinnerNicks(m_db, ToCoreFilter(range))), SortedDistinct(winners));
        EXPECT_EQ(folded(ReadLoserNicks(m_db, ToCoreFilter(range))), SortedDistinct(losers));
    }
}

// The victims of a winner in each range, and a typed nickname taken from the
// lists of the range: the equal one ignoring the case of A-Z, else the first that
// begins with it, else the text as typed.
TEST_F(StatisticsCore, VictimsAndTypedNicknamesFollowTheRange)
{
    std::vector<TestKill> kills = FilterCaseKills();
    kills.push_back({20240305, 130000, "\xC9t\xE9", "Major", "Gun"});
    kills.push_back({20240305, 130001, "Majestic", "Edge", "Gun"});
    kills.push_back({20240101, 120000, "\xC9tienne", "Major", "Gun"});  // before every range
    Open(kills);
    const auto folded = [](const std::vector<CString>& nicks) {
        std::vector<std::string> names;
        for (const CString& nick : nicks) names.push_back(Folded(nick.str()));
        return names;
    };
    std::vector<std::optional<std::pair<long long, long long>>> ranges = {std::nullopt,
                                                                          kFilterCaseRange};
    ranges.insert(ranges.end(), std::begin(kOtherRanges), std::end(kOtherRanges));
    for (const auto& range : ranges) {
        SCOPED_TRACE(range ? range->first : 0);
        std::vector<std::string> victims;
        for (const TestKill& kill : kills) {
            if (range && (MomentOf(kill) < range->first || MomentOf(kill) > range->second))
                continue;
            if (SameName(kill.winner.str(), "Major") && !SameName(kill.loser.str(), "Major"))
                victims.push_back(Folded(kill.loser.str()));
        }
        const StatisticsFilter filter = ToCoreFilter({"Major", std::nullopt, range});
        EXPECT_EQ(folded(ReadLoserNicks(m_db, filter)), SortedDistinct(victims));

        EXPECT_EQ(ResolveWinnerNick(m_db, filter, "MAJOR"), "Major");
        EXPECT_EQ(ResolveWinnerNick(m_db, filter, "maj"), "Majestic");
        EXPECT_EQ(ResolveWinnerNick(m_db, filter, "\xC9T"), range ? "\xC9t\xE9" : "\xC9tienne");
        EXPECT_EQ(ResolveWinnerNick(m_db, filter, "\xE9T"), "\xE9T");  // no small \xE9 leads
        EXPECT_EQ(ResolveWinnerNick(m_db, filter, "zzNobody"), "zzNobody");
        EXPECT_EQ(ResolveLoserNick(m_db, filter, "EDG"), "Edge");
        EXPECT_EQ(ResolveLoserNick(m_db, filter, "o'neil"), "O'Neil");
        EXPECT_EQ(ResolveLoserNick(m_db, filter, "\xC9t"), "\xC9t");  // a killer, no victim
    }
}

// Names that differ in the case of an accented letter are two players, and names that
// differ in A-Z only are one, on every face: the lists, the lookup of a typed name, the
// weapon view's counts, the ranking and the test whether a name names anybody.
TEST_F(StatisticsCore, LatinOneNamesFollowTheDatabasesRuleOnEveryFace)
{
    Open({
        {20240301, 100000, "J\xE4ger", "Bob", "Gun"},
        {20240301, 100001, "J\xE4ger", "Bob", "Gun"},
        {20240301, 100002, "j\xE4GER", "Bob", "Gun"},  // the same player as J\xE4ger
        {20240301, 100003, "J\xC4GER", "Bob", "Gun"},
        {20240301, 100004, "Bob", "J\xC4GER", "Gun"},
        {20240301, 100005, "\xC9t\xE9", "Bob", "Gun"},
        {20240301, 100006, "\xE9t\xE9", "Bob", "Gun"},
        {20240301, 100007, "\xE9T\xE9", "Bob", "Gun"},
    });
    const std::vector<CString> winners = ReadWinnerNicks(m_db, StatisticsFilter());
    ASSERT_EQ(winners.size(), 5u);  // Bob, two J\xE4gers and two \xC9t\xE9s
    const auto ranking = ComputePlayerRanking(m_db, StatisticsFilter(), 0, PlayerOrder::Nick);
    ASSERT_TRUE(ranking.has_value());
    ASSERT_EQ(ranking->size(), 5u);

    const struct {
        const char* typed;
        const char* taken;  // in A-Z's case as stored; the typed text when nobody
        long long kills, deaths;
    } cases[] = {
        {"J\xE4ger", "J\xE4ger", 3, 0},   {"J\xE4GER", "J\xE4ger", 3, 0},
        {"J\xC4GER", "J\xC4GER", 1, 1},   {"j\xC4ger", "J\xC4GER", 1, 1},
        {"J\xC4", "J\xC4GER", 1, 1},      {"j\xE4", "J\xE4ger", 3, 0},
        {"\xC9t\xE9", "\xC9t\xE9", 1, 0}, {"\xE9t\xE9", "\xE9t\xE9", 2, 0},
        {"\xC9T\xC9", "\xC9T\xC9", 0, 0},  // neither of them
    };
    StatisticsReporter reporter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const CString taken = ResolveWinnerNick(m_db, StatisticsFilter(), c.typed);
        EXPECT_TRUE(SameName(taken.str(), c.taken)) << taken.str();
        EXPECT_EQ(NamesAPlayer(m_db, c.typed), c.kills + c.deaths > 0);

        StatisticsQuestion question;
        question.winner = CString(c.typed);
        const WeaponsAnswer weapons = AnswerWeapons(m_db, question, reporter);
        EXPECT_TRUE(SameName(weapons.winner->str(), c.taken)) << weapons.winner->str();
        EXPECT_EQ(weapons.view.total.kills, FormatString("%lld", c.kills));
        EXPECT_EQ(weapons.view.total.deaths, FormatString("%lld", c.deaths));

        const auto row = std::find_if(ranking->begin(), ranking->end(), [&](const PlayerRow& r) {
            return SameName(r.nick.str(), c.taken);
        });
        if (c.kills + c.deaths == 0) {
            EXPECT_EQ(row, ranking->end());
        } else {
            ASSERT_NE(row, ranking->end());
            EXPECT_EQ(row->kills, c.kills);
            EXPECT_EQ(row->deaths, c.deaths);
        }
    }
}

TEST_F(StatisticsCore, AStopRequestEndsTheRunBetweenWeapons)
{
    Open(FilterCaseKills());
    const std::vector<WeaponListEntry> weapons = ReadWeaponList(m_db);
    ASSERT_GT(weapons.size(), 3u);
    RecordingReporter reporter;
    reporter.stopAfterRows = 2;
    const WeaponView view =
        ComputeWeaponView(m_db, ToCoreFilter({"Major", {}, {}}), weapons, reporter);
    EXPECT_TRUE(view.stopped);
    EXPECT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(reporter.steps, 8);
}

TEST_F(StatisticsCore, TopEnemiesAreSeenFromTheEnemy)
{
    Open({
        {20240301, 100000, "Bob", "Ann", "Gun"},
        {20240301, 100001, "Bob", "Ann", "Gun"},
        {20240301, 100002, "bob", "Ann", "Gun"},
        {20240301, 100003, "Ann", "Bob", "Gun"},
        {20240301, 100004, "Cid", "Ann", "Gun"},  // never killed by Ann
        {20240301, 100005, "Ann", "Dan", "Gun"},  // never killed Ann
    });
    StatisticsFilter filter;
    filter.byWinner = true;
    filter.winner = "ann";
    RecordingReporter reporter;
    const EnemyView view = ComputeTopEnemies(m_db, filter, reporter);
    // Cid, never killed by Ann, is the strongest; Dan never killed her.
    ASSERT_EQ(view.rows.size(), 2u);
    const EnemyRow& cid = view.rows[0];
    EXPECT_EQ(cid.enemy, "Cid");
    EXPECT_EQ(cid.kills, "1");
    EXPECT_EQ(cid.deaths, "0");
    EXPECT_EQ(cid.skill, "100.00");
    EXPECT_EQ(cid.colour, SkillColour(100));
    const EnemyRow& bob = view.rows[1];
    EXPECT_EQ(bob.enemy.CompareNoCase("Bob"), 0);
    EXPECT_EQ(bob.kills, "3");
    EXPECT_EQ(bob.deaths, "1");
    EXPECT_EQ(bob.skill, "75.00");
    EXPECT_EQ(bob.colour, SkillColour(75));
    EXPECT_EQ(reporter.captions, std::vector<std::string>{"Searching top enemies"});

    filter.winner = "Nobody";
    EXPECT_TRUE(ComputeTopEnemies(m_db, filter, reporter).rows.empty());
}

TEST_F(StatisticsCore, NickListsKeepTheChoiceOrTakeTheDefaultNickname)
{
    Open({
        {20240301, 100000, "Major", "Zed", "Gun"},
        {20240301, 100001, "Major", "Amy", "Gun"},
        {20240301, 100002, "O'Neil", "Major", "Gun"},
        {20240301, 100003, "Loner", "Loner", "Gun"},  // suicides list nobody
        {20230101, 100000, "Early", "Zed", "Gun"},
    });
    StatisticsFilter filter;
    filter.byWinner = true;
    RecordingReporter reporter;
    const auto refresh = [&](std::optional<CString> previous, const CString& defaultNick) {
        NickListsRequest request;
        request.previousWinner = previous;
        request.defaultNick = defaultNick;
        return RefreshNickLists(m_db, filter, request, reporter);
    };

    // The default nickname in the database's spelling; the losers are his victims.
    NickLists lists = refresh(std::nullopt, "mAJOR");
    EXPECT_EQ(lists.winners, (std::vector<CString>{"Early", "Major", "O'Neil"}));
    EXPECT_EQ(lists.selectedWinner, 1);
    EXPECT_EQ(lists.losers, (std::vector<CString>{"Amy", "Zed"}));
    EXPECT_EQ(lists.selectedLoser, 0);
    EXPECT_EQ(reporter.captions,
              (std::vector<std::string>{"Searching winner nicks", "Searching loser nicks"}));
    EXPECT_EQ(reporter.steps, 2);

    // A previous choice wins over the default; an apostrophe reaches the statement.
    lists = refresh(CString("O'Neil"), "Major");
    EXPECT_EQ(lists.selectedWinner, 2);
    EXPECT_EQ(lists.losers, (std::vector<CString>{"Major"}));

    // A range without the previous winner: the first winner, not the default.
    filter.byTime = true;
    filter.fromKey = "20240101000000";
    filter.toKey = "20241231235900";
    lists = refresh(CString("Early"), "O'Neil");
    EXPECT_EQ(lists.winners, (std::vector<CString>{"Major", "O'Neil"}));
    EXPECT_EQ(lists.selectedWinner, 0);
}

TEST(NickMatching, ExactThenPrefixIgnoringCase)
{
    const std::vector<CString> entries = {"Majestic", "Major", "\xC9t\xE9", "O'Neil"};
    const struct {
        const char* typed;
        int resolved;    // ResolveNick
        int reselected;  // ReselectNick
    } cases[] = {
        {"maj", 0, 0},        {"MAJOR", 1, 1},   {"\xC9T\xE9", 2, 2},
        {"\xE9T\xC9", -1, 0},  // only A-Z fold, as in the database
        {"o'n", 3, 0},        {"Nobody", -1, 0}, {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ResolveNick(entries, c.typed), c.resolved);
        EXPECT_EQ(ReselectNick(entries, c.typed), c.reselected);
    }
    EXPECT_EQ(ReselectNick({}, "Major"), -1);
    EXPECT_EQ(ResolveNick({}, "Major"), -1);
}

}  // namespace
