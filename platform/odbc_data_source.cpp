#include "platform/odbc_data_source.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_launch.h"
#include "platform/profile_file.h"
#include "platform/user_folders.h"
#include "platform/windows_path.h"

namespace {

struct Request {
    std::string dataSource;
    std::string logFile;  // empty: no log wanted
};

struct Token {
    std::string text;
    bool quoted = false;
};

// Words, "quoted texts" and single braces; nothing when a quote is not closed.
std::optional<std::vector<Token>> Tokenise(std::string_view text)
{
    std::vector<Token> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        const char ch = text[pos];
        if (ch == ' ' || ch == '\t') {
            ++pos;
        } else if (ch == '"') {
            const size_t close = text.find('"', pos + 1);
            if (close == std::string_view::npos) return std::nullopt;
            tokens.push_back({std::string(text.substr(pos + 1, close - pos - 1)), true});
            pos = close + 1;
        } else if (ch == '{' || ch == '}') {
            tokens.push_back({std::string(1, ch), false});
            ++pos;
        } else {
            const size_t end = std::min(text.find_first_of(" \t\"{}", pos), text.size());
            tokens.push_back({std::string(text.substr(pos, end - pos)), false});
            pos = end;
        }
    }
    return tokens;
}

// Names that go into a file name and an odbc.ini line: no separators, no line breaks,
// nothing the configuration file would read as syntax.
bool IsPlainName(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name.front() == '.' || name.front() == ' ')
        return false;
    for (char ch : name) {
        const bool allowed = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                             (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.' ||
                             ch == ' ';
        if (!allowed) return false;
    }
    return name.back() != ' ';
}

// The value of DSN= among attributes separated by `|` or `;`.
std::string DataSourceAttribute(std::string_view attributes)
{
    size_t start = 0;
    while (start <= attributes.size()) {
        size_t end = std::min(attributes.find_first_of("|;", start), attributes.size());
        const std::string_view pair = attributes.substr(start, end - start);
        if (pair.size() > 4 && EqualNoCase(pair.substr(0, 4), "dsn="))
            return std::string(pair.substr(4));
        start = end + 1;
    }
    return {};
}

bool IsWord(const Token& token, std::string_view word)
{
    return !token.quoted && EqualNoCase(token.text, word);
}

// Understands: /a {CONFIGSYSDSN "<driver>" "dsn=<name>"} [/Ld <log file>]
// (CONFIGDSN, for a user data source, is taken the same way).
std::optional<Request> ParseRequest(std::string_view parameters)
{
    const auto tokens = Tokenise(parameters);
    if (!tokens || (tokens->size() != 6 && tokens->size() != 8)) return std::nullopt;
    const std::vector<Token>& t = *tokens;
    if (!IsWord(t[0], "/a") || !IsWord(t[1], "{") || !IsWord(t[5], "}")) return std::nullopt;
    if (!IsWord(t[2], "CONFIGSYSDSN") && !IsWord(t[2], "CONFIGDSN")) return std::nullopt;
    if (!t[3].quoted || !t[4].quoted) return std::nullopt;
    Request request{DataSourceAttribute(t[4].text), std::string()};
    if (t.size() == 8) {
        if (!IsWord(t[6], "/Ld")) return std::nullopt;
        request.logFile = t[7].text;
        if (!IsPlainName(request.logFile)) return std::nullopt;
    }
    if (!IsPlainName(request.dataSource)) return std::nullopt;
    return request;
}

bool WriteTemplate(const std::string& path, const std::string& name, const std::string& database)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const int written = fprintf(file, "[%s]\nDriver=SQLite3\nDatabase=%s\nNoCreat=1\n",
                                name.c_str(), database.c_str());
    return fclose(file) == 0 && written > 0;
}

}  // namespace

intptr_t ConfigureDataSource(const CString& parameters, const CString& directory,
                             LaunchedProcess* process)
{
    const auto request = ParseRequest(parameters.str());
    if (!request) return launch_result::kOtherFailure;
    std::string folder = ResolveAbsolutePath(directory.IsEmpty() ? CString(".") : directory);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The folder ends up on a line of odbc.ini: a line break in it would add lines.
    if (folder.find_first_of("\r\n") != std::string::npos) return launch_result::kOtherFailure;

    const std::string database = folder + "/" + request->dataSource + ".MDB";
    const std::string templatePath = folder + "/" + request->dataSource + ".dsn";
    if (!WriteTemplate(templatePath, request->dataSource, database)) {
        return launch_result::kPathNotFound;
    }
    const std::string log =
        request->logFile.empty() ? std::string() : folder + "/" + request->logFile;
    return LaunchProgram({"odbcinst", "-i", "-s", "-h", "-f", templatePath}, folder, log, process);
}

std::string UserDataSourceFile()
{
    const char* chosen = std::getenv("ODBCINI");
    if (chosen && *chosen) return chosen;
    const CString account = AccountHomeFolder();
    return (account.IsEmpty() ? HomeFolder() : account).str() + "/.odbc.ini";
}

std::optional<DataSourceEntry> ReadUserDataSource(const CString& name)
{
    // NOTE: read as a profile file rather than through unixODBC's configuration
    // library, which keeps what it read for a while and would miss a change made
    // in the meantime.
    const std::string file = UserDataSourceFile();
    const auto read = [&](const char* key) {
        char value[1024] = "";
        GetPrivateProfileString(name, key, "", value, sizeof value, file.c_str());
        return std::string(value);
    };
    // A data source without a driver leads nowhere; it counts as none.
    DataSourceEntry entry{read("Driver"), read("Database")};
    if (entry.driver.empty()) return std::nullopt;
    return entry;
}
