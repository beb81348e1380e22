// Shared by the window's statistics tests: running the window's operations on a
// worker thread the way its handlers do, and reading its controls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "support/main_window_fixture.h"
#include "tests/stats/kill_counting.h"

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
