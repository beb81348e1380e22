// The main window as a view of the statistics core: it hands the core the filter
// of its controls, shows the core's progress on its bar and writes each row into
// its lists and nickname boxes as the core finishes it.
#include <vector>

#include "db/kill_db.h"
#include "db/kill_schema.h"
#include "platform/window/message_box.h"
#include "platform/window/ui_thread.h"
#include "stats/nick_lists.h"
#include "stats/top_enemies.h"
#include "stats/weapon_stats.h"
#include "ui/fragora_dlg.h"

namespace {

enum WeaponColumn : int {
    kWeaponName = 0,
    kWinnerCount = 1,
    kLoserCount = 2,
    kSuicideCount = 3,
    kSkill = 4,
    kSortKey = 5,
    kOrderKey = 6,
};

enum EnemyColumn : int { kEnemy = 0, kKills = 1, kDeaths = 2, kEnemySkill = 3 };

constexpr const char* kReady = "Ready";
constexpr const char* kNoData = "No data found - press 'import' or check Fragora.ini";

std::vector<CString> ComboEntries(const CComboBox& combo)
{
    std::vector<CString> entries;
    for (int i = 0; i < combo.GetCount(); ++i) entries.push_back(combo.GetLBText(i));
    return entries;
}

// The selected entry's text. A text equal to an entry (as nicknames compare everywhere,
// not as the box's own search would) selects that entry only while nothing is
// selected; a text that only begins an entry selects nothing.
std::optional<CString> SelectedNick(CComboBox& combo)
{
    return RunOnUiThread([&]() -> std::optional<CString> {
        if (combo.GetCurSel() == CB_ERR) {
            const int exact = FindNick(ComboEntries(combo), combo.GetWindowText());
            if (exact >= 0) combo.SetCurSel(exact);
        }
        const int selected = combo.GetCurSel();
        if (selected == CB_ERR) return std::nullopt;
        return combo.GetLBText(selected);
    });
}

// Empties the box (its field too), then fills and selects in one step.
void ShowNicks(CComboBox& combo, const std::vector<CString>& nicks, int selected)
{
    RunOnUiThread([&] {
        combo.ResetContent();
        for (const CString& nick : nicks) combo.AddString(nick);
        if (selected >= 0) combo.SetCurSel(selected);
    });
}

// The row of a weapon; names are unique in the list (one row per weapon).
int FindWeaponRow(const CSortListCtrl& list, const CString& weapon)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetItemText(row, kWeaponName) == weapon) return row;
    }
    return -1;
}

// The weapons with their order keys, in the list's order when the run starts.
std::vector<WeaponListEntry> ListedWeapons(const CSortListCtrl& list)
{
    return RunOnUiThread([&] {
        std::vector<WeaponListEntry> weapons;
        for (int row = 0; row < list.GetItemCount(); ++row)
            weapons.push_back(
                {list.GetItemText(row, kWeaponName), list.GetItemText(row, kOrderKey)});
        return weapons;
    });
}

void SetCountCells(CSortListCtrl& list, int row, const WeaponRow& values)
{
    list.SetItemText(row, kWinnerCount, values.kills);
    list.SetItemText(row, kLoserCount, values.deaths);
    list.SetItemText(row, kSuicideCount, values.suicides);
    list.SetItemText(row, kSkill, values.skill);
    list.SetItemData(row, values.colour);
}

class WindowStatisticsView : public StatisticsReporter {
public:
    explicit WindowStatisticsView(CFragoraDlg& window) : m_window(window) {}

    void SetCaption(const CString& caption) override { m_window.m_progress.SetWindowText(caption); }
    void SetPos(int position) override { m_window.m_progress.SetPos(position); }
    void SetRange(int low, int high) override { m_window.m_progress.SetRange32(low, high); }
    void StepIt() override { m_window.m_progress.StepIt(); }

    void WinnerNicksRead(const std::vector<CString>& nicks, int selected) override
    {
        ShowNicks(m_window.m_cbWinner, nicks, selected);
    }
    void LoserNicksRead(const std::vector<CString>& nicks, int selected) override
    {
        ShowNicks(m_window.m_cbLoser, nicks, selected);
    }

    // Every weapon's counts are read before the first row is done, so the rows
    // are written together once the view is complete (WriteWeaponRows): one
    // step on the user-interface thread instead of one per row.
    void WeaponRowDone(const WeaponRow& values) override { m_weaponRows.push_back(values); }

    // On the user-interface thread. The user may sort the list by a header click
    // while a run goes on, which moves rows under the run: so each row is found by
    // its weapon.
    void WriteWeaponRows()
    {
        CSortListCtrl& list = m_window.m_listWeapons;
        for (const WeaponRow& values : m_weaponRows) {
            const int row = FindWeaponRow(list, values.weapon);
            if (row < 0) continue;
            SetCountCells(list, row, values);
            list.SetItemText(row, kSortKey, values.sortKey);
        }
    }

    // One step, so that a header click cannot move the new row before its cells
    // are written.
    void EnemyRowDone(int index, const EnemyRow& values) override
    {
        CSortListCtrl& list = m_window.m_listEnemies;
        RunOnUiThread([&] {
            const int row = list.InsertItem(index, values.enemy);
            list.SetItemText(row, kKills, values.kills);
            list.SetItemText(row, kDeaths, values.deaths);
            list.SetItemText(row, kEnemySkill, values.skill);
        });
    }

private:
    CFragoraDlg& m_window;
    std::vector<WeaponRow> m_weaponRows;
};

}  // namespace

StatisticsFilter CFragoraDlg::CurrentFilter(const CString& winner, const CString& loser) const
{
    StatisticsFilter filter;
    filter.byWinner = m_bFilterWinner;
    filter.byLoser = m_bFilterLoser;
    filter.byTime = m_bFilterTime;
    filter.winner = winner;
    filter.loser = loser;
    filter.fromKey = MomentKey(m_timeFrom);
    filter.toKey = MomentKey(m_timeTo);
    return filter;
}

CString CFragoraDlg::ResolveNickname(NickCombo which)
{
    CComboBox& combo = which == NickCombo::Winner ? m_cbWinner : m_cbLoser;
    return RunOnUiThread([&] {
        const int entry = ResolveNick(ComboEntries(combo), combo.GetWindowText());
        if (entry >= 0) combo.SetCurSel(entry);
        // A selected entry replaces the typed text with the entry's own spelling.
        return combo.GetWindowText();
    });
}

void CFragoraDlg::FillNickLists(BOOL refreshWinners)
{
    NickListsRequest request;
    request.refreshWinners = refreshWinners;
    request.previousWinner = SelectedNick(m_cbWinner);
    request.previousLoser = SelectedNick(m_cbLoser);
    // The opening chooses the players of the last view again.
    for (auto [restore, previous] : {std::pair{&m_strRestoreWinner, &request.previousWinner},
                                     std::pair{&m_strRestoreLoser, &request.previousLoser}}) {
        if (restore->IsEmpty()) continue;
        if (!*previous) *previous = *restore;
        restore->Empty();
    }
    request.defaultNick = m_settings.strDefaultNick;

    ClearWeaponStats();
    WindowStatisticsView view(*this);
    RefreshNickLists(theKillDb, CurrentFilter(CString(), CString()), request, view);
    ComputeStatistics();
}

void CFragoraDlg::FillWeaponList()
{
    m_listWeapons.DeleteAllItems();
    m_progress.SetPos(0);
    m_progress.SetRange(0, 1);
    m_progress.SetWindowText("Reading weapons");
    m_progress.RedrawWindow();
    const std::vector<WeaponListEntry> weapons = ReadWeaponList(theKillDb);
    RunOnUiThread([&] {
        for (int i = 0; i < static_cast<int>(weapons.size()); ++i) {
            const int row = m_listWeapons.InsertItem(i, weapons[i].weapon);
            m_listWeapons.SetItemText(row, kOrderKey, weapons[i].orderKey);
            m_listWeapons.SetItemData(row, kNoValuesColour);
        }
    });
    m_progress.StepIt();
}

void CFragoraDlg::OpenDatabaseViews()
{
    if (KillTablesNeedUpgrade(theKillDb)) {
        m_progress.SetWindowText("Bringing the database up to date");
        const SchemaUpgrade upgrade = UpgradeKillTables(theKillDb);
        // Not brought up to date, the database is left as it was and shows nothing.
        if (upgrade != SchemaUpgrade::Upgraded) AfxMessageBox(SchemaUpgradeMessage(upgrade));
    }
    FillWeaponList();
    FillNickLists(TRUE);
}

void CFragoraDlg::ClearWeaponStats()
{
    RunOnUiThread([&] {
        for (int row = 0; row < m_listWeapons.GetItemCount(); ++row) {
            for (int column = kWinnerCount; column <= kSortKey; ++column)
                m_listWeapons.SetItemText(row, column, "");
            m_listWeapons.SetItemData(row, kNoValuesColour);
        }
        for (int column = kWinnerCount; column <= kSkill; ++column)
            m_listTotal.SetItemText(0, column, "");
        m_listTotal.SetItemData(0, kNoValuesColour);
    });
}

void CFragoraDlg::ComputeStatistics()
{
    EnableControls(FALSE);
    m_progress.SetPos(0);
    const CString winner = ResolveNickname(NickCombo::Winner);
    const CString loser = ResolveNickname(NickCombo::Loser);
    const StatisticsFilter filter = CurrentFilter(winner, loser);
    if (Button(IDC_MODE_WEAPONS).GetCheck() == BST_CHECKED) {
        ComputeWeaponStatistics(filter);
    } else if (Button(IDC_MODE_ENEMIES).GetCheck() == BST_CHECKED) {
        ComputeTopEnemies(filter);
    }
    m_progress.SetRange(0, 1);
    m_progress.SetPos(1);
    if (m_listWeapons.GetItemCount() == 0) {
        ShowStatus(kNoData);
    } else if (!m_strRunSummary.IsEmpty()) {
        ShowStatus(m_strRunSummary);
    } else {
        ShowStatus(kReady);
    }
    m_strRunSummary.Empty();
    EnableControls(TRUE);
    // The focus stays where the user put it; the run's own choice is for a
    // window whose focused control went away (a list hidden by the mode switch),
    // and for the window's opening, while which every control was disabled and
    // the toolkit put the focus into the first one left, a list.
    if (!m_bOpened || !HasFocusedControl()) GotoDlgCtrl(m_pFocusAfter);
    m_bOpened = true;
}

void CFragoraDlg::ComputeWeaponStatistics(const StatisticsFilter& filter)
{
    ClearWeaponStats();
    WindowStatisticsView view(*this);
    const WeaponView weapons =
        ComputeWeaponView(theKillDb, filter, ListedWeapons(m_listWeapons), view);
    RunOnUiThread([&] {
        view.WriteWeaponRows();
        SetCountCells(m_listTotal, 0, weapons.total);
        m_listWeapons.SortColumn(kSortKey, FALSE, 0, -1, FALSE);
    });
}

void CFragoraDlg::ComputeTopEnemies(const StatisticsFilter& filter)
{
    m_listEnemies.DeleteAllItems();
    m_listEnemies.ForgetHeaderOrder();
    WindowStatisticsView view(*this);
    const EnemyView enemies = ::ComputeTopEnemies(theKillDb, filter, view);
    // Colours once every row is in, by name: a header click may have moved rows.
    RunOnUiThread([&] {
        for (int row = 0; row < m_listEnemies.GetItemCount(); ++row) {
            const CString name = m_listEnemies.GetItemText(row, kEnemy);
            for (const EnemyRow& enemy : enemies.rows) {
                if (enemy.enemy == name) m_listEnemies.SetItemData(row, enemy.colour);
            }
        }
    });
    m_listEnemies.SetColumnWidth(kEnemySkill, LVSCW_AUTOSIZE_USEHEADER);
}
