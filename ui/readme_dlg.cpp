/*
 * Fills the help text box from the readme file during OnInitDialog and then posts a message to its
 * own window. PreTranslateMessage catches that message once initialisation is over, and clears the
 * selection and scrolls to the top there.
 */
#include "ui/readme_dlg.h"

#include <fstream>

#include "platform/window/controls.h"
#include "platform/windows_path.h"
#include "ui/globals.h"

namespace {

constexpr std::streamsize kMaxReadmeBytes = 10240;

// At most the first kMaxReadmeBytes of the file, up to a zero byte; empty when
// the file cannot be read.
CString ReadReadme(const CString& path)
{
    std::ifstream file(ResolvePath(path), std::ios::binary);
    if (!file) return CString();
    // The extra byte stays zero, so the text is terminated even when the file fills all 10240
    // bytes.
    char buffer[kMaxReadmeBytes + 1] = {};
    file.read(buffer, kMaxReadmeBytes);
    return CString(buffer);
}

}  // namespace

CReadmeDlg::CReadmeDlg() : CProgramDialog(145) {}

void CReadmeDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_README_TEXT, m_strReadmeText);
}

BOOL CReadmeDlg::OnInitDialog()
{
    CProgramDialog::OnInitDialog();
    // The names are joined without a separator, so g_strProgramDir must end with one.
    m_strReadmeText = ReadReadme(g_strProgramDir + "Readme.txt");
    UpdateData(FALSE);
    PostMessage(WM_README_RESETSEL);
    return TRUE;
}

BOOL CReadmeDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_README_RESETSEL) return CProgramDialog::PreTranslateMessage(msg);
    auto* text = static_cast<CEdit*>(GetDlgItem(IDC_README_TEXT));
    text->SetSel(0, 0);
    text->ScrollCaret();
    return TRUE;
}

LRESULT CReadmeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HELP) return 0;
    return CProgramDialog::WindowProc(message, wParam, lParam);
}
