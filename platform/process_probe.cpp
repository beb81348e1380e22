#include "platform/process_probe.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/file_operations.h"
#include "platform/windows_path.h"

namespace {

namespace fs = std::filesystem;

bool Inside(const fs::path& path, const std::string& folder)
{
    const std::string text = path.string();
    return text.size() > folder.size() && text.compare(0, folder.size(), folder) == 0 &&
           text[folder.size()] == '/';
}

// Links resolved as far as the path exists (the Wine prefix's drive letters are links).
std::string CanonicalText(const fs::path& path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? std::string() : canonical.string();
}

// The first word of a process's command line.
std::string ProgramWord(const std::string& process)
{
    std::ifstream in(process + "/cmdline", std::ios::binary);
    std::string program;
    std::getline(in, program, '\0');
    return program;
}

// The program a command line names, as a Linux path: a Windows path (with a drive letter or
// backslashes) through the prefix, a relative one from the process's working folder.
fs::path ProgramPath(const std::string& process, std::string program)
{
    const bool drive = program.size() >= 2 &&
                       std::isalpha(static_cast<unsigned char>(program[0])) && program[1] == ':';
    if (drive) return ResolvePath(CString(program));
    for (char& ch : program) {
        if (ch == '\\') ch = '/';
    }
    if (program.front() == '/') return program;
    std::error_code error;
    const fs::path cwd = fs::read_symlink(process + "/cwd", error);
    if (error) return {};
    // A relative name is a program of the working folder only when that folder holds such a
    // file: a shell or `tail` started there shows a bare name too. The game's folder is
    // found in any letter case, as Wine finds it.
    const fs::path path = cwd / program;
    return FileExists(CString(path.string())) ? path : fs::path();
}

bool RunsFrom(const std::string& process, const std::string& folder)
{
    std::error_code error;
    const fs::path executable = fs::read_symlink(process + "/exe", error);
    if (!error && Inside(executable, folder)) return true;
    const std::string program = ProgramWord(process);
    if (program.empty()) return false;
    const fs::path path = ProgramPath(process, program);
    return !path.empty() && (Inside(path, folder) || Inside(CanonicalText(path), folder));
}

}  // namespace

bool ProgramRunsFrom(const CString& folder)
{
    std::string root = CanonicalText(ResolveAbsolutePath(folder));
    if (root.empty()) return false;
    if (root == "/") root.clear();
    DIR* processes = opendir("/proc");
    if (!processes) return false;
    const std::string self = std::to_string(getpid());
    bool found = false;
    while (const dirent* entry = readdir(processes)) {
        const std::string id = entry->d_name;
        if (id.empty() || !std::isdigit(static_cast<unsigned char>(id[0])) || id == self) continue;
        if (RunsFrom("/proc/" + id, root)) {
            found = true;
            break;
        }
    }
    closedir(processes);
    return found;
}
