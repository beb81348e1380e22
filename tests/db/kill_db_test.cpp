#include "db/kill_db.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "db/connection_text.h"
#include "db/kill_schema.h"
#include "support/test_database.h"

namespace {

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

TEST(ConnectionText, PiecesInOrderWithValuesAsTheyStand)
{
    struct Case {
        const char* dsn;
        const char* user;
        const char* password;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"Fragora", "", "", "", "DSN=Fragora;NoCreat=1;Timeout=3000"},
        {"", "", "", "", "DSN=;NoCreat=1;Timeout=3000"},
        {"Fragora", "admin", "pw", "/p/Fragora.MDB",
         "DSN=Fragora;UID=admin;PWD=pw;DBQ=/p/Fragora.MDB;Database=/p/Fragora.MDB;NoCreat=1;"
         "Timeout=3000"},
        {"Fragora", "", "pw", "", "DSN=Fragora;PWD=pw;NoCreat=1;Timeout=3000"},
        {"Fragora", "", "", "/{d}/f",
         "DSN=Fragora;DBQ=/{d}/f;Database=/{d}/f;NoCreat=1;Timeout=3000"},
        // A user name or password that ODBC would misread goes in braces, '}' doubled.
        {"Fragora", "us;er", "{pw}", "",
         "DSN=Fragora;UID={us;er};PWD={{pw}}};NoCreat=1;Timeout=3000"},
        {"Fragora", " a", "b ", "", "DSN=Fragora;UID={ a};PWD={b };NoCreat=1;Timeout=3000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KillDbConnectionText(c.dsn, c.user, c.password, c.file), c.expected);
    }
    EXPECT_TRUE(ConnectionTextCanTake("/a {b} c/"));
    EXPECT_FALSE(ConnectionTextCanTake("a;NoCreat=0"));
}

class KillDbTest : public ::testing::Test {
protected:
    TestDatabase m_database;
    CKillDb m_db;
};

TEST_F(KillDbTest, ConnectsThroughTheDataSourceToTheGivenFile)
{
    m_database.Exec("INSERT INTO session (id) VALUES (7)");
    ASSERT_TRUE(m_database.Connect(m_db));
    ASSERT_TRUE(m_db.Execute("SELECT MAX(id)+1 FROM session"));
    EXPECT_STREQ(m_db.GetColumn(1), "8");
    EXPECT_TRUE(m_db.CloseCursor());
    // A second Connect releases the first connection and works the same.
    ASSERT_TRUE(m_database.Connect(m_db));
    ASSERT_TRUE(m_db.Execute("SELECT id FROM session"));
    EXPECT_STREQ(m_db.GetColumn(1), "7");
}

TEST_F(KillDbTest, MissingFileFailsAndIsNotCreated)
{
    SKIP_WITHOUT_DATABASE_FILE();
    const std::string missing = m_database.folder().file("missing/Fragora.MDB");
    const std::string missingHere = m_database.folder().file("Other.MDB");
    EXPECT_FALSE(m_db.Connect("Fragora", "admin", "", missing.c_str()));
    EXPECT_FALSE(m_db.Connect("Fragora", "admin", "", missingHere.c_str()));
    EXPECT_FALSE(Exists(missingHere));
    // Without a file the data source's own (missing) file is not created either.
    EXPECT_FALSE(m_db.Connect("Fragora", "admin", "", ""));
    EXPECT_FALSE(Exists(TestDatabase::OdbcConfigFolder() + "/Fragora.MDB"));
    EXPECT_FALSE(m_db.Execute("SELECT 1"));
    EXPECT_STREQ(m_db.GetColumn(1), "");
}

// The SQLite driver cannot take braces: there no value holding ';' is passed. A server's
// driver takes a user name or password whole in braces.
TEST_F(KillDbTest, ValuesCannotAddAttributes)
{
    const bool sqlite = TestDatabase::Engine() == SqlEngine::SQLite;
    const std::string elsewhere = m_database.folder().file("elsewhere.db");
    const CString hostile[] = {
        ("x;NoCreat=0;Database=" + elsewhere).c_str(),
        ("{x;NoCreat=0;Database=" + elsewhere + "}").c_str(),
        ("x}};NoCreat=0;Database=" + elsewhere).c_str(),
    };
    for (const CString& value : hostile) {
        if (sqlite) {
            EXPECT_FALSE(m_db.Connect("Fragora", value, "", m_database.file().c_str())) << value;
            EXPECT_FALSE(m_db.Connect("Fragora", "admin", value, m_database.file().c_str()))
                << value;
        }
        EXPECT_FALSE(m_db.Connect("Fragora", "admin", "", value)) << value;
    }
    EXPECT_FALSE(Exists(elsewhere));
    // Braces without ';' pass through as a plain password.
    EXPECT_TRUE(m_db.Connect("Fragora", "admin", "p{w}d", m_database.file().c_str()));
}

// A server login whose password holds what ODBC would misread: braces, a brace first, a ';'.
TEST_F(KillDbTest, AServerPasswordWithBracesAndSemicolonsConnects)
{
    if (TestDatabase::Engine() == SqlEngine::SQLite) GTEST_SKIP() << "a file has no login";
    for (const char* password : {"{pa}ss;w", "{start", "end}"}) {
        SCOPED_TRACE(password);
        m_database.Exec("DROP ROLE IF EXISTS fragora_quoted");
        m_database.Exec(CString("CREATE ROLE fragora_quoted LOGIN PASSWORD '") + password + "'");
        EXPECT_TRUE(m_db.Connect("Fragora", "fragora_quoted", password, ""));
        EXPECT_TRUE(m_db.Execute("SELECT current_user"));
        EXPECT_STREQ(m_db.GetColumn(1), "fragora_quoted");
        EXPECT_FALSE(m_db.Connect("Fragora", "fragora_quoted", "wrong", ""));
        // A refused login is named so, not taken for a server that is away.
        EXPECT_EQ(m_db.LastFailure(), DbFailure::LoginRefused);
        m_db.Close();
    }
    m_database.Exec("DROP ROLE fragora_quoted");
}

// A server that cannot be reached is told apart from every other failure.
TEST_F(KillDbTest, AServerThatCannotBeReachedIsNamedSo)
{
    if (TestDatabase::Engine() == SqlEngine::SQLite) GTEST_SKIP() << "a file has no server";
    const std::string gone = m_database.folder().file("no-server");
    EXPECT_FALSE(
        m_db.OpenConnection(("Driver=" + std::string(std::getenv("FRAGORA_TEST_PG_DRIVER")) +
                             ";Servername=" + gone + ";Database=fragora;UID=admin")
                                .c_str()));
    EXPECT_EQ(m_db.LastFailure(), DbFailure::ConnectionLost);
}

TEST_F(KillDbTest, AFolderWithBracesInItsPathIsMadeAndOpened)
{
    const std::string folder = m_database.folder().file("my {games}} {");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/Fragora.MDB";
    ASSERT_EQ(CreateKillDatabase(file.c_str()), DatabaseCreation::Created);
    ASSERT_TRUE(m_db.Connect("Fragora", "admin", "", file.c_str()));
    ASSERT_TRUE(m_db.Execute("SELECT COUNT(*) FROM kill"));
    EXPECT_STREQ(m_db.GetColumn(1), "0");
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "Fragora.MDB");
}

TEST_F(KillDbTest, GetColumnRules)
{
    std::string longValue;
    for (int i = 0; i < 1500; ++i) longValue += static_cast<char>('a' + i % 26);
    m_database.Exec(
        ("INSERT INTO kill (winner, loser, weapon) VALUES ('w', '', '" + longValue + "')").c_str());
    ASSERT_TRUE(m_database.Connect(m_db));

    ASSERT_TRUE(m_db.Execute("SELECT weapon, loser, NULL, winner FROM kill"));
    EXPECT_EQ(std::string(m_db.GetColumn(1)), longValue.substr(0, 1023));
    EXPECT_STREQ(m_db.GetColumn(2), "");
    EXPECT_STREQ(m_db.GetColumn(3), "");
    EXPECT_STREQ(m_db.GetColumn(4), "w");
    // The same column again is answered from the buffer: the SQLite driver
    // gives a column of a row only once, so asking it again reads as empty.
    EXPECT_STREQ(m_db.GetColumn(4), "w");
    EXPECT_STREQ(m_db.GetColumn(2), "");
    EXPECT_STREQ(m_db.GetColumn(4), TestDatabase::Engine() == SqlEngine::SQLite ? "" : "w");
    EXPECT_TRUE(m_db.CloseCursor());

    ASSERT_TRUE(m_db.Execute("SELECT winner FROM kill WHERE winner='nobody'"));
    EXPECT_STREQ(m_db.GetColumn(1), "");
    EXPECT_TRUE(m_db.CloseCursor());

    ASSERT_TRUE(m_db.Execute("SELECT MAX(id)+1 FROM session"));
    EXPECT_STREQ(m_db.GetColumn(1), "");
    EXPECT_TRUE(m_db.CloseCursor());

    EXPECT_FALSE(m_db.Execute("SELECT nonsense FROM nowhere"));
    EXPECT_STREQ(m_db.GetColumn(1), "");
}

TEST_F(KillDbTest, FetchWalksRowsAndEndsWithFalse)
{
    m_database.InsertKills({{20080101, 0, "a", "b", "Ak-74"}, {20080101, 1, "c", "d", "Barrett"}});
    ASSERT_TRUE(m_database.Connect(m_db));
    ASSERT_TRUE(m_db.Execute("SELECT winner, weapon FROM kill ORDER BY ktime"));
    std::string seen;
    while (m_db.Fetch()) {
        seen += m_db.GetColumn(2);
        seen += m_db.GetColumn(1);
        seen += ";";
    }
    EXPECT_EQ(seen, "Ak-74a;Barrettc;");
    EXPECT_EQ(m_db.GetLastResult(), 100);  // no more rows
    EXPECT_TRUE(m_db.CloseCursor());
}

TEST_F(KillDbTest, CloseAnyNumberOfTimes)
{
    CKillDb neverConnected;
    neverConnected.Close();
    neverConnected.Close();
    ASSERT_TRUE(m_database.Connect(m_db));
    m_db.Close();
    m_db.Close();
    EXPECT_FALSE(m_db.Execute("SELECT 1"));
    EXPECT_FALSE(m_db.Fetch());
    EXPECT_STREQ(m_db.GetColumn(1), "");
}

TEST_F(KillDbTest, TransactionCommitsOrRollsBackTogether)
{
    ASSERT_TRUE(m_database.Connect(m_db));
    const CString insert = "INSERT INTO kill (winner, loser, weapon) VALUES ('a', 'b', 'c')";

    ASSERT_TRUE(m_db.BeginTransaction());
    ASSERT_TRUE(m_db.Execute(insert));
    ASSERT_TRUE(m_db.Execute(insert));
    ASSERT_TRUE(m_db.Rollback());
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), 0);

    ASSERT_TRUE(m_db.BeginTransaction());
    ASSERT_TRUE(m_db.Execute(insert));
    ASSERT_TRUE(
        m_db.Execute("INSERT INTO imported_log (file_name, content_hash) VALUES ('f', 'h')"));
    ASSERT_TRUE(m_db.Commit());
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), 1);
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM imported_log"), 1);

    // Autocommit is back: a single statement is visible to another connection at once.
    ASSERT_TRUE(m_db.Execute(insert));
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), 2);
}

// Two machines importing into one server database: the second connection does not
// get the lock while the first holds it, and gets it once the first gave it back
// or went away. (A file database's lock is the file's, one per process: the import
// tests run two processes.)
TEST_F(KillDbTest, ImportLockExcludesASecondConnectionUntilReleased)
{
    ASSERT_TRUE(m_database.Connect(m_db));
    if (m_db.Dialect().TryImportLockStatement().IsEmpty()) {
        GTEST_SKIP() << "a file database is locked through its file";
    }
    CKillDb other;
    ASSERT_TRUE(m_database.Connect(other));
    EXPECT_EQ(m_db.TryLockImport(), ImportLock::Taken);
    EXPECT_EQ(other.TryLockImport(), ImportLock::HeldElsewhere);
    // Taking it again is no second hold: one release gives it back.
    EXPECT_EQ(m_db.TryLockImport(), ImportLock::Taken);
    m_db.UnlockImport();
    EXPECT_EQ(other.TryLockImport(), ImportLock::Taken);
    EXPECT_EQ(m_db.TryLockImport(), ImportLock::HeldElsewhere);
    // The server lets go of a closed connection's locks once its end has
    // reached the server, a moment after Close returns.
    other.Close();
    ImportLock got = m_db.TryLockImport();
    for (int attempt = 0; got != ImportLock::Taken && attempt < 200; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = m_db.TryLockImport();
    }
    EXPECT_EQ(got, ImportLock::Taken);
}

TEST(KillSchema, TablesAreMadeOnlyOnADatabaseWithoutThem)
{
    TestDatabase database;  // its tables made by CreateKillTables
    database.InsertKills({{20080101, 0, "a", "b", "w"}});
    CKillDb db;
    ASSERT_TRUE(database.Connect(db));
    EXPECT_EQ(CreateKillTables(db), DatabaseCreation::AlreadyThere);
    // One table missing is still a database with tables: nothing is touched.
    ASSERT_TRUE(db.Execute("DROP TABLE imported_log"));
    EXPECT_EQ(CreateKillTables(db), DatabaseCreation::AlreadyThere);
    EXPECT_EQ(database.QueryInt("SELECT COUNT(*) FROM kill"), 1);
    EXPECT_FALSE(db.Execute("SELECT COUNT(*) FROM imported_log"));
}

TEST(KillSchema, MakesAnEmptyDatabaseFileAndNeverOverwrites)
{
    SKIP_WITHOUT_DATABASE_FILE();
    TestDatabase database;  // made by CreateKillDatabase
    for (const char* table : {"session", "kill", "imported_log"}) {
        EXPECT_EQ(database.QueryInt(CString("SELECT COUNT(*) FROM ") + table), 0) << table;
    }
    database.Exec("INSERT INTO session (id) VALUES (0)");
    EXPECT_EQ(CreateKillDatabase(database.file().c_str()), DatabaseCreation::AlreadyThere);
    EXPECT_EQ(database.QueryInt("SELECT COUNT(*) FROM session"), 1);

    // Session numbers are unique.
    CKillDb db;
    ASSERT_TRUE(database.Connect(db));
    EXPECT_FALSE(db.Execute("INSERT INTO session (id) VALUES (0)"));

    const std::string nowhere = database.folder().file("no/such/folder/Fragora.MDB");
    EXPECT_EQ(CreateKillDatabase(nowhere.c_str()), DatabaseCreation::Failed);
    const std::string semicolon = database.folder().file("a;b.MDB");
    EXPECT_EQ(CreateKillDatabase(semicolon.c_str()), DatabaseCreation::Failed);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(database.folder().path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
