#include <optional>

#include "db/kill_db.h"
#include "db/kill_statements.h"
#include "stats/filter_clauses.h"
#include "ui/fragora_dlg.h"

namespace {

// The selected entry's text. A text equal to an entry selects that entry only
// while nothing is selected; a text that only begins an entry selects nothing.
std::optional<CString> SelectedNick(CComboBox& combo)
{
    if (combo.GetCurSel() == CB_ERR) {
        const int exact = combo.FindStringExact(-1, combo.GetWindowText());
        if (exact != CB_ERR) combo.SetCurSel(exact);
    }
    const int selected = combo.GetCurSel();
    if (selected == CB_ERR) return std::nullopt;
    return combo.GetLBText(selected);
}

// Empties the box (its field too) and appends column 1 of every row; a failed
// statement leaves it empty.
void FillCombo(CComboBox& combo, const CString& sql)
{
    combo.ResetContent();
    if (theKillDb.Execute(sql)) {
        while (theKillDb.Fetch()) combo.AddString(theKillDb.GetColumn(1));
    }
    theKillDb.CloseCursor();
}

// Selects the entry equal to `wanted`, or the first one when there is none or
// nothing is wanted.
void SelectAgain(CComboBox& combo, const CString& wanted)
{
    if (combo.GetCount() == 0) return;
    const int exact = wanted.IsEmpty() ? CB_ERR : combo.FindStringExact(-1, wanted);
    combo.SetCurSel(exact == CB_ERR ? 0 : exact);
}

}  // namespace

void CFragoraDlg::FillNickLists(BOOL refreshWinners)
{
    CString previousWinner;
    CString previousLoser;

    m_progress.SetPos(0);
    m_progress.SetRange(0, 2);
    ClearWeaponStats();

    if (refreshWinners) {
        if (auto nick = SelectedNick(m_cbWinner)) previousWinner = *nick;
        m_progress.SetWindowText("Searching winner nicks");
        FillCombo(m_cbWinner, WinnerListStatement(TimeRangeClause()));
        // The default nickname stands in only while no winner was chosen yet.
        const CString& defaultNick = m_settings.strDefaultNick;
        SelectAgain(m_cbWinner, previousWinner.IsEmpty() && !defaultNick.IsEmpty()
                                    ? defaultNick
                                    : previousWinner);
        m_progress.StepIt();
    }

    if (auto nick = SelectedNick(m_cbWinner)) previousWinner = *nick;
    if (auto nick = SelectedNick(m_cbLoser)) previousLoser = *nick;

    m_progress.SetWindowText("Searching loser nicks");
    const CString winnerClause =
        m_bFilterWinner ? NicknameClause(NicknameColumn::Winner, previousWinner) : CString();
    FillCombo(m_cbLoser, LoserListStatement(TimeRangeClause(), winnerClause));
    SelectAgain(m_cbLoser, previousLoser);
    m_progress.StepIt();

    ComputeStatistics();
}
