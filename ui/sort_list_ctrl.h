// The report list behind every list of the program: rows drawn in the colour
// kept in their item data, sorting by a header click, a quicksort that owners
// also call directly, and a switch that makes a list display only.
//
// Lists are also sorted from worker threads. Every list operation used here is
// a method of the platform's list, which runs on the user-interface thread; a
// sort as a whole runs there too, so rows never change under it.
#pragma once

#include "platform/window/list_ctrl.h"

// The program's own dark blue: the background of the calendars, the progress bar and
// the chart. The lists take the desktop's background, so that they match the rest of it.
constexpr COLORREF kFragoraBlue = RGB(49, 61, 79);

class CSortListCtrl : public CListCtrl {
public:
    CSortListCtrl() = default;

    // Sorts rows low..high (inclusive; high -1 means the last row) by the text of
    // `column`, or by the number the text begins with when `numeric` is set.
    // FALSE when the range holds fewer than two rows. The header-click state is
    // left alone.
    BOOL SortColumn(int column, BOOL ascending, int low, int high, BOOL numeric);
    // Sorts as a click on the column's header does: the keyboard's way to it.
    void SortByHeader(int column) { OnColumnClick(column); }
    // The column the rows are in the order of a header sort by, or -1 when the
    // program has put them in its own order since.
    int HeaderSortColumn() const { return m_bHeaderOrder ? m_nSortColumn : -1; }
    // The rows are in the program's own order again (refilled, or sorted by it).
    void ForgetHeaderOrder();
    // TRUE when every cell of the column is empty or begins with a digit or '-'.
    BOOL IsNumericColumn(int column) const;
    // Hidden (zero-width) columns included.
    int GetColumnCount() const;

    BOOL m_bAscending = TRUE;  // direction of the last header-click sort
    int m_nSortColumn = 0;     // column of the last header click
    BOOL m_bSortEnabled = TRUE;
    // Off: key presses and mouse-button presses in the item area are dropped;
    // the header still sorts.
    BOOL m_bInputEnabled = FALSE;

protected:
    void OnColumnClick(int column) override;
    COLORREF GetRowTextColor(int row) const override;
    BOOL TakesInput() const override { return m_bInputEnabled; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The header's arrow shows the order of a header sort while the rows are in it.
    bool m_bHeaderOrder = false;

    BOOL SortRange(int column, BOOL ascending, int low, int high, BOOL numeric);
    CString KeyOf(int row, int column, BOOL numeric) const;
    void SwapRows(int i, int j);
    LRESULT OnInputMessage(UINT message, WPARAM wParam, LPARAM lParam);
};
