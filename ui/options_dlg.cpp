#include "ui/options_dlg.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/fragora_app.h"
#include "platform/user_folders.h"
#include "platform/window/message_box.h"
#include "platform/windows_path.h"
#include "ui/fragora_dlg.h"
#include "ui/globals.h"
#include "ui/update_nick_dlg.h"

namespace {

// Kill logs and demos are found by appending names to the directory, so it must
// end with a separator. A Linux path (one with slashes and no backslash, such as a
// folder chosen in the browser) gets a slash; a typed Windows path gets a backslash.
CString WithTrailingSeparator(const CString& path)
{
    if (HasTrailingSeparator(path)) return path;
    const bool linuxPath = path.Find('/') >= 0 && path.Find('\\') < 0;
    return path + (linuxPath ? '/' : '\\');
}

// The Soldat directory in the box when it is a folder, else the Wine prefix's drive C
// (where a game installed under Wine is), else the home folder.
CString BrowseStartFolder(const CString& soldatDir)
{
    std::error_code ignored;
    if (!soldatDir.IsEmpty()) {
        // Canonical, so a drive letter shows as the folder it stands for in the prefix.
        const auto folder = std::filesystem::canonical(ResolveAbsolutePath(soldatDir), ignored);
        if (std::filesystem::is_directory(folder, ignored)) return folder.c_str();
    }
    const std::string prefix = WinePrefixPath();
    if (!prefix.empty() && std::filesystem::is_directory(prefix + "/drive_c", ignored)) {
        return (prefix + "/drive_c").c_str();
    }
    return HomeFolder();
}

// The folder a directory setting stands for, as a Linux file manager finds it: a game
// under Wine at its place in the prefix. The separator at its end stays.
CString ShownFolder(const CString& soldatDir)
{
    if (soldatDir.IsEmpty()) return soldatDir;
    CString shown = ShownPath(soldatDir).c_str();
    if (HasTrailingSeparator(soldatDir) && !HasTrailingSeparator(shown)) shown += '/';
    return shown;
}

}  // namespace

COptionsDlg::COptionsDlg() : CProgramDialog(139) {}

BOOL COptionsDlg::OnInitDialog()
{
    m_strShownSoldatDir = ShownFolder(m_strSoldatDir);
    m_strSoldatDirShownAtOpening = m_strShownSoldatDir;
    return CProgramDialog::OnInitDialog();
}

void COptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_BACKUP_LOG_FILES, m_bBackupLogFiles);
    DDX_Text(pDX, IDC_DEFAULT_NICK, m_strDefaultNick);
    DDX_Check(pDX, IDC_JOIN_MULTIPLE, m_bJoinMultiple);
    DDX_Check(pDX, IDC_AUTO_IMPORT, m_bAutoImport);
    DDX_Text(pDX, IDC_SOLDAT_DIR, m_strShownSoldatDir);
}

BOOL COptionsDlg::OnCommand(int id)
{
    switch (id) {
        case IDC_SAVE:
            OnSave();
            return TRUE;
        case IDC_BROWSE:
            OnBrowse();
            return TRUE;
        case IDC_RENAME_OLD_NICK:
            OnRenameOldNick();
            return TRUE;
        default:
            return CProgramDialog::OnCommand(id);
    }
}

void COptionsDlg::OnSave()
{
    UpdateData(TRUE);
    if (m_strShownSoldatDir.IsEmpty()) {
        AfxMessageBox("Select Soldat directory first", MB_ICONINFORMATION);
        return;
    }
    if (m_strDefaultNick.IsEmpty()) {
        AfxMessageBox("Select default nick first", MB_ICONINFORMATION);
        return;
    }
    if (m_strShownSoldatDir != m_strSoldatDirShownAtOpening)
        m_strSoldatDir = WithHomeFolderExpanded(m_strShownSoldatDir);
    m_strSoldatDir = WithTrailingSeparator(m_strSoldatDir);
    m_strShownSoldatDir = ShownFolder(m_strSoldatDir);
    UpdateData(FALSE);
    EndDialog(IDOK);
}

void COptionsDlg::OnBrowse()
{
    const std::optional<CString> folder = BrowseForFolder(
        "Please select the folder where Soldat.exe is located:",
        BrowseStartFolder(WithHomeFolderExpanded(GetDlgItem(IDC_SOLDAT_DIR)->GetWindowText())));
    if (!folder || folder->IsEmpty()) return;
    // Only the directory box changes: what the user typed elsewhere stays.
    GetDlgItem(IDC_SOLDAT_DIR)->SetWindowText(WithTrailingSeparator(*folder));
}

void COptionsDlg::OnRenameOldNick()
{
    // The nickname as the dialog last read it, not what has been typed since.
    CUpdateNickDlg dialog;
    dialog.m_strOldNick = m_strDefaultNick;
    if (dialog.DoModal() != IDOK) return;
    // The main window runs it off this thread and refreshes its lists after it.
    auto& mainWindow = *static_cast<CFragoraDlg*>(g_pMainWnd);
    if (!mainWindow.StartNickRename(dialog.m_strNewNick, dialog.m_strOldNick)) {
        AfxMessageBox("The previous rename is still running. Please try again when it has ended.",
                      MB_ICONINFORMATION);
    }
}
