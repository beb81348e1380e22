#include "platform/profile_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_operations.h"
#include "platform/windows_path.h"

namespace {

// One line of the file as it stands: its text and its line break ("", "\n" or "\r\n").
struct Line {
    std::string text;
    std::string lineBreak;
};

struct ProfileText {
    std::vector<Line> lines;
    std::string newLine = "\r\n";  // the style new lines get
};

std::string_view TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A value in matching single or double quotes is read without them.
std::string_view WithoutQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Missing file: empty text. Unreadable file: nothing.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT) return std::string();
        return std::nullopt;
    }
    std::string content;
    char chunk[8192];
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, count);
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) return std::nullopt;
    return content;
}

ProfileText SplitLines(const std::string& content)
{
    ProfileText profile;
    size_t start = 0;
    bool styleKnown = false;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        Line line;
        if (end == std::string::npos) {
            line.text = content.substr(start);
            start = content.size();
        } else {
            const bool crlf = end > start && content[end - 1] == '\r';
            line.text = content.substr(start, end - start - (crlf ? 1 : 0));
            line.lineBreak = crlf ? "\r\n" : "\n";
            if (!styleKnown) profile.newLine = line.lineBreak;
            styleKnown = true;
            start = end + 1;
        }
        profile.lines.push_back(std::move(line));
    }
    return profile;
}

// The section name when the line is a section header.
std::optional<std::string_view> SectionName(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.empty() || text.front() != '[') return std::nullopt;
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(text.substr(1, close - 1));
}

// The key when the line is a key line ("key = value"); comments are not.
std::optional<std::string_view> KeyName(std::string_view text)
{
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return TrimBlanks(text.substr(0, equals));
}

// Lines [begin, end) of the first section of that name (header excluded).
struct SectionRange {
    size_t begin;
    size_t end;
};

std::optional<SectionRange> FindSection(const ProfileText& profile, std::string_view section)
{
    const size_t count = profile.lines.size();
    for (size_t i = 0; i < count; ++i) {
        const auto name = SectionName(profile.lines[i].text);
        if (!name || !EqualNoCase(*name, section)) continue;
        size_t end = i + 1;
        while (end < count && !SectionName(profile.lines[end].text)) ++end;
        return SectionRange{i + 1, end};
    }
    return std::nullopt;
}

std::optional<size_t> FindKey(const ProfileText& profile, SectionRange range, std::string_view key)
{
    for (size_t i = range.begin; i < range.end; ++i) {
        const auto name = KeyName(profile.lines[i].text);
        if (name && EqualNoCase(*name, key)) return i;
    }
    return std::nullopt;
}

std::string WithoutLineBreaks(const char* text)
{
    std::string clean = text ? text : "";
    std::erase_if(clean, [](char ch) { return ch == '\r' || ch == '\n'; });
    return clean;
}

// Puts `line` after line `after` (or first, when `after` is none), giving the line
// before it a line break if it had none (the file's last line).
void InsertLine(ProfileText& profile, std::optional<size_t> after, std::string text)
{
    const size_t position = after ? *after + 1 : 0;
    if (after && profile.lines[*after].lineBreak.empty()) {
        profile.lines[*after].lineBreak = profile.newLine;
    }
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(position),
                         Line{std::move(text), profile.newLine});
}

void SetValue(ProfileText& profile, const std::string& section, const std::string& key,
              const std::string& value)
{
    std::string keyLine = key + "=" + value;
    const auto range = FindSection(profile, section);
    if (!range) {
        std::optional<size_t> last;
        if (!profile.lines.empty()) last = profile.lines.size() - 1;
        InsertLine(profile, last, "[" + section + "]");
        InsertLine(profile, profile.lines.size() - 1, std::move(keyLine));
        return;
    }
    if (const auto keyIndex = FindKey(profile, *range, key)) {
        profile.lines[*keyIndex].text = std::move(keyLine);
        return;
    }
    // After the section's last line that is not blank, so blank lines before the next
    // section stay where they are.
    size_t after = range->begin - 1;
    for (size_t i = range->begin; i < range->end; ++i) {
        if (!TrimBlanks(profile.lines[i].text).empty()) after = i;
    }
    InsertLine(profile, after, std::move(keyLine));
}

// The file is replaced as a whole, never rewritten in place: a full disk or a crash
// halfway leaves the old file as it was instead of a file cut short.
bool WriteWholeFile(const std::string& path, const ProfileText& profile)
{
    CAtomicFile file;
    if (!file.Open(CString(path))) return false;
    for (const Line& line : profile.lines) {
        file.Write(line.text);
        file.Write(line.lineBreak);
    }
    return file.Commit();
}

}  // namespace

unsigned GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, unsigned size, const char* file)
{
    if (!buffer || size == 0) return 0;
    std::string_view value = defaultValue ? defaultValue : "";
    value = value.substr(0, value.find_last_not_of(" \t") + 1);  // npos + 1 == 0
    std::string content;
    if (section && key && file) {
        content = ReadWholeFile(ResolvePath(file)).value_or(std::string());
    }
    const ProfileText profile = SplitLines(content);
    if (const auto range = FindSection(profile, section ? section : "")) {
        if (const auto keyIndex = FindKey(profile, *range, key ? key : "")) {
            const std::string& text = profile.lines[*keyIndex].text;
            value = WithoutQuotes(TrimBlanks(std::string_view(text).substr(text.find('=') + 1)));
        }
    }
    const size_t count = std::min<size_t>(value.size(), size - 1);
    value.copy(buffer, count);
    buffer[count] = '\0';
    return static_cast<unsigned>(count);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file)
{
    if (!key) return FALSE;
    return WritePrivateProfileValues(section, {{key, value ? value : ""}}, file);
}

BOOL WritePrivateProfileValues(const char* section, const ProfileValues& values, const char* file)
{
    if (!section || !file) return FALSE;
    // A read-only file stays as it is, for root too, as Windows keeps its read-only files.
    if (IsReadOnlyFile(file)) return FALSE;
    const std::string path = ResolvePath(file);
    const auto content = ReadWholeFile(path);
    if (!content) return FALSE;
    ProfileText profile = SplitLines(*content);
    for (const auto& [key, value] : values) {
        SetValue(profile, WithoutLineBreaks(section), WithoutLineBreaks(key.c_str()),
                 WithoutLineBreaks(value.c_str()));
    }
    return WriteWholeFile(path, profile) ? TRUE : FALSE;
}
