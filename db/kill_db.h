// CKillDb: the program's one way to the kill database. One ODBC environment,
// one connection and one statement; SQL texts run directly on that statement
// and column values come back as text through one fixed buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/sql_dialect.h"
#include "platform/text_string.h"

// Why the latest statement, commit or probe failed, as far as the caller must tell
// failures apart.
enum class DbFailure {
    None,
    Refused,         // the statement itself was refused (a constraint, a bad value); nothing else
    InUse,           // another program holds the database; the wait for it has ended
    ReadOnly,        // the database file or its folder cannot be written
    DiskFull,        // the disk that holds the database is full
    NotADatabase,    // the file is no database of the engine
    ConnectionLost,  // the server cannot be reached or went away
    LoginRefused,    // the server refused the user name or the password
    Storage,         // the disk is failing, or the engine gave up for another reason
};

// The byte of an SQLite database file whose lock (an open-file-description lock) marks a
// running import. SQLite locks the bytes from 2^30 up to 2^30 + 511 of its files (never
// data: that page stays unused); this one lies clear of them.
constexpr std::uint64_t kImportLockByte = (1ULL << 30) + 1024;

// Whether this process may run an import now: one import at a time per database, across
// processes and machines that share it.
enum class ImportLock { Taken, HeldElsewhere };

struct BoundStatement;

class CKillDb {
public:
    CKillDb();
    ~CKillDb();
    CKillDb(const CKillDb&) = delete;
    CKillDb& operator=(const CKillDb&) = delete;

    // Opens the data source. A file database opens the given file (a missing
    // file fails instead of being created); a server data source names its own
    // database and the file is not used. A data source or file holding ';' is refused, and
    // so is a user name or password holding one unless the data source's driver takes
    // braced values (see connection_text.h).
    bool Connect(const CString& dataSource, const CString& user, const CString& password,
                 const CString& file);
    // Opens an SQLite database file through the SQLite driver itself, without a data
    // source; a missing file fails instead of being created.
    bool ConnectFile(const CString& file);
    // Opens a connection from a complete connection text (the database maker
    // uses it to reach the driver directly).
    bool OpenConnection(const CString& connectionText);

    bool Execute(const CString& sql);
    // A statement whose one parameter marker takes `parameter`, byte for byte.
    bool Execute(const CString& sql, const CString& parameter);
    bool Execute(const BoundStatement& statement);
    // Each statement in turn, up to the first that fails.
    bool Execute(const std::vector<BoundStatement>& statements);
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
    // Whatever failed before, BeginTransaction begins a transaction of its own or fails,
    // and Rollback leaves no transaction open (on a new connection where the driver
    // cannot be brought back otherwise); LastFailure still tells the earlier failure.
    bool BeginTransaction();
    bool Commit();
    bool Rollback();
    // Makes the open transaction a writing one at once, so that a database that cannot be
    // written, or that another program is writing, fails here (see LastFailure) and not
    // halfway through the work.
    bool ClaimWriteAccess();
    // Whether the transaction begun by BeginTransaction still runs, as the engine tells.
    // Some failures (a full disk, an I/O error, a statement refused on a server) make the
    // engine or its driver roll the whole transaction back on their own; every later
    // statement would then run outside it.
    bool TransactionIntact();
    // What the latest failed call failed of.
    DbFailure LastFailure() const { return m_lastFailure; }
    // The database as the user knows it: the file's path, or a server's name of its
    // database; empty when the engine does not tell.
    CString DatabaseName();

    // The one-import-at-a-time lock; held until released or until the process ends.
    ImportLock TryLockImport();
    void UnlockImport();

    std::int16_t GetLastResult() const { return m_nLastResult; }
    // The forms of the engine behind the current connection.
    const SqlDialect& Dialect() const { return m_dialect; }

private:
    // Stores the result and tells success: SQL_SUCCESS or SQL_SUCCESS_WITH_INFO,
    // and SQL_NO_DATA where the caller says so.
    bool Judge(std::int16_t result, bool noDataSucceeds = false);
    // Judge, and on failure read why from the handle's diagnostics.
    bool JudgeOn(std::int16_t result, std::int16_t handleType, void* handle,
                 bool noDataSucceeds = false);
    std::string DatabaseFilePath();
    bool OpenHandles();
    void CloseHandles();
    bool Reopen();
    bool BackToAutocommit();
    bool EndTransaction(std::int16_t completionType);
    bool PrepareSession();
    void EnlargePageCache();
    bool TakeBytesAsTheyAre();
    bool TakeBackslashesAsTheyAre();
    bool WaitBriefly();
    bool SetAutocommit(bool on);
    ImportLock TryLockOnServer(const CString& statement);

    void* m_henv;
    void* m_hdbc;
    void* m_hstmt;
    std::int16_t m_nLastResult;
    long m_cbValue;
    char m_szValue[1024];
    bool m_bFetched;
    int m_nLastColumn;
    SqlDialect m_dialect;
    DbFailure m_lastFailure = DbFailure::None;
    std::string m_strImportLockFile;   // the file whose lock byte this connection holds
    bool m_bServerImportLock = false;  // the server's import lock is this connection's
    // Kept for reopening; it may carry a password, and Close wipes it.
    std::string m_strConnectionText;
    std::string m_strTransaction;  // a server's id of the transaction begun, once asked
    CString m_strFile;             // the database file named when connecting, if any
};

extern CKillDb theKillDb;

// Whether the driver manager knows a data source of that name, the user's or the
// system's (whether or not its driver can be loaded).
bool DataSourceExists(const CString& name);
