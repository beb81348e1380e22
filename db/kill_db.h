// CKillDb: the program's one way to the kill database. One ODBC environment,
// one connection and one statement; SQL texts run directly on that statement
// and column values come back as text through one fixed buffer.
#pragma once

#include <cstdint>

#include "db/sql_dialect.h"
#include "platform/text_string.h"

class CKillDb {
public:
    CKillDb();
    ~CKillDb();
    CKillDb(const CKillDb&) = delete;
    CKillDb& operator=(const CKillDb&) = delete;

    // Opens the data source. A file database opens the given file (a missing
    // file fails instead of being created); a server data source names its own
    // database and the file is not used. Values holding ';' are refused (see .cpp).
    bool Connect(const CString& dataSource, const CString& user, const CString& password,
                 const CString& file);
    // Opens a connection from a complete connection text (the database maker
    // uses it to reach the driver directly).
    bool OpenConnection(const CString& connectionText);

    bool Execute(const CString& sql);
    // True when a row is now current.
    bool Fetch();
    // Text of a column of the current row (1-based), never null; the empty
    // text for no row, SQL NULL or a failed read. Valid until the next read
    // of another column, Fetch or Execute.
    const char* GetColumn(int column);
    bool CloseCursor();
    void Close();

    // One transaction around many statements; autocommit is back on after
    // Commit or Rollback. A failed Commit leaves the transaction open for Rollback.
    bool BeginTransaction();
    bool Commit();
    bool Rollback();

    std::int16_t GetLastResult() const { return m_nLastResult; }
    // The forms of the engine behind the current connection.
    const SqlDialect& Dialect() const { return m_dialect; }

private:
    // Stores the result and tells success: SQL_SUCCESS or SQL_SUCCESS_WITH_INFO,
    // and SQL_NO_DATA where the caller says so.
    bool Judge(std::int16_t result, bool noDataSucceeds = false);
    bool EndTransaction(std::int16_t completionType);
    bool PrepareSession();
    void EnlargePageCache();
    bool TakeBytesAsTheyAre();
    bool SetAutocommit(bool on);

    void* m_henv;
    void* m_hdbc;
    void* m_hstmt;
    std::int16_t m_nLastResult;
    long m_cbValue;
    char m_szValue[1024];
    bool m_bFetched;
    int m_nLastColumn;
    SqlDialect m_dialect;
};

extern CKillDb theKillDb;
