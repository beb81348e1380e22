#include "platform/folder_watch.h"

#include <gtest/gtest.h>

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
