#include "db/sql_dialect.h"

SqlDialect SqlDialect::FromDbmsName(const CString& dbmsName)
{
    CString name = dbmsName;
    name.MakeLower();
    return SqlDialect(name.Find("postgres") >= 0 ? SqlEngine::PostgreSQL : SqlEngine::SQLite);
}

// NOTE: on PostgreSQL citext in the "C" collation folds A-Z only and then
// compares bytes, which is SQLite's NOCASE to the byte, whatever the database's
// encoding and locale, and leaves every statement as it is. A nondeterministic
// ICU collation sorts punctuation and digits otherwise and refuses LIKE;
// lower() on both sides of every comparison would change every statement. The
// counting statements cost the same with all three; citext makes index builds
// slower, since it folds the case at every comparison.
CString SqlDialect::CaseBlindText() const
{
    return m_engine == SqlEngine::PostgreSQL ? "CITEXT COLLATE \"C\"" : "TEXT COLLATE NOCASE";
}

CString SqlDialect::WideInteger() const
{
    return m_engine == SqlEngine::PostgreSQL ? "BIGINT" : "INTEGER";
}

// SQLite then keeps the rows in the key's tree instead of in a table plus an
// index on the key: half the writes for each counted kill.
CString SqlDialect::KeyOrderedTable() const
{
    return m_engine == SqlEngine::PostgreSQL ? "" : "WITHOUT ROWID";
}

// citext is a trusted extension: the owner of a database may add it.
CString SqlDialect::SchemaPrerequisite() const
{
    return m_engine == SqlEngine::PostgreSQL ? "CREATE EXTENSION IF NOT EXISTS citext" : "";
}

namespace {

// An advisory lock's key is any number the database's users agree on; this one
// spells "Frag". Advisory locks belong to one database of a cluster.
const char* const kImportLockKey = "1181901159";

}  // namespace

CString SqlDialect::TryImportLockStatement() const
{
    if (m_engine != SqlEngine::PostgreSQL) return "";
    return CString("SELECT CASE WHEN pg_try_advisory_lock(") + kImportLockKey +
           ") THEN 1 ELSE 0 END";
}

CString SqlDialect::ImportUnlockStatement() const
{
    if (m_engine != SqlEngine::PostgreSQL) return "";
    return CString("SELECT pg_advisory_unlock(") + kImportLockKey + ")";
}

// SQLite divides whole numbers as whole numbers, so the hundred is a real; its
// ROUND takes the double. PostgreSQL has no ROUND for a double, so the
// percentage is computed as an exact decimal, which rounds the same.
CString SqlDialect::RoundedPercent(const CString& part, const CString& whole) const
{
    if (m_engine == SqlEngine::PostgreSQL) {
        return "ROUND(CAST(" + part + " AS NUMERIC)*100/(" + whole + "), 2)";
    }
    return "ROUND(" + part + "/((" + whole + ")/100.0), 2)";
}

CString SqlDialect::ReadOnlySessionStatement() const
{
    return m_engine == SqlEngine::PostgreSQL
               ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
               : "PRAGMA query_only=1";
}

CString SqlDialect::ChangeStampStatement() const
{
    return m_engine == SqlEngine::PostgreSQL ? "SELECT pg_snapshot_xmax(pg_current_snapshot())"
                                             : "PRAGMA data_version";
}

CString SqlDialect::PageCacheStatement(int megabytes) const
{
    if (m_engine == SqlEngine::PostgreSQL) return CString();
    return FormatString("PRAGMA cache_size=-%d", megabytes * 1024);
}

CString SqlDialect::UnindexedColumn(const CString& column) const
{
    return m_engine == SqlEngine::SQLite ? "+" + column : column;
}
