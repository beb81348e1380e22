// Shared by the statistics tests: kills from the sample generator, counting
// over a plain kill list (no SQL), and running the window's operations on a
// worker thread the way its handlers do.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "support/main_window_fixture.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_dir_generator.h"

// The database compares nicknames and weapons ignoring the letter case of A-Z.
inline std::string Folded(const std::string& text)
{
    std::string folded = text;
    for (char& ch : folded) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return folded;
}
inline bool SameName(const std::string& a, const std::string& b)
{
    return Folded(a) == Folded(b);
}
inline bool NameLess(const std::string& a, const std::string& b)
{
    return Folded(a) < Folded(b);
}

inline long long MomentOf(const TestKill& kill)
{
    return kill.kdate * 1000000LL + kill.ktime;
}

// Distinct names (ignoring case) in ascending order.
inline std::vector<std::string> SortedDistinct(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), NameLess);
    names.erase(std::unique(names.begin(), names.end(), SameName), names.end());
    return names;
}

// The kills an import of a seeded sample game directory stores.
inline std::vector<TestKill> GeneratedKills(unsigned seed, int players = 40, int sessions = 12)
{
    TempDir gameDir;
    GameDirOptions options;
    options.directory = gameDir.path();
    options.seed = seed;
    options.players = players;
    options.sessions = sessions;
    options.demos = 0;
    options.now = 1711000000;  // March 2024, so every run sees the same stamps
    const GameDirSummary summary = GenerateGameDir(options);
    std::vector<TestKill> kills;
    for (const ExpectedKill& kill : LoadExpectedKills(summary.killsTsv)) {
        kills.push_back(
            {kill.kdate, kill.ktime, kill.winner.c_str(), kill.loser.c_str(), kill.weapon.c_str()});
    }
    return kills;
}

// Starts a worker chain as a handler does and waits until the window is idle
// again. The filter members set by the test are shown in the controls first,
// so that the fields and the controls agree as after a handler's exchange.
inline void RunChain(CFragoraDlg& dlg, unsigned (*procedure)(void*))
{
    dlg.UpdateData(FALSE);
    dlg.EnableControls(FALSE);
    dlg.StartWorker(procedure);
    ASSERT_TRUE(WaitUntilIdle(dlg));
}

inline void ChooseMode(CFragoraDlg& dlg, int modeId)
{
    static_cast<CButton*>(dlg.GetDlgItem(modeId))->SetCheck(BST_CHECKED);
    const int other = modeId == IDC_MODE_WEAPONS ? IDC_MODE_ENEMIES : IDC_MODE_WEAPONS;
    static_cast<CButton*>(dlg.GetDlgItem(other))->SetCheck(BST_UNCHECKED);
}

inline std::vector<std::string> ComboEntries(const CComboBox& combo)
{
    std::vector<std::string> entries;
    for (int i = 0; i < combo.GetCount(); ++i) entries.push_back(combo.GetLBText(i).str());
    return entries;
}

inline std::string Cell(const CListCtrl& list, int row, int column)
{
    return list.GetItemText(row, column).str();
}
