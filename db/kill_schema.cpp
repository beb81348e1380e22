#include "db/kill_schema.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "db/connection_text.h"
#include "db/kill_db.h"
#include "db/kill_schema_text.h"

namespace {

// A ';' inside a statement's own body does not end it: an SQLite trigger's
// body runs until its END, a PostgreSQL function's between its $$ marks.
bool InsideBody(const CString& statement)
{
    CString text = statement;
    text.Trim();
    text.MakeUpper();
    const bool insideDollars = std::count(text.str().begin(), text.str().end(), '$') % 4 != 0;
    const bool insideTrigger =
        text.Left(14) == "CREATE TRIGGER" && text.Find(" BEGIN") >= 0 && text.Right(3) != "END";
    return insideDollars || insideTrigger;
}

}  // namespace

std::vector<CString> ScriptStatements(const CString& script)
{
    std::vector<CString> statements;
    CString statement;
    std::istringstream lines(script.str());
    for (std::string line; std::getline(lines, line);) {
        if (CString(line).Trim().Left(2) == "--") continue;
        for (char ch : line) {
            if (ch != ';' || InsideBody(statement)) {
                statement += ch;
            } else if (!statement.Trim().IsEmpty()) {
                statements.push_back(statement);
                statement.Empty();
            }
        }
        statement += '\n';
    }
    return statements;
}

namespace {

// NOTE: the SQLite driver runs one statement per call, so the schema is sent
// statement by statement, its comment lines left out.
std::vector<CString> SchemaStatements(const SqlDialect& dialect)
{
    std::vector<CString> statements;
    if (!dialect.SchemaPrerequisite().IsEmpty()) statements.push_back(dialect.SchemaPrerequisite());
    for (const CString& statement : ScriptStatements(KillSchemaText(dialect)))
        statements.push_back(statement);
    return statements;
}

// The table a CREATE TABLE statement makes; empty for any other statement.
CString CreatedTable(CString statement)
{
    statement.Trim();
    CString upper = statement;
    upper.MakeUpper();
    if (upper.Left(13) != "CREATE TABLE ") return CString();
    const std::string rest = statement.Mid(13).Trim().str();
    return rest.substr(0, rest.find_first_of(" (\n")).c_str();
}

bool HasTable(CKillDb& db, const CString& table)
{
    const bool readable = db.Execute("SELECT COUNT(*) FROM " + table + " WHERE 1=0");
    db.CloseCursor();
    return readable;
}

bool HasColumn(CKillDb& db, const CString& table, const CString& column)
{
    const bool readable = db.Execute("SELECT " + column + " FROM " + table + " WHERE 1=0");
    db.CloseCursor();
    return readable;
}

// Runs the statements in one transaction. Tells what failed, if anything (None
// when all went in).
DbFailure RunStatements(CKillDb& db, const std::vector<CString>& statements)
{
    if (!db.BeginTransaction()) return db.LastFailure();
    bool ran = db.ClaimWriteAccess();
    for (auto statement = statements.begin(); ran && statement != statements.end(); ++statement) {
        ran = db.Execute(*statement);
        db.CloseCursor();
    }
    if (ran && db.Commit()) return DbFailure::None;
    const DbFailure failure = db.LastFailure();
    db.Rollback();
    return failure == DbFailure::None ? DbFailure::Storage : failure;
}

// Runs the schema and then `after` in one transaction, leaving out the tables
// in `present`.
DbFailure RunSchema(CKillDb& db, const std::vector<CString>& present = {},
                    const std::vector<CString>& after = {})
{
    std::vector<CString> statements;
    for (const CString& statement : SchemaStatements(db.Dialect())) {
        const CString table = CreatedTable(statement);
        if (table.IsEmpty() || std::find(present.begin(), present.end(), table) == present.end())
            statements.push_back(statement);
    }
    statements.insert(statements.end(), after.begin(), after.end());
    return RunStatements(db, statements);
}

// The columns a log record gained when logs came to be read in pieces.
std::vector<CString> ImportedLogColumnsToAdd(CKillDb& db)
{
    if (!HasTable(db, "imported_log") || HasColumn(db, "imported_log", "read_offset")) return {};
    return {"ALTER TABLE imported_log ADD COLUMN read_offset " + db.Dialect().WideInteger(),
            "ALTER TABLE imported_log ADD COLUMN session INTEGER"};
}

SchemaUpgrade UpgradeOutcome(DbFailure failure)
{
    switch (failure) {
        case DbFailure::None:
            return SchemaUpgrade::Upgraded;
        case DbFailure::ReadOnly:
            return SchemaUpgrade::ReadOnly;
        case DbFailure::InUse:
            return SchemaUpgrade::InUse;
        default:
            return SchemaUpgrade::Failed;
    }
}

// Fills a table of kills (suicides left out) and suicides per `key` from the
// kills already stored that the condition picks.
CString KillsAndSuicidesFill(const CString& table, const CString& key,
                             const CString& condition = "1=1")
{
    return "INSERT INTO " + table + " (" + key + ", kills, suicides) SELECT " + key +
           ", SUM(CASE WHEN winner<>loser THEN 1 ELSE 0 END),"
           " SUM(CASE WHEN winner=loser THEN 1 ELSE 0 END) FROM kill WHERE " +
           condition + " GROUP BY " + key;
}

// The schema is written to a file beside the target and moved into place only
// when complete, so an interrupted run never leaves a half-made database that
// would later count as existing.
bool MakeDatabaseFile(const std::filesystem::path& file, const CString& driver)
{
    if (!ConnectionTextCanTake(file.string()) || !ConnectionTextCanTake(driver)) return false;
    CKillDb db;
    const CString text = "Driver=" + driver + ";Database=" + file.string();
    bool made = db.OpenConnection(text) && CreateKillTables(db) == DatabaseCreation::Created;
    db.Close();
    return made;
}

}  // namespace

CString KillSchemaText(const SqlDialect& dialect)
{
    CString text = kKillSchemaText;
    text.Replace("CASE_BLIND_TEXT", dialect.CaseBlindText());
    text.Replace("WIDE_INTEGER", dialect.WideInteger());
    text.Replace("KEY_ORDERED", dialect.KeyOrderedTable());
    text += dialect.Engine() == SqlEngine::PostgreSQL ? kPostgresqlCountUpkeepText
                                                      : kSqliteCountUpkeepText;
    return text;
}

DatabaseCreation CreateKillTables(CKillDb& db)
{
    for (const char* table : {"session", "kill", "imported_log"}) {
        if (HasTable(db, table)) return DatabaseCreation::AlreadyThere;
    }
    return RunSchema(db) == DbFailure::None ? DatabaseCreation::Created : DatabaseCreation::Failed;
}

namespace {

// The counts per day between two players are the newest counts of the schema, and the
// import's batch mark the newest part of a server's counting: a database that has both
// has every other table, and its counting knows the import's batches.
bool KillTablesLackCounting(CKillDb& db)
{
    return !(HasTable(db, "killer_day_count") && HasTable(db, "import_batch")) &&
           HasTable(db, "kill");
}

// A database moves the counts of a renamed nickname at once through its rename mark,
// which came after every count (on a server after the import's batch mark); the
// triggers that use it come with it.
bool KillTablesLackRenameMark(CKillDb& db)
{
    return !HasTable(db, "nick_rename") && HasTable(db, "kill");
}

// A file database counts a batch at its end from the batch's own kills; an older one
// read a whole index of the kills there, at every batch.
bool KillTablesCountBatchesThroughAnIndex(CKillDb& db)
{
    if (db.Dialect().Engine() != SqlEngine::SQLite) return false;
    const bool older = db.Execute(
                           "SELECT 1 FROM sqlite_master WHERE name = 'import_batch_counted' AND "
                           "sql NOT LIKE '%NOT INDEXED%'") &&
                       db.Fetch();
    db.CloseCursor();
    return older;
}

bool KillTablesLackUpkeep(CKillDb& db)
{
    return KillTablesLackCounting(db) || KillTablesLackRenameMark(db) ||
           KillTablesCountBatchesThroughAnIndex(db);
}

}  // namespace

bool KillTablesNeedUpgrade(CKillDb& db)
{
    return KillTablesLackUpkeep(db) || !ImportedLogColumnsToAdd(db).empty();
}

SchemaUpgrade UpgradeKillTables(CKillDb& db)
{
    const std::vector<CString> columns = ImportedLogColumnsToAdd(db);
    if (!KillTablesLackUpkeep(db)) {
        return columns.empty() ? SchemaUpgrade::Current
                               : UpgradeOutcome(RunStatements(db, columns));
    }
    std::vector<CString> present;
    for (const char* table :
         {"session", "kill", "imported_log", "kill_count", "weapon_count", "import_batch",
          "winner_day_count", "loser_day_count", "weapon_day_count", "victim_day_count",
          "killer_day_count", "nick_rename"}) {
        if (HasTable(db, table)) present.emplace_back(table);
    }
    const auto has = [&](const char* table) {
        return std::find(present.begin(), present.end(), CString(table)) != present.end();
    };
    // The older indexes were updated at scattered places by every import; the
    // counts a database lacks start from the kills already there.
    std::vector<CString> after = {
        "DROP INDEX IF EXISTS kill_by_weapon_winner",
        "DROP INDEX IF EXISTS kill_by_weapon_loser",
        "DROP INDEX IF EXISTS kill_by_loser_winner",
    };
    if (!has("kill_count")) {
        after.push_back(
            "INSERT INTO kill_count (winner, loser, weapon, kills)"
            " SELECT winner, loser, weapon, COUNT(*) FROM kill GROUP BY winner, loser, weapon");
    }
    if (!has("weapon_count")) after.push_back(KillsAndSuicidesFill("weapon_count", "weapon"));
    // A kill without a day lies in no time range.
    const std::pair<const char*, const char*> dayCounts[] = {
        {"winner_day_count", "winner, kdate, weapon"},
        {"loser_day_count", "loser, kdate, weapon"},
        {"weapon_day_count", "kdate, weapon"},
    };
    for (const auto& [table, key] : dayCounts) {
        if (!has(table)) after.push_back(KillsAndSuicidesFill(table, key, "kdate IS NOT NULL"));
    }
    const std::pair<const char*, const char*> pairCounts[] = {
        {"victim_day_count", "winner, kdate, loser"},
        {"killer_day_count", "loser, kdate, winner"},
    };
    for (const auto& [table, key] : pairCounts) {
        if (has(table)) continue;
        after.push_back(CString("INSERT INTO ") + table + " (" + key + ", kills) SELECT " + key +
                        ", COUNT(*) FROM kill WHERE kdate IS NOT NULL GROUP BY " + key);
    }
    after.insert(after.end(), columns.begin(), columns.end());
    return UpgradeOutcome(RunSchema(db, present, after));
}

CString NotAKillDatabaseMessage(CKillDb& db)
{
    // The tables of the oldest kill databases; everything newer is added by the upgrade.
    for (const char* table : {"kill", "session"}) {
        const bool readable = db.Execute(CString("SELECT COUNT(*) FROM ") + table + " WHERE 1=0");
        const DbFailure failure = db.LastFailure();
        db.CloseCursor();
        if (readable) continue;
        if (failure != DbFailure::Refused && failure != DbFailure::NotADatabase) return CString();
        const CString name = db.DatabaseName();
        return (name.IsEmpty() ? CString("The database") : "''" + name + "''") +
               " is not a Fragora database: " +
               (failure == DbFailure::NotADatabase ? "the file is no database at all."
                                                   : "it holds no kill tables.");
    }
    return CString();
}

DatabaseCreation CreateKillDatabase(const CString& path, const CString& driver)
{
    std::error_code error;
    const std::filesystem::path target(path.str());
    if (std::filesystem::exists(target, error) || error) {
        return error ? DatabaseCreation::Failed : DatabaseCreation::AlreadyThere;
    }
    const std::filesystem::path partial(path.str() + ".partial");
    std::filesystem::remove(partial, error);
    bool made =
        MakeDatabaseFile(partial, driver) && !std::filesystem::exists(target, error) && !error;
    if (made) std::filesystem::rename(partial, target, error);
    std::filesystem::remove(partial, error);
    return made && std::filesystem::exists(target) ? DatabaseCreation::Created
                                                   : DatabaseCreation::Failed;
}

CString SchemaUpgradeMessage(SchemaUpgrade outcome)
{
    const CString older =
        "The database was made by an older version of Fragora and must be brought up to date "
        "once before it can be used";
    switch (outcome) {
        case SchemaUpgrade::ReadOnly:
            return older +
                   ", but it cannot be written: the database file or its folder is "
                   "read-only. Please make it writable and start Fragora again.";
        case SchemaUpgrade::InUse:
            return older +
                   ", but another program is using it. Please start Fragora again when "
                   "the other program has finished.";
        case SchemaUpgrade::Failed:
            return older +
                   ", but the database refused the change: the disk may be full or "
                   "failing. The database is left as it was.";
        default:
            return CString();
    }
}
