// The connection text of the kill database.
#pragma once

#include "platform/text_string.h"

// NOTE: the SQLite driver splits a connection text at every ';' and does not
// honour ODBC braces: a braced value reaches it braces and all, so a file
// named {x} would be looked for as "{{x}}}". Values therefore go in as they
// stand, and a value holding ';' cannot be passed at all.
bool ConnectionTextCanTake(const CString& value);

// "DSN=" name, then ";UID=", ";PWD=", ";DBQ=" for the values that are not
// empty, then ";Database=" with the file again (the SQLite driver takes its
// file from that attribute), ";NoCreat=1", so a missing file is never created, and
// ";Timeout=3000", the longest wait in milliseconds for a database another program locks.
// Every value must be one ConnectionTextCanTake takes.
CString KillDbConnectionText(const CString& dataSource, const CString& user,
                             const CString& password, const CString& file);

// The SQLite driver by its name with a database file, which it must not create.
CString SqliteFileConnectionText(const CString& file);
