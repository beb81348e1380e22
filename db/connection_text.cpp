#include "db/connection_text.h"

CString ConnectionTextValue(const CString& value)
{
    if (value.Find(';') < 0 && value.Find('{') < 0 && value.Find('}') < 0) return value;
    CString body = value;
    body.Replace("}", "}}");
    return "{" + body + "}";
}

CString KillDbConnectionText(const CString& dataSource, const CString& user,
                             const CString& password, const CString& file)
{
    CString text = "DSN=" + ConnectionTextValue(dataSource);
    if (!user.IsEmpty()) text += ";UID=" + ConnectionTextValue(user);
    if (!password.IsEmpty()) text += ";PWD=" + ConnectionTextValue(password);
    if (!file.IsEmpty()) {
        text += ";DBQ=" + ConnectionTextValue(file);
        text += ";Database=" + ConnectionTextValue(file);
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
    return "Driver=SQLite3;Database=" + ConnectionTextValue(file) + ";NoCreat=1";
}
