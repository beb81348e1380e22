// The program's start and end through the application object: its folder, its font,
// its first start, and a database that cannot be opened.
#include <gtest/gtest.h>
#include <QWidget>
#include <filesystem>

#include "app/first_start_messages.h"
#include "app/fragora_app.h"
#include "db/kill_db.h"
#include "platform/fake_wine_prefix.h"
#include "platform/profile_file.h"
#include "platform/single_instance.h"
#include "platform/window/fonts_icons.h"
#include "platform/window/test_seams.h"
#include "support/current_directory.h"
#include "support/environment_variable.h"
#include "support/main_window_fixture.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "ui/globals.h"

namespace fs = std::filesystem;

namespace {

// Runs theApp.InitInstance() inside the test process and checks what is left behind: message
// boxes, files, the odbcinst record and global state. Environment, queued answers and the main
// window driver have to be in place before the call, because the window's whole life lies within
// it and it returns FALSE in each case here. Boxes are read afterwards through
// TakeShownMessageBoxes, which also empties the record, so a second start in the same test sees
// just its own.
std::vector<std::string> ShownTexts()
{
    std::vector<std::string> texts;
    for (const ShownMessageBox& box : TakeShownMessageBoxes()) texts.push_back(box.text.str());
    return texts;
}

// A default-constructed directory_iterator is the end iterator, so equality means there is no
// first entry. The iterator skips "." and "..", and a path that does not exist throws instead of
// counting as empty.
bool IsEmptyFolder(const std::string& path)
{
    return fs::directory_iterator(path) == fs::directory_iterator();
}

TEST(FragoraApp, RunsTheMainWindowInItsFolderWithOrWithoutItsFont)
{
    for (const bool fontPresent : {false, true}) {
        SCOPED_TRACE(fontPresent ? "font present" : "font missing");
        MainWindowFixture program;
        const std::string fontPath = program.database().folder().file("Fragora.ttf");
        // Must happen before InitInstance, which looks for the font in the program folder.
        // copy_file throws if this machine has no DejaVu font at that path.
        if (fontPresent) fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fontPath);
        const EnvironmentVariable programDir("FRAGORA_PROGRAM_DIR", program.programDir());
        TempDir elsewhere;
        // Standing in a different, empty folder exposes any file written relative to the current
        // directory; the check at the end of the round would find it there.
        const CurrentDirectory standingElsewhere(elsewhere.path());
        // The face name is a global that outlives a run, so a value left by an earlier one would
        // spoil the expectation for the missing font.
        g_strDialogFace = "";
        QFont shownFont;
        // The font is copied out while the dialog exists, since the window is gone once
        // InitInstance returns.
        DriveNextMainWindow([&](CFragoraDlg& dlg) { shownFont = dlg.GetWidget()->font(); });

        EXPECT_EQ(theApp.InitInstance(), FALSE);

        EXPECT_EQ(g_strProgramDir, CString(program.programDir().c_str()) + "/");
        EXPECT_TRUE(TakeShownMessageBoxes().empty());
        EXPECT_EQ(g_pMainWnd, nullptr);
        EXPECT_FALSE(theKillDb.Execute("SELECT 1")) << "the database is still open";
        EXPECT_EQ(shownFont.pointSize(), 10);
        if (fontPresent) {
            EXPECT_EQ(g_strDialogFace, "DejaVu Sans");
            EXPECT_EQ(shownFont.family(), "DejaVu Sans");
            EXPECT_NE(g_fontCaption.GetSafeHandle(), nullptr);
            // Removing the font must fail here: success would mean that it was still registered
            // after the program's end.
            EXPECT_FALSE(RemoveFontResource(fontPath.c_str())) << "the font was not removed";
        } else {
            EXPECT_EQ(g_strDialogFace, "");
        }
        EXPECT_TRUE(IsEmptyFolder(elsewhere.path()));
    }
}

// A new user with no game: the first start happens once, in the per-user data folder,
// wherever the program is started from.
TEST(FragoraApp, TheFirstStartRunsOnceInTheDataFolderWhereverTheProgramStarts)
{
    // Called for its effect, the private ODBC configuration; the returned path is not needed.
    TestDatabase::OdbcConfigFolder();
    TempDir dataHome, firstCurrent, secondCurrent;
    // With this variable unset the program falls back to the data folder, so the expected folder
    // is "fragora" below XDG_DATA_HOME.
    const EnvironmentVariable noProgramDir("FRAGORA_PROGRAM_DIR", std::nullopt);
    const EnvironmentVariable xdg("XDG_DATA_HOME", dataHome.path());
    const FakeWinePrefix emptyPrefix;
    const RecordingProgram odbcinst("odbcinst");
    const std::string folder = dataHome.file("fragora");

    {
        const CurrentDirectory standing(firstCurrent.path());
        // One OK for the game that is not found and one for the welcome, in the order the boxes
        // appear.
        for (int answer : {IDOK, IDOK}) SetNextMessageBoxAnswer(answer);
        DriveNextMainWindow([](CFragoraDlg&) {});
        EXPECT_EQ(theApp.InitInstance(), FALSE);
        EXPECT_EQ(ShownTexts(), (std::vector<std::string>{kNotFound, kWelcome}));
        // Unlike arguments(), record() begins with a line for the folder, so this also ties the
        // odbcinst run to the data folder.
        EXPECT_EQ(odbcinst.record(), folder + "\n-i\n-s\n-h\n-f\n" + folder + "/Fragora.dsn\n");
        char firstStart[16];
        // The default is an empty string, so a missing key fails the comparison with "0" below.
        GetPrivateProfileString("FRAGORA", "FIRST_START", "", firstStart, sizeof firstStart,
                                (folder + "/Fragora.INI").c_str());
        EXPECT_STREQ(firstStart, "0");
    }
    {
        const CurrentDirectory standing(secondCurrent.path());
        // InitInstance returns FALSE even when no window opens, so the flag is what proves that
        // the second start got that far.
        bool shown = false;
        DriveNextMainWindow([&](CFragoraDlg&) { shown = true; });
        EXPECT_EQ(theApp.InitInstance(), FALSE);
        EXPECT_TRUE(shown);
        // No answers were queued for this start: the FIRST_START=0 saved by the first one must
        // keep both boxes away.
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    }
    EXPECT_TRUE(fs::exists(folder + "/Fragora.MDB"));
    EXPECT_TRUE(fs::exists(folder + "/Fragora.log"));
    EXPECT_TRUE(IsEmptyFolder(firstCurrent.path()));
    EXPECT_TRUE(IsEmptyFolder(secondCurrent.path()));
}

TEST(FragoraApp, ADatabaseThatCannotBeOpenedIsNamedWithItsPathAndTheDataSource)
{
    TestDatabase::OdbcConfigFolder();
    TempDir programDir;
    // Switches the first-start steps off, so the database error is the one box expected. The data
    // source is registered all the same, as the odbcinst record below shows.
    programDir.write("Fragora.INI", "[FRAGORA]\r\nFIRST_START=0\r\n");
    // A folder in the database's place: the layout leaves it, the driver cannot open it.
    fs::create_directory(programDir.file("Fragora.MDB"));
    const RecordingProgram odbcinst("odbcinst");
    const EnvironmentVariable programFolder("FRAGORA_PROGRAM_DIR", programDir.path());
    SetNextMessageBoxAnswer(IDOK);

    // No dialog driver: the window must end before it shows.
    EXPECT_EQ(theApp.InitInstance(), FALSE);

    const auto shown = TakeShownMessageBoxes();
    // Stops the test here if there is no box, because the next lines index shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Could not open the database file ''" +
                                 programDir.file("Fragora.MDB") +
                                 "'' through the ODBC data source ''Fragora''. The file is not "
                                 "found or cannot be opened.\n\nPlease read the troubleshooting "
                                 "section in the Readme-file.");
    EXPECT_EQ(shown[0].buttons, MB_OK);
    EXPECT_EQ(shown[0].icon, 0u);

    // The tool may still be running when InitInstance returns, so events are processed until it
    // has left its record.
    ASSERT_TRUE(ProcessEventsUntil([&] { return odbcinst.hasRun(); }));
    const std::string expected =
        programDir.path() + "\n-i\n-s\n-h\n-f\n" + programDir.file("Fragora.dsn") + "\n";
    EXPECT_EQ(odbcinst.record(), expected);
    EXPECT_TRUE(fs::exists(programDir.file("Fragora.log")));
}

}  // namespace

// Started again while it runs, the program brings its window forward instead
// of opening a second one on top of it.
TEST(FragoraApp, ASecondStartWithTheSameFolderBringsTheFirstForward)
{
    MainWindowFixture program;
    const EnvironmentVariable programDir("FRAGORA_PROGRAM_DIR", program.programDir());
    // The running program as the second start meets it.
    SingleInstance running(program.programDir());
    // The test depends on this object holding the folder first; InitInstance then plays the second
    // start.
    ASSERT_TRUE(running.IsFirst());
    bool asked = false;
    running.OnShowRequest([&] { asked = true; });

    // No window opens: one would find no driver and end the test.
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    // The request reaches the callback through the event loop, so it has to be waited for after
    // InitInstance has returned.
    EXPECT_TRUE(ProcessEventsUntil([&] { return asked; }));
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}
