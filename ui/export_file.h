// Files the user exports from the main window (CSV views, chart pictures): their
// proposed names and the one way they are written.
#pragma once

#include <string_view>

#include "platform/text_string.h"

// "<kind>-<player>[-vs-<opponent>]-<yyyy-mm-dd>.<suffix>" with today's date; an
// empty player or opponent is left out, characters no file system takes become '_'.
CString ExportFileName(const char* kind, const CString& player, const CString& opponent,
                       const char* suffix);

// Asks where to save (proposing `name`; the dialog asks before it replaces a
// file) and writes `content` there atomically: the file is replaced whole or not
// at all. A failure is reported in a message box.
void SaveExportFile(const char* title, const CString& name, const char* filter, const char* suffix,
                    std::string_view content);
