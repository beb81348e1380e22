// The options: game directory, default nickname and the two import switches,
// with a folder browser for the directory and the nickname rename.
#pragma once

#include "platform/text_string.h"
#include "ui/program_dialog.h"

class COptionsDlg : public CProgramDialog {
public:
    COptionsDlg();

    // Set by the opener, read back after IDOK; after a Save the directory ends
    // with a separator.
    BOOL m_bBackupLogFiles = FALSE;
    CString m_strDefaultNick;
    BOOL m_bJoinMultiple = FALSE;
    CString m_strSoldatDir;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter neither saves nor closes: only Save and Cancel end the dialog.
    void OnOK() override {}
    BOOL OnCommand(int id) override;

private:
    void OnSave();
    void OnBrowse();
    void OnRenameOldNick();
};
