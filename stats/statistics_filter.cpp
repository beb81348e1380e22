#include "db/kill_statements.h"
#include "stats/filter_clauses.h"
#include "ui/fragora_dlg.h"

namespace {

// A bound of the range as a 14-digit key; the pickers show no seconds, so the
// key has none either.
CString MomentKey(const CTime& moment)
{
    return moment.Format("%Y%m%d%H%M00");
}

}  // namespace

CString CFragoraDlg::TimeRangeClause() const
{
    return TimeRangeClauseText(m_bFilterTime, MomentKey(m_timeFrom), MomentKey(m_timeTo));
}

CString CFragoraDlg::ResolveNickname(NickCombo which)
{
    CComboBox& combo = which == NickCombo::Winner ? m_cbWinner : m_cbLoser;
    const CString typed = combo.GetWindowText();
    const int exact = combo.FindStringExact(-1, typed);
    if (exact != CB_ERR) {
        combo.SetCurSel(exact);
    } else {
        combo.SelectString(-1, typed);
    }
    // A selected entry replaces the typed text with the entry's own spelling.
    return combo.GetWindowText();
}
