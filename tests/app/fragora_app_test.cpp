// The program's start and end through the application object, in a program
// directory that is the current directory.
#include <gtest/gtest.h>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "app/fragora_app.h"
#include "app/globals.h"
#include "db/kill_db.h"
#include "platform/window/fonts_icons.h"
#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace {

class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~CurrentDirectory() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

// Puts a stand-in odbcinst first on the PATH that records its working directory and
// arguments, one a line, in odbcinst.args beside itself.
class OdbcinstStandIn {
public:
    OdbcinstStandIn() : m_previousPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        const std::string script =
            m_bin.write("odbcinst",
                        "#!/bin/sh\n"
                        "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > \"$0.tmp\"\n"
                        "mv \"$0.tmp\" \"$0.args\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("PATH", (m_bin.path() + ":" + m_previousPath).c_str(), 1);
    }
    ~OdbcinstStandIn() { setenv("PATH", m_previousPath.c_str(), 1); }

    std::string recordPath() const { return m_bin.file("odbcinst.args"); }

private:
    TempDir m_bin;
    std::string m_previousPath;
};

}  // namespace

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
    const OdbcinstStandIn odbcinst;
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

    ASSERT_TRUE(ProcessEventsUntil([&] { return std::filesystem::exists(odbcinst.recordPath()); }));
    const std::string expected =
        programDir.path() + "\n-i\n-s\n-h\n-f\n" + programDir.file("Fragora.dsn") + "\n";
    EXPECT_EQ(TempDir::read(odbcinst.recordPath()), expected);
    EXPECT_TRUE(std::filesystem::exists(programDir.file("Fragora.log")));
}
