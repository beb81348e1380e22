// CFileFind: the entries of one folder matching a name pattern.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/local_time.h"
#include "platform/text_string.h"
#include "platform/win_types.h"

// Usage, as with the original framework:
//   CFileFind find;
//   BOOL more = find.FindFile(pattern);
//   while (more) { more = find.FindNextFile(); ... find.GetFileName() ... }
// Wildcards `*` and `?` are allowed in the last component only and match without
// regard to letter case. Entries come sorted by name (byte order), "." and ".."
// included when the pattern matches them, so runs are repeatable.
// Whether a name matches a pattern of `*` and `?` wildcards, without regard to letter case.
bool NameMatchesPattern(const CString& pattern, const CString& name);

class CFileFind {
public:
    // Lists the folder; TRUE when at least one entry matches. No entry is current yet.
    BOOL FindFile(const CString& pattern);
    // Makes the next entry current; non-zero while more entries follow it.
    BOOL FindNextFile();
    void Close();

    // About the current entry.
    CString GetFileName() const;
    // The name without its last extension ("match.sdm" -> "match").
    CString GetFileTitle() const;
    // The folder part of the pattern as given + the name (Windows paths stay Windows paths).
    CString GetFilePath() const;
    BOOL IsDots() const;
    BOOL IsDirectory() const;
    // No write permission bit, or not writable by this process (see IsReadOnlyFile).
    BOOL IsReadOnly() const;
    // Neither a regular file nor a folder: sockets, devices, fifos, dangling links.
    BOOL IsSystem() const;
    uint64_t GetLength() const;
    BOOL GetLastWriteTime(CTime& time) const;
    // The last write in nanoseconds since 1970, as finely as the file system keeps it: which
    // of two logs the game wrote last, when both changed within the same second.
    std::int64_t GetLastWriteNanoseconds() const;

private:
    struct Entry {
        CString name;
        bool directory = false;
        bool readOnly = false;
        bool system = false;
        uint64_t length = 0;
        time_t lastWrite = 0;
        std::int64_t lastWriteNanoseconds = 0;
    };
    const Entry* Current() const;

    CString m_folderAsGiven;
    std::vector<Entry> m_entries;
    size_t m_next = 0;  // index of the entry FindNextFile makes current
};
