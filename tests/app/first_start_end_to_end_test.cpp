// A first start of the whole program as main runs it: a program directory with only
// the database and the font, the game installed in a Wine prefix with its file logging
// off, and odbcinst standing in for the data source registration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/fragora_app.h"
#include "db/kill_db.h"
#include "platform/fake_wine_prefix.h"
#include "platform/profile_file.h"
#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_dir_generator.h"

namespace fs = std::filesystem;

namespace {

const char kFound[] =
    "The Soldat directory seems to be\n\nC:\\Games\\Soldat\\\n\nPlease go to the options dialog "
    "if you want to change the Soldat directory manually.";
const char kLoggingOff[] =
    "File Logging is disabled in the soldat config. Only if file logging is enabled Fragora is "
    "able to calculate statistics.\n\nDo you want to enable file logging in Soldat now?";
const char kLoggingOn[] =
    "File logging enabled!\n\nYou probably will see no statistics because the logging was "
    "disabled before. You have to play Soldat once to create some kill data. After that you can "
    "start this tool and press the button ''import'' to see the results. It is important that "
    "you quit Soldat before you press the button ''import'' to avoid errors.";
const char kWelcome[] = "Welcome to Fragora\n\nPress F1 if you need help.";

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

// An odbcinst first on the PATH (for the object's lifetime) that records its
// arguments, one a line, once it has run: the record is complete when it exists.
class OdbcinstStandIn {
public:
    explicit OdbcinstStandIn(const TempDir& bin)
        : m_record(bin.file("odbcinst.args")), m_previousPath(std::getenv("PATH"))
    {
        const std::string script =
            bin.write("odbcinst", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_record +
                                      ".part'\nmv '" + m_record + ".part' '" + m_record + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        setenv("PATH", (bin.path() + ":" + m_previousPath).c_str(), 1);
    }
    ~OdbcinstStandIn() { setenv("PATH", m_previousPath.c_str(), 1); }

    std::string recorded() const { return TempDir::read(m_record); }

private:
    std::string m_record;
    std::string m_previousPath;
};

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
    const OdbcinstStandIn odbcinst(scratch);
    const fs::path previousDir = fs::current_path();
    fs::current_path(program.path());

    for (int answer : {IDOK, IDYES, IDOK, IDOK}) SetNextMessageBoxAnswer(answer);
    bool quit = false;
    DriveNextMainWindow([&](CFragoraDlg& dlg) {
        std::vector<std::string> shown;
        for (const ShownMessageBox& box : TakeShownMessageBoxes()) shown.push_back(box.text.str());
        EXPECT_EQ(shown, (std::vector<std::string>{kFound, kLoggingOff, kLoggingOn, kWelcome}));
        EXPECT_EQ(Setting(gameIni, "GAME", "LOGGING"), "1");
        EXPECT_EQ(odbcinst.recorded(), "-i\n-s\n-h\n-f\n" + program.file("Fragora.dsn") + "\n");
        EXPECT_EQ(Setting(program.file("Fragora.INI"), "FRAGORA", "FIRST_START"), "0");
        EXPECT_EQ(Setting(program.file("Fragora.INI"), "FRAGORA", "SOLDAT_DIR"),
                  "C:\\Games\\Soldat\\");

        // The kill logs of the directory found reach the lists.
        Click(dlg, IDC_IMPORT);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(database.QueryInt("SELECT COUNT(*) FROM kill"), summary.expectedKills);
        EXPECT_EQ(dlg.m_listWeapons.GetItemCount(), static_cast<int>(weapons.size()));
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), "Major");
        EXPECT_EQ(dlg.m_progress.GetWindowText(), "Ready");
        EXPECT_TRUE(TakeShownMessageBoxes().empty());

        Click(dlg, IDCANCEL);
        quit = !dlg.IsWindowVisible();
    });

    EXPECT_EQ(theApp.InitInstance(), FALSE);

    fs::current_path(previousDir);
    EXPECT_TRUE(quit) << "Quit did not end the main window";
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_FALSE(theKillDb.Execute("SELECT 1")) << "the database is still open";
}

}  // namespace
