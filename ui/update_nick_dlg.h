// Renaming a nickname in every stored kill, as killer and as victim.
#pragma once

#include "platform/text_string.h"
#include "ui/program_dialog.h"

// Asks for the old and the new nickname (at most 64 characters each) and for a
// confirmation; ends with IDOK only when both are given and confirmed.
// Control ids of the rename template.
enum UpdateNickControl : int {
    IDC_NEW_NICK = 1029,
    IDC_OLD_NICK = 1030,
};

class CUpdateNickDlg : public CProgramDialog {
public:
    CUpdateNickDlg();

    CString m_strNewNick;
    CString m_strOldNick;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

// Renames the old nickname to the new one in every kill through theKillDb (RenameNick)
// and tells the user how it went, with the number of kills that held the old nickname.
// Runs on any thread.
void RenameNickInKills(const CString& newNick, const CString& oldNick);
