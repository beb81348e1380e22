// The program's folder: which one is taken, and how it is laid out.
#include "settings/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/current_directory.h"
#include "support/environment_variable.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace fs = std::filesystem;

namespace {

// FRAGORA_PROGRAM_DIR comes first, and a relative value is resolved against the current directory.
// If it is unset or empty, XDG_DATA_HOME plus /fragora is used, but a relative data home is
// ignored in favour of .local/share below HOME. Trailing slashes are dropped.
TEST(ProgramFolder, ComesFromTheEnvironmentNeverFromTheCurrentDirectory)
{
    TempDir current;
    const CurrentDirectory standingIn(current.path());
    const EnvironmentVariable home("HOME", "/home/player");
    struct Case {
        std::optional<std::string> programDir;
        std::optional<std::string> dataHome;
        std::string expected;
    };
    const Case cases[] = {
        {"/opt/fragora-data/", "/data", "/opt/fragora-data"},
        {"mine", "/data", current.path() + "/mine"},
        {std::nullopt, "/data/", "/data/fragora"},
        {"", "/data", "/data/fragora"},
        {std::nullopt, "relative/data", "/home/player/.local/share/fragora"},
        {std::nullopt, std::nullopt, "/home/player/.local/share/fragora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both variables are scoped to one pass of the loop, so they are set afresh for each case.
        const EnvironmentVariable programDir("FRAGORA_PROGRAM_DIR", c.programDir);
        const EnvironmentVariable dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(ProgramFolder(), c.expected.c_str());
    }
}

// Gives each test a data folder holding the font and the readme to install, and an empty home in
// which the program folder can be laid out.
class ProgramFolderLayout : public ::testing::Test {
protected:
    ProgramFolderLayout()
    {
        TestDatabase::OdbcConfigFolder();
        m_data.write(kFontFileName, "font bytes");
        m_data.write(kReadmeFileName, "readme text");
    }

    TempDir m_data;
    TempDir m_home;
};

TEST_F(ProgramFolderLayout, MakesAPrivateFolderWithTheEmptyDatabaseTheFontAndTheReadme)
{
    // Neither .local nor share exists yet in the fresh home, so the parents have to be created
    // too, and .local must be as private as the folder itself.
    const std::string folder = m_home.file(".local/share/fragora");

    EXPECT_TRUE(LayOutProgramFolder(folder.c_str(), m_data.path().c_str()).empty());

    // The mask keeps the nine read, write and execute bits and ignores set-id and sticky bits.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(m_home.file(".local")).permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_EQ(TempDir::read(folder + "/Fragora.ttf"), "font bytes");
    EXPECT_EQ(TempDir::read(folder + "/Readme.txt"), "readme text");
    CKillDb db;
    ASSERT_TRUE(
        db.OpenConnection(CString("Driver=SQLite3;Database=") + folder.c_str() + "/Fragora.MDB"));
    // The query, rather than the connection, proves that the kill table was created.
    EXPECT_TRUE(db.Execute("SELECT COUNT(*) FROM kill"));
    db.Close();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3)
        << "nothing but the three files";
}

TEST_F(ProgramFolderLayout, NeverReplacesWhatIsThere)
{
    // The folder already holds a kill and a readme that differs from the installed one, so
    // overwriting either would show up below.
    TestDatabase existing;
    existing.InsertKills({{20240101, 120000, "Major", "Minor", "Ak-74"}});
    const TempDir& folder = existing.folder();
    folder.write(kReadmeFileName, "the user's own notes");

    EXPECT_TRUE(LayOutProgramFolder(folder.path().c_str(), m_data.path().c_str()).empty());

    EXPECT_EQ(existing.QueryInt("SELECT COUNT(*) FROM kill"), 1);
    EXPECT_EQ(TempDir::read(folder.file(kReadmeFileName)), "the user's own notes");
    EXPECT_EQ(TempDir::read(folder.file(kFontFileName)), "font bytes");
}

// A missing source does not stop the rest: the database is still made, and each file that could
// not be copied yields its own message with its full source path, font first.
TEST_F(ProgramFolderLayout, WithoutInstalledDataStillMakesTheDatabaseAndNamesWhatIsMissing)
{
    const std::string folder = m_home.file("fragora");
    const std::string missingData = m_home.file("no-such-data");

    const std::vector<CString> problems = LayOutProgramFolder(folder.c_str(), missingData.c_str());

    // Asserted because the next lines index into the list.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].Find((missingData + "/Fragora.ttf").c_str()), -1) << problems[0];
    EXPECT_NE(problems[1].Find((missingData + "/Readme.txt").c_str()), -1) << problems[1];
    EXPECT_TRUE(fs::exists(folder + "/Fragora.MDB"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no partial files left";
}

TEST_F(ProgramFolderLayout, AFolderThatCannotBeMadeIsReported)
{
    // A regular file in the parent's place makes creating the folder fail. That gives one message
    // naming the folder, not further ones for the files that would go into it.
    m_home.write("taken", "a file where the folder should be");
    const std::vector<CString> problems =
        LayOutProgramFolder(m_home.file("taken/fragora").c_str(), m_data.path().c_str());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].Find(m_home.file("taken/fragora").c_str()), -1) << problems[0];
}

}  // namespace
