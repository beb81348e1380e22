// The queued test answers, as the window layer reads them.
#pragma once

#include <functional>
#include <optional>

#include "platform/window/test_seams.h"

std::optional<int> TakeMessageBoxAnswer();
void RecordMessageBox(const ShownMessageBox& shown);
std::function<void(CDialog&)> TakeDialogDriver();
// Outer empty: no answer queued; inner empty: the answer is "cancel".
std::optional<std::optional<CString>> TakeFolderAnswer();
void RecordFolderBrowser(const CString& title, const CString& startFolder);
std::optional<UINT> TakeMenuAnswer();
void RecordMenu(const std::vector<CString>& commands);
std::optional<std::optional<CString>> TakeSaveFileAnswer();
void RecordSaveFileDialog(const ShownSaveFileDialog& shown);

// On Qt's offscreen platform nobody can answer a window: a window that would
// wait for a user aborts with `what` instead.
void FailIfNobodyCanAnswer(const char* what);
