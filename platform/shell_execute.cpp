/*
 * Turns a file name, arguments and a folder into an argument vector for LaunchProgram. The folder
 * is checked first; then a name ending in .exe is resolved, checked and put behind `wine`, while
 * other names go on without a check here. A failed check returns its own launch_result code before
 * anything is started.
 */
#include "platform/shell_execute.h"

#include <sys/stat.h>

#include "platform/process_launch.h"
#include "platform/windows_path.h"

namespace {

bool EndsWithExe(const std::string& file)
{
    // The size test comes first because size() - 4 would wrap around for a shorter name.
    return file.size() >= 4 && EqualNoCase(std::string_view(file).substr(file.size() - 4), ".exe");
}

bool HasSeparator(const std::string& file)
{
    return file.find_first_of("\\/") != std::string::npos;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

intptr_t ShellExecute(const CString& file, const std::vector<CString>& arguments,
                      const CString& directory, LaunchedProcess* process)
{
    std::string folder;
    if (!directory.IsEmpty()) {
        folder = ResolveAbsolutePath(directory);
        if (!IsFolder(folder)) return launch_result::kPathNotFound;
    }
    std::vector<std::string> argv;
    if (EndsWithExe(file.str())) {
        const std::string program = ResolveAbsolutePath(file);
        if (!IsFile(program)) return launch_result::kFileNotFound;
        argv = {"wine", program};
    } else {
        // A bare name such as `ls` stays as it is, for the PATH lookup.
        argv = {HasSeparator(file.str()) ? ResolveAbsolutePath(file) : file.str()};
    }
    for (const CString& argument : arguments) argv.push_back(argument.str());
    const intptr_t result = LaunchProgram(argv, folder, std::string(), process);
    // The .exe itself was found above, so what is missing is wine.
    if (argv[0] == "wine" && result == launch_result::kFileNotFound)
        return launch_result::kStarterNotFound;
    return result;
}
