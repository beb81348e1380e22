// The connection text of the kill database.
#pragma once

#include "platform/text_string.h"

// NOTE: the SQLite driver splits a connection text at every ';' and does not
// honour ODBC braces: a braced value reaches it braces and all, so a file
// named {x} would be looked for as "{{x}}}". The file therefore goes in as it
// stands, and a value holding ';' cannot be passed to that driver at all.
bool ConnectionTextCanTake(const CString& value);
// Whether the driver of a data source reads values in braces as ODBC has them, so that a
// user name or password may hold any character; every driver but the SQLite one does.
// False for a data source that is not registered.
bool DataSourceTakesBracedValues(const CString& dataSource);

// "DSN=" name, then ";UID=", ";PWD=", ";DBQ=" for the values that are not
// empty (a user name or password holding ';', '{' or '}', or blanks at its ends, in
// braces with each '}' doubled), then ";Database=" with the file again (the SQLite driver takes its
// file from that attribute), ";NoCreat=1", so a missing file is never created, and
// ";Timeout=3000", the longest wait in milliseconds for a database another program locks.
// The data source and the file must be values ConnectionTextCanTake takes, and so must
// the user name and password unless the data source takes braced values.
CString KillDbConnectionText(const CString& dataSource, const CString& user,
                             const CString& password, const CString& file);

// The SQLite driver by its name with a database file, which it must not create, and the
// same wait for a database another program locks.
CString SqliteFileConnectionText(const CString& file);
