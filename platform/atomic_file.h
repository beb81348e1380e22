// Whole-file writes that never leave a half-written file behind.
//
// The new content goes into a temporary file in the same folder, is flushed to the
// disk, and only then renamed over the old file in one step. A full disk, a write
// error or a crash at any moment leaves either the old file whole or the new one
// whole; the temporary file is removed on failure. A file that existed keeps its
// permission bits (and its owner, where the process may set it); a new one gets the
// usual bits of the process's umask. A symbolic link is followed: its target is
// replaced and the link stays.
// File names may be Windows-style or Linux paths (see windows_path.h).
#pragma once

#include <string_view>

#include "platform/text_string.h"

// Streams a file's new content; nothing is visible at `path` before Commit. A writer
// that is destroyed or discarded without a successful Commit removes its temporary file.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile() { Discard(); }
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file beside `path`. False when the folder cannot take it.
    bool Open(const CString& path);
    // False once any write has failed (a full disk, for one); later writes do nothing.
    bool Write(std::string_view bytes);
    // Flushes, renames over the target and flushes the folder. False when anything of
    // the write failed; the old file is then untouched.
    bool Commit();
    // Drops the new content; the old file stays as it is.
    void Discard();

private:
    int m_fd = -1;
    bool m_bFailed = false;
    std::string m_target;     // the file that Commit replaces, links followed
    std::string m_temporary;  // the temporary file while it exists
};

// Replaces the whole file with `content` through CAtomicFile.
bool WriteFileAtomically(const CString& path, std::string_view content);
