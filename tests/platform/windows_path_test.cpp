/*
 * Turns Windows and Linux paths into paths on disk and compares the resulting strings. Drive
 * letters go through the dosdevices links of the Wine prefix, both kinds of separator become
 * single slashes, and names are matched to existing files whatever their case. Tests that need
 * files create them in a fake prefix or a temporary folder.
 */
#include "platform/windows_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fake_wine_prefix.h"
#include "support/current_directory.h"

TEST(WindowsPath, DriveLettersGoThroughTheWinePrefix)
{
    FakeWinePrefix prefix;
    prefix.writeOnC("Soldat/Logs/Kills/KillLog-1.txt", "x");
    // ResolvePath leaves the drive link in its result, so the expected strings contain it
    // unfollowed.
    const std::string c = prefix.path() + "/dosdevices/c:";
    struct Case {
        const char* path;
        std::string expected;
    };
    // A separator at the end survives while doubled ones collapse, and a bare drive gets a slash.
    const Case cases[] = {
        {"C:\\Soldat\\Logs\\Kills\\KillLog-1.txt", c + "/Soldat/Logs/Kills/KillLog-1.txt"},
        {"c:\\soldat\\logs\\kills\\killlog-1.TXT", c + "/Soldat/Logs/Kills/KillLog-1.txt"},
        {"C:\\Soldat\\\\Logs//Kills\\", c + "/Soldat/Logs/Kills/"},
        {"C:\\Soldat\\New\\file.txt", c + "/Soldat/New/file.txt"},  // new files keep their names
        {"C:", c + "/"},
    };
    for (const Case& test : cases) EXPECT_EQ(ResolvePath(test.path), test.expected) << test.path;
}

TEST(WindowsPath, MessagesShowTheDriveAsTheFolderItLeadsTo)
{
    FakeWinePrefix prefix;
    prefix.writeOnC("Soldat/Soldat.INI", "x");
    // ShownPath follows the drive link, so the expected folder is made canonical as well.
    const std::string driveC = std::filesystem::canonical(prefix.onC("")).string();
    EXPECT_EQ(ShownPath("c:\\soldat\\"), driveC + "/Soldat/");
    EXPECT_EQ(ShownPath("C:\\Soldat\\Logs\\Kills"), driveC + "/Soldat/Logs/Kills");
    // A drive the prefix has no link for, and a Linux path, are shown as they resolve.
    EXPECT_EQ(ShownPath("D:\\Soldat\\"), prefix.path() + "/dosdevices/d:/Soldat/");
    EXPECT_EQ(ShownPath(prefix.onC("soldat/soldat.ini").c_str()), prefix.onC("Soldat/Soldat.INI"));
}

TEST(WindowsPath, LinuxAndRelativePaths)
{
    TempDir dir;
    dir.write("Demos/Match.SDM", "x");
    EXPECT_EQ(ResolvePath((dir.path() + "/demos/match.sdm").c_str()), dir.file("Demos/Match.SDM"));
    EXPECT_EQ(ResolvePath((dir.path() + "//Demos\\\\Match.SDM").c_str()),
              dir.file("Demos/Match.SDM"));
    EXPECT_EQ(ResolvePath(""), "");

    const CurrentDirectory inDir(dir.path());
    // A relative path stays relative here; only ResolveAbsolutePath puts the current directory in
    // front.
    EXPECT_EQ(ResolvePath("demos\\MATCH.sdm"), "Demos/Match.SDM");
    EXPECT_EQ(ResolveAbsolutePath("demos\\MATCH.sdm"),
              std::filesystem::current_path().string() + "/Demos/Match.SDM");
}

TEST(WindowsPath, AmbiguousCaseKeepsTheNameAsWritten)
{
    TempDir dir;
    dir.write("Log.txt", "a");
    dir.write("LOG.txt", "b");
    // Ignoring case, log.TXT fits both files and neither exactly, so it is kept although no such
    // file exists. LOG.txt below is an exact match.
    EXPECT_EQ(ResolvePath((dir.path() + "/log.TXT").c_str()), dir.file("log.TXT"));
    EXPECT_EQ(ResolvePath((dir.path() + "/LOG.txt").c_str()), dir.file("LOG.txt"));
}

TEST(WindowsPath, PrefixFallsBackToHome)
{
    // This changes the environment of the whole process, not just of this test.
    unsetenv("WINEPREFIX");
    const char* home = getenv("HOME");
    // Building a std::string from a null pointer below would be undefined behaviour.
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(WinePrefixPath(), std::string(home) + "/.wine");
}

TEST(WindowsPath, TrailingSeparator)
{
    EXPECT_TRUE(HasTrailingSeparator("C:\\Soldat\\"));
    EXPECT_TRUE(HasTrailingSeparator("/opt/soldat/"));
    EXPECT_FALSE(HasTrailingSeparator("C:\\Soldat"));
    // An empty path has no last character to look at and counts as having no separator.
    EXPECT_FALSE(HasTrailingSeparator(""));
}
