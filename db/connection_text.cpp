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
    return text;
}
