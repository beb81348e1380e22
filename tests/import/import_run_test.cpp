// The import through the real main window: Import clicked, the run on its worker, the
// end sequence and the window idle again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"

namespace {

const char* const kLog =
    "08-01-01 10:00:00\r\n"
    "--- 08-01-01 10:00:05\r\nMajor\r\nViper\r\nBow\r\n"
    "--- 08-01-01 10:00:09\r\nViper\r\nMajor(2)\r\nLAW\r\n";

TEST(ImportRun, WithoutKillLogsTheWindowIsIdleAgainAtOnceAndNamesTheFolder)
{
    MainWindowFixture window;
    window.Run([&](CFragoraDlg& dlg) {
        Click(dlg, IDC_IMPORT);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        const std::string caption =
            "No KillLog-files found in ''" + window.programDir() + "/Soldat/Logs/Kills''";
        EXPECT_EQ(dlg.m_progress.GetWindowText(), caption);
        // Wider than the bar: whole in its tooltip.
        EXPECT_EQ(ControlWidget(dlg, IDC_PROGRESS)->toolTip().toStdString(), caption);
        EXPECT_EQ(dlg.GetDlgItem(IDC_IMPORT)->GetWindowText(), "&Import");
        for (int id : {int{IDC_IMPORT}, int{IDC_OPTIONS}, int{IDCANCEL}, int{IDC_FILTER_TIME}})
            EXPECT_TRUE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_FALSE(dlg.m_bAbort);
        EXPECT_EQ(dlg.m_listWeapons.GetItemCount(), 0);
    });
}

TEST(ImportRun, ImportedKillsReachTheListsAndTheWindowIsIdleAfterwards)
{
    MainWindowFixture window("BACKUP_LOG_FILES=0\r\n");
    const std::string log =
        window.database().folder().write("Soldat/Logs/Kills/KillLog-1.txt", kLog);
    // The desktop game that wrote it is closed.
    window.database().folder().write("Soldat/Soldat.exe", "MZ");
    window.Run([&](CFragoraDlg& dlg) {
        Click(dlg, IDC_IMPORT);
        EXPECT_EQ(dlg.GetDlgItem(IDC_IMPORT)->GetWindowText(), "&Abort");
        ASSERT_TRUE(WaitUntilIdle(dlg));

        EXPECT_FALSE(std::filesystem::exists(log));
        EXPECT_EQ(window.database().QueryInt("SELECT COUNT(*) FROM kill"), 2);
        EXPECT_EQ(dlg.GetDlgItem(IDC_IMPORT)->GetWindowText(), "&Import");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_IMPORT)->IsWindowEnabled());
        std::set<std::string> weapons;
        for (int row = 0; row < dlg.m_listWeapons.GetItemCount(); ++row)
            weapons.insert(dlg.m_listWeapons.GetItemText(row, 0).str());
        EXPECT_EQ(weapons, (std::set<std::string>{"Bow", "LAW"}));
        EXPECT_NE(dlg.m_cbWinner.FindStringExact(-1, "Viper"), CB_ERR);
        EXPECT_NE(dlg.m_cbWinner.FindStringExact(-1, "Major"), CB_ERR);
        EXPECT_EQ(dlg.m_progress.GetWindowText(), "Imported 1 log, 2 kills");
    });
}

TEST(ImportRun, ClosingDuringAnImportAsksThenAbortsAndClosesOnceTheRunHasEnded)
{
    MainWindowFixture window("BACKUP_LOG_FILES=0\r\n");
    for (const char* name : {"KillLog-1.txt", "KillLog-2.txt"})
        window.database().folder().write(std::string("Soldat/Logs/Kills/") + name, kLog);
    window.Run([&](CFragoraDlg& dlg) {
        // The import cannot get past its first call on this thread until events run
        // again, so the question comes while it runs.
        TakeShownMessageBoxes();
        SetNextMessageBoxAnswer(IDNO);
        Click(dlg, IDC_IMPORT);
        dlg.GetWidget()->close();
        EXPECT_FALSE(dlg.m_bAbort);
        // Escape never ends the main window, so it asks nothing, running or not.
        PressKey(dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.m_bAbort);
        SetNextMessageBoxAnswer(IDYES);
        dlg.GetWidget()->close();
        EXPECT_TRUE(dlg.m_bAbort);
        const auto asked = TakeShownMessageBoxes();
        ASSERT_EQ(asked.size(), 2U);
        EXPECT_EQ(asked[1].text, "An import is running. Abort it and quit Fragora?");
        EXPECT_TRUE(ProcessEventsUntil([&] { return !dlg.IsWindowVisible(); }));
        EXPECT_EQ(dlg.RunningWorkers(), 0);
    });
    // The abort came before the first log.
    EXPECT_EQ(window.database().QueryInt("SELECT COUNT(*) FROM kill"), 0);
}

// With the option on, the window imports by itself when the game writes to its kill logs
// while the window is idle, and a write during another run waits for it; the game's log
// stays in place. Without the option a write changes nothing.
TEST(ImportRun, TheWindowImportsNewKillsByItselfWhenAsked)
{
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        MainWindowFixture window(std::string("BACKUP_LOG_FILES=0\r\nAUTO_IMPORT=") +
                                 (automatic ? "1" : "0") + "\r\n");
        std::filesystem::create_directories(window.database().folder().file("Soldat/Logs/Kills"));
        const std::string log = window.database().folder().file("Soldat/Logs/Kills/KillLog-1.txt");
        const auto kills = [&] { return window.database().QueryInt("SELECT COUNT(*) FROM kill"); };
        // Events are processed until the kills are stored, within the seams' patience.
        const auto waitForKills = [&](CFragoraDlg& dlg, long long count) {
            for (int i = 0; i < (automatic ? 1500 : 25) && kills() < count; ++i) {
                QCoreApplication::processEvents();
                QThread::msleep(20);
            }
            EXPECT_TRUE(WaitUntilIdle(dlg));
        };
        window.Run([&](CFragoraDlg& dlg) {
            ASSERT_TRUE(WaitUntilIdle(dlg));
            std::ofstream(log, std::ios::binary) << kLog;
            waitForKills(dlg, 2);
            EXPECT_EQ(kills(), automatic ? 2 : 0);
            if (!automatic) return;
            EXPECT_TRUE(std::filesystem::exists(log)) << "the game may append to it";
            EXPECT_NE(dlg.m_cbWinner.FindStringExact(-1, "Viper"), CB_ERR);
            EXPECT_EQ(dlg.GetDlgItem(IDC_IMPORT)->GetWindowText(), "&Import");

            // A write while the user's own run is under way.
            dlg.m_bFilterTime = TRUE;
            dlg.UpdateData(FALSE);
            Click(dlg, IDC_FILTER_TIME);
            std::ofstream(log, std::ios::app | std::ios::binary)
                << "--- 08-01-01 10:00:12\r\nStinger\r\nViper\r\nM79\r\n";
            waitForKills(dlg, 3);
            EXPECT_EQ(kills(), 3);
        });
    }
}

}  // namespace
