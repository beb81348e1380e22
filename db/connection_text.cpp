#include "db/connection_text.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// A missing file fails instead of being created.
// NOTE: the SQLite driver waits up to 100 s for a database that another program has
// locked, and twice that long on a commit, with the window busy all the while. A few
// seconds tell a short hold-up from a program that keeps the database.
const char* const kNoCreationBriefWait = ";NoCreat=1;Timeout=3000";

// ODBC's quoting of a value: in braces, each '}' inside doubled. Only values that need it.
CString QuotedValue(const CString& value)
{
    const std::string& text = value.str();
    const bool plain = text.find_first_of(";{}") == std::string::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' '));
    if (plain) return value;
    std::string braced = "{";
    for (char ch : text) braced += ch == '}' ? "}}" : std::string(1, ch);
    return (braced + "}").c_str();
}

bool ContainsNoCase(std::string text, const char* part)
{
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text.find(part) != std::string::npos;
}

// The driver name a data source is registered with; empty when there is none.
std::string DriverOfDataSource(SQLHENV environment, const CString& dataSource)
{
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR driver[256];
    SQLSMALLINT nameLength = 0, driverLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDataSources(environment, direction, name, sizeof name, &nameLength,
                                      driver, sizeof driver, &driverLength));
         direction = SQL_FETCH_NEXT) {
        if (CString(reinterpret_cast<const char*>(name)).CompareNoCase(dataSource) == 0)
            return reinterpret_cast<const char*>(driver);
    }
    return std::string();
}

// The attributes of a registered driver ("Driver=/usr/lib/...so", ...), as one text.
std::string DriverAttributes(SQLHENV environment, const std::string& driverName)
{
    SQLCHAR name[256];
    SQLCHAR attributes[2048];
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDrivers(environment, direction, name, sizeof name, &nameLength,
                                  attributes, sizeof attributes, &attributesLength));
         direction = SQL_FETCH_NEXT) {
        if (CString(reinterpret_cast<const char*>(name)).CompareNoCase(driverName.c_str()) != 0)
            continue;
        // The attributes come as texts each ending with a null character.
        std::string text(reinterpret_cast<const char*>(attributes),
                         static_cast<size_t>(std::max<SQLSMALLINT>(attributesLength, 0)));
        for (char& ch : text) {
            if (ch == '\0') ch = ';';
        }
        return text;
    }
    return std::string();
}

}  // namespace

bool DataSourceTakesBracedValues(const CString& dataSource)
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) return false;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                  0);
    const std::string driver = DriverOfDataSource(environment, dataSource);
    const bool takes = !driver.empty() && !ContainsNoCase(driver, "sqlite") &&
                       !ContainsNoCase(DriverAttributes(environment, driver), "sqlite");
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return takes;
}

bool ConnectionTextCanTake(const CString& value)
{
    return value.Find(';') < 0;
}

CString KillDbConnectionText(const CString& dataSource, const CString& user,
                             const CString& password, const CString& file)
{
    CString text = "DSN=" + dataSource;
    if (!user.IsEmpty()) text += ";UID=" + QuotedValue(user);
    if (!password.IsEmpty()) text += ";PWD=" + QuotedValue(password);
    if (!file.IsEmpty()) {
        text += ";DBQ=" + file;
        text += ";Database=" + file;
    }
    return text + kNoCreationBriefWait;
}

CString SqliteFileConnectionText(const CString& file)
{
    return "Driver=SQLite3;Database=" + file + kNoCreationBriefWait;
}
