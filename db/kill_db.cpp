#include "db/kill_db.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>

#include "db/connection_text.h"

CKillDb theKillDb;

namespace {

constexpr SQLLEN kValueCapacity = 1024;
constexpr SQLSMALLINT kCompletedTextCapacity = 1024;

bool Succeeded(SQLRETURN result)
{
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

// NOTE: the SQLite ODBC driver reads its attributes by splitting the connection
// text at every ';' and ignores ODBC's braces, so a braced value holding ';'
// would still add attributes there (even a second NoCreat or Database). Such a
// value is refused before the driver sees it.
bool DriverCanTakeValue(const CString& value)
{
    return value.Find(';') < 0;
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
    return Succeeded(result) || (noDataSucceeds && result == SQL_NO_DATA);
}

bool CKillDb::Connect(const CString& dataSource, const CString& user, const CString& password,
                      const CString& file)
{
    Close();
    for (const CString* value : {&dataSource, &user, &password, &file}) {
        if (!DriverCanTakeValue(*value)) return Judge(SQL_ERROR);
    }
    // The file rides in the attribute Database, which a server's driver reads as
    // the name of its database. So the data source is opened as it is first, and
    // only a file engine is opened again with the file: there the file decides.
    const CString asRegistered = KillDbConnectionText(dataSource, user, password, "");
    if (file.IsEmpty()) return OpenConnection(asRegistered);
    if (OpenConnection(asRegistered) && m_dialect.Engine() != SqlEngine::SQLite) return true;
    return OpenConnection(KillDbConnectionText(dataSource, user, password, file));
}

bool CKillDb::OpenConnection(const CString& connectionText)
{
    Close();
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henv))) return false;
    if (!Succeeded(SQLSetEnvAttr(m_henv, SQL_ATTR_ODBC_VERSION,
                                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        return false;
    }
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &m_hdbc))) return false;

    // The text carries the password: it lives in this buffer only for the call
    // and is wiped afterwards; the completed text the driver returns is not kept.
    std::string text = connectionText.str();
    std::string completed(kCompletedTextCapacity, '\0');
    SQLSMALLINT completedLength = 0;
    SQLRETURN result = SQLDriverConnect(
        m_hdbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
        static_cast<SQLSMALLINT>(text.size()), reinterpret_cast<SQLCHAR*>(completed.data()),
        kCompletedTextCapacity, &completedLength, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), '\0');
    std::fill(completed.begin(), completed.end(), '\0');
    if (!Judge(result)) return false;

    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &m_hstmt))) return false;
    if (PrepareSession()) return true;
    const std::int16_t refused = m_nLastResult;
    Close();
    m_nLastResult = refused;
    return false;
}

// The engine is learnt once here; everything engine-specific follows from it.
bool CKillDb::PrepareSession()
{
    char name[128] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(m_hdbc, SQL_DBMS_NAME, name, sizeof name, &length);
    m_dialect = SqlDialect::FromDbmsName(name);
    if (m_dialect.Engine() == SqlEngine::PostgreSQL) return TakeBytesAsTheyAre();
    EnlargePageCache();
    return true;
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
    return Judge(SQLExecDirect(m_hstmt, reinterpret_cast<SQLCHAR*>(text.data()),
                               static_cast<SQLINTEGER>(text.size())),
                 true);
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
}

bool CKillDb::SetAutocommit(bool on)
{
    auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    return Judge(SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value)), 0));
}

bool CKillDb::EndTransaction(std::int16_t completionType)
{
    return Judge(SQLEndTran(SQL_HANDLE_DBC, m_hdbc, completionType));
}

bool CKillDb::BeginTransaction()
{
    return SetAutocommit(false);
}

bool CKillDb::Commit()
{
    return EndTransaction(SQL_COMMIT) && SetAutocommit(true);
}

bool CKillDb::Rollback()
{
    bool rolledBack = EndTransaction(SQL_ROLLBACK);
    return SetAutocommit(true) && rolledBack;
}
