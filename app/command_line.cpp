/*
 * Sorts the command line in one pass, before Qt sees it, into options left to the toolkit, one
 * option of the program's own, and faults. ReadCommandLine asks FindToolkitOption about an
 * argument first and compares it with its own three names when that finds nothing. The outcome
 * carries texts and a status instead of printing or exiting, which main does with them. A fault
 * outranks a help or version request, and each of the two keeps the window from starting.
 */
#include "app/command_line.h"

#include <array>
#include <string_view>

#include "settings/program_folder.h"

namespace {

// The options every Qt program takes, which the toolkit reads itself; those
// marked take a value, as the next argument or after '='.
struct ToolkitOption {
    std::string_view name;
    bool takesValue;
};
constexpr std::array kToolkitOptions = {
    ToolkitOption{"style", true},
    ToolkitOption{"stylesheet", true},
    ToolkitOption{"widgetcount", false},
    ToolkitOption{"reverse", false},
    ToolkitOption{"qmljsdebugger", true},
    ToolkitOption{"platform", true},
    ToolkitOption{"platformpluginpath", true},
    ToolkitOption{"platformtheme", true},
    ToolkitOption{"plugin", true},
    ToolkitOption{"qwindowgeometry", true},
    ToolkitOption{"qwindowicon", true},
    ToolkitOption{"qwindowtitle", true},
    ToolkitOption{"session", true},
    ToolkitOption{"display", true},
    ToolkitOption{"geometry", true},
    ToolkitOption{"nograb", false},
    ToolkitOption{"dograb", false},
    ToolkitOption{"sync", false},
};

std::string Usage(std::string_view programName)
{
    return "Usage: " + std::string(programName) + " [-h | --help | --version] [Qt options]\n";
}

std::string Help(std::string_view programName)
{
    const CString folder = ProgramFolder();
    return Usage(programName) +
           "\nFragora imports the kill logs of the game Soldat into its database and shows\n"
           "weapon statistics and top enemies for a chosen player and time range.\n"
           "\nOptions:\n"
           "  -h, --help  show this help and end\n"
           "  --version   show the version and end\n"
           "\nThe options every Qt program takes are accepted too, for instance\n"
           "-style Fusion, -stylesheet FILE, -platform NAME, -reverse (see qt6options(7)).\n"
           "\nIts settings, database, font and readme are kept in its folder:\n"
           "$FRAGORA_PROGRAM_DIR when set, else $XDG_DATA_HOME/fragora, else\n"
           "~/.local/share/fragora (here: " +
           (folder.IsEmpty() ? std::string("none, HOME is not set") : folder.str()) + ").\n";
}

// Qt reads its options with one dash or two.
const ToolkitOption* FindToolkitOption(std::string_view argument, bool& valueAttached)
{
    if (!argument.starts_with("-")) return nullptr;
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    // "--platform=xcb" gives the name "platform" and an attached value. Without '=' the position
    // is npos, and substr then yields the whole argument as the name.
    const size_t equals = argument.find('=');
    valueAttached = equals != std::string_view::npos;
    const std::string_view name = argument.substr(0, equals);
    for (const ToolkitOption& option : kToolkitOptions) {
        // A switch with a value attached, such as "-reverse=1", matches no entry, so the caller
        // reports it as an unknown option.
        if (option.name == name && (option.takesValue || !valueAttached)) return &option;
    }
    return nullptr;
}

}  // namespace

CommandLineOutcome ReadCommandLine(int argc, const char* const* argv)
{
    const std::string programName = argc > 0 ? argv[0] : "fragora";
    std::string_view own;  // the program's own option, when one is given
    std::string complaint;
    bool displayNamed = false;
    // The loop ends at the first complaint, so the user is told of the leftmost fault.
    for (int i = 1; i < argc && complaint.empty(); ++i) {
        const std::string_view argument = argv[i];
        bool valueAttached = false;
        if (const ToolkitOption* option = FindToolkitOption(argument, valueAttached)) {
            if (option->name == "platform" || option->name == "display") displayNamed = true;
            if (!option->takesValue || valueAttached) continue;
            if (i + 1 < argc) {
                // The value is stepped over unread, whatever it looks like: in "-platform --help"
                // the second word is the platform's name and no help is shown.
                ++i;
                continue;
            }
            complaint = "option '" + std::string(argument) + "' needs a value";
        } else if (argument == "-h" || argument == "--help" || argument == "--version") {
            // Any second one is refused, even a repeat of the same: "--help --help" is a usage
            // error.
            if (own.empty()) {
                own = argument;
            } else {
                complaint = "one of -h, --help and --version at most";
            }
        } else {
            const char* what = argument.starts_with("-") ? "unknown option" : "unexpected argument";
            complaint = std::string(what) + " '" + std::string(argument) + "'";
        }
    }
    if (!complaint.empty()) {
        return {false,
                2,
                {},
                programName + ": " + complaint + "\n" + Usage(programName) + "Try '" + programName +
                    " --help'.\n"};
    }
    if (own == "--version") return {false, 0, "Fragora " FRAGORA_VERSION "\n", {}};
    if (!own.empty()) return {false, 0, Help(programName), {}};
    // The defaults of the struct already mean "start the window", so only the display flag has to
    // be carried over.
    CommandLineOutcome run;
    run.displayNamed = displayNamed;
    return run;
}
