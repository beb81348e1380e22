/*
 * Checks moving, renaming, deleting and existence tests on files, plus reading the current
 * directory. The move and rename tests use Windows paths inside a fake Wine prefix and confirm the
 * outcome through the Linux paths of the same files. Refused operations are followed by checks
 * that the files involved are still there.
 */
#include "platform/file_operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fake_wine_prefix.h"
#include "support/current_directory.h"

TEST(FileOperations, MoveFileRefusesAnExistingTarget)
{
    FakeWinePrefix prefix;
    prefix.writeOnC("Soldat/Demos/a.SDM", "a");
    prefix.writeOnC("Soldat/Demos/b.sdm", "b");
    const CString demos = "C:\\Soldat\\\\Demos\\";

    EXPECT_FALSE(
        MoveFile(demos + "a.SDM", demos + "B.SDM"));  // b.sdm, found without regard to case
    EXPECT_EQ(TempDir::read(prefix.onC("Soldat/Demos/b.sdm")), "b");
    EXPECT_FALSE(MoveFile(demos + "missing.SDM", demos + "c.SDM"));

    // The source is a.SDM on disk, so it too is found without regard to case.
    EXPECT_TRUE(MoveFile(demos + "A.SDM", demos + "final_match.SDM"));
    EXPECT_EQ(TempDir::read(prefix.onC("Soldat/Demos/final_match.SDM")), "a");
    EXPECT_FALSE(FileExists(demos + "a.SDM"));

    // A change of letter case only renames the file itself.
    EXPECT_TRUE(MoveFile(demos + "b.sdm", demos + "B.SDM"));
    EXPECT_EQ(TempDir::read(prefix.onC("Soldat/Demos/B.SDM")), "b");
    // Asked by exact Linux name, because FileExists ignores case and would find B.SDM under the
    // old name as well.
    EXPECT_FALSE(std::filesystem::exists(prefix.onC("Soldat/Demos/b.sdm")));

    // A backup name of the import.
    prefix.writeOnC("Soldat/Logs/Kills/KillLog-1.txt", "k");
    EXPECT_TRUE(MoveFile("C:\\Soldat\\Logs\\Kills\\KillLog-1.txt",
                         "C:\\Soldat\\Logs\\Kills\\KillLog-1.txt_y12"));
    EXPECT_TRUE(FileExists("c:\\soldat\\logs\\kills\\killlog-1.txt_Y12"));
}

TEST(FileOperations, RenameBesideKeepsTheFolderAndNeverReplacesAFile)
{
    FakeWinePrefix prefix;
    prefix.writeOnC("Soldat/Logs/Kills/KillLog-1.txt", "one");
    prefix.writeOnC("Soldat/Logs/Kills/KillLog-2.txt", "two");
    prefix.writeOnC("Soldat/Logs/Kills/KillLog-2.txt_y7", "earlier");
    const CString kills = "C:\\Soldat\\Logs\\Kills\\";

    // The folder is found without regard to case; the new name stays as written.
    EXPECT_TRUE(
        RenameBeside("c:\\soldat\\logs\\kills\\KillLog-1.txt", kills + "KillLog-1.txt_y12"));
    EXPECT_EQ(TempDir::read(prefix.onC("Soldat/Logs/Kills/KillLog-1.txt_y12")), "one");
    EXPECT_FALSE(std::filesystem::exists(prefix.onC("Soldat/Logs/Kills/KillLog-1.txt")));

    // The target already exists, so the rename is refused and both files must keep their contents.
    EXPECT_FALSE(RenameBeside(kills + "KillLog-2.txt", kills + "KillLog-2.txt_y7"));
    EXPECT_EQ(TempDir::read(prefix.onC("Soldat/Logs/Kills/KillLog-2.txt_y7")), "earlier");
    EXPECT_EQ(TempDir::read(prefix.onC("Soldat/Logs/Kills/KillLog-2.txt")), "two");
    EXPECT_FALSE(RenameBeside(kills + "missing.txt", kills + "missing.txt_y8"));
}

TEST(FileOperations, DeleteFileKeepsReadOnlyFilesAndFolders)
{
    TempDir dir;
    const std::string plain = dir.write("plain.txt", "x");
    const std::string locked = dir.write("locked.txt", "x");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    std::filesystem::create_directory(dir.file("folder"));

    EXPECT_TRUE(IsReadOnlyFile(locked.c_str()));
    EXPECT_FALSE(IsReadOnlyFile(plain.c_str()));
    const std::string unreadable = dir.write("unreadable.txt", "x");
    // With no permission bits at all the file is not counted as read-only, unlike locked.txt,
    // which its owner may read but not write.
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    EXPECT_FALSE(IsReadOnlyFile(unreadable.c_str()));
    EXPECT_FALSE(DeleteFile(locked.c_str()));
    EXPECT_TRUE(FileExists(locked.c_str()));
    // A folder is refused by DeleteFile although FileExists answers TRUE for it.
    EXPECT_FALSE(DeleteFile(dir.file("folder").c_str()));
    EXPECT_TRUE(FileExists(dir.file("folder").c_str()));
    EXPECT_FALSE(DeleteFile(dir.file("missing").c_str()));
    EXPECT_TRUE(DeleteFile((dir.path() + "/PLAIN.TXT").c_str()));
    EXPECT_FALSE(FileExists(plain.c_str()));
}

TEST(FileOperations, CurrentDirectoryLongerThanPathMax)
{
    TempDir dir;
    const CurrentDirectory inDir(dir.path());
    // Deeper than one path may name at once, so built one folder at a time.
    const std::string folder(250, 'f');
    // Read back after the change of directory rather than taken from dir, so any symbolic link in
    // the temporary path is already resolved.
    std::string expected = std::filesystem::current_path().string();
    // Each level adds 251 characters, a slash and 250 letters, so 20 levels add 5020. That is
    // beyond Linux's PATH_MAX of 4096 and above the 5000 checked below.
    constexpr int kDepth = 20;
    for (int i = 0; i < kDepth; ++i) {
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        expected += "/" + folder;
    }
    // Must be taken at the deepest level, before the loop below climbs out again.
    const CString current = GetCurrentDirectoryPath();
    for (int i = 0; i < kDepth; ++i) {
        // Steps up first, then removes the folder just left, which is empty by then. Relative
        // names keep each call short, as the full path would be too long to pass.
        std::filesystem::current_path("..");
        std::filesystem::remove(folder);
    }
    EXPECT_GT(current.GetLength(), 5000);
    EXPECT_EQ(current.str(), expected);
}
