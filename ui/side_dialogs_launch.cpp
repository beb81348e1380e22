// The main window's doors to the side dialogs: options, demos and the readme.
#include "platform/file_find.h"
#include "platform/window/message_box.h"
#include "platform/windows_path.h"
#include "ui/demo_player_dlg.h"
#include "ui/fragora_dlg.h"
#include "ui/globals.h"
#include "ui/options_dlg.h"
#include "ui/readme_dlg.h"

void CFragoraDlg::OnOptions()
{
    COptionsDlg dialog;
    dialog.m_bBackupLogFiles = m_settings.bBackupLogFiles;
    dialog.m_strSoldatDir = m_settings.strSoldatDir;
    dialog.m_strDefaultNick = m_settings.strDefaultNick;
    dialog.m_bJoinMultiple = m_settings.bJoinMultiple;
    dialog.m_bAutoImport = m_settings.bAutoImport;
    // Lives until the function returns, so it also spans the save and its message box.
    const SideDialogOpen open(*this);
    // Any other result, including -1 when the template cannot be loaded, leaves m_settings
    // untouched.
    if (dialog.DoModal() != IDOK) return;
    m_settings.bBackupLogFiles = dialog.m_bBackupLogFiles;
    m_settings.strSoldatDir = dialog.m_strSoldatDir;
    m_settings.strDefaultNick = dialog.m_strDefaultNick;
    m_settings.bJoinMultiple = dialog.m_bJoinMultiple;
    m_settings.bAutoImport = dialog.m_bAutoImport;
    // Runs once the new directory is in m_settings, and whether or not the save below succeeds.
    WatchKillLogs();
    if (!SaveSettings()) {
        AfxMessageBox("Can't save the settings to ''" + g_strProgramDir +
                      "Fragora.INI''.\n\nThe new settings hold until Fragora is closed.");
    }
}

void CFragoraDlg::OnReplay()
{
    CFileFind find;
    // The directory must end with a separator: "C:\Soldat\" gives "C:\Soldat\Demos\*.sdm", while
    // "C:\Soldat" would search "C:\SoldatDemos".
    if (!find.FindFile(m_settings.strSoldatDir + "Demos\\*.sdm")) {
        AfxMessageBox(
            ("No demos found in ''" + ShownPath(m_settings.strSoldatDir + "Demos") + "''.").c_str(),
            MB_ICONINFORMATION);
        return;
    }
    CDemoPlayerDlg dialog;
    dialog.m_strSoldatDir = m_settings.strSoldatDir;
    // Created only after the early return, so the message about missing demos appears without it.
    const SideDialogOpen open(*this);
    dialog.DoModal();
}

void CFragoraDlg::OnHelpRequest()
{
    CReadmeDlg dialog;
    dialog.DoModal();
}
