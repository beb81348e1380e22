// Message boxes, the folder browser and the save-file dialog. All may be called
// from any thread; off the user-interface thread they run there and the caller
// waits for the answer. Tests answer them through test_seams.h.
#pragma once

#include <optional>

#include "platform/text_string.h"
#include "platform/window/window_types.h"

// Shows `text` titled with the program file's base name, with the buttons and
// icon of `type` (no icon unless one is asked for), over the active dialog. A
// box without the question or information icon reports a failure and is
// written to the standard error as well.
// Returns IDOK, IDCANCEL, IDYES or IDNO.
int AfxMessageBox(const char* text, UINT type = MB_OK);

// Lets the user choose a folder, starting in `startFolder` (a Linux path; empty: the
// platform's choice); the chosen folder's path, or nothing on cancel.
std::optional<CString> BrowseForFolder(const char* title, const CString& startFolder = "");

// Qt's file dialogs remember their folders, history and size in a settings file of the
// toolkit's own (QtProject.conf); it is kept in `folder` instead of the user's configuration
// folder, so that a program that keeps its files in one folder writes nothing elsewhere.
void KeepFileDialogMemoryIn(const CString& folder);

// Lets the user choose a file to write. `proposedName` is a file name, offered in
// the folder last saved to (else the user's documents folder); `filter` names the
// kind, e.g. "CSV files (*.csv)", and `suffix` is added to a name typed without
// it. The dialog asks itself before it returns a file that exists. The chosen
// file's path, or nothing on cancel.
std::optional<CString> BrowseForSaveFile(const char* title, const CString& proposedName,
                                         const char* filter, const char* suffix);
