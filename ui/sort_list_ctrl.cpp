#include "ui/sort_list_ctrl.h"

#include <vector>

#include "platform/colour_contrast.h"
#include "platform/window/dc.h"
#include "platform/window/ui_thread.h"
#include "stats/weapon_stats.h"
#include "ui/sort_key.h"

namespace {

// The state bits that travel with a row: selection, focus, cut and drop
// highlight, overlay image and state image.
constexpr UINT kRowStateMask = 0xFF0F;

// In the weapon list column 4 shows the skill and column 5 holds the key that
// orders it, so a click on column 4 sorts by column 5.
constexpr int kShownSkillColumn = 4;
constexpr int kSkillKeyColumn = 5;

bool Before(const CString& a, const CString& b, BOOL ascending)
{
    return ascending ? SortKeyLess(a, b) : SortKeyGreater(a, b);
}

}  // namespace

CString CSortListCtrl::KeyOf(int row, int column, BOOL numeric) const
{
    return SortKey(GetItemText(row, column), numeric);
}

BOOL CSortListCtrl::SortColumn(int column, BOOL ascending, int low, int high, BOOL numeric)
{
    // One step on the user-interface thread: a header click cannot slip in
    // between the reads and writes of a row swap started by a worker.
    return RunOnUiThread([&] {
        const BOOL sorted = SortRange(column, ascending, low, high, numeric);
        if (sorted) ForgetHeaderOrder();
        return sorted;
    });
}

void CSortListCtrl::ForgetHeaderOrder()
{
    RunOnUiThread([&] {
        if (!m_bHeaderOrder) return;
        m_bHeaderOrder = false;
        SetSortArrow(-1, TRUE);
    });
}

BOOL CSortListCtrl::SortRange(int column, BOOL ascending, int low, int high, BOOL numeric)
{
    if (high == -1) high = GetItemCount() - 1;
    if (high <= low) return FALSE;

    // The pivot is the key, not the row: it stays the same text when its row moves.
    const CString pivot = KeyOf((low + high) / 2, column, numeric);
    int i = low;
    int j = high;
    while (i <= j) {
        while (i < high && Before(KeyOf(i, column, numeric), pivot, ascending)) ++i;
        while (j > low && Before(pivot, KeyOf(j, column, numeric), ascending)) --j;
        if (i <= j) {
            if (KeyOf(i, column, numeric) != KeyOf(j, column, numeric)) SwapRows(i, j);
            ++i;
            --j;
        }
    }
    if (low < j) SortRange(column, ascending, low, j, numeric);
    if (i < high) SortRange(column, ascending, i, high, numeric);
    return TRUE;
}

void CSortListCtrl::SwapRows(int i, int j)
{
    const int columns = GetColumnCount();
    std::vector<CString> textsOfI(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) textsOfI[static_cast<size_t>(c)] = GetItemText(i, c);

    LVITEM attributesOfI;
    attributesOfI.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    attributesOfI.stateMask = kRowStateMask;
    LVITEM attributesOfJ = attributesOfI;
    attributesOfI.iItem = i;
    attributesOfJ.iItem = j;
    GetItem(&attributesOfI);
    GetItem(&attributesOfJ);

    for (int c = 0; c < columns; ++c) SetItemText(i, c, GetItemText(j, c));
    attributesOfJ.iItem = i;
    SetItem(&attributesOfJ);

    for (int c = 0; c < columns; ++c) SetItemText(j, c, textsOfI[static_cast<size_t>(c)]);
    attributesOfI.iItem = j;
    SetItem(&attributesOfI);
}

BOOL CSortListCtrl::IsNumericColumn(int column) const
{
    // The count is asked anew for every row: the list may change meanwhile.
    for (int row = 0; row < GetItemCount(); ++row) {
        const CString text = GetItemText(row, column);
        if (text.IsEmpty()) continue;
        const char first = text.GetAt(0);
        if ((first < '0' || first > '9') && first != '-') return FALSE;
    }
    return TRUE;
}

int CSortListCtrl::GetColumnCount() const
{
    LVCOLUMN column;
    column.mask = LVCF_FMT;
    int count = 0;
    while (GetColumn(count, &column)) ++count;
    return count;
}

void CSortListCtrl::OnColumnClick(int column)
{
    if (!m_bSortEnabled) return;
    if (column == m_nSortColumn) {
        m_bAscending = !m_bAscending;
    } else {
        m_nSortColumn = column;
        m_bAscending = TRUE;
    }
    const int sortColumn = column == kShownSkillColumn ? kSkillKeyColumn : column;
    SetRedraw(FALSE);
    SortColumn(sortColumn, m_bAscending, 0, -1, IsNumericColumn(sortColumn));
    SetRedraw(TRUE);
    m_bHeaderOrder = true;
    SetSortArrow(column, m_bAscending);
}

COLORREF CSortListCtrl::GetRowTextColor(int row) const
{
    // Item data 0 means the owner gave no colour. Plain and dimmed rows are drawn in
    // the desktop's text colour and part way to its background, so that they read on
    // a light desktop as on a dark one; skill colours stay as they are.
    const auto colour = static_cast<COLORREF>(GetItemData(row));
    if (colour == 0 || colour == kUnfilteredColour) return GetSysColor(COLOR_WINDOWTEXT);
    if (colour == kNoValuesColour) {
        return MixColours(GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW), 0.6);
    }
    return colour;
}

LRESULT CSortListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            return OnInputMessage(message, wParam, lParam);
        default:
            return CListCtrl::WindowProc(message, wParam, lParam);
    }
}

LRESULT CSortListCtrl::OnInputMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_bInputEnabled) return 0;
    return CListCtrl::WindowProc(message, wParam, lParam);
}
