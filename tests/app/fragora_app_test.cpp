// The program's start and end through the application object, in a program
// directory that is the current directory.
#include <gtest/gtest.h>
#include <QWidget>
#include <filesystem>

#include "app/fragora_app.h"
#include "app/globals.h"
#include "db/kill_db.h"
#include "platform/window/fonts_icons.h"
#include "platform/window/test_seams.h"
#include "support/current_directory.h"
#include "support/main_window_fixture.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

TEST(FragoraApp, RunsTheMainWindowInTheCurrentDirectoryWithOrWithoutItsFont)
{
    for (const bool fontPresent : {false, true}) {
        SCOPED_TRACE(fontPresent ? "font present" : "font missing");
        MainWindowFixture program;
        const std::string fontPath = program.database().folder().file("Fragora.ttf");
        if (fontPresent) {
            std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fontPath);
        }
        const CurrentDirectory inProgramDir(program.programDir());
        g_strDialogFace = "";
        QFont shownFont;
        DriveNextMainWindow([&](CFragoraDlg& dlg) { shownFont = dlg.GetWidget()->font(); });

        EXPECT_EQ(theApp.InitInstance(), FALSE);

        EXPECT_EQ(g_strProgramDir, CString(std::filesystem::current_path().string()) + "\\");
        EXPECT_TRUE(TakeShownMessageBoxes().empty());
        EXPECT_EQ(theApp.m_pMainWnd, nullptr);
        EXPECT_FALSE(theKillDb.Execute("SELECT 1")) << "the database is still open";
        EXPECT_EQ(shownFont.pointSize(), 10);
        if (fontPresent) {
            EXPECT_EQ(g_strDialogFace, "DejaVu Sans");
            EXPECT_EQ(shownFont.family(), "DejaVu Sans");
            EXPECT_NE(g_fontCaption.GetSafeHandle(), nullptr);
            EXPECT_FALSE(RemoveFontResource(fontPath.c_str())) << "the font was not removed";
        } else {
            EXPECT_EQ(g_strDialogFace, "");
        }
    }
}

TEST(FragoraApp, WithoutTheDatabaseShowsTheMessageRegistersTheDataSourceAndEnds)
{
    TestDatabase::OdbcConfigFolder();
    TempDir programDir;
    programDir.write("Fragora.INI", "[FRAGORA]\r\nFIRST_START=0\r\n");
    const RecordingProgram odbcinst("odbcinst");
    const CurrentDirectory inProgramDir(programDir.path());
    SetNextMessageBoxAnswer(IDOK);

    // No dialog driver: the window must end before it shows.
    EXPECT_EQ(theApp.InitInstance(), FALSE);

    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(
        shown[0].text,
        "Could not open the database file ''Fragora.MDB''. The file is not found or cannot be "
        "opened.\n\nPlease read the troubleshooting section in the Readme-file.");
    EXPECT_EQ(shown[0].buttons, MB_OK);
    EXPECT_EQ(shown[0].icon, 0u);

    ASSERT_TRUE(ProcessEventsUntil([&] { return odbcinst.hasRun(); }));
    const std::string expected =
        programDir.path() + "\n-i\n-s\n-h\n-f\n" + programDir.file("Fragora.dsn") + "\n";
    EXPECT_EQ(odbcinst.record(), expected);
    EXPECT_TRUE(std::filesystem::exists(programDir.file("Fragora.log")));
}
