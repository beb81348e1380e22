// The empty kill database: its schema and the one function that makes a file
// from it. The program itself never creates a table; setup and tests do.
#pragma once

#include "platform/text_string.h"

enum class DatabaseCreation { Created, AlreadyThere, Failed };

// The schema's SQL: statements each ending with ';', comment lines beginning with --.
const char* KillSchemaText();

// Makes an empty kill database at path through the ODBC driver of that name.
// A file already at path is never touched.
DatabaseCreation CreateKillDatabase(const CString& path, const CString& driver = "SQLite3");
