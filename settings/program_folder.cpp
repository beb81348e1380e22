/*
 * Decides where the program's folder lies and fills it with what it lacks. `ProgramFolder` and
 * `InstalledDataFolder` only work out paths, while `LayOutProgramFolder` changes the disk:
 * `MakeProgramDatabase` makes the folder and the database first, then `CopyIfMissing` adds the
 * font and the readme, which need that folder. Failures are collected as sentences, so one missing
 * part does not hide another.
 */
#include "settings/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "db/kill_schema.h"
#include "platform/atomic_file.h"
#include "platform/user_folders.h"

namespace fs = std::filesystem;

namespace {

// An unset variable gives the same empty text as one set to nothing, so callers need to test only
// `IsEmpty`.
CString Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? CString(value) : CString();
}

// The length test keeps the root: `/data//` becomes `/data`, while `/` stays as it is.
CString WithoutTrailingSeparators(CString path)
{
    while (path.GetLength() > 1 && path.Right(1) == "/") path = path.Left(path.GetLength() - 1);
    return path;
}

// Folders made for the program are private to the user, as the per-user data folder
// itself should be: the settings may hold the database password.
bool MakePrivateFolders(const fs::path& folder, std::error_code& error)
{
    // A folder that exists already keeps its permissions; only those made below are restricted.
    if (fs::is_directory(folder, error)) return true;
    // Missing parents are made first. The root is its own parent, so the comparison with `folder`
    // ends the recursion there.
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !MakePrivateFolders(folder.parent_path(), error)) {
        return false;
    }
    // `create_directory` also returns false, without an error, when the folder has appeared in the
    // meantime, so `error` has to be tested too.
    if (!fs::create_directory(folder, error) && error) return false;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    return !error;
}

// Written whole through a temporary file, so an interrupted start never leaves a half
// file that a later start would take as laid out.
bool CopyIfMissing(const fs::path& from, const fs::path& to, std::error_code& error)
{
    // An existing target counts as success and keeps its content, including changes made to it
    // since it was copied.
    if (fs::exists(to, error) || error) return !error;
    std::ifstream source(from, std::ios::binary);
    std::ostringstream content;
    content << source.rdbuf();
    if (!source || !WriteFileAtomically(to.c_str(), content.view())) {
        // The state of `source` tells the causes apart: it has failed when the file could not be
        // opened, otherwise the write went wrong.
        error = std::make_error_code(source ? std::errc::io_error
                                            : std::errc::no_such_file_or_directory);
        return false;
    }
    return true;
}

}  // namespace

CString ProgramFolder()
{
    const CString chosen = Environment("FRAGORA_PROGRAM_DIR");
    if (!chosen.IsEmpty()) {
        std::error_code error;
        const fs::path absolute = fs::absolute(chosen.str(), error);
        return WithoutTrailingSeparators(error ? chosen : CString(absolute.string().c_str()));
    }
    // A relative data home is not meant to be used at all.
    const CString dataHome = Environment("XDG_DATA_HOME");
    if (dataHome.Left(1) == "/") return WithoutTrailingSeparators(dataHome) + "/fragora";
    const CString home = HomeFolder();
    if (home.IsEmpty()) return {};
    return WithoutTrailingSeparators(home) + "/.local/share/fragora";
}

CString InstalledDataFolder()
{
    const CString programs = ExecutableFolder();
    if (programs.IsEmpty()) return {};
    // From `/opt/app/bin`, `parent_path` gives `/opt/app`, and the result is
    // `/opt/app/share/fragora`.
    return CString(fs::path(programs.str()).parent_path().string().c_str()) + "/share/fragora";
}

std::optional<CString> MakeProgramDatabase(const CString& folder)
{
    const fs::path target(folder.str());
    std::error_code error;
    if (!MakePrivateFolders(target, error))
        return "Cannot make the folder " + folder + ": " + error.message().c_str();
    const fs::path database = target / kDatabaseFileName;
    if (CreateKillDatabase(database.string().c_str()) == DatabaseCreation::Failed) {
        return CString("Cannot make the empty database ") + database.c_str() +
               " (is the ODBC driver SQLite3 installed?)";
    }
    return std::nullopt;
}

std::vector<CString> LayOutProgramFolder(const CString& folder, const CString& dataFolder)
{
    std::vector<CString> problems;
    const fs::path target(folder.str());
    std::error_code error;
    if (const std::optional<CString> problem = MakeProgramDatabase(folder)) {
        problems.push_back(*problem);
        // Without the folder nothing else can be put in it.
        if (!fs::is_directory(target, error)) return problems;
    }
    for (const char* name : {kFontFileName, kReadmeFileName}) {
        const fs::path source = fs::path(dataFolder.str()) / name;
        // A failed copy is noted and the loop goes on, so the readme is still tried when the font
        // is missing.
        if (!CopyIfMissing(source, target / name, error)) {
            problems.push_back(CString("Cannot copy ") + source.c_str() + " to " + folder + ": " +
                               error.message().c_str());
        }
    }
    return problems;
}
