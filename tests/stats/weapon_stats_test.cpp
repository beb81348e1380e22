/*
 * Runs the window's weapon statistics and compares rows, totals, colours and order with counts
 * taken from the same kills. SetFilter puts a filter into the dialog's members, RunChain shows
 * them in the controls and waits for the worker, and ExpectWeaponView then reads the lists. Some
 * tests start no run themselves and read what the window computed on opening, so their kills and
 * default nickname must be in place before Run. The last test drives the worker by hand to sort
 * the list while it is being filled.
 */
#include <QHeaderView>
#include <QTreeWidget>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/window/test_seams.h"
#include "stats/skill_colour.h"
#include "tests/stats/statistics_fixture.h"

namespace {

// The colour of a skill whose whole part is 0, as the rows of SkillTextsColoursAndOrder show.
constexpr COLORREF kGrey = RGB(128, 128, 128);
// Serves two cases: a skill of 100 and a list without a nickname filter.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Column indexes for Cell, in the order of both lists. The hidden sort key is column 5, just past
// kSkill.
enum Column { kWeapon, kWinner, kLoser, kSuicides, kSkill };

void SetFilter(CFragoraDlg& dlg, const Filter& filter)
{
    dlg.m_bFilterWinner = filter.winner.has_value();
    dlg.m_bFilterLoser = filter.loser.has_value();
    // Switches the time filter on or off without setting its ends; the caller must put those into
    // m_timeFrom and m_timeTo.
    dlg.m_bFilterTime = filter.range.has_value();
    // Without a name the field keeps its old text, which has no effect while its flag is off.
    if (filter.winner) dlg.m_cbWinner.SetWindowText(filter.winner->c_str());
    if (filter.loser) dlg.m_cbLoser.SetWindowText(filter.loser->c_str());
}

// Every cell, colour and the row order of both lists against the counts.
void ExpectWeaponView(CFragoraDlg& dlg, const std::map<std::string, Counts>& expected,
                      const Filter& filter)
{
    // Deaths and skill need a player to be seen from, so they stay blank without a nickname. With
    // both nicknames set the suicides are blank instead.
    const bool byNick = filter.winner || filter.loser;
    const bool both = filter.winner && filter.loser;
    const CSortListCtrl& list = dlg.m_listWeapons;
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(expected.size()));
    Counts total;
    std::vector<std::pair<std::string, double>> shown;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const std::string weapon = Cell(list, row, kWeapon);
        SCOPED_TRACE(weapon);
        // Must be fatal, because at() below throws for an unknown weapon.
        ASSERT_TRUE(expected.count(Folded(weapon)));
        const Counts& c = expected.at(Folded(weapon));
        // The totals are summed from the expected counts, so the total row is checked
        // independently of the rows shown.
        total.kills += c.kills, total.deaths += c.deaths, total.suicides += c.suicides;
        EXPECT_EQ(Cell(list, row, kWinner), std::to_string(c.kills));
        EXPECT_EQ(Cell(list, row, kLoser), byNick ? std::to_string(c.deaths) : "");
        EXPECT_EQ(Cell(list, row, kSuicides), both ? "" : std::to_string(c.suicides));
        const std::string skill = Cell(list, row, kSkill);
        if (byNick) {
            ExpectSkill(skill, c.kills, c.deaths);
            // The colour follows the whole part of the text: "0.5" gives 0.
            EXPECT_EQ(list.GetItemData(row), SkillColour(std::atoi(skill.c_str())));
        } else {
            EXPECT_EQ(skill, "");
            EXPECT_EQ(list.GetItemData(row), kWhite);
        }
        shown.emplace_back(weapon, std::atof(skill.c_str()));
    }
    std::vector<std::pair<std::string, double>> order = shown;
    // A stable sort leaves a list that is already in order unchanged, even where ShownBefore
    // treats two rows as equal, so any difference means a misplaced row.
    std::stable_sort(order.begin(), order.end(), ShownBefore);
    EXPECT_EQ(shown, order);

    const CSortListCtrl& totals = dlg.m_listTotal;
    EXPECT_EQ(Cell(totals, 0, kWeapon), "Total");
    EXPECT_EQ(Cell(totals, 0, kWinner), std::to_string(total.kills));
    EXPECT_EQ(Cell(totals, 0, kLoser), byNick ? std::to_string(total.deaths) : "");
    EXPECT_EQ(Cell(totals, 0, kSuicides), both ? "" : std::to_string(total.suicides));
    if (byNick) {
        const std::string skill = Cell(totals, 0, kSkill);
        // Without kills and deaths the share would divide by zero; the total then reads "0.0".
        if (total.kills + total.deaths == 0) {
            EXPECT_EQ(skill, "0.0");
        } else {
            // One decimal is shown, so rounding may move the value by 0.05. Deaths without kills
            // come out as 0 here, whereas a weapon row shows -100.0 for them.
            EXPECT_NEAR(std::atof(skill.c_str()),
                        100.0 * total.kills / (total.kills + total.deaths), 0.05 + 1e-9);
        }
        EXPECT_EQ(totals.GetItemData(0), SkillColour(std::atoi(skill.c_str())));
    } else {
        EXPECT_EQ(Cell(totals, 0, kSkill), "");
        EXPECT_EQ(totals.GetItemData(0), kWhite);
    }
    EXPECT_EQ(dlg.m_progress.GetWindowText(), "Ready");
}

TEST(WeaponStatistics, EveryFilterCombinationMatchesCountsOfTheKillList)
{
    const std::vector<TestKill> kills = FilterCaseKills();
    const std::vector<std::pair<std::string, Filter>> cases = FilterCases(kills);
    const auto range = kFilterCaseRange;

    MainWindowFixture window;
    window.database().InsertKills(kills);
    window.Run([&](CFragoraDlg& dlg) {
        // The window works in whole minutes, so the 41 seconds here and the 59 below do not shift
        // the range.
        dlg.m_timeFrom = CTime(2024, 2, 10, 13, 27, 41);
        dlg.m_timeTo = CTime(2024, 3, 5, 23, 59, 59);
        for (const auto& [name, filter] : cases) {
            SCOPED_TRACE(name);
            SetFilter(dlg, filter);
            RunChain(dlg, StatisticsThreadProc);
            ExpectWeaponView(dlg, CountByWeapon(kills, filter), filter);
        }
        // One kill of each edge weapon lies in the time range.
        SetFilter(dlg, {"Major", std::nullopt, range});
        // The loop above leaves the filter of its last case behind, so the range is set and run
        // once more.
        RunChain(dlg, StatisticsThreadProc);
        int edgeRows = 0;
        for (int row = 0; row < dlg.m_listWeapons.GetItemCount(); ++row) {
            const std::string weapon = Cell(dlg.m_listWeapons, row, kWeapon);
            if (weapon == "Edge Start" || weapon == "Edge End") {
                EXPECT_EQ(Cell(dlg.m_listWeapons, row, kWinner), "1") << weapon;
                ++edgeRows;
            }
        }
        // Without this count the loop would also pass if neither edge weapon were listed.
        EXPECT_EQ(edgeRows, 2);
    });
}

// Ace against the rest: every skill case of the weapon rows.
std::vector<TestKill> SkillCaseKills()
{
    std::vector<TestKill> kills;
    // Runs on across the calls of add, so no two kills have the same time.
    int second = 0;
    const auto add = [&](const char* winner, const char* loser, const char* weapon, int times) {
        for (int i = 0; i < times; ++i)
            kills.push_back({20240301, 100000 + second++, winner, loser, weapon});
    };
    add("Ace", "Bob", "Gamma", 3);  // 75.0
    add("Bob", "Ace", "Gamma", 1);
    add("Ace", "Bob", "Alpha", 6);  // 75.0, the same as Gamma
    add("Bob", "Ace", "Alpha", 2);
    add("Ace", "Bob", "Bravo", 2);    // kills only: 100.0
    add("Bob", "Ace", "Charlie", 2);  // deaths only: -100.0
    add("Bob", "Cid", "Delta", 4);    // neither: 0.0
    add("Ace", "Bob", "Echo", 1);     // 0.5
    add("Bob", "Ace", "Echo", 199);
    add("Ace", "Ace", "Foxtrot", 2);  // suicides only: 0.0
    return kills;
}

TEST(WeaponStatistics, SkillTextsColoursAndOrder)
{
    MainWindowFixture window("DEFAULT_NICK=Ace\r\n");
    window.database().InsertKills(SkillCaseKills());
    window.Run([&](CFragoraDlg& dlg) {
        // The default nickname is already chosen when the window opens, and the rows below come
        // from that first run.
        ASSERT_EQ(dlg.m_cbWinner.GetWindowText(), "Ace");
        struct Row {
            const char* weapon;
            const char* won;
            const char* lost;
            const char* suicides;
            const char* skill;
            COLORREF colour;
        };
        // Alpha precedes Gamma at the same 75.0 because ties go by name. Charlie's -100.0 stands
        // above the rows with 0.0, so the order is not simply that of the number shown.
        const Row expected[] = {
            {"Bravo", "2", "0", "0", "100.0", kWhite},
            {"Alpha", "6", "2", "0", "75.0", RGB(255, 255, 96)},
            {"Gamma", "3", "1", "0", "75.0", RGB(255, 255, 96)},
            {"Echo", "1", "199", "0", "0.5", kGrey},
            {"Charlie", "0", "2", "0", "-100.0", RGB(255, 128, 128)},
            {"Delta", "0", "0", "0", "0.0", kGrey},
            {"Foxtrot", "0", "0", "2", "0.0", kGrey},
        };
        const CSortListCtrl& list = dlg.m_listWeapons;
        // Fatal, since the loop indexes expected by the list's row.
        ASSERT_EQ(list.GetItemCount(), static_cast<int>(std::size(expected)));
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const Row& e = expected[row];
            SCOPED_TRACE(e.weapon);
            EXPECT_EQ(Cell(list, row, kWeapon), e.weapon);
            EXPECT_EQ(Cell(list, row, kWinner), e.won);
            EXPECT_EQ(Cell(list, row, kLoser), e.lost);
            EXPECT_EQ(Cell(list, row, kSuicides), e.suicides);
            EXPECT_EQ(Cell(list, row, kSkill), e.skill);
            EXPECT_EQ(list.GetItemData(row), e.colour);
        }
        // Gamma 3, Alpha 6, Bravo 2 and Echo 1. Bob's four kills on Cid with the Delta are not
        // Ace's and count nowhere.
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kWinner), "12");
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kLoser), "204");
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kSuicides), "2");
        // 12 kills of 216 encounters are 5.56 percent, most of the deaths being Echo's 199.
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kSkill), "5.6");
        // The whole part is 5, so the total gets a colour of its own and not the grey of Echo's
        // 0.5.
        EXPECT_EQ(dlg.m_listTotal.GetItemData(0), RGB(255, 128, 128));

        // A descending header sort of the skill sorts by the same hidden key.
        dlg.m_listWeapons.SortColumn(5, FALSE, 0, -1, FALSE);
        // The header sort must give the same order as the run, including Charlie above the zeros.
        for (int row = 0; row < list.GetItemCount(); ++row)
            EXPECT_EQ(Cell(list, row, kWeapon), expected[row].weapon);
    });
}

TEST(WeaponStatistics, TotalRowOfDeathsWithoutKillsReadsZero)
{
    MainWindowFixture window("DEFAULT_NICK=Cid\r\n");
    window.database().InsertKills(SkillCaseKills());
    window.Run([&](CFragoraDlg& dlg) {
        // Cid is no winner: the field shows the first winner, so name him again.
        dlg.m_cbWinner.SetWindowText("Cid");
        RunChain(dlg, StatisticsThreadProc);
        // A name that matches no winner stays as typed and is still used for the counts.
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), "Cid");
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kWinner), "0");
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kLoser), "4");
        // The same 0 kills and 4 deaths read "0.0" in the total but "-100.0" in Delta's row.
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kSkill), "0.0");
        EXPECT_EQ(dlg.m_listTotal.GetItemData(0), kGrey);
        // Delta leads because a row with deaths alone is placed above those with neither kills nor
        // deaths.
        EXPECT_EQ(Cell(dlg.m_listWeapons, 0, kWeapon), "Delta");
        EXPECT_EQ(Cell(dlg.m_listWeapons, 0, kSkill), "-100.0");
    });
}

TEST(WeaponStatistics, EmptyDatabaseShowsZeroTotalsAndAsksForAnImport)
{
    MainWindowFixture window;
    window.Run([&](CFragoraDlg& dlg) {
        // Nothing was inserted and no run is started here, so this is the state the window reaches
        // by itself on opening.
        EXPECT_EQ(dlg.m_listWeapons.GetItemCount(), 0);
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kWinner), "0");
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kLoser), "0");
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kSuicides), "0");
        EXPECT_EQ(Cell(dlg.m_listTotal, 0, kSkill), "0.0");
        EXPECT_EQ(dlg.m_progress.GetWindowText(),
                  "No data found - press 'import' or check Fragora.ini");
    });
}

TEST(WeaponStatistics, TypedWinnerResolvesToAnEntry)
{
    MainWindowFixture window;
    window.database().InsertKills({
        {20240301, 100000, "Majestic", "Zed", "Gun"},
        {20240301, 100001, "Major", "Zed", "Gun"},
        {20240301, 100002, "Major", "Zed", "Gun"},
    });
    window.Run([&](CFragoraDlg& dlg) {
        // The order matters for "maj", which fits both names and takes the first.
        ASSERT_EQ(ComboEntries(dlg.m_cbWinner), (std::vector<std::string>{"Majestic", "Major"}));
        const struct {
            const char* typed;
            const char* resolved;
            // The kill counts differ per name, so they prove that the statistics used the resolved
            // entry and not just that the field shows it.
            const char* kills;
        } cases[] = {{"maj", "Majestic", "1"}, {"MAJOR", "Major", "2"}, {"Nobody", "Nobody", "0"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // Clears the entry selected by the round before, so that the typed text is what the
            // run has to resolve.
            dlg.m_cbWinner.SetCurSel(-1);
            dlg.m_cbWinner.SetWindowText(c.typed);
            RunChain(dlg, StatisticsThreadProc);
            EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), c.resolved);
            EXPECT_EQ(Cell(dlg.m_listTotal, 0, kWinner), c.kills);
        }
    });
}

}  // namespace

// The lists stay sortable by their headers while a run goes on; the run must
// still write every value to its own weapon's row.
TEST(WeaponStatistics, HeaderSortsDuringARunKeepEveryValueOnItsWeapon)
{
    const std::vector<TestKill> kills = GeneratedKills(11);
    const Filter filter{"Major", std::nullopt, std::nullopt};
    MainWindowFixture window;
    window.database().InsertKills(kills);
    window.Run([&](CFragoraDlg& dlg) {
        SetFilter(dlg, filter);
        // The steps of RunChain without its wait, because the clicks have to fall between the
        // start of the worker and its end.
        dlg.UpdateData(FALSE);
        dlg.EnableControls(FALSE);
        dlg.StartWorker(StatisticsThreadProc);
        auto* header = static_cast<QTreeWidget*>(dlg.m_listWeapons.GetWidget())->header();
        int clicks = 0;
        // The condition is asked again and again while events are processed; until the window is
        // idle each call adds one click.
        ASSERT_TRUE(ProcessEventsUntil([&] {
            if (dlg.IsIdle()) return true;
            // Emits the header's signal directly, so no mouse is needed. Odd clicks sort by weapon
            // and even ones by kills, which keeps moving the rows under the worker.
            emit header->sectionClicked(++clicks % 2 ? 0 : 1);
            return false;
        }));
        // A run that ended before the clicks would prove nothing, so at least three are required.
        ASSERT_GT(clicks, 2);
        // Clicks may have come after the run's own final sort; sort as it does.
        dlg.m_listWeapons.SortColumn(5, FALSE, 0, -1, FALSE);
        // Compares each row's values with the counts of the weapon named in it, so a value written
        // to a row that had moved would show up here.
        ExpectWeaponView(dlg, CountByWeapon(kills, filter), filter);
    });
}
