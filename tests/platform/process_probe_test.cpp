#include "platform/process_probe.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QThread>

#include <filesystem>
#include <fstream>

#include "fake_wine_prefix.h"

namespace fs = std::filesystem;

namespace {

// A program that waits, started as the game's server or the game under Wine would be: its
// executable in the game folder, or any executable showing the game's program as the first
// word of its command line (as Wine shows a Windows program).
struct Started {
    const char* name;
    const char* script;  // run by sh in the game folder, with $1 the game folder
    bool game;           // taken for a program of the game folder
};

TEST(ProcessProbe, TellsAProgramOfTheGameFolderFromOthers)
{
    FakeWinePrefix prefix;
    const std::string game = prefix.onC("Soldat");
    fs::create_directories(game + "/logs/kills");
    fs::copy_file("/bin/sleep", game + "/soldatserver");
    std::ofstream(game + "/Soldat.exe") << "MZ";
    const Started programs[] = {
        {"native server", "exec \"$1/soldatserver\" 60", true},
        {"Windows path", "exec -a 'C:\\Soldat\\Soldat.exe' sleep 60", true},
        {"path relative to its folder", "exec -a soldat.exe sleep 60", true},
        {"a program by a bare name, started in the folder", "exec -a tail sleep 60", false},
        {"a shell started in the folder", "sleep 60; true", false},
    };
    EXPECT_FALSE(ProgramRunsFrom(game.c_str()));
    for (const Started& program : programs) {
        SCOPED_TRACE(program.name);
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(game));
        process.start("bash", {"-c", program.script, "bash", QString::fromStdString(game)});
        ASSERT_TRUE(process.waitForStarted());
        // The shell replaces itself with the program; its command line shows once it has.
        for (int i = 0; i < 100 && ProgramRunsFrom(game.c_str()) != program.game; ++i)
            QThread::msleep(20);
        EXPECT_EQ(ProgramRunsFrom(game.c_str()), program.game);
        EXPECT_EQ(ProgramRunsFrom("C:\\Soldat\\"), program.game);
        EXPECT_FALSE(ProgramRunsFrom((game + "/logs").c_str()));
        process.kill();
        process.waitForFinished();
        EXPECT_FALSE(ProgramRunsFrom(game.c_str()));
    }
}

}  // namespace
