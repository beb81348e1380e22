// The program's first start: find the game through its registry entry, offer to
// switch on the game's file logging, register the data source, save the settings.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/profile_file.h"
#include "platform/window/message_box.h"
#include "platform/windows_path.h"
#include "platform/wine_registry.h"
#include "ui/fragora_dlg.h"
#include "ui/globals.h"

namespace {

const char kFallbackSoldatDir[] = "C:\\Soldat\\";
// The registry is read into a buffer of this size: a longer value cannot be read.
constexpr int kRegistryValueBuffer = 260;
constexpr int kShortestSoldatDir = 5;
// Enough for the configuration tool to create the data source before the main
// window connects; the wait ends as soon as the tool has.
constexpr int kDataSourceWaitMs = 5000;

const char kNotFound[] =
    "Can't find Soldat directory in the registry.\n\nYou have to choose the directory manually "
    "in the options dialog to ensure that the KillLogs can be found.";
const char kNoWinePrefixBefore[] =
    "Soldat is not installed under Wine here: there is no Wine prefix ''";
const char kNoWinePrefixAfter[] =
    "''.\n\nPlease choose the folder of the game, or of a Soldat server, in the options dialog "
    "(button Options, then \"...\") so that Fragora finds the KillLogs.";
const char kFoundBefore[] = "The Soldat directory seems to be\n\n";
const char kFoundAfter[] =
    "\n\nPlease go to the options dialog if you want to change the Soldat directory manually.";
const char kLoggingOff[] =
    "File Logging is disabled in the soldat config. Only if file logging is enabled Fragora is "
    "able to calculate statistics.\n\nDo you want to enable file logging in Soldat now?";
const char kLoggingOn[] =
    "File logging enabled!\n\nYou probably will see no statistics because the logging was "
    "disabled before. You have to play Soldat once to create some kill data. After that you can "
    "start this tool and press the button ''import'' to see the results. It is important that "
    "you quit Soldat before you press the button ''import'' to avoid errors.";
const char kLoggingFailedBefore[] = "Can't enable file logging in ''";
const char kLoggingFailedAfter[] =
    "''.\n\nYou have to set file logging manually in the Soldat Config (''Config.exe'').";
const char kDataSourceFailed[] =
    "Could not add the desired data source in the windows system settings. This problem can "
    "occur when you have an older Windows version or not enough user rights to complete the "
    "operation.";

// An icon entry may name the icon's index after the file ("...\Soldat.exe,0");
// the index is no part of the directory.
void RemoveIconIndex(CString& value)
{
    const int comma = value.ReverseFind(',');
    if (comma < 0) return;
    CString index = value.Mid(comma + 1);
    if (index.Left(1) == "-") index = index.Mid(1);
    if (index.IsEmpty()) return;
    for (int i = 0; i < index.GetLength(); ++i) {
        if (index.GetAt(i) < '0' || index.GetAt(i) > '9') return;
    }
    value = value.Left(comma);
}

// The game directory that the game's icon entry names, or nothing when there is
// no entry or it cannot be a directory.
std::optional<CString> SoldatDirFromRegistry()
{
    CString value;
    if (!ReadClassesRootDefaultValue("Soldat\\DefaultIcon", value)) return std::nullopt;
    if (value.GetLength() >= kRegistryValueBuffer) return std::nullopt;
    // Only the name as the game's installer writes it is cut.
    value.Replace("Soldat.exe", "");
    value.Remove('"');
    RemoveIconIndex(value);
    if (!HasTrailingSeparator(value)) value += '\\';
    if (value.GetLength() < kShortestSoldatDir) return std::nullopt;
    return value;
}

// Without a Wine prefix there is no registry to look in, and no game under Wine.
CString GameNotFoundMessage()
{
    const std::string prefix = WinePrefixPath();
    std::error_code ignored;
    if (std::filesystem::is_directory(prefix, ignored)) return kNotFound;
    return (kNoWinePrefixBefore + prefix + kNoWinePrefixAfter).c_str();
}

// Without the game's file logging there are no kill logs to import.
void OfferFileLogging(const CString& soldatDir)
{
    const CString gameIni = soldatDir + "Soldat.INI";
    char logging[260];
    GetPrivateProfileString("GAME", "LOGGING", "", logging, sizeof logging, gameIni);
    if (std::strtol(logging, nullptr, 10) != 0) return;
    if (AfxMessageBox(kLoggingOff, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (WritePrivateProfileString("GAME", "LOGGING", "1", gameIni)) {
        AfxMessageBox(kLoggingOn, MB_ICONINFORMATION);
    } else {
        AfxMessageBox((kLoggingFailedBefore + ShownPath(gameIni) + kLoggingFailedAfter).c_str());
    }
}
const char kSettingsNotSaved[] = "Can't save the settings to ''";
const char kSettingsNotSavedTail[] =
    "Fragora.INI''.\n\nThe next start of Fragora will run these first-start steps again.";

}  // namespace

void CFragoraDlg::RunFirstStartCheck()
{
    if (const std::optional<CString> soldatDir = SoldatDirFromRegistry()) {
        m_settings.strSoldatDir = *soldatDir;
        // The settings keep the directory as the game's registry names it; the user is
        // shown the folder a Linux file manager finds it in.
        AfxMessageBox((kFoundBefore + ShownPath(*soldatDir) + kFoundAfter).c_str(),
                      MB_ICONINFORMATION);
        OfferFileLogging(*soldatDir);
    } else {
        AfxMessageBox(GameNotFoundMessage());
        m_settings.strSoldatDir = kFallbackSoldatDir;
    }
    LaunchedProcess tool;
    if (!DataSourceMayLeadHere()) {
        // The user keeps the data source where it leads.
    } else if (RegisterDataSource(&tool) > 32) {
        tool.WaitForExit(kDataSourceWaitMs);
    } else {
        AfxMessageBox(kDataSourceFailed);
    }
    if (!SaveSettings()) AfxMessageBox(kSettingsNotSaved + g_strProgramDir + kSettingsNotSavedTail);
}
