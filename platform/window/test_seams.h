// Seams for tests: a test says what the next answer is before the code under test
// asks, and reads afterwards what was shown. Queued answers are used in order.
// On Qt's offscreen platform a message box, modal dialog or folder browser with no
// answer queued aborts the program with a message naming it instead of waiting
// for a user who is not there.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/text_string.h"
#include "platform/window/window_types.h"

class CDialog;

struct ShownMessageBox {
    CString text;
    CString title;
    UINT icon;     // the type's MB_ICON* bits
    UINT buttons;  // the type's MB_OK / MB_YESNO ... bits
};

void SetNextMessageBoxAnswer(int answer);
// Every message box shown since the last call, oldest first.
std::vector<ShownMessageBox> TakeShownMessageBoxes();

// The next modal dialog runs `driver` once it is shown and waiting for input;
// the driver may set controls, click buttons or end the dialog. A dialog the
// driver leaves open keeps running until something ends it.
void SetNextDialogDriver(std::function<void(CDialog&)> driver);

// Runs `dialog` modally with `driver` and returns its result. A dialog the
// driver leaves open is cancelled afterwards, so a failed check cannot hang a test.
INT_PTR DriveModal(CDialog& dialog, std::function<void(CDialog&)> driver);

// The next folder browser returns `folder` (nothing: the user cancels).
void SetNextFolder(std::optional<CString> folder);
// The titles of the folder browsers shown since the last call.
std::vector<CString> TakeFolderBrowserTitles();
// The folders those browsers started in, in the same order.
std::vector<CString> TakeFolderBrowserStartFolders();

// The next context menu returns the command `id` (0: the user dismisses it).
void SetNextMenuChoice(UINT id);
// The command texts of the context menus shown since the last call, oldest first.
std::vector<std::vector<CString>> TakeShownMenus();

// The next save-file dialog returns `path` (nothing: the user cancels). A real
// dialog asks itself before it returns a file that exists; an answer queued
// here stands for a user who has agreed.
void SetNextSaveFile(std::optional<CString> path);
struct ShownSaveFileDialog {
    CString title;
    CString proposedName;
};
// The save-file dialogs shown since the last call.
std::vector<ShownSaveFileDialog> TakeSaveFileDialogs();

// Processes events until `condition` holds. FALSE when it still does not hold
// after a generous safety limit (a hung test fails instead of hanging).
bool ProcessEventsUntil(const std::function<bool()>& condition);
