#include "support/test_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "db/kill_schema.h"
#include "db/kill_statements.h"

namespace {

// unixODBC reads ODBCSYSINI and ODBCINI once per process, so the configuration
// is made once and lives until the process ends.
std::string MakeOdbcConfig()
{
    static TempDir config;
    config.write("odbcinst.ini", "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" +
                                     std::string(FRAGORA_SQLITE3_ODBC_DRIVER) + "\n");
    config.write("odbc.ini", "[Fragora]\nDriver=SQLite3\nDatabase=" + config.file("Fragora.MDB") +
                                 "\nNoCreat=1\n");
    setenv("ODBCSYSINI", config.path().c_str(), 1);
    setenv("ODBCINI", config.file("odbc.ini").c_str(), 1);
    return config.path();
}

class Connection {
public:
    explicit Connection(const TestDatabase& database)
    {
        EXPECT_TRUE(database.Connect(m_db)) << "cannot connect to " << database.file();
    }
    CKillDb& db() { return m_db; }

private:
    CKillDb m_db;
};

}  // namespace

const std::string& TestDatabase::OdbcConfigFolder()
{
    static const std::string folder = MakeOdbcConfig();
    return folder;
}

TestDatabase::TestDatabase() : m_file(m_folder.file("Fragora.MDB"))
{
    OdbcConfigFolder();
    EXPECT_EQ(CreateKillDatabase(m_file.c_str()), DatabaseCreation::Created);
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
    for (const TestKill& kill : kills) {
        auto statement = KillInsertStatement(kill.session, FormatString("%d", kill.kdate),
                                             FormatString("%d", kill.ktime), kill.winner,
                                             kill.loser, kill.weapon);
        ASSERT_TRUE(statement && db.Execute(*statement)) << *statement;
    }
    ASSERT_TRUE(db.Commit());
}
