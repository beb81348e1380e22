// The empty kill database: its schema for each engine, the function that
// makes the tables on an open database and the one that makes a file. The
// program itself never creates a table; setup, `fragora-stats init-db` and
// tests do.
#pragma once

#include <vector>

#include "db/sql_dialect.h"
#include "platform/text_string.h"

class CKillDb;

enum class DatabaseCreation { Created, AlreadyThere, Failed };

// The schema's SQL in the dialect's words: statements each ending with ';',
// comment lines beginning with --.
CString KillSchemaText(const SqlDialect& dialect);

// The statements of an SQL script, each ending with ';' (a ';' inside a
// trigger's or a function's body does not end one); comment lines left out.
std::vector<CString> ScriptStatements(const CString& script);

// Makes the tables of the kill database on a connected, empty database, all or
// none. A database that already has any of them is left as it is.
DatabaseCreation CreateKillTables(CKillDb& db);

enum class SchemaUpgrade { Current, Upgraded, ReadOnly, InUse, Failed };

// Brings a kill database made by an older build up to this one's schema (the
// kept counts, filled from the kills, and the indexes), all in one
// transaction; a database already current is left alone. Every outcome but
// Upgraded leaves the database as it was: it cannot be written, another
// program is writing it, or the engine refused for another reason.
SchemaUpgrade UpgradeKillTables(CKillDb& db);
// True when UpgradeKillTables has work to do: the kill table is there without the
// counts kept per day between two players (and perhaps without older counts), or a
// file database without the mark by which a rename moves its counts or whose count of
// a batch at its end reads the kills through an index.
bool KillTablesNeedUpgrade(CKillDb& db);
// What to tell the user when an upgrade did not happen; empty when it did or
// was not needed.
CString SchemaUpgradeMessage(SchemaUpgrade outcome);

// Looked at before anything is read for the database or written to it: the message that
// it cannot be a kill database (it holds no kill tables, or it is no database at all).
// Empty when it holds them, and when they could not be looked for (the database in use,
// the server gone), which the next statement tells.
CString NotAKillDatabaseMessage(CKillDb& db);

// Makes an empty kill database at path through the ODBC driver of that name.
// A file already at path is never touched.
DatabaseCreation CreateKillDatabase(const CString& path, const CString& driver = "SQLite3");
