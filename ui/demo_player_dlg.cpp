#include "ui/demo_player_dlg.h"

#include <vector>

#include "platform/file_find.h"
#include "platform/file_operations.h"
#include "platform/process_launch.h"
#include "platform/shell_execute.h"
#include "platform/window/list_ctrl.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/windows_path.h"
#include "ui/rename_dlg.h"
#include "ui/size_format.h"

namespace {

enum DemoColumn : int { kName = 0, kDateKey = 1, kRecorded = 2, kSize = 3 };

}  // namespace

CDemoPlayerDlg::CDemoPlayerDlg() : CProgramDialog(140) {}

void CDemoPlayerDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_DEMOS, m_listDemos);
}

BOOL CDemoPlayerDlg::OnInitDialog()
{
    CProgramDialog::OnInitDialog();
    m_listDemos.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_listDemos.m_bInputEnabled = TRUE;
    InsertColumns();
    ListDemos();
    m_listDemos.SortColumn(kDateKey, FALSE, 0, -1, TRUE);
    m_listDemos.SetColumnWidth(kSize, LVSCW_AUTOSIZE_USEHEADER);
    return TRUE;
}

void CDemoPlayerDlg::InsertColumns()
{
    m_listDemos.InsertColumn(kName, "Name", LVCFMT_LEFT, 260);
    m_listDemos.InsertColumn(kDateKey, "", LVCFMT_LEFT, 0);
    m_listDemos.InsertColumn(kRecorded, "Recorded", LVCFMT_LEFT, 140);
    m_listDemos.InsertColumn(kSize, "Size (KB)", LVCFMT_RIGHT, 70);
}

void CDemoPlayerDlg::ListDemos()
{
    CFileFind find;
    BOOL more = find.FindFile(m_strSoldatDir + "Demos\\*.sdm");
    while (more) {
        more = find.FindNextFile();
        if (find.IsDirectory()) continue;
        // The list's ascending style puts the row in its place by name.
        const int row = m_listDemos.InsertItem(0, find.GetFileTitle());
        CTime recorded;
        find.GetLastWriteTime(recorded);
        m_listDemos.SetItemText(row, kDateKey, recorded.Format("%Y%m%d%H%M"));
        m_listDemos.SetItemText(row, kRecorded, recorded.Format("%d.%m.%y %H:%M"));
        m_listDemos.SetItemText(row, kSize,
                                FormatSizeKB(static_cast<std::uint32_t>(find.GetLength())));
    }
}

void CDemoPlayerDlg::OnOK()
{
    OnPlay();
}

BOOL CDemoPlayerDlg::OnCommand(int id)
{
    switch (id) {
        case IDC_RENAME:
            OnRename();
            return TRUE;
        case IDC_DELETE:
            OnDelete();
            return TRUE;
        default:
            return CProgramDialog::OnCommand(id);
    }
}

LRESULT CDemoPlayerDlg::OnNotify(int id, int code)
{
    if (id == IDC_DEMOS && code == NM_DBLCLK) OnPlay();
    if (id == IDC_DEMOS && code == NM_RCLICK) OnDelete();
    return 0;
}

LRESULT CDemoPlayerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A right click deletes, as it always has; the menu key and Shift+F10 offer
    // the buttons' actions instead, so that nothing is deleted by a key alone.
    if (message == WM_CONTEXTMENU && reinterpret_cast<CWnd*>(wParam) == &m_listDemos) {
        if (lParam == kKeyboardMenuPoint) OnKeyboardMenu();
        return TRUE;
    }
    return CProgramDialog::WindowProc(message, wParam, lParam);
}

void CDemoPlayerDlg::OnKeyboardMenu()
{
    const UINT chosen = m_listDemos.GetSelectionMark() < 0 ? MF_GRAYED : MF_STRING;
    CMenu menu;
    menu.AppendMenu(chosen, IDOK, "&Play\tEnter");
    menu.AppendMenu(chosen, IDC_RENAME, "&Rename");
    menu.AppendMenu(chosen, IDC_DELETE, "&Delete");
    if (const UINT command = menu.TrackPopupMenu(-1, -1, &m_listDemos)) OnCommand(command);
}

// Delete and rename name the file with the extension as the game writes it; the
// file system finds x.sdm as x.SDM.
CString CDemoPlayerDlg::DemoPath(const CString& name) const
{
    return m_strSoldatDir + "\\Demos\\" + name + ".SDM";
}

bool CDemoPlayerDlg::IsSelected(int row) const
{
    return (m_listDemos.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void CDemoPlayerDlg::OnPlay()
{
    const int row = m_listDemos.GetSelectionMark();
    if (row < 0 || row >= m_listDemos.GetItemCount()) return;
    // The demo name is one argument of its own: blanks or dashes in it cannot
    // turn into further options of the game.
    const std::vector<CString> arguments = {"-demo", m_listDemos.GetItemText(row, kName), "1"};
    const intptr_t started = ShellExecute(m_strSoldatDir + "Soldat.exe", arguments, m_strSoldatDir);
    if (started == launch_result::kStarterNotFound) {
        AfxMessageBox(
            "wine was not found. Soldat is a Windows game: Fragora starts it with wine, so please "
            "install wine (for instance the package wine) and try again.");
    } else if (started <= 32) {
        AfxMessageBox(("Could not start Soldat in ''" + ShownPath(m_strSoldatDir) +
                       "'' to run the demo. Please check soldat folder in options dialog.")
                          .c_str());
    }
}

void CDemoPlayerDlg::OnDelete()
{
    if (m_listDemos.GetSelectionMark() < 0) return;
    if (AfxMessageBox("Really delete selected demos?", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    int row = 0;
    while (row < m_listDemos.GetItemCount()) {
        if (!IsSelected(row)) {
            ++row;
            continue;
        }
        const CString path = DemoPath(m_listDemos.GetItemText(row, kName));
        if (!DeleteFile(path)) {
            // Shown as the file system has it, not as the Windows-style path it is built as.
            AfxMessageBox(("Could not delete file ''" + ShownPath(path) + "''.").c_str());
            break;
        }
        // The next row moves up into this position.
        m_listDemos.DeleteItem(row);
    }
    m_listDemos.SetColumnWidth(kSize, LVSCW_AUTOSIZE_USEHEADER);
}

void CDemoPlayerDlg::OnRename()
{
    if (m_listDemos.GetSelectionMark() < 0) return;
    for (int row = 0; row < m_listDemos.GetItemCount(); ++row) {
        if (IsSelected(row)) RenameRow(row);
    }
}

void CDemoPlayerDlg::RenameRow(int row)
{
    const CString oldName = m_listDemos.GetItemText(row, kName);
    for (;;) {
        CRenameDlg dialog;
        dialog.m_strDemoName = oldName;
        if (dialog.DoModal() != IDOK) return;
        const CString& newName = dialog.m_strDemoName;
        // A name with a separator would move the demo out of the game's folder.
        const bool plainName = newName.Find('\\') < 0 && newName.Find('/') < 0;
        if (plainName && MoveFile(DemoPath(oldName), DemoPath(newName))) {
            m_listDemos.SetItemText(row, kName, newName);
            return;
        }
        AfxMessageBox("Can't rename file. Probably the new filename already exist.");
    }
}
