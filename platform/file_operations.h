// Renaming, deleting and testing files; the current directory.
#pragma once

#include "platform/text_string.h"
#include "platform/win_types.h"

// Renames a file or folder. Fails, as on Windows, when the target exists already
// (a change of letter case only, of the same file, is allowed).
BOOL MoveFile(const CString& from, const CString& to);
// Deletes a file; a read-only one (see IsReadOnlyFile) is kept, as on Windows.
BOOL DeleteFile(const CString& path);
// True for any existing entry (file, folder, other).
bool FileExists(const CString& path);
// No write permission bit set, or not writable by this process (the read-only
// attribute of Windows; it holds for every user, root included). A file without any read
// permission bit is not read-only: it cannot be read at all.
bool IsReadOnlyFile(const CString& path);
// The current directory as a Linux path, without a trailing separator; empty on failure.
CString GetCurrentDirectoryPath();
