/*
 * Starts small shell scripts through ShellExecute and checks what reaches them: the working
 * folder, the arguments and the exit code. Each script writes these to the file named by
 * FRAGORA_RECORD, and the test reads it back only after WaitForExit, when the record is complete.
 * PATH is changed for the whole test process to steer which programs are found, so the fixture
 * saves it and puts it back.
 */
#include "platform/shell_execute.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fake_wine_prefix.h"

namespace {

// Writes the folder it runs in and each argument in brackets to $FRAGORA_RECORD.
const char kRecorder[] =
    "#!/bin/sh\n"
    "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$FRAGORA_RECORD\"\n"
    "exit 3\n";

// The file needs its execute permission set by hand, since a plainly written file could not be
// started.
std::string WriteScript(const TempDir& dir, const std::string& name, const char* text)
{
    const std::string path = dir.write(name, text);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

class ShellExecuteTest : public testing::Test {
protected:
    void SetUp() override
    {
        // getenv gives null for an unset variable, which a std::string must not be built from, so
        // an empty text stands in.
        m_oldPath = getenv("PATH") ? getenv("PATH") : "";
        setenv("FRAGORA_RECORD", m_dir.file("record.txt").c_str(), 1);
        std::filesystem::create_directory(m_dir.file("work dir"));
    }
    void TearDown() override
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        unsetenv("FRAGORA_RECORD");
    }
    std::string Record() const { return TempDir::read(m_dir.file("record.txt")); }

    TempDir m_dir;
    std::string m_oldPath;
};

}  // namespace

TEST_F(ShellExecuteTest, ArgumentsArriveExactlyInTheGivenFolder)
{
    const std::string script = WriteScript(m_dir, "bin/record", kRecorder);
    LaunchedProcess process;
    // The arguments are chosen to change if a shell or a command line parser came between: a blank
    // inside, an empty one, a variable with a semicolon, and quotes. Each must come out as one
    // bracketed line, the empty one as [].
    const intptr_t result =
        ShellExecute(script.c_str(), {"-demo", "final match", "1", "", "$HOME;rm -rf x", "\"q\""},
                     m_dir.file("work dir").c_str(), &process);
    EXPECT_GT(result, 32);
    ASSERT_TRUE(process.WaitForExit(20000));
    // The recorder ends with 3, a value that neither success nor a failed start would give by
    // chance.
    EXPECT_EQ(process.ExitCode(), 3);
    EXPECT_EQ(Record(), m_dir.file("work dir") +
                            "\n[-demo]\n[final match]\n[1]\n[]\n[$HOME;rm -rf x]\n[\"q\"]\n");
}

TEST_F(ShellExecuteTest, ProgramsFoundOnThePath)
{
    WriteScript(m_dir, "bin/recorder", kRecorder);
    setenv("PATH", (m_dir.file("bin") + ":" + m_oldPath).c_str(), 1);
    LaunchedProcess process;
    EXPECT_GT(ShellExecute("recorder", {"a"}, "", &process), 32);
    ASSERT_TRUE(process.WaitForExit(20000));
    // An empty directory argument leaves the program in the folder of the test process.
    EXPECT_EQ(Record(), std::filesystem::current_path().string() + "\n[a]\n");
}

TEST_F(ShellExecuteTest, ExeFilesStartThroughWine)
{
    FakeWinePrefix prefix;
    prefix.writeOnC("Soldat/Soldat.exe", "MZ");
    // A recorder named wine is put first on the PATH, so it runs in place of a real Wine and shows
    // the command line that would have reached it.
    WriteScript(m_dir, "bin/wine", kRecorder);
    setenv("PATH", (m_dir.file("bin") + ":" + m_oldPath).c_str(), 1);
    LaunchedProcess process;
    EXPECT_GT(
        ShellExecute("C:\\Soldat\\SOLDAT.EXE", {"-demo", "x y", "1"}, "c:\\soldat\\", &process),
        32);
    ASSERT_TRUE(process.WaitForExit(20000));
    const std::string folder = prefix.path() + "/dosdevices/c:/Soldat";
    // The program argument is the host path with the letter case found on disk, Soldat.exe for
    // SOLDAT.EXE. The folder is compared in canonical form because pwd reports it with links
    // resolved, while the argument keeps the dosdevices path.
    EXPECT_EQ(Record(), std::filesystem::canonical(folder).string() + "\n[" + folder +
                            "/Soldat.exe]\n[-demo]\n[x y]\n[1]\n");
}

TEST_F(ShellExecuteTest, FailuresReportThirtyTwoOrLess)
{
    FakeWinePrefix prefix;
    prefix.writeOnC("Soldat/Soldat.exe", "MZ");
    const std::string script = WriteScript(m_dir, "bin/record", kRecorder);
    const std::string notExecutable = m_dir.write("plain.txt", "x");
    struct Case {
        const char* name;
        std::string file;
        std::string directory;
        std::string path;
        intptr_t expected;
    };
    // The codes follow Windows: 2 file not found, 3 path not found, 5 access denied, 27 no usable
    // association. Both .exe cases run with a PATH that holds no wine, so the missing file must be
    // reported ahead of the missing wine.
    const Case cases[] = {
        {"missing program", m_dir.file("bin/missing"), "", m_oldPath, 2},
        {"missing program on the path", "fragora-no-such-program", "", m_oldPath, 2},
        {"missing folder", script, m_dir.file("no folder"), m_oldPath, 3},
        {"missing .exe", "C:\\Soldat\\Missing.exe", "", m_dir.file("bin"), 2},
        {"no wine on the path", "C:\\Soldat\\Soldat.exe", "", m_dir.file("bin"), 27},
        {"not executable", notExecutable, "", m_oldPath, 5},
    };
    for (const Case& c : cases) {
        setenv("PATH", c.path.c_str(), 1);
        LaunchedProcess process;
        EXPECT_EQ(ShellExecute(c.file.c_str(), {}, c.directory.c_str(), &process), c.expected)
            << c.name;
        // After a failed start the process object stands for nothing: waiting reports no exit and
        // the exit code is -1.
        EXPECT_FALSE(process.WaitForExit(0)) << c.name;
        EXPECT_EQ(process.ExitCode(), -1) << c.name;
    }
}
