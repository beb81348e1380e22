#include "ui/rename_dlg.h"

CRenameDlg::CRenameDlg() : CProgramDialog(141) {}

void CRenameDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_DEMO_NAME, m_strDemoName);
}

void CRenameDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_strDemoName.IsEmpty()) return;
    // The game takes the demo name as one word of its command line.
    m_strDemoName.Replace(' ', '_');
    UpdateData(FALSE);
    EndDialog(IDOK);
}
