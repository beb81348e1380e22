/*
 * Gives each test a fresh kill database, either an SQLite file in its own temporary folder or a
 * newly created PostgreSQL database. The ODBC configuration is written once per process and must
 * be in place before the first connection. After that, helpers reach the database through the data
 * source Fragora, each over a short-lived connection. Creating and dropping a server database goes
 * through a separate connection that names the driver directly. Failures are reported as
 * GoogleTest failures, not as return values, except by Connect.
 */
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <odbcinst.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/kill_schema.h"
#include "db/kill_statements.h"

namespace {

const char* const kServerDriver = "PostgreSQL ANSI";

std::string Environment(const char* name)
{
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    // Unset and empty therefore look the same to callers.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Points the data source Fragora at a server database. NOTE: unixODBC caches
// odbc.ini within a process; its own writer keeps that cache current.
bool PointDataSourceAt(const std::string& database)
{
    const std::string socket = Environment("FRAGORA_TEST_PG_SOCKET");
    return SQLWritePrivateProfileString("Fragora", "Driver", kServerDriver, "odbc.ini") &&
           SQLWritePrivateProfileString("Fragora", "Servername", socket.c_str(), "odbc.ini") &&
           SQLWritePrivateProfileString("Fragora", "Database", database.c_str(), "odbc.ini");
}

// unixODBC reads ODBCSYSINI and ODBCINI once per process, so the configuration
// is made once and lives until the process ends.
std::string MakeOdbcConfig()
{
    // Static, so the folder outlives every TestDatabase. As a local object it would be removed on
    // return, while the environment variables set below still named it.
    static TempDir config;
    std::string drivers = "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" +
                          std::string(FRAGORA_SQLITE3_ODBC_DRIVER) + "\n";
    // The server driver is registered only when the tests run on PostgreSQL, because its path
    // comes from a variable that matters only there.
    if (TestDatabase::Engine() == SqlEngine::PostgreSQL) {
        drivers += "[" + std::string(kServerDriver) +
                   "]\nDriver=" + Environment("FRAGORA_TEST_PG_DRIVER") + "\n";
    }
    config.write("odbcinst.ini", drivers);
    config.write("odbc.ini", "[Fragora]\nDriver=SQLite3\nDatabase=" + config.file("Fragora.MDB") +
                                 "\nNoCreat=1\n");
    setenv("ODBCSYSINI", config.path().c_str(), 1);
    setenv("ODBCINI", config.file("odbc.ini").c_str(), 1);
    return config.path();
}

// Runs statements on the server's own database as the cluster's owner role:
// databases are made and dropped from there.
bool OnServer(const CString& sql)
{
    CKillDb db;
    // The connection string names driver, server and database itself, so it works before the data
    // source points at a server database.
    const CString text = ("Driver={" + std::string(kServerDriver) + "};Servername=" +
                          Environment("FRAGORA_TEST_PG_SOCKET") + ";Database=postgres;UID=admin")
                             .c_str();
    return db.OpenConnection(text) && db.Execute(sql);
}

class Connection {
public:
    explicit Connection(const TestDatabase& database)
    {
        // The ASSERT macros return from the enclosing function, which a constructor does not
        // allow. A failed connection is therefore recorded and the caller carries on with an
        // unconnected m_db.
        EXPECT_TRUE(database.Connect(m_db)) << "cannot connect to " << database.file();
    }
    CKillDb& db() { return m_db; }

private:
    CKillDb m_db;
};

}  // namespace

SqlEngine TestDatabase::Engine()
{
    // Read once, at the first call: changing the variable later has no effect in this process.
    // Only the exact value "postgresql" selects the server, and everything else means SQLite.
    static const SqlEngine engine = Environment("FRAGORA_TEST_ENGINE") == "postgresql"
                                        ? SqlEngine::PostgreSQL
                                        : SqlEngine::SQLite;
    return engine;
}

CString TestDatabase::StoredOrder()
{
    // Both are built-in row locators, so no table needs a column for this. An updated row in
    // PostgreSQL gets a new ctid, hence the limit to tables whose rows stay untouched.
    return Engine() == SqlEngine::PostgreSQL ? "ctid" : "rowid";
}

std::string TestDatabase::Unavailable()
{
    if (Engine() == SqlEngine::PostgreSQL && Environment("FRAGORA_TEST_PG_SOCKET").empty()) {
        return "no PostgreSQL cluster: run the tests through tools/with_postgres.sh "
               "(packages postgresql and odbc-postgresql)";
    }
    return "";
}

const std::string& TestDatabase::OdbcConfigFolder()
{
    // The static initialiser makes repeated calls cheap and keeps the configuration from being
    // written twice.
    static const std::string folder = MakeOdbcConfig();
    return folder;
}

// m_file is built from m_folder, which works because the header declares m_folder first and
// members are initialised in that order.
TestDatabase::TestDatabase() : m_file(m_folder.file("Fragora.MDB"))
{
    OdbcConfigFolder();
    if (Engine() == SqlEngine::SQLite) {
        EXPECT_EQ(CreateKillDatabase(m_file.c_str()), DatabaseCreation::Created);
        return;
    }
    // Kept in a void method because its ASSERT macros could not be used in this constructor.
    MakeServerDatabase();
}

void TestDatabase::MakeServerDatabase()
{
    static int made = 0;
    // The process id separates test programs running side by side, and the counter separates
    // databases within one program: the second one in process 4711 is fragora_test_4711_2.
    m_serverDatabase = "fragora_test_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    ASSERT_TRUE(OnServer(("CREATE DATABASE " + m_serverDatabase).c_str()))
        << "cannot make a database on the server";
    // Must follow CREATE DATABASE and precede Connect, which gives only the data source's name and
    // so depends on where that points.
    ASSERT_TRUE(PointDataSourceAt(m_serverDatabase));
    CKillDb db;
    ASSERT_TRUE(Connect(db));
    EXPECT_EQ(CreateKillTables(db), DatabaseCreation::Created);
}

TestDatabase::~TestDatabase()
{
    // The name stays empty on SQLite, where the database file goes away with m_folder.
    if (!m_serverDatabase.empty()) {
        // PostgreSQL refuses to drop a database that still has sessions. FORCE ends them, so a
        // connection a test left open does not block the clean-up.
        EXPECT_TRUE(OnServer(("DROP DATABASE " + m_serverDatabase + " WITH (FORCE)").c_str()));
    }
}

bool TestDatabase::Connect(CKillDb& db) const
{
    return db.Connect("Fragora", "admin", "", m_file.c_str());
}

void TestDatabase::Exec(const CString& sql) const
{
    Connection connection(*this);
    EXPECT_TRUE(connection.db().Execute(sql)) << sql;
}

long long TestDatabase::QueryInt(const CString& sql) const
{
    Connection connection(*this);
    EXPECT_TRUE(connection.db().Execute(sql)) << sql;
    CString value = connection.db().GetColumn(1);
    return value.IsEmpty() ? -1 : std::atoll(value);
}

std::vector<std::string> TestDatabase::QueryColumn(const CString& sql) const
{
    Connection connection(*this);
    EXPECT_TRUE(connection.db().Execute(sql)) << sql;
    std::vector<std::string> values;
    while (connection.db().Fetch()) values.emplace_back(connection.db().GetColumn(1));
    return values;
}

void TestDatabase::InsertKills(const std::vector<TestKill>& kills) const
{
    Connection connection(*this);
    CKillDb& db = connection.db();
    ASSERT_TRUE(db.BeginTransaction());
    // Many rows per statement: a server counts each statement's kills at once, and
    // thousands of one-row statements in one transaction would take minutes there.
    for (size_t first = 0; first < kills.size();) {
        // One KillRows is made for a single session, so a batch ends where the session changes as
        // well as at 1000 rows. 2500 kills of one session give statements of 1000, 1000 and 500
        // rows. The first row always matches its own session, so each round takes at least one
        // kill and the loop ends.
        KillRows rows(db.Dialect(), kills[first].session);
        size_t next = first;
        for (; next < kills.size() && next - first < 1000 &&
               kills[next].session == kills[first].session;
             ++next) {
            const TestKill& kill = kills[next];
            ASSERT_TRUE(rows.Add(FormatString("%d", kill.kdate), FormatString("%d", kill.ktime),
                                 kill.winner, kill.loser, kill.weapon));
        }
        ASSERT_TRUE(db.Execute(rows.Statements()));
        first = next;
    }
    ASSERT_TRUE(db.Commit());
}

void TestDatabase::RefuseInserts(const CString& table, const CString& condition) const
{
    // The prefix differs from the one for updates, so one table can refuse both. A second call for
    // the same table and event would reuse the trigger name and fail in Exec.
    RefuseRows("INSERT", "refuse_" + table, table, condition);
}

void TestDatabase::RefuseUpdates(const CString& table, const CString& condition) const
{
    RefuseRows("UPDATE", "refuse_update_" + table, table, condition);
}

void TestDatabase::RefuseRows(const CString& event, const CString& trigger, const CString& table,
                              const CString& condition) const
{
    if (Engine() == SqlEngine::SQLite) {
        // SQLite takes the action inside the trigger itself. RAISE(ABORT) undoes the refused
        // statement but leaves an open transaction open.
        Exec("CREATE TRIGGER " + trigger + " BEFORE " + event + " ON " + table + " WHEN " +
             condition + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        return;
    }
    // A PostgreSQL trigger can only call a function, so the function has to exist first. It shares
    // the trigger's name and never returns, as it always raises.
    Exec("CREATE FUNCTION " + trigger +
         "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$");
    Exec("CREATE TRIGGER " + trigger + " BEFORE " + event + " ON " + table +
         " FOR EACH ROW WHEN (" + condition + ") EXECUTE FUNCTION " + trigger + "()");
}

void TestDatabase::RemakeWithOlderSchema(OlderSchema schema) const
{
    Connection connection(*this);
    CKillDb& db = connection.db();
    for (const char* table :
         {"victim_day_count", "killer_day_count", "winner_day_count", "loser_day_count",
          "weapon_day_count", "kill_count", "weapon_count", "kill", "session", "imported_log"})
        ASSERT_TRUE(db.Execute(CString("DROP TABLE ") + table)) << table;
    // These tables may be absent, so the result is not checked, unlike for the tables above.
    for (const char* table : {"import_batch", "nick_rename"})
        db.Execute(CString("DROP TABLE IF EXISTS ") + table);
    const std::string folder = FRAGORA_SCHEMA_FIXTURES;
    // The oldest schema is a single text for both engines. The others are a common file plus one
    // for the engine: WithoutPairCounts on SQLite reads schema_without_pair_counts.sql, then
    // schema_without_pair_counts_sqlite.sql.
    std::vector<std::string> files = {folder + "/schema_without_kept_counts.sql"};
    if (schema != OlderSchema::WithoutKeptCounts) {
        const std::string name =
            folder + (schema == OlderSchema::WithoutDayCounts ? "/schema_without_day_counts"
                      : schema == OlderSchema::WithoutPairCounts
                          ? "/schema_without_pair_counts"
                          // One older build, seen from either engine.
                          : "/schema_without_server_batches");
        const bool server = Engine() == SqlEngine::PostgreSQL;
        files = {name + ".sql", name + (server ? "_postgresql.sql" : "_sqlite.sql")};
        // A server's rename mark came one build later, with the same tables.
        if (server && schema == OlderSchema::WithoutRenameMark)
            files.back() = folder + "/schema_without_rename_mark_postgresql.sql";
    }
    std::stringstream text;
    for (const std::string& name : files) text << std::ifstream(name).rdbuf() << '\n';
    int made = 0;
    for (CString sql : ScriptStatements(text.str().c_str())) {
        // The fixture texts hold placeholders where the engines' SQL differs, and the connected
        // dialect supplies the words. The loop variable is a copy because it is changed here.
        sql.Replace("CASE_BLIND_TEXT", db.Dialect().CaseBlindText());
        sql.Replace("WIDE_INTEGER", db.Dialect().WideInteger());
        sql.Replace("KEY_ORDERED", db.Dialect().KeyOrderedTable());
        ASSERT_TRUE(db.Execute(sql)) << sql;
        ++made;
    }
    // A fixture that cannot be opened adds no text and raises no error above, so too few
    // statements is the sign of it.
    ASSERT_GE(made, 4) << "the older schema is missing";
}
