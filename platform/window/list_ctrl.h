// CListCtrl: a report-view list (rows of column texts) over a Qt tree view.
// Every method may be called from any thread.
//
// Hooks for a derived list, all called on the user-interface thread:
//   OnColumnClick(column)  a click on a column header;
//   GetRowTextColor(row)   the text colour of a row's cells when it is drawn;
//   TakesInput()           FALSE for a list that drops key and button presses:
//                          it then takes no keyboard focus either;
//   WindowProc             WM_KEYDOWN / WM_LBUTTONDOWN / WM_RBUTTONDOWN in the
//                          item area arrive here (see wnd.h); not passing them on
//                          drops them, while the header still reacts.
// The owning dialog gets NM_DBLCLK and NM_RCLICK for double and right clicks in
// the item area (on a row or not).
#pragma once

#include "platform/window/wnd.h"

// Column formats.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;

constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;

// Item state bits. Selection and focus are the view's own; the other bits are
// kept with the row.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;

constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;

constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

struct LVCOLUMN {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    char* pszText = nullptr;  // filled up to cchTextMax - 1 bytes
    int cchTextMax = 0;
};

struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    char* pszText = nullptr;  // for LVIF_TEXT with GetItem: filled up to cchTextMax - 1
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};

class CListCtrl : public CWnd {
public:
    // A column inserted with width 0 is a key column: it holds texts the list is
    // sorted by and shows them nowhere, to the eye or to a screen reader; its
    // width stays 0.
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
    // FALSE when the column does not exist; fills what `column->mask` asks for.
    BOOL GetColumn(int column, LVCOLUMN* info) const;
    // Widths are pixels of the font the dialogs were laid out with; they scale
    // with the dialog's font. LVSCW_AUTOSIZE_USEHEADER on the last column (or
    // one followed only by hidden ones) makes it fill the rest of the list, at
    // least to its header text, also when the scroll bar comes or goes; on
    // another column it fits the header.
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;

    // With the sort-ascending style the row goes to its place by name (letter case
    // ignored) and the returned index says where.
    int InsertItem(int row, const char* text);
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemText(int row, int column, const char* text);
    CString GetItemText(int row, int column) const;
    BOOL SetItemData(int row, DWORD_PTR data);
    DWORD_PTR GetItemData(int row) const;
    // Image, state (under stateMask) and lParam as `item->mask` says; text too.
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    UINT GetItemState(int row, UINT mask) const;
    BOOL SetItemState(int row, UINT state, UINT mask);
    // The row the user selected last (by a click or a key), or the one set; -1
    // when none, and whenever no row is selected.
    int GetSelectionMark() const;
    int SetSelectionMark(int row);
    // Next row after `start` (-1: from the top) with the flags' states; -1 when none.
    int GetNextItem(int start, UINT flags) const;
    // The row at a point of the screen, or -1 (the header, or below the last row).
    int HitTestScreen(CPoint screenPoint) const;

    // Shows the header's sort arrow on `column`, pointing up for ascending;
    // -1 (or a key column) shows none.
    BOOL SetSortArrow(int column, BOOL ascending);

    BOOL SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;

protected:
    virtual void OnColumnClick(int column);
    // CLR_DEFAULT draws the row in the palette's text colour.
    virtual COLORREF GetRowTextColor(int row) const;
    virtual BOOL TakesInput() const;

private:
    friend class ReportView;
};
