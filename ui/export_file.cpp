/*
 * Proposes a dated name for an export and writes finished content to the path the user picks; the
 * two functions share no state, so the caller passes the name on.
 */
#include "ui/export_file.h"

#include "export/table_text.h"
#include "platform/atomic_file.h"
#include "platform/local_time.h"
#include "platform/window/message_box.h"

CString ExportFileName(const char* kind, const CString& player, const CString& opponent,
                       const char* suffix)
{
    CString name = kind;
    // Only the nicknames are cleaned; kind and suffix go in unchanged. "kills", "Major", no
    // opponent and "csv" give "kills-Major-2026-11-30.csv" on that day.
    if (!player.IsEmpty()) name += "-" + SafeFileNamePart(player);
    if (!opponent.IsEmpty()) name += "-vs-" + SafeFileNamePart(opponent);
    return name + "-" + CTime::GetCurrentTime().Format("%Y-%m-%d") + "." + suffix;
}

void SaveExportFile(const char* title, const CString& name, const char* filter, const char* suffix,
                    std::string_view content)
{
    const std::optional<CString> path = BrowseForSaveFile(title, name, filter, suffix);
    // Without a chosen path nothing is written and no message appears.
    if (!path) return;
    if (!WriteFileAtomically(*path, content)) {
        AfxMessageBox("Could not write the file ''" + *path +
                          "''.\n\nCheck that the folder exists and that you may write to it.",
                      MB_OK);
    }
}
