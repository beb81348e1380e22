// The data-source registration that Windows does with its ODBC configuration tool,
// done here with unixODBC's odbcinst.
#pragma once

#include <cstdint>

#include "platform/shell_execute.h"
#include "platform/text_string.h"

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
