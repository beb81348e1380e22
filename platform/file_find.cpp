/*
 * Lists a folder in one go and then steps through the result. FindFile splits the pattern into
 * folder and name part, reads and sorts the matching entries and keeps their details; FindNextFile
 * only moves an index over that list. The getters go through Current, so they describe the folder
 * as it was when FindFile ran, and give empty, zero or FALSE values while no entry is current.
 */
#include "platform/file_find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/file_operations.h"
#include "platform/windows_path.h"

namespace {

// `*` any run of characters, `?` any one character, the rest without regard to case.
bool MatchesWildcard(const char* pattern, const char* name)
{
    // Going back to the last star is enough, since an earlier one has already matched its part.
    // With "*ab" and "aab" the b fails on the second a; the star then takes one character more and
    // "ab" matches the rest.
    const char* star = nullptr;  // last `*` seen, to backtrack to
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern && (*pattern == '?' || FoldNameCase(*pattern) == FoldNameCase(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// Length of the folder part including its separator: 8 for "C:\logs\*.log", 2 for "C:*.log", 0 for
// "*.log".
size_t FolderLength(const std::string& pattern)
{
    const size_t separator = pattern.find_last_of("\\/");
    if (separator != std::string::npos) return separator + 1;
    // "C:name" is relative to the drive's root
    return (pattern.size() >= 2 && pattern[1] == ':') ? 2 : 0;
}

}  // namespace

bool NameMatchesPattern(const CString& pattern, const CString& name)
{
    return MatchesWildcard(pattern.GetString(), name.GetString());
}

BOOL CFileFind::FindFile(const CString& pattern)
{
    // Dropping the old list first means that a folder that cannot be opened leaves no entries of
    // an earlier search behind.
    Close();
    const std::string& text = pattern.str();
    const size_t folderLength = FolderLength(text);
    m_folderAsGiven = CString(text.substr(0, folderLength));
    // A pattern that ends in a separator leaves this empty, which matches no name.
    const std::string namePattern = text.substr(folderLength);
    std::string folder = m_folderAsGiven.IsEmpty() ? "." : ResolvePath(m_folderAsGiven);
    if (folder.back() != '/') folder += '/';

    DIR* dir = opendir(folder.c_str());
    if (!dir) return FALSE;
    while (const dirent* item = readdir(dir)) {
        if (!MatchesWildcard(namePattern.c_str(), item->d_name)) continue;
        Entry entry;
        entry.name = item->d_name;
        const std::string path = folder + item->d_name;
        struct stat info;
        // stat follows links, so a link to a folder counts as a folder. When it fails, length and
        // times stay 0.
        if (stat(path.c_str(), &info) == 0) {
            entry.directory = S_ISDIR(info.st_mode);
            entry.system = !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode);
            entry.length = static_cast<uint64_t>(info.st_size);
            entry.lastWrite = info.st_mtime;
            // The cast comes before the multiplication so that the product is computed in 64 bits.
            entry.lastWriteNanoseconds =
                static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        } else {
            entry.system = true;  // a link to nowhere
        }
        entry.readOnly = IsReadOnlyFile(CString(path));
        m_entries.push_back(std::move(entry));
    }
    closedir(dir);
    // readdir promises no order.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return m_entries.empty() ? FALSE : TRUE;
}

BOOL CFileFind::FindNextFile()
{
    // With two entries the first call makes entry 0 current and returns TRUE, the second makes
    // entry 1 current and returns FALSE. The caller must therefore still handle the current entry
    // after a FALSE. Further calls stay on the last entry.
    if (m_next < m_entries.size()) ++m_next;
    return m_next < m_entries.size() ? TRUE : FALSE;
}

void CFileFind::Close()
{
    m_folderAsGiven.Empty();
    m_entries.clear();
    m_next = 0;
}

const CFileFind::Entry* CFileFind::Current() const
{
    // m_next is one past the current entry, and 0 means that FindNextFile has not run since the
    // search began.
    return (m_next > 0 && m_next <= m_entries.size()) ? &m_entries[m_next - 1] : nullptr;
}

CString CFileFind::GetFileName() const
{
    const Entry* entry = Current();
    return entry ? entry->name : CString();
}

CString CFileFind::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // A dot in first place does not start an extension, so ".profile" stays whole; "a.b.log"
    // becomes "a.b".
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetFilePath() const
{
    const Entry* entry = Current();
    return entry ? m_folderAsGiven + entry->name : CString();
}

BOOL CFileFind::IsDots() const
{
    const CString name = GetFileName();
    return (name == "." || name == "..") ? TRUE : FALSE;
}

BOOL CFileFind::IsDirectory() const
{
    const Entry* entry = Current();
    return (entry && entry->directory) ? TRUE : FALSE;
}

BOOL CFileFind::IsReadOnly() const
{
    const Entry* entry = Current();
    return (entry && entry->readOnly) ? TRUE : FALSE;
}

BOOL CFileFind::IsSystem() const
{
    const Entry* entry = Current();
    return (entry && entry->system) ? TRUE : FALSE;
}

uint64_t CFileFind::GetLength() const
{
    const Entry* entry = Current();
    return entry ? entry->length : 0;
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const
{
    const Entry* entry = Current();
    // The caller's time is left unchanged when no entry is current.
    if (!entry) return FALSE;
    time = CTime(entry->lastWrite);
    return TRUE;
}

std::int64_t CFileFind::GetLastWriteNanoseconds() const
{
    const Entry* entry = Current();
    return entry ? entry->lastWriteNanoseconds : 0;
}
