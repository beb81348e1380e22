#include "app/command_line.h"

#include <string_view>

#include "app/program_folder.h"

namespace {

std::string Usage(std::string_view programName)
{
    return "Usage: " + std::string(programName) + " [--help | --version]\n";
}

std::string Help(std::string_view programName)
{
    const CString folder = ProgramFolder();
    return Usage(programName) +
           "\nFragora imports the kill logs of the game Soldat into its database and shows\n"
           "weapon statistics and top enemies for a chosen player and time range.\n"
           "\nOptions:\n"
           "  --help     show this help and end\n"
           "  --version  show the version and end\n"
           "\nIts settings, database, font and readme are kept in its folder:\n"
           "$FRAGORA_PROGRAM_DIR when set, else $XDG_DATA_HOME/fragora, else\n"
           "~/.local/share/fragora (here: " +
           (folder.IsEmpty() ? std::string("none, HOME is not set") : folder.str()) + ").\n";
}

bool IsOption(std::string_view argument)
{
    return argument == "--help" || argument == "--version";
}

// What is wrong with arguments that are not one known option.
std::string Complaint(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (IsOption(argument)) continue;
        const char* what = argument.starts_with("-") ? "unknown option" : "unexpected argument";
        return std::string(what) + " '" + std::string(argument) + "'";
    }
    return "one option at most";
}

}  // namespace

CommandLineOutcome ReadCommandLine(int argc, const char* const* argv)
{
    if (argc <= 1) return {};
    const std::string programName = argv[0];
    const std::string_view option = argv[1];
    if (argc == 2 && option == "--help") return {false, 0, Help(programName), {}};
    if (argc == 2 && option == "--version") return {false, 0, "Fragora " FRAGORA_VERSION "\n", {}};
    return {false,
            2,
            {},
            programName + ": " + Complaint(argc, argv) + "\n" + Usage(programName) + "Try '" +
                programName + " --help'.\n"};
}
