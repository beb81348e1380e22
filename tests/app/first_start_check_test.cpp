// The first start of the program against a Wine-prefix-shaped folder: the game
// found (or not) through the registry, the game's file logging offered, the data
// source registered through a stand-in odbcinst and the settings saved.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/first_start_messages.h"
#include "platform/fake_wine_prefix.h"
#include "platform/profile_file.h"
#include "platform/window/test_seams.h"
#include "support/environment_variable.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "ui/fragora_dlg.h"
#include "ui/globals.h"

namespace fs = std::filesystem;

namespace {

// A registry string as Wine writes it: backslashes and quotes escaped.
std::string RegString(const std::string& value)
{
    std::string escaped;
    for (char ch : value) {
        if (ch == '\\' || ch == '"') escaped += '\\';
        escaped += ch;
    }
    return '"' + escaped + '"';
}

// A program directory, a Wine prefix and a stand-in odbcinst on the PATH that
// records its arguments.
class FirstStartTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The data source is read from a private configuration, never the user's.
        TestDatabase::OdbcConfigFolder();
        g_strProgramDir = CString(m_program.path()) + "\\";
    }

    void SetRegistryValue(const std::string& value)
    {
        m_prefix.write("system.reg",
                       "WINE REGISTRY Version 2\n\n"
                       "[Software\\\\Classes\\\\Soldat\\\\DefaultIcon] 1700000000\n"
                       "@=" +
                           RegString(value) + "\n");
    }

    // Runs a first start; every message box is answered OK except the logging
    // question, which gets `answer`.
    CFragoraDlg& FirstStart(const std::vector<std::string>& expectedTexts, int answer = IDNO)
    {
        for (const std::string& text : expectedTexts) {
            SetNextMessageBoxAnswer(text == kLoggingOff ? answer : IDOK);
        }
        m_dlg.LoadSettings();
        std::vector<std::string> shown;
        for (const ShownMessageBox& box : TakeShownMessageBoxes()) shown.push_back(box.text.str());
        EXPECT_EQ(shown, expectedTexts);
        return m_dlg;
    }

    // Where a Linux file manager finds a folder or file written with the drive C:.
    std::string OnDriveC(std::string windowsPath) const
    {
        std::replace(windowsPath.begin(), windowsPath.end(), '\\', '/');
        return fs::canonical(m_prefix.onC("")).string() + windowsPath.substr(2);
    }

    std::string SavedSetting(const char* key) const
    {
        char value[260];
        GetPrivateProfileString("FRAGORA", key, "<missing>", value, sizeof value,
                                m_program.file("Fragora.INI").c_str());
        return value;
    }

    FakeWinePrefix m_prefix;
    TempDir m_program;
    RecordingProgram m_odbcinst{"odbcinst"};
    CFragoraDlg m_dlg;
};

TEST_F(FirstStartTest, TheGameDirectoryComesFromTheRegistry)
{
    struct Case {
        std::optional<std::string> value;
        std::string dir;
    };
    const Case cases[] = {
        {"C:\\Games\\Soldat\\Soldat.exe", "C:\\Games\\Soldat\\"},
        {"\"C:\\Games\\Soldat\\Soldat.exe\"", "C:\\Games\\Soldat\\"},
        {"\"C:\\Games\\Soldat\\Soldat.exe\",0", "C:\\Games\\Soldat\\"},
        {"C:\\Soldat", "C:\\Soldat\\"},
        {"C:\\GAMES\\SOLDAT.EXE", "C:\\GAMES\\SOLDAT.EXE\\"},
        {"D:\\", ""},
        {std::nullopt, ""},
    };
    for (const Case& c : cases) {
        fs::remove(m_program.file("Fragora.INI"));
        fs::remove(m_prefix.path() + "/system.reg");
        if (c.value) SetRegistryValue(*c.value);
        // The logging switch is already on in the game found, so nothing is asked.
        const std::string dir = c.dir.empty() ? "C:\\Soldat\\" : c.dir;
        std::string onC = dir.substr(3) + "Soldat.INI";
        std::replace(onC.begin(), onC.end(), '\\', '/');
        m_prefix.writeOnC(onC, "[GAME]\r\nLogging=1\r\n");
        FirstStart({c.dir.empty() ? kNotFound : Found(OnDriveC(c.dir))});
        EXPECT_EQ(m_dlg.m_settings.strSoldatDir, dir.c_str()) << c.value.value_or("no entry");
        EXPECT_EQ(SavedSetting("SOLDAT_DIR"), dir);
        EXPECT_EQ(SavedSetting("FIRST_START"), "0");
    }
}

TEST_F(FirstStartTest, OffersToSwitchOnTheGamesFileLogging)
{
    struct Case {
        const char* name;
        std::optional<std::string> gameIni;
        bool readOnly;
        int answer;
        std::vector<std::string> followingTexts;
        std::optional<std::string> gameIniAfter;  // nothing: no file
    };
    const std::string kOff = "[GAME]\r\nLOGGING=0\r\nName=Major\r\n";
    const Case cases[] = {
        {"off, answered No", kOff, false, IDNO, {kLoggingOff}, kOff},
        {"off, answered Yes",
         kOff,
         false,
         IDYES,
         {kLoggingOff, kLoggingOn},
         "[GAME]\r\nLOGGING=1\r\nName=Major\r\n"},
        {"no file, answered Yes",
         std::nullopt,
         false,
         IDYES,
         {kLoggingOff, kLoggingOn},
         "[GAME]\r\nLOGGING=1\r\n"},
        {"read-only file",
         kOff,
         true,
         IDYES,
         {kLoggingOff, LoggingFailed(OnDriveC("C:\\Games\\Soldat\\Soldat.INI"))},
         kOff},
    };
    SetRegistryValue("C:\\Games\\Soldat\\Soldat.exe");
    const std::string gameIni = m_prefix.onC("Games/Soldat/Soldat.INI");
    for (const Case& c : cases) {
        fs::remove(m_program.file("Fragora.INI"));
        fs::create_directories(m_prefix.onC("Games/Soldat"));
        fs::remove(gameIni);
        if (c.gameIni) m_prefix.writeOnC("Games/Soldat/Soldat.INI", *c.gameIni);
        if (c.readOnly) fs::permissions(gameIni, fs::perms::owner_read);
        std::vector<std::string> texts = {Found(OnDriveC("C:\\Games\\Soldat\\"))};
        texts.insert(texts.end(), c.followingTexts.begin(), c.followingTexts.end());
        FirstStart(texts, c.answer);
        if (c.gameIniAfter) {
            EXPECT_EQ(TempDir::read(gameIni), *c.gameIniAfter) << c.name;
        } else {
            EXPECT_FALSE(fs::exists(gameIni)) << c.name;
        }
    }
}

TEST_F(FirstStartTest, WithoutTheGameTheDataSourceIsStillRegisteredAndTheSettingsSaved)
{
    m_program.write("Fragora.INI", "[FRAGORA]\r\nDEFAULT_NICK=Anna\r\nSOLDAT_DIR=E:\\Old\\\r\n");
    FirstStart({kNotFound});
    EXPECT_EQ(m_dlg.m_settings.bFirstStart, 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_odbcinst.hasRun(); }));
    EXPECT_EQ(m_odbcinst.arguments(), "-i\n-s\n-h\n-f\n" + m_program.file("Fragora.dsn") + "\n");
    EXPECT_EQ(SavedSetting("SOLDAT_DIR"), "C:\\Soldat\\");
    EXPECT_EQ(SavedSetting("DEFAULT_NICK"), "Anna");
    EXPECT_EQ(SavedSetting("FIRST_START"), "0");
}

// On a machine without Wine the registry is no place to mention: the message names the
// prefix that is missing and where to choose the game's folder instead.
TEST_F(FirstStartTest, WithoutAWinePrefixTheMessageNamesTheMissingPrefix)
{
    const std::string missing = m_program.file("no-wine");
    const EnvironmentVariable prefix("WINEPREFIX", missing);
    FirstStart({NoWinePrefix(missing)});
    EXPECT_EQ(SavedSetting("SOLDAT_DIR"), "C:\\Soldat\\");
    EXPECT_EQ(SavedSetting("FIRST_START"), "0");
}

// A data source that leads to another database is the user's: it is re-pointed only
// when the user agrees. One whose file is gone, or that already leads here, is not
// worth a question.
TEST(FirstStartDataSource, LeadingElsewhereItIsRePointedOnlyWhenTheUserAgrees)
{
    const std::string odbcIni = TestDatabase::OdbcConfigFolder() + "/odbc.ini";
    const std::string originalIni = TempDir::read(odbcIni);
    const FakeWinePrefix noGame;
    const TestDatabase other;
    const std::string here = "<here>";
    const struct {
        const char* name;
        std::string driver;
        std::string database;
        std::optional<int> answer;  // nothing: no question expected
        bool registered;
    } cases[] = {
        {"another database, agreed", "SQLite3", other.file(), IDYES, true},
        {"another database, refused", "SQLite3", other.file(), IDNO, false},
        {"a server, refused", "PostgreSQL", "fragora", IDNO, false},
        {"a file that is gone", "SQLite3", "/nowhere/Fragora.MDB", std::nullopt, true},
        {"this folder's database", "SQLite3", here, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestDatabase program;
        g_strProgramDir = CString(program.folder().path().c_str()) + "/";
        const std::string database = c.database == here ? program.file() : c.database;
        std::ofstream(odbcIni) << "[Fragora]\nDriver=" << c.driver << "\nDatabase=" << database
                               << "\n";
        const RecordingProgram odbcinst("odbcinst");
        SetNextMessageBoxAnswer(IDOK);
        if (c.answer) SetNextMessageBoxAnswer(*c.answer);

        CFragoraDlg dlg;
        dlg.LoadSettings();

        const std::vector<ShownMessageBox> shown = TakeShownMessageBoxes();
        ASSERT_EQ(shown.size(), c.answer ? 2u : 1u);
        if (c.answer) {
            EXPECT_NE(shown[1].text.Find(database.c_str()), -1) << shown[1].text;
            EXPECT_NE(shown[1].text.Find(program.file().c_str()), -1) << shown[1].text;
            EXPECT_EQ(shown[1].text.Find("PostgreSQL") != -1, c.driver == "PostgreSQL");
            EXPECT_EQ(shown[1].buttons, static_cast<UINT>(MB_YESNO));
        }
        if (c.registered) EXPECT_TRUE(ProcessEventsUntil([&] { return odbcinst.hasRun(); }));
        if (!c.registered) EXPECT_FALSE(odbcinst.hasRun());
    }
    std::ofstream(odbcIni) << originalIni;
}

TEST_F(FirstStartTest, AToolThatCannotStartIsReportedAndTheSettingsAreSavedAnyway)
{
    m_odbcinst.MakeMissing();
    FirstStart({kNotFound, kDataSourceFailed});
    EXPECT_EQ(SavedSetting("FIRST_START"), "0");
}

// The old file stays as it was, and the user learns that the next start asks again.
TEST_F(FirstStartTest, SettingsThatCannotBeSavedAreReported)
{
    const std::string old = "[FRAGORA]\r\nDEFAULT_NICK=Anna\r\n";
    const std::string ini = m_program.write("Fragora.INI", old);
    fs::permissions(ini, fs::perms::owner_read);
    FirstStart({kNotFound, SettingsNotSaved(m_program.path() + "\\")});
    EXPECT_EQ(TempDir::read(ini), old);
}

}  // namespace
