#include <cstdlib>
#include <vector>

#include "db/kill_db.h"
#include "db/kill_statements.h"
#include "platform/window/ui_thread.h"
#include "stats/filter_clauses.h"
#include "stats/skill_colour.h"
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

constexpr COLORREF kNoValuesColour = RGB(128, 128, 128);
constexpr COLORREF kUnfilteredColour = RGB(255, 255, 255);
constexpr const char* kReady = "Ready";
constexpr const char* kNoData = "No data found - press 'import' or check Fragora.ini";

// One count as the driver's text; empty when the query failed.
CString ReadCount(const CString& sql)
{
    CString count = theKillDb.Execute(sql) ? CString(theKillDb.GetColumn(1)) : CString();
    theKillDb.CloseCursor();
    return count;
}

// The winner side's share of the kills between the two sides, in percent.
CString ShareText(const CString& kills, const CString& deaths)
{
    const double k = std::atof(kills);
    const double d = std::atof(deaths);
    return FormatString("%.1f", k / ((k + d) * 0.01));
}

// A weapon row's skill. An empty count (its query failed) counts as a count
// other than 0; with both empty there is nothing to share, and the cell stays
// empty rather than showing the result of 0/0.
CString RowSkillText(const CString& kills, const CString& deaths)
{
    if (kills.IsEmpty() && deaths.IsEmpty()) return CString();
    const bool hasKills = kills != "0";
    const bool hasDeaths = deaths != "0";
    if (hasKills && hasDeaths) return ShareText(kills, deaths);
    if (hasKills) return "100.0";
    if (hasDeaths) return "-100.0";
    return "0.0";
}

// The total row knows no "-100.0": deaths without kills give 0.0.
CString TotalSkillText(const CString& kills, const CString& deaths)
{
    if (kills != "0" || deaths != "0") return ShareText(kills, deaths);
    return "0.0";
}

// Compared as text in descending order: skills above 0 first (highest first),
// then "-100.0", then "0.0"; equal skills by the alphabetical order key.
CString SkillSortKey(const CString& skill, const CString& orderKey)
{
    const double value = std::atof(skill);
    if (value > 0) return FormatString("%6.1f%s", value, orderKey.GetString());
    return FormatString("%c%6.1f%s", 31, value, orderKey.GetString());
}

// The nickname filter of one run and its statement pieces.
struct WeaponFilter {
    WeaponFilter(bool filterWinner, bool filterLoser, const CString& winnerNick,
                 const CString& loserNick, const CString& timeClause)
        : byWinner(filterWinner),
          byLoser(filterLoser),
          winner(winnerNick),
          loser(loserNick),
          time(timeClause)
    {
        if (byWinner) {
            winnerAsWinner = NicknameClause(NicknameColumn::Winner, winner);
            winnerAsLoser = NicknameClause(NicknameColumn::Loser, winner);
        }
        if (byLoser) {
            loserAsLoser = NicknameClause(NicknameColumn::Loser, loser);
            loserAsWinner = NicknameClause(NicknameColumn::Winner, loser);
        }
    }
    bool ByNick() const { return byWinner || byLoser; }
    bool Both() const { return byWinner && byLoser; }

    bool byWinner, byLoser;
    CString winner, loser, time;
    CString winnerAsWinner, winnerAsLoser, loserAsLoser, loserAsWinner;
};

// The row of a weapon; names are unique in the list (one row per weapon).
int FindWeaponRow(const CSortListCtrl& list, const CString& weapon)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetItemText(row, kWeaponName) == weapon) return row;
    }
    return -1;
}

// The weapons in the list's order when the run starts.
std::vector<CString> WeaponNames(const CSortListCtrl& list)
{
    return RunOnUiThread([&] {
        std::vector<CString> names;
        for (int row = 0; row < list.GetItemCount(); ++row)
            names.push_back(list.GetItemText(row, kWeaponName));
        return names;
    });
}

struct Totals {
    int kills = 0;
    int deaths = 0;
    int suicides = 0;
};

// Suicides of the one chosen nickname, or all of them without a nickname filter.
CString SuicideCount(const CString& weapon, const WeaponFilter& f)
{
    if (f.byWinner) return ReadCount(PairCountStatement(weapon, f.winner, f.winner, f.time));
    if (f.byLoser) return ReadCount(PairCountStatement(weapon, f.loser, f.loser, f.time));
    return ReadCount(SuicideCountStatement(weapon, f.time));
}

// The user may sort the list by a header click while a run goes on, which
// moves rows under the run: so each value is written to the row that holds its
// weapon at that moment, found and written in one step on the user-interface
// thread.
void SetWeaponCell(CSortListCtrl& list, const CString& weapon, int column, const CString& text)
{
    RunOnUiThread([&] {
        const int row = FindWeaponRow(list, weapon);
        if (row >= 0) list.SetItemText(row, column, text);
    });
}

void SetWeaponSkill(CSortListCtrl& list, const CString& weapon, const CString& skill,
                    COLORREF colour)
{
    RunOnUiThread([&] {
        const int row = FindWeaponRow(list, weapon);
        if (row < 0) return;
        list.SetItemText(row, kSkill, skill);
        list.SetItemText(row, kSortKey, SkillSortKey(skill, list.GetItemText(row, kOrderKey)));
        list.SetItemData(row, colour);
    });
}

// Counts, skill, keys and colour of one weapon; four steps of the bar whatever
// the filter.
void FillWeaponRow(CSortListCtrl& list, CTextProgressCtrl& bar, const CString& weapon,
                   const WeaponFilter& f, Totals& totals)
{
    const CString won =
        ReadCount(KillCountStatement(weapon, f.winnerAsWinner, f.loserAsLoser, f.time));
    SetWeaponCell(list, weapon, kWinnerCount, won);
    totals.kills += std::atoi(won);
    bar.StepIt();

    CString lost;
    if (f.ByNick()) {
        lost = ReadCount(KillCountStatement(weapon, f.winnerAsLoser, f.loserAsWinner, f.time));
        SetWeaponCell(list, weapon, kLoserCount, lost);
        totals.deaths += std::atoi(lost);
    }
    bar.StepIt();

    if (!f.Both()) {
        const CString suicides = SuicideCount(weapon, f);
        SetWeaponCell(list, weapon, kSuicideCount, suicides);
        totals.suicides += std::atoi(suicides);
    }
    bar.StepIt();

    const CString skill = f.ByNick() ? RowSkillText(won, lost) : CString();
    SetWeaponSkill(list, weapon, skill,
                   f.ByNick() ? SkillColour(SkillFromText(skill)) : kUnfilteredColour);
    bar.StepIt();
}

void FillTotalRow(CSortListCtrl& total, const WeaponFilter& f, const Totals& totals)
{
    const CString kills = FormatString("%i", totals.kills);
    const CString deaths = FormatString("%i", totals.deaths);
    total.SetItemText(0, kWinnerCount, kills);
    if (f.ByNick()) total.SetItemText(0, kLoserCount, deaths);
    if (!f.Both()) total.SetItemText(0, kSuicideCount, FormatString("%i", totals.suicides));
    COLORREF colour = kUnfilteredColour;
    if (f.ByNick()) {
        const CString skill = TotalSkillText(kills, deaths);
        total.SetItemText(0, kSkill, skill);
        colour = SkillColour(SkillFromText(skill));
    }
    total.SetItemData(0, colour);
}

}  // namespace

void CFragoraDlg::FillWeaponList()
{
    m_listWeapons.DeleteAllItems();
    m_progress.SetPos(0);
    m_progress.SetRange(0, 1);
    m_progress.SetWindowText("Reading weapons");
    m_progress.RedrawWindow();
    if (theKillDb.Execute(WeaponListStatement())) {
        for (int i = 0; theKillDb.Fetch(); ++i) {
            const int row = m_listWeapons.InsertItem(i, theKillDb.GetColumn(1));
            m_listWeapons.SetItemText(row, kOrderKey, FormatString("%3.0f", 999.0 - i));
            m_listWeapons.SetItemData(row, kNoValuesColour);
        }
    }
    theKillDb.CloseCursor();
    m_progress.StepIt();
}

void CFragoraDlg::ClearWeaponStats()
{
    for (int row = 0; row < m_listWeapons.GetItemCount(); ++row) {
        for (int column = kWinnerCount; column <= kSortKey; ++column)
            m_listWeapons.SetItemText(row, column, "");
        m_listWeapons.SetItemData(row, kNoValuesColour);
    }
    for (int column = kWinnerCount; column <= kSkill; ++column)
        m_listTotal.SetItemText(0, column, "");
    m_listTotal.SetItemData(0, kNoValuesColour);
}

void CFragoraDlg::ComputeStatistics()
{
    EnableControls(FALSE);
    m_progress.SetPos(0);
    const CString winner = ResolveNickname(NickCombo::Winner);
    const CString loser = ResolveNickname(NickCombo::Loser);
    if (Button(IDC_MODE_WEAPONS).GetCheck() == BST_CHECKED) {
        ComputeWeaponStatistics(winner, loser);
    } else if (Button(IDC_MODE_ENEMIES).GetCheck() == BST_CHECKED) {
        ComputeTopEnemies(winner);
    }
    m_progress.SetRange(0, 1);
    m_progress.SetPos(1);
    m_progress.SetWindowText(m_listWeapons.GetItemCount() > 0 ? kReady : kNoData);
    EnableControls(TRUE);
    GotoDlgCtrl(m_pFocusAfter);
}

void CFragoraDlg::ComputeWeaponStatistics(const CString& winner, const CString& loser)
{
    const WeaponFilter filter(m_bFilterWinner, m_bFilterLoser, winner, loser, TimeRangeClause());
    Totals totals;

    ClearWeaponStats();
    // The range set in 32 bits: four steps per weapon outgrow the 16-bit form
    // beyond 16383 weapons.
    m_progress.SetRange32(0, 4 * m_listWeapons.GetItemCount());
    m_progress.SetWindowText("Calculating weapon stats");
    for (const CString& weapon : WeaponNames(m_listWeapons))
        FillWeaponRow(m_listWeapons, m_progress, weapon, filter, totals);
    FillTotalRow(m_listTotal, filter, totals);
    m_listWeapons.SortColumn(kSortKey, FALSE, 0, -1, FALSE);
}
