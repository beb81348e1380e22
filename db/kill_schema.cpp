#include "db/kill_schema.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "db/connection_text.h"
#include "db/kill_db.h"
#include "db/kill_schema_text.h"

namespace {

// NOTE: the SQLite driver runs one statement per call, so the schema is sent
// statement by statement, its comment lines left out.
std::vector<CString> SchemaStatements(const SqlDialect& dialect)
{
    std::vector<CString> statements;
    if (!dialect.SchemaPrerequisite().IsEmpty()) statements.push_back(dialect.SchemaPrerequisite());
    CString statement;
    std::istringstream lines(KillSchemaText(dialect).str());
    for (std::string line; std::getline(lines, line);) {
        if (CString(line).Trim().Left(2) == "--") continue;
        for (char ch : line) {
            if (ch != ';') {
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

bool RunSchema(CKillDb& db)
{
    if (!db.BeginTransaction()) return false;
    for (const CString& statement : SchemaStatements(db.Dialect())) {
        if (!db.Execute(statement)) {
            db.Rollback();
            return false;
        }
    }
    return db.Commit();
}

bool HasTable(CKillDb& db, const char* table)
{
    const bool readable = db.Execute(CString("SELECT COUNT(*) FROM ") + table);
    db.CloseCursor();
    return readable;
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
    return text;
}

DatabaseCreation CreateKillTables(CKillDb& db)
{
    for (const char* table : {"session", "kill", "imported_log"}) {
        if (HasTable(db, table)) return DatabaseCreation::AlreadyThere;
    }
    return RunSchema(db) ? DatabaseCreation::Created : DatabaseCreation::Failed;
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
