#include "app/fragora_app.h"

#include "app/font_names.h"
#include "app/globals.h"
#include "db/kill_db.h"
#include "platform/file_operations.h"
#include "platform/window/fonts_icons.h"
#include "ui/fragora_dlg.h"

CFragoraApp theApp;

namespace {

CString ProgramDirectory()
{
    CString directory = GetCurrentDirectoryPath();
    // A current directory that cannot be read (removed under the program) is
    // still the current directory when named relatively.
    if (directory.IsEmpty()) directory = ".";
    return directory + "\\";
}

// Without the font the dialogs keep the platform's face; nothing is reported.
void UseProgramFont(const CString& fontPath)
{
    if (AddFontResource(fontPath) == 0) return;
    FontNames names{};
    if (ReadFontNames(fontPath, names) == 0) return;
    g_fontCaption.CreatePointFont(100, names.szFaceName);
    g_strDialogFace = names.szFaceName;
}

}  // namespace

BOOL CFragoraApp::InitInstance()
{
    g_strProgramDir = ProgramDirectory();
    const CString fontPath = g_strProgramDir + "Fragora.ttf";
    UseProgramFont(fontPath);
    {
        CFragoraDlg dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        theKillDb.Close();
        RemoveFontResource(fontPath);
        m_pMainWnd = nullptr;
    }
    return FALSE;
}
