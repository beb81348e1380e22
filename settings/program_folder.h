// The program's own folder: where it keeps its settings, database, font, readme,
// data source template and tool log, whatever folder it was started from.
#pragma once

#include <optional>
#include <vector>

#include "platform/text_string.h"

inline constexpr char kSettingsFileName[] = "Fragora.INI";
inline constexpr char kDatabaseFileName[] = "Fragora.MDB";
inline constexpr char kFontFileName[] = "Fragora.ttf";
inline constexpr char kReadmeFileName[] = "Readme.txt";

// FRAGORA_PROGRAM_DIR when set (a relative one is taken from the current directory),
// else $XDG_DATA_HOME/fragora when that is an absolute path, else
// ~/.local/share/fragora. A Linux path without a trailing separator; empty when no
// home folder can be found.
CString ProgramFolder();

// The data installed with the program: share/fragora beside the program file's bin/
// folder (in the build tree, the program's folder of the build has the same neighbour).
CString InstalledDataFolder();

// Makes `folder` and, unless a file is there already, its empty database (made from the
// schema). Returns why it could not; nothing when both are there.
std::optional<CString> MakeProgramDatabase(const CString& folder);

// Makes `folder` and whatever it lacks of the empty database (made from the schema; a
// file already there is never touched), the font and the readme (copied from
// `dataFolder`). Returns one sentence for each part that could not be made; empty when
// the folder is complete.
std::vector<CString> LayOutProgramFolder(const CString& folder, const CString& dataFolder);
