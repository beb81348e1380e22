// A kill database for tests: the real driver manager and SQLite driver on a
// temporary Fragora.MDB made from the schema. The first TestDatabase of a test
// program points unixODBC at a private configuration (driver SQLite3 and data
// source Fragora), so tests never touch the user's data sources.
#pragma once

#include <string>
#include <vector>

#include "db/kill_db.h"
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

    // The database file and the folder it lies in.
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

    // The folder that holds odbcinst.ini and odbc.ini for this process.
    static const std::string& OdbcConfigFolder();

private:
    TempDir m_folder;
    std::string m_file;
};
