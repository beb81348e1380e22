#include "db/connection_text.h"

bool ConnectionTextCanTake(const CString& value)
{
    return value.Find(';') < 0;
}

CString KillDbConnectionText(const CString& dataSource, const CString& user,
                             const CString& password, const CString& file)
{
    CString text = "DSN=" + dataSource;
    if (!user.IsEmpty()) text += ";UID=" + user;
    if (!password.IsEmpty()) text += ";PWD=" + password;
    if (!file.IsEmpty()) {
        text += ";DBQ=" + file;
        text += ";Database=" + file;
    }
    text += ";NoCreat=1";
    // NOTE: the SQLite driver waits up to 100 s for a database that another program has
    // locked, and twice that long on a commit, with the window busy all the while. A few
    // seconds tell a short hold-up from a program that keeps the database.
    text += ";Timeout=3000";
    return text;
}

CString SqliteFileConnectionText(const CString& file)
{
    return "Driver=SQLite3;Database=" + file + ";NoCreat=1";
}
