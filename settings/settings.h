// The program's settings file: one section "FRAGORA" of a Windows INI file.
#pragma once

#include <functional>

#include "platform/text_string.h"

// Every field starts with the value used when its key is missing from the file.
struct Settings {
    CString strDefaultNick = "Major";
    CString strSoldatDir = "C:\\Games\\Soldat\\";
    int bJoinMultiple = 1;
    int bBackupLogFiles = 1;
    // The window imports on its own when the game writes to its kill logs.
    int bAutoImport = 0;
    int bFirstStart = 1;
    // Only ever read: never written back, shown or put into a message.
    CString strDbUser = "admin";
    CString strDbPassword = "morel_k7";
};

// Reads the file (missing file, section or key: the defaults). On a first start the game
// directory is not read: `firstStartCheck` sets it and saves the settings; without a check
// the fallback directory "C:\Soldat\" is taken and the settings are saved here.
void LoadSettings(Settings& settings, const CString& iniPath,
                  const std::function<void(Settings&)>& firstStartCheck);

// Writes the game directory, the three import switches and the default nickname, and marks
// the first start as done, all in one replacement of the file. False when the file could
// not be written; it then holds what it held before.
bool SaveSettings(const Settings& settings, const CString& iniPath);
