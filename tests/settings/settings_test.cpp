/*
 * Loads and saves the [FRAGORA] section of an INI file and checks both the values in memory and
 * the exact bytes on disk. LoadFrom wraps LoadSettings with a callback that records its calls and
 * supplies a directory, which shows when the first-start check replaces reading SOLDAT_DIR. The
 * save tests cover which keys are written, which are left alone, and what remains when the disk is
 * full.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/limited_space.h"
#include "support/temp_dir.h"

namespace {

// The counter and the captured directory tell whether the first-start check ran and what the
// settings held at that moment.
struct Loaded {
    Settings settings;
    int checks = 0;
    CString dirSeenByCheck;
};

// A null text means the file is not created at all, which is a different case from an empty file.
Loaded LoadFrom(const TempDir& dir, const std::string* iniText)
{
    std::string path = iniText ? dir.write("Fragora.INI", *iniText) : dir.file("Fragora.INI");
    Loaded loaded;
    // A recognisable value that lets a test see whether the directory had been read before the
    // check was called.
    loaded.settings.strSoldatDir = "unset";
    LoadSettings(loaded.settings, path.c_str(), [&](Settings& s) {
        ++loaded.checks;
        loaded.dirSeenByCheck = s.strSoldatDir;
        s.strSoldatDir = "D:\\Found\\";
    });
    return loaded;
}

TEST(Settings, ReadsValuesLeniently)
{
    struct Case {
        const char* name;
        std::string ini;
        CString nick, dir;
        int join, backup;
    };
    const std::string longNick(300, 'n');
    // Numbers are parsed like atoi with limits: leading blanks and a sign are accepted and parsing
    // stops at the first non-digit, so "-12abc" gives -12, "+7 8" gives 7 and "yes" gives 0.
    // Values beyond the int range become its nearest limit. A missing key takes its default, but a
    // key with nothing after the equals sign gives an empty string.
    const Case cases[] = {
        {"defaults", "[FRAGORA]\r\nFIRST_START=0\r\n", "Major", "C:\\Games\\Soldat\\", 1, 1},
        {"empty nickname is not the default", "[FRAGORA]\r\nFIRST_START=0\r\nDEFAULT_NICK=\r\n", "",
         "C:\\Games\\Soldat\\", 1, 1},
        {"directory without backslash kept, words read as off",
         "[FRAGORA]\nFIRST_START=0\nSOLDAT_DIR=D:\\Soldat\nBACKUP_LOG_FILES=yes\nJOIN_MULTIPLE=0\n",
         "Major", "D:\\Soldat", 0, 0},
        {"sign and digits up to the first other character",
         "[FRAGORA]\nFIRST_START= 00\nJOIN_MULTIPLE=-12abc\nBACKUP_LOG_FILES=+7 8\n", "Major",
         "C:\\Games\\Soldat\\", -12, 7},
        {"huge numbers saturate",
         "[FRAGORA]\nFIRST_START=0\nJOIN_MULTIPLE=99999999999999999999\n"
         "BACKUP_LOG_FILES=-99999999999999999999\n",
         "Major", "C:\\Games\\Soldat\\", 2147483647, -2147483647 - 1},
        {"values keep at most 258 characters",
         "[FRAGORA]\nFIRST_START=0\nDEFAULT_NICK=" + longNick + "\n",
         longNick.substr(0, 258).c_str(), "C:\\Games\\Soldat\\", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Loaded loaded = LoadFrom(dir, &c.ini);
        // FIRST_START is 0 in each case, so the directory comes from the file or its default and
        // the check must not run.
        EXPECT_EQ(loaded.checks, 0);
        EXPECT_EQ(loaded.settings.bFirstStart, 0);
        EXPECT_EQ(loaded.settings.strDefaultNick, c.nick);
        EXPECT_EQ(loaded.settings.strSoldatDir, c.dir);
        EXPECT_EQ(loaded.settings.bJoinMultiple, c.join);
        EXPECT_EQ(loaded.settings.bBackupLogFiles, c.backup);
    }
}

TEST(Settings, DatabaseCredentialsAreReadWithDefaults)
{
    TempDir dir;
    std::string withKeys = "[FRAGORA]\nFIRST_START=0\nDB_USER=me\nDB_PASSWORD=secret\n";
    Loaded loaded = LoadFrom(dir, &withKeys);
    EXPECT_EQ(loaded.settings.strDbUser, "me");
    EXPECT_EQ(loaded.settings.strDbPassword, "secret");

    std::string without = "[FRAGORA]\nFIRST_START=0\n";
    loaded = LoadFrom(dir, &without);
    EXPECT_EQ(loaded.settings.strDbUser, "admin");
    EXPECT_EQ(loaded.settings.strDbPassword, "morel_k7");
}

TEST(Settings, FirstStartRunsTheCheckInsteadOfReadingTheDirectory)
{
    TempDir dir;
    // Any nonzero FIRST_START counts as a first start, and the value 2 is kept as read. The
    // SOLDAT_DIR line is passed over: the check still sees "unset", and the directory it sets
    // stays.
    std::string again = "[FRAGORA]\nFIRST_START=2\nSOLDAT_DIR=E:\\Old\\\n";
    Loaded loaded = LoadFrom(dir, &again);
    EXPECT_EQ(loaded.checks, 1);
    EXPECT_EQ(loaded.dirSeenByCheck, "unset");
    EXPECT_EQ(loaded.settings.strSoldatDir, "D:\\Found\\");
    EXPECT_EQ(loaded.settings.bFirstStart, 2);

    TempDir empty;
    // With no file, FIRST_START defaults to 1, so the check runs here as well.
    loaded = LoadFrom(empty, nullptr);
    EXPECT_EQ(loaded.checks, 1);
    EXPECT_EQ(loaded.settings.bFirstStart, 1);
}

TEST(Settings, FirstStartWithoutCheckSavesTheFallbackDirectory)
{
    TempDir dir;
    Settings settings;
    LoadSettings(settings, dir.file("Fragora.INI").c_str(), {});
    EXPECT_EQ(settings.strSoldatDir, "C:\\Soldat\\");
    // Memory still says first start although the file already holds 0, so this run can act on it
    // while the next load does not repeat it.
    EXPECT_EQ(settings.bFirstStart, 1);
    EXPECT_EQ(TempDir::read(dir.file("Fragora.INI")),
              "[FRAGORA]\r\nSOLDAT_DIR=C:\\Soldat\\\r\nBACKUP_LOG_FILES=1\r\nDEFAULT_NICK=Major\r\n"
              "JOIN_MULTIPLE=1\r\nFIRST_START=0\r\n");

    Settings next;
    LoadSettings(next, dir.file("Fragora.INI").c_str(), [](Settings&) { FAIL(); });
    EXPECT_EQ(next.bFirstStart, 0);
    EXPECT_EQ(next.strSoldatDir, "C:\\Soldat\\");
}

TEST(Settings, SaveWritesFiveKeysAndKeepsCredentials)
{
    TempDir dir;
    std::string path = dir.write(
        "Fragora.INI", "[FRAGORA]\r\nDB_USER=me\r\nDB_PASSWORD=secret\r\nFIRST_START=1\r\n");
    Settings settings;
    settings.strSoldatDir = "/games/soldat/";
    settings.strDefaultNick = "O'Neil";
    settings.bJoinMultiple = 0;
    settings.bBackupLogFiles = -3;
    settings.strDbPassword = "changed";
    SaveSettings(settings, path.c_str());
    // Keys already in the file are updated in place, so FIRST_START stays on its line and turns to
    // 0; the other four are appended in a fixed order. The password changed in memory is not
    // written.
    EXPECT_EQ(TempDir::read(path),
              "[FRAGORA]\r\nDB_USER=me\r\nDB_PASSWORD=secret\r\nFIRST_START=0\r\n"
              "SOLDAT_DIR=/games/soldat/\r\nBACKUP_LOG_FILES=-3\r\nDEFAULT_NICK=O'Neil\r\n"
              "JOIN_MULTIPLE=0\r\n");
}

// The automatic import is saved once it was switched on, and read back.
TEST(Settings, AutomaticImportIsSavedOnceSwitchedOn)
{
    TempDir dir;
    const std::string path = dir.write("Fragora.INI", "[FRAGORA]\r\nFIRST_START=0\r\n");
    Settings settings;
    // The order matters: the key is left out of a file until the import has been on, as the
    // five-key test shows, so 0 is expected in the file only after 1 was saved.
    for (const int on : {1, 0}) {
        settings.bAutoImport = on;
        ASSERT_TRUE(SaveSettings(settings, path.c_str()));
        EXPECT_NE(TempDir::read(path).find("AUTO_IMPORT=" + std::to_string(on) + "\r\n"),
                  std::string::npos);
        Settings read;
        LoadSettings(read, path.c_str(), [](Settings&) { FAIL(); });
        EXPECT_EQ(read.bAutoImport, on);
    }
}

// A full disk at the moment of saving: the save says so and the file keeps every byte,
// the password line included.
TEST(Settings, SaveOnAFullDiskLeavesTheOldFileWhole)
{
    LimitedSpace space;
    // The long comment line makes the file more than 5000 bytes, and the credentials come after
    // it, so a cut-off rewrite would lose them.
    const std::string old = "[FRAGORA]\r\n; " + std::string(5000, '-') +
                            "\r\nDB_USER=me\r\nDB_PASSWORD=s3cret\r\nFIRST_START=1\r\n";
    const std::string path = space.file("Fragora.INI");
    std::ofstream(path, std::ios::binary) << old;
    Settings settings;
    settings.strDefaultNick = "Anna";

    space.Exhaust(0);
    EXPECT_FALSE(SaveSettings(settings, path.c_str()));
    space.Free();
    EXPECT_EQ(TempDir::read(path), old);
    // A single directory entry means the failed save left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(space.path()), {}), 1);

    // The same save works once there is room, so the failure left nothing that blocks a retry.
    EXPECT_TRUE(SaveSettings(settings, path.c_str()));
    EXPECT_NE(TempDir::read(path).find("DEFAULT_NICK=Anna"), std::string::npos);
}

}  // namespace
