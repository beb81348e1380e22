// The game's recorded demos (Demos\*.sdm below the game directory): listed
// newest first, played by starting the game, renamed and deleted.
#pragma once

#include "platform/text_string.h"
#include "ui/program_dialog.h"
#include "ui/sort_list_ctrl.h"

// Control ids of the demo player template.
enum DemoPlayerControl : int {
    IDC_RENAME = 3,
    IDC_DELETE = 1014,
    IDC_DEMOS = 1027,
};

class CDemoPlayerDlg : public CProgramDialog {
public:
    CDemoPlayerDlg();

    // The game directory, ending with a separator; set by the opener.
    CString m_strSoldatDir;
    CSortListCtrl m_listDemos;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter plays the demo at the selection mark; the dialog stays open.
    void OnOK() override;
    BOOL OnCommand(int id) override;
    LRESULT OnNotify(int id, int code) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void InsertColumns();
    void ListDemos();
    void OnPlay();
    void OnDelete();
    void OnRename();
    // The list's menu from the keyboard: the buttons' actions on the selected demos.
    void OnKeyboardMenu();
    void RenameRow(int row);
    bool IsSelected(int row) const;
    CString DemoPath(const CString& name) const;
};
