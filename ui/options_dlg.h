// The options: game directory, default nickname and the three import switches,
// with a folder browser for the directory and the nickname rename.
#pragma once

#include "platform/text_string.h"
#include "ui/program_dialog.h"

// Control ids of the options template.
enum OptionsControl : int {
    IDC_RENAME_OLD_NICK = 3,
    IDC_DEFAULT_NICK = 1015,
    IDC_SOLDAT_DIR = 1020,
    IDC_BROWSE = 1021,
    IDC_BACKUP_LOG_FILES = 1023,
    IDC_JOIN_MULTIPLE = 1024,
    IDC_SAVE = 1025,
    IDC_AUTO_IMPORT = 1026,
};

class COptionsDlg : public CProgramDialog {
public:
    COptionsDlg();

    // Set by the opener, read back after IDOK; after a Save the directory ends
    // with a separator. A directory that the user types begins with `~` for the home
    // folder, as in a shell.
    BOOL m_bBackupLogFiles = FALSE;
    CString m_strDefaultNick;
    BOOL m_bJoinMultiple = FALSE;
    BOOL m_bAutoImport = FALSE;
    CString m_strSoldatDir;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter neither saves nor closes: only Save and Cancel end the dialog.
    void OnOK() override {}
    BOOL OnCommand(int id) override;

private:
    // The directory box shows the directory as the Linux folder it is, and what it showed
    // when the dialog opened (a directory left so keeps the form the settings wrote).
    CString m_strShownSoldatDir;
    CString m_strSoldatDirShownAtOpening;

    void OnSave();
    void OnBrowse();
    void OnRenameOldNick();
};
