#include "app/fragora_app.h"

#include <cstdio>

#include "db/kill_db.h"
#include "platform/single_instance.h"
#include "platform/window/fonts_icons.h"
#include "platform/window/message_box.h"
#include "settings/font_names.h"
#include "settings/program_folder.h"
#include "ui/fragora_dlg.h"
#include "ui/globals.h"

CFragoraApp theApp;

namespace {

// The folder is laid out on every start, so an installed program needs no set-up
// and a file the user removed comes back. What cannot be made is reported on the
// error output; the program then runs without it (no font, an empty readme) or
// says so itself (the database).
void PrepareProgramFolder(const CString& folder)
{
    for (const CString& problem : LayOutProgramFolder(folder, InstalledDataFolder())) {
        std::fprintf(stderr, "Fragora: %s\n", problem.GetString());
    }
}

}  // namespace

// Without the font the dialogs keep the platform's face; nothing is reported.
void UseProgramFont(const CString& fontPath)
{
    if (AddFontResource(fontPath) == 0) return;
    FontNames names{};
    if (ReadFontNames(fontPath, names) == 0) return;
    g_fontCaption.CreatePointFont(100, names.szFaceName);
    g_strDialogFace = names.szFaceName;
}

BOOL CFragoraApp::InitInstance()
{
    const CString folder = ProgramFolder();
    if (folder.IsEmpty()) {
        AfxMessageBox(
            "Fragora cannot find a folder for its files: neither FRAGORA_PROGRAM_DIR, "
            "XDG_DATA_HOME nor HOME is set.");
        return FALSE;
    }
    // One window per program folder: a second start brings the first one forward.
    SingleInstance instance(folder.str());
    if (!instance.IsFirst() && instance.AskFirstToShow()) return FALSE;
    PrepareProgramFolder(folder);
    KeepFileDialogMemoryIn(folder);
    g_strProgramDir = folder + "/";
    const CString fontPath = g_strProgramDir + kFontFileName;
    UseProgramFont(fontPath);
    {
        CFragoraDlg dialog;
        instance.OnShowRequest([&dialog] { dialog.SetForegroundWindow(); });
        g_pMainWnd = &dialog;
        dialog.DoModal();
        theKillDb.Close();
        RemoveFontResource(fontPath);
        g_pMainWnd = nullptr;
        instance.OnShowRequest({});
    }
    return FALSE;
}
