// The data-source registration that Windows does with its ODBC configuration tool,
// done here with unixODBC's odbcinst.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/shell_execute.h"
#include "platform/text_string.h"

// What a user data source leads to: its driver and its Database attribute.
struct DataSourceEntry {
    std::string driver;
    std::string database;
};
// The file the driver manager keeps the user's data sources in, and odbcinst writes them
// to: the one ODBCINI names, else .odbc.ini in the account's home folder, which unixODBC
// takes from the account's entry even when HOME names another folder.
std::string UserDataSourceFile();
// The user data source `name` as the driver manager reads it from that file; nothing when
// there is none.
std::optional<DataSourceEntry> ReadUserDataSource(const CString& name);

// Takes the configuration tool's parameter text, e.g.
//   /a {CONFIGSYSDSN "Microsoft Access Driver (*.mdb)" "dsn=Fragora"} /Ld Fragora.log
// and registers the user data source <name> with Driver=SQLite3 and
// Database=<directory>/<name>.MDB (NoCreat=1, so a missing file fails the connection
// instead of creating an empty database). odbcinst runs in `directory` with its output
// in the named log file there; it writes ~/.odbc.ini (or $ODBCINI).
// Result as ShellExecute: above 32 when odbcinst started; 32 or less when it did not
// or when the parameter text is not understood.
intptr_t ConfigureDataSource(const CString& parameters, const CString& directory,
                             LaunchedProcess* process = nullptr);
