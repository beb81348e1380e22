/*
 * Runs ConfigureDataSource with setup requests and checks what it leaves on disk: a log in the
 * program folder and an entry in the user's odbc.ini. The fixture points ODBCINI into a temporary
 * folder, so the account's own data sources stay untouched. One test then asks the odbcinst tool
 * for its view, and the last compares UserDataSourceFile with the path that tool reports.
 */
#include "platform/odbc_data_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/process_launch.h"
#include "support/environment_variable.h"
#include "support/temp_dir.h"

namespace {

const char kRequest[] =
    "/a {CONFIGSYSDSN \"Microsoft Access Driver (*.mdb)\" \"dsn=Fragora\"} /Ld Fragora.log";

class OdbcDataSourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("ODBCINI", m_dir.file("odbc.ini").c_str(), 1);
        // The blank in the folder name makes every test also cover paths that would fall apart if
        // split at blanks.
        std::filesystem::create_directory(m_dir.file("Program Dir"));
    }
    void TearDown() override { unsetenv("ODBCINI"); }
    std::string Program() const { return m_dir.file("Program Dir"); }

    TempDir m_dir;
};

}  // namespace

TEST_F(OdbcDataSourceTest, RegistersAUserDataSourceThatUnixOdbcFinds)
{
    LaunchedProcess process;
    // The folder is passed with a trailing slash here and without one in the refusal test. The
    // Database line expected below has a single slash before the file name either way. As with
    // ShellExecute on Windows, a result above 32 means started.
    EXPECT_GT(ConfigureDataSource(kRequest, (Program() + "/").c_str(), &process), 32);
    ASSERT_TRUE(process.WaitForExit(20000));
    EXPECT_EQ(process.ExitCode(), 0) << TempDir::read(Program() + "/Fragora.log");
    EXPECT_TRUE(std::filesystem::exists(Program() + "/Fragora.log"));

    const std::string ini = TempDir::read(m_dir.file("odbc.ini"));
    EXPECT_NE(ini.find("[Fragora]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Driver=SQLite3"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Database=" + Program() + "/Fragora.MDB\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("NoCreat=1"), std::string::npos) << ini;

    // unixODBC's own listing of user data sources names it.
    LaunchedProcess query;
    const std::string listing = m_dir.file("listing.txt");
    ASSERT_GT(LaunchProgram({"odbcinst", "-q", "-s", "-h"}, "", listing, &query), 32);
    ASSERT_TRUE(query.WaitForExit(20000));
    EXPECT_EQ(TempDir::read(listing), "[Fragora]\n");
}

TEST_F(OdbcDataSourceTest, RefusesWhatItDoesNotUnderstand)
{
    // Each request breaks one rule: nothing at all, a missing closing brace, an unclosed quote,
    // another verb, no dsn entry, a name with a bracket and line break, a name with a path, a log
    // outside the folder, and a word too many.
    const char* requests[] = {
        "",
        "/a {CONFIGSYSDSN \"Microsoft Access Driver (*.mdb)\" \"dsn=Fragora\"",
        "/a {CONFIGSYSDSN \"Microsoft Access Driver (*.mdb)\" \"dsn=Fragora} /Ld Fragora.log",
        "/a {REGSVR \"x.dll\" \"dsn=Fragora\"} /Ld Fragora.log",
        "/a {CONFIGSYSDSN \"Microsoft Access Driver (*.mdb)\" \"dbq=x\"} /Ld Fragora.log",
        "/a {CONFIGSYSDSN \"Microsoft Access Driver (*.mdb)\" \"dsn=Frag]\nDriver=x\"}",
        "/a {CONFIGSYSDSN \"Microsoft Access Driver (*.mdb)\" \"dsn=../Fragora\"}",
        "/a {CONFIGSYSDSN \"Microsoft Access Driver (*.mdb)\" \"dsn=Fragora\"} /Ld ../x.log",
        "/a {CONFIGSYSDSN \"Microsoft Access Driver (*.mdb)\" \"dsn=Fragora\"} /Ld a.log extra",
    };
    for (const char* request : requests) {
        LaunchedProcess process;
        EXPECT_LE(ConfigureDataSource(request, Program().c_str(), &process), 32) << request;
    }
    // The folder ends up in the Database line of the ini file, so a line break in its name would
    // start a second Driver line there. The request itself is the valid one, which leaves the
    // folder as the only reason to refuse.
    const std::string lineBreakFolder = m_dir.file("a\nDriver=evil");
    std::filesystem::create_directory(lineBreakFolder);
    EXPECT_LE(ConfigureDataSource(kRequest, lineBreakFolder.c_str()), 32);
    // Refusal has to come before any writing: after all these calls the ini file does not even
    // exist.
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("odbc.ini")));
}

// The file read is the one unixODBC itself reads and writes, as odbcinst tells it, also
// when HOME names another folder than the account's.
TEST(UserDataSourceFile, IsTheFileUnixOdbcUses)
{
    const TempDir dir;
    const EnvironmentVariable home("HOME", dir.path());
    // The first round gives ODBCINI no value, so the path has to come from elsewhere; the second
    // names a file.
    for (const std::optional<std::string>& chosen :
         {std::optional<std::string>(), std::optional<std::string>(dir.file("chosen.ini"))}) {
        const EnvironmentVariable odbcIni("ODBCINI", chosen);
        LaunchedProcess query;
        const std::string listing = dir.file("listing.txt");
        ASSERT_GT(LaunchProgram({"odbcinst", "-j"}, "", listing, &query), 32);
        ASSERT_TRUE(query.WaitForExit(20000));
        const std::string text = TempDir::read(listing);
        const std::string label = "USER DATA SOURCES..: ";
        const size_t begin = text.find(label);
        ASSERT_NE(begin, std::string::npos) << text;
        const size_t end = text.find('\n', begin);
        // Takes the text from behind the label to the end of its line, hence the label's length is
        // subtracted from the distance between the two positions.
        EXPECT_EQ(UserDataSourceFile(),
                  text.substr(begin + label.size(), end - begin - label.size()));
    }
}
