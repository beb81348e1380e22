#include "settings/settings.h"

#include <climits>

#include "platform/profile_file.h"

namespace {

const char kSection[] = "FRAGORA";

CString ReadText(const char* key, const char* defaultValue, const CString& iniPath)
{
    char buffer[260];
    GetPrivateProfileString(kSection, key, defaultValue, buffer, 259, iniPath);
    return CString(buffer);
}

// Leading blanks, an optional sign and the digits after it; anything else ends the
// number, no digits give 0, and values beyond int saturate instead of overflowing.
int LenientNumber(const CString& text)
{
    const char* p = text.GetString();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int ReadNumber(const char* key, const char* defaultValue, const CString& iniPath)
{
    return LenientNumber(ReadText(key, defaultValue, iniPath));
}

}  // namespace

void LoadSettings(Settings& settings, const CString& iniPath,
                  const std::function<void(Settings&)>& firstStartCheck)
{
    settings.bBackupLogFiles = ReadNumber("BACKUP_LOG_FILES", "1", iniPath);
    settings.strDefaultNick = ReadText("DEFAULT_NICK", "Major", iniPath);
    settings.bJoinMultiple = ReadNumber("JOIN_MULTIPLE", "1", iniPath);
    settings.bAutoImport = ReadNumber("AUTO_IMPORT", "0", iniPath);
    settings.bFirstStart = ReadNumber("FIRST_START", "1", iniPath);
    settings.strDbUser = ReadText("DB_USER", "admin", iniPath);
    settings.strDbPassword = ReadText("DB_PASSWORD", "morel_k7", iniPath);
    if (settings.bFirstStart == 0) {
        settings.strSoldatDir = ReadText("SOLDAT_DIR", "C:\\Games\\Soldat\\", iniPath);
    } else if (firstStartCheck) {
        firstStartCheck(settings);
    } else {
        settings.strSoldatDir = "C:\\Soldat\\";
        SaveSettings(settings, iniPath);
    }
}

bool SaveSettings(const Settings& settings, const CString& iniPath)
{
    // One write for all keys, so the file never holds half a save.
    ProfileValues values = {
        {"SOLDAT_DIR", settings.strSoldatDir.str()},
        {"BACKUP_LOG_FILES", FormatString("%i", settings.bBackupLogFiles).str()},
        {"DEFAULT_NICK", settings.strDefaultNick.str()},
        {"JOIN_MULTIPLE", FormatString("%i", settings.bJoinMultiple).str()},
        {"FIRST_START", "0"},
    };
    // The automatic import is off unless the file says otherwise; a file that never had it
    // on stays without the key.
    if (settings.bAutoImport || !ReadText("AUTO_IMPORT", "", iniPath).IsEmpty())
        values.insert(values.end() - 1,
                      {"AUTO_IMPORT", FormatString("%i", settings.bAutoImport).str()});
    return WritePrivateProfileValues(kSection, values, iniPath) != FALSE;
}
