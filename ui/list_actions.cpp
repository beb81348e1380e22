// The lists' context menus and keys: copy rows to the clipboard, export the view
// as a CSV file, sort by a column (the keyboard's way to the headers), explain
// the row colours (the tooltip's text, for the keyboard) and open the skill
// chart. The weapon list and the totals row under it are one view: what is
// copied, exported or sorted from either is the weapon rows and then the total
// row.
#include <vector>

#include "export/table_text.h"
#include "platform/window/clipboard.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/ui_thread.h"
#include "ui/export_file.h"
#include "ui/fragora_dlg.h"

namespace {

constexpr int kHeadingLength = 256;

// The columns as the user sees them: hidden (zero-width) key columns left out.
std::vector<int> ShownColumns(const CListCtrl& list, TextTable& table)
{
    std::vector<int> columns;
    char heading[kHeadingLength];
    LVCOLUMN column;
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.pszText = heading;
    column.cchTextMax = kHeadingLength;
    for (int index = 0; list.GetColumn(index, &column); ++index) {
        if (column.cx <= 0) continue;
        columns.push_back(index);
        table.header.push_back(heading);
    }
    return columns;
}

void AppendRow(TextTable& table, const CListCtrl& list, int row, const std::vector<int>& columns)
{
    std::vector<CString> cells;
    for (const int column : columns) cells.push_back(list.GetItemText(row, column));
    table.rows.push_back(std::move(cells));
}

// The rows in the order shown: the selected ones, or all when none is selected.
void AppendRows(TextTable& table, const CListCtrl& list, const std::vector<int>& columns,
                bool selectedOnly)
{
    std::vector<int> rows;
    if (selectedOnly) {
        for (int row = list.GetNextItem(-1, LVNI_SELECTED); row != -1;
             row = list.GetNextItem(row, LVNI_SELECTED))
            rows.push_back(row);
    }
    if (rows.empty()) {
        for (int row = 0; row < list.GetItemCount(); ++row) rows.push_back(row);
    }
    for (const int row : rows) AppendRow(table, list, row, columns);
}

}  // namespace

BOOL CFragoraDlg::OnListCopy(CWnd* source)
{
    for (CSortListCtrl* list : {&m_listWeapons, &m_listTotal, &m_listEnemies}) {
        if (source != list) continue;
        // Rows that a run is still filling are not worth copying.
        if (IsIdle()) CopyView(*list, true);
        return TRUE;
    }
    return FALSE;
}

BOOL CFragoraDlg::OnListContextMenu(CWnd* source, LPARAM screenPoint)
{
    CSortListCtrl* list = nullptr;
    for (CSortListCtrl* each : {&m_listWeapons, &m_listTotal, &m_listEnemies}) {
        if (source == each) list = each;
    }
    if (!list) return FALSE;

    const int x = static_cast<short>(LOWORD(screenPoint));
    const int y = static_cast<short>(HIWORD(screenPoint));
    const UINT idle = IsIdle() ? MF_STRING : MF_GRAYED;
    // The rows are sorted while a run fills them too, as by the headers.
    CSortListCtrl& sorted = list == &m_listTotal ? m_listWeapons : *list;
    CMenu sortBy;
    TextTable headings;
    const std::vector<int> columns = ShownColumns(sorted, headings);
    for (size_t i = 0; i < columns.size(); ++i) {
        const UINT ticked = columns[i] == sorted.HeaderSortColumn() ? MF_CHECKED : MF_STRING;
        sortBy.AppendMenu(ticked, ID_LIST_SORT_FIRST + columns[i], headings.header[i].GetString());
    }
    CMenu menu;
    menu.AppendMenu(idle, ID_LIST_COPY, "&Copy\tCtrl+C");
    menu.AppendMenu(idle, ID_LIST_COPY_ALL, "Copy &all");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(idle, ID_LIST_EXPORT_CSV, "&Export as CSV...");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_POPUP, sortBy, "Sort &by");
    menu.AppendMenu(MF_STRING, ID_LIST_COLOURS, "What the c&olours mean");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(idle, ID_SKILL_CHART, "&Skill over time...\tF2");
    const UINT chosen = menu.TrackPopupMenu(x, y, list);
    if (chosen >= ID_LIST_SORT_FIRST && chosen < ID_LIST_SORT_FIRST + 100) {
        sorted.SortByHeader(static_cast<int>(chosen - ID_LIST_SORT_FIRST));
        return TRUE;
    }
    switch (chosen) {
        case ID_LIST_COPY:
            CopyView(*list, true);
            break;
        case ID_LIST_COPY_ALL:
            CopyView(*list, false);
            break;
        case ID_LIST_EXPORT_CSV:
            ExportView(*list);
            break;
        case ID_SKILL_CHART:
            OnSkillChart(SubjectAt(*list, screenPoint));
            break;
        case ID_LIST_COLOURS:
            AfxMessageBox(ColourLegend(*list), MB_ICONINFORMATION);
            break;
        default:
            break;
    }
    return TRUE;
}

TextTable CFragoraDlg::ViewTable(const CSortListCtrl& list, bool selectedOnly) const
{
    return RunOnUiThread([&] {
        TextTable table;
        if (&list == &m_listEnemies) {
            AppendRows(table, m_listEnemies, ShownColumns(m_listEnemies, table), selectedOnly);
            return table;
        }
        // Rows of the weapon list cannot be selected: its view is copied whole.
        const std::vector<int> columns = ShownColumns(m_listWeapons, table);
        AppendRows(table, m_listWeapons, columns, false);
        AppendRow(table, m_listTotal, 0, columns);
        return table;
    });
}

void CFragoraDlg::CopyView(CSortListCtrl& list, bool selectedOnly)
{
    SetClipboardText(TabSeparatedText(ViewTable(list, selectedOnly)));
}

void CFragoraDlg::ExportView(CSortListCtrl& list)
{
    const bool enemies = &list == &m_listEnemies;
    const CString winner = m_bFilterWinner ? m_cbWinner.GetWindowText() : CString();
    const CString loser = !enemies && m_bFilterLoser ? m_cbLoser.GetWindowText() : CString();
    const CString csv = CsvText(ViewTable(list, false), FormulaGuard::On);
    SaveExportFile("Export as CSV",
                   ExportFileName(enemies ? "enemies" : "weapons", winner, loser, "csv"),
                   "CSV files (*.csv)", "csv", csv.str());
}
