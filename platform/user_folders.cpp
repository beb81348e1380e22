/*
 * Works out the home folder from the environment or the account database, swaps a leading `~` for
 * it, and reads the program's folder from /proc; a failed lookup ends in an empty string or the
 * unchanged path.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

CString HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // A service or a cleaned environment may start the program without HOME.
    return AccountHomeFolder();
}

CString AccountHomeFolder()
{
    const passwd* account = getpwuid(getuid());
    return account && account->pw_dir ? CString(account->pw_dir) : CString();
}

CString WithHomeFolderExpanded(const CString& path)
{
    // Another account's form, such as `~other/logs`, doesn't match and stays as typed.
    if (path != "~" && path.Left(2) != "~/") return path;
    const CString home = HomeFolder();
    if (home.IsEmpty()) return path;
    // A home of "/" would give "//soldat".
    return (home == "/" ? CString() : home) + path.Mid(1);
}

CString ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().string().c_str();
}
