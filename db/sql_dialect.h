// The few things the two database engines spell differently. A connection
// learns its engine once, from the name its driver reports, and the statement
// builders that need an engine's form take it from the connection; no other
// code knows which engine it talks to.
#pragma once

#include "platform/text_string.h"

enum class SqlEngine { SQLite, PostgreSQL };

class SqlDialect {
public:
    explicit SqlDialect(SqlEngine engine = SqlEngine::SQLite) : m_engine(engine) {}
    // The engine behind a driver's SQL_DBMS_NAME; an engine we do not know gets
    // the file database's forms.
    static SqlDialect FromDbmsName(const CString& dbmsName);

    SqlEngine Engine() const { return m_engine; }

    // The type names that the schema text leaves to the engine, and what the
    // engine needs before that schema can run.
    CString CaseBlindText() const;
    CString WideInteger() const;
    CString SchemaPrerequisite() const;
    // Written after a table whose rows are only ever found by its key.
    CString KeyOrderedTable() const;

    // One import at a time per database, across machines: a query that takes
    // the database's import lock for this connection and reads 1 when it got
    // it, 0 when another connection holds it, and the statement that gives it
    // back (ending the connection gives it back too). Empty where the engine
    // has no such lock: a file database is locked through its file.
    CString TryImportLockStatement() const;
    CString ImportUnlockStatement() const;

    // Makes the connection's later statements fail when they would write: the engine
    // itself refuses, whatever the statement.
    CString ReadOnlySessionStatement() const;
    // Limits the memory the connection keeps of the database's pages; empty where the
    // server, not the connection, keeps them.
    CString PageCacheStatement(int megabytes) const;
    // A query whose one value changes whenever a transaction was committed that may have
    // changed the database, seen from this connection: SQLite's count of other
    // connections' commits, the server's next transaction number (which any writing
    // transaction of the server moves on).
    CString ChangeStampStatement() const;

    // part / whole in percent, rounded to two decimals, for whole numbers part
    // and whole (whole > 0).
    CString RoundedPercent(const CString& part, const CString& whole) const;

    // A column as a condition names it when the rows are to be found through
    // another column's index. SQLite's planner knows nothing of how many rows a
    // nickname has and takes either index of two; a unary plus leaves the column
    // (and its collation) as it is but out of the choice. PostgreSQL's planner
    // knows, and gets the plain column.
    CString UnindexedColumn(const CString& column) const;

private:
    SqlEngine m_engine;
};
