#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNoChangeWait = 300;  // milliseconds in which nothing must be taken for a change

// What the game does to its logs counts; what an import does to them does not.
TEST(FolderWatch, AWriteToAMatchingFileIsAChange)
{
    TempDir folder;
    fs::create_directories(folder.file("Logs/Kills"));
    CFolderWatch watch;
    ASSERT_TRUE(watch.Watch(folder.file("logs\\kills").c_str(), "KillLog*.txt"));
    EXPECT_EQ(watch.WaitForChange(kNoChangeWait), CFolderWatch::Wait::TimedOut);

    std::ofstream(folder.file("Logs/Kills/killlog-26-01-01-01.txt"), std::ios::app) << "--- x\n";
    EXPECT_EQ(watch.WaitForChange(), CFolderWatch::Wait::Changed);

    fs::rename(folder.file("Logs/Kills/killlog-26-01-01-01.txt"),
               folder.file("Logs/Kills/killlog-26-01-01-01.txt_y3"));
    fs::remove(folder.file("Logs/Kills/killlog-26-01-01-01.txt_y3"));
    std::ofstream(folder.file("Logs/Kills/notes.txt")) << "x";
    EXPECT_EQ(watch.WaitForChange(kNoChangeWait), CFolderWatch::Wait::TimedOut);

    std::ofstream(folder.file("Logs/Kills/other.tmp")) << "x";
    fs::rename(folder.file("Logs/Kills/other.tmp"), folder.file("Logs/Kills/KILLLOG-2.TXT"));
    EXPECT_EQ(watch.WaitForChange(), CFolderWatch::Wait::Changed);
}

// A game that writes more often than the settling time is still taken as changed while it
// goes on writing.
TEST(FolderWatch, AFolderWrittenWithoutPauseIsTakenAsChanged)
{
    TempDir folder;
    CFolderWatch watch;
    ASSERT_TRUE(watch.Watch(folder.path().c_str(), "*.txt"));
    std::atomic<bool> writing = true;
    std::thread writer([&] {
        while (writing) {
            std::ofstream(folder.file("log.txt"), std::ios::app) << "line\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_EQ(watch.WaitForChange(), CFolderWatch::Wait::Changed);
    EXPECT_EQ(watch.WaitForChange(), CFolderWatch::Wait::Changed);
    writing = false;
    writer.join();
}

// A folder removed and made again (a reinstall, a rotation script) is watched again: the wait
// says so once, and the new folder's writes are changes.
TEST(FolderWatch, AFolderRemovedAndMadeAgainIsWatchedAgain)
{
    TempDir folder;
    const std::string kills = folder.file("logs/kills");
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved);
        fs::create_directories(kills);
        CFolderWatch watch;
        ASSERT_TRUE(watch.Watch(kills.c_str(), "*.txt"));
        if (moved)
            fs::rename(kills, folder.file("logs/old"));
        else
            fs::remove_all(kills);
        EXPECT_EQ(watch.WaitForChange(), CFolderWatch::Wait::FolderGone);
        EXPECT_EQ(watch.WaitForChange(kNoChangeWait), CFolderWatch::Wait::TimedOut);
        fs::create_directories(kills);
        EXPECT_EQ(watch.WaitForChange(), CFolderWatch::Wait::Changed);
        std::ofstream(kills + "/log.txt") << "x";
        EXPECT_EQ(watch.WaitForChange(), CFolderWatch::Wait::Changed);
        if (moved) std::ofstream(folder.file("logs/old/log.txt")) << "x";
        EXPECT_EQ(watch.WaitForChange(kNoChangeWait), CFolderWatch::Wait::TimedOut);
        fs::remove_all(folder.file("logs"));
    }
}

TEST(FolderWatch, StopEndsAWaitingWatchAndEveryLaterWait)
{
    TempDir folder;
    CFolderWatch watch;
    ASSERT_TRUE(watch.Watch(folder.path().c_str(), "*"));
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        StopFolderWatches();
    });
    EXPECT_EQ(watch.WaitForChange(), CFolderWatch::Wait::Stopped);
    stopper.join();
    EXPECT_EQ(watch.WaitForChange(), CFolderWatch::Wait::Stopped);
}

TEST(FolderWatch, AMissingFolderCannotBeWatched)
{
    TempDir folder;
    CFolderWatch watch;
    EXPECT_FALSE(watch.Watch(folder.file("missing").c_str(), "*"));
    EXPECT_EQ(watch.WaitForChange(0), CFolderWatch::Wait::Stopped);
}

}  // namespace
