// A first start of the whole program as main runs it: a program directory with only
// the database and the font, the game installed in a Wine prefix with its file logging
// off, and odbcinst standing in for the data source registration.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/first_start_messages.h"
#include "app/fragora_app.h"
#include "db/kill_db.h"
#include "platform/fake_wine_prefix.h"
#include "platform/profile_file.h"
#include "platform/window/test_seams.h"
#include "support/environment_variable.h"
#include "support/main_window_fixture.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_dir_generator.h"
#include "ui/globals.h"

namespace fs = std::filesystem;

namespace {

std::string Setting(const std::string& iniPath, const char* section, const char* key)
{
    char value[260];
    GetPrivateProfileString(section, key, "<missing>", value, sizeof value, iniPath.c_str());
    return value;
}

// The game as its installer leaves it in a Wine prefix (registry entry, kill logs) with
// the file logging switched off; the expected kills go to `scratch`.
GameDirSummary InstallGameWithLoggingOff(const FakeWinePrefix& prefix, const TempDir& scratch)
{
    prefix.write("system.reg",
                 "WINE REGISTRY Version 2\n\n"
                 "[Software\\\\Classes\\\\Soldat\\\\DefaultIcon] 1700000000\n"
                 "@=\"\\\"C:\\\\Games\\\\Soldat\\\\Soldat.exe\\\",0\"\n");
    GameDirOptions game;
    game.directory = prefix.onC("Games/Soldat");
    game.players = 6;
    game.weapons = 5;
    game.sessions = 3;
    game.recordsPerSession = 20;
    game.demos = 0;
    game.killsTsv = scratch.file("expected_kills.tsv");
    game.sessionsTsv = scratch.file("expected_sessions.tsv");
    const GameDirSummary summary = GenerateGameDir(game);
    prefix.writeOnC("Games/Soldat/Soldat.INI", "[GAME]\r\nLOGGING=0\r\n");
    return summary;
}

TEST(FirstStartEndToEnd, FindsTheGameSwitchesItsLoggingOnRegistersTheDataSourceAndRuns)
{
    TestDatabase database;
    const TempDir& program = database.folder();
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", program.file("Fragora.ttf"));

    FakeWinePrefix prefix;
    TempDir scratch;
    const GameDirSummary summary = InstallGameWithLoggingOff(prefix, scratch);
    const std::string gameIni = prefix.onC("Games/Soldat/Soldat.INI");
    std::set<std::string> weapons;
    for (const ExpectedKill& kill : LoadExpectedKills(summary.killsTsv))
        weapons.insert(kill.weapon);
    const RecordingProgram odbcinst("odbcinst");
    const EnvironmentVariable programDir("FRAGORA_PROGRAM_DIR", program.path());

    for (int answer : {IDOK, IDYES, IDOK, IDOK}) SetNextMessageBoxAnswer(answer);
    bool quit = false;
    DriveNextMainWindow([&](CFragoraDlg& dlg) {
        std::vector<std::string> shown;
        for (const ShownMessageBox& box : TakeShownMessageBoxes()) shown.push_back(box.text.str());
        EXPECT_EQ(shown, (std::vector<std::string>{
                             Found(fs::canonical(prefix.onC("Games/Soldat")).string() + "/"),
                             kLoggingOff, kLoggingOn, kWelcome}));
        EXPECT_EQ(Setting(gameIni, "GAME", "LOGGING"), "1");
        EXPECT_EQ(odbcinst.arguments(), "-i\n-s\n-h\n-f\n" + program.file("Fragora.dsn") + "\n");
        EXPECT_EQ(Setting(program.file("Fragora.INI"), "FRAGORA", "FIRST_START"), "0");
        EXPECT_EQ(Setting(program.file("Fragora.INI"), "FRAGORA", "SOLDAT_DIR"),
                  "C:\\Games\\Soldat\\");

        // The kill logs of the directory found reach the lists.
        Click(dlg, IDC_IMPORT);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(database.QueryInt("SELECT COUNT(*) FROM kill"), summary.expectedKills);
        EXPECT_EQ(dlg.m_listWeapons.GetItemCount(), static_cast<int>(weapons.size()));
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), "Major");
        EXPECT_EQ(
            dlg.m_progress.GetWindowText(),
            FormatString("Imported %d logs, %lld kills", summary.logFiles, summary.expectedKills));
        EXPECT_TRUE(TakeShownMessageBoxes().empty());

        Click(dlg, IDCANCEL);
        quit = !dlg.IsWindowVisible();
    });

    EXPECT_EQ(theApp.InitInstance(), FALSE);

    EXPECT_TRUE(quit) << "Quit did not end the main window";
    EXPECT_EQ(g_pMainWnd, nullptr);
    EXPECT_FALSE(theKillDb.Execute("SELECT 1")) << "the database is still open";
}

}  // namespace
