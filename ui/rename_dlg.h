// Asks for a demo's new name; blanks become underscores.
#pragma once

#include "platform/text_string.h"
#include "ui/program_dialog.h"

constexpr int IDC_DEMO_NAME = 1028;  // the name box

class CRenameDlg : public CProgramDialog {
public:
    CRenameDlg();

    CString m_strDemoName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // An empty name keeps the dialog open.
    void OnOK() override;
};
