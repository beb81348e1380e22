// A kill database for tests, on the real driver manager and a real driver. The
// first TestDatabase of a test program points unixODBC at a private
// configuration (data source Fragora), so tests never touch the user's data
// sources.
//
// The engine comes from the environment, so that one test program runs on both:
// by default a temporary Fragora.MDB made from the schema (SQLite driver); with
// FRAGORA_TEST_ENGINE=postgresql a fresh database of its own on the throw-away
// cluster that tools/with_postgres.sh runs, dropped again at the end. CTest runs
// the database, import and statistics tests both ways.
#pragma once

#include <string>
#include <vector>

#include "db/kill_db.h"
#include "db/sql_dialect.h"
#include "platform/text_string.h"
#include "support/temp_dir.h"

struct TestKill {
    int kdate;
    int ktime;
    CString winner;
    CString loser;
    CString weapon;
    int session = 0;
};

class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The engine the tests of this process run on.
    static SqlEngine Engine();
    // The column that orders a table's rows as they were stored, for
    // "ORDER BY" (the rows of a test table are never updated or deleted).
    static CString StoredOrder();
    // Why the engine cannot run here (its server is missing); empty when it can.
    static std::string Unavailable();

    // The database file and the folder it lies in. On a server the folder is
    // still there (as the program's folder) and the file is never made.
    const std::string& file() const { return m_file; }
    const TempDir& folder() const { return m_folder; }

    // Connects db like the program does: data source "Fragora", user "admin".
    bool Connect(CKillDb& db = theKillDb) const;

    // Each of these runs on a connection of its own, opened for the call.
    // Exec fails the current test when the statement fails.
    void Exec(const CString& sql) const;
    // Column 1 of the first row as a number; -1 when there is no value.
    long long QueryInt(const CString& sql) const;
    // Column 1 of every row.
    std::vector<std::string> QueryColumn(const CString& sql) const;
    // All kills in one transaction.
    void InsertKills(const std::vector<TestKill>& kills) const;
    // From now on the database refuses to insert a row into the table when the
    // condition (over NEW.column) holds, as a broken or full database would.
    void RefuseInserts(const CString& table, const CString& condition) const;
    // The same for changing a row, the condition over OLD. and NEW.column.
    void RefuseUpdates(const CString& table, const CString& condition) const;

    // Makes the tables again, empty, as older builds made them (the schema
    // texts kept in tests/db/fixtures), for tests of the upgrade: before the
    // kept counts, with the counts over all time but without those per day,
    // without those between two players, or with every count but, on a server,
    // without the import's batches (WithoutServerBatches; a file database had
    // them), or without the mark by which a rename moves its counts
    // (WithoutRenameMark: on a file database the same build, on a server the next).
    enum class OlderSchema {
        WithoutKeptCounts,
        WithoutDayCounts,
        WithoutPairCounts,
        WithoutServerBatches,
        WithoutRenameMark
    };
    void RemakeWithOlderSchema(OlderSchema schema = OlderSchema::WithoutKeptCounts) const;

    // The folder that holds odbcinst.ini and odbc.ini for this process.
    static const std::string& OdbcConfigFolder();

private:
    void MakeServerDatabase();
    void RefuseRows(const CString& event, const CString& trigger, const CString& table,
                    const CString& condition) const;

    TempDir m_folder;
    std::string m_file;
    std::string m_serverDatabase;  // on a server: the database's name
};

// Skips the current test on engines without a database file.
#define SKIP_WITHOUT_DATABASE_FILE()                 \
    if (TestDatabase::Engine() != SqlEngine::SQLite) \
    GTEST_SKIP() << "about the database file; a server has none"
