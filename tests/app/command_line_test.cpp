// The program file started as a user starts it: its options and their exit status,
// and a start without a display, all without a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace {

// What one run left behind: the exit status as the shell passes it on, or -1 when the shell itself
// did not exit normally, and the texts written to standard output and standard error.
struct ProgramRun {
    int status;
    std::string output;
    std::string error;
};

// Starts the program from an empty folder with `environment` (assignments for env) and
// `arguments`; nothing may be written into that folder.
ProgramRun StartProgram(const std::string& environment, const std::string& arguments)
{
    // The output files go to the data folder, since in the current one they would count as written
    // by the program.
    TempDir current, data;
    // env handles its -u options before the assignments, so `environment` can set DISPLAY again
    // after it was removed. The && keeps the program from starting anywhere but in the empty
    // folder.
    const std::string command =
        "cd '" + current.path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
        "-u QT_QPA_PLATFORM -u FRAGORA_PROGRAM_DIR XDG_DATA_HOME='" + data.path() + "' " +
        environment + " '" FRAGORA_PROGRAM "' " + arguments + " > '" + data.file("out") + "' 2> '" +
        data.file("err") + "'";
    // system() returns a wait status, from which the exit status has to be unpacked.
    const int status = std::system(command.c_str());
    ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(data.file("out")),
                   TempDir::read(data.file("err"))};
    // rmdir removes only an empty folder, so its success shows that nothing was left there.
    EXPECT_EQ(std::system(("rmdir '" + current.path() + "'").c_str()), 0)
        << "the program wrote into its current directory";
    return run;
}

TEST(CommandLine, OptionsPrintAndEndWithoutAWindow)
{
    // Qt's own options around the program's are passed over, values and all.
    for (const char* arguments : {"--help", "-h", "-style Fusion -h", "-reverse --help"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun help = StartProgram("", arguments);
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.output.find("Usage: "), std::string::npos) << help.output;
        EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;
        EXPECT_NE(help.output.find("-style"), std::string::npos) << help.output;
        EXPECT_EQ(help.error, "");
    }
    for (const char* arguments : {"--version", "--style=Fusion --version"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun version = StartProgram("", arguments);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.output, "Fragora " FRAGORA_VERSION "\n");
        EXPECT_EQ(version.error, "");
    }
}

TEST(CommandLine, AnythingElseIsAUsageErrorWithStatusTwo)
{
    // Qt options that pass elsewhere fail here once misused: -style without its value, -reverse
    // with one. A wrong option also wins over a valid --version, which then prints nothing.
    const struct {
        const char* arguments;
        const char* complaint;
    } cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"-help", "unknown option '-help'"},
        {"somefile", "unexpected argument 'somefile'"},
        {"-style Fusion somefile", "unexpected argument 'somefile'"},
        {"-reverse=yes", "unknown option '-reverse=yes'"},
        {"-style", "option '-style' needs a value"},
        {"--help --version", "one of -h, --help and --version at most"},
        {"--version --bogus", "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // DISPLAY is set so that an unset one cannot account for the failure; status 2 also
        // differs from the 1 expected without a display.
        const ProgramRun run = StartProgram("DISPLAY=:99", c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.error.find(c.complaint), std::string::npos) << run.error;
        EXPECT_NE(run.error.find("Usage: "), std::string::npos) << run.error;
    }
}

TEST(CommandLine, WithoutADisplayTheProgramSaysSoAndFails)
{
    // The arguments are valid, so the run gets past the usage check and fails for want of a
    // display.
    const ProgramRun run = StartProgram("", "-style Fusion");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error.find("found no display"), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("xvfb-run"), std::string::npos) << run.error;
}

}  // namespace
