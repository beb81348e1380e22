// The connection text of the kill database.
#pragma once

#include "platform/text_string.h"

// A value as an ODBC connection text takes it: as it stands, or in braces
// (with every '}' doubled) when it holds ';', '{' or '}', so that it cannot
// end early or add attributes.
CString ConnectionTextValue(const CString& value);

// "DSN=" name, then ";UID=", ";PWD=", ";DBQ=" for the values that are not
// empty, then ";Database=" with the file again (the SQLite driver takes its
// file from that attribute), ";NoCreat=1", so a missing file is never created, and
// ";Timeout=3000", the longest wait in milliseconds for a database another program locks.
CString KillDbConnectionText(const CString& dataSource, const CString& user,
                             const CString& password, const CString& file);

// The SQLite driver by its name with a database file, which it must not create.
CString SqliteFileConnectionText(const CString& file);
