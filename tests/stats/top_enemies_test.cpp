/*
 * Runs the window's enemies mode on prepared kills and compares the list with a separate count
 * made directly from the same kills. TopEnemies counts and cuts to a hundred by kills on the
 * player, while ExpectEnemyList checks texts, colours and the order by share. The kills go into
 * the database before the window runs, and RunChain must have returned before the list is read,
 * because the worker fills it.
 */
#include <cstdlib>
#include <map>
#include <optional>

#include "stats/skill_colour.h"
#include "tests/stats/statistics_fixture.h"

namespace {

// Used as column indexes by Cell, so the order must be that of the list's columns.
enum Column { kEnemy, kKills, kDeaths, kSkill };

struct Enemy {
    std::string name;
    long long won = 0;   // the enemy's kills on the player
    long long lost = 0;  // the player's kills on the enemy
};

// The 100 enemies with the most kills on the player, strongest (by share)
// first.
std::vector<Enemy> TopEnemies(const std::vector<TestKill>& kills, const std::string& player,
                              std::optional<std::pair<long long, long long>> range)
{
    // Keyed by the folded name, so spellings that differ in case add up to one enemy.
    std::map<std::string, Enemy> byName;
    for (const TestKill& kill : kills) {
        // Both ends of the range are inclusive.
        if (range && (MomentOf(kill) < range->first || MomentOf(kill) > range->second)) continue;
        const std::string winner = kill.winner.str(), loser = kill.loser.str();
        if (SameName(winner, loser)) continue;
        if (SameName(loser, player)) {
            Enemy& e = byName[Folded(winner)];
            e.name = winner;
            e.won++;
        } else if (SameName(winner, player)) {
            // An enemy met only here keeps an empty name and zero won, and is dropped below.
            byName[Folded(loser)].lost++;
        }
    }
    std::vector<Enemy> enemies;
    for (auto& [key, enemy] : byName) {
        if (enemy.won > 0) enemies.push_back(enemy);
    }
    // Kills decide who is among the hundred. The result stays in this order; ExpectEnemyList looks
    // enemies up by name and does not rely on it.
    std::stable_sort(enemies.begin(), enemies.end(),
                     [](const Enemy& a, const Enemy& b) { return a.won > b.won; });
    if (enemies.size() > 100) {
        // Compares the last enemy kept with the first one cut.
        EXPECT_NE(enemies[99].won, enemies[100].won)
            << "a tie at the limit makes the test ambiguous";
        enemies.resize(100);
    }
    return enemies;
}

double Share(const Enemy& e)
{
    // The sum must not be zero, which holds for enemies from TopEnemies as they have won at least
    // once. Three won and one lost give 75.
    return 100.0 * e.won / (e.won + e.lost);
}

// Rows against the expected enemies: the same set with their counts, two
// decimals, colours of the whole skill, and the order by skill.
void ExpectEnemyList(const CSortListCtrl& list, std::vector<Enemy> expected)
{
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(expected.size()));
    std::map<std::string, Enemy> byName;
    for (const Enemy& e : expected) byName[Folded(e.name)] = e;
    // Above the highest possible share of 100, so the first row passes.
    double previous = 101;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const std::string name = Cell(list, row, kEnemy);
        SCOPED_TRACE(name);
        ASSERT_TRUE(byName.count(Folded(name)));
        const Enemy& e = byName[Folded(name)];
        EXPECT_EQ(Cell(list, row, kKills), std::to_string(e.won));
        EXPECT_EQ(Cell(list, row, kDeaths), std::to_string(e.lost));
        const std::string skill = Cell(list, row, kSkill);
        // The point and two decimals make three characters: "75.00" has length 5 and its point at
        // 2.
        ASSERT_EQ(skill.size() - skill.find('.'), 3u) << skill;
        // Rounding to two decimals moves the value by at most 0.005; the rest allows for
        // floating-point error.
        EXPECT_NEAR(std::atof(skill.c_str()), Share(e), 0.005 + 1e-9);
        // atoi cuts the decimals, so the colour belongs to the whole number: 99.99 is coloured as
        // 99.
        EXPECT_EQ(list.GetItemData(row), SkillColour(std::atoi(skill.c_str())));
        // The order is checked on the exact share, as two different shares can have the same text.
        EXPECT_LE(Share(e), previous + 1e-9);
        previous = Share(e);
    }
}

TEST(TopEnemies, GeneratedKillsWithAndWithoutTimeFilter)
{
    std::vector<TestKill> kills = GeneratedKills(11, 60, 40);
    // An apostrophe in the player's nickname.
    for (int i = 0; i < 3; ++i) kills.push_back({20240301, 100000 + i, "Major", "O'Neil", "LAW"});
    kills.push_back({20240301, 100010, "O'Neil", "Major", "LAW"});
    const auto range = std::make_pair(20240201000000LL, 20240315120000LL);

    MainWindowFixture window;
    window.database().InsertKills(kills);
    window.Run([&](CFragoraDlg& dlg) {
        ChooseMode(dlg, IDC_MODE_ENEMIES);
        dlg.m_timeFrom = CTime(2024, 2, 1, 0, 0, 0);
        // The 30 seconds are not in the expected range, which ends at 12:00:00, because the window
        // works in whole minutes.
        dlg.m_timeTo = CTime(2024, 3, 15, 12, 0, 30);
        for (const char* player : {"Major", "O'Neil"}) {
            for (bool timed : {false, true}) {
                SCOPED_TRACE(std::string(player) + (timed ? " with time" : ""));
                dlg.m_bFilterTime = timed;
                // Typed anew in each round, since the run reads the player from this field.
                dlg.m_cbWinner.SetWindowText(player);
                RunChain(dlg, StatisticsThreadProc);
                ExpectEnemyList(
                    dlg.m_listEnemies,
                    TopEnemies(kills, player, timed ? std::optional(range) : std::nullopt));
                EXPECT_EQ(dlg.m_progress.GetWindowText(), "Ready");
            }
        }
    });
}

TEST(TopEnemies, OnlyTheHundredStrongestKillersCountAndTheListIsOrderedBySkill)
{
    // Enemy i killed the player i times and was killed by him a number of times
    // unrelated to i, so the order by share differs from the order by kills.
    std::vector<TestKill> kills;
    int second = 0;
    // The times repeat after 1000 kills, which is harmless here as this test counts without a time
    // filter.
    const auto stamp = [&] { return 100000 + second++ % 1000; };
    for (int i = 1; i <= 105; ++i) {
        const CString enemy = FormatString("Enemy %03d", i);
        for (int n = 0; n < i; ++n) kills.push_back({20240301, stamp(), enemy, "Hub", "Gun"});
        // Enemy 100 loses once and has a share of 99.0, while Enemy 105 loses 36 times and has
        // 74.5, so more kills do not mean a higher row.
        for (int n = 0; n < (i * 37) % 50 + 1; ++n)
            kills.push_back({20240302, stamp(), "Hub", enemy, "Gun"});
    }
    // Killed by the player only: not listed.
    kills.push_back({20240303, 100000, "Hub", "Prey", "Gun"});
    MainWindowFixture window("DEFAULT_NICK=Hub\r\n");
    window.database().InsertKills(kills);
    window.Run([&](CFragoraDlg& dlg) {
        ChooseMode(dlg, IDC_MODE_ENEMIES);
        RunChain(dlg, StatisticsThreadProc);
        const std::vector<Enemy> expected = TopEnemies(kills, "Hub", std::nullopt);
        // Of the 105 killers, Enemy 001 to Enemy 005 fall out; the cut lies between 6 kills and 5,
        // so there is no tie.
        ASSERT_EQ(expected.size(), 100u);
        ExpectEnemyList(dlg.m_listEnemies, expected);
        for (int row = 0; row < dlg.m_listEnemies.GetItemCount(); ++row) {
            // Comparing as text works because the numbers are padded to three digits.
            EXPECT_GT(Cell(dlg.m_listEnemies, row, kEnemy), "Enemy 005");
            // Needed besides the check above, which "Prey" would pass as text.
            EXPECT_NE(Cell(dlg.m_listEnemies, row, kEnemy), "Prey");
        }
    });
}

TEST(TopEnemies, ShareColourAndEmptyList)
{
    MainWindowFixture window("DEFAULT_NICK=Ann\r\n");
    window.database().InsertKills({
        {20240301, 100000, "Bob", "Ann", "Gun"},
        {20240301, 100001, "Bob", "Ann", "Gun"},
        {20240301, 100002, "Bob", "Ann", "Gun"},
        {20240301, 100003, "Ann", "Bob", "Gun"},
        {20240301, 100004, "Cid", "Ann", "Gun"},  // never killed by Ann
        {20240301, 100005, "Cid", "Dan", "Gun"},
    });
    window.Run([&](CFragoraDlg& dlg) {
        ChooseMode(dlg, IDC_MODE_ENEMIES);
        RunChain(dlg, StatisticsThreadProc);
        const CSortListCtrl& list = dlg.m_listEnemies;
        // Cid comes first with one kill and no death, ahead of Bob with three kills and one death.
        // Cid's kill on Dan does not count for Ann.
        ASSERT_EQ(list.GetItemCount(), 2);
        const struct {
            const char* enemy;
            const char* kills;
            const char* deaths;
            const char* skill;
            std::uint32_t colour;
        } rows[] = {{"Cid", "1", "0", "100.00", RGB(255, 255, 255)},
                    {"Bob", "3", "1", "75.00", RGB(255, 255, 96)}};
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(Cell(list, row, kEnemy), rows[row].enemy);
            EXPECT_EQ(Cell(list, row, kKills), rows[row].kills);
            EXPECT_EQ(Cell(list, row, kDeaths), rows[row].deaths);
            EXPECT_EQ(Cell(list, row, kSkill), rows[row].skill);
            EXPECT_EQ(list.GetItemData(row), rows[row].colour);
        }

        // Nobody killed Cid: an empty list, and still "Ready" with weapons present.
        dlg.m_cbWinner.SetWindowText("Cid");
        RunChain(dlg, StatisticsThreadProc);
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(dlg.m_progress.GetWindowText(), "Ready");
    });
}

}  // namespace
