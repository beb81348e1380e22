/*
 * Finds the Linux file behind a Windows-style path. ToLinuxSeparators rewrites the text alone;
 * ResolvePath then walks the components against the disk and corrects their letter case, and
 * ShownPath and ResolveAbsolutePath build on its result. Nothing is cached: the environment and
 * the folders are read anew, so the same path can resolve differently later.
 */
#include "platform/windows_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/file_operations.h"

namespace {

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a link whose target is gone still counts as existing and
    // keeps its name.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The one entry of `folder` whose name matches `name` without regard to letter case;
// empty when none or more than one does.
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    // An empty folder means the start of a relative path, which is the current directory.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string match;
    int matches = 0;
    while (const dirent* entry = readdir(dir)) {
        // Reads on after the first match to notice a second: with a.txt and A.TXT in the folder,
        // neither is chosen. The name is copied because readdir may reuse its entry.
        if (EqualNoCase(entry->d_name, name) && ++matches == 1) match = entry->d_name;
    }
    closedir(dir);
    return matches == 1 ? match : std::string();
}

// Empty pieces are dropped, so "/a//b/" gives "a" and "b".
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// Turns the drive letter into the prefix's device link and every `\` into `/`.
std::string ToLinuxSeparators(const std::string& path)
{
    std::string unixPath;
    std::string rest = path;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        // The link names are lower case, hence the folding. "C:\Logs" leaves two slashes after the
        // colon, which SplitComponents collapses; "C:Logs" gives the same path.
        unixPath = WinePrefixPath() + "/dosdevices/" + FoldNameCase(path[0]) + ":/";
        rest = path.substr(2);
    }
    for (char& ch : rest) {
        if (ch == '\\') ch = '/';
    }
    return unixPath + rest;
}

}  // namespace

char FoldNameCase(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldNameCase(a[i]) != FoldNameCase(b[i])) return false;
    }
    return true;
}

std::string WinePrefixPath()
{
    if (const char* prefix = getenv("WINEPREFIX"); prefix && *prefix) return prefix;
    if (const char* home = getenv("HOME"); home && *home) return std::string(home) + "/.wine";
    return {};
}

std::string ResolvePath(const CString& path)
{
    const std::string unixPath = ToLinuxSeparators(path.str());
    if (unixPath.empty()) return {};
    std::string resolved = unixPath[0] == '/' ? "/" : "";
    bool searching = true;  // once a folder is missing, nothing below it can be found
    for (const std::string& component : SplitComponents(unixPath)) {
        // resolved is empty or ends in a slash, so joining needs no separator. The spelling as
        // written is tried first and wins over entries that differ in case.
        std::string candidate = resolved + component;
        if (searching && !Exists(candidate)) {
            const std::string match = FindNoCase(resolved, component);
            if (match.empty()) {
                searching = false;
            } else {
                candidate = resolved + match;
            }
        }
        resolved = candidate + "/";
    }
    // The loop ends each component with a slash; the last is removed unless the input had one. The
    // size test keeps the root "/" whole.
    if (resolved.size() > 1 && unixPath.back() != '/') resolved.pop_back();
    return resolved;
}

std::string ShownPath(const CString& path)
{
    const std::string resolved = ResolvePath(path);
    const std::string& written = path.str();
    if (written.size() < 2 || !std::isalpha(static_cast<unsigned char>(written[0])) ||
        written[1] != ':') {
        return resolved;
    }
    const std::string driveLink =
        WinePrefixPath() + "/dosdevices/" + FoldNameCase(written[0]) + ":";
    // With WINEPREFIX set to "/w/", the link text holds a double slash that ResolvePath has
    // collapsed; the texts differ, and the resolved path is returned as it is.
    if (resolved.compare(0, driveLink.size(), driveLink) != 0) return resolved;
    // Given nullptr, realpath allocates the result, which must be released with free.
    char* driveFolder = realpath(driveLink.c_str(), nullptr);
    if (!driveFolder) return resolved;
    std::string shown = driveFolder + resolved.substr(driveLink.size());
    free(driveFolder);
    return shown;
}

std::string ResolveAbsolutePath(const CString& path)
{
    std::string resolved = ResolvePath(path);
    // An empty path stays empty and does not become the current directory.
    if (!resolved.empty() && resolved[0] != '/') {
        resolved = GetCurrentDirectoryPath().str() + "/" + resolved;
    }
    return resolved;
}

bool HasTrailingSeparator(const CString& path)
{
    return !path.IsEmpty() && (path.str().back() == '\\' || path.str().back() == '/');
}
