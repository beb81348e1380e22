#include <optional>

#include "tests/stats/statistics_fixture.h"

namespace {

struct Range {
    long long from, to;
    bool Holds(const TestKill& kill) const
    {
        return MomentOf(kill) >= from && MomentOf(kill) <= to;
    }
};

// Killers (suicides aside) in the range, ascending, each once.
std::vector<std::string> Winners(const std::vector<TestKill>& kills, std::optional<Range> range)
{
    std::vector<std::string> names;
    for (const TestKill& kill : kills) {
        if (!SameName(kill.winner.str(), kill.loser.str()) && (!range || range->Holds(kill)))
            names.push_back(kill.winner.str());
    }
    return SortedDistinct(names);
}

// Victims of `winner` (of anybody without one), suicides aside.
std::vector<std::string> Losers(const std::vector<TestKill>& kills,
                                const std::optional<std::string>& winner)
{
    std::vector<std::string> names;
    for (const TestKill& kill : kills) {
        if (SameName(kill.winner.str(), kill.loser.str())) continue;
        if (!winner || SameName(kill.winner.str(), *winner)) names.push_back(kill.loser.str());
    }
    return SortedDistinct(names);
}

class NickLists : public testing::Test {
protected:
    NickLists() : m_kills(GeneratedKills(3))
    {
        // Only suicides: in neither list.
        m_kills.push_back({20240301, 100000, "Loner", "Loner", "Grenade"});
        m_kills.push_back({20240301, 100001, "Loner", "Loner", "LAW"});
        // An apostrophe in the chosen winner reaches the loser statement.
        m_kills.push_back({20240301, 100002, "O'Neil", "Major", "LAW"});
        // A winner of one day only, for a range that leaves him out.
        m_kills.push_back({20230101, 120000, "Early Bird", "Major", "LAW"});
    }

    std::vector<TestKill> m_kills;
};

TEST_F(NickLists, OpeningSelectsTheDefaultNicknameInTheDatabasesSpelling)
{
    MainWindowFixture window("DEFAULT_NICK=mAJOR\r\n");
    window.database().InsertKills(m_kills);
    window.Run([&](CFragoraDlg& dlg) {
        const std::vector<std::string> winners = ComboEntries(dlg.m_cbWinner);
        EXPECT_EQ(winners, Winners(m_kills, std::nullopt));
        EXPECT_EQ(std::count(winners.begin(), winners.end(), "Loner"), 0);
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), "Major");
        // The winner filter is on: only Major's victims, the first one chosen.
        const std::vector<std::string> losers = ComboEntries(dlg.m_cbLoser);
        EXPECT_EQ(losers, Losers(m_kills, "Major"));
        ASSERT_FALSE(losers.empty());
        EXPECT_EQ(dlg.m_cbLoser.GetWindowText(), losers.front());
    });
}

TEST_F(NickLists, RefillKeepsTheChoiceOrFallsBackToTheFirstEntry)
{
    MainWindowFixture window("DEFAULT_NICK=Nobody Here\r\n");
    window.database().InsertKills(m_kills);
    window.Run([&](CFragoraDlg& dlg) {
        const std::vector<std::string> all = Winners(m_kills, std::nullopt);
        // A default nickname that is no winner: the first winner.
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), all.front());

        // A chosen winner and loser survive a refill of both lists.
        dlg.m_cbWinner.SetCurSel(dlg.m_cbWinner.FindStringExact(-1, "O'Neil"));
        RunChain(dlg, LoserListThreadProc);
        EXPECT_EQ(ComboEntries(dlg.m_cbLoser), (std::vector<std::string>{"Major"}));
        dlg.m_cbWinner.SetCurSel(dlg.m_cbWinner.FindStringExact(-1, "Major"));
        RunChain(dlg, LoserListThreadProc);
        const std::vector<std::string> victims = ComboEntries(dlg.m_cbLoser);
        ASSERT_GE(victims.size(), 2u);
        dlg.m_cbLoser.SetCurSel(1);
        RunChain(dlg, NickListsThreadProc);
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), "Major");
        EXPECT_EQ(dlg.m_cbLoser.GetWindowText(), victims[1]);

        // A range without the chosen winner: the first winner of the new list,
        // not the default nickname.
        dlg.m_cbWinner.SetCurSel(dlg.m_cbWinner.FindStringExact(-1, "Early Bird"));
        dlg.m_bFilterTime = TRUE;
        dlg.m_timeFrom = CTime(2023, 6, 1, 0, 0, 0);
        dlg.m_timeTo = CTime(2024, 12, 31, 23, 59, 59);
        dlg.m_settings.strDefaultNick = "Major";
        RunChain(dlg, NickListsThreadProc);
        const std::vector<std::string> inRange =
            Winners(m_kills, Range{20230601000000, 20241231235900});
        ASSERT_NE(inRange.front(), "Major");
        EXPECT_EQ(ComboEntries(dlg.m_cbWinner), inRange);
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), inRange.front());
    });
}

TEST_F(NickLists, WithoutWinnerFilterTheLoserListHoldsEveryVictim)
{
    MainWindowFixture window;
    window.database().InsertKills(m_kills);
    window.Run([&](CFragoraDlg& dlg) {
        const std::vector<std::string> winners = ComboEntries(dlg.m_cbWinner);
        dlg.m_bFilterWinner = FALSE;
        RunChain(dlg, LoserListThreadProc);
        EXPECT_EQ(ComboEntries(dlg.m_cbLoser), Losers(m_kills, std::nullopt));
        // Only the loser list was refilled.
        EXPECT_EQ(ComboEntries(dlg.m_cbWinner), winners);
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), "Major");
    });
}

TEST_F(NickLists, TypedWinnerThatIsNoEntryGivesAnEmptyLoserList)
{
    MainWindowFixture window;
    window.database().InsertKills(m_kills);
    window.Run([&](CFragoraDlg& dlg) {
        dlg.m_cbWinner.SetCurSel(-1);
        dlg.m_cbWinner.SetWindowText("Maj");
        RunChain(dlg, LoserListThreadProc);
        EXPECT_EQ(dlg.m_cbLoser.GetCount(), 0);
        // The statistics run then resolves the field by prefix.
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), "Major");
    });
}

}  // namespace

// A name typed into the window is taken by the rule the database counts by, as on every
// other face: an accented capital is not its small letter, A-Z are.
TEST(NickListsOfLatinOneNames, ATypedNameChoosesThePlayerTheDatabaseCounts)
{
    MainWindowFixture window;
    window.database().InsertKills({
        {20240301, 100000, "J\xE4ger", "Bob", "Gun"},
        {20240301, 100001, "J\xE4ger", "Bob", "Gun"},
        {20240301, 100002, "J\xC4GER", "Bob", "Gun"},
    });
    window.Run([&](CFragoraDlg& dlg) {
        EXPECT_EQ(ComboEntries(dlg.m_cbWinner), (std::vector<std::string>{"J\xC4GER", "J\xE4ger"}));
        dlg.m_bFilterWinner = TRUE;
        const struct {
            const char* typed;
            const char* chosen;
            const char* kills;
        } cases[] = {{"j\xE4GER", "J\xE4ger", "2"}, {"j\xC4ger", "J\xC4GER", "1"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // Typed while nothing is chosen: a refill of the lists keeps the equal entry.
            dlg.m_cbWinner.SetCurSel(-1);
            dlg.m_cbWinner.SetWindowText(c.typed);
            RunChain(dlg, NickListsThreadProc);
            EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), c.chosen);
            dlg.m_cbWinner.SetCurSel(-1);
            dlg.m_cbWinner.SetWindowText(c.typed);
            RunChain(dlg, StatisticsThreadProc);
            EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), c.chosen);
            EXPECT_EQ(Cell(dlg.m_listTotal, 0, 1), c.kills);
        }
    });
}
