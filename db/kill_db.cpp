#include "db/kill_db.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "db/connection_text.h"
#include "db/kill_statements.h"
#include "platform/file_lock.h"
#include "platform/windows_path.h"

CKillDb theKillDb;

namespace {

constexpr SQLLEN kValueCapacity = 1024;
constexpr SQLSMALLINT kCompletedTextCapacity = 1024;

bool Succeeded(SQLRETURN result)
{
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

// NOTE: the SQLite driver reports every failure with the state HY000 and the engine's
// result code as the native error; other drivers give standard states.
DbFailure ClassifyFailure(const char* state, SQLINTEGER native, const std::string& message)
{
    const std::string code = state;
    if (code == "HY000") {
        switch (native & 0xff) {  // the primary code of an extended one
            case 5:               // SQLITE_BUSY
            case 6:               // SQLITE_LOCKED
                return DbFailure::InUse;
            case 3:   // SQLITE_PERM
            case 8:   // SQLITE_READONLY
            case 14:  // SQLITE_CANTOPEN: the journal beside the file cannot be made
                return DbFailure::ReadOnly;
            case 13:  // SQLITE_FULL
                return DbFailure::DiskFull;
            case 26:  // SQLITE_NOTADB
                return DbFailure::NotADatabase;
            case 7:   // SQLITE_NOMEM
            case 9:   // SQLITE_INTERRUPT
            case 10:  // SQLITE_IOERR
            case 11:  // SQLITE_CORRUPT
            case 15:  // SQLITE_PROTOCOL
                return DbFailure::Storage;
            default:
                return DbFailure::Refused;
        }
    }
    // 40P01: chosen as the victim of a deadlock with another writer.
    if (code == "HYT00" || code == "HYT01" || code == "40001" || code == "40P01" || code == "55P03")
        return DbFailure::InUse;
    if (code == "25006") return DbFailure::ReadOnly;
    if (code == "53100") return DbFailure::DiskFull;
    // NOTE: psqlODBC reports a refused login as 08001, as it does a server that is not
    // there; only the server's message, which it passes on, tells them apart.
    if (code.rfind("28", 0) == 0 ||
        (code == "08001" && (message.find("authentication failed") != std::string::npos ||
                             message.find("no password supplied") != std::string::npos ||
                             message.find("pg_hba.conf") != std::string::npos)))
        return DbFailure::LoginRefused;
    // 57P01-57P03: the server is shutting down or not yet up.
    if (code.rfind("08", 0) == 0 || code.rfind("57P0", 0) == 0) return DbFailure::ConnectionLost;
    if (code.rfind("53", 0) == 0 || code.rfind("58", 0) == 0 || code.rfind("40", 0) == 0 ||
        code == "HY001")
        return DbFailure::Storage;
    return DbFailure::Refused;
}

}  // namespace

CKillDb::CKillDb()
    : m_henv(nullptr),
      m_hdbc(nullptr),
      m_hstmt(nullptr),
      m_nLastResult(SQL_SUCCESS),
      m_cbValue(0),
      m_szValue{},
      m_bFetched(false),
      m_nLastColumn(0),
      m_dialect()
{
}

CKillDb::~CKillDb()
{
    Close();
}

bool CKillDb::Judge(std::int16_t result, bool noDataSucceeds)
{
    m_nLastResult = result;
    const bool succeeded = Succeeded(result) || (noDataSucceeds && result == SQL_NO_DATA);
    m_lastFailure = succeeded ? DbFailure::None : DbFailure::Refused;
    return succeeded;
}

bool CKillDb::JudgeOn(std::int16_t result, std::int16_t handleType, void* handle,
                      bool noDataSucceeds)
{
    if (Judge(result, noDataSucceeds) || !handle) return m_lastFailure == DbFailure::None;
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[512];
    SQLSMALLINT length = 0;
    if (Succeeded(SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof message,
                                &length))) {
        m_lastFailure =
            ClassifyFailure(reinterpret_cast<const char*>(state), native,
                            std::string(reinterpret_cast<const char*>(message),
                                        std::min<size_t>(std::max<SQLSMALLINT>(length, 0),
                                                         sizeof message - 1)));
    }
    return false;
}

bool CKillDb::Connect(const CString& dataSource, const CString& user, const CString& password,
                      const CString& file)
{
    Close();
    for (const CString* value : {&dataSource, &file}) {
        if (!ConnectionTextCanTake(*value)) return Judge(SQL_ERROR);
    }
    for (const CString* value : {&user, &password}) {
        if (!ConnectionTextCanTake(*value) && !DataSourceTakesBracedValues(dataSource))
            return Judge(SQL_ERROR);
    }
    // The file rides in the attribute Database, which a server's driver reads as
    // the name of its database. So the data source is opened as it is first, and
    // only a file engine is opened again with the file: there the file decides.
    const CString asRegistered = KillDbConnectionText(dataSource, user, password, "");
    if (file.IsEmpty()) return OpenConnection(asRegistered);
    if (OpenConnection(asRegistered) && m_dialect.Engine() != SqlEngine::SQLite) return true;
    if (!OpenConnection(KillDbConnectionText(dataSource, user, password, file))) return false;
    m_strFile = file;
    return true;
}

bool CKillDb::ConnectFile(const CString& file)
{
    Close();
    if (!ConnectionTextCanTake(file)) return Judge(SQL_ERROR);
    if (!OpenConnection(SqliteFileConnectionText(file))) return false;
    m_strFile = file;
    return true;
}

bool CKillDb::OpenConnection(const CString& connectionText)
{
    Close();
    m_strConnectionText = connectionText.str();
    return OpenHandles();
}

bool CKillDb::OpenHandles()
{
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henv))) return false;
    if (!Succeeded(SQLSetEnvAttr(m_henv, SQL_ATTR_ODBC_VERSION,
                                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        return false;
    }
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &m_hdbc))) return false;

    // The text carries the password: the copy handed to the driver is wiped after the
    // call, and the completed text the driver returns is not kept.
    std::string text = m_strConnectionText;
    std::string completed(kCompletedTextCapacity, '\0');
    SQLSMALLINT completedLength = 0;
    SQLRETURN result = SQLDriverConnect(
        m_hdbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
        static_cast<SQLSMALLINT>(text.size()), reinterpret_cast<SQLCHAR*>(completed.data()),
        kCompletedTextCapacity, &completedLength, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), '\0');
    std::fill(completed.begin(), completed.end(), '\0');
    if (!JudgeOn(result, SQL_HANDLE_DBC, m_hdbc)) return false;

    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &m_hstmt))) return false;
    if (PrepareSession()) return true;
    const std::int16_t refused = m_nLastResult;
    const DbFailure failure = m_lastFailure;
    CloseHandles();
    m_nLastResult = refused;
    m_lastFailure = failure;
    return false;
}

// NOTE: the SQLite driver keeps its own note of whether a transaction is open, and a
// failed commit or rollback leaves that note standing after the engine has ended the
// transaction (a full disk does that). From then on it sends no BEGIN, every statement
// commits by itself and every commit and rollback fails. Only a new connection is sure
// to know nothing stale; the engine rolls back whatever the old one left open. The file's
// import lock is held apart from the connection and stays; a server's lock ends with the
// connection and is taken again.
bool CKillDb::Reopen()
{
    const bool serverImportLock = m_bServerImportLock;
    m_bServerImportLock = false;
    CloseHandles();
    if (!OpenHandles()) return false;
    return !serverImportLock ||
           TryLockOnServer(m_dialect.TryImportLockStatement()) == ImportLock::Taken;
}

// The engine is learnt once here; everything engine-specific follows from it.
bool CKillDb::PrepareSession()
{
    char name[128] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(m_hdbc, SQL_DBMS_NAME, name, sizeof name, &length);
    m_dialect = SqlDialect::FromDbmsName(name);
    if (m_dialect.Engine() == SqlEngine::PostgreSQL)
        return TakeBytesAsTheyAre() && WaitBriefly() && TakeBackslashesAsTheyAre();
    EnlargePageCache();
    return true;
}

// NOTE: a server waits for a lock that another program holds for as long as that program
// keeps it, and a run that waits cannot be aborted. Like the file database's timeout, a
// few seconds tell a short hold-up from a program that keeps the table; the refused
// statement then reads as the database being in use.
bool CKillDb::WaitBriefly()
{
    return Execute("SET lock_timeout TO '3s'") && CloseCursor();
}

// NOTE: the statements quote a text by doubling its apostrophes and nothing else. A server
// set to the old standard_conforming_strings=off reads a backslash inside quotes as an
// escape, so a nickname ending in a backslash would swallow its closing quote.
bool CKillDb::TakeBackslashesAsTheyAre()
{
    return Execute("SET standard_conforming_strings TO on") && CloseCursor();
}

// NOTE: psqlODBC asks the server for UTF-8 whatever the database holds, and
// the server then refuses a nickname's 8-bit bytes. Latin-1 maps every byte to
// a character and back, so nicknames come back byte for byte from a SQL_ASCII,
// LATIN1 or UTF8 database. A database that cannot talk Latin-1 is refused
// rather than corrupting names.
bool CKillDb::TakeBytesAsTheyAre()
{
    return Execute("SET client_encoding TO 'LATIN1'") && CloseCursor();
}

// NOTE: SQLite keeps 2 MB of pages by default. Every kill goes into three
// composite indexes at scattered places, and with a cache that small an import
// spends most of its time fetching and writing back index pages (its speed
// doubles with 64 MB); the statistics read long index ranges too. An engine
// that does not know the pragma refuses it, which changes nothing.
void CKillDb::EnlargePageCache()
{
    std::string pragma = "PRAGMA cache_size=-65536";
    SQLExecDirect(m_hstmt, reinterpret_cast<SQLCHAR*>(pragma.data()),
                  static_cast<SQLINTEGER>(pragma.size()));
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
}

bool CKillDb::Execute(const CString& sql)
{
    m_bFetched = false;
    m_nLastColumn = 0;
    std::string text = sql.str();
    // NOTE: under ODBC 3 the driver answers SQL_NO_DATA for an UPDATE that
    // matches no row, and also for a statement that begins with a comment;
    // both ran and are successes here.
    return JudgeOn(SQLExecDirect(m_hstmt, reinterpret_cast<SQLCHAR*>(text.data()),
                                 static_cast<SQLINTEGER>(text.size())),
                   SQL_HANDLE_STMT, m_hstmt, true);
}

bool CKillDb::Execute(const CString& sql, const CString& parameter)
{
    SQLLEN length = parameter.GetLength();
    // The driver only reads the text; ODBC's pointer is not const.
    auto* text = const_cast<char*>(parameter.GetString());
    if (!JudgeOn(SQLBindParameter(m_hstmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR,
                                  std::max<SQLULEN>(length, 1), 0, text, length, &length),
                 SQL_HANDLE_STMT, m_hstmt)) {
        return false;
    }
    const bool executed = Execute(sql);
    SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
    return executed;
}

bool CKillDb::Execute(const BoundStatement& statement)
{
    return statement.parameter ? Execute(statement.sql, *statement.parameter)
                               : Execute(statement.sql);
}

bool CKillDb::Execute(const std::vector<BoundStatement>& statements)
{
    return std::all_of(statements.begin(), statements.end(),
                       [this](const BoundStatement& statement) { return Execute(statement); });
}

bool CKillDb::Fetch()
{
    m_bFetched = true;
    m_nLastColumn = 0;
    return Judge(SQLFetch(m_hstmt));
}

const char* CKillDb::GetColumn(int column)
{
    if (!m_bFetched) Fetch();
    // NOTE: the SQLite driver hands out each column of a row once; a second
    // SQLGetData of it answers SQL_NO_DATA. Only the latest column is kept here.
    if (column == m_nLastColumn) return m_szValue;

    SQLLEN indicator = 0;
    bool read = Judge(SQLGetData(m_hstmt, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, m_szValue,
                                 kValueCapacity, &indicator));
    m_cbValue = static_cast<long>(indicator);
    if (!read || indicator <= 0) m_szValue[0] = '\0';
    m_nLastColumn = column;
    return m_szValue;
}

bool CKillDb::CloseCursor()
{
    return Judge(SQLFreeStmt(m_hstmt, SQL_CLOSE));
}

void CKillDb::Close()
{
    UnlockImport();
    CloseHandles();
    std::fill(m_strConnectionText.begin(), m_strConnectionText.end(), '\0');
    m_strConnectionText.clear();
    m_strFile.Empty();
}

void CKillDb::CloseHandles()
{
    if (m_hstmt) {
        CloseCursor();
        SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
    }
    if (m_hdbc) {
        SQLDisconnect(m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
    }
    if (m_henv) SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
    m_hstmt = nullptr;
    m_hdbc = nullptr;
    m_henv = nullptr;
    m_strTransaction.clear();
}

bool CKillDb::SetAutocommit(bool on)
{
    auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    return JudgeOn(SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value)), 0),
                   SQL_HANDLE_DBC, m_hdbc);
}

bool CKillDb::EndTransaction(std::int16_t completionType)
{
    return JudgeOn(SQLEndTran(SQL_HANDLE_DBC, m_hdbc, completionType), SQL_HANDLE_DBC, m_hdbc);
}

bool CKillDb::BeginTransaction()
{
    if (!SetAutocommit(false) && !(Reopen() && SetAutocommit(false))) return false;
    if (TransactionIntact()) return true;
    // The engine had no transaction where the driver believed one open.
    return Reopen() && SetAutocommit(false) && TransactionIntact();
}

bool CKillDb::Commit()
{
    if (!EndTransaction(SQL_COMMIT)) return false;
    m_strTransaction.clear();
    return SetAutocommit(true) || BackToAutocommit();
}

bool CKillDb::Rollback()
{
    const bool rolledBack = EndTransaction(SQL_ROLLBACK);
    m_strTransaction.clear();
    if (SetAutocommit(true) && rolledBack) return true;
    return BackToAutocommit();
}

// After a failed end of a transaction: a new connection, with the failure that led here
// kept for the caller to tell.
bool CKillDb::BackToAutocommit()
{
    const std::int16_t result = m_nLastResult;
    const DbFailure failure = m_lastFailure;
    const bool reopened = Reopen();
    m_nLastResult = result;
    m_lastFailure = failure;
    return reopened;
}

// NOTE: SQLite takes its write lock, and makes its journal, only when a page first
// changes. Writing the schema's user version back unchanged changes page 1 and so does
// both at once. An engine without the pragma answers with no value and is left alone.
bool CKillDb::ClaimWriteAccess()
{
    // A server takes its locks row by row and says at once when it cannot be written.
    if (m_dialect.Engine() != SqlEngine::SQLite) return true;
    if (!Execute("PRAGMA user_version")) return true;
    const CString version = GetColumn(1);
    CloseCursor();
    if (version.IsEmpty()) return true;
    return Execute(FormatString("PRAGMA user_version=%d", std::atoi(version)));
}

// NOTE: with autocommit off the SQLite driver sends BEGIN before every statement unless it
// believes a transaction open, and it never learns when the engine has rolled one back
// (after a full disk or an I/O error). A BEGIN of our own tells: the engine refuses it
// while its transaction is open and takes it when none is. In that case the following
// Rollback ends this new, empty transaction.
// A server is asked which transaction runs: the PostgreSQL driver may roll a whole
// transaction back after a refused statement and begin a new one with the next, and a
// transaction the server has given up refuses every statement.
bool CKillDb::TransactionIntact()
{
    const DbFailure failure = m_lastFailure;
    const std::int16_t result = m_nLastResult;
    bool intact = false;
    if (m_dialect.Engine() == SqlEngine::SQLite) {
        std::string probe = "BEGIN";
        if (!Succeeded(SQLExecDirect(m_hstmt, reinterpret_cast<SQLCHAR*>(probe.data()),
                                     static_cast<SQLINTEGER>(probe.size())))) {
            SQLCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLCHAR message[512] = {};
            SQLSMALLINT length = 0;
            SQLGetDiagRec(SQL_HANDLE_STMT, m_hstmt, 1, state, &native, message, sizeof message,
                          &length);
            intact =
                std::string(reinterpret_cast<const char*>(message)).find("within a transaction") !=
                std::string::npos;
        }
        SQLFreeStmt(m_hstmt, SQL_CLOSE);
    } else {
        const std::string current = Execute("SELECT txid_current()") ? GetColumn(1) : "";
        CloseCursor();
        if (m_strTransaction.empty()) m_strTransaction = current;
        intact = !current.empty() && current == m_strTransaction;
    }
    m_lastFailure = failure;  // the probe's own outcome is no failure of the caller's
    m_nLastResult = result;
    return intact;
}

// NOTE: on SQLite the lock is a byte of the database file itself, so it holds wherever the
// file is reached from; the file is named by the engine. Where the byte cannot be locked
// (a read-only file, a file system without locks) the import goes on: the identity of
// each log, checked inside the transaction that stores it, still keeps its kills single.
// A server has no file: its own lock belongs to this connection, so it holds across
// machines, and the server gives it back when the connection ends, however it ends.
ImportLock CKillDb::TryLockImport()
{
    UnlockImport();
    const CString serverLock = m_dialect.TryImportLockStatement();
    if (!serverLock.IsEmpty()) return TryLockOnServer(serverLock);
    const std::string file = DatabaseFilePath();
    if (file.empty()) return ImportLock::Taken;
    switch (TryLockFileByte(file, kImportLockByte)) {
        case FileLockResult::Locked:
            m_strImportLockFile = file;
            return ImportLock::Taken;
        case FileLockResult::HeldElsewhere:
            return ImportLock::HeldElsewhere;
        case FileLockResult::Unavailable:
            break;
    }
    return ImportLock::Taken;
}

// A lock statement the server refuses leaves the import to the identities, as on a file
// without locks.
ImportLock CKillDb::TryLockOnServer(const CString& statement)
{
    if (!Execute(statement)) {
        CloseCursor();
        return ImportLock::Taken;
    }
    const bool held = CString(GetColumn(1)) == "1";
    CloseCursor();
    if (!held) return ImportLock::HeldElsewhere;
    m_bServerImportLock = true;
    return ImportLock::Taken;
}

void CKillDb::UnlockImport()
{
    if (m_bServerImportLock) {
        m_bServerImportLock = false;
        Execute(m_dialect.ImportUnlockStatement());
        CloseCursor();
    }
    if (m_strImportLockFile.empty()) return;
    UnlockFileByte(m_strImportLockFile, kImportLockByte);
    m_strImportLockFile.clear();
}

CString CKillDb::DatabaseName()
{
    if (m_dialect.Engine() == SqlEngine::SQLite) {
        // A file that is no database has no name inside the engine.
        const std::string file = DatabaseFilePath();
        return file.empty() ? m_strFile : CString(file.c_str());
    }
    const CString name = Execute("SELECT current_database()") ? GetColumn(1) : "";
    CloseCursor();
    return name;
}

// The engine's own name of the main database file; empty where the engine has none.
std::string CKillDb::DatabaseFilePath()
{
    std::string file;
    if (Execute("PRAGMA database_list")) {
        while (Fetch()) {
            const std::string name = GetColumn(2);
            const std::string path = GetColumn(3);
            if (name == "main") file = path;
        }
    }
    CloseCursor();
    return file;
}

bool DataSourceExists(const CString& name)
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) return false;
    bool found = false;
    if (Succeeded(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        SQLCHAR source[SQL_MAX_DSN_LENGTH + 1];
        SQLCHAR description[256];
        SQLSMALLINT sourceLength = 0;
        SQLSMALLINT descriptionLength = 0;
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        while (!found && Succeeded(SQLDataSources(environment, direction, source, sizeof source,
                                                  &sourceLength, description,
                                                  sizeof description, &descriptionLength))) {
            // NOTE: unixODBC finds data sources without regard to letter case.
            found = EqualNoCase(reinterpret_cast<const char*>(source), name.str());
            direction = SQL_FETCH_NEXT;
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return found;
}
