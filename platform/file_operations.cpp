#include "platform/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/windows_path.h"

namespace {

std::string LastComponentAsWritten(const CString& path)
{
    std::string text = path.str();
    while (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
    const size_t separator = text.find_last_of("\\/");
    return separator == std::string::npos ? text : text.substr(separator + 1);
}

std::string ParentOf(const std::string& path)
{
    const size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // NOTE: some file systems lack the no-replace rename; a hard link fails on an
    // existing target just the same (files only).
    if (link(from.c_str(), to.c_str()) != 0) return false;
    if (unlink(from.c_str()) == 0) return true;
    unlink(to.c_str());
    return false;
}

}  // namespace

BOOL MoveFile(const CString& from, const CString& to)
{
    const std::string source = ResolvePath(from);
    std::string target = ResolvePath(to);
    if (target == source) {
        // The target found the source itself, without regard to case: a change of case.
        target = ParentOf(source) + LastComponentAsWritten(to);
        if (target == source) return FALSE;
    }
    return RenameNoReplace(source, target) ? TRUE : FALSE;
}

BOOL RenameBeside(const CString& from, const CString& newName)
{
    const std::string source = ResolvePath(from);
    return RenameNoReplace(source, ParentOf(source) + LastComponentAsWritten(newName)) ? TRUE
                                                                                       : FALSE;
}

BOOL DeleteFile(const CString& path)
{
    if (IsReadOnlyFile(path)) return FALSE;
    const std::string target = ResolvePath(path);
    return unlink(target.c_str()) == 0 ? TRUE : FALSE;
}

bool IsReadOnlyFile(const CString& path)
{
    const std::string target = ResolvePath(path);
    struct stat info;
    if (stat(target.c_str(), &info) != 0) return false;
    // A file that nobody may read is not read-only but unreadable; whoever opens it learns so,
    // instead of passing it over as a file that is merely protected.
    if ((info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0) return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0;
}

bool IsFolderOfFileWritable(const CString& path)
{
    const std::string target = ResolvePath(path);
    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : target.substr(0, std::max<size_t>(slash, 1));
    // Asked with the process's effective rights, which are what a rename or a delete meets.
    return faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

bool FileExists(const CString& path)
{
    struct stat info;
    return lstat(ResolvePath(path).c_str(), &info) == 0;
}

CString GetCurrentDirectoryPath()
{
    char* path = getcwd(nullptr, 0);
    if (!path) return CString();
    CString result(path);
    free(path);
    return result;
}
