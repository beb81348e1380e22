// Renaming, deleting and testing files; the current directory.
#pragma once

#include "platform/text_string.h"
#include "platform/win_types.h"

// Renames a file or folder. Fails, as on Windows, when the target exists already
// (a change of letter case only, of the same file, is allowed).
BOOL MoveFile(const CString& from, const CString& to);
// Gives a file a new name in its own folder, for a caller whose new names are unique by
// themselves (such as a suffix with a number never used before). Fails when a file of
// exactly that name exists; another letter case of it is not looked for, since finding
// one means reading the whole folder, and a folder of a few ten thousand files then costs
// every rename milliseconds.
BOOL RenameBeside(const CString& from, const CString& newName);
// Deletes a file; a read-only one (see IsReadOnlyFile) is kept, as on Windows.
BOOL DeleteFile(const CString& path);
// True for any existing entry (file, folder, other).
bool FileExists(const CString& path);
// No write permission bit set, or not writable by this process (the read-only
// attribute of Windows; it holds for every user, root included). A file without any read
// permission bit is not read-only: it cannot be read at all.
bool IsReadOnlyFile(const CString& path);
// Whether this process may add, rename and remove entries of the folder that holds `path`
// (not so in a folder of another user's, or on a file system mounted read-only, for root
// too).
bool IsFolderOfFileWritable(const CString& path);
// The current directory as a Linux path, without a trailing separator; empty on failure.
CString GetCurrentDirectoryPath();
